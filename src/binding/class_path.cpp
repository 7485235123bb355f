/*
 * Follows attribute lookups through a chain of classes and remembers what they relied on. Each
 * step finds a value and has take stamp the class passed through; holds later checks every stamp,
 * so the value can be reused without repeating the lookups. A failed step forgets the whole path.
 */
#include "binding/class_path.h"

#include "binding/function.h"
#include "binding/names.h"

namespace tarnel::binding {

bool ClassPath::take(PyTypeObject* cls, bool with_meta) {
    if (count_ == max_classes)
        return false;
    Passed& p = passed_[count_];
    p.meta.clear();
    // The entry counts only once its stamps are taken, so a failure leaves count_ as it was.
    if (!p.cls.take(cls) || (with_meta && !p.meta.take(Py_TYPE(cls))))
        return false;
    ++count_;
    return true;
}

PyObject* ClassPath::from_instance(PyTypeObject* type, PyObject* name) {
    PyObject* v = type->tp_getattro == PyObject_GenericGetAttr ? type_lookup(type, name) : nullptr;
    if (!v || Py_TYPE(v)->tp_descr_get || !take(type, false)) {
        clear();
        return nullptr;
    }
    return v;
}

PyObject* ClassPath::from_class(PyObject* cls, PyObject* name) {
    PyObject* v = nullptr;
    if (PyType_Check(cls)) {
        PyTypeObject* meta = Py_TYPE(cls);
        if (type_lookup(meta, names::getattribute.ptr()) ==
                type_lookup(&PyType_Type, names::getattribute.ptr()) &&
            !type_lookup(meta, name))
            v = type_lookup(reinterpret_cast<PyTypeObject*>(cls), name);
    }
    if (!v || Py_TYPE(v)->tp_descr_get || !take(reinterpret_cast<PyTypeObject*>(cls), true)) {
        clear();
        return nullptr;
    }
    return v;
}

bool ClassPath::holds() const {
    if (count_ == 0)
        return false;
    for (size_t i = 0; i < count_; ++i) {
        const Passed& p = passed_[i];
        // An empty meta stamp marks an instance's class, where the metaclass plays no part.
        if (!p.cls.holds() || (p.meta.type && !p.meta.holds(Py_TYPE(p.cls.type))))
            return false;
    }
    return true;
}

} // namespace tarnel::binding
