// The plain JSON data of a value: what json.loads gives back for the text that
// json.dumps(value, default=hook) writes, built without the text.
//
// With a `default` hook json.dumps runs the C encoder: it tells values by their type flags (a
// subclass is its base value), writes dict keys as texts, hands anything else to the hook and
// encodes the hook's result in its place, and refuses a container or hooked object met again
// inside itself. json.loads then gives new dicts and lists, plain str, int and float: a key text
// met twice keeps its first place and its last value, NaN comes back as the positive NaN, and a
// high surrogate followed by a low one comes back as the character they encode together.
// Immutable exact values that survive the round trip unchanged (str, int, float) are returned as
// they are.
#include "json/encoder.h"
#include "json/json.h"

#include <cmath>
#include <limits>
#include <vector>

namespace tarnel::json {

namespace {

using namespace tarnel::binding;

namespace names {
inline Name true_{"true"}, false_{"false"}, null{"null"}, nan{"NaN"}, infinity{"Infinity"},
    negative_infinity{"-Infinity"};
} // namespace names

bool is_high_surrogate(Py_UCS4 c) {
    return c >= 0xD800 && c <= 0xDBFF;
}
bool is_low_surrogate(Py_UCS4 c) {
    return c >= 0xDC00 && c <= 0xDFFF;
}

// A str as json.loads reads back its escaped text.
nb::object plain_str(PyObject* s) {
#if PY_VERSION_HEX < 0x030C0000
    if (PyUnicode_READY(s) < 0)
        throw_pending();
#endif
    const int kind = PyUnicode_KIND(s);
    const void* data = PyUnicode_DATA(s);
    const Py_ssize_t n = PyUnicode_GET_LENGTH(s);
    Py_ssize_t pair = n;
    if (kind != PyUnicode_1BYTE_KIND)
        for (Py_ssize_t i = 0; i + 1 < n; ++i)
            if (is_high_surrogate(PyUnicode_READ(kind, data, i)) &&
                is_low_surrogate(PyUnicode_READ(kind, data, i + 1))) {
                pair = i;
                break;
            }
    if (pair == n)
        return PyUnicode_CheckExact(s) ? nb::borrow(s) : checked(PyUnicode_FromObject(s));
    std::vector<Py_UCS4> joined;
    joined.reserve(size_t(n));
    for (Py_ssize_t i = 0; i < n; ++i) {
        const Py_UCS4 c = PyUnicode_READ(kind, data, i);
        const Py_UCS4 next = i + 1 < n ? PyUnicode_READ(kind, data, i + 1) : 0;
        if (i >= pair && is_high_surrogate(c) && is_low_surrogate(next)) {
            joined.push_back(0x10000 + ((c - 0xD800) << 10) + (next - 0xDC00));
            ++i;
        } else {
            joined.push_back(c);
        }
    }
    return checked(
        PyUnicode_FromKindAndData(PyUnicode_4BYTE_KIND, joined.data(), Py_ssize_t(joined.size())));
}

// int.__repr__ read back: the same value as a plain int. A value too long for the
// interpreter's integer text is refused by int.__repr__.
nb::object plain_int(PyObject* o) {
    int overflow = 0;
    const long long v = PyLong_AsLongLongAndOverflow(o, &overflow);
    if (!overflow) {
        if (v == -1 && PyErr_Occurred())
            throw_pending();
        return PyLong_CheckExact(o) ? nb::borrow(o) : checked(PyLong_FromLongLong(v));
    }
    nb::object text = checked(PyLong_Type.tp_repr(o));
    return PyLong_CheckExact(o) ? nb::borrow(o) : checked(PyLong_FromUnicodeObject(text.ptr(), 10));
}

// float.__repr__ read back, which gives the same value; NaN is read as the positive NaN.
nb::object plain_float(PyObject* o) {
    const double v = PyFloat_AS_DOUBLE(o);
    if (std::isnan(v))
        return make_float(std::numeric_limits<double>::quiet_NaN());
    return PyFloat_CheckExact(o) ? nb::borrow(o) : make_float(v);
}

// The text the encoder writes for a dict key, read back.
nb::object key_text(PyObject* k) {
    if (PyUnicode_Check(k))
        return plain_str(k);
    if (PyFloat_Check(k)) {
        const double v = PyFloat_AS_DOUBLE(k);
        if (std::isnan(v))
            return nb::borrow(names::nan.ptr());
        if (std::isinf(v))
            return nb::borrow(v > 0 ? names::infinity.ptr() : names::negative_infinity.ptr());
        char text[float_repr_size];
        const char* end = write_float_repr(text, v);
        return make_str(std::string_view(text, size_t(end - text)));
    }
    if (k == Py_True)
        return nb::borrow(names::true_.ptr());
    if (k == Py_False)
        return nb::borrow(names::false_.ptr());
    if (k == Py_None)
        return nb::borrow(names::null.ptr());
    if (PyLong_Check(k))
        return checked(PyLong_Type.tp_repr(k));
    raise_format(PyExc_TypeError, "keys must be str, int, float, bool or None, not %.100s",
                 Py_TYPE(k)->tp_name);
}

class Converter {
  public:
    explicit Converter(PyObject* method) : method_(method) {}

    nb::object top(PyObject* o) {
        // encode() hands anything that isinstance() takes for a str to the string escaper.
        if (PyUnicode_Check(o) || (!exact(o) && is_instance(o, &PyUnicode_Type))) {
            Levels before(c_text_calls_before);
#if PY_VERSION_HEX >= 0x030C0000
            frames_.check(-1);
#endif
            if (!PyUnicode_Check(o))
                refuse_as_string(o);
            return plain_str(o);
        }
        Levels before(c_calls_before);
#if PY_VERSION_HEX >= 0x030C0000
        frames_.check(0);
#endif
        return value(o);
    }

  private:
    // The C encoder's order of tests.
    nb::object value(PyObject* o) {
        if (o == Py_None || o == Py_True || o == Py_False)
            return nb::borrow(o);
        if (PyUnicode_Check(o))
            return plain_str(o);
        if (PyLong_Check(o))
            return plain_int(o);
        if (PyFloat_Check(o))
            return plain_float(o);
        if (PyList_Check(o) || PyTuple_Check(o))
            return sequence(o);
        if (PyDict_Check(o))
            return mapping(o);
        return hooked(o);
    }

    // A list or tuple: its stored items, a subclass's from its __iter__, each at its step.
    nb::object sequence(PyObject* o) {
        Levels nesting;
        nesting.enter(c_nesting);
        nb::object items;
        if (PyList_CheckExact(o) || PyTuple_CheckExact(o)) {
            items = nb::borrow(o);
        } else {
            readings_.before_python();
            items = checked(PySequence_Fast(o, needs_a_sequence));
        }
        const Py_ssize_t size = PySequence_Fast_GET_SIZE(items.ptr());
        if (size == 0)
            return checked(PyList_New(0));
        Marked marked(markers_, o);
        nb::object out = checked(PyList_New(size));
        Py_ssize_t i = 0;
        for (; i < PySequence_Fast_GET_SIZE(items.ptr()); ++i) {
            nb::object item = nb::borrow(PySequence_Fast_GET_ITEM(items.ptr(), i));
            nb::object v = value(item.ptr());
            if (i < size)
                PyList_SET_ITEM(out.ptr(), i, v.release().ptr());
            else
                checked_status(PyList_Append(out.ptr(), v.ptr()));
        }
        // A hook shortened the list.
        if (i < size)
            checked_status(PyList_SetSlice(out.ptr(), i, size, nullptr));
        return out;
    }

    // A dict: its stored size, then an exact one's members in place, a subclass's items().
    nb::object mapping(PyObject* o) {
        Levels nesting;
        nesting.enter(c_nesting);
        if (PyDict_GET_SIZE(o) == 0)
            return checked(PyDict_New());
        Marked marked(markers_, o);
        nb::object out = checked(PyDict_New());
        if (PyDict_CheckExact(o)) {
            Reading reading(readings_, o);
            PyObject *k, *v;
            while (reading.next(k, v)) {
                nb::object hold_key = nb::borrow(k), hold_value = nb::borrow(v);
                member(out.ptr(), k, v);
            }
            return out;
        }
        readings_.before_python();
        nb::object items = checked(PyMapping_Items(o));
        for (Py_ssize_t i = 0; i < PyList_GET_SIZE(items.ptr()); ++i) {
            PyObject* item = PyList_GET_ITEM(items.ptr(), i);
            if (!PyTuple_Check(item) || PyTuple_GET_SIZE(item) != 2)
                raise(nb::handle(PyExc_ValueError), "items must return 2-tuples");
            nb::object hold = nb::borrow(item);
            member(out.ptr(), PyTuple_GET_ITEM(item, 0), PyTuple_GET_ITEM(item, 1));
        }
        return out;
    }

    // The key is refused before its value is met.
    void member(PyObject* out, PyObject* k, PyObject* v) {
        nb::object text = key_text(k);
        nb::object plain = value(v);
        checked_status(PyDict_SetItem(out, text.ptr(), plain.ptr()));
    }

    // Anything else: getattr(o, method)() in its place, with `o` marked while its result is met.
    nb::object hooked(PyObject* o) {
        nb::object hold = nb::borrow(o);
        Marked marked(markers_, o);
        readings_.before_python();
        nb::object result;
        {
            Levels calls(c_hook_calls);
#if PY_VERSION_HEX >= 0x030C0000
            // The hook's frame, and the method's beneath it. The conversion stops at a failure, so
            // the frame is not given back then.
            frames_.enter();
            frames_.check(1);
#endif
            PyObject* args[1] = {o};
            result = checked(PyObject_VectorcallMethod(
                method_, args, 1 | PY_VECTORCALL_ARGUMENTS_OFFSET, nullptr));
#if PY_VERSION_HEX >= 0x030C0000
            frames_.leave();
#endif
        }
        Levels nesting;
        nesting.enter(c_nesting);
        if (owned_dict(result.ptr(), 1)) {
            owned_mapping(result.ptr());
            return result;
        }
        return value(result.ptr());
    }

    // A dict that only the conversion holds (`holds` references: the hook's new result, or a dict
    // only such a dict holds), with exact str keys that read back as themselves: no one else can
    // see or change it, so it is converted in place, each value as a copy would take it.
    static bool owned_dict(PyObject* o, Py_ssize_t holds) {
        if (!PyDict_CheckExact(o) || Py_REFCNT(o) != holds)
            return false;
        Py_ssize_t pos = 0;
        PyObject *k, *v;
        while (PyDict_Next(o, &pos, &k, &v))
            if (!PyUnicode_CheckExact(k) ||
                (PyUnicode_KIND(k) != PyUnicode_1BYTE_KIND && plain_str(k).ptr() != k))
                return false;
        return true;
    }

    // mapping() of an owned dict, in place: the same levels and marker, the same values.
    void owned_mapping(PyObject* o) {
        Levels nesting;
        nesting.enter(c_nesting);
        if (PyDict_GET_SIZE(o) == 0)
            return;
        Marked marked(markers_, o);
        Py_ssize_t pos = 0;
        PyObject *k, *v;
        while (PyDict_Next(o, &pos, &k, &v)) {
            if (plain_as_is(v))
                continue;
            if (owned_dict(v, 1)) {
                owned_mapping(v);
                continue;
            }
            nb::object hold_key = nb::borrow(k), hold_value = nb::borrow(v);
            nb::object plain = value(v);
            // A value replaced under its key: the table keeps its entries and their order.
            if (plain.ptr() != v)
                checked_status(PyDict_SetItem(o, k, plain.ptr()));
        }
    }

    // Values that read back as the very objects.
    static bool plain_as_is(PyObject* v) {
        if (v == Py_None || v == Py_True || v == Py_False || PyLong_CheckExact(v))
            return true;
        if (PyFloat_CheckExact(v))
            return !std::isnan(PyFloat_AS_DOUBLE(v));
        return PyUnicode_CheckExact(v) && PyUnicode_KIND(v) == PyUnicode_1BYTE_KIND;
    }

    PyObject* method_;
    Markers markers_;
    Readings readings_{c_encoder_copies};
#if PY_VERSION_HEX >= 0x030C0000
    PythonFrames frames_;
#endif
};

} // namespace

nb::object plain(nb::handle value, nb::handle method) {
    return Converter(method.ptr()).top(value.ptr());
}

} // namespace tarnel::json
