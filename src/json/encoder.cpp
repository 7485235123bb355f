// The standard encoder's own texts for the objects it meets.
#include "json/encoder.h"

namespace tarnel::json {

namespace {

using namespace tarnel::binding;

namespace names {
inline Name class_{"__class__"}, name{"__name__"}, repr{"__repr__"};
} // namespace names

} // namespace

// Pointers are compared by identity, so equal but distinct containers don't clash. With 17 entries
// the scan covers the first 16 and the set answers for the last.
bool Markers::holds(PyObject* p) const {
    const size_t n = std::min(stack_.size(), shallow);
    for (size_t i = 0; i < n; ++i)
        if (stack_[i] == p)
            return true;
    return stack_.size() > shallow && deep_.count(p);
}

void Markers::enter(PyObject* p) {
    if (holds(p))
        raise(nb::handle(PyExc_ValueError), "Circular reference detected");
    // The size is tested before the push, so the 17th entry is the first to go into the set as
    // well.
    if (stack_.size() >= shallow)
        deep_.insert(p);
    stack_.push_back(Py_NewRef(p));
}

void Markers::leave() {
    PyObject* p = stack_.back();
    stack_.pop_back();
    // Tested after the pop, this mirrors enter(): dropping the 17th entry leaves 16, so its set
    // entry goes too.
    if (stack_.size() >= shallow)
        deep_.erase(p);
    // Released last, since dropping the final reference can run Python code.
    Py_DECREF(p);
}

Markers::~Markers() {
    while (!stack_.empty())
        leave();
}

bool is_instance(PyObject* o, PyTypeObject* type) {
    return binding::checked_status(PyObject_IsInstance(o, reinterpret_cast<PyObject*>(type))) != 0;
}

nb::object class_name(PyObject* o) {
    // Reads `__class__` rather than Py_TYPE, so an object posing as another class gets that
    // class's name.
    nb::object name = getattr(getattr(nb::handle(o), names::class_), names::name);
    return checked(PyObject_Format(name.ptr(), nb::str("").ptr()));
}

nb::object descriptor_repr(PyTypeObject* type, PyObject* o) {
    // Looked up on `type`, so an override in the object's own class is bypassed.
    return call(getattr(nb::handle(reinterpret_cast<PyObject*>(type)), names::repr),
                {nb::handle(o)});
}

void refuse_as_string(PyObject* o) {
#if PY_VERSION_HEX >= 0x030F0000
    // Its argument is parsed by Argument Clinic from 3.15 on.
    raise_format(PyExc_TypeError, "encode_basestring_ascii() argument must be str, not %.50s",
                 Py_TYPE(o)->tp_name);
#else
    raise_format(PyExc_TypeError, "first argument must be a string, not %.80s",
                 Py_TYPE(o)->tp_name);
#endif
}

} // namespace tarnel::json
