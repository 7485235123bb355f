// The attribute store, the form root and the layout groups: their declarations and the walks
// that build the form definition, the evaluated form and the valid parameter set.
#include "fast.h"

#include "binding/interpreter.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace tarnel::parametrization {

namespace {

// ---- Shared pieces of the walks -----------------------------------------------------------

// `prefix.key`, as an f-string joins them.
nb::object child_path(nb::handle prefix, nb::handle key) {
    // For two exact str the result is sized up front: "tab_1" and "x" need 5 + 1 + 1 = 7
    // characters, with the dot at index 5 and the key from index 6. Other objects are joined
    // through their str(), which may run their code.
    PyObject *p = prefix.ptr(), *k = key.ptr();
    if (!PyUnicode_CheckExact(p) || !PyUnicode_CheckExact(k))
        return checked(PyUnicode_FromFormat("%S.%S", p, k));
    const Py_ssize_t np = PyUnicode_GET_LENGTH(p), nk = PyUnicode_GET_LENGTH(k);
    // PyUnicode_MAX_CHAR_VALUE gives a ceiling for the way a text is stored, not its actual
    // highest character. The wider of the two ceilings is enough for both parts, and no character
    // has to be scanned.
    const Py_UCS4 widest = std::max(PyUnicode_MAX_CHAR_VALUE(p), PyUnicode_MAX_CHAR_VALUE(k));
    nb::object out = checked(PyUnicode_New(np + 1 + nk, std::max<Py_UCS4>(widest, '.')));
    const int kind = PyUnicode_KIND(out.ptr());
    void* data = PyUnicode_DATA(out.ptr());
    if (PyUnicode_KIND(p) == kind && PyUnicode_KIND(k) == kind) {
        // One width throughout: the characters are copied as they are stored.
        std::memcpy(data, PyUnicode_DATA(p), static_cast<size_t>(np) * kind);
        PyUnicode_WRITE(kind, data, np, '.');
        // Offsets into data count bytes, so the character index is multiplied by the width: with
        // two-byte characters and np = 5 the key starts at byte 12.
        std::memcpy(static_cast<char*>(data) + (np + 1) * kind, PyUnicode_DATA(k),
                    static_cast<size_t>(nk) * kind);
        return out;
    }
    // At least one part is stored narrower than the result, as when an ASCII prefix meets a key
    // with a character above U+00FF. PyUnicode_CopyCharacters widens it while copying, which a
    // memcpy could not do.
    PyUnicode_CopyCharacters(out.ptr(), 0, p, 0, np);
    PyUnicode_WriteChar(out.ptr(), np, '.');
    PyUnicode_CopyCharacters(out.ptr(), np + 1, k, 0, nk);
    return out;
}

bool is_private(nb::handle name) {
    // An empty name counts as public, and the length test comes first so that index 0 is read only
    // when there is a character.
    if (PyUnicode_Check(name.ptr()))
        return PyUnicode_GET_LENGTH(name.ptr()) > 0 && PyUnicode_READ_CHAR(name.ptr(), 0) == '_';
    // A name that is not a str is asked through its own startswith method, which may run code or
    // raise.
    return truth(call_method(name, names::startswith, {names::underscore}));
}

bool exact_type(nb::handle obj, Call& c, Name& name) {
    // Classes are compared by identity, so an instance of a subclass does not match here, unlike
    // in the instance tests.
    return type_of(obj).ptr() == c.global(name).ptr();
}

// Own classes whose instances carry a value: the fields, the output field and the groups.
const Kept own_fields[] = {Kept::NumberField,  Kept::IntegerField, Kept::TextField,
                           Kept::BooleanField, Kept::DateField,    Kept::ColorField,
                           Kept::OptionField,  Kept::OutputField,  Kept::Section,
                           Kept::Tab,          Kept::Page};

// Elements that take part in the valid parameter set.
bool carries_value(const Fast& f, nb::handle element) {
    Call& c = f.c;
    if (f.on()) {
        // An own class answers the instance tests without asking them: a field is a Field, the
        // output field is exactly OutputField, a group is a _Group.
        for (Kept k : own_fields)
            if (f.is(element, k))
                return true;
    }
    // Reached by subclasses and by whatever else the own classes did not settle. A plain value in
    // a group's store, such as the str kept as its title, fails all of these tests and is passed
    // over by the validation walks.
    return is_instance(element, c.global(names::Group)) ||
           abc_isinstance(c, element, c.global(names::Field)) ||
           exact_type(element, c, names::OutputField) ||
           exact_type(element, c, names::DynamicArray) ||
           exact_type(element, c, names::HiddenField);
}

// The result of an element's _validate, as a variable typed dict takes it.
nb::object valid_result(nb::object result) {
    // None is let through as well as a dict, so a validator may return it and the walk carries on
    // with it. The test is exact: a subclass of dict raises TypeError.
    if (!result.is_none() && !PyDict_CheckExact(result.ptr()))
        raise_format(PyExc_TypeError, "Expected %.16s, got %.200s", "dict",
                     Py_TYPE(result.ptr())->tp_name);
    return result;
}

bool own_group(const Fast& f, nb::handle element) {
    // A Page is left out although own_fields lists it: only Section and Tab have the fast group
    // functions further down.
    return f.on() && (f.is(element, Kept::Section) || f.is(element, Kept::Tab));
}

nb::object group_validate_fast(const Fast& f, nb::handle self, nb::handle name, nb::handle params,
                               nb::handle valid);

nb::object validate_element(const Fast& f, nb::handle element, nb::handle path, nb::handle params,
                            nb::handle valid) {
    // Three routes are tried in turn: the fast one for fields, the fast one for groups, then the
    // Python method. A null object means a route does not apply; None is a real answer and ends
    // the search.
    if (nb::object done = fast_validate(f, element, path, params, valid))
        return valid_result(std::move(done));
    // The fast group walk skips the method call, so it is taken only for a valid set that
    // valid_result would accept too, None or an exact dict.
    if (own_group(f, element) && (valid.is_none() || PyDict_CheckExact(valid.ptr())))
        if (nb::object done = group_validate_fast(f, element, path, params, valid))
            return valid_result(std::move(done));
    // The general route, which honours a _validate overridden in a subclass.
    return valid_result(call_method(element, names::validate, {path, params, valid}));
}

// The three lists of an evaluated form.
struct Reports {
    nb::list parametrization, exceptions, violations;

    // Takes over an element's evaluated result.
    void take(nb::handle result) {
        if (!PyDict_CheckExact(result.ptr())) {
            // A result that is not exactly a dict is read through its subscript, so its own code
            // decides what each key gives.
            checked_status(PyList_Append(parametrization.ptr(),
                                         get_item(result, names::parametrization).ptr()));
            extend(exceptions, get_item(result, names::callback_exceptions));
            extend(violations, get_item(result, names::constraint_violations));
            return;
        }
        // An exact dict answers its items without running code; += of an empty exact list
        // changes nothing.
        checked_status(
            PyList_Append(parametrization.ptr(), item_of(result, names::parametrization)));
        for (auto [list, key] : {std::pair{&exceptions, &names::callback_exceptions},
                                 std::pair{&violations, &names::constraint_violations}}) {
            // The items are borrowed from the result, which the caller keeps alive for the whole
            // call.
            PyObject* items = item_of(result, *key);
            if (!PyList_CheckExact(items) || PyList_GET_SIZE(items) > 0)
                extend(*list, items);
        }
    }
    // result[key] of an exact dict, borrowed; KeyError as the subscript raises it.
    static PyObject* item_of(nb::handle result, Name& key) {
        PyObject* value = PyDict_GetItemWithError(result.ptr(), key.ptr());
        if (!value) {
            // Null without an error is a plain miss. Reading again through get_item makes Python
            // raise its usual KeyError with the key in it.
            if (!PyErr_Occurred())
                get_item(result, key);
            throw_pending();
        }
        return value;
    }
    nb::object result(nb::handle definition) const {
        // The definition is the list of elements for a whole form and the group's own dict for a
        // group, so both levels return the same three keys and take can absorb either.
        nb::dict out;
        set_item(out, names::parametrization, definition);
        set_item(out, names::callback_exceptions, exceptions);
        set_item(out, names::constraint_violations, violations);
        return out;
    }
    static void extend(nb::handle list, nb::handle items) {
        // In-place concatenation hands back the same list with a new reference, which is dropped
        // at once. As with +=, the items may be any iterable.
        Py_DECREF(checked(PySequence_InPlaceConcat(list.ptr(), items.ptr())).release().ptr());
    }
};

nb::object group_generate_fast(const Fast& f, nb::handle self, nb::handle name, nb::handle params,
                               nb::handle entity_id, nb::handle entity_name);
nb::object group_entry_fast(const Fast& f, nb::handle self, nb::handle name);

nb::object generate_element(const Fast& f, nb::handle element, nb::handle path, nb::handle params,
                            nb::handle entity_id, nb::handle entity_name) {
    // The same order of routes as in validate_element. A fast function that returns null must not
    // have evaluated anything yet, or the next route would evaluate the element a second time.
    if (nb::object done = fast_generate(f, element, path, params, entity_id, entity_name))
        return done;
    if (own_group(f, element) && (entity_name.is_none() || PyUnicode_CheckExact(entity_name.ptr())))
        if (nb::object done = group_generate_fast(f, element, path, params, entity_id, entity_name))
            return done;
    // The entity arguments go as keywords because the groups declare them keyword-only in
    // group_generate_params.
    return call_method_kw(element, names::generate, {path, params},
                          {{names::entity_id, entity_id}, {names::entity_name, entity_name}});
}

nb::handle stored(nb::handle store, Name& name);

nb::object entry_of(const Fast& f, nb::handle element, nb::handle path) {
    if (nb::object done = fast_entry(f, element, path)) {
        // While a form definition is being built, each name is noted as its entry is made. An
        // entry without a name is noted as None, which is also what check_names uses for it.
        if (f.names) {
            nb::handle name = stored(done, names::kw_name);
            f.names->push_back(nb::borrow(name.is_valid() ? name : nb::none()));
        }
        return done;
    }
    // A group notes its own name inside group_entry_fast, before its children, so nothing is
    // pushed for it here.
    if (own_group(f, element))
        if (nb::object done = group_entry_fast(f, element, path))
            return done;
    // A definition made by a Python method may hold names at any depth that were not noted. The
    // flag makes form_generate_entity_type check the finished definitions and not the noted names.
    f.names_complete = false;
    return call_method(element, names::generate_entity_type, {path});
}

// ---- _AttrGroup ---------------------------------------------------------------------------

bool is_store_name(nb::handle name) {
    // Identity settles the usual interned name at once; the comparison of texts catches an equal
    // str that is a different object.
    if (name.ptr() == names::attrs.ptr())
        return true;
    return PyUnicode_Check(name.ptr()) && PyUnicode_Compare(name.ptr(), names::attrs.ptr()) == 0;
}

// The store on the instance itself; the ordinary AttributeError while __init__ has not run.
nb::object store_of(nb::handle self) {
    // The generic lookup does not enter __getattr__, so a missing store ends in an AttributeError
    // and not in a search of the store for itself.
    return checked(PyObject_GenericGetAttr(self.ptr(), names::attrs.ptr()));
}

nb::object attr_group_init(Call& c) {
    nb::handle self = c.self();
    // This goes through __setattr__, which recognises the store's name and puts the mapping on the
    // instance. Every later assignment to another name needs it there.
    setattr(self, names::attrs, call(c.global(names::ordered_dict)));
    return nb::none();
}

// AttributeError(name) from None; null.
PyObject* missing_attribute(PyObject* name) {
    // If the exception object cannot even be created, the error of that attempt stays set, so null
    // comes with an error in either case.
    if (PyObject* exc = PyObject_CallOneArg(PyExc_AttributeError, name)) {
        PyException_SetCause(exc, nullptr);
        PyErr_SetObject(PyExc_AttributeError, exc);
        Py_DECREF(exc);
    }
    return nullptr;
}

// A read that the ordinary lookup did not satisfy: the entry of the store, or
// AttributeError(shown) from None. A new reference, or null with the error set.
PyObject* store_read(PyObject* self, PyObject* name, PyObject* shown) {
    // The store is not an entry of itself. Repeating the generic read raises the ordinary
    // AttributeError when it is absent.
    if (is_store_name(name))
        return PyObject_GenericGetAttr(self, name);
    PyObject* store = PyObject_GenericGetAttr(self, names::attrs.ptr());
    if (!store)
        return nullptr;
    PyObject* found = nullptr;
    // Exact mappings only: a subclass may answer a miss with __missing__.
    if (PyDict_CheckExact(store) || PyODict_CheckExact(store)) {
        // PyDict_GetItemWithError lends its result while PyObject_GetItem gives a reference of its
        // own. Py_XNewRef evens out the two branches and lets null pass.
        found = Py_XNewRef(PyDict_GetItemWithError(store, name));
    } else if (!(found = PyObject_GetItem(store, name)) && PyErr_ExceptionMatches(PyExc_KeyError)) {
        PyErr_Clear();
    }
    Py_DECREF(store);
    // Null with an error set, for example from an unhashable name, is handed on as it is. Only
    // null without an error is a miss and becomes the AttributeError.
    if (found || PyErr_Occurred())
        return found;
    return missing_attribute(shown);
}

nb::object attr_group_getattr(Call& c) {
    auto [self, name] = c.args<2>();
    // Python calls __getattr__ only after the ordinary lookup has failed, so the store can be
    // asked directly.
    PyObject* found = store_read(self.ptr(), name.ptr(), name.ptr());
    return found ? nb::steal(found) : raised();
}

// The interpreter's attribute slot of a class with __getattr__, taken from the first store
// class; the store classes read through store_getattro instead.
getattrofunc hook_getattro = nullptr;

// The last two classes found to read plainly (a form's tabs and sections are read in turns), at
// their versions. The slot is called with no module at hand, so they are kept with the
// interpreter.
struct PlainClasses : InterpreterState::Part {
    TypeStamp stamps[2];
    int next = 0;
};

// Whether the class reads as the store reads: __getattribute__ is object's and __getattr__ the
// store's own. The answer is kept with the class's version tag, which any change to the class or
// its bases replaces.
bool reads_plainly(PyTypeObject* type) {
    PlainClasses* known = InterpreterState::part<PlainClasses>();
    // A stamp that holds answers without any lookup. When no part is available for the
    // interpreter, the class is examined afresh on each read and nothing is kept.
    if (known && (known->stamps[0].holds(type) || known->stamps[1].holds(type)))
        return true;
    // Both hooks are looked up along the class's bases, so a subclass that overrides either of
    // them, or inherits an override, is not plain and keeps Python's full attribute protocol.
    PyObject* hook = type_lookup(type, names::dunder_getattr.ptr());
    if (!hook || !runs(hook, attr_group_getattr) ||
        type_lookup(type, names::dunder_getattribute.ptr()) !=
            type_lookup(&PyBaseObject_Type, names::dunder_getattribute.ptr()))
        return false;
    // The index moves only when the stamp was really taken. It flips between 0 and 1, so the next
    // new class replaces the entry that was written earlier.
    if (known && known->stamps[known->next].take(type))
        known->next ^= 1;
    return true;
}

// The slot of the store classes: while the class reads plainly, a read the ordinary lookup
// misses goes to the store without the method call; anything else takes the interpreter's
// route. The lookups use the interned name, which the class's lookup cache and the store's keys
// (bound through setattr, which interns) answer by identity.
PyObject* store_getattro(PyObject* self, PyObject* name) {
    // A subclass of str, or a class with hooks of its own, goes to the interpreter's slot, which
    // calls those hooks as Python would.
    if (!PyUnicode_CheckExact(name) || !reads_plainly(Py_TYPE(self)))
        return hook_getattro(self, name);
    // PyUnicode_InternInPlace may swap the pointer for another object, so it works on a reference
    // of its own and the caller's name is left untouched.
    PyObject* interned = Py_NewRef(name);
    PyUnicode_InternInPlace(&interned);
    // What the class or the instance itself provides wins over the store: a group's _type is a
    // class attribute and is found here. The store is asked only after a miss that left no error.
    PyObject* found = generic_getattr_or_null(self, interned);
    // The caller's own name object goes along as the one to show, so that an AttributeError
    // carries it and not the interned copy.
    if (!found && !PyErr_Occurred())
        found = store_read(self, interned, name);
    Py_DECREF(interned);
    return found;
}

nb::object attr_group_setattr(Call& c) {
    auto [self, name, value] = c.args<3>();
    // Only the store itself lands on the instance. Everything else becomes an entry of it,
    // including a group's title and description, which is why the walks over children can leave
    // out names with a leading underscore.
    if (is_store_name(name))
        checked_status(PyObject_GenericSetAttr(self.ptr(), name.ptr(), value.ptr()));
    else
        set_item(store_of(self), name, value);
    return nb::none();
}

// The entries of a group's store, in order, as (key, child) pairs, through its items.
template <typename F> void for_each_item_in_store(nb::handle store, bool public_only, F&& f) {
    // The items method is called through Python, so a mapping with its own version of it decides
    // what is walked and in which order.
    nb::object it = iterate(call_method(store, names::items));
    while (nb::object pair = next_item(it)) {
        nb::object kv[2];
        if (PyTuple_CheckExact(pair.ptr()) && PyTuple_GET_SIZE(pair.ptr()) == 2) {
            // The key and the child get references of their own, so they outlive both the pair and
            // any change the body makes to the store.
            kv[0] = nb::borrow(PyTuple_GET_ITEM(pair.ptr(), 0));
            kv[1] = nb::borrow(PyTuple_GET_ITEM(pair.ptr(), 1));
        } else {
            unpack(pair, kv, 2);
        }
        // Dropped before the body runs, so that the items iterator reuses its pair.
        pair = nb::object();
        if (public_only && is_private(kv[0]))
            continue;
        f(kv[0], kv[1]);
    }
}

// The same, read from the list of an exact OrderedDict of str keys where its layout is known.
template <typename F> void for_each_in_store(nb::handle store, bool public_only, F&& f) {
    binding::OrderedCursor cursor;
    // Without a known layout, or with another kind of mapping, the walk falls back to the items
    // method; the body sees the same pairs either way.
    if (!binding::ordered_start(store.ptr(), cursor)) {
        for_each_item_in_store(store, public_only, std::forward<F>(f));
        return;
    }
    PyObject *key, *value;
    int more;
    // The step returns 1 with an entry, 0 at the end and a negative number when an error is set,
    // which is thrown after the loop.
    while ((more = binding::ordered_next(cursor, &key, &value)) == 1) {
        // Each key is exactly a str.
        if (public_only && PyUnicode_GET_LENGTH(key) > 0 && PyUnicode_READ_CHAR(key, 0) == '_')
            continue;
        // The cursor only lends the entry. The body may run Python code that removes it from the
        // store, so both objects are held until the body returns.
        nb::object k = nb::borrow(key), child = nb::borrow(value);
        f(k, child);
    }
    if (more < 0)
        throw_pending();
}

template <typename F> void for_each_entry(nb::handle self, bool public_only, F&& f) {
    for_each_in_store(getattr(self, names::attrs), public_only, std::forward<F>(f));
}

// ---- Parametrization ----------------------------------------------------------------------

template <typename F> void for_each_element(nb::handle self, F&& f) {
    // The names come from the class but each value is read from the instance, so an attribute set
    // on the instance under a declared name is the one visited. Groups differ: their children come
    // from the store.
    nb::object it = iterate(getattr(type_of(self), names::fields));
    while (nb::object name = next_item(it)) {
        if (is_private(name))
            continue;
        f(name, checked(PyObject_GetAttr(self.ptr(), name.ptr())));
    }
}

nb::object form_init(Call& c) {
    auto [self, width] = c.args<2>();
    if (!width.is_none()) {
        // The exact test turns away True and False, which are ints by inheritance.
        if (!PyLong_CheckExact(width.ptr()))
            raise(PyExc_TypeError, "Parametrization input argument 'width' should be of type "
                                   "'int'.");
        int overflow = 0;
        // An int too large for long long sets overflow and raises nothing, so it gets the same
        // range message as 19 or 81. Both bounds, 20 and 80, are accepted.
        const long long w = PyLong_AsLongLongAndOverflow(width.ptr(), &overflow);
        if (overflow || w < 20 || w > 80)
            raise(PyExc_ValueError,
                  "Parametrization input argument 'width' should be between 20 and 80.");
    }
    setattr(self, names::width, width);
    return nb::none();
}

nb::object form_create_valid_params(Call& c) {
    auto [self, params] = c.args<2>();
    const Fast f(c);
    // The set is threaded through the walk: each element receives what the one before it returned
    // and may hand back another object, so the last result counts and not the dict created here.
    nb::object valid = nb::dict();
    for_each_element(self, [&](nb::handle name, nb::handle element) {
        if (carries_value(f, element))
            valid = validate_element(f, element, name, params, valid);
    });
    // These three keys need no field. They are copied after the walk when params has them, and
    // replace an entry of the same name. A set that has become None raises only when one of them
    // is present.
    for (Name* key : {&names::kw_name, &names::url, &names::is_processed})
        if (checked_status(PySequence_Contains(params.ptr(), key->ptr())) == 1) {
            if (valid.is_none())
                raise_format(PyExc_TypeError, "'NoneType' object is not subscriptable");
            set_item(valid, *key, get_item(params, *key));
        }
    return valid;
}

nb::object form_validate_field_name(Call& c);
nb::handle stored(nb::handle store, Name& name);

// _validate_field_name over the definitions while the form's own check is the module's: the
// walk runs without a call per definition.
bool own_name_check(nb::handle self) {
    // Two things can replace the check: an override found along the class's bases, or an attribute
    // on the instance that shadows the method. Either one means the calls have to go through
    // Python.
    if (!runs(type_lookup(Py_TYPE(self.ptr()), names::validate_field_name.ptr()),
              form_validate_field_name))
        return false;
    PyObject* shadow = own_attribute(self.ptr(), names::validate_field_name.ptr());
    if (!shadow && PyErr_Occurred())
        throw_pending();
    return !shadow;
}

// Whether two exact str are equal, as their comparison decides it.
bool same_text(PyObject* a, PyObject* b) {
    // Python stores a str in the narrowest width that fits its characters, so equal texts have
    // equal kinds. Length and kind are compared first, which keeps memcmp within both buffers.
    const Py_ssize_t n = PyUnicode_GET_LENGTH(a);
    return a == b || (n == PyUnicode_GET_LENGTH(b) && PyUnicode_KIND(a) == PyUnicode_KIND(b) &&
                      std::memcmp(PyUnicode_DATA(a), PyUnicode_DATA(b),
                                  static_cast<size_t>(n) * PyUnicode_KIND(a)) == 0);
}

// The texts of a small exact set of exact str, read once for many names: for a name that is
// exactly a str, their equality is the set's answer, found without hashing the name.
struct Texts {
    PyObject* items[4];
    int n = -1; // -1: the membership test decides

    explicit Texts(nb::handle blacklist) { read(blacklist); }
    void read(nb::handle blacklist) {
        // Set before the set is examined, so that an early return over an item that is not exactly
        // a str leaves the decision with the membership test.
        n = -1;
        // At most four items fit. The pointers are not owned here, so they hold only while the set
        // is unchanged; that is why the callers read again after code may have run.
        const Py_ssize_t count = small_set_items(blacklist.ptr(), items, 4);
        for (Py_ssize_t i = 0; i < count; ++i)
            if (!PyUnicode_CheckExact(items[i]))
                return;
        // A negative count skips the loop and ends up in n, which again leaves the decision with
        // the membership test.
        n = static_cast<int>(count);
    }
    // 1 or 0; -1 when the membership test has to decide.
    int listed(nb::handle name) const {
        // None and subclasses of str are not settled here: such a name may have its own hash or
        // equality, which only the real membership test respects.
        if (n < 0 || !PyUnicode_CheckExact(name.ptr()))
            return -1;
        for (int i = 0; i < n; ++i)
            if (same_text(items[i], name.ptr()))
                return 1;
        return 0;
    }
};

// The ValueError of a name in the blacklist; `texts` is read again after anything that may run
// code.
void check_name(nb::handle blacklist, Texts& texts, nb::handle name) {
    // For an exact str and a readable set no Python code runs. Otherwise contains may call the
    // name's own hash and comparison, and the texts are collected again before the next name.
    int listed = texts.listed(name);
    if (listed < 0) {
        listed = contains(blacklist, name);
        texts.read(blacklist); // the test may have run code
    }
    if (listed == 1)
        raise(PyExc_ValueError, "Not allowed to use '" + to_text(name) + "' as field name.");
}

// Walks the definitions.
void check_names(Call& c, nb::handle blacklist, Texts& texts, nb::handle parametrization) {
    if (parametrization.is_none())
        raise_format(PyExc_TypeError, "'NoneType' object is not iterable");
    if (!PyList_CheckExact(parametrization.ptr()))
        raise_argument_type("parametrization", "list", parametrization);
    // The size is read anew each round and the definition is held by a reference, because the
    // calls in the body may run code that changes the list.
    for (Py_ssize_t i = 0; i < PyList_GET_SIZE(parametrization.ptr()); ++i) {
        nb::object definition = nb::borrow(PyList_GET_ITEM(parametrization.ptr(), i));
        nb::object name, content;
        const bool plain = PyDict_CheckExact(definition.ptr());
        if (plain) {
            // For an exact dict the two reads stand in for its get method. A missing name becomes
            // None, as get would return it, and still goes through the blacklist test.
            name = nb::borrow(stored(definition, names::kw_name));
            content = nb::borrow(stored(definition, names::content));
            if (!name.is_valid())
                name = nb::none();
        } else {
            name = call_method(definition, names::get, {names::kw_name});
            texts.read(blacklist);
        }
        check_name(blacklist, texts, name);
        if (!plain) {
            // The content is asked for only after the name has passed, so a refused name raises
            // before get is called again.
            content = call_method(definition, names::get, {names::content, nb::list()});
            texts.read(blacklist);
        } else if (!content.is_valid()) {
            continue; // the empty default holds no names
        }
        // The walk goes down before it goes on: a tab's name, then all names inside the tab, then
        // the next element. The first refused name in that order is the one reported.
        check_names(c, blacklist, texts, content);
    }
}

void check_names(Call& c, nb::handle blacklist, nb::handle parametrization) {
    Texts texts(blacklist);
    check_names(c, blacklist, texts, parametrization);
}

nb::object form_validate_field_name(Call& c) {
    auto [self, parametrization] = c.args<2>();
    // With the module's own check in force the whole tree is walked without going back to Python
    // for nested content.
    if (own_name_check(self)) {
        check_names(c, c.global(names::blacklist), parametrization);
        return nb::none();
    }
    if (parametrization.is_none())
        raise_format(PyExc_TypeError, "'NoneType' object is not iterable");
    nb::object blacklist = c.global(names::blacklist);
    for (Py_ssize_t i = 0; i < PyList_GET_SIZE(parametrization.ptr()); ++i) {
        nb::object definition = nb::borrow(PyList_GET_ITEM(parametrization.ptr(), i));
        nb::object name = call_method(definition, names::get, {names::kw_name});
        if (contains(blacklist, name))
            raise(PyExc_ValueError, "Not allowed to use '" + to_text(name) + "' as field name.");
        nb::object content = call_method(definition, names::get, {names::content, nb::list()});
        // Nested content goes through the method on self, so an override, in the class or on the
        // instance, is asked at every level.
        call_method(self, names::validate_field_name, {content});
    }
    return nb::none();
}

nb::object form_generate_entity_type(Call& c) {
    nb::handle self = c.self();
    const Fast f(c);
    std::vector<nb::object> names;
    // From here on entry_of and group_entry_fast note each name they produce. The pointer refers
    // to a local vector, so it is cleared as soon as the walk is over.
    f.names = &names;
    nb::list definition;
    for_each_element(self, [&](nb::handle name, nb::handle element) {
        definition.append(entry_of(f, element, name));
    });
    f.names = nullptr;
    // The noted names suffice only if every entry came from a fast route and nobody has replaced
    // the check. Otherwise the method receives the finished list and reads the names from it.
    if (!f.names_complete || !own_name_check(self)) {
        call_method(self, names::validate_field_name, {definition});
        return definition;
    }
    // Every definition was made here: the names read as they were made are the ones the
    // check's walk would read, in its order.
    nb::object blacklist = c.global(names::blacklist);
    Texts texts(blacklist);
    // For a tab_1 with one field the vector holds "tab_1" first and then the field's name, the
    // order in which check_names would meet them, so the same name is reported when several are
    // refused.
    for (const nb::object& name : names)
        check_name(blacklist, texts, name);
    return definition;
}

nb::object form_generate(Call& c) {
    auto [self, params, entity_id, entity_name] = c.args<4>();
    const Fast f(c);
    Reports reports;
    // Each element is evaluated in full and its three results are merged before the next one
    // starts, so exceptions and violations keep the order of the fields.
    for_each_element(self, [&](nb::handle name, nb::handle element) {
        reports.take(generate_element(f, element, name, params, entity_id, entity_name));
    });
    return reports.result(reports.parametrization);
}

// ---- Layout groups ------------------------------------------------------------------------

// The ValueError of a text longer than its limit.
void check_length(nb::handle self, nb::handle title, nb::handle text, const char* setting,
                  Py_ssize_t limit) {
    if (text.is_none())
        return;
    // The limit itself is allowed: with 200, a text of 200 characters passes and one of 201 raises
    // with "(201 / 200)" in the message. None has no length and is let through.
    const Py_ssize_t n = length(text);
    if (n <= limit)
        return;
    raise(PyExc_ValueError, std::string("The '") + setting + "' in " +
                                to_text(getattr(self, names::_type)) + " '" + to_text(title) +
                                "' exceeds the maximum number of characters (" + std::to_string(n) +
                                " / " + std::to_string(limit) + ")");
}

nb::object group_init(Call& c) {
    auto [self, title, description] = c.args<3>();
    // The store has to exist before anything is assigned, because __setattr__ writes the title and
    // description into it.
    call(getattr(c.global(names::attr_group), names::dunder_init), {self});
    // The length is checked before the values are stored. The message reads _type from self, so a
    // step that is too wordy is reported as a step although this initialiser is shared.
    check_length(self, title, description, "description", 200);
    setattr(self, names::_title, title);
    setattr(self, names::_description, description);
    return nb::none();
}

nb::object page_views(nb::handle views) {
    if (views.is_none())
        return nb::list();
    // A single name is wrapped before iteration is tried, since a str is itself iterable and would
    // fall apart into its characters.
    if (PyUnicode_CheckExact(views.ptr())) {
        nb::list one;
        one.append(views);
        return one;
    }
    PyObject* it = PyObject_GetIter(views.ptr());
    if (!it) {
        // Only the TypeError of a value that cannot be iterated is replaced by the message about
        // views; whatever else its __iter__ raises goes on unchanged.
        if (!PyErr_ExceptionMatches(PyExc_TypeError))
            throw_pending();
        PyErr_Clear();
        nb::object exc = call(nb::handle(PyExc_TypeError),
                              {str_passing("Page/Step input 'views' should be of type 'str' or "
                                           "'Sequence[str]', got " +
                                           to_text(type_of(views)))});
        // A null cause also sets __suppress_context__, which gives the effect of raising from
        // None.
        PyException_SetCause(exc.ptr(), nullptr);
        PyErr_SetObject(PyExc_TypeError, exc.ptr());
        throw_pending();
    }
    // The iterator obtained for the test is the one consumed, so a generator works and the value
    // is not asked for an iterator twice.
    return to_list(nb::steal(it));
}

nb::object page_init(Call& c) {
    auto [self, title, views, description] = c.args<4>();
    // The group's initialiser is taken from the class and called with self. It creates the store,
    // which must be there before the views are assigned.
    call(getattr(c.global(names::Group), names::dunder_init), {self, title, description});
    setattr(self, names::_views, page_views(views));
    return nb::none();
}

nb::object step_init(Call& c) {
    auto [self, title, views, description, previous_label, next_label, on_next] = c.args<7>();
    // Page's initialiser does the shared work first, including the creation of the store and the
    // check of the description, so the label checks below see a title that is already set.
    call_kw(getattr(c.global(names::Page), names::dunder_init), {self, title},
            {{names::kw_views, views}, {names::kw_description, description}});
    check_length(self, title, previous_label, "previous_label", 30);
    check_length(self, title, next_label, "next_label", 30);
    // A falsy on_next, such as the default None, skips the check and is stored as it is.
    if (truth(on_next)) {
        // The test works on the printed signature: a callback declared as f(params, **kwargs)
        // gives "(params, **kwargs)", which is searched for the marker. The callback itself is not
        // called here.
        nb::object text = checked(PyObject_Str(call(c.global(names::signature), {on_next}).ptr()));
        if (!contains(text, names::kwargs_marker))
            raise(PyExc_TypeError, "Signature of `on_next` callback '" +
                                       to_text(getattr(on_next, names::dunder_name)) +
                                       "' in Step '" + to_text(title) +
                                       "' should be of format func(..., **kwargs)");
    }
    setattr(self, names::_previous_label, previous_label);
    setattr(self, names::_next_label, next_label);
    setattr(self, names::on_next, on_next);
    return nb::none();
}

nb::object tab_init(Call& c) {
    auto [self, title, description] = c.args<3>();
    // Tab and Section share this initialiser; what sets them apart is their _type and their
    // nesting check.
    call(getattr(c.global(names::Group), names::dunder_init), {self, title, description});
    return nb::none();
}

// The nesting check: the first child that is an instance of a refused class raises.
struct Refusal {
    // The text of a row ends in an opening bracket and quote; the check adds the path of the child
    // and closes both.
    Name& group;
    Kept own;
    const char* text;
};

// isinstance(obj, cls) for a class whose metaclass is exactly type: while obj's class reads
// attributes the generic way and its __class__ is object's, the instance test has nothing to ask
// beyond the subclass test of the classes.
bool plain_isinstance(nb::handle obj, nb::handle cls) {
    PyTypeObject* type = Py_TYPE(obj.ptr());
    // An instance can claim another class through __class__ or through its own attribute hook, and
    // isinstance honours that. The shortcut needs both ruled out. Groups that read through
    // store_getattro fail the slot test and take the full instance test.
    if (Py_IS_TYPE(cls.ptr(), &PyType_Type) && type->tp_getattro == PyObject_GenericGetAttr &&
        type_lookup(type, names::dunder_class.ptr()) ==
            type_lookup(&PyBaseObject_Type, names::dunder_class.ptr()))
        return PyType_IsSubtype(type, reinterpret_cast<PyTypeObject*>(cls.ptr()));
    return is_instance(obj, cls);
}

void check_nesting(Call& c, nb::handle store, nb::handle name,
                   std::initializer_list<Refusal> rows) {
    // The refused classes are looked up once, as the check's table of (class, text) is built.
    nb::object classes[4];
    // The array has room for four classes, so a table of refusals must not be longer; the longest
    // one here, for sections, has three rows.
    size_t n = 0;
    for (const Refusal& row : rows)
        classes[n++] = c.global(row.group);
    // Children are taken in store order and, for each child, the rows in table order. A Tab stored
    // as sub in tab_1 gives "Not allowed to add a Tab as attribute of a Tab ('tab_1.sub')".
    for_each_in_store(store, true, [&](nb::handle key, nb::handle child) {
        size_t i = 0;
        for (const Refusal& row : rows)
            if (plain_isinstance(child, classes[i++]))
                raise(PyExc_TypeError, row.text + to_text(child_path(name, key)) + "')");
    });
}

// Whether no public child of the store is refused, told without running any code and in any
// order: every key is exactly a str and every child's class one of the module's own, unchanged,
// whose instances read __class__ as their class; against the own refused classes (whose
// metaclass is type) the instance test is then the subclass test of two fixed classes, true
// for the refused class itself only. False when the ordered check has to run.
bool none_refused(const Fast& f, nb::handle store, std::initializer_list<Refusal> rows) {
    // PyDict_Next below reads the mapping's own table, which is only meaningful for an exact dict
    // or OrderedDict; a subclass could present other items.
    if (!f.on() || !(PyDict_CheckExact(store.ptr()) || PyODict_CheckExact(store.ptr())))
        return false;
    // The own classes, and the refused ones among them, read once for all children.
    constexpr size_t count = std::size(own_fields);
    PyObject* classes[count];
    bool refused[count];
    for (size_t i = 0; i < count; ++i) {
        // The class pointers are borrowed and compared by identity only. The flags are filled per
        // own class, so the loop over children does not go through the rows again.
        classes[i] = f.own(own_fields[i]).ptr();
        refused[i] = false;
        for (const Refusal& row : rows)
            refused[i] = refused[i] || row.own == own_fields[i];
    }
    Py_ssize_t pos = 0;
    PyObject *key, *child;
    // PyDict_Next may visit an OrderedDict in another order than its items. That does no harm,
    // because the answer is only yes or no and the ordered walk finds the child to report.
    while (PyDict_Next(store.ptr(), &pos, &key, &child)) {
        if (!PyUnicode_CheckExact(key))
            return false;
        if (PyUnicode_GET_LENGTH(key) > 0 && PyUnicode_READ_CHAR(key, 0) == '_')
            continue; // private
        size_t i = 0;
        // The search ends at count for any class that is not in own_fields. A Step is such a case,
        // so it is left to the ordered check, which refuses it as a Page.
        while (i < count && reinterpret_cast<PyObject*>(Py_TYPE(child)) != classes[i])
            ++i;
        // False does not mean that a child is refused, only that this shortcut cannot vouch for
        // it: its class may be unknown, refused or changed since the module was set up.
        if (i == count || refused[i] || !f.unchanged(own_fields[i]))
            return false;
    }
    return true;
}

void check_nesting(const Fast& f, nb::handle store, nb::handle name,
                   std::initializer_list<Refusal> rows) {
    if (!none_refused(f, store, rows))
        check_nesting(f.c, store, name, rows);
}

void check_nesting(Call& c, std::initializer_list<Refusal> rows) {
    auto [self, name] = c.args<2>();
    // Reached from the _specific_validation methods, with the store read through self.
    check_nesting(Fast(c), getattr(self, names::attrs), name, rows);
}

// A Step needs no row of its own: it derives from Page, so the instance test for Page catches it,
// and the text names both.
const std::initializer_list<Refusal> tab_refusals = {
    {names::Page, Kept::Page, "Not allowed to add a Page/Step as attribute of a Tab ('"},
    {names::Tab, Kept::Tab, "Not allowed to add a Tab as attribute of a Tab ('"}};
// Unlike a Tab, a Section also refuses other Sections, which ends the nesting there: a tab may
// hold sections, and a section holds fields.
const std::initializer_list<Refusal> section_refusals = {
    {names::Page, Kept::Page, "Not allowed to add a Page/Step as attribute of a Section ('"},
    {names::Tab, Kept::Tab, "Not allowed to add a Tab as attribute of a Section ('"},
    {names::Section, Kept::Section, "Not allowed to add a Section as attribute of a Section ('"}};

nb::object page_specific_validation(Call& c) {
    // Only pages are refused, and steps with them; a page may hold tabs and sections.
    check_nesting(c, {{names::Page, Kept::Page,
                       "Not allowed to add a Page/Step as attribute of a Page/Step ('"}});
    return nb::none();
}

nb::object tab_specific_validation(Call& c) {
    check_nesting(c, tab_refusals);
    return nb::none();
}

nb::object section_specific_validation(Call& c) {
    check_nesting(c, section_refusals);
    return nb::none();
}

// The store of an own Tab or Section whose __dict__ holds only it, or invalid.
nb::object own_store(const Fast& f, nb::handle self) {
    nb::object store;
    // The test for an exact mapping lets the callers use the dict functions directly. An invalid
    // result is not an error; it sends the caller to the method route.
    if (!read_attrs(self, {&names::attrs}, &store, f.caches.group_store) ||
        !(PyDict_CheckExact(store.ptr()) || PyODict_CheckExact(store.ptr())))
        return {};
    return store;
}

nb::handle stored(nb::handle store, Name& name) {
    // The result is borrowed from the mapping. A missing key gives an invalid handle, while a
    // failed lookup throws, so callers can take invalid to mean absent.
    PyObject* value = PyDict_GetItemWithError(store.ptr(), name.ptr());
    if (!value && PyErr_Occurred())
        throw_pending();
    return value;
}

bool group_check_fast(const Fast& f, nb::handle self, nb::handle name);

// The definition of an own Tab or Section; with `checks_only` its content is not built but its
// children's entries run their checks (the caller replaces the content).
nb::object group_entry_fast(const Fast& f, nb::handle self, nb::handle name, bool checks_only) {
    // Both empty returns below come before the nesting check and before any name is noted, so a
    // caller can fall back to the method without having done part of the work twice.
    nb::object store = own_store(f, self);
    if (!store.is_valid())
        return {};
    nb::handle title = stored(store, names::_title),
               description = stored(store, names::_description);
    if (!title.is_valid() || !description.is_valid())
        return {};
    // Stands in for the call of _specific_validation and comes before the children, so a misplaced
    // child raises before any entry is built.
    check_nesting(f, store, name, f.is(self, Kept::Tab) ? tab_refusals : section_refusals);
    // The group's name is noted ahead of its children's, which matches the order of check_names.
    // With checks_only the result is not a new part of the definition, so nothing is noted.
    if (f.names && !checks_only)
        f.names->push_back(nb::borrow(name));
    nb::list content;
    if (checks_only) {
        for_each_in_store(store, true, [&](nb::handle key, nb::handle child) {
            // The cheapest route comes first: a field's check alone, then the recursion into an
            // own group, and last a full entry that is built for its checks and errors and then
            // dropped.
            if (fast_check(f, child))
                return;
            if (own_group(f, child) && group_check_fast(f, child, child_path(name, key)))
                return;
            entry_of(f, child, child_path(name, key));
        });
    } else {
        // A definition's walk reads the store through its items: the ordered list's reads do
        // not pay there.
        for_each_item_in_store(store, true, [&](nb::handle key, nb::handle child) {
            content.append(entry_of(f, child, child_path(name, key)));
        });
    }
    // The keys stand in the same order as in group_definition, so both routes give equal dicts in
    // the same order. The path serves as both name and parametrization_path.
    return shaped(f, Kept::GroupEntry,
                  {&names::title, &names::type, &names::kw_name, &names::kw_description,
                   &names::parametrization_path, &names::content},
                  {title, Fast::type_text(self), name, description, name, content});
}

nb::object group_entry_fast(const Fast& f, nb::handle self, nb::handle name) {
    return group_entry_fast(f, self, name, false);
}

bool group_check_fast(const Fast& f, nb::handle self, nb::handle name) {
    // A valid result means that the checks ran and passed; a failed check throws. An invalid one
    // means the group needs the general route, and the caller then builds its entry.
    return group_entry_fast(f, self, name, true).is_valid();
}

nb::object group_validate(Call& c) {
    auto [self, name, params, valid_params] = c.args<4>();
    const Fast f(c);
    nb::object valid = nb::borrow(valid_params);
    // This walk includes names with a leading underscore: the group's own texts drop out in
    // carries_value, while a field kept under such a name is validated.
    for_each_entry(self, false, [&](nb::handle key, nb::handle child) {
        if (carries_value(f, child))
            valid = validate_element(f, child, child_path(name, key), params, valid);
    });
    return valid;
}

nb::object group_definition(Call& c, nb::handle self, nb::handle name) {
    // Called through self, so each kind of group applies its own nesting rule, and before the
    // content is built, so that a misplaced child is reported first.
    call_method(self, names::specific_validation, {name});
    const Fast f(c);
    nb::list content;
    for_each_entry(self, true, [&](nb::handle key, nb::handle child) {
        content.append(entry_of(f, child, child_path(name, key)));
    });
    nb::dict out;
    set_item(out, names::title, getattr(self, names::_title));
    set_item(out, names::type, getattr(self, names::_type));
    set_item(out, names::kw_name, name);
    set_item(out, names::kw_description, getattr(self, names::_description));
    set_item(out, names::parametrization_path, name);
    set_item(out, names::content, content);
    return out;
}

nb::object page_definition(Call& c, nb::handle self, nb::handle name) {
    nb::object out = group_definition(c, self, name);
    // The views are added after the common keys, to the dict that group_definition has just made.
    set_item(out, names::kw_views, getattr(self, names::_views));
    return out;
}

nb::object group_generate_entity_type(Call& c) {
    auto [self, name] = c.args<2>();
    return group_definition(c, self, name);
}

nb::object page_generate_entity_type(Call& c) {
    auto [self, name] = c.args<2>();
    return page_definition(c, self, name);
}

nb::object step_generate_entity_type(Call& c) {
    auto [self, name] = c.args<2>();
    // A step's definition is a page's with three more keys, so a change to group_definition or
    // page_definition shows up here too.
    nb::object out = page_definition(c, self, name);
    set_item(out, names::previous_label, getattr(self, names::_previous_label));
    set_item(out, names::next_label, getattr(self, names::_next_label));
    // The callback itself does not enter the definition; only whether there is one that can be
    // called.
    set_item(out, names::has_on_next,
             nb::bool_(PyCallable_Check(getattr(self, names::on_next).ptr())));
    return out;
}

// The evaluated group: the children's results, then the group's own definition (built
// through self, so the nesting check runs again) with the evaluated content.
nb::object evaluated_group(Call& c, bool with_views) {
    auto [self, name, params, entity_id, entity_name] = c.args<5>();
    const Fast f(c);
    Reports reports;
    for_each_entry(self, true, [&](nb::handle key, nb::handle child) {
        reports.take(
            generate_element(f, child, child_path(name, key), params, entity_id, entity_name));
    });
    // Asking through self picks the right definition for each class: Step inherits _generate from
    // Page, yet its labels are included because its own _generate_entity_type answers here.
    nb::object definition = call_method(self, names::generate_entity_type, {name});
    // The definition arrives with unevaluated content, which the evaluated children replace under
    // the same key.
    set_item(definition, names::content, reports.parametrization);
    if (with_views)
        set_item(definition, names::kw_views, getattr(self, names::_views));
    return reports.result(definition);
}

nb::object group_generate_fast(const Fast& f, nb::handle self, nb::handle name, nb::handle params,
                               nb::handle entity_id, nb::handle entity_name) {
    // The only empty return comes before any child is evaluated. After that the function must
    // finish, since a second attempt by another route would evaluate the children again.
    nb::object store = own_store(f, self);
    if (!store.is_valid())
        return {};
    Reports reports;
    for_each_in_store(store, true, [&](nb::handle key, nb::handle child) {
        reports.take(
            generate_element(f, child, child_path(name, key), params, entity_id, entity_name));
    });
    // The definition comes after the children, as in evaluated_group. Only its checks are needed
    // here, because its content is overwritten below.
    nb::object definition = group_entry_fast(f, self, name, true);
    // Evaluating the children may have run code that changed the group, so the fast definition can
    // fail although the store was fine above. The method then supplies the definition and the
    // results so far are kept.
    if (!definition.is_valid())
        definition = call_method(self, names::generate_entity_type, {name});
    set_item(definition, names::content, reports.parametrization);
    return reports.result(definition);
}

nb::object group_validate_fast(const Fast& f, nb::handle self, nb::handle name, nb::handle params,
                               nb::handle valid_params) {
    // As in group_generate_fast, the fallback is decided before the first child is validated.
    nb::object store = own_store(f, self);
    if (!store.is_valid())
        return {};
    nb::object valid = nb::borrow(valid_params);
    // Private names are included, as in group_validate, so both routes validate the same children.
    for_each_in_store(store, false, [&](nb::handle key, nb::handle child) {
        if (carries_value(f, child))
            valid = validate_element(f, child, child_path(name, key), params, valid);
    });
    return valid;
}

nb::object group_generate(Call& c) {
    return evaluated_group(c, false);
}

nb::object page_generate(Call& c) {
    return evaluated_group(c, true);
}

// Shared by _Group and Page, whose _generate take the same arguments; the star makes the entity
// arguments keyword-only, which generate_element relies on.
constexpr const char* group_generate_params =
    "self, name: str, params: Munch, *, entity_id: int, entity_name: str";
constexpr const char* evaluated = "Dict[str, Union[dict, list]]";

// The table is in order of inheritance: _Group stands before Page, Tab and Section, and Page
// before Step, and bind_forms goes through it from the top. What a class does not list it
// inherits, so Tab and Section take _validate, _generate and _generate_entity_type from _Group.
const ClassDecl form_decls[] = {
    {.name = "Parametrization",
     .doc = "The basis of the parameter set of an entity.\n\n"
            "An application subclasses it and declares fields as class attributes, each "
            "constructed with its label:\n\n"
            "    class MyParametrization(Parametrization):\n"
            "        input_1 = TextField('This is a text field')\n"
            "        input_2 = NumberField('This is a number field')\n\n"
            "When a parametrization grows, a Tab and a Section give it structure; they appear in "
            "the user interface as a tab and as a collapsible section, and fields are attached "
            "to them as attributes (tab_1.input_1 = ...). The deepest structure has 3 layers: "
            "Tab, Section inside it, fields inside that (tab_1.section_1.input_1 = ...).\n\n"
            "Every class attribute is treated as an element of the form (a tab, a section or a "
            "field). A value that is only used inside a field's declaration, for example a list "
            "of options, is defined outside the class or as a class attribute whose name begins "
            "with an underscore.",
     .members =
         {method("__init__", "self, *, width: int = None", nullptr,
                 "\n    :param width: width of the parametrization side as a percentage of the "
                 "complete width of the editor (input + output); an integer between 20 and 80 "
                 "(default: 40).\n    ",
                 form_init),
          method("_create_valid_params", "self, params: dict", "dict",
                 "Creates a valid parameter set from this parametrization and the given "
                 "parameters.\n\n"
                 "    A parameter that the parametrization specifies but the given parameters "
                 "lack raises a specific error that names it; an invisible field is left out of "
                 "the valid parameters; any other fault in a field's value raises a specific "
                 "error.\n\n"
                 "    :param params: input parameters.\n"
                 "    :returns: the valid parameter set.\n    ",
                 form_create_valid_params),
          method("_validate_field_name", "self, parametrization: list", "None", nullptr,
                 form_validate_field_name),
          method("_generate_entity_type", "self", "list", nullptr, form_generate_entity_type),
          method("_generate", "self, params: Munch, entity_id: int, entity_name: str", evaluated,
                 "Generates the entity's parametrization and returns the serialised "
                 "parametrization, together with the callback exceptions and constraint "
                 "violations when there are any.",
                 form_generate)},
     .metaclass = "_OrderedClass",
     .second_name = "TarnelParametrization"},
    {.name = "_Group",
     .bases = {"_AttrGroup"},
     .members = {method("__init__", "self, title: str, description: str = None", nullptr,
                        "\n    :param title: title shown in the interface.\n    ", group_init),
                 abstract_property("_type", "str"),
                 abstract("_specific_validation", "self, name: str", "None"),
                 method(
                     "_validate", "self, name: str, params: dict, valid_params: dict", "dict",
                     "Creates a valid parameter set that fits the group.\n\n"
                     "    Every field specified on the group is added to the valid set; parameters "
                     "present in params but not declared on the group are not added.\n\n"
                     "    :param name: name of the group, which is also its location inside the "
                     "parameters.\n"
                     "    :param params: parameters to be validated.\n"
                     "    :param valid_params: parameters already validated.\n"
                     "    :returns: the updated valid parameters.\n    ",
                     group_validate),
                 method("_generate_entity_type", "self, name: str", "dict", nullptr,
                        group_generate_entity_type),
                 method("_generate", group_generate_params, evaluated, nullptr, group_generate)}},
    {.name = "Page",
     .bases = {"_Group"},
     .doc = "A page groups certain inputs (fields) with certain outputs (views).\n\n"
            "    A page declared without views shows none; views names one view method of the "
            "controller or a list of several. A view method named by several pages is visible "
            "on each of them, one named by one page only on that page. Fields are attached to "
            "the page as attributes.\n    ",
     .members =
         {attribute("_type", "'page'"),
          method("__init__",
                 "self, title: str, *, views: Union[str, Sequence[str]] = None, "
                 "description: str = None",
                 nullptr,
                 "\n    :param title: title shown in the interface.\n"
                 "    :param views: view method(s) that are visible on this page: one name or a "
                 "list of names (default: None).\n"
                 "    :param description: more information shown through a tooltip on hover "
                 "(max. 200 characters).\n    ",
                 page_init),
          method("_specific_validation", "self, name: str", "None", nullptr,
                 page_specific_validation),
          method("_generate_entity_type", "self, name: str", "dict", nullptr,
                 page_generate_entity_type),
          method("_generate", group_generate_params, evaluated, nullptr, page_generate)}},
    {.name = "Step",
     .bases = {"Page"},
     .doc = "A step groups certain inputs with certain outputs (views), like a page, within a "
            "predefined order that the user browses with a previous and a next button.\n\n"
            "    When on_next is given, that function is called when the user clicks the next "
            "button to move to the following step, for example to validate the input of the "
            "current step: it receives the params as its first argument and further keyword "
            "arguments, and raises UserError when the input of the step is not valid.\n    ",
     .members = {attribute("_type", "'step'"),
                 method("__init__",
                        "self, title: str, *, views: Union[str, Sequence[str]] = None, "
                        "description: str = None, previous_label: str = None, "
                        "next_label: str = None, on_next: Callable = None",
                        nullptr,
                        "\n    :param title: title shown in the interface.\n"
                        "    :param views: as for Page.\n"
                        "    :param description: as for Page.\n"
                        "    :param previous_label: text on the previous button (ignored for "
                        "the first step; max. 30 characters).\n"
                        "    :param next_label: text on the next button (ignored for the last "
                        "step; max. 30 characters).\n"
                        "    :param on_next: callback triggered when the user moves to the next "
                        "step.\n    ",
                        step_init),
                 method("_generate_entity_type", "self, name: str", "dict", nullptr,
                        step_generate_entity_type)}},
    {.name = "Tab",
     .bases = {"_Group"},
     .members = {attribute("_type", "'tab'"),
                 method("__init__", "self, title: str, *, description: str = None", nullptr,
                        "\n    :param title: title shown in the interface.\n"
                        "    :param description: more information shown through a tooltip on "
                        "hover (max. 200 characters).\n    ",
                        tab_init),
                 method("_specific_validation", "self, name: str", "None", nullptr,
                        tab_specific_validation)}},
    {.name = "Section",
     .bases = {"_Group"},
     .members = {attribute("_type", "'section'"),
                 method("__init__", "self, title: str, *, description: str = None", nullptr,
                        "\n    :param title: title shown in the interface.\n"
                        "    :param description: more information shown through a tooltip on "
                        "hover (max. 200 characters).\n    ",
                        tab_init),
                 method("_specific_validation", "self, name: str", "None", nullptr,
                        section_specific_validation)}},
};

} // namespace

// The base of _Group, kept outside the table above. reads_plainly compares a class's __getattr__
// with the function bound here, so binding another one would end the direct reads of the store.
const ClassDecl attr_group_decl{
    .name = "_AttrGroup",
    .members = {method("__init__", "self", "None", nullptr, attr_group_init),
                method("__getattr__", "self, name: str", "Any",
                       "Reading _attrs gives the complete ordered dictionary of stored "
                       "attributes; reading any other name gives the attribute stored within "
                       "_attrs.",
                       attr_group_getattr),
                method("__setattr__", "self, name: str, value: Any", "None",
                       "Setting _attrs (when the object is created) sets it on the object "
                       "itself through the base class; setting any other name stores the value "
                       "under that name within _attrs.",
                       attr_group_setattr)}};

void bind_forms(Module& m) {
    // Goes through the table from the top; _AttrGroup, which _Group names as its base, is not
    // among these and has to be declared separately.
    for (const ClassDecl& decl : form_decls)
        declare(m, decl);
}

std::vector<std::pair<nb::object, nb::object>> public_entries(nb::handle self) {
    std::vector<std::pair<nb::object, nb::object>> out;
    // The pairs hold references of their own, so the caller gets a snapshot in store order and may
    // change the group while going through it.
    for_each_entry(self, true, [&](nb::handle key, nb::handle child) {
        out.emplace_back(nb::borrow(key), nb::borrow(child));
    });
    return out;
}

void read_through_store(nb::handle cls) {
    auto* type = reinterpret_cast<PyTypeObject*>(cls.ptr());
    // The first class passed in supplies the slot that store_getattro falls back to, so it must be
    // one whose __getattr__ is already in place.
    if (!hook_getattro)
        hook_getattro = type->tp_getattro;
    // Only a class that still has that same slot is switched. One with another slot keeps it, and
    // a second call for the same class changes nothing.
    if (type->tp_getattro == hook_getattro)
        type->tp_getattro = store_getattro;
}

} // namespace tarnel::parametrization
