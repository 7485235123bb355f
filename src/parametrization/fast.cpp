// The guards of the fast paths, the attribute reads of own instances, the dotted keys and the
// dispatch of the walks to the field bodies.
#include "fast.h"

#include "binding/access.h"

#include <algorithm>
#include <array>

namespace tarnel::parametrization {

namespace {

// fast_mask takes every slot from first_fast to last_named, so the order of the Kept enumerators
// matters: a slot added outside this range is not part of the mask.
constexpr int first_fast = static_cast<int>(Kept::GetKey);
constexpr int last_named = static_cast<int>(Kept::HiddenField);

struct OwnName {
    Kept slot;
    Name& name;
};

// Ties each slot to the module global it is loaded from. keep_own_objects walks this table, so
// these names must be in the module's globals before it runs.
const OwnName own_objects[] = {
    {Kept::GetKey, names::get_key},
    {Kept::ParamNotFound, names::param_not_found},
    {Kept::Numbers, names::numbers},
    {Kept::Field, names::Field},
    {Kept::NumberField, names::NumberField},
    {Kept::IntegerField, names::IntegerField},
    {Kept::TextField, names::TextField},
    {Kept::BooleanField, names::BooleanField},
    {Kept::DateField, names::DateField},
    {Kept::ColorField, names::ColorField},
    {Kept::SelectField, names::SelectField},
    {Kept::OptionField, names::OptionField},
    {Kept::OutputField, names::OutputField},
    {Kept::OptionListElement, names::OptionListElement},
    {Kept::Lookup, names::Lookup},
    {Kept::FunctionLookup, names::FunctionLookup},
    {Kept::RowLookup, names::RowLookup},
    {Kept::DynamicArrayConstraint, names::DynamicArrayConstraint},
    {Kept::BoolOperator, names::BoolOperator},
    {Kept::Group, names::Group},
    {Kept::Page, names::Page},
    {Kept::Tab, names::Tab},
    {Kept::Section, names::Section},
    {Kept::DynamicArray, names::DynamicArray},
    {Kept::HiddenField, names::HiddenField},
};

// Builds one bit per slot, so slot numbers must stay below 64. If the range ran from 3 to 5, the
// loop would give 8 + 16 + 32 = 56. AddKey is set separately because it is not taken from the
// range or from own_objects.
constexpr uint64_t fast_mask() {
    uint64_t mask = uint64_t{1} << static_cast<int>(Kept::AddKey);
    for (int i = first_fast; i <= last_named; ++i)
        mask |= uint64_t{1} << i;
    return mask;
}

// The classes that own_field_class accepts. OutputField and HiddenField are not among them,
// although own_objects keeps both.
const Kept field_classes[] = {Kept::Field,      Kept::NumberField,  Kept::IntegerField,
                              Kept::TextField,  Kept::BooleanField, Kept::DateField,
                              Kept::ColorField, Kept::SelectField,  Kept::OptionField};

} // namespace

// read_attrs by lookups, for a dict whose keys are not the interned names themselves.
bool read_by_name(PyObject* dict, std::initializer_list<Name*> names, nb::object* out) {
    // Returns false without a Python error when a name is missing. `out` may then be partly
    // filled, so a caller must not use it after false.
    size_t i = 0;
    for (Name* name : names) {
        PyObject* value = PyDict_GetItemWithError(dict, name->ptr());
        if (!value) {
            if (PyErr_Occurred())
                throw_pending();
            return false;
        }
        // The dict gives a borrowed reference; `out` takes its own, so the value survives a later
        // change to the instance.
        out[i++] = nb::borrow(value);
    }
    return true;
}

// Records the module's own objects as they are at load. Later code compares against these to
// notice that a user has replaced a name or changed a class.
void keep_own_objects(Module& m) {
    ModuleState& state = m.state();
    FastCaches& caches = state.native<FastCaches>();
    for (const OwnName& own : own_objects) {
        PyObject* obj = PyDict_GetItemWithError(m.globals().ptr(), own.name.ptr());
        if (!obj)
            throw_pending();
        state.keep(own.slot, obj, &own.name);
        // Tags exist for classes alone; functions and modules in the table, such as get_key and
        // numbers, keep none.
        if (PyType_Check(obj)) {
            // Any change to the class or to its bases resets its tag.
            caches.load_tags[static_cast<int>(own.slot)] =
                assign_type_tag(reinterpret_cast<PyTypeObject*>(obj));
        }
    }
    // The order of these names must match the order of the values in call_callback, since a
    // vectorcall pairs them by position.
    nb::object keywords = checked(
        PyTuple_Pack(3, names::kw_params.ptr(), names::entity_id.ptr(), names::entity_name.ptr()));
    state.keep(Kept::CallbackKeywords, keywords);
    // Numbers must already be kept by the loop above. is_number compares the current
    // numbers.Number with this one before it takes its shortcut.
    state.keep(Kept::Number, getattr(state.object(Kept::Numbers), names::Number));
    state.keep(Kept::CacheToken,
               getattr(checked(PyImport_Import(names::abc.ptr())), names::get_cache_token));
    // The model of an evaluated result, copied with its key table in one piece.
    nb::object shape = checked(PyDict_New());
    // The insertion order here becomes the key order of the copies. None merely holds the place of
    // each value.
    for (Name* key :
         {&names::parametrization, &names::callback_exceptions, &names::constraint_violations})
        checked_status(PyDict_SetItem(shape.ptr(), key->ptr(), Py_None));
    state.keep(Kept::EvaluatedShape, shape);
    // The lookup is made on the type of Field, that is on its metaclass, since isinstance finds
    // the hook there. abc_isinstance caches answers for classes that share this same hook.
    state.keep(Kept::InstanceCheck,
               type_lookup(Py_TYPE(state.object(Kept::Field)), names::dunder_instancecheck.ptr()));
}

Fast::Fast(Call& call)
    : mask(fast_mask()), c(call), state(call.state()), caches(state.native<FastCaches>()) {}

// Identity rules out subclasses, which may override anything. The tag test then rules out the same
// class object after a change to it.
bool Fast::own_field_class(nb::handle cls) const {
    for (Kept k : field_classes)
        if (cls.ptr() == own(k).ptr())
            return tagged_as(reinterpret_cast<PyTypeObject*>(cls.ptr()), k);
    return false;
}

// Reads _type from the object's class, so a value set on the instance is not seen here.
nb::handle Fast::type_text(nb::handle obj) {
    return type_lookup(Py_TYPE(obj.ptr()), names::_type.ptr());
}

// Reads exactly the named attributes, trying the cheapest source first: the remembered place, then
// a search of the instance's values, then its __dict__. False means the object does not hold this
// set of attributes and the caller has to go the general way.
static bool read_attrs(nb::handle obj, std::initializer_list<Name*> names, nb::object* out,
                       binding::HeldPlace* place) {
    const auto n = static_cast<Py_ssize_t>(names.size());
    if (n <= 32) {
        // Held in the instance's values: read there, without making its __dict__.
        PyObject* held[32];
        // `place` carries what an earlier read learned about the layout. When it does not fit this
        // object, the search below receives the same `place` along with the names.
        if (place && binding::read_held_at(obj.ptr(), n, held, *place)) {
            for (Py_ssize_t j = 0; j < n; ++j)
                out[j] = nb::borrow(held[j]);
            return true;
        }
        PyObject* wanted[32];
        Py_ssize_t i = 0;
        for (Name* name : names)
            wanted[i++] = name->ptr();
        if (place ? binding::read_held(obj.ptr(), wanted, n, held, *place)
                  : binding::read_held(obj.ptr(), wanted, n, held)) {
            for (Py_ssize_t j = 0; j < n; ++j)
                out[j] = nb::borrow(held[j]);
            return true;
        }
    }
    PyObject* dict = instance_dict(obj.ptr());
    // The size must match exactly: one extra attribute on the instance gives false even if all the
    // wanted names are present.
    if (!dict || !PyDict_CheckExact(dict) || PyDict_GET_SIZE(dict) != n)
        return false;
    // One pass over the dict: its keys are the interned names that set them, as a rule in the
    // order the constructor stored them.
    Name* const* wanted = names.begin();
    PyObject* found[32];
    // `found` has 32 slots, so a longer list of names must leave before std::fill writes n of
    // them.
    if (n > 32)
        return false;
    std::fill(found, found + n, nullptr);
    Py_ssize_t pos = 0, i = 0;
    PyObject *key, *value;
    while (PyDict_Next(dict, &pos, &key, &value)) {
        // The key is first compared with the name at the same position, then with all names by
        // pointer. For names a, b, c and a dict ordered b, a, c, the first two keys need the inner
        // search and c matches at once.
        Py_ssize_t at = -1;
        if (i < n && wanted[i]->ptr() == key) {
            at = i;
        } else {
            for (Py_ssize_t j = 0; j < n; ++j)
                if (wanted[j]->ptr() == key) {
                    at = j;
                    break;
                }
        }
        ++i;
        // A key that matches no pointer may still be an equal string held in another object, so
        // the whole read is repeated with lookups by value, which also decides whether a name is
        // really missing.
        if (at < 0 || found[at])
            return read_by_name(dict, names, out);
        found[at] = value;
    }
    // The dict has n keys and each has filled a different slot, so no entry of `found` is null
    // here. References are taken after the walk, so the fallback above starts with `out`
    // untouched.
    for (Py_ssize_t j = 0; j < n; ++j)
        out[j] = nb::borrow(found[j]);
    return true;
}

bool read_attrs(nb::handle obj, std::initializer_list<Name*> names, nb::object* out) {
    return read_attrs(obj, names, out, nullptr);
}

bool read_attrs(nb::handle obj, std::initializer_list<Name*> names, nb::object* out,
                binding::HeldPlace& place) {
    return read_attrs(obj, names, out, &place);
}

nb::object shaped(const Fast& f, Kept k, std::initializer_list<Name*> keys,
                  std::initializer_list<nb::handle> values) {
    return shaped(f, k, keys.begin(), values.begin(), keys.size());
}

// Makes a dict from parallel keys and values by copying a model's key table. The model is built
// from the keys of the first call for slot k, and dict_like receives values alone, so every call
// with the same k must pass the same keys in the same order.
nb::object shaped(const Fast& f, Kept k, Name* const* keys, const nb::handle* values, size_t n) {
    // The cast below reads an array of handles as an array of object pointers, which needs a
    // handle to be exactly one pointer wide.
    static_assert(sizeof(nb::handle) == sizeof(PyObject*));
    const auto* objects = reinterpret_cast<PyObject* const*>(values);
    PyObject* model = f.state.object(k);
    if (!model) {
        nb::object made = checked(PyDict_New());
        for (size_t i = 0; i < n; ++i)
            checked_status(PyDict_SetItem(made.ptr(), keys[i]->ptr(), Py_None));
        // `made` ends with this block, while `model` is used after it; the reference kept in the
        // state is what holds the dict alive.
        f.state.keep(k, made);
        model = made.ptr();
    }
    // A null result without an error means that the copy was not possible, and the dict is then
    // filled key by key with the same content. A null result with an error is passed on.
    if (PyObject* out = binding::dict_like(model, objects, static_cast<Py_ssize_t>(n)))
        return nb::steal(out);
    if (PyErr_Occurred())
        throw_pending();
    nb::object out = checked(presized_dict(static_cast<Py_ssize_t>(n)));
    for (size_t i = 0; i < n; ++i)
        checked_status(PyDict_SetItem(out.ptr(), keys[i]->ptr(), objects[i]));
    return out;
}

namespace {

// The counter of registrations, from the function the module kept: the interpreter's own, which
// a later change to the name in `abc` does not replace.
long long abc_token(Call& c) {
    // Returns -1 when there is no usable token, which abc_isinstance takes as a sign to neither
    // read nor write its cache.
    PyObject* token_of = c.state().object(Kept::CacheToken);
    if (!token_of)
        return -1;
    nb::object token = checked(PyObject_CallNoArgs(token_of));
    const long long value = PyLong_AsLongLong(token.ptr());
    // A counter too large for long long raises OverflowError in the conversion. It is cleared
    // because the answer can still be found without the cache.
    if (value == -1 && PyErr_Occurred())
        PyErr_Clear();
    return value;
}

} // namespace

// isinstance with a small cache of answers. An answer depends on the object's type, the class and
// the registrations made with ABC.register, so an entry holds both type tags and the registration
// counter.
bool abc_isinstance(Call& c, nb::handle obj, nb::handle cls) {
    PyTypeObject* type = Py_TYPE(obj.ptr());
    auto* k = reinterpret_cast<PyTypeObject*>(cls.ptr());
    // A class with its own __class__ may answer otherwise; such objects take the full test.
    if (!PyType_Check(cls.ptr()))
        return is_instance(obj, cls);
    // The cache is bypassed when either type has no tag, when the class's metaclass has another
    // __instancecheck__ than Field's, or when the object's type redefines __class__. In the last
    // two cases the answer could depend on more than the two types.
    const unsigned int type_version = assign_type_tag(type), cls_version = assign_type_tag(k);
    if (!type_version || !cls_version ||
        type_lookup(Py_TYPE(cls.ptr()), names::dunder_instancecheck.ptr()) !=
            c.state().object(Kept::InstanceCheck) ||
        type_lookup(type, names::dunder_class.ptr()) !=
            type_lookup(&PyBaseObject_Type, names::dunder_class.ptr()))
        return is_instance(obj, cls);
    // Read before the test: if the test itself registers a class, the counter moves on, and the
    // answer is stored under the old value, which later calls no longer match.
    const long long token = abc_token(c);
    auto& answers = c.state().native<FastCaches>().answers;
    // The tags choose one slot: tags 100 and 7 give 3107, which in a table of 256 would be slot
    // 35. Pairs may share a slot and overwrite each other; the full comparison below keeps one
    // pair from getting another's answer.
    FastCaches::Answer& slot = answers[(type_version * 31u + cls_version) % answers.size()];
    if (token >= 0 && slot.tag == type_version && slot.cls_tag == cls_version &&
        slot.token == token)
        return slot.answer;
    const bool answer = is_instance(obj, cls);
    // The test may have run code that changed either class.
    if (token >= 0 && type_tag(type) == type_version && type_tag(k) == cls_version)
        slot = {type_version, cls_version, token, answer};
    return answer;
}

// numbers.Number through the module's `numbers`.
nb::object number_class(Call& c) {
    // Looked up on each call, so a replaced `numbers` in the module or a changed Number is
    // respected.
    return getattr(c.global(names::numbers), names::Number);
}

bool is_number(Call& c, nb::handle obj) {
    nb::object number = number_class(c);
    PyObject* o = obj.ptr();
    // int, float and bool count as numbers.Number in the standard library, so for exactly these
    // types the full test is skipped. This holds for the original Number alone, hence the
    // comparison first. Subclasses and other types go through abc_isinstance.
    if (number.ptr() == c.state().object(Kept::Number) &&
        (PyLong_CheckExact(o) || PyFloat_CheckExact(o) || PyBool_Check(o)))
        return true;
    return abc_isinstance(c, obj, number);
}

nb::object get_key(const Fast& f, nb::handle params, nb::handle key) {
    // With the fast path off, the module's current get_key is called, so a replacement by the user
    // decides the result.
    if (!f.on())
        return call(f.c.global(names::get_key), {params, key});
    nb::object found = find_checked_key(f.c, params, key);
    if (!found.is_valid()) {
        // Makes the exception that the Python function would raise, with the key as its argument.
        // If the constructor itself fails, exc is null and throw_pending passes on that error
        // instead.
        PyObject* exc = PyObject_CallOneArg(f.own(Kept::ParamNotFound).ptr(), key.ptr());
        if (exc) {
            // Setting an empty cause also suppresses the context, which is the effect of "raise
            // ... from None" in Python.
            PyException_SetCause(exc, nullptr);
            PyErr_SetObject(reinterpret_cast<PyObject*>(Py_TYPE(exc)), exc);
            Py_DECREF(exc);
        }
        throw_pending();
    }
    return found;
}

// Like get_key, but a missing key gives an invalid object instead of an exception. On the general
// path only the not-found exception is turned into that; other errors are passed on.
nb::object find_key(const Fast& f, nb::handle params, nb::handle key) {
    if (f.on())
        return find_checked_key(f.c, params, key);
    try {
        return call(f.c.global(names::get_key), {params, key});
    } catch (nb::python_error& e) {
        if (!e.matches(f.c.global(names::param_not_found)))
            throw;
        return {};
    }
}

void add_key(const Fast& f, nb::handle dictionary, nb::handle key, nb::handle value) {
    // The direct store is limited to exact str keys and to None or exact dicts. Subclasses may
    // define their own behaviour and so go through the module's add_key, as does everything while
    // the fast path is off.
    if (f.on() && PyUnicode_CheckExact(key.ptr()) &&
        (dictionary.is_none() || PyDict_CheckExact(dictionary.ptr())))
        store_key(f.c, dictionary, key, value);
    else
        call(f.c.global(names::add_key), {dictionary, key, value});
}

nb::object call_callback(Call& c, nb::handle callback, nb::handle params, nb::handle entity_id,
                         nb::handle entity_name) {
    // The values are passed by keyword, so a callback may declare them in another order. The first
    // slot stays empty because PY_VECTORCALL_ARGUMENTS_OFFSET lets the callee overwrite the
    // position before the arguments for a moment.
    PyObject* args[4] = {nullptr, params.ptr(), entity_id.ptr(), entity_name.ptr()};
    return checked(PyObject_Vectorcall(callback.ptr(), args + 1, PY_VECTORCALL_ARGUMENTS_OFFSET,
                                       c.state().object(Kept::CallbackKeywords)));
}

nb::handle placeholder_id() {
    // The small integers live as long as the interpreter.
    PyObject* one = PyLong_FromLong(1);
    Py_XDECREF(one);
    return one;
}

nb::handle placeholder_name() {
    return names::entity;
}

// An invalid object tells the caller to use the element's own method. SelectField is kept as an
// own class but has no branch here, so it goes that way. fast_check, fast_generate and
// fast_validate group the classes alike, so a class added to one normally needs a branch in all
// four.
nb::object fast_entry(const Fast& f, nb::handle element, nb::handle name) {
    if (!f.on())
        return {};
    if (f.is(element, Kept::NumberField) || f.is(element, Kept::IntegerField))
        return number_entry_fast(f, element, name);
    if (f.is(element, Kept::TextField) || f.is(element, Kept::BooleanField) ||
        f.is(element, Kept::DateField) || f.is(element, Kept::ColorField))
        return simple_entry_fast(f, element, name);
    if (f.is(element, Kept::OptionField))
        return option_entry_fast(f, element, name);
    if (f.is(element, Kept::OutputField))
        return output_entry_fast(f, element, name);
    return {};
}

// Here false stands for "not handled", as the invalid object does in the other dispatchers.
bool fast_check(const Fast& f, nb::handle element) {
    if (!f.on())
        return false;
    if (f.is(element, Kept::NumberField) || f.is(element, Kept::IntegerField))
        return number_check_fast(f, element);
    if (f.is(element, Kept::TextField) || f.is(element, Kept::BooleanField) ||
        f.is(element, Kept::DateField) || f.is(element, Kept::ColorField))
        return simple_check_fast(f, element);
    if (f.is(element, Kept::OptionField))
        return option_check_fast(f, element);
    if (f.is(element, Kept::OutputField))
        return output_check_fast(f, element);
    return false;
}

nb::object fast_generate(const Fast& f, nb::handle element, nb::handle name, nb::handle params,
                         nb::handle entity_id, nb::handle entity_name) {
    if (!f.on())
        return {};
    if (f.is(element, Kept::NumberField) || f.is(element, Kept::IntegerField))
        return number_generate_fast(f, element, name, params, entity_id, entity_name);
    if (f.is(element, Kept::TextField) || f.is(element, Kept::BooleanField) ||
        f.is(element, Kept::DateField) || f.is(element, Kept::ColorField))
        return simple_generate_fast(f, element, name, params, entity_id, entity_name);
    if (f.is(element, Kept::OptionField))
        return option_generate_fast(f, element, name, params, entity_id, entity_name);
    if (f.is(element, Kept::OutputField))
        return output_generate_fast(f, element, name, params, entity_id, entity_name);
    return {};
}

// Row elements have a fast body for number and integer fields alone; array_generate calls generate
// on the rest. The array name goes last to number_generate_fast, and fast_generate leaves it out
// for fields outside an array.
nb::object fast_row_generate(const Fast& f, nb::handle element, nb::handle name, nb::handle params,
                             nb::handle array_name, nb::handle entity_id, nb::handle entity_name) {
    if (!f.on())
        return {};
    if (f.is(element, Kept::NumberField) || f.is(element, Kept::IntegerField))
        return number_generate_fast(f, element, name, params, entity_id, entity_name, array_name);
    return {};
}

nb::object fast_validate(const Fast& f, nb::handle element, nb::handle name, nb::handle params,
                         nb::handle valid) {
    // The container test is the one add_key makes before it stores directly. A dict subclass in
    // `valid` or a str subclass as name therefore leaves before any fast body runs, with nothing
    // validated or stored yet.
    if (!f.on() || !(valid.is_none() || PyDict_CheckExact(valid.ptr())) ||
        !(name.is_none() || PyUnicode_CheckExact(name.ptr())))
        return {};
    if (f.is(element, Kept::NumberField) || f.is(element, Kept::IntegerField))
        return number_validate_fast(f, element, name, params, valid);
    if (f.is(element, Kept::TextField) || f.is(element, Kept::BooleanField) ||
        f.is(element, Kept::DateField) || f.is(element, Kept::ColorField))
        return simple_validate_fast(f, element, name, params, valid);
    if (f.is(element, Kept::OptionField))
        return option_validate_fast(f, element, name, params, valid);
    if (f.is(element, Kept::OutputField))
        return output_validate_fast(f, element, name, params, valid);
    return {};
}

} // namespace tarnel::parametrization
