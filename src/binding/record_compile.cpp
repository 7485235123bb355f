// Compiling a record table's rows into the data of the engine functions that run them: interned
// names, parameter indices, constant objects and path slots.
#include "binding/record_compiled.h"

#include "binding/services.h"

#include <algorithm>
#include <stdexcept>

namespace tarnel::binding::record::engine {

namespace {

// Turns declarative rows into Compiled tables, so that interning names, resolving parameter names
// and evaluating expressions happen once instead of on every call. The constructor, serializer and
// creation methods each fill one table; the first and last go through the private compile
// overloads, which recurse from steps into sources and from sources into paths. Paths are numbered
// by the shared counter path_slots_, and the count handed back must be given to make_data together
// with the same table, because it sizes the list those numbers index. Rows that contradict
// themselves raise std::logic_error during compilation, before any function runs on them.
constexpr const char* capsule_name = "tarnel.record";

// "A.B.C" as interned names.
std::vector<nb::object> split_path(std::string_view dotted) {
    std::vector<nb::object> names;
    // "A.B" has size 3: the first pass takes 0 to 1, the second 2 to 3 (npos is cut down to the
    // size), then start is 4 and the loop ends. Because the test is <=, the result holds at least
    // one name, which compile_path relies on when it reads path[0].
    for (size_t start = 0; start <= dotted.size();) {
        const size_t end = std::min(dotted.find('.', start), dotted.size());
        names.push_back(intern(std::string(dotted.substr(start, end - start)).c_str()));
        start = end + 1;
    }
    return names;
}

// The result is the position in the declared parameter list, the same index the running code uses
// on the bound values, so reordering the parameters of a row changes what its steps read.
size_t param_index(std::initializer_list<Param> params, const char* name) {
    size_t i = 0;
    for (const Param& p : params) {
        if (std::string_view(p.name) == name)
            return i;
        ++i;
    }
    throw std::logic_error(std::string("a record step names no parameter: ") + name);
}

} // namespace

// Equal texts give the same object, which lets the engine compare attribute names by pointer, as
// the identity index does with registry names.
nb::object intern(const char* text) {
    PyObject* s = PyUnicode_InternFromString(text);
    return checked(s);
}

nb::object path_names(std::string_view dotted) {
    nb::list names;
    for (nb::object& n : split_path(dotted))
        names.append(n);
    return nb::tuple(names);
}

nb::object make_data(std::unique_ptr<Compiled> compiled, size_t path_slots) {
    // The unique_ptr keeps the table until the capsule exists and is released only after that, so
    // a failure here still frees it. From then on the capsule's destructor is the owner, and it
    // must ask for the pointer under the same name.
    nb::object capsule = checked(PyCapsule_New(compiled.get(), capsule_name, [](PyObject* c) {
        delete static_cast<Compiled*>(PyCapsule_GetPointer(c, capsule_name));
    }));
    Compiled* table = compiled.release();
    // The capsule, the owner class, the path slots, then the id property's slot.
    const auto n = static_cast<Py_ssize_t>(3 + path_slots);
    nb::object data = checked(PyList_New(n));
    // PyList_SET_ITEM steals the reference, hence the release. A new list holds null items, so the
    // remaining places are filled with None before anyone can read them.
    PyList_SET_ITEM(data.ptr(), 0, capsule.release().ptr());
    for (Py_ssize_t i = 1; i < n; ++i)
        PyList_SET_ITEM(data.ptr(), i, Py_NewRef(Py_None));
    // Borrowed on purpose: the list owns the capsule and the capsule owns the table, so a counted
    // reference back would be a cycle that keeps all three alive.
    table->data = data.ptr();
    table->id_slot = n - 1;
    return data;
}

nb::object Compiler::evaluate(const char* expr) {
    return binding::evaluate(expr, m_.globals(), cls_.ns());
}

std::unique_ptr<Compiled> Compiler::constructor(const Constructor& init, size_t& path_slots) {
    auto table = std::make_unique<Compiled>();
    // The counter is a member that survives from one function to the next; without the reset a
    // second function's paths would point past the end of its own list.
    path_slots_ = 0;
    for (const Step& s : init.steps) {
        table->steps.push_back(compile(init.params, s));
        table->stores = table->stores || s.kind == Step::Kind::Store;
    }
    // all_of is true for an empty range, so the test of stores keeps a constructor without steps
    // from counting as plain stores.
    table->plain_stores = table->stores && std::all_of(table->steps.begin(), table->steps.end(),
                                                       [](const auto& s) { return s.plain_store; });
    path_slots = path_slots_;
    return table;
}

std::unique_ptr<Compiled> Compiler::serializer(const char* name, const Serializer& s) {
    auto table = std::make_unique<Compiled>();
    table->frame = s.frame;
    table->name = intern(name);
    if (s.hook)
        table->hook = intern(s.hook);
    for (const Key& k : s.keys) {
        // Filled by position: the order must follow the first six fields of CompiledKey.
        CompiledKey key{
            intern(k.key), k.source ? intern(k.source) : nb::object(), {}, k.wire, k.container,
            k.when};
        for (const char* source : k.sources)
            key.sources.push_back(intern(source));
        // A plain key has no substitute, while a stored one may have one. A NotNone key with a
        // substitute is therefore stored but not plain.
        key.plain = k.source && k.wire == Wire::AsStored && k.container == Container::None &&
                    (k.when == When::Always || k.when == When::NotNone) && !k.substitute;
        key.stored = k.source && k.wire == Wire::AsStored && k.container == Container::None;
        // Refuses both mismatches: a native form without a function, and a function given to
        // another form.
        if ((k.wire == Wire::Native) != (k.form != nullptr))
            throw std::logic_error(std::string("a native wire form without its function: ") +
                                   k.key);
        key.form = k.form;
        if (k.wire == Wire::ValueLabelOf && k.sources.size() != 2)
            throw std::logic_error(std::string("a value-label key reads two sources: ") + k.key);
        // Relies on the order of the Wire enumerators: those from Attribute onwards need an
        // operand, except ValueLabelOf, which takes two sources instead.
        if (k.wire >= Wire::Attribute && k.wire != Wire::ValueLabelOf) {
            if (!k.name)
                throw std::logic_error(std::string("a wire form names no operand: ") + k.key);
            key.name = intern(k.name);
            if (k.wire == Wire::Nested) {
                std::string_view dotted(k.name);
                // For "a.b.c" the loop moves a and b into through and leaves c, which replaces the
                // whole dotted text interned above as the name.
                for (size_t dot = dotted.find('.'); dot != std::string_view::npos;
                     dot = dotted.find('.')) {
                    key.through.push_back(intern(std::string(dotted.substr(0, dot)).c_str()));
                    dotted.remove_prefix(dot + 1);
                }
                key.name = intern(std::string(dotted).c_str());
            }
        }
        // A weak reference, so that the table does not keep the module alive.
        if (k.wire == Wire::ValueLabel || k.wire == Wire::ValueLabelOrNull)
            key.home = checked(PyWeakref_NewRef(m_.object().ptr(), nullptr));
        if (k.substitute)
            key.substitute = evaluate(k.substitute);
        else if (!k.source && k.sources.size() == 0)
            throw std::logic_error(std::string("a key reads nothing and writes nothing: ") + k.key);
        table->keys.push_back(std::move(key));
    }
    table->enum_value = enum_value_descriptor();
    table->call_style_refusal = s.call_style_refusal;
    if (s.leading)
        table->leading = intern(s.leading);
    if (s.rest) {
        if (s.frame != Serializer::Frame::Flat)
            throw std::logic_error("a mapping of further keys outside a flat frame");
        table->rest = intern(s.rest);
    }
    if (s.before) {
        if (s.frame != Serializer::Frame::Flat)
            throw std::logic_error("a hook run before the keys outside a flat frame");
        table->before = s.before;
    }
    // Both flags are also true for a table without keys. An AnyNotNone key can be stored, yet it
    // rules out all_stored because its presence depends on more than its own value.
    table->all_plain = std::all_of(table->keys.begin(), table->keys.end(),
                                   [](const CompiledKey& k) { return k.plain; });
    table->all_stored =
        std::all_of(table->keys.begin(), table->keys.end(),
                    [](const CompiledKey& k) { return k.stored && k.when != When::AnyNotNone; });
    return table;
}

std::unique_ptr<Compiled> Compiler::creation(const Creation& row, size_t& path_slots) {
    using C = Creation;
    auto table = std::make_unique<Compiled>();
    auto out = std::make_unique<CompiledCreation>();
    path_slots_ = 0;
    if (!row.cls || !row.registry)
        throw std::logic_error("a creation method names no class or no registry");
    out->cls.key = intern(row.cls);
    out->registry = intern(row.registry);
    for (const Reference& r : row.references) {
        CompiledReference ref{r.kind, param_index(row.params, r.param), intern(r.registry)};
        ref.message = r.message ? r.message : "";
        if (r.kind == Reference::Kind::Either) {
            if (!r.other_registry || !r.pick)
                throw std::logic_error("a reference to one of two names no other registry or pick");
            ref.other_registry = intern(r.other_registry);
            ref.other_message = r.other_message ? r.other_message : "";
            ref.pick = r.pick;
        }
        out->references.push_back(std::move(ref));
    }
    out->id = row.id;
    out->naming = row.naming;
    out->reg = row.reg;
    // The parameter is found by the fixed name "object_id"; a row that takes the caller's id
    // without declaring it fails here.
    if (row.id == C::Id::Caller)
        out->id_param = param_index(row.params, "object_id");
    if (row.naming == C::Naming::AsGiven || row.naming == C::Naming::DefaultPrefix)
        out->name_param = param_index(row.params, row.name_param ? row.name_param : "name");
    const bool prefixed =
        row.naming == C::Naming::DefaultPrefix || row.naming == C::Naming::AlwaysPrefix;
    // The prefixed name is made from the prefix and the id, and with Id::None the id is never set.
    if (prefixed && (!row.prefix || row.id == C::Id::None))
        throw std::logic_error("a prefixed name needs a prefix and an id");
    // Registration by name looks for a duplicate and stores the object under the name, which
    // Naming::None leaves unset.
    if (row.reg == C::Register::ByName && row.naming == C::Naming::None)
        throw std::logic_error("a registry by name needs a name");
    out->prefix = row.prefix ? row.prefix : "";
    out->duplicate_prefix = row.duplicate_prefix ? row.duplicate_prefix : "";
    out->duplicate_suffix = row.duplicate_suffix ? row.duplicate_suffix : "";
    // The undo hook is handed what the prepare hook returned.
    if (row.undo && !row.prepare)
        throw std::logic_error("an undo hook without a prepare hook");
    out->prepare = row.prepare;
    out->undo = row.undo;
    // Lets compile accept id, name and prepared sources, which have values only while a creation
    // method builds its object.
    in_creation_ = true;
    nb::list names;
    for (const BaseArgument& a : row.build) {
        // Each of these sources would read a value that the row's own settings leave unmade.
        if ((a.source.kind == Source::Kind::Id && row.id == C::Id::None) ||
            (a.source.kind == Source::Kind::Name && row.naming == C::Naming::None) ||
            (a.source.kind == Source::Kind::Prepared && !row.prepare))
            throw std::logic_error("a creation method's build reads what it does not make");
        if (a.keyword) {
            // The source and its name are added together: the nth entry of by_keyword belongs to
            // the nth name in keywords.
            out->by_keyword.push_back(compile(row.params, a.source));
            names.append(intern(a.keyword));
        } else {
            // The call lays out all positional values first and the keyword values after them, so
            // a row in another order would not match the arguments as written.
            if (!out->by_keyword.empty())
                throw std::logic_error("a positional build argument after a keyword");
            out->positional.push_back(compile(row.params, a.source));
        }
    }
    in_creation_ = false;
    // Without keywords the tuple stays invalid, and the call is then made with null for its
    // keyword names.
    if (nb::len(names))
        out->keywords = nb::tuple(names);
    table->creation = std::move(out);
    path_slots = path_slots_;
    return table;
}

CompiledSource Compiler::compile(std::initializer_list<Param> params, const Source& s) {
    CompiledSource out{s.kind};
    const bool own = s.kind == Source::Kind::Id || s.kind == Source::Kind::Name ||
                     s.kind == Source::Kind::Prepared;
    if (own && !in_creation_)
        throw std::logic_error("an id, name or prepared source outside a creation method's build");
    // For Param the parameter's name is in text; the other kinds that read a parameter name it in
    // param and use text for a class, path or expression.
    if (s.kind == Source::Kind::Param)
        out.param = param_index(params, s.text);
    else if (s.kind == Source::Kind::TruthyOrNew) {
        out.param = param_index(params, s.param);
        out.cls.key = intern(s.text);
        if (s.otherwise) {
            out.constant = evaluate(s.otherwise);
            // An expression such as "(1)" yields an int and is refused; "(1,)" is a tuple. Tuple
            // subclasses are refused too.
            if (!PyTuple_CheckExact(out.constant.ptr()))
                throw std::logic_error("a new object's arguments that are not a tuple");
        }
    } else if (s.kind == Source::Kind::Prepared)
        out.index = s.index;
    else if (s.kind == Source::Kind::TruthyOrCall) {
        out.param = param_index(params, s.param);
        // The callee is a path source of its own, kept as choices[0], and takes a slot like any
        // other path.
        CompiledSource callee{Source::Kind::Path};
        compile_path(callee, s.text);
        out.choices.push_back(std::move(callee));
    } else if (s.kind == Source::Kind::TruthyOrConstant) {
        out.param = param_index(params, s.param);
        out.constant = evaluate(s.text);
    } else if (s.kind == Source::Kind::Constant)
        out.constant = evaluate(s.text);
    else if (s.kind == Source::Kind::Path)
        compile_path(out, s.text);
    else if (s.kind == Source::Kind::Choice) {
        out.param = param_index(params, s.param);
        out.by_truth = s.by_truth;
        // The order fixes the meaning: text becomes choices[0] and otherwise becomes choices[1].
        // Each path takes its own slot, although a choice selects one of them.
        for (const char* dotted : {s.text, s.otherwise}) {
            CompiledSource choice{Source::Kind::Path};
            compile_path(choice, dotted);
            out.choices.push_back(std::move(choice));
        }
    }
    out.hook = s.hook;
    return out;
}

void Compiler::compile_path(CompiledSource& out, std::string_view dotted) {
    out.path = split_path(dotted);
    // Only a first name of exactly "self" counts: "self.a" does, "selfish.a" does not.
    out.through_self = dotted.substr(0, dotted.find('.')) == "self";
    out.root.key = out.path[0];
    // Slots 0 and 1 hold the capsule and the owner class, so the first path gets 2 and the next 3.
    out.slot = 2 + path_slots_++;
}

CompiledStep Compiler::compile(std::initializer_list<Param> params, const Step& s) {
    CompiledStep out;
    out.kind = s.kind;
    switch (s.kind) {
    case Step::Kind::Store:
        out.attribute = intern(s.attribute);
        // A packed store reads the parameters in params, so its source keeps the default, which
        // looks like parameter 0. The transform tests below keep it from passing for a plain or
        // float store.
        if (s.transform != Transform::Packed)
            out.source = compile(params, s.source);
        out.transform = s.transform;
        for (const char* p : s.params)
            out.params.push_back(param_index(params, p));
        out.plain_store =
            out.source.kind == Source::Kind::Param && s.transform == Transform::AsGiven;
        out.float_store = out.source.kind == Source::Kind::Param && s.transform == Transform::Float;
        break;
    case Step::Kind::Base: {
        nb::list names;
        for (const BaseArgument& a : s.base_arguments) {
            if (a.keyword) {
                // Positional and keyword arguments go to separate lists, each in row order; the
                // nth keyword source pairs with the nth name.
                out.by_keyword.push_back(compile(params, a.source));
                names.append(intern(a.keyword));
            } else {
                out.positional.push_back(compile(params, a.source));
            }
        }
        if (nb::len(names))
            out.keywords = nb::tuple(names);
        break;
    }
    case Step::Kind::Check:
        if (!s.check)
            throw std::logic_error("a record check row names no check");
        out.check = s.check;
        for (const char* p : s.params)
            out.params.push_back(param_index(params, p));
        // A Param source with null text stands for no operand; compiling it would give param_index
        // a null name.
        if (s.source.kind != Source::Kind::Param || s.source.text)
            out.source = compile(params, s.source); // the check's operand, if any
        for (const char* member : s.members)
            out.members.push_back(intern(member));
        // Recorded separately, since an uncompiled operand cannot be told from a source that reads
        // parameter 0.
        out.has_other = s.other.kind != Source::Kind::Param || s.other.text;
        if (out.has_other)
            out.other = compile(params, s.other);
        for (const char* expr : s.constants)
            out.constants.push_back(evaluate(expr));
        out.exception = intern(s.exception);
        out.prefix = s.prefix;
        // A null suffix turns the value off, while an empty one still shows it; the text is then
        // stored as empty in both cases.
        out.show_value = s.suffix != nullptr;
        out.suffix = s.suffix ? s.suffix : "";
        break;
    case Step::Kind::Hook:
        out.hook = s.hook;
        break;
    case Step::Kind::Rebind:
        // The index of the single parameter is stored as params[0], and the source supplies its
        // new value.
        if (s.params.size() != 1)
            throw std::logic_error("a rebinding row names one parameter");
        out.params.push_back(param_index(params, *s.params.begin()));
        out.source = compile(params, s.source);
        break;
    }
    return out;
}

nb::object Compiler::enum_value_descriptor() {
    if (!enum_value_.is_valid()) {
        nb::object Enum = checked(PyImport_ImportModule("enum")).attr("Enum");
        // Read from the type's own dict because ordinary attribute access on the class would run
        // the descriptor instead of returning it. The result is borrowed, hence nb::borrow.
        PyObject* d =
            PyDict_GetItemString(reinterpret_cast<PyTypeObject*>(Enum.ptr())->tp_dict, "value");
        // A missing entry is cached as None, which is valid, so the lookup is not repeated for the
        // next serializer.
        enum_value_ = d ? nb::borrow(d) : nb::none();
    }
    return enum_value_;
}

} // namespace tarnel::binding::record::engine
