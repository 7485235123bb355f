/*
 * Builds dicts that share one key sequence, and lists filled slot by slot. DictShape prepares a
 * prototype once and make copies it with new values; ListBuilder allocates up front, takes items
 * through push and gives the list away in finish, after which the builder is spent.
 */
#include "binding/containers.h"

#include "binding/access.h"
#include "binding/services.h"

namespace tarnel::binding {

DictShape::DictShape(std::initializer_list<Name*> keys) {
    if (keys.size() > max_keys)
        raise(nb::handle(PyExc_SystemError), "DictShape holds at most five keys");
    prototype_ = checked(PyDict_New());
    for (Name* key : keys) {
        checked_status(PyDict_SetItem(prototype_.ptr(), key->ptr(), Py_None));
        keys_[count_++] = key->ptr();
    }
}

nb::dict DictShape::make(std::initializer_list<nb::handle> values) const {
    static_assert(sizeof(nb::handle) == sizeof(PyObject*));
    return make(reinterpret_cast<PyObject* const*>(values.begin()), values.size());
}

nb::dict DictShape::make(PyObject* const* objects, size_t n) const {
    if (static_cast<int>(n) != count_)
        raise(nb::handle(PyExc_SystemError), "DictShape::make needs one value per key");
    if (PyObject* out = dict_like(prototype_.ptr(), objects, count_))
        return nb::steal<nb::dict>(out);
    // Null without an error means only that the prototype could not be copied, so the dict is
    // built by insertion.
    if (PyErr_Occurred())
        throw_pending();
    nb::dict out = nb::borrow<nb::dict>(checked(PyDict_New()));
    for (int i = 0; i < count_; ++i)
        checked_status(PyDict_SetItem(out.ptr(), keys_[i], objects[i]));
    return out;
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
    // Both counters then move together, so later pushes append too.
    checked_status(PyList_Append(list_.ptr(), item.ptr()));
    ++filled_;
    ++size_;
}

nb::list ListBuilder::finish() {
    if (filled_ < size_) {
        // Cuts off the unfilled slots before the collector can see them: 5 expected and 3 pushed
        // removes slots 3 and 4.
        checked_status(PyList_SetSlice(list_.ptr(), filled_, size_, nullptr));
        size_ = filled_;
    }
    PyObject_GC_Track(list_.ptr());
    return nb::steal<nb::list>(list_.release());
}

} // namespace tarnel::binding
