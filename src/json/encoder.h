// The standard encoder's bookkeeping, shared by the text writer and the plain-value converter:
// the recursion levels it enters, the markers of the containers it is in, and how it reads a
// dict that Python code may change while it is read.
#pragma once

#include "binding/binding.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <unordered_set>
#include <utility>
#include <vector>

namespace tarnel::json {

namespace nb = nanobind;

// The recursion limit as the standard writer meets it. Its C encoder enters the interpreter's
// guard for every container, empty or not, and for every result of its `default` hook; on 3.11
// its Python encoder costs a level for every container that is not empty. Calls into Python code
// cost what they cost either way; the levels below stand for the standard writer's own calls,
// which the kit does not make.
inline constexpr const char* c_nesting = " while encoding a JSON object";
inline constexpr const char* python_call = " while calling a Python object";
inline constexpr const char* instance_check = " in __instancecheck__";

#if PY_VERSION_HEX < 0x030C0000
// Python frames and C guards count against one limit. Before the first value, past the caller's
// own call (which stands for dumps()), three levels, each entered first as the standard writer
// first enters it: for the C encoder by encode(), iterencode() and the encoder's making; for the
// Python encoder by the making of a JSONEncoder, its __init__ and _make_iterencode().
inline constexpr std::array<const char*, 3> c_calls_before{"", "", python_call};
inline constexpr std::array<const char*, 3> python_calls_before{python_call, "", ""};
// A str, which encode() writes: encode() and the escaper's call; the making of a JSONEncoder and
// its __init__.
inline constexpr std::array<const char*, 2> c_text_calls_before{"", python_call};
inline constexpr std::array<const char*, 2> python_text_calls_before{python_call, ""};
// JSONEncoder.default: entering its frame and calling TypeError; the Python encoder gets there
// through an isinstance() with a tuple, except for the value itself.
inline constexpr std::array<const char*, 2> c_default_calls{"", python_call};
inline constexpr std::array<const char*, 2> python_default_calls{instance_check, python_call};
inline constexpr std::array<const char*, 1> python_top_default_calls{python_call};
// A `default` hook that is a Python function of one frame calling the object's own method (whose
// frame counts for itself): entering the hook's frame.
inline constexpr std::array<const char*, 1> c_hook_calls{""};
#else
// The C guard counts C calls alone (from 3.14 on it measures the machine stack, and the levels
// below only check it): the encoder's call stands in for the caller's own.
inline constexpr std::array<const char*, 0> c_calls_before{};
inline constexpr std::array<const char*, 0> python_calls_before{};
inline constexpr std::array<const char*, 0> c_text_calls_before{};
inline constexpr std::array<const char*, 0> python_text_calls_before{};
// JSONEncoder.default: two levels to enter its frame. Its TypeError costs a level here as well:
// a raised exception is made at once.
inline constexpr std::array<const char*, 2> c_default_calls{"", ""};
// The Python encoder's call is a Python frame: see PythonFrames.
inline constexpr std::array<const char*, 0> python_default_calls{};
inline constexpr std::array<const char*, 0> python_top_default_calls{};
// A one-frame Python hook calling the object's method: the C levels of entering the hook's frame
// are those that calling the method from C costs; its frame is a Python frame (PythonFrames).
inline constexpr std::array<const char*, 0> c_hook_calls{};
#endif

// Levels entered in turn and left together.
class Levels {
  public:
    Levels() = default;
    template <size_t N> explicit Levels(const std::array<const char*, N>& wheres) {
        try {
            for (const char* where : wheres)
                enter(where);
        } catch (...) {
            leave();
            throw;
        }
    }
    void enter(const char* where) {
        if (Py_EnterRecursiveCall(where))
            binding::throw_pending();
        ++entered_;
    }
    ~Levels() { leave(); }
    Levels(const Levels&) = delete;
    Levels& operator=(const Levels&) = delete;

  private:
    void leave() {
        for (; entered_; --entered_)
            Py_LeaveRecursiveCall();
    }

    int entered_ = 0;
};

#if PY_VERSION_HEX >= 0x030C0000
// From 3.12 on, Python frames count against the recursion limit apart from the C guard. The
// standard writer's are counted here from the caller's frame depth: before the first value those
// of dumps(), encode() and iterencode() (of the outermost generator, for 3.12's Python encoder);
// JSONEncoder.default's or the hook's; the Python encoder's generators.
class PythonFrames {
  public:
    PythonFrames() : left_(Py_GetRecursionLimit() - 3) {
        PyFrameObject* f = PyEval_GetFrame();
        // Down to -1: a str needs a frame less than other values.
        for (; f && left_ >= -1; --left_) {
            PyFrameObject* back = PyFrame_GetBack(f);
            Py_XDECREF(back); // its frame still holds it
            f = back;
        }
    }
    // The frames before the first value, and `passing` more that return before it.
    void check(int passing) const {
        if (left_ < passing)
            refuse();
    }
    void enter() {
        if (left_ <= 0)
            refuse();
        --left_;
    }
    void leave() { ++left_; }

  private:
    [[noreturn]] static void refuse() {
        PyErr_SetString(PyExc_RecursionError, "maximum recursion depth exceeded");
        binding::throw_pending();
    }

    int left_;
};
#endif

// The containers (and the objects given to the hook) being encoded, each held: their identities
// are the standard writer's markers. Out of line, so that a nesting level's frame stays small.
class Markers {
  public:
    // Holds `p`, which is refused if it is held already.
    void enter(PyObject* p);
    void leave();
    ~Markers();

  private:
    bool holds(PyObject* p) const;

    // Looked up in place up to this depth; deeper ones in the set too.
    static constexpr size_t shallow = 16;
    std::vector<PyObject*> stack_;
    std::unordered_set<PyObject*> deep_;
};

// The object's identity stays in the markers while it is encoded; met again, it is refused.
class Marked {
  public:
    Marked(Markers& markers, PyObject* o) : markers_(markers) { markers_.enter(o); }
    ~Marked() { markers_.leave(); }
    Marked(const Marked&) = delete;
    Marked& operator=(const Marked&) = delete;

  private:
    Markers& markers_;
};

// 3.11's C encoder encodes a dict from the list of items it makes of it first. An exact dict is
// read in place here until Python code is about to run (a hook, a subclass's __iter__ or
// items()), which could change it: then the members still to come of every dict being read are
// copied (Readings::before_python). From 3.12 on the C encoder reads an exact dict in place.
inline constexpr bool c_encoder_copies = PY_VERSION_HEX < 0x030C0000;

class Reading;

// The exact dicts being read in place, while they may be copied.
class Readings {
  public:
    explicit Readings(bool copies) : copies_(copies) {}
    // Python code is about to run.
    void before_python();

  private:
    friend class Reading;
    bool copies_;
    std::vector<Reading*> reading_;
};

class Reading {
  public:
    Reading(Readings& all, PyObject* dict) : all_(all), dict_(dict) {
        if (all_.copies_)
            all_.reading_.push_back(this);
    }
    ~Reading() {
        if (all_.copies_)
            all_.reading_.pop_back();
    }
    Reading(const Reading&) = delete;
    Reading& operator=(const Reading&) = delete;

    // The next member, borrowed from the dict or from the copy.
    bool next(PyObject*& k, PyObject*& v) {
        if (!copied_)
            return PyDict_Next(dict_, &pos_, &k, &v);
        if (next_ == rest_.size())
            return false;
        k = rest_[next_].first.ptr();
        v = rest_[next_].second.ptr();
        ++next_;
        return true;
    }
    void copy() {
        if (copied_)
            return;
        PyObject *k, *v;
        while (PyDict_Next(dict_, &pos_, &k, &v))
            rest_.emplace_back(nb::borrow(k), nb::borrow(v));
        copied_ = true;
    }

  private:
    Readings& all_;
    PyObject* dict_;
    Py_ssize_t pos_ = 0;
    bool copied_ = false;
    std::vector<std::pair<nb::object, nb::object>> rest_;
    size_t next_ = 0;
};

inline void Readings::before_python() {
    for (Reading* r : reading_)
        r->copy();
}

// An exact built-in value: no isinstance() test can take it for a str, and no Python code runs
// to encode it.
inline bool exact(PyObject* o) {
    PyTypeObject* t = Py_TYPE(o);
    return t == &PyLong_Type || t == &PyFloat_Type || t == &PyList_Type || t == &PyTuple_Type ||
           t == &PyDict_Type || t == &PyBool_Type || o == Py_None;
}

// isinstance(o, type), which an object's __class__ may answer.
bool is_instance(PyObject* o, PyTypeObject* type);

// The text of `o.__class__.__name__`, as the standard writer's messages name an object.
nb::object class_name(PyObject* o);

// int.__repr__(o) or float.__repr__(o) for an object that only claims to be one: the
// descriptor's own refusal.
nb::object descriptor_repr(PyTypeObject* type, PyObject* o);

// The TypeError of the standard string escaper given something that is not a str.
[[noreturn]] void refuse_as_string(PyObject* o);

// The TypeError of the C encoder's PySequence_Fast() for a list or tuple whose __iter__ fails.
inline constexpr const char* needs_a_sequence = PY_VERSION_HEX >= 0x030F0000
                                                    ? "encoder_listencode_list needs a sequence"
                                                    : "_iterencode_list needs a sequence";

} // namespace tarnel::json
