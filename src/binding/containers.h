// Building many small dicts of one key sequence and lists of a known length, for the bodies that
// turn long lists of records into JSON-ready structures.
#pragma once

#include "binding/call.h"

#include <initializer_list>

namespace tarnel::binding {

// Dicts of one fixed sequence of interned keys (at most five). Each is a copy of a prototype
// whose values are then filled (dict_like): copying a small dict clones its key table in one
// piece, where building it inserts the keys one by one; where the table's layout is not the known
// one, a dict is built key by key. The dicts are ordinary dicts, tracked by the collector exactly
// when insertion would track them.
class DictShape {
  public:
    static constexpr int max_keys = 5;

    explicit DictShape(std::initializer_list<Name*> keys);
    DictShape(const DictShape&) = delete;
    DictShape& operator=(const DictShape&) = delete;

    // A new dict of the keys mapped to `values` (borrowed), one per key, in order.
    nb::dict make(std::initializer_list<nb::handle> values) const;
    // The same from `n` values (borrowed) given as an array.
    nb::dict make(PyObject* const* values, size_t n) const;

  private:
    int count_ = 0;
    PyObject* keys_[max_keys] = {};
    nb::object prototype_;
};

// A list of at most `expected` items filled in place, growing past that when more come. It is
// hidden from the collector until finish(), so its unfilled slots are never visited from Python.
class ListBuilder {
  public:
    explicit ListBuilder(Py_ssize_t expected);
    ListBuilder(const ListBuilder&) = delete;
    ListBuilder& operator=(const ListBuilder&) = delete;

    void push(nb::object item);
    // The list of the pushed items.
    nb::list finish();

  private:
    nb::object list_;
    Py_ssize_t size_ = 0;
    Py_ssize_t filled_ = 0;
};

// The number of items of an exact list, else 0: the expected size of a list built from it.
inline Py_ssize_t exact_list_size(nb::handle seq) {
    return PyList_CheckExact(seq.ptr()) ? PyList_GET_SIZE(seq.ptr()) : 0;
}

// f(item) for each item of `seq` as a for loop over it gives them; an exact list is walked by
// index, as its iterator does, re-reading its length at each step.
template <typename F> void for_each_item(nb::handle seq, F&& f) {
    if (PyList_CheckExact(seq.ptr())) {
        for (Py_ssize_t i = 0; i < PyList_GET_SIZE(seq.ptr()); ++i)
            f(nb::borrow(PyList_GET_ITEM(seq.ptr(), i)));
        return;
    }
    nb::object it = iterate(seq);
    while (nb::object item = next_item(it))
        f(std::move(item));
}

} // namespace tarnel::binding
