// Reads of plain instance attributes of one class's exact instances, for bodies that read the same
// few attributes of many records.
#pragma once

#include "binding/attributes.h"
#include "binding/call.h"
#include "binding/containers.h"

#include <initializer_list>

namespace tarnel::binding {

// obj.name for the names given, as the interpreter's specialised attribute load reads an
// attribute held in an instance's own values: each name has its place found as find_slot finds
// it when the reader is made, and the class's version tag taken then must still hold (any change
// to the class or its bases resets it). Every other case, an instance whose __dict__ has been made
// included, is a plain attribute lookup.
class AttributeReader {
  public:
    static constexpr int max_names = 6;

    AttributeReader(nb::handle cls, std::initializer_list<Name*> names);
    AttributeReader(const AttributeReader&) = delete;
    AttributeReader& operator=(const AttributeReader&) = delete;

    // getattr(obj, names[i]).
    nb::object get(nb::handle obj, int i) const {
        if (fast_ && Py_TYPE(obj.ptr()) == type_ && type_->tp_version_tag == version_) {
            if (PyObject* value = stored(obj.ptr(), index_[i]))
                return nb::borrow(value);
        }
        return getattr(obj, *names_[i]);
    }
    // Whether the reader reads the instance values of its class (else it looks names up).
    bool reads_values() const { return fast_; }

    // Starts loading, for the items of the exact list `list` ahead of item i, what get() will
    // read: objects far ahead, their values nearer, the attribute objects nearest. Walks of long
    // lists otherwise wait on memory at every item.
    void prefetch(PyObject* list, Py_ssize_t i) const {
        const Py_ssize_t size = PyList_GET_SIZE(list);
        if (!fast_)
            return;
        if (i + object_ahead < size) {
            PyObject* obj = PyList_GET_ITEM(list, i + object_ahead);
            __builtin_prefetch(reinterpret_cast<char*>(obj) - 4 * sizeof(PyObject*));
            __builtin_prefetch(obj);
        }
        if (i + values_ahead < size) {
            if (PyObject** values = values_of(PyList_GET_ITEM(list, i + values_ahead)))
                __builtin_prefetch(values + index_[0]);
        }
        if (i + fields_ahead < size) {
            if (PyObject** values = values_of(PyList_GET_ITEM(list, i + fields_ahead)))
                for (int k = 0; k < count_; ++k)
                    if (PyObject* value = values[index_[k]])
                        __builtin_prefetch(value);
        }
    }

  private:
    static constexpr Py_ssize_t object_ahead = 12, values_ahead = 6, fields_ahead = 3;

    static PyObject* stored(PyObject* obj, Py_ssize_t index);
    PyObject** values_of(PyObject* obj) const;

    PyTypeObject* type_ = nullptr;
    unsigned int version_ = 0;
    bool fast_ = false;
    int count_ = 0;
    Name* names_[max_names] = {};
    Py_ssize_t index_[max_names] = {};
};

inline PyObject* AttributeReader::stored(PyObject* obj, Py_ssize_t index) {
    PyObject** values = instance_values(obj);
    return values ? values[index] : nullptr;
}
inline PyObject** AttributeReader::values_of(PyObject* obj) const {
    return Py_TYPE(obj) == type_ ? instance_values(obj) : nullptr;
}

// for_each_item over a list of instances that `read` reads, loading ahead what it reads.
template <typename F> void for_each_instance(nb::handle seq, const AttributeReader& read, F&& f) {
    if (!PyList_CheckExact(seq.ptr()) || !read.reads_values()) {
        for_each_item(seq, f);
        return;
    }
    for (Py_ssize_t i = 0; i < PyList_GET_SIZE(seq.ptr()); ++i) {
        read.prefetch(seq.ptr(), i);
        f(nb::borrow(PyList_GET_ITEM(seq.ptr(), i)));
    }
}

} // namespace tarnel::binding
