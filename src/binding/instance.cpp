#include "binding/instance.h"

#include "binding/services.h"

#include <cstdint>

namespace tarnel::binding {

namespace {

#if PY_VERSION_HEX >= 0x030B0000 && PY_VERSION_HEX < 0x030C0000
// The head of Python 3.11's key table (struct _dictkeysobject), followed by the hash index of
// 2 ** log2_index_bytes bytes and the entries; a class's table, shared by its instances' values,
// is of the split kind, whose entries are (key, value) pairs.
struct KeysHead {
    Py_ssize_t refcnt;
    uint8_t log2_size;
    uint8_t log2_index_bytes;
    uint8_t kind;
    uint32_t version;
    Py_ssize_t usable;
    Py_ssize_t nentries;
};
struct KeyEntry {
    PyObject* key;
    PyObject* value;
};
constexpr uint8_t split_kind = 2;

// The position of `name` in the values of the class's instances, or -1. Attribute names are
// interned when they are stored, so the key is the very object.
Py_ssize_t value_index(PyTypeObject* type, PyObject* name) {
    const auto* keys = reinterpret_cast<const KeysHead*>(
        reinterpret_cast<PyHeapTypeObject*>(type)->ht_cached_keys);
    if (!keys || keys->kind != split_kind)
        return -1;
    const auto* entries =
        reinterpret_cast<const KeyEntry*>(reinterpret_cast<const char*>(keys) + sizeof(KeysHead) +
                                          (size_t{1} << keys->log2_index_bytes));
    for (Py_ssize_t i = 0; i < keys->nentries; ++i)
        if (entries[i].key == name)
            return i;
    return -1;
}
#endif

} // namespace

AttributeReader::AttributeReader(nb::handle cls, std::initializer_list<Name*> names) {
    if (names.size() > max_names)
        raise(nb::handle(PyExc_SystemError), "AttributeReader reads at most six names");
    for (Name* name : names)
        names_[count_++] = name;
#if PY_VERSION_HEX >= 0x030B0000 && PY_VERSION_HEX < 0x030C0000
    if (!cls.ptr() || !PyType_Check(cls.ptr()))
        return;
    auto* type = reinterpret_cast<PyTypeObject*>(cls.ptr());
    const unsigned long needed = Py_TPFLAGS_HEAPTYPE | Py_TPFLAGS_MANAGED_DICT;
    if ((type->tp_flags & needed) != needed || type->tp_getattro != PyObject_GenericGetAttr)
        return;
    for (int i = 0; i < count_; ++i) {
        // A class attribute of the name, a descriptor or not, takes the generic lookup.
        if (_PyType_Lookup(type, names_[i]->ptr()))
            return;
        index_[i] = value_index(type, names_[i]->ptr());
        if (index_[i] < 0)
            return;
    }
    // The lookups above give the class a version tag unless it cannot have one.
    if (!(type->tp_flags & Py_TPFLAGS_VALID_VERSION_TAG) || type->tp_version_tag == 0)
        return;
    type_ = type;
    version_ = type->tp_version_tag;
    fast_ = true;
#else
    (void)cls;
#endif
}

} // namespace tarnel::binding
