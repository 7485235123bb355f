// Test-only module that exercises every feature of the binding layer.
#include "binding/binding.h"
#include "calls.h"
#include "internals.h"

namespace tarnel::bindtest {

using namespace tarnel::binding;

namespace {

namespace names {
// Keys for lookups made while a function runs. The first three are module globals; Built is the
// name the module state watches for the class, and the underscore names are instance attributes
// written by built_init.
inline Name time{"time"};
inline Name logger{"logger"};
inline Name helper{"helper"};
inline Name Built{"Built"};
inline Name _args{"_args"}, _kwargs{"_kwargs"}, _inits{"_inits"};
} // namespace names

// The module's own objects, kept in its state.
enum class Own { helper, Built };

// Returns the argument slots of the call, in order, as a tuple. Many declarations in body() share
// it, so their results show how the binding layer filled the slots rather than anything the
// function computes.
nb::object echo(Call& c) {
    nb::list out;
    for (size_t i = 0; i < c.size(); ++i)
        out.append(c[i]);
    return nb::tuple(out);
}

// c[0] is only a handle, so borrow() takes a reference for the returned object. At least one
// parameter must be declared. For Inner.hello that slot is self.
nb::object first(Call& c) {
    return nb::borrow(c[0]);
} // any signature: the first argument
nb::object second(Call& c) {
    return nb::borrow(c[1]);
} // any signature: the second argument
nb::object none(Call&) {
    return nb::none();
}

nb::object clock(Call& c) {
    // The name is looked up on every call, so rebinding `time` in the module changes which object
    // is asked for its `time` attribute.
    return c.global(names::time).attr("time")();
}

// A missing global comes back as an invalid handle and is answered with None instead of an error.
nb::object find_time(Call& c) {
    nb::handle found = c.find_global(names::time);
    return found.is_valid() ? nb::borrow(found) : nb::none();
}

nb::object log_info(Call& c) {
    auto [message] = c.args<1>();
    log(c.global(names::logger), "info", to_text(message));
    return nb::none();
}

// There is no return statement, so the function relies on raise() leaving by an exception. The
// temporary string behind c_str() lives until the end of the full expression, long enough for
// error_class to read it.
nb::object raise_error(Call& c) {
    auto [name, message] = c.args<2>();
    raise(error_class(to_string(name).c_str()), to_text(message));
}

nb::object raise_with_cause(Call&) {
    try {
        raise(nb::handle(PyExc_KeyError), "inner");
    } catch (nb::python_error& e) {
        // The caught KeyError becomes the cause of the ValueError. It has to be passed on inside
        // the handler, while e still owns the value.
        raise_from(PyExc_ValueError, "outer", e.value());
    }
}

nb::object raise_from_none(Call&) {
    try {
        raise(nb::handle(PyExc_KeyError), "inner");
    } catch (nb::python_error&) {
        // The empty handle stands where raise_with_cause passes the caught exception, so the
        // ValueError is raised without a cause object.
        raise_from(PyExc_ValueError, "outer", {});
    }
}

nb::object isclose_impl(Call& c) {
    auto [a, b, rel_tol, abs_tol] = c.args<4>();
    return nb::bool_(
        isclose(float_value(a), float_value(b), float_value(rel_tol), float_value(abs_tol)));
}

// The expression evaluator of the declaration tables.
nb::object evaluate_text(Call& c) {
    auto [expr, globals, locals] = c.args<3>();
    // The UTF-8 buffer belongs to the str object and stays valid as long as expr does. The result
    // is null, with a Python error already set, when expr is not a str or holds text that cannot
    // be encoded, such as a lone surrogate.
    const char* text = PyUnicode_AsUTF8(expr.ptr());
    if (!text)
        throw_pending();
    // None for locals is turned into an invalid handle, so the evaluator gets no locals at all
    // rather than the None object.
    return evaluate(text, globals, locals.is_none() ? nb::handle() : locals);
}

nb::object float_text(Call& c) {
    auto [x] = c.args<1>();
    return nb::str(float_repr(float_value(x)).c_str());
}

nb::object call_with_dict(Call& c) {
    auto [f, args, kwargs] = c.args<3>();
    // Goes straight to the type's tp_call slot, which takes a tuple and a dict, so this call does
    // not use vectorcall even if f supports it. The type of f must fill that slot, and args must
    // be a tuple.
    return checked(Py_TYPE(f.ptr())->tp_call(f.ptr(), args.ptr(), kwargs.ptr()));
}

nb::object warn_impl(Call& c) {
    auto [message] = c.args<1>();
    warn(nb::handle(PyExc_UserWarning), to_text(message));
    return nb::none();
}

// Warns inside the ignoring context and optionally fails there.
nb::object warn_ignored(Call& c) {
    auto [fail_arg] = c.args<1>();
    // The cast accepts only True or False. It runs before the ignoring context is entered, so a
    // wrong argument type fails outside it.
    const bool fail = nb::cast<bool>(fail_arg);
    // With fail true the exception leaves the lambda through warnings_ignored, which exercises the
    // restoring of the filters on the error path as well as on the normal one.
    warnings_ignored([&] {
        warn(nb::handle(PyExc_UserWarning), "ignored warning");
        if (fail)
            raise(nb::handle(PyExc_RuntimeError), "failed inside");
    });
    return nb::none();
}

// Instance state lives in __dict__ under documented names.
nb::object record_init(Call& c) {
    // The two attributes are what record_x, record_name and record_eq read back, so the names must
    // stay the same in all four bodies.
    auto [self, x, name] = c.args<3>();
    nb::setattr(self, "_x", x);
    nb::setattr(self, "_name", name);
    return nb::none();
}
nb::object record_x(Call& c) {
    return c.self().attr("_x");
}
nb::object record_name(Call& c) {
    return c.self().attr("_name");
}
// The test is against the type of self, not against Record. For an unrelated object NotImplemented
// lets Python try the other side, so Record(1) == 5 ends as False. With a subclass instance on the
// left and a plain Record on the right, the reflected call has the Record as self, passes the test
// and compares the fields.
nb::object record_eq(Call& c) {
    auto [self, other] = c.args<2>();
    if (!nb::isinstance(other, nb::handle(reinterpret_cast<PyObject*>(Py_TYPE(c.self().ptr())))))
        return nb::borrow(Py_NotImplemented);
    // The fields are compared with Python's own equality, and `_name` is not looked at when `_x`
    // already differs.
    return nb::bool_(c.self().attr("_x").equal(other.attr("_x")) &&
                     c.self().attr("_name").equal(other.attr("_name")));
}

nb::object base_describe(Call& c) {
    // Hooks are reached through self, so subclasses override them.
    return nb::make_tuple(c.self().attr("kind"), c.self().attr("run")());
}
// Reading through dict.get makes a value that was never set, or was deleted, read as None instead
// of raising AttributeError.
nb::object base_value_get(Call& c) {
    return c.self().attr("__dict__").attr("get")("_value", nb::none());
}
nb::object base_value_set(Call& c) {
    auto [self, value] = c.args<2>();
    self.attr("__dict__")["_value"] = value;
    return nb::none();
}
// Unlike the getter, deletion needs the key: deleting a value that is not set raises KeyError.
nb::object base_value_del(Call& c) {
    nb::del(c.self().attr("__dict__")["_value"]);
    return nb::none();
}
nb::object class_name(Call& c) {
    auto [cls] = c.args<1>();
    return cls.attr("__name__");
}
// Shared body of the abstract `run` and `kind`. It is reached when an override calls up to the
// base, since a class that leaves either one abstract cannot be instantiated.
nb::object abstract_body(Call&) {
    raise(nb::handle(PyExc_NotImplementedError));
}

// Kept apart from helper() and free of Call, so that use_helper can run it without building a
// call.
nb::object helper_body(nb::handle x) {
    return nb::make_tuple("helper", x);
}
nb::object helper(Call& c) {
    auto [x] = c.args<1>();
    return helper_body(x);
}

// The fast path runs the helper's body directly while the module name `helper` still holds the
// module's own function; otherwise it calls whatever the name binds now.
nb::object use_helper(Call& c) {
    auto [x] = c.args<1>();
    // While the name is untouched, use_helper(3) gives ("fast", ("helper", 3)). After `helper` is
    // rebound to some f it gives ("general", f(3)). The first item tells the caller which path
    // ran.
    if (c.state().holds({Own::helper}))
        return nb::make_tuple("fast", helper_body(x));
    return nb::make_tuple("general", call(c.global(names::helper), {x}));
}

nb::object use_both(Call& c) {
    return nb::str(c.state().holds({Own::helper, Own::Built}) ? "fast" : "general");
}

nb::object kept_helper(Call& c) {
    // Reads the object kept in the state, not the global name, so the result stays the module's
    // own function after `helper` is rebound.
    return nb::borrow(c.state().object(Own::helper));
}

// Calls f(f): with f this function itself the cycle never leaves native code.
nb::object recurse(Call& c) {
    auto [f] = c.args<1>();
    return call(f, {f});
}

// A body that reads more arguments than the function declares.
nb::object misread(Call& c) {
    auto [x, y] = c.args<2>();
    return nb::make_tuple(x, y);
}

// A function made at call time, so that dropping it releases its parameter names.
nb::object fresh_function(Call&) {
    // By the time this can be called the module is already imported, so the import just finds the
    // existing module object to serve as the new function's home.
    nb::object home = nb::module_::import_("tarnel._bindtest");
    return make_function({"fresh",
                          echo,
                          {arg("fresh_positional", Ann::float_()).def(1),
                           kwonly("fresh_keyword", Ann::str()).def_none()}},
                         home, nullptr, types_style);
}

// Records its arguments and how many times it ran on this instance.
nb::object built_init(Call& c) {
    // args and kwargs arrive as the collected tuple and dict of the star parameters and are stored
    // as they are.
    auto [self, args, kwargs] = c.args<3>();
    setattr(self, names::_args, args);
    setattr(self, names::_kwargs, kwargs);
    // find_attr gives an invalid object when `_inits` is not there yet. The first run therefore
    // stores 1, and a second __init__ on the same instance stores 2, which exposes a class call
    // that runs the constructor twice.
    nb::object inits = find_attr(self, names::_inits);
    setattr(self, names::_inits, inits.is_valid() ? add(inits, nb::int_(1)) : nb::int_(1));
    return nb::none();
}

// cls(*args, **kwargs) through the class call the record engine makes.
nb::object call_class_of(Call& c) {
    auto [cls, args, kwargs] = c.args<3>();
    // The leading null is the spare slot that PY_VECTORCALL_ARGUMENTS_OFFSET promises: the callee
    // may overwrite the entry just before the first argument for the length of the call.
    std::vector<PyObject*> stack{nullptr};
    // The stack holds borrowed pointers only. The args tuple and the kwargs dict keep the objects
    // alive until the call returns.
    for (nb::handle a : args)
        stack.push_back(a.ptr());
    nb::object names = checked(PyTuple_New(PyDict_GET_SIZE(kwargs.ptr())));
    Py_ssize_t pos = 0, i = 0;
    PyObject *k, *v;
    while (PyDict_Next(kwargs.ptr(), &pos, &k, &v)) {
        // PyTuple_SET_ITEM steals a reference, hence Py_NewRef for the key. Each value is pushed
        // in the same pass, so keyword values follow the positional ones in the order of the names
        // tuple, as vectorcall requires.
        PyTuple_SET_ITEM(names.ptr(), i++, Py_NewRef(k));
        stack.push_back(v);
    }
    // data() is taken only now because push_back may move the buffer. For args (1, 2) and kwargs
    // {"k": 3} the stack is [null, 1, 2, 3], the count is 2 and the names are ("k",). The count
    // covers positional arguments only, and without keywords the names pointer is null.
    return checked(call_class(cls.ptr(), stack.data() + 1,
                              size_t(PyTuple_GET_SIZE(args.ptr())) | PY_VECTORCALL_ARGUMENTS_OFFSET,
                              i ? names.ptr() : nullptr));
}

// Runs the definitions in dependency order: imports first, then functions and classes, with names
// that a later definition looks up bound before it.
void body(Module& m) {
    m.import("time");
    m.import("warnings");
    m.from_import("abc", {"ABC", "abstractmethod"});
    m.from_import("typing", {"Optional"});
    m.bind("logger", m.logger(m.name()));

    // Loading ignores the warnings of one step and restores the filters afterwards.
    warnings_ignored([] { warn(nb::handle(PyExc_UserWarning), "warning while loading"); });

    m.function({"positional", echo, {arg("a"), arg("b")}});
    m.function({"call_class", call_class_of, {posonly("cls"), star("args"), starstar("kwargs")}});
    // Called with "p" alone this returns ("p", 1, "x").
    m.function({"defaults",
                echo,
                {arg("a"), arg("b").def(1), arg("c").def("x")},
                Ann::unannotated(),
                "Positional parameters with defaults."});
    m.function({"keyword_only", echo, {arg("a"), kwonly("b"), kwonly("c").def(2)}});
    m.function({"variadic", echo, {arg("a"), arg("b").def(0), star("args"), starstar("kwargs")}});
    m.function({"positional_only", echo, {posonly("a"), arg("b")}});
    m.function({"only_kwargs", echo, {starstar("kwargs")}});
    m.function({"floats",
                echo,
                {arg("x", Ann::float_()), arg("y", Ann::float_()).def(0),
                 arg("z", Ann::float_()).def_none()}});
    m.function({"checks",
                echo,
                {arg("name", Ann::str()), arg("data", Ann::dict()).def_none(),
                 arg("items", Ann::list_exact()).def_none(), arg("loose", Ann::list()).def_none(),
                 arg("x", Ann::float_()).def(1)}});
    // The body hands its argument back unchanged, so the caller can return a value that does or
    // does not fit the declared type.
    m.function({"returns_dict", first, {arg("value")}, Ann::dict()});
    m.function({"returns_str", first, {arg("value")}, Ann::str()});
    // Record is bound further down, so its annotation is given as text instead of as the class
    // object.
    m.function({"annotated",
                none,
                {arg("a", Ann::int_()), arg("b", Ann::bool_()),
                 arg("c", Ann::expr("Optional[int]")), arg("d", Ann::text_ref("Record"))},
                Ann::returns_none(),
                "Annotations of every kind."});
    m.function({"clock", clock});
    m.function({"find_time", find_time});
    m.function({"log_info", log_info, {arg("message")}});
    m.function({"raise_error", raise_error, {arg("name"), arg("message")}});
    m.function({"raise_with_cause", raise_with_cause});
    m.function({"raise_from_none", raise_from_none});
    m.function(
        {"isclose",
         isclose_impl,
         {arg("a", Ann::float_()), arg("b", Ann::float_()),
          kwonly("rel_tol", Ann::float_()).def(1e-9), kwonly("abs_tol", Ann::float_()).def(0.0)}});
    m.function({"float_text", float_text, {arg("x", Ann::float_())}});
    m.function(
        {"evaluate", evaluate_text, {arg("expr"), arg("globals"), arg("locals").def_none()}});
    m.function({"call_with_dict", call_with_dict, {arg("f"), arg("args"), arg("kwargs")}});
    m.function({"warn", warn_impl, {arg("message")}});
    m.function({"warn_ignored", warn_ignored, {arg("fail")}});

    ClassBuilder record(m, "Record", {}, "A record with state in its __dict__.");
    record
        .method({"__init__",
                 record_init,
                 {self_(), arg("x", Ann::float_()), arg("name", Ann::str()).def_none()}})
        .property({"x", record_x, {self_()}, Ann::float_(), "The x value."})
        .property({"name", record_name, {self_()}, Ann::str()})
        .method(
            {"__eq__",
             record_eq,
             {self_(), arg("other", Ann::object(reinterpret_cast<PyObject*>(&PyBaseObject_Type)))},
             Ann::bool_()})
        .attr("__hash__", nb::none())
        .attr("KIND", nb::str("record"));
    // Binding must come before `literals` below, which reads Record out of the module globals.
    record.finish_and_bind();

    // ABC comes from the globals filled by the import above. With `run` and `kind` abstract, only
    // a subclass that defines both can be instantiated.
    ClassBuilder base(m, "Base", {m.globals()["ABC"]}, "An abstract base.");
    // QUICK repeats the value 1, so it becomes an alias: Mode.QUICK is Mode.FAST.
    nested_enum(base, {"Mode",
                       {{"FAST", nb::int_(1)}, {"SLOW", nb::int_(2)}, {"QUICK", nb::int_(1)}},
                       "Run modes."});
    // Inner is built in the scope of Base, but finish() does not bind it. It is attached by hand,
    // which has to happen before Base itself is finished.
    ClassBuilder inner(base, "Inner");
    inner.method({"hello", first, {self_()}});
    base.attr("Inner", inner.finish());
    // These are named locals because property() takes their addresses. They stay alive past
    // base.finish_and_bind().
    FunctionDef value_set{"value", base_value_set, {self_(), arg("value")}};
    FunctionDef value_del{"value", base_value_del, {self_()}};
    base.abstract_method({"run", abstract_body, {self_()}})
        .abstract_property({"kind", abstract_body, {self_()}, Ann::str()})
        .method({"describe", base_describe, {self_()}})
        .property({"value", base_value_get, {self_()}}, &value_set, &value_del, "A settable value.")
        .static_method({"twice", echo, {arg("a"), arg("b").def(2)}})
        .class_method({"name_of", class_name, {cls_()}})
        .attr("LIMIT", nb::int_(5));
    base.finish_and_bind();

    // Must precede `literals`, whose mode parameter names Plain in its annotation and takes
    // Plain.B as its default.
    m.bind("Plain",
           make_enum(m, {"Plain", {{"A", nb::int_(1)}, {"B", nb::int_(2)}}, "Plain values."}));
    // The str type passed last makes the members strings too, so Text.ONE == "one" holds.
    m.bind("Text", make_enum(m, {"Text",
                                 {{"ONE", nb::str("one")}, {"TWO", nb::str("two")}},
                                 nullptr,
                                 nb::handle(reinterpret_cast<PyObject*>(&PyUnicode_Type))}));
    m.bind("Pair", make_enum(m, {"Pair",
                                 {{"LOW", nb::make_tuple(0, "low")},
                                  {"HIGH", nb::make_tuple(1, "high")}}}));
    m.bind("Counted", make_enum(m, {"Counted", {{"FIRST", enum_auto()}, {"SECOND", enum_auto()}}}));

    bind_call_probes(m);
    bind_internals_probes(m);

    // Registers the function both under its global name and as Own::helper, the pair that
    // use_helper and kept_helper depend on.
    m.own_function({"helper", helper, {arg("x")}}, Own::helper, names::helper);
    m.function({"use_helper", use_helper, {arg("x")}});
    m.function({"use_both", use_both});
    m.function({"kept_helper", kept_helper});
    ClassBuilder built(m, "Built", {}, "Counts the runs of its __init__.");
    built.method({"__init__", built_init, {self_(), star("args"), starstar("kwargs")}});
    // Keeps the finished class together with the name it was bound to, so that holds() can answer
    // for Own::Built in use_both.
    m.state().keep(Own::Built, built.finish_and_bind(), &names::Built);

    m.function({"recurse", recurse, {arg("f")}});
    m.function({"misread", misread, {arg("x")}});
    m.function({"fresh_function", fresh_function});
    // One default of each kind: bool, int, float, text, an evaluated expression, a ready object,
    // None and a negative number. The float parameter `ratio` is deliberately given the integer 2.
    m.function({"literals",
                echo,
                {arg("flag").def(true), arg("count").def(7), arg("ratio", Ann::float_()).def(2),
                 arg("scale").def(0.5), arg("label").def("x"),
                 arg("mode", Ann::expr("Plain")).def_expr("Plain.B"),
                 arg("marker", Ann::object(m.globals()["Record"])).def(nb::handle(Py_Ellipsis)),
                 kwonly("raw", Ann::builtin("bytes")).def_none(),
                 kwonly("kind", Ann::type(&PyLong_Type)).def(-3)},
                Ann::builtin("tuple")});
}

// The dotted name must match the one fresh_function imports.
const ModuleSpec definition{"tarnel._bindtest", body};

} // namespace

} // namespace tarnel::bindtest

TARNEL_MODULE(_bindtest, tarnel::bindtest::definition)
