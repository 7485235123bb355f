// What readers of many records may know of a record class's properties.
#include "binding/function_object.h"
#include "binding/names.h"
#include "binding/record_compiled.h"

namespace tarnel::binding::record {

// Tells readers of many records which instance attribute a property merely returns, so that they
// can read it without calling the getter; null means the property has to be read the ordinary way.
PyObject* stored_attribute(nb::handle cls, nb::handle property) {
    if (!PyType_Check(cls.ptr()))
        return nullptr;
    PyObject* found = type_lookup(reinterpret_cast<PyTypeObject*>(cls.ptr()), property.ptr());
    if (!found || !Py_IS_TYPE(found, &PyProperty_Type))
        return nullptr;
    nb::object getter = checked(PyObject_GetAttr(found, names::fget.ptr()));
    if (!runs(getter, engine::stored_get))
        return nullptr;
    auto* fn = reinterpret_cast<FunctionObject*>(getter.ptr());
    if (fn->sig->result_check != Check::None)
        return nullptr;
    // Borrowed from the getter, so it must not be kept beyond the property's life without a new
    // reference.
    return fn->data;
}

} // namespace tarnel::binding::record
