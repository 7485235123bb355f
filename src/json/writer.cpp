// json.dumps(value) and json.dumps(value, indent=2), byte for byte and error for error.
//
// The standard writer runs its C encoder for the compact form, and for the indented one from
// 3.13 on; before, the indented form runs its pure-Python encoder. The two meet exact built-in
// values alike, and the hot loop here writes those without a Python call; they differ on
// subclasses and other objects (flag checks or isinstance(), a list's stored items or its
// __iter__, a dict's size or its truth), which the general path follows per encoder.
#include "json/encoder.h"
#include "json/json.h"
#include "json/text.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <vector>

namespace tarnel::json {

namespace {

using namespace tarnel::binding;

enum class Encoder { C, Python };

namespace names {
inline Name items{"items"};
} // namespace names

template <bool Indent> class Writer {
    // The indented form runs the pure-Python encoder before 3.13.
    static constexpr Encoder encoder =
        Indent && PY_VERSION_HEX < 0x030D0000 ? Encoder::Python : Encoder::C;
    static constexpr bool python = encoder == Encoder::Python;

  public:
    explicit Writer(Sink& out) : out_(out) {}

    void write(PyObject* o) {
        try {
            top(o);
        } catch (...) {
            out_.abandon();
            throw;
        }
    }

  private:
    void top(PyObject* o) {
        // encode() hands anything that isinstance() takes for a str to the string escaper itself,
        // before iterencode().
        if (PyUnicode_Check(o) || (!exact(o) && is_instance(o, &PyUnicode_Type))) {
            Levels before = python ? Levels(python_text_calls_before) : Levels(c_text_calls_before);
#if PY_VERSION_HEX >= 0x030C0000
            frames_.check(-1);
#endif
            if (!PyUnicode_Check(o))
                refuse_as_string(o);
            return put_string(out_, o);
        }
        Levels before = python ? Levels(python_calls_before) : Levels(c_calls_before);
#if PY_VERSION_HEX >= 0x030C0000
        // The Python encoder's iterencode() calls _make_iterencode() for its generators.
        frames_.check(python ? 1 : 0);
#else
        // An int written as the value itself costs the level of its int.__repr__ call (within a
        // container, the container's id() call has entered that level first).
        if (python && PyLong_Check(o) && !PyBool_Check(o))
            before.enter(python_call);
#endif
        value(o, 0);
    }

    // What takes work is written out of line, so that a nesting level costs one small frame, a
    // container's: from 3.14 on the interpreter's guard measures the machine stack, of which a
    // level of the standard C encoder takes little.
    void value(PyObject* o, int level) {
        PyTypeObject* t = Py_TYPE(o);
        if (t == &PyUnicode_Type)
            put_string(out_, o);
        else if (t == &PyFloat_Type)
            exact_real(o);
        else if (t == &PyLong_Type)
            integer(o);
        else if (t == &PyDict_Type)
            exact_dict(o, level);
        else if (t == &PyList_Type || t == &PyTuple_Type)
            sequence(o, level);
        else if (o == Py_None)
            out_.put("null");
        else if (o == Py_True)
            out_.put("true");
        else if (o == Py_False)
            out_.put("false");
        else
            general(o, level);
    }

    [[gnu::noinline]] void exact_real(PyObject* o) {
        Floatstr call(*this, o);
        real(PyFloat_AS_DOUBLE(o));
    }

    // Python code may run from here on: the value is held while it is written.
    [[gnu::noinline]] void general(PyObject* o, int level) {
        nb::object hold = nb::borrow(o);
        if constexpr (python)
            python_value(o, level);
        else
            c_value(o, level);
    }

    // The C encoder tells types by their flags: subclasses are their base values.
    void c_value(PyObject* o, int level) {
        if (PyUnicode_Check(o))
            put_string(out_, o);
        else if (PyLong_Check(o))
            integer(o);
        else if (PyFloat_Check(o))
            real(PyFloat_AS_DOUBLE(o));
        else if (PyList_Check(o) || PyTuple_Check(o)) {
            Nesting nesting(*this);
            readings_.before_python();
            nb::object items = checked(PySequence_Fast(o, needs_a_sequence));
            items_of(o, items.ptr(), nesting, level);
        } else if (PyDict_Check(o))
            c_mapping(o, level);
        else
            unknown(o, level);
    }

    // The Python encoder asks isinstance(), which an object's __class__ may answer.
    void python_value(PyObject* o, int level) {
        if (is_instance(o, &PyUnicode_Type)) {
            if (!PyUnicode_Check(o))
                refuse_as_string(o);
            put_string(out_, o);
        } else if (is_instance(o, &PyLong_Type))
            python_integer(o);
        else if (is_instance(o, &PyFloat_Type))
            python_real(o);
        else if (is_instance(o, &PyList_Type) || is_instance(o, &PyTuple_Type))
            python_sequence(o, level);
        else if (is_instance(o, &PyDict_Type))
            python_mapping(o, level);
        else
            unknown(o, level);
    }

    // int.__repr__, also for subclasses.
    [[gnu::noinline]] void integer(PyObject* p) {
        int overflow = 0;
        const long long v = PyLong_AsLongLongAndOverflow(p, &overflow);
        if (!overflow) {
            if (v == -1 && PyErr_Occurred())
                throw_pending();
            char* at = out_.room(24);
            out_.wrote(std::to_chars(at, at + 24, v).ptr);
            return;
        }
        nb::object text = checked(PyLong_Type.tp_repr(p));
        put_text(text.ptr());
    }

    void python_integer(PyObject* o) {
        if (PyLong_Check(o))
            integer(o);
        else
            put_text(descriptor_repr(&PyLong_Type, o).ptr());
    }

    // NaN and the infinities by name, else float.__repr__.
    void real(double v) {
        if (std::isnan(v))
            out_.put("NaN");
        else if (std::isinf(v))
            out_.put(v > 0 ? "Infinity" : "-Infinity");
        else
            out_.wrote(write_float_repr(out_.room(float_repr_size), v));
    }

    // The Python encoder's floatstr: NaN and the infinities found by comparisons, which a
    // subclass may define.
    void python_real(PyObject* o) {
        Floatstr call(*this, o);
        if (PyFloat_Check(o) && Py_TYPE(o)->tp_richcompare == PyFloat_Type.tp_richcompare)
            return real(PyFloat_AS_DOUBLE(o));
        nb::handle h(o);
        if (truth(rich_compare(h, h, Py_NE)))
            out_.put("NaN");
        else if (truth(rich_compare(h, make_float(HUGE_VAL), Py_EQ)))
            out_.put("Infinity");
        else if (truth(rich_compare(h, make_float(-HUGE_VAL), Py_EQ)))
            out_.put("-Infinity");
        else if (!PyFloat_Check(o))
            put_text(descriptor_repr(&PyFloat_Type, o).ptr());
        else
            out_.wrote(write_float_repr(out_.room(float_repr_size), PyFloat_AS_DOUBLE(o)));
    }

    void put_text(PyObject* text) {
        Py_ssize_t size = 0;
        const char* data = PyUnicode_AsUTF8AndSize(text, &size);
        if (!data)
            throw_pending();
        out_.put(std::string_view(data, size_t(size)));
    }

    // ",\n" and the indent of `level`, or from `skip` 1 on the newline and indent alone.
    [[gnu::noinline]] void line(int level, size_t skip) {
        static constexpr size_t most = 64;
        static constexpr auto lines = [] {
            std::array<char, 2 + 2 * most> text{',', '\n'};
            std::fill(text.begin() + 2, text.end(), ' ');
            return text;
        }();
        const size_t n = 2 + 2 * size_t(level);
        if (n <= lines.size())
            return out_.put(std::string_view(lines.data() + skip, n - skip));
        out_.put(std::string_view(lines.data() + skip, lines.size() - skip));
        for (size_t left = n - lines.size(); left;) {
            const size_t k = std::min(left, 2 * most);
            out_.put(std::string_view(lines.data() + 2, k));
            left -= k;
        }
    }

    void newline(int level) { line(level, 1); }

    void separator(int level) {
        if constexpr (Indent)
            line(level, 0);
        else
            out_.put(", ");
    }

    void open(char bracket, int level) {
        out_.put(bracket);
        if constexpr (Indent)
            newline(level + 1);
    }

    void close(char bracket, int level) {
        if constexpr (Indent)
            newline(level);
        out_.put(bracket);
    }

    // A container's level: the C encoder enters it before it looks at the container; the Python
    // encoder's generator costs it while the items of a container found not empty are written,
    // from after its iter() or items() (on 3.12 its frame, from the start).
    class Nesting {
      public:
        explicit Nesting(Writer& w) : w_(w) {
            if constexpr (!python)
                levels_.enter(c_nesting);
#if PY_VERSION_HEX >= 0x030C0000
            if constexpr (python)
                w_.frames_.enter();
#endif
        }
        // The container is not empty.
        void filled() {
#if PY_VERSION_HEX < 0x030C0000
            if constexpr (python)
                levels_.enter(python_call);
#endif
        }
        ~Nesting() {
#if PY_VERSION_HEX >= 0x030C0000
            if constexpr (python)
                w_.frames_.leave();
#endif
        }
        Nesting(const Nesting&) = delete;
        Nesting& operator=(const Nesting&) = delete;

      private:
        [[maybe_unused]] Writer& w_;
        Levels levels_;
    };

    // The Python encoder writes a float in floatstr(), a Python function. On 3.12 its frame costs
    // a level; on 3.11 the calls it makes do: float.__repr__ for a finite float, a comparison for
    // a subclass (whose own comparisons, which this writer makes, count for themselves).
    class Floatstr {
      public:
        Floatstr(Writer& w, [[maybe_unused]] PyObject* o) : w_(w) {
            if constexpr (python) {
#if PY_VERSION_HEX < 0x030C0000
                if (PyFloat_CheckExact(o)) {
                    if (std::isfinite(PyFloat_AS_DOUBLE(o)))
                        levels_.enter(python_call);
                } else if (PyFloat_Check(o) &&
                           Py_TYPE(o)->tp_richcompare == PyFloat_Type.tp_richcompare) {
                    levels_.enter(" in comparison");
                }
#else
                w_.frames_.enter();
#endif
            }
        }
        ~Floatstr() {
#if PY_VERSION_HEX >= 0x030C0000
            if constexpr (python)
                w_.frames_.leave();
#endif
        }
        Floatstr(const Floatstr&) = delete;
        Floatstr& operator=(const Floatstr&) = delete;

      private:
        [[maybe_unused]] Writer& w_;
        Levels levels_;
    };

    // An exact list or tuple, written from its items as they stand at each step.
    [[gnu::noinline]] void sequence(PyObject* o, int level) {
        Nesting nesting(*this);
        items_of(o, o, nesting, level);
    }

    // `items` is `o` or the list the C encoder made of it.
    [[gnu::always_inline]] void items_of(PyObject* o, PyObject* items, Nesting& nesting,
                                         int level) {
        if (PySequence_Fast_GET_SIZE(items) == 0)
            return out_.put("[]");
        nesting.filled();
        Marked marked(markers_, o);
        open('[', level);
        for (Py_ssize_t i = 0; i < PySequence_Fast_GET_SIZE(items); ++i) {
            if (i)
                separator(level + 1);
            value(PySequence_Fast_GET_ITEM(items, i), level + 1);
        }
        close(']', level);
    }

    void python_sequence(PyObject* o, int level) {
        Nesting nesting(*this);
        if (!truth(nb::handle(o)))
            return out_.put("[]");
        Marked marked(markers_, o);
        // The encoder gives out its opening bracket with the first item: without any, it is lost.
        const size_t opening = out_.size();
        open('[', level);
        nb::object it = iterate(nb::handle(o));
        nesting.filled();
        bool first = true;
        for (nb::object v = next_item(it); v.is_valid(); v = next_item(it)) {
            if (!first)
                separator(level + 1);
            first = false;
            value(v.ptr(), level + 1);
        }
        if (first)
            out_.cut(opening);
        close(']', level);
    }

    // An exact dict, read in place. The Python encoder's dict iterator refuses a change of size
    // or keys made while a member was written.
    [[gnu::noinline]] void exact_dict(PyObject* o, int level) {
        Nesting nesting(*this);
        if (PyDict_GET_SIZE(o) == 0)
            return out_.put("{}");
        nesting.filled();
        Marked marked(markers_, o);
        open('{', level);
        Reading reading(readings_, o);
        const Py_ssize_t size = PyDict_GET_SIZE(o);
        Py_ssize_t left = size;
        PyObject *k, *v;
        bool first = true;
        for (;;) {
            if (python && PyDict_GET_SIZE(o) != size)
                raise(nb::handle(PyExc_RuntimeError), "dictionary changed size during iteration");
            if (!reading.next(k, v))
                break;
            if (python && left-- == 0)
                raise(nb::handle(PyExc_RuntimeError), "dictionary keys changed during iteration");
            nb::object hold_key = nb::borrow(k), hold_value = nb::borrow(v);
            member(k, v, first, level + 1);
        }
        close('}', level);
    }

    // A dict subclass under the C encoder: its stored size, then its items().
    void c_mapping(PyObject* o, int level) {
        Nesting nesting(*this);
        if (PyDict_GET_SIZE(o) == 0)
            return out_.put("{}");
        nesting.filled();
        Marked marked(markers_, o);
        const size_t opening = out_.size();
        open('{', level);
        readings_.before_python();
        nb::object items = checked(PyMapping_Items(o));
        bool first = true;
        for (Py_ssize_t i = 0; i < PyList_GET_SIZE(items.ptr()); ++i) {
            PyObject* item = PyList_GET_ITEM(items.ptr(), i);
            if (!PyTuple_Check(item) || PyTuple_GET_SIZE(item) != 2)
                raise(nb::handle(PyExc_ValueError), "items must return 2-tuples");
            member(PyTuple_GET_ITEM(item, 0), PyTuple_GET_ITEM(item, 1), first, level + 1);
        }
        // From 3.14 on the indented form breaks the line with the first member: without any,
        // "{}".
        if (Indent && PY_VERSION_HEX >= 0x030E0000 && first) {
            out_.cut(opening);
            return out_.put("{}");
        }
        close('}', level);
    }

    // Anything isinstance() takes for a dict under the Python encoder: its truth, then the
    // pairs of its items().
    void python_mapping(PyObject* o, int level) {
        Nesting nesting(*this);
        if (!truth(nb::handle(o)))
            return out_.put("{}");
        Marked marked(markers_, o);
        open('{', level);
        nb::object it = iterate(call_method(nb::handle(o), names::items));
        nesting.filled();
        bool first = true;
        for (nb::object pair = next_item(it); pair.is_valid(); pair = next_item(it)) {
            nb::object kv[2];
            unpack(pair, kv, 2);
            member(kv[0].ptr(), kv[1].ptr(), first, level + 1);
        }
        close('}', level);
    }

    void member(PyObject* k, PyObject* v, bool& first, int level) {
        if (!first)
            separator(level);
        first = false;
        key(k);
        out_.put(": ");
        value(v, level);
    }

    // Keys: texts as they are; floats, True, False, None and ints as their JSON texts, quoted.
    void key(PyObject* k) {
        PyTypeObject* t = Py_TYPE(k);
        if (t == &PyUnicode_Type)
            return put_string(out_, k);
        const bool plain = t == &PyLong_Type || t == &PyFloat_Type || t == &PyBool_Type;
        if (!plain && k != Py_None &&
            (python ? is_instance(k, &PyUnicode_Type) : PyUnicode_Check(k) != 0)) {
            if (!PyUnicode_Check(k))
                refuse_as_string(k);
            return put_string(out_, k);
        }
        out_.put('"');
        if (t == &PyLong_Type)
            integer(k);
        else if (t == &PyFloat_Type) {
            Floatstr call(*this, k);
            real(PyFloat_AS_DOUBLE(k));
        } else if (k == Py_True)
            out_.put("true");
        else if (k == Py_False)
            out_.put("false");
        else if (k == Py_None)
            out_.put("null");
        else if (python ? is_instance(k, &PyFloat_Type) : PyFloat_Check(k) != 0)
            python ? python_real(k) : real(PyFloat_AS_DOUBLE(k));
        else if (python ? is_instance(k, &PyLong_Type) : PyLong_Check(k) != 0)
            python ? python_integer(k) : integer(k);
        else if constexpr (python)
            raise_format(PyExc_TypeError, "keys must be str, int, float, bool or None, not %U",
                         class_name(k).ptr());
        else
            raise_format(PyExc_TypeError, "keys must be str, int, float, bool or None, not %.100s",
                         t->tp_name);
        out_.put('"');
    }

    // Anything else goes to JSONEncoder.default, which refuses it.
    [[noreturn]] void unknown(PyObject* o, int level) {
        Levels calls = !python     ? Levels(c_default_calls)
                       : level > 0 ? Levels(python_default_calls)
                                   : Levels(python_top_default_calls);
#if PY_VERSION_HEX >= 0x030C0000
        // JSONEncoder.default's frame, and for the Python encoder within a container the item's
        // generator's. The writer stops here, so the frames are not given back.
        for (int frame = python && level > 0 ? 2 : 1; frame; --frame)
            frames_.enter();
#endif
        nb::object name = class_name(o);
        raise_format(PyExc_TypeError, "Object of type %U is not JSON serializable", name.ptr());
    }

    Text out_;
    Markers markers_;
    // The C encoder copies the dicts it reads before 3.12; the Python encoder never.
    Readings readings_{!python && c_encoder_copies};
#if PY_VERSION_HEX >= 0x030C0000
    PythonFrames frames_;
#endif
};

} // namespace

void write(nb::handle value, Sink& out, Layout layout) {
    if (layout == Layout::Indented)
        Writer<true>(out).write(value.ptr());
    else
        Writer<false>(out).write(value.ptr());
}

void write(nb::handle value, std::string& out, Layout layout) {
    Buffer buffer;
    write(value, buffer, layout);
    out.append(buffer.data, static_cast<size_t>(buffer.at - buffer.data));
}

} // namespace tarnel::json
