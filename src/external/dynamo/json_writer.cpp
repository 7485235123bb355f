// The indented form of the standard JSON writer (json.dumps with indent=2, which runs its pure
// Python encoder): same member order, escapes, number texts, errors.
#include "dynamo.h"

#include <charconv>
#include <cmath>
#include <unordered_set>

namespace tarnel::dynamo {

namespace {

// Serialises a tree of Python objects to indented ASCII JSON, appended to a string the caller
// owns. write_indented_json starts value at level 0; value picks the writer by type, and list and
// dict call it again one level deeper, so the recursion follows the nesting. The levels share one
// set of markers holding the containers being written at that moment, which is how a cycle is
// found. An error leaves as an exception, with the text written so far still in the output.
class Writer {
  public:
    explicit Writer(std::string& out) : out_(out) {}

    void value(nb::handle o, int level) {
        PyObject* p = o.ptr();
        // The order of the tests matters: True and False are also Python ints, so they must be
        // caught before PyLong_Check or they would be written as 1 and 0.
        if (PyUnicode_Check(p))
            string(p);
        else if (p == Py_None)
            out_ += "null";
        else if (p == Py_True)
            out_ += "true";
        else if (p == Py_False)
            out_ += "false";
        else if (PyLong_Check(p))
            integer(p);
        else if (PyFloat_Check(p))
            number(p);
        else if (PyList_Check(p) || PyTuple_Check(p))
            list(o, level);
        else if (PyDict_Check(p))
            dict(o, level);
        else
            raise_format(PyExc_TypeError, "Object of type %s is not JSON serializable",
                         type_name(p).c_str());
    }

  private:
    static std::string type_name(PyObject* p) {
        return to_string(nb::handle(reinterpret_cast<PyObject*>(Py_TYPE(p))).attr("__name__"));
    }

    // encode_basestring_ascii: '"', '\\', the short control escapes, else \uXXXX outside ' '..'~'.
    void string(PyObject* p) {
        static constexpr char hex[] = "0123456789abcdef";
        // A string stores its characters in 1, 2 or 4 bytes; `kind` tells the reader which, and
        // the length counts characters, not bytes.
        const int kind = PyUnicode_KIND(p);
        const void* data = PyUnicode_DATA(p);
        const Py_ssize_t n = PyUnicode_GET_LENGTH(p);
        out_ += '"';
        auto escape = [&](Py_UCS4 u) {
            out_ += "\\u";
            // Four hex digits, highest first: 0xe9 is written as 00e9.
            out_ += hex[(u >> 12) & 15];
            out_ += hex[(u >> 8) & 15];
            out_ += hex[(u >> 4) & 15];
            out_ += hex[u & 15];
        };
        for (Py_ssize_t i = 0; i < n; ++i) {
            const Py_UCS4 u = PyUnicode_READ(kind, data, i);
            // The delete character 0x7f lies just past '~', so it is escaped as well.
            if (u >= ' ' && u <= '~' && u != '"' && u != '\\') {
                out_ += static_cast<char>(u);
                continue;
            }
            switch (u) {
            case '"':
                out_ += "\\\"";
                break;
            case '\\':
                out_ += "\\\\";
                break;
            case '\n':
                out_ += "\\n";
                break;
            case '\r':
                out_ += "\\r";
                break;
            case '\t':
                out_ += "\\t";
                break;
            case '\b':
                out_ += "\\b";
                break;
            case '\f':
                out_ += "\\f";
                break;
            default:
                // Characters beyond 16 bits become a surrogate pair of ten bits each. For 0x1f600,
                // v is 0xf600; its upper bits 0x3d give d83d and its lower bits 0x200 give de00.
                if (u >= 0x10000) {
                    const Py_UCS4 v = u - 0x10000;
                    escape(0xd800 | (v >> 10));
                    escape(0xdc00 | (v & 0x3ff));
                } else {
                    escape(u);
                }
            }
        }
        out_ += '"';
    }

    // int.__repr__, also for subclasses.
    void integer(PyObject* p) {
        int overflow = 0;
        const long long v = PyLong_AsLongLongAndOverflow(p, &overflow);
        if (!overflow) {
            // -1 is also a valid value, so the pending error decides whether the conversion
            // failed.
            if (v == -1 && PyErr_Occurred())
                throw_pending();
            // The longest value, -9223372036854775808, takes 20 characters, so to_chars cannot run
            // out of room.
            char buffer[24];
            const auto end = std::to_chars(buffer, buffer + sizeof buffer, v).ptr;
            out_.append(buffer, end);
            return;
        }
        // Integers beyond 64 bits go through int's own repr, which a subclass cannot override
        // here.
        nb::object text = checked(PyLong_Type.tp_repr(p));
        append_utf8(text.ptr());
    }

    // floatstr: NaN and the infinities by name (compared as the encoder compares), else
    // float.__repr__.
    void number(PyObject* p) {
        // An exact float can be tested in C; a subclass may define its own comparisons, so it
        // takes the slower path through Python below.
        if (PyFloat_CheckExact(p)) {
            const double v = PyFloat_AS_DOUBLE(p);
            if (std::isnan(v))
                out_ += "NaN";
            else if (std::isinf(v))
                out_ += v > 0 ? "Infinity" : "-Infinity";
            else
                out_ += float_repr(v);
            return;
        }
        nb::handle o(p);
        nb::object inf = make_float(HUGE_VAL);
        nb::object neginf = make_float(-HUGE_VAL);
        // NaN is recognised as the value that is unequal to itself.
        if (truth(rich_compare(o, o, Py_NE)))
            out_ += "NaN";
        else if (truth(rich_compare(o, inf, Py_EQ)))
            out_ += "Infinity";
        else if (truth(rich_compare(o, neginf, Py_EQ)))
            out_ += "-Infinity";
        else
            append_utf8(checked(PyFloat_Type.tp_repr(p)).ptr());
    }

    // The UTF-8 data belongs to the string object, so it is copied while the caller still holds
    // the string.
    void append_utf8(PyObject* text) {
        Py_ssize_t size = 0;
        const char* data = PyUnicode_AsUTF8AndSize(text, &size);
        if (!data)
            throw_pending();
        out_.append(data, size_t(size));
    }

    void newline(int level) {
        out_ += '\n';
        out_.append(size_t(level) * 2, ' ');
    }

    // The container's id enters the markers for as long as it is being written.
    struct Marker {
        Marker(Writer& w, PyObject* p) : w_(w), p_(p) {
            // If the insert fails, the entry belongs to an outer Marker for the same container and
            // must stay. A container that appears twice side by side is fine, as its first Marker
            // has gone by then.
            if (!w_.markers_.insert(p_).second)
                raise(nb::handle(PyExc_ValueError), "Circular reference detected");
            // A constructor that throws gets no destructor call, so the entry has to be erased by
            // hand here.
            if (Py_EnterRecursiveCall(" while encoding a JSON object")) {
                w_.markers_.erase(p_);
                throw_pending();
            }
        }
        ~Marker() {
            Py_LeaveRecursiveCall();
            w_.markers_.erase(p_);
        }
        Writer& w_;
        PyObject* p_;
    };

    void list(nb::handle o, int level) {
        const bool exact = PyList_CheckExact(o.ptr()) || PyTuple_CheckExact(o.ptr());
        // Empty containers return before a newline is written and stay on one line. A subclass is
        // asked for its truth value, since it may define its own.
        if (exact ? PySequence_Fast_GET_SIZE(o.ptr()) == 0 : !truth(o)) {
            out_ += "[]";
            return;
        }
        Marker marker(*this, o.ptr());
        out_ += '[';
        newline(level + 1);
        bool first = true;
        auto item = [&](nb::handle v) {
            if (!first) {
                out_ += ',';
                newline(level + 1);
            }
            first = false;
            value(v, level + 1);
        };
        if (exact) {
            // A list may change while its items are written only through Python code, which
            // the exact containers' items never run; the size is read at every step all the same.
            for (Py_ssize_t i = 0; i < PySequence_Fast_GET_SIZE(o.ptr()); ++i)
                item(nb::borrow(PySequence_Fast_GET_ITEM(o.ptr(), i)));
        } else {
            nb::object it = iterate(o);
            for (nb::object v = next_item(it); v.is_valid(); v = next_item(it))
                item(v);
        }
        newline(level);
        out_ += ']';
    }

    void key(PyObject* k) {
        if (PyUnicode_Check(k))
            string(k);
        else {
            // Keys that are not strings are written as quoted text: 1 becomes "1" and None becomes
            // "null". As in value, the bools come before the int test.
            out_ += '"';
            if (PyFloat_Check(k))
                number(k);
            else if (k == Py_True)
                out_ += "true";
            else if (k == Py_False)
                out_ += "false";
            else if (k == Py_None)
                out_ += "null";
            else if (PyLong_Check(k))
                integer(k);
            else
                raise_format(PyExc_TypeError, "keys must be str, int, float, bool or None, not %s",
                             type_name(k).c_str());
            out_ += '"';
        }
    }

    void dict(nb::handle o, int level) {
        const bool exact = PyDict_CheckExact(o.ptr());
        if (exact ? PyDict_GET_SIZE(o.ptr()) == 0 : !truth(o)) {
            out_ += "{}";
            return;
        }
        Marker marker(*this, o.ptr());
        out_ += '{';
        newline(level + 1);
        bool first = true;
        auto member = [&](PyObject* k, PyObject* v) {
            // A refused key raises before its separator is written, as the encoder does.
            std::string::size_type mark = out_.size();
            if (!first) {
                out_ += ',';
                newline(level + 1);
            }
            try {
                key(k);
            } catch (...) {
                // Drops the separator and the opening quote that key may have written before it
                // refused the type. A failure in the value is not rolled back this way.
                out_.resize(mark);
                throw;
            }
            first = false;
            out_ += ": ";
            value(nb::handle(v), level + 1);
        };
        if (exact) {
            Py_ssize_t pos = 0;
            PyObject* k;
            PyObject* v;
            while (PyDict_Next(o.ptr(), &pos, &k, &v)) {
                // PyDict_Next lends its references. They are held because writing a value can run
                // Python code that removes the pair from the dict.
                nb::object hold_k = nb::borrow(k), hold_v = nb::borrow(v);
                member(k, v);
            }
        } else {
            // A subclass is read through its items method, so an override decides the members and
            // their order.
            nb::object it = iterate(o.attr("items")());
            for (nb::object pair = next_item(it); pair.is_valid(); pair = next_item(it)) {
                nb::object kv[2];
                unpack(pair, kv, 2);
                member(kv[0].ptr(), kv[1].ptr());
            }
        }
        newline(level);
        out_ += '}';
    }

    std::string& out_;
    // Compared by address, so two equal but distinct lists do not clash. The pointers own nothing.
    std::unordered_set<PyObject*> markers_;
};

} // namespace

void write_indented_json(nb::handle value, std::string& out) {
    // A new Writer starts with no markers; the text is added after whatever `out` already holds.
    Writer(out).value(value, 0);
}

} // namespace tarnel::dynamo
