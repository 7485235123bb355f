// The parameter-set converters: typed values to stored JSON (_serialize_params), stored JSON to
// a typed Munch tree (_deserialize_params) and the summary reduction (_deserialize_summary).
#include "parametrization.h"

#include "binding/access.h"

#include <cmath>
#include <unordered_set>
#include <utility>
#include <vector>

namespace tarnel::parametrization {

namespace {

// One level of a recursive walk, with the interpreter's recursion limit and its RecursionError.
class Depth {
  public:
    explicit Depth(const char* where) {
        if (Py_EnterRecursiveCall(where))
            throw_pending();
    }
    ~Depth() { Py_LeaveRecursiveCall(); }
    Depth(const Depth&) = delete;
    Depth& operator=(const Depth&) = delete;
};

bool is_atom(PyTypeObject* t) {
    return t == &PyUnicode_Type || t == &PyLong_Type || t == &PyFloat_Type || t == &PyBool_Type ||
           t == Py_TYPE(Py_None);
}

[[noreturn]] void changed_size() {
    raise(PyExc_RuntimeError, "dictionary changed size during iteration");
}

// Objects by identity: each original, kept alive, with the object made from it. Open addressing
// on the address, since a walk adds one entry per container it meets.
class IdentityMap {
  public:
    IdentityMap() : slots_(64) {}

    // The object made from `original`, or null.
    PyObject* find(PyObject* original) const {
        for (size_t i = hash(original) & mask();; i = (i + 1) & mask()) {
            const Slot& slot = slots_[i];
            if (!slot.original.is_valid())
                return nullptr;
            if (slot.original.ptr() == original)
                return slot.made.ptr();
        }
    }

    void add(nb::handle original, nb::handle made) {
        if (2 * (used_ + 1) > slots_.size())
            grow();
        place(nb::borrow(original), nb::borrow(made));
        ++used_;
    }

    template <typename F> void each(F&& f) const {
        for (const Slot& slot : slots_)
            if (slot.original.is_valid())
                f(slot.original, slot.made);
    }

  private:
    struct Slot {
        nb::object original, made;
    };

    static size_t hash(PyObject* p) {
        auto v = reinterpret_cast<uintptr_t>(p) >> 4;
        return static_cast<size_t>(v * 0x9E3779B97F4A7C15ull >> 16);
    }
    size_t mask() const { return slots_.size() - 1; }

    void place(nb::object original, nb::object made) {
        size_t i = hash(original.ptr()) & mask();
        while (slots_[i].original.is_valid())
            i = (i + 1) & mask();
        slots_[i] = {std::move(original), std::move(made)};
    }

    void grow() {
        std::vector<Slot> old(slots_.size() * 2);
        old.swap(slots_);
        for (Slot& slot : old)
            if (slot.original.is_valid())
                place(std::move(slot.original), std::move(slot.made));
    }

    std::vector<Slot> slots_;
    size_t used_ = 0;
};

// _serialize_params ---------------------------------------------------------------------------

// The recursive step. The classes it tests are looked up once per call of _serialize_params.
class Serializer {
  public:
    Serializer(Call& c, nb::handle munch) : c_(c), munch_(munch) {
        static Name* const tested[] = {&names::Color,      &names::GeoPoint, &names::GeoPolyline,
                                       &names::GeoPolygon, &names::Entity,   &names::FileResource};
        for (int i = 0; i < 6; ++i)
            classes_[i] = c.global(*tested[i]);
        np_ = c.global(names::np);
        ndarray_ = getattr(np_, names::ndarray);
        floating_ = getattr(np_, names::floating);
        integer_ = getattr(np_, names::integer);
        bool_ = getattr(np_, names::bool_);
        nb::object datetime_module = c.global(names::datetime);
        datetime_ = getattr(datetime_module, names::datetime);
        date_ = getattr(datetime_module, names::date);
        // Made by `type` itself, a class has no instance hook: an exact built-in is then an
        // instance of none of them, and the walk may skip the tests for it.
        plain_ = true;
        for (nb::handle cls : {classes_[0], classes_[1], classes_[2], classes_[3], classes_[4],
                               classes_[5], ndarray_, floating_, integer_, bool_, datetime_, date_})
            plain_ = plain_ && Py_IS_TYPE(cls.ptr(), &PyType_Type);
    }

    nb::object value(nb::handle data) {
        Depth depth(" while serialising a parameter set");
        PyTypeObject* t = Py_TYPE(data.ptr());
        if (plain_) {
            if (t == &PyFloat_Type)
                return std::isnan(PyFloat_AS_DOUBLE(data.ptr())) ? nb::none() : nb::borrow(data);
            if (is_atom(t))
                return nb::borrow(data);
            if (t == &PyList_Type)
                return exact_list(data);
            if (t == &PyDict_Type || t == munch_type())
                return exact_dict(data);
            if (t == &PyTuple_Type)
                return exact_list(to_list(data));
        }
        for (int i = 0; i < 4; ++i)
            if (is_instance(data, classes_[i]))
                return value(call(converter(i), {data}));
        for (int i = 4; i < 6; ++i)
            if (is_instance(data, classes_[i]))
                return call(converter(i), {data});
        if (PyList_Check(data.ptr()) || is_instance(data, type_of_list()))
            return PyList_CheckExact(data.ptr()) ? exact_list(data) : any_iterable(data);
        if (is_instance(data, nb::handle(reinterpret_cast<PyObject*>(&PyTuple_Type))))
            return exact_list(to_list(data));
        if (is_instance(data, nb::handle(reinterpret_cast<PyObject*>(&PyDict_Type))))
            return PyDict_CheckExact(data.ptr()) || Py_TYPE(data.ptr()) == munch_type()
                       ? exact_dict(data)
                       : any_mapping(data);
        if (is_instance(data, ndarray_))
            return value(call_method(data, names::tolist));
        if (is_instance(data, floating_)) {
            // A NaN leaves as None, as a plain NaN does: JSON has no NaN.
            nb::object number = checked(PyNumber_Float(data.ptr()));
            return std::isnan(PyFloat_AS_DOUBLE(number.ptr())) ? nb::none() : number;
        }
        if (is_instance(data, integer_))
            return checked(PyNumber_Long(data.ptr()));
        if (is_instance(data, bool_))
            return nb::borrow(truth(data) ? Py_True : Py_False);
        if (is_instance(data, datetime_) || is_instance(data, date_))
            return call_method(data, names::isoformat);
        return checked_nan(data);
    }

    // A new dict of the pairs that `items` gives, values serialised.
    nb::object pairs(nb::handle items) {
        nb::dict out;
        nb::object it = iterate(items);
        while (nb::object pair = next_item(it)) {
            nb::object kv[2];
            unpack(pair, kv, 2);
            set_item(out, kv[0], value(kv[1]));
        }
        return std::move(out);
    }

    nb::object exact_dict(nb::handle data) {
        nb::dict out;
        const Py_ssize_t size = PyDict_GET_SIZE(data.ptr());
        Py_ssize_t pos = 0;
        PyObject *k, *v;
        while (PyDict_Next(data.ptr(), &pos, &k, &v)) {
            nb::object key = nb::borrow(k), item = nb::borrow(v);
            set_item(out, key, value(item));
            if (PyDict_GET_SIZE(data.ptr()) != size)
                changed_size();
        }
        return std::move(out);
    }

  private:
    PyTypeObject* munch_type() const { return reinterpret_cast<PyTypeObject*>(munch_.ptr()); }

    static nb::handle type_of_list() { return reinterpret_cast<PyObject*>(&PyList_Type); }

    nb::object converter(int i) {
        static Name* const fields[] = {&names::ColorField,        &names::point_field,
                                       &names::polyline_field,    &names::polygon_field,
                                       &names::EntityOptionField, &names::file_field};
        if (!converters_[i].is_valid())
            converters_[i] = getattr(c_.global(*fields[i]), names::_serialize_param);
        return converters_[i];
    }

    nb::object exact_list(nb::handle data) {
        nb::list out;
        for (Py_ssize_t i = 0; i < PyList_GET_SIZE(data.ptr()); ++i) {
            nb::object element = nb::borrow(PyList_GET_ITEM(data.ptr(), i));
            out.append(value(element));
        }
        return std::move(out);
    }

    nb::object any_iterable(nb::handle data) {
        nb::list out;
        nb::object it = iterate(data);
        while (nb::object element = next_item(it))
            out.append(value(element));
        return std::move(out);
    }

    nb::object any_mapping(nb::handle data) { return pairs(call_method(data, names::items)); }

    // numpy's isnan(...).any(): None when true; a value numpy cannot test stays as it is.
    nb::object checked_nan(nb::handle data) {
        try {
            nb::object tested = call(getattr(np_, names::isnan), {data});
            if (truth(call_method(tested, names::any)))
                return nb::none();
        } catch (nb::python_error& e) {
            if (!e.matches(PyExc_TypeError))
                throw;
        }
        return nb::borrow(data);
    }

    Call& c_;
    nb::handle munch_;
    nb::object classes_[6];
    nb::object converters_[6];
    nb::object np_, ndarray_, floating_, integer_, bool_, datetime_, date_;
    bool plain_ = false;
};

// _deserialize_params --------------------------------------------------------------------------

// copy.deepcopy: plain JSON containers and Munch are copied here, everything else by
// copy.deepcopy, with one memo across both so that shared sub-objects stay shared. The memo is
// kept in C++ until copy.deepcopy is first needed; from then on it is deepcopy's own ({id: copy},
// the originals kept alive under id(memo)).
class DeepCopy {
  public:
    DeepCopy(Call& c, nb::handle munch) : c_(c), munch_(munch) {}

    nb::object copy(nb::handle x) {
        PyTypeObject* t = Py_TYPE(x.ptr());
        if (is_atom(t))
            return nb::borrow(x);
        if (nb::object hit = find(x); hit.is_valid())
            return hit;
        Depth depth(" while copying a parameter set");
        if (t == &PyList_Type) {
            nb::list y;
            remember(x, y);
            for (Py_ssize_t i = 0; i < PyList_GET_SIZE(x.ptr()); ++i) {
                nb::object element = nb::borrow(PyList_GET_ITEM(x.ptr(), i));
                y.append(copy(element));
            }
            return std::move(y);
        }
        const bool munch = munch_.is_valid() && t == reinterpret_cast<PyTypeObject*>(munch_.ptr());
        if (t == &PyDict_Type || munch) {
            const Py_ssize_t size = PyDict_GET_SIZE(x.ptr());
            nb::object y = munch ? checked(t->tp_new(t, empty_tuple().ptr(), nullptr))
                                 : checked(presized_dict(size));
            remember(x, y);
            Py_ssize_t pos = 0;
            PyObject *k, *v;
            while (PyDict_Next(x.ptr(), &pos, &k, &v)) {
                nb::object item_key = nb::borrow(k), item = nb::borrow(v);
                nb::object new_key = copy(item_key);
                set_item(y, new_key, copy(item));
                if (PyDict_GET_SIZE(x.ptr()) != size)
                    changed_size();
            }
            return y;
        }
        return python_copy(x);
    }

  private:
    static nb::object empty_tuple() { return checked(PyTuple_New(0)); }

    nb::object find(nb::handle x) {
        if (!memo_.is_valid()) {
            PyObject* made = copies_.find(x.ptr());
            return made ? nb::borrow(made) : nb::object();
        }
        nb::object key = checked(PyLong_FromVoidPtr(x.ptr()));
        if (PyObject* hit = PyDict_GetItemWithError(memo_.ptr(), key.ptr()))
            return nb::borrow(hit);
        if (PyErr_Occurred())
            throw_pending();
        return {};
    }

    void remember(nb::handle x, nb::handle y) {
        if (!memo_.is_valid()) {
            copies_.add(x, y);
            return;
        }
        set_item(memo_, checked(PyLong_FromVoidPtr(x.ptr())), y);
        checked_status(PyList_Append(alive_.ptr(), x.ptr()));
    }

    nb::object python_copy(nb::handle x) {
        if (!memo_.is_valid()) {
            nb::dict memo;
            nb::list alive;
            set_item(memo, checked(PyLong_FromVoidPtr(memo.ptr())), alive);
            copies_.each([&](nb::handle original, nb::handle made) {
                set_item(memo, checked(PyLong_FromVoidPtr(original.ptr())), made);
                checked_status(PyList_Append(alive.ptr(), original.ptr()));
            });
            copies_ = IdentityMap();
            memo_ = std::move(memo);
            alive_ = std::move(alive);
        }
        return call(getattr(c_.global(names::copy), names::deepcopy), {x, memo_});
    }

    Call& c_;
    nb::handle munch_;
    IdentityMap copies_;
    nb::object memo_, alive_;
};

// munch's munchify, step for step (cycles and shared objects included): a Munch for every
// mapping, lists and tuples rebuilt with their own types, everything else as it is.
class Munchify {
  public:
    Munchify(nb::handle factory, nb::handle mapping) : factory_(factory), mapping_(mapping) {}

    // The containers made are left out of the collector's young generations until the tree is
    // complete (then tracked again, also when the walk fails), so that a large tree in the making
    // is not traversed and promoted by every collection its allocations start. For trees that
    // no Python code sees while they are made.
    void defer_tracking() { deferring_ = true; }

    ~Munchify() {
        for (nb::object& made : deferred_)
            if (!PyObject_GC_IsTracked(made.ptr()))
                PyObject_GC_Track(made.ptr());
    }

    nb::object cycles(nb::handle obj) {
        Shape s;
        auto [partial, seen] = pre_cycles(obj, s);
        return seen || s == Shape::Other ? partial : post(partial, obj, s);
    }

  private:
    enum class Shape { Other, Mapping, List, Tuple };

    Shape shape(nb::handle obj) {
        PyTypeObject* t = Py_TYPE(obj.ptr());
        if (is_atom(t))
            return Shape::Other;
        if (t == &PyDict_Type || t == reinterpret_cast<PyTypeObject*>(factory_.ptr()))
            return Shape::Mapping;
        if (t == &PyList_Type)
            return Shape::List;
        if (t == &PyTuple_Type)
            return Shape::Tuple;
        if (is_mapping(obj))
            return Shape::Mapping;
        if (PyList_Check(obj.ptr()))
            return Shape::List;
        if (PyTuple_Check(obj.ptr()))
            return Shape::Tuple;
        return Shape::Other;
    }

    std::pair<nb::object, bool> pre_cycles(nb::handle obj, Shape& s) {
        s = shape(obj);
        if (s == Shape::Other)
            return {nb::borrow(obj), false};
        if (PyObject* made = seen_.find(obj.ptr()))
            return {nb::borrow(made), true};
        nb::object partial = pre(obj, s);
        seen_.add(obj, partial);
        return {partial, false};
    }

    nb::object pre(nb::handle obj, Shape s) {
        Depth depth(" while making a Munch tree");
        switch (s) {
        case Shape::Mapping: {
            PyTypeObject* t = reinterpret_cast<PyTypeObject*>(factory_.ptr());
            return defer(checked(t->tp_new(t, empty().ptr(), nullptr)));
        }
        case Shape::List:
            return PyList_CheckExact(obj.ptr()) ? defer(nb::list()) : call(type_of(obj));
        case Shape::Tuple: {
            nb::list items;
            nb::object it = iterate(obj);
            Shape element_shape;
            while (nb::object element = next_item(it))
                items.append(pre_cycles(element, element_shape).first);
            if (PyTuple_CheckExact(obj.ptr()))
                return to_tuple(items);
            nb::object factory = find_attr(obj, names::make);
            return call(factory.is_valid() ? nb::handle(factory) : type_of(obj), {items});
        }
        case Shape::Other:
            break;
        }
        return nb::borrow(obj);
    }

    nb::object post(nb::handle partial, nb::handle obj, Shape s) {
        Depth depth(" while making a Munch tree");
        switch (s) {
        case Shape::Mapping: {
            if (Py_TYPE(partial.ptr()) != reinterpret_cast<PyTypeObject*>(factory_.ptr())) {
                // Made for another shape, by an iteration that gave other items the second time:
                // partial.update as munchify calls it, looked up before the pairs are made.
                nb::object update = getattr(partial, names::update);
                nb::list pairs;
                nb::object it = iterate(call_method(obj, names::keys));
                while (nb::object key = next_item(it)) {
                    nb::object converted = cycles(get_item(obj, key));
                    pairs.append(nb::make_tuple(key, converted));
                }
                call(update, {pairs});
                break;
            }
            // Munch.update consumes the pairs before it stores any; a presized dict collects
            // them, merged in one step.
            if (PyDict_CheckExact(obj.ptr()) ||
                Py_TYPE(obj.ptr()) == reinterpret_cast<PyTypeObject*>(factory_.ptr())) {
                const Py_ssize_t size = PyDict_GET_SIZE(obj.ptr());
                nb::object pairs = checked(presized_dict(size));
                Py_ssize_t pos = 0;
                PyObject *k, *v;
                while (PyDict_Next(obj.ptr(), &pos, &k, &v)) {
                    nb::object key = nb::borrow(k), item = nb::borrow(v);
                    nb::object converted = cycles(item);
                    checked_status(PyDict_SetItem(pairs.ptr(), key.ptr(), converted.ptr()));
                    if (PyDict_GET_SIZE(obj.ptr()) != size)
                        changed_size();
                }
                checked_status(PyDict_Update(partial.ptr(), pairs.ptr()));
                if (deferring_ && PyObject_GC_IsTracked(partial.ptr()))
                    PyObject_GC_UnTrack(partial.ptr()); // tracked again by the update
            } else {
                std::vector<std::pair<nb::object, nb::object>> pairs;
                nb::object it = iterate(call_method(obj, names::keys));
                while (nb::object key = next_item(it)) {
                    nb::object converted = cycles(get_item(obj, key));
                    pairs.emplace_back(std::move(key), std::move(converted));
                }
                for (auto& [key, item] : pairs)
                    set_item(partial, key, item);
            }
            break;
        }
        case Shape::List:
            if (PyList_CheckExact(partial.ptr()) && PyList_CheckExact(obj.ptr())) {
                for (Py_ssize_t i = 0; i < PyList_GET_SIZE(obj.ptr()); ++i) {
                    nb::object element = nb::borrow(PyList_GET_ITEM(obj.ptr(), i));
                    checked_status(PyList_Append(partial.ptr(), cycles(element).ptr()));
                }
            } else {
                // partial.extend as munchify calls it: looked up first, then fed the items.
                nb::object extend = getattr(partial, names::extend);
                nb::list items;
                nb::object it = iterate(obj);
                while (nb::object element = next_item(it))
                    items.append(cycles(element));
                call(extend, {items});
            }
            break;
        case Shape::Tuple: {
            nb::object parts = iterate(partial), elements = iterate(obj);
            while (true) {
                nb::object part = next_item(parts);
                if (!part.is_valid())
                    break;
                nb::object element = next_item(elements);
                if (!element.is_valid())
                    break;
                post(part, element, shape(element));
            }
            break;
        }
        case Shape::Other:
            break;
        }
        return nb::borrow(partial);
    }

    static nb::object empty() { return checked(PyTuple_New(0)); }

    // isinstance(obj, Mapping). On deferred walks the answer is kept per class for objects whose
    // __class__ is their class: it then rests on the class alone, and such a walk runs nothing
    // that registers a class with an ABC.
    bool is_mapping(nb::handle obj) {
        PyTypeObject* t = Py_TYPE(obj.ptr());
        if (!deferring_ || t->tp_getattro != PyObject_GenericGetAttr)
            return is_instance(obj, mapping_);
        for (auto& [known, answer] : classes_)
            if (known.ptr() == reinterpret_cast<PyObject*>(t))
                return answer;
        if (type_lookup(t, names::dunder_class.ptr()) !=
            type_lookup(&PyBaseObject_Type, names::dunder_class.ptr()))
            return is_instance(obj, mapping_);
        const bool answer = is_instance(obj, mapping_);
        classes_.emplace_back(nb::borrow(reinterpret_cast<PyObject*>(t)), answer);
        return answer;
    }

    nb::object defer(nb::object made) {
        if (deferring_ && PyObject_GC_IsTracked(made.ptr())) {
            PyObject_GC_UnTrack(made.ptr());
            deferred_.push_back(made);
        }
        return made;
    }

    nb::handle factory_, mapping_;
    bool deferring_ = false;
    std::vector<nb::object> deferred_;
    std::vector<std::pair<nb::object, bool>> classes_;
    // By identity of the original, which the pair keeps alive.
    IdentityMap seen_;
};

nb::object munchify(Call& c, nb::handle x) {
    if (!c.state().holds({Kept::Munchify}))
        return call(c.global(names::munchify), {x});
    return Munchify(c.state().object(Kept::MunchClass), c.state().object(Kept::Mapping)).cycles(x);
}

// A dotted key of the walk. The module's own _get_key_recursive and _set_key_recursive run here
// directly, with the key split once; other objects bound to those names are called.
struct Key {
    nb::handle text;
    nb::object parts; // split on first use

    nb::handle split() {
        if (!parts.is_valid()) {
            if (!text.is_none() && !PyUnicode_CheckExact(text.ptr()))
                raise_argument_type("key", "str", text);
            parts = split_key(text);
        }
        return parts;
    }
};

// The value at the key; a missing key reads as an invalid object.
nb::object read_key(Call& c, nb::handle params, Key& key) {
    if (c.state().holds({Kept::GetKey}))
        return find_key(params, key.text, key.split());
    try {
        return call(c.global(names::get_key), {params, key.text});
    } catch (nb::python_error& e) {
        if (!e.matches(c.global(names::param_not_found)))
            throw;
        return {};
    }
}

void write_key(Call& c, nb::handle params, Key& key, nb::handle value) {
    if (c.state().holds({Kept::SetKey})) {
        put_key(params, key.text, key.split(), value);
        return;
    }
    call(c.global(names::set_key), {params, key.text, value});
}

bool swallowed(nb::python_error& e) {
    return e.matches(PyExc_KeyError) || e.matches(PyExc_AttributeError);
}

// `_FIELD_TYPE_MAPPING[type]._deserialize_param(value, api)` stored back at `key` of `level`;
// KeyError and AttributeError leave the value as stored. With `converters` (type text to the
// module's own converter, see own_converters) the lookup is made there; `own` gives the value that
// the converter is handed (the value itself on the generic route).
template <typename Own>
void convert_at(Call& c, nb::handle level, Key& key, nb::handle value, nb::handle type_of,
                nb::handle api, nb::handle converters, Own&& own) {
    try {
        nb::object typed;
        if (converters.is_valid()) {
            PyObject* found = PyDict_GetItemWithError(converters.ptr(), type_of.ptr());
            if (!found) {
                if (PyErr_Occurred())
                    throw_pending();
                return;
            }
            nb::object convert = nb::borrow(found);
            typed = call(convert, {own(value), api});
        } else {
            nb::object mapping = c.global(names::mapping);
            nb::object cls;
            if (PyDict_CheckExact(mapping.ptr())) {
                PyObject* found = PyDict_GetItemWithError(mapping.ptr(), type_of.ptr());
                if (!found) {
                    if (PyErr_Occurred())
                        throw_pending();
                    return; // a type without a converter
                }
                cls = nb::borrow(found);
            } else {
                cls = get_item(mapping, type_of);
            }
            typed = call_method(cls, names::deserialize, {own(value), api});
        }
        write_key(c, level, key, typed);
    } catch (nb::python_error& e) {
        if (!swallowed(e))
            throw;
    }
}

nb::object as_is(nb::handle value) {
    return nb::borrow(value);
}

// The "type" of a row field's description, or invalid when the description has none.
nb::object sub_type(nb::handle description) {
    try {
        return get_item(description, names::type);
    } catch (nb::python_error& e) {
        if (!swallowed(e))
            throw;
        return {};
    }
}

bool holds_rows(Call& c, nb::handle param_type) {
    for (Name* cls : {&names::DynamicArray, &names::Table})
        if (truth(rich_compare(param_type, getattr(c.global(*cls), names::_type), Py_EQ)))
            return true;
    return false;
}

// Rows are converted column by column: every row for the first row field, then the next.
void convert_rows(Call& c, nb::handle rows, nb::handle description, nb::handle api,
                  nb::handle converters = nb::handle()) {
    nb::object columns =
        iterate(call_method(get_item(description, names::k_sub_types), names::items));
    while (nb::object column = next_item(columns)) {
        nb::object kv[2];
        unpack(column, kv, 2);
        Key key{kv[0]};
        nb::object it = iterate(rows);
        while (nb::object row = next_item(it)) {
            nb::object cell = read_key(c, row, key);
            if (!cell.is_valid())
                continue;
            nb::object type_of = sub_type(kv[1]);
            if (type_of.is_valid())
                convert_at(c, row, key, cell, type_of, api, converters, as_is);
        }
    }
}

// The fast route of _deserialize_params. When the stored set is a tree of plain JSON values
// (exact dicts with text keys, exact lists and scalars, no container met twice) and the module's
// own key functions and converters are in place, only what the walk writes to is copied: the
// levels on a converted path shallowly, the value handed to a converter deeply. The rest stays
// the caller's until munchify rebuilds it, so the result is that of munchify of the full copy.

// The containers of the stored set, when it is such a tree: a set of addresses by open addressing
// (the stored set keeps them alive for the call).
class Originals {
  public:
    Originals() : slots_(1024) {}

    bool scan(PyObject* x) {
        PyTypeObject* t = Py_TYPE(x);
        if (is_atom(t))
            return true;
        if ((t != &PyDict_Type && t != &PyList_Type) || !insert(x))
            return false;
        if (Py_EnterRecursiveCall("")) {
            PyErr_Clear(); // the generic route raises it where deepcopy does
            return false;
        }
        bool ok = true;
        if (t == &PyList_Type) {
            for (Py_ssize_t i = 0; ok && i < PyList_GET_SIZE(x); ++i)
                ok = scan(PyList_GET_ITEM(x, i));
        } else {
            Py_ssize_t pos = 0;
            PyObject *k, *v;
            while (ok && PyDict_Next(x, &pos, &k, &v))
                ok = PyUnicode_CheckExact(k) && scan(v);
        }
        Py_LeaveRecursiveCall();
        return ok;
    }

    bool has(PyObject* x) const {
        for (size_t i = hash(x) & mask();; i = (i + 1) & mask()) {
            if (slots_[i] == x)
                return true;
            if (!slots_[i])
                return false;
        }
    }

  private:
    static size_t hash(PyObject* p) {
        auto v = reinterpret_cast<uintptr_t>(p) >> 4;
        return static_cast<size_t>(v * 0x9E3779B97F4A7C15ull >> 16);
    }
    size_t mask() const { return slots_.size() - 1; }

    // False when `x` is there already.
    bool insert(PyObject* x) {
        if (2 * (used_ + 1) > slots_.size()) {
            std::vector<PyObject*> old(slots_.size() * 2);
            old.swap(slots_);
            for (PyObject* p : old)
                if (p)
                    place(p);
        }
        if (has(x))
            return false;
        place(x);
        ++used_;
        return true;
    }

    void place(PyObject* x) {
        size_t i = hash(x) & mask();
        while (slots_[i])
            i = (i + 1) & mask();
        slots_[i] = x;
    }

    std::vector<PyObject*> slots_;
    size_t used_ = 0;
};

// Type text to converter, when _FIELD_TYPE_MAPPING is the module's and each of its classes still
// has the converter it had when the module was made; an invalid object otherwise.
nb::object own_converters(Call& c) {
    if (!c.state().holds({Kept::FieldTypes, Kept::GetKey, Kept::SetKey}))
        return {};
    PyObject* mapping = c.state().object(Kept::FieldTypes);
    PyObject* kept = c.state().object(Kept::Converters);
    if (PyDict_GET_SIZE(mapping) != PyDict_GET_SIZE(kept))
        return {};
    Py_ssize_t pos = 0;
    PyObject *k, *cls;
    while (PyDict_Next(mapping, &pos, &k, &cls)) {
        PyObject* own = PyDict_GetItemWithError(kept, k);
        if (!own) {
            if (PyErr_Occurred())
                throw_pending();
            return {};
        }
        nb::object now = getattr(nb::handle(cls), names::deserialize);
        if (now.ptr() != own)
            return {};
    }
    return nb::borrow(kept);
}

class CopyOnWrite {
  public:
    CopyOnWrite(Call& c, nb::handle munch, Originals& originals)
        : c_(c), originals_(originals), deep_(c, munch) {}

    nb::object run(nb::handle param_types, nb::handle params, nb::handle api,
                   nb::handle converters) {
        root_ = checked(PyDict_Copy(params.ptr()));
        mark_shallow(root_);
        nb::object rows_types[2]; // read from the classes at the first value found
        const Py_ssize_t size = PyDict_GET_SIZE(param_types.ptr());
        Py_ssize_t pos = 0;
        PyObject *k, *v;
        while (PyDict_Next(param_types.ptr(), &pos, &k, &v)) {
            nb::object path_text = nb::borrow(k), description = nb::borrow(v);
            Key path{path_text};
            nb::object value = read_key(c_, root_, path);
            if (value.is_valid()) {
                nb::object param_type = get_item(description, names::type);
                bool rows = false;
                for (int i = 0; i < 2 && !rows; ++i) {
                    if (!rows_types[i].is_valid())
                        rows_types[i] = getattr(c_.global(i ? names::Table : names::DynamicArray),
                                                names::_type);
                    rows = truth(rich_compare(param_type, rows_types[i], Py_EQ));
                }
                if (rows)
                    convert_rows(c_, own(path, value), description, api, converters);
                else
                    convert_at(c_, root_, path, value, param_type, api, converters,
                               [&](nb::handle x) { return own(path, x); });
            }
            if (PyDict_GET_SIZE(param_types.ptr()) != size)
                changed_size();
        }
        if (!c_.state().holds({Kept::Munchify}))
            return munchify(c_, root_);
        // Exact dicts and lists of the walk's own and the converters' values: no Python code
        // sees the tree before it is complete.
        Munchify walk(c_.state().object(Kept::MunchClass), c_.state().object(Kept::Mapping));
        walk.defer_tracking();
        return walk.cycles(root_);
    }

  private:
    bool copied(PyObject* x) const {
        return originals_.has(x) || (PyDict_CheckExact(x) && shallow_.count(x) != 0);
    }

    void mark_shallow(const nb::object& level) {
        shallow_.insert(level.ptr());
        alive_.push_back(level);
    }

    // A copy of `x` for the walk to write to: a deep copy of an original, a shallow level with
    // its originals deep-copied; anything else is already the walk's own.
    nb::object privatize(nb::handle x) {
        if (originals_.has(x.ptr()))
            return deep_.copy(x); // each original is met once: its memo never hits
        if (PyDict_CheckExact(x.ptr()) && shallow_.erase(x.ptr())) {
            Py_ssize_t pos = 0;
            PyObject *k, *v;
            while (PyDict_Next(x.ptr(), &pos, &k, &v)) {
                if (!copied(v))
                    continue;
                nb::object key = nb::borrow(k), made = privatize(v);
                checked_status(PyDict_SetItem(x.ptr(), key.ptr(), made.ptr()));
            }
        }
        return nb::borrow(x);
    }

    // `value`, read at `path`, made the walk's own where it lies: the levels above it copied
    // shallowly (nested) or the top level (flat key), and a value of the stored set deeply. The
    // levels are copied for every value, a text or number included: the converted value is
    // stored into them.
    nb::object own(Key& path, nb::handle value) {
        nb::handle parts = path.split();
        const Py_ssize_t n = PyTuple_GET_SIZE(parts.ptr());
        PyObject* level = root_.ptr();
        for (Py_ssize_t i = 0; level && i + 1 < n; ++i) {
            PyObject* part = PyTuple_GET_ITEM(parts.ptr(), i);
            PyObject* child = PyDict_GetItemWithError(level, part);
            if (!child || !PyDict_CheckExact(child)) {
                level = nullptr;
                break;
            }
            if (originals_.has(child)) {
                nb::object mine = checked(PyDict_Copy(child));
                mark_shallow(mine);
                checked_status(PyDict_SetItem(level, part, mine.ptr()));
                child = mine.ptr();
            }
            level = child;
        }
        PyObject* slot = level ? PyTuple_GET_ITEM(parts.ptr(), n - 1) : nullptr;
        if (!level || PyDict_GetItemWithError(level, slot) != value.ptr()) {
            level = root_.ptr();
            slot = path.text.ptr();
            if (PyDict_GetItemWithError(level, slot) != value.ptr()) {
                if (PyErr_Occurred())
                    throw_pending();
                return nb::borrow(value); // not in the stored set's own containers
            }
        }
        if (!copied(value.ptr()))
            return nb::borrow(value);
        nb::object mine = privatize(value);
        checked_status(PyDict_SetItem(level, slot, mine.ptr()));
        return mine;
    }

    Call& c_;
    Originals& originals_;
    DeepCopy deep_;
    nb::object root_;
    std::unordered_set<PyObject*> shallow_;
    std::vector<nb::object> alive_; // the shallow levels, so that no address is reused
};

} // namespace

nb::object serialize_params_body(Call& c) {
    nb::handle params = c[0];
    nb::handle munch = c.state().object(Kept::MunchClass);
    Serializer walk(c, munch);
    if (PyDict_CheckExact(params.ptr()) ||
        Py_TYPE(params.ptr()) == reinterpret_cast<PyTypeObject*>(munch.ptr()))
        return walk.exact_dict(params);
    return walk.pairs(call_method(params, names::items));
}

nb::object deserialize_params_body(Call& c) {
    auto [param_types, params, api] = c.args<3>();
    if (param_types.is_none())
        return munchify(c, params);
    nb::handle munch = c.state().object(Kept::MunchClass);
    if (PyDict_CheckExact(param_types.ptr()) && PyDict_CheckExact(params.ptr())) {
        if (nb::object converters = own_converters(c); converters.is_valid()) {
            Originals originals;
            if (originals.scan(params.ptr()))
                return CopyOnWrite(c, munch, originals).run(param_types, params, api, converters);
        }
    }
    nb::object copy = DeepCopy(c, munch).copy(params);
    nb::object entries = iterate(call_method(param_types, names::items));
    while (nb::object entry = next_item(entries)) {
        nb::object kv[2];
        unpack(entry, kv, 2);
        Key path{kv[0]};
        nb::object value = read_key(c, copy, path);
        if (!value.is_valid())
            continue;
        nb::object param_type = get_item(kv[1], names::type);
        if (holds_rows(c, param_type))
            convert_rows(c, value, kv[1], api);
        else
            convert_at(c, copy, path, value, param_type, api, nb::handle(), as_is);
    }
    return munchify(c, copy);
}

nb::object deserialize_summary_body(Call& c) {
    nb::handle summary = c[0];
    nb::object wanted = checked(PySet_New(nullptr));
    checked_status(PySet_Add(wanted.ptr(), names::k_value.ptr()));
    nb::dict out;
    nb::object items = iterate(call_method(summary, names::items));
    while (nb::object pair = next_item(items)) {
        nb::object kv[2];
        unpack(pair, kv, 2);
        nb::dict kept;
        nb::object entries = iterate(call_method(kv[1], names::items));
        while (nb::object entry = next_item(entries)) {
            nb::object ev[2];
            unpack(entry, ev, 2);
            if (checked_status(PySet_Contains(wanted.ptr(), ev[0].ptr())))
                set_item(kept, ev[0], ev[1]);
        }
        set_item(out, kv[0], kept);
    }
    return call(c.global(names::munch), {out});
}

void keep_munch(Module& m) {
    nb::handle globals = m.globals();
    m.state().keep(Kept::Munchify, PyDict_GetItemString(globals.ptr(), "munchify"),
                   &names::munchify);
    m.state().keep(Kept::MunchClass, PyDict_GetItemString(globals.ptr(), "Munch"));
    m.state().keep(Kept::Mapping,
                   getattr(m.import_hidden("collections.abc"), names::mapping_class));
    nb::handle field_types = PyDict_GetItemString(globals.ptr(), "_FIELD_TYPE_MAPPING");
    m.state().keep(Kept::FieldTypes, field_types, &names::mapping);
    nb::dict converters;
    Py_ssize_t pos = 0;
    PyObject *k, *cls;
    while (PyDict_Next(field_types.ptr(), &pos, &k, &cls))
        set_item(converters, nb::handle(k), getattr(nb::handle(cls), names::deserialize));
    m.state().keep(Kept::Converters, converters);
}

} // namespace tarnel::parametrization
