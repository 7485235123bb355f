#include "binding/instance.h"

#include "binding/services.h"

namespace tarnel::binding {

AttributeReader::AttributeReader(nb::handle cls, std::initializer_list<Name*> names) {
    if (names.size() > max_names)
        raise(nb::handle(PyExc_SystemError), "AttributeReader reads at most six names");
    for (Name* name : names)
        names_[count_++] = name;
    if (!cls.ptr() || !PyType_Check(cls.ptr()))
        return;
    auto* type = reinterpret_cast<PyTypeObject*>(cls.ptr());
    const bool generic = type->tp_getattro == PyObject_GenericGetAttr;
    AttributeSlot slot;
    for (int i = 0; i < count_; ++i) {
        if (!find_slot(type, names_[i]->ptr(), generic, slot) ||
            (i > 0 && slot.version != version_))
            return;
        index_[i] = slot.index;
        version_ = slot.version;
    }
    if (version_ == 0)
        return;
    type_ = type;
    fast_ = true;
}

} // namespace tarnel::binding
