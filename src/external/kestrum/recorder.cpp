// The recording methods' body, one for every table.
#include "recorder.h"

#include "binding/access.h"
#include "binding/containers.h"
#include "binding/hash_slot.h"
#include "binding/instance.h"

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

namespace tarnel::kestrum::recorder {

namespace {

// What one row needs when it runs: interned keys and names, constants, module paths.
struct CompiledLeaf {
    Leaf::Kind kind;
    nb::object key;
    size_t param = 0;
    bool has_param = false;
    size_t other = 0;
    bool has_other = false;
    nb::object text;     // interned attribute or method name
    nb::object constant; // Constant, TruthyOr; Item: the index
    std::vector<nb::object> path, other_path;
    std::vector<CompiledLeaf> nested;
};

// An engine check row as the recording runs it.
struct CompiledCheck {
    CheckFn check;
    CheckRow row;
};

// The held names of the handle list last named through one table: the text each handle held
// when it was read, in list order, and those texts by hash. A handle's name never changes once
// it is made and the list changes only at its end, so the names are trusted while the list is
// the one read, at least as long, with the same first and last of the handles read (weakly held:
// a list object made again where the one read was is told by them), and the class read is
// unchanged: handles appended since are read and added, anything else starts the reading over.
// Nothing of the list is kept alive.
class HeldNames {
  public:
    size_t size() const { return names_.size(); }
    // Whether `list` still starts with the handles read, of `tp` at `version`.
    bool follows(PyObject* list, PyTypeObject* tp, unsigned int version) const {
        if (list != list_ || tp != type_ || version != version_)
            return false;
        const size_t n = size_t(PyList_GET_SIZE(list));
        return n >= names_.size() &&
               (names_.empty() || (names(first_, PyList_GET_ITEM(list, 0)) &&
                                   names(last_, PyList_GET_ITEM(list, Py_ssize_t(n_read() - 1)))));
    }
    void start(PyObject* list, PyTypeObject* tp, unsigned int version) {
        clear();
        list_ = list;
        type_ = tp;
        version_ = version;
    }
    void clear() {
        names_.clear();
        slots_.clear();
        list_ = nullptr;
        first_ = {};
        last_ = {};
        type_ = nullptr;
        version_ = 0;
    }
    void add(PyObject* name) {
        if ((names_.size() + 1) * 2 > slots_.size())
            grow();
        names_.push_back(nb::borrow(name));
        place(name, hash_of(name));
    }
    // Takes the first and the last handle read from `list`; false where they cannot be referred
    // to weakly (nothing is trusted then).
    bool mark(PyObject* list) {
        if (names_.empty())
            return true;
        PyObject* first = PyList_GET_ITEM(list, 0);
        PyObject* last = PyList_GET_ITEM(list, Py_ssize_t(n_read() - 1));
        if (!first_.is_valid() || !names(first_, first))
            first_ = nb::steal(PyWeakref_NewRef(first, nullptr));
        if (first_.is_valid())
            last_ = last == first ? first_ : nb::steal(PyWeakref_NewRef(last, nullptr));
        if (!first_.is_valid() || !last_.is_valid()) {
            PyErr_Clear();
            clear();
            return false;
        }
        return true;
    }
    // Whether an exact text equal to the exact text `name` is held.
    bool holds(PyObject* name) const {
        if (slots_.empty())
            return false;
        const Py_hash_t h = hash_of(name);
        const size_t mask = slots_.size() - 1;
        for (size_t i = binding::first_slot(h, mask);; i = (i + 1) & mask) {
            const Slot& s = slots_[i];
            if (!s.name)
                return false;
            if (s.hash == h && (s.name == name || PyUnicode_Compare(s.name, name) == 0))
                return true;
        }
    }
    int traverse(visitproc visit, void* arg) {
        Py_VISIT(first_.ptr());
        Py_VISIT(last_.ptr());
        return 0;
    }

  private:
    struct Slot {
        Py_hash_t hash = 0;
        PyObject* name = nullptr; // held by names_
    };
    size_t n_read() const { return names_.size(); }
    static bool names(const nb::object& ref, PyObject* obj) {
        return binding::refers_to(ref.ptr(), obj);
    }
    // An exact text's hash, which never fails.
    static Py_hash_t hash_of(PyObject* text) { return PyObject_Hash(text); }
    void place(PyObject* name, Py_hash_t h) {
        const size_t mask = slots_.size() - 1;
        size_t i = binding::first_slot(h, mask);
        while (slots_[i].name)
            i = (i + 1) & mask;
        slots_[i] = {h, name};
    }
    void grow() {
        std::vector<Slot> old = std::move(slots_);
        slots_.assign(old.empty() ? 64 : old.size() * 2, Slot{});
        for (const Slot& s : old)
            if (s.name)
                place(s.name, s.hash);
    }
    PyObject* list_ = nullptr; // the list read: only compared
    nb::object first_, last_;  // weak references to its first and last handle read
    PyTypeObject* type_ = nullptr;
    unsigned int version_ = 0;
    std::vector<nb::object> names_;
    std::vector<Slot> slots_;
};

struct Compiled {
    const Recording* row;
    mutable HeldNames held; // of the named tables
    size_t name_param = 0;
    bool has_name = false;
    std::vector<CompiledCheck> checks;
    std::vector<CompiledLeaf> leaves;
    nb::object call;
    nb::object list;
    size_t keep = 0;
    // The handle's arguments: a source's kind (Id, Name or Param) and its parameter's index.
    std::vector<std::pair<Source::Kind, size_t>> handle_args;
    nb::object zero_point;
};

size_t param_index(const Recording& row, const char* name) {
    size_t i = 0;
    for (const Param& p : row.params) {
        if (std::string_view(p.name) == name)
            return i;
        ++i;
    }
    throw std::logic_error(std::string("a recording names no parameter ") + name);
}

nb::object intern(const char* text) {
    return checked(PyUnicode_InternFromString(text));
}

std::vector<nb::object> split(const char* dotted) {
    std::vector<nb::object> out;
    std::string_view rest(dotted);
    while (!rest.empty()) {
        size_t dot = rest.find('.');
        std::string segment(rest.substr(0, dot));
        out.push_back(intern(segment.c_str()));
        rest = dot == std::string_view::npos ? std::string_view() : rest.substr(dot + 1);
    }
    return out;
}

nb::object evaluate(Module& m, const char* expr) {
    return binding::evaluate(expr, m.globals());
}

// An engine check row of the arguments alone: parameters indexed, the exception's module name
// interned, constants evaluated in the module namespace.
CompiledCheck compile_check(Module& m, const Recording& row, const Step& s) {
    if (s.kind != Step::Kind::Check || !s.check || !s.exception || s.source.text ||
        s.members.size() || s.other.text)
        throw std::logic_error("a recording's check reads its arguments alone");
    CompiledCheck out{s.check, {}};
    for (const char* p : s.params)
        out.row.params.push_back(param_index(row, p));
    out.row.exception = intern(s.exception);
    out.row.prefix = s.prefix;
    out.row.show_value = s.suffix != nullptr;
    if (s.suffix)
        out.row.suffix = s.suffix;
    for (const char* expr : s.constants)
        out.row.constants.push_back(evaluate(m, expr));
    return out;
}

std::vector<CompiledLeaf> compile(Module& m, const Recording& row, const Template& t) {
    std::vector<CompiledLeaf> out;
    for (const Leaf& leaf : t.leaves) {
        CompiledLeaf c{leaf.kind, intern(leaf.key)};
        if (leaf.param) {
            c.param = param_index(row, leaf.param);
            c.has_param = true;
        }
        if (leaf.otherwise && leaf.kind != Leaf::Kind::PathValue) {
            c.other = param_index(row, leaf.otherwise);
            c.has_other = true;
        }
        switch (leaf.kind) {
        case Leaf::Kind::Value:
        case Leaf::Kind::Method:
        case Leaf::Kind::Ids:
        case Leaf::Kind::Listed:
            if (leaf.text)
                c.text = intern(leaf.text);
            break;
        case Leaf::Kind::Constant:
        case Leaf::Kind::TruthyOr:
            c.constant = evaluate(m, leaf.text);
            break;
        case Leaf::Kind::Item:
            c.constant = nb::int_(std::stoi(leaf.text));
            break;
        case Leaf::Kind::PathValue:
            c.path = split(leaf.text);
            c.other_path = split(leaf.otherwise);
            break;
        default:
            break;
        }
        if (leaf.nested)
            c.nested = compile(m, row, *leaf.nested);
        out.push_back(std::move(c));
    }
    return out;
}

int visit_leaves(const std::vector<CompiledLeaf>& leaves, visitproc visit, void* arg) {
    for (const CompiledLeaf& leaf : leaves) {
        for (const nb::object* o : {&leaf.key, &leaf.text, &leaf.constant})
            Py_VISIT(o->ptr());
        for (const auto* path : {&leaf.path, &leaf.other_path})
            for (const nb::object& o : *path)
                Py_VISIT(o.ptr());
        if (int r = visit_leaves(leaf.nested, visit, arg))
            return r;
    }
    return 0;
}

// The module's compiled recordings, by their slots' places.
struct Tables : ModuleState::Native {
    std::vector<std::unique_ptr<Compiled>> made;

    const Compiled& of(const Slot& slot) const {
        if (slot.index >= made.size() || made[slot.index]->row != slot.row)
            throw std::logic_error("a recording has no table in the module state");
        return *made[slot.index];
    }
    int traverse(visitproc visit, void* arg) override {
        for (const auto& table : made) {
            for (const CompiledCheck& check : table->checks) {
                Py_VISIT(check.row.exception.ptr());
                for (const auto* objects : {&check.row.members, &check.row.constants})
                    for (const nb::object& o : *objects)
                        Py_VISIT(o.ptr());
            }
            for (const nb::object* o : {&table->call, &table->list, &table->zero_point})
                Py_VISIT(o->ptr());
            if (int r = visit_leaves(table->leaves, visit, arg))
                return r;
            if (int r = table->held.traverse(visit, arg))
                return r;
        }
        return 0;
    }
};

// The running state of one call.
struct Run {
    Call& c;
    const Compiled& table;
    nb::object name;
    nb::object found;
};

// member.value; a member whose class keeps Enum's own `value` gives the `_value_` it holds.
nb::object value_of(Run&, nb::handle member) {
    return enum_member_value(member);
}

nb::object id_of(nb::handle obj) {
    return getattr(obj, names::id);
}

nb::object point_of(Run& run, nb::handle xyz) {
    return point_record(run.c, xyz);
}

nb::object module_path(Run& run, const std::vector<nb::object>& path) {
    nb::handle root = run.c.find_global(path[0]);
    if (!root.is_valid())
        checked(PyErr_Format(PyExc_NameError, "name '%U' is not defined", path[0].ptr()));
    nb::object v = nb::borrow(root);
    for (size_t i = 1; i < path.size(); ++i)
        v = checked(get_attribute(v.ptr(), path[i].ptr()));
    return v;
}

nb::object build(Run& run, const std::vector<CompiledLeaf>& leaves);

nb::object leaf_value(Run& run, const CompiledLeaf& leaf) {
    Call& c = run.c;
    nb::handle arg = leaf.has_param ? c[leaf.param] : nb::handle();
    switch (leaf.kind) {
    case Leaf::Kind::Arg:
        if (leaf.has_other && arg.is_none())
            return nb::borrow(c[leaf.other]);
        return nb::borrow(arg);
    case Leaf::Kind::Id:
        if (leaf.has_other && !truth(arg))
            return id_of(c[leaf.other]);
        return id_of(arg);
    case Leaf::Kind::Value: {
        nb::object v = nb::borrow(arg);
        if (leaf.text.is_valid())
            v = checked(get_attribute(v.ptr(), leaf.text.ptr()));
        return value_of(run, v);
    }
    case Leaf::Kind::Constant:
        return leaf.constant;
    case Leaf::Kind::Point:
        return point_of(run, leaf.has_param && truth(arg) ? arg : nb::handle(run.table.zero_point));
    case Leaf::Kind::Ids: {
        nb::object out = checked(PyList_New(0));
        nb::object it = iterate(leaf.text.is_valid()
                                    ? checked(PyObject_CallMethodNoArgs(arg.ptr(), leaf.text.ptr()))
                                    : nb::borrow(arg));
        for (nb::object v = next_item(it); v.is_valid(); v = next_item(it))
            checked_status(PyList_Append(out.ptr(), id_of(v).ptr()));
        return out;
    }
    case Leaf::Kind::Listed: {
        nb::object items = checked(PyObject_CallMethodNoArgs(arg.ptr(), leaf.text.ptr()));
        return checked(PySequence_List(items.ptr()));
    }
    case Leaf::Kind::Item: {
        // An exact tuple or list is indexed in place; anything else as obj[i] is.
        const Py_ssize_t i = PyLong_AsSsize_t(leaf.constant.ptr());
        PyObject* seq = arg.ptr();
        if (PyTuple_CheckExact(seq) && i < PyTuple_GET_SIZE(seq))
            return nb::borrow(PyTuple_GET_ITEM(seq, i));
        if (PyList_CheckExact(seq) && i < PyList_GET_SIZE(seq))
            return nb::borrow(PyList_GET_ITEM(seq, i));
        return checked(PyObject_GetItem(seq, leaf.constant.ptr()));
    }
    case Leaf::Kind::PointOf:
        return point_of(run, arg);
    case Leaf::Kind::NotFlag:
        return nb::int_(truth(arg) ? 0 : 1);
    case Leaf::Kind::FoundId:
        return id_of(run.found);
    case Leaf::Kind::Nested:
        return build(run, leaf.nested);
    case Leaf::Kind::TruthyOr:
        return truth(arg) ? nb::borrow(arg) : leaf.constant;
    case Leaf::Kind::SetFlag:
        return nb::int_(arg.is_none() ? 0 : 1);
    case Leaf::Kind::Name:
        return run.name;
    case Leaf::Kind::PathValue:
        return value_of(run, module_path(run, truth(arg) ? leaf.path : leaf.other_path));
    case Leaf::Kind::Method:
        if (truth(arg))
            return checked(PyObject_CallMethodNoArgs(arg.ptr(), leaf.text.ptr()));
        return build(run, leaf.nested);
    }
    return {};
}

nb::object build(Run& run, const std::vector<CompiledLeaf>& leaves) {
    nb::object out = checked(PyDict_New());
    for (const CompiledLeaf& leaf : leaves) {
        nb::object v = leaf_value(run, leaf);
        checked_status(PyDict_SetItem(out.ptr(), leaf.key.ptr(), v.ptr()));
    }
    return out;
}

// Whether a handle of the exact list `list` holds the exact text `name`, as the scan below would
// tell when every handle is of the reader's class and holds an exact text in its values (no code
// runs to read or compare them): 1 or 0; -1 when the class or some handle is not so (the names
// are then read again at the next call that can use them).
int held_name(HeldNames& held, nb::handle cls, PyObject* list, PyObject* name) {
    auto* tp = reinterpret_cast<PyTypeObject*>(cls.ptr());
    const bool generic = tp->tp_getattro == PyObject_GenericGetAttr;
    binding::AttributeSlot slot;
    const bool in_values =
        binding::find_slot(tp, names::_name.ptr(), generic, slot) && slot.holds(tp);
    // Where the values are not read in place (no class version to key them on), the handles'
    // own __dict__ is, while the class reads generically and no class of its MRO has a _name.
    if (!in_values && !(generic && !binding::type_lookup(tp, names::_name.ptr()))) {
        held.clear();
        return -1;
    }
    const unsigned int version = in_values ? slot.version : 0;
    const Py_ssize_t index = slot.index;
    // The handle's _name as the reader reads it (borrowed), or null.
    auto read = [&](PyObject* obj) -> PyObject* {
        if (Py_TYPE(obj) != tp)
            return nullptr;
        if (!in_values) {
            PyObject* v = own_attribute(obj, names::_name.ptr());
            if (!v && PyErr_Occurred())
                throw_pending();
            return v;
        }
        PyObject** values = binding::instance_values(obj);
        return values ? values[index] : nullptr;
    };
    if (!held.follows(list, tp, version))
        held.start(list, tp, version);
    const Py_ssize_t n = PyList_GET_SIZE(list);
    PyObject** items = reinterpret_cast<PyListObject*>(list)->ob_item;
    for (Py_ssize_t i = Py_ssize_t(held.size()); i < n; ++i) {
        PyObject* v = read(items[i]);
        if (!v || !PyUnicode_CheckExact(v)) {
            held.clear();
            return -1;
        }
        held.add(v);
    }
    if (!held.mark(list))
        return -1;
    return held.holds(name) ? 1 : 0;
}

// The name rule and the duplicate test: the held names as the handles hold them.
nb::object choose_name(Run& run, nb::handle objects, Py_ssize_t id) {
    Call& c = run.c;
    nb::handle given = c[run.table.name_param];
    nb::object name = truth(given) ? nb::borrow(given) : checked(PyUnicode_FromFormat("%zd", id));
    bool held = false;
    // Handles of a class that keeps the engine's `name` property are read in their values.
    nb::handle cls;
    if (PyList_CheckExact(objects.ptr()) && PyList_GET_SIZE(objects.ptr()) > 0)
        cls = type_of(PyList_GET_ITEM(objects.ptr(), 0));
    PyObject* attribute = cls.is_valid() ? record::stored_attribute(cls, names::name) : nullptr;
    if (attribute && PyUnicode_Compare(attribute, names::_name.ptr()) == 0) {
        AttributeReader read(cls, {&names::_name});
        const bool text = PyUnicode_CheckExact(name.ptr());
        const int known = text && PyList_CheckExact(objects.ptr())
                              ? held_name(run.table.held, cls, objects.ptr(), name.ptr())
                              : -1;
        held = known == 1;
        if (known < 0)
            for_each_instance(objects, read, [&](nb::handle h) {
                if (held)
                    return;
                nb::object v = type_of(h).is(cls) ? read.get(h, 0) : getattr(h, names::name);
                // Two texts are equal as their characters are (str's own comparison).
                if (text && PyUnicode_CheckExact(v.ptr()))
                    held = v.is(name) ||
                           (PyUnicode_GET_LENGTH(v.ptr()) == PyUnicode_GET_LENGTH(name.ptr()) &&
                            PyUnicode_Compare(v.ptr(), name.ptr()) == 0);
                else
                    held = eq(v, name);
            });
    } else {
        for_each_item(objects, [&](nb::handle h) {
            if (!held && eq(getattr(h, names::name), name))
                held = true;
        });
    }
    if (held)
        raise(c.global(names::ModelError),
              std::string(run.table.row->duplicate) + to_text(name) + "' already exists");
    return name;
}

} // namespace

} // namespace tarnel::kestrum::recorder

namespace tarnel::kestrum {

Appender::Appender(Call& c, nb::handle list, bool property) : list_(list), property_(property) {
    Name& name = property ? names::add_property : names::add_function;
    PyObject* own = c.state().object(own_instructions);
    if (own && Py_TYPE(list.ptr()) == reinterpret_cast<PyTypeObject*>(own) &&
        c.state().holds(uint64_t(1) << own_instructions)) {
        PyObject* method =
            PyDict_GetItemWithError(reinterpret_cast<PyTypeObject*>(own)->tp_dict, name.ptr());
        if (!method && PyErr_Occurred())
            throw_pending();
        direct_ =
            method && method == c.state().object(property ? own_add_property : own_add_function);
    }
    if (!direct_)
        method_ = getattr(list, name);
}

void Appender::operator()(nb::handle name, nb::handle value) {
    if (!direct_) {
        call(method_, {name, value});
        return;
    }
    nb::object pair = checked(PyTuple_Pack(2, name.ptr(), value.ptr()));
    checked_status(PyList_Append(
        getattr(list_, property_ ? names::_properties : names::_functions).ptr(), pair.ptr()));
}

} // namespace tarnel::kestrum

namespace tarnel::kestrum::recorder {

nb::object record_body(Call& c) {
    const auto& slot = *static_cast<const Slot*>(c.native());
    const Compiled& table = c.state().native<Tables>().of(slot);
    const Recording& row = *table.row;
    nb::handle self = c.self();
    Run run{c, table, {}, {}};
    for (const CompiledCheck& check : table.checks)
        check.check(c, check.row);
    if (row.check)
        run.found = row.check(c);
    nb::object objects;
    if (row.duplicate) {
        objects = getattr(self, names::_objects);
        run.name = choose_name(run, objects, length(objects) + 1);
    }
    nb::object parameters =
        table.leaves.empty() && !row.parameters ? nb::none() : build(run, table.leaves);
    if (row.before_record)
        row.before_record(c);
    nb::object list = checked(PyObject_GetAttr(self.ptr(), table.list.ptr()));
    Appender(c, list, row.property)(table.call, parameters);
    if (row.finish)
        return row.finish(c);
    if (row.keep) {
        objects = getattr(self, names::_objects);
        checked_status(PyList_Append(objects.ptr(), c[table.keep].ptr()));
        return nb::none();
    }
    if (!row.handle)
        return nb::none();
    objects = getattr(self, names::_objects);
    nb::object id = nb::int_(length(objects) + 1);
    nb::object args[6];
    PyObject* stack[6];
    size_t n = 0;
    for (auto [kind, index] : table.handle_args) {
        if (kind == Source::Kind::Id)
            args[n] = id;
        else if (kind == Source::Kind::Name)
            args[n] = run.name;
        else
            args[n] = nb::borrow(c[index]);
        stack[n] = args[n].ptr();
        ++n;
    }
    nb::object cls = nb::borrow(c.global(*row.handle));
    nb::object handle = checked(PyObject_Vectorcall(cls.ptr(), stack, n, nullptr));
    checked_status(PyList_Append(objects.ptr(), handle.ptr()));
    return handle;
}

namespace {

// A request row's names, interned once per module object.
struct CompiledRequest {
    nb::object objects, target, key, by_case, by_combination;
};

struct CompiledRequests : ModuleState::Native {
    std::unordered_map<const Request*, CompiledRequest> made;
};

const CompiledRequest& compiled(Call& c, const Request& row) {
    auto& made = c.state().native<CompiledRequests>().made;
    auto found = made.find(&row);
    if (found != made.end())
        return found->second;
    auto maybe = [](const char* text) { return text ? intern(text) : nb::object(); };
    return made
        .emplace(&row, CompiledRequest{intern(row.objects), maybe(row.target), maybe(row.key),
                                       maybe(row.by_case), maybe(row.by_combination)})
        .first->second;
}

nb::object attribute(nb::handle obj, const nb::object& name) {
    return checked(get_attribute(obj.ptr(), name.ptr()));
}

} // namespace

nb::object request_body(Call& c) {
    const auto& row = *static_cast<const Request*>(c.native());
    const CompiledRequest& names = compiled(c, row);
    nb::handle self = c.self();
    auto all = [&]() {
        nb::object source = attribute(self, names.objects);
        if (row.members)
            source = call_method(getattr(source, names::_members), names::values);
        return checked(PySequence_List(source.ptr()));
    };
    if (row.kind == Request::Kind::PerObject) {
        nb::object objects = c[1].is_none() ? all() : nb::borrow(c[1]);
        nb::object it = iterate(objects);
        const nb::object& name = truth(c[2]) ? names.by_case : names.by_combination;
        nb::object target = attribute(self, names.target);
        Appender add(c, target, false);
        for (nb::object obj = next_item(it); obj.is_valid(); obj = next_item(it)) {
            nb::object parameters = checked(PyDict_New());
            checked_status(PyDict_SetItem(parameters.ptr(), names.key.ptr(), id_of(obj).ptr()));
            add(name, parameters);
        }
        return nb::none();
    }
    nb::handle given = c[1], chain_index = c[3];
    nb::object cases = iterate(c[2]);
    nb::object sections = given.is_none() ? all() : nb::borrow(given);
    nb::object one = nb::int_(1), zero = nb::int_(0);
    nb::object target = getattr(attribute(self, names.objects), names::_instructions);
    Appender add(c, target, false);
    for (nb::object lc = next_item(cases); lc.is_valid(); lc = next_item(cases)) {
        nb::object it = iterate(sections);
        for (nb::object section = next_item(it); section.is_valid(); section = next_item(it)) {
            nb::object parameters = checked(PyDict_New());
            checked_status(
                PyDict_SetItem(parameters.ptr(), names::Index.ptr(), id_of(section).ptr()));
            checked_status(
                PyDict_SetItem(parameters.ptr(), names::ChainIndex.ptr(), chain_index.ptr()));
            checked_status(
                PyDict_SetItem(parameters.ptr(), names::LoadCombinationId.ptr(), id_of(lc).ptr()));
            checked_status(PyDict_SetItem(parameters.ptr(), names::LoadLevel.ptr(), one.ptr()));
            checked_status(PyDict_SetItem(parameters.ptr(), names::AnalysisType.ptr(), zero.ptr()));
            add(names.by_case, parameters);
        }
    }
    return nb::none();
}

void prepare(Module& m, std::initializer_list<Slot*> slots) {
    auto& tables = m.state().native<Tables>().made;
    tables.clear();
    for (Slot* slot : slots) {
        const Recording* row = slot->row;
        slot->index = tables.size();
        auto* table = tables.emplace_back(std::make_unique<Compiled>(row)).get();
        if (row->duplicate) {
            table->name_param = param_index(*row, "name");
            table->has_name = true;
        }
        if (row->parameters)
            table->leaves = compile(m, *row, *row->parameters);
        table->call = intern(row->call);
        table->list = intern(row->list);
        if (row->keep)
            table->keep = param_index(*row, row->keep);
        for (const Source& a : row->handle_args) {
            if (a.kind != Source::Kind::Id && a.kind != Source::Kind::Name &&
                a.kind != Source::Kind::Param)
                throw std::logic_error("a handle argument is an id, a name or a parameter");
            table->handle_args.emplace_back(
                a.kind, a.kind == Source::Kind::Param ? param_index(*row, a.text) : 0);
        }
        for (const Step& s : row->checks)
            table->checks.push_back(compile_check(m, *row, s));
        table->zero_point = evaluate(m, "(0.0, 0.0, 0.0)");
    }
}

} // namespace tarnel::kestrum::recorder
