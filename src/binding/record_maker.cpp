// Making a record class: its metaclass called with the bases the table names and a namespace
// filled in table order with nested enumerations, the constructor and the members, each method
// an engine Function over its compiled table; then bound in the module namespace.
#include "binding/record_compiled.h"

#include "binding/services.h"

#include <stdexcept>

namespace tarnel::binding::record {

namespace {

using namespace engine;

// Builds a live Python class from a constant record table and gives the rest of the binding small
// helpers for getters, enumerations and finding a method's class. Names of bases and metaclass are
// resolved first, then the namespace is filled, with functions and properties going through place,
// which applies their decorators. Functions are created before their class exists, so each table
// function has a data list with an open place for it, and hand-written methods share one such
// list. These lists gather in owned_, and make writes the finished class into them as its last
// step. That state belongs to one class, so a Maker serves a single make call.
class Maker {
  public:
    Maker(Module& m, const RecordTable& table) : m_(m), table_(table) {}

    nb::object make() {
        std::vector<nb::object> bases;
        // Bases are found by name in the module's globals, so a record's bases must be bound
        // before the record is made.
        for (const char* base : table_.bases)
            bases.push_back(module_name(base));
        // The handles own nothing; bases keeps the objects alive while the builder uses them.
        std::vector<nb::handle> handles(bases.begin(), bases.end());
        nb::object metaclass = table_.metaclass ? module_name(table_.metaclass) : nb::object();
        ClassBuilder cls(m_, table_.name, handles, table_.doc, metaclass);
        Compiler compiler(m_, cls);
        for (const Enumeration* e : table_.enums)
            add_enum(cls, *e);
        for (const Member& member : table_.attributes)
            add_member(cls, compiler, member);
        if (table_.init)
            add_init(cls, compiler, *table_.init);
        for (const Member& member : table_.members)
            add_member(cls, compiler, member);
        nb::object made = cls.finish_and_bind();
        // PyList_SetItem takes over a reference, hence a new one for each list. Class, function
        // and list now refer to each other in a cycle, so reference counts alone no longer free
        // the class.
        for (nb::handle data : owned_)
            checked_status(PyList_SetItem(data.ptr(), 1, Py_NewRef(made.ptr())));
        return made;
    }

  private:
    nb::object module_name(const char* name) {
        PyObject* v = PyDict_GetItemString(m_.globals().ptr(), name);
        // The lookup leaves no Python error set for a missing name, so the NameError is raised
        // here.
        if (!v) {
            PyErr_Format(PyExc_NameError, "name '%s' is not defined", name);
            throw_pending();
        }
        return nb::borrow(v);
    }

    void add_enum(ClassBuilder& cls, const Enumeration& e) {
        std::string doc;
        // A null label adds no line, while an empty one still lists the member: RED with label
        // "Stop" gives "- **RED** - Stop", with an empty label "- **RED** -".
        for (const EnumMember& member : e.members)
            if (member.label) {
                doc += std::string("        - **") + member.name + "** -";
                if (*member.label)
                    doc += std::string(" ") + member.label;
                doc += "\n";
            }
        if (!doc.empty())
            doc = "\n" + doc + "        ";
        // The table's own doc wins over the generated one, and with neither the spec gets null.
        // The spec may point into the local string, which must stay unchanged until nested_enum
        // returns.
        EnumSpec definition{e.name, {}, e.doc ? e.doc : doc.empty() ? nullptr : doc.c_str()};
        for (const EnumMember& member : e.members) {
            nb::object value = checked(PyLong_FromLongLong(member.value));
            // A member with value 3 and text "x" gets the tuple (3, "x"); without text it gets the
            // plain integer 3.
            if (member.text)
                value = nb::make_tuple(value, make_str(member.text));
            definition.members.emplace_back(member.name, value);
        }
        nested_enum(cls, definition);
    }

    nb::object engine_function(ClassBuilder& cls, const char* name, Impl impl,
                               std::initializer_list<Param> params, Ann ret, const char* doc,
                               nb::object data, const Compiled* table = nullptr) {
        return cls.make_method({name, impl, std::vector<Param>(params), ret, doc, std::move(data),
                                const_cast<Compiled*>(table)});
    }

    // An engine function over `table`, whose data list receives the class once it exists.
    nb::object table_function(ClassBuilder& cls, const char* name, Impl impl,
                              std::initializer_list<Param> params, Ann ret, const char* doc,
                              std::unique_ptr<Compiled> table, size_t path_slots = 0) {
        // The raw pointer has to be taken before the move hands the table over to the data object,
        // which the function must hold for as long as it uses the pointer.
        const Compiled* native = table.get();
        nb::object data = make_data(std::move(table), path_slots);
        owned_.push_back(data);
        return engine_function(cls, name, impl, params, ret, doc, data, native);
    }

    // The data list of the class's hand-written methods and hook getters, shared by them: None,
    // then the class once it exists, which defining_class reads.
    nb::object class_data() {
        if (!class_data_.is_valid()) {
            // PyList_SET_ITEM takes over a reference and releases no old item, which suits only a
            // fresh list with empty places.
            class_data_ = checked(PyList_New(2));
            PyList_SET_ITEM(class_data_.ptr(), 0, Py_NewRef(Py_None));
            PyList_SET_ITEM(class_data_.ptr(), 1, Py_NewRef(Py_None));
            owned_.push_back(class_data_);
        }
        return class_data_;
    }

    // Applies decorators (outermost first) and abstractmethod, then stores the member.
    void place(ClassBuilder& cls, Compiler& compiler, const char* name, nb::object value,
               std::initializer_list<const char*> decorators, bool abstract) {
        // The abstract mark goes on before the decorators, as if abstractmethod were written
        // directly above the function.
        if (abstract)
            value = call(abstractmethod(), {value});
        std::vector<nb::object> made;
        // As in Python, all decorator expressions are evaluated from first to last before one is
        // applied, then applied from last to first: {a, b} gives a(b(value)).
        for (const char* d : decorators)
            made.push_back(compiler.evaluate(d));
        for (auto it = made.rbegin(); it != made.rend(); ++it)
            value = call(*it, {value});
        cls.attr(name, value);
    }

    void add_init(ClassBuilder& cls, Compiler& compiler, const Constructor& init) {
        size_t path_slots = 0;
        std::unique_ptr<Compiled> table = compiler.constructor(init, path_slots);
        // Read now, because the table is moved away in the next statement.
        const bool plain = table->plain_stores;
        nb::object fn = table_function(cls, "__init__", run_init, init.params, init.ret, init.doc,
                                       std::move(table), path_slots);
        // This must come before place: a decorator may return some other object, and the entry
        // belongs on the engine function itself.
        if (plain)
            set_positional_entry(fn, plain_stores_entry);
        place(cls, compiler, "__init__", fn, init.decorators, init.abstract);
    }

    void add_member(ClassBuilder& cls, Compiler& compiler, const Member& member) {
        using K = Member::Kind;
        // A named list keeps its backing array alive until the function returns.
        const std::initializer_list<Param> self_only = {self_()};
        switch (member.kind) {
        case K::Method:
        case K::StaticMethod:
        case K::ClassMethod: {
            FunctionDef def{member.name, member.impl, std::vector<Param>(member.params), member.ret,
                            member.doc};
            def.native = const_cast<void*>(member.native);
            // Sharing class_data is what lets these implementations call defining_class; the row's
            // native pointer is separate from it.
            def.data = class_data();
            nb::object fn = cls.make_method(def);
            // The wrapping comes before place, so the row's decorators receive the staticmethod or
            // classmethod object, not the bare function.
            if (member.kind == K::StaticMethod)
                fn = call(builtin("staticmethod"), {fn});
            else if (member.kind == K::ClassMethod)
                fn = call(builtin("classmethod"), {fn});
            place(cls, compiler, member.name, fn, member.decorators, member.abstract);
            return;
        }
        case K::StoredProperty:
        case K::ConstantProperty:
        case K::HookProperty:
        case K::ListProperty:
        case K::DictProperty:
        case K::OrProperty:
        case K::TupleProperty:
        case K::PathProperty:
        case K::ListOrEmptyProperty:
        case K::NoneOrProperty:
        case K::ValuesTupleProperty:
            add_property(cls, compiler, member);
            return;
        case K::Creation: {
            // The row must be set for this kind. Parameters, return annotation and doc come from
            // it, whereas name, decorators and the abstract flag come from the member.
            const Creation& row = *member.creation;
            size_t path_slots = 0;
            std::unique_ptr<Compiled> table = compiler.creation(row, path_slots);
            nb::object fn = table_function(cls, member.name, run_creation, row.params, row.ret,
                                           row.doc, std::move(table), path_slots);
            place(cls, compiler, member.name, fn, member.decorators, member.abstract);
            return;
        }
        case K::Serializer: {
            const Serializer& s = *member.serializer;
            // run_serializer reads the leading argument in its flat frame alone, so a row that
            // asks for it elsewhere is refused while the class is made.
            if (s.leading && s.frame != Serializer::Frame::Flat)
                throw std::logic_error("a leading key outside a flat frame");
            nb::object fn =
                s.leading ? table_function(cls, member.name, run_serializer,
                                           {self_(), arg(s.leading, Ann::str())}, member.ret,
                                           member.doc, compiler.serializer(member.name, s))
                          : table_function(cls, member.name, run_serializer, self_only, member.ret,
                                           member.doc, compiler.serializer(member.name, s));
            place(cls, compiler, member.name, fn, member.decorators, member.abstract);
            return;
        }
        case K::Attribute:
            // The evaluated object is stored as it is, without going through place.
            cls.attr(member.name, compiler.evaluate(member.source));
            return;
        }
    }

    // A property whose getter is an engine getter over its data, or the member's hook.
    void add_property(ClassBuilder& cls, Compiler& compiler, const Member& member) {
        using K = Member::Kind;
        Impl impl = nullptr;
        nb::object data;
        // Each implementation expects its own shape of data, so an arm here and its getter must
        // change together.
        switch (member.kind) {
        case K::StoredProperty:
            // The data is the bare attribute name, which stored_attribute hands to its callers and
            // id_of reads directly.
            impl = stored_get, data = intern(member.source);
            break;
        case K::ConstantProperty:
            // Evaluated once, while the class is being made, not at each read.
            impl = constant_get, data = compiler.evaluate(member.source);
            break;
        case K::ListProperty:
            impl = list_get, data = intern(member.source);
            break;
        case K::DictProperty:
            impl = dict_get, data = intern(member.source);
            break;
        case K::TupleProperty:
            impl = tuple_get;
            // There are two shapes: one source gives just its name, while sources {"a", "b"}
            // without a fallback give (("a", "b"), None).
            if (member.sources.size() == 0) {
                data = intern(member.source);
            } else {
                nb::list names;
                for (const char* source : member.sources)
                    names.append(intern(source));
                data = nb::make_tuple(nb::tuple(names),
                                      member.fallback ? path_names(member.fallback) : nb::none());
            }
            break;
        case K::PathProperty:
            impl = path_get, data = path_names(member.source);
            break;
        case K::ListOrEmptyProperty:
            impl = list_or_empty_get, data = intern(member.source);
            break;
        case K::ValuesTupleProperty:
            impl = values_tuple_get, data = intern(member.source);
            break;
        case K::NoneOrProperty:
            impl = none_or_get;
            data = nb::make_tuple(intern(member.source), path_names(member.fallback),
                                  member.otherwise ? path_names(member.otherwise) : nb::none());
            break;
        case K::OrProperty:
            impl = or_get;
            // The fallback is evaluated to an object now, unlike the one of NoneOrProperty, which
            // is kept as path names.
            data = nb::make_tuple(intern(member.source), compiler.evaluate(member.fallback));
            break;
        default:
            // Of the kinds add_member sends here, only HookProperty reaches this arm.
            impl = member.impl, data = class_data();
        }
        nb::object getter =
            engine_function(cls, member.name, impl, {self_()}, member.ret, member.doc, data);
        // A property takes its abstract state from its getter and does not let it be set, so the
        // getter is marked and place is told false below.
        if (member.abstract)
            getter = call(abstractmethod(), {getter});
        nb::object doc = member.doc ? make_str(member.doc) : nb::none();
        nb::object prop = call(builtin("property"), {getter, nb::none(), nb::none(), doc});
        place(cls, compiler, member.name, prop, member.decorators, false);
    }

    static nb::object builtin(const char* name) {
        // Looking in the builtins rather than the module's globals keeps a module name such as
        // "property" from hiding the built-in.
        PyObject* v = PyDict_GetItemString(PyEval_GetBuiltins(), name);
        if (!v)
            throw std::logic_error(std::string("no built-in ") + name);
        return nb::borrow(v);
    }

    nb::object abstractmethod() {
        // Imported at the first abstract member and kept for the others, so a table without any
        // never imports abc.
        if (!abstractmethod_.is_valid())
            abstractmethod_ = checked(PyImport_ImportModule("abc")).attr("abstractmethod");
        return abstractmethod_;
    }

    // Both are references, so the module and the table must outlive the Maker.
    Module& m_;
    const RecordTable& table_;
    std::vector<nb::object> owned_; // data lists that receive the class once it exists
    nb::object class_data_;
    nb::object abstractmethod_;
};

} // namespace

FunctionDef constant_getter(const char* name, nb::handle value, Ann ret) {
    return {name, engine::constant_get, {self_()}, ret, nullptr, nb::borrow(value)};
}

// Uses the same data as a StoredProperty row, so direct readers can recognise a property built
// over it.
FunctionDef stored_getter(const char* name, const char* attribute, Ann ret, const char* doc) {
    return {name, engine::stored_get, {self_()}, ret, doc, engine::intern(attribute)};
}

// Returns a borrowed handle that the function's data list keeps alive. Until make has filled the
// list, a hand-written method or hook getter gets None here.
nb::handle defining_class(const Call& c) {
    nb::handle data = c.data();
    if (!PyList_Check(data.ptr()) || PyList_GET_SIZE(data.ptr()) < 2)
        throw std::logic_error("defining_class: not a method of a record class");
    return PyList_GET_ITEM(data.ptr(), 1);
}

nb::object make_record(Module& m, const RecordTable& table) {
    return Maker(m, table).make();
}

// Uses only the names and integer values of the members; labels, texts and the enumeration's doc
// are not read here, unlike in add_enum.
void bind_enum(Module& m, const Enumeration& e) {
    EnumSpec definition{e.name, {}};
    for (const EnumMember& member : e.members)
        definition.members.emplace_back(member.name, checked(PyLong_FromLongLong(member.value)));
    m.bind(e.name, make_enum(m, definition));
}

} // namespace tarnel::binding::record
