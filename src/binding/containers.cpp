#include "binding/containers.h"

#include "binding/services.h"

namespace tarnel::binding {

namespace {

PyObject* key_table(PyObject* dict) {
    return reinterpret_cast<PyObject*>(reinterpret_cast<PyDictObject*>(dict)->ma_keys);
}

PyObject** slot_at(PyObject* dict, Py_ssize_t offset) {
    return reinterpret_cast<PyObject**>(reinterpret_cast<char*>(key_table(dict)) + offset);
}

// Whether insertion would track a dict holding `value`, as the interpreter decides it.
bool may_be_tracked(PyObject* value) {
    return PyType_IS_GC(Py_TYPE(value)) && PyObject_IS_GC(value) &&
           (!PyTuple_CheckExact(value) || PyObject_GC_IsTracked(value));
}

// The scan for a value slot stops here: a table of up to five keys is far smaller.
constexpr Py_ssize_t scan_limit = 64 * sizeof(PyObject*);

} // namespace

DictShape::DictShape(std::initializer_list<Name*> keys) {
    if (keys.size() > max_keys)
        raise(nb::handle(PyExc_SystemError), "DictShape holds at most five keys");
    prototype_ = checked(PyDict_New());
    for (Name* key : keys) {
        // Floats are untracked and never shared, so each marker is its own object.
        nb::object marker = checked(PyFloat_FromDouble(count_));
        checked_status(PyDict_SetItem(prototype_.ptr(), key->ptr(), marker.ptr()));
        keys_[count_] = key->ptr();
        markers_[count_] = marker.ptr();
        ++count_;
    }
    // A copy owns a table of its own whose entries hold each key next to its value; the slots
    // are used only where every key and marker is found so, in order.
    nb::object copy = checked(PyDict_Copy(prototype_.ptr()));
    auto* dict = reinterpret_cast<PyDictObject*>(copy.ptr());
    if (count_ == 0 || dict->ma_values || key_table(copy.ptr()) == key_table(prototype_.ptr()))
        return;
    Py_ssize_t offset = sizeof(PyObject*);
    for (int i = 0; i < count_; ++i) {
        while (offset < scan_limit &&
               (*slot_at(copy.ptr(), offset) != markers_[i] ||
                *slot_at(copy.ptr(), offset - sizeof(PyObject*)) != keys_[i]))
            offset += sizeof(PyObject*);
        if (offset >= scan_limit)
            return;
        offsets_[i] = offset;
        offset += sizeof(PyObject*);
    }
    fills_slots_ = true;
}

nb::dict DictShape::make(std::initializer_list<nb::handle> values) const {
    if (static_cast<int>(values.size()) != count_)
        raise(nb::handle(PyExc_SystemError), "DictShape::make needs one value per key");
    return build(PyDict_Copy(prototype_.ptr()), values.begin());
}

nb::dict DictShape::build(PyObject* copy, const nb::handle* values) const {
    if (!copy)
        throw_pending();
    bool slots = fills_slots_ && key_table(copy) != key_table(prototype_.ptr());
    for (int i = 0; slots && i < count_; ++i)
        slots = *slot_at(copy, offsets_[i]) == markers_[i];
    if (!slots) {
        nb::dict out = nb::steal<nb::dict>(copy);
        for (int i = 0; i < count_; ++i)
            checked_status(PyDict_SetItem(out.ptr(), keys_[i], values[i].ptr()));
        return out;
    }
    bool track = false;
    for (int i = 0; i < count_; ++i) {
        PyObject** slot = slot_at(copy, offsets_[i]);
        PyObject* marker = *slot;
        *slot = Py_NewRef(values[i].ptr());
        Py_DECREF(marker); // the prototype keeps it alive
        track = track || may_be_tracked(values[i].ptr());
    }
    if (track && !PyObject_GC_IsTracked(copy))
        PyObject_GC_Track(copy);
    return nb::steal<nb::dict>(copy);
}

ListBuilder::ListBuilder(Py_ssize_t expected) : size_(expected) {
    list_ = checked(PyList_New(expected));
    PyObject_GC_UnTrack(list_.ptr());
}

void ListBuilder::push(nb::object item) {
    if (filled_ < size_) {
        PyList_SET_ITEM(list_.ptr(), filled_++, item.release().ptr());
        return;
    }
    checked_status(PyList_Append(list_.ptr(), item.ptr()));
    ++filled_;
    ++size_;
}

nb::list ListBuilder::finish() {
    if (filled_ < size_) {
        checked_status(PyList_SetSlice(list_.ptr(), filled_, size_, nullptr));
        size_ = filled_;
    }
    PyObject_GC_Track(list_.ptr());
    return nb::steal<nb::list>(list_.release());
}

} // namespace tarnel::binding
