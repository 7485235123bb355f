// Reads of plain instance attributes of one class's exact instances, for bodies that read the same
// few attributes of many records.
#pragma once

#include "binding/access.h"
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
        if (fast_) {
            if (PyObject* value = value_at(obj.ptr(), type_, version_, index_[i]))
                return nb::borrow(value);
        }
        return getattr(obj, *names_[i]);
    }
    // The value of names[i] held in the instance values of obj (borrowed), or null where get()
    // would look the name up.
    PyObject* peek(nb::handle obj, int i) const {
        return fast_ ? value_at(obj.ptr(), type_, version_, index_[i]) : nullptr;
    }
    // Whether the reader reads the instance values of its class (else it looks names up).
    bool reads_values() const { return fast_; }

    // Starts loading, for the items of the exact list `list` ahead of item i, what get() will
    // read: objects far ahead, their values nearer, the attribute objects nearest. Walks of long
    // lists otherwise wait on memory at every item.
    void prefetch(PyObject* list, Py_ssize_t i) const;

  private:
    static constexpr Py_ssize_t object_ahead = 12, values_ahead = 6, fields_ahead = 3;

    PyTypeObject* type_ = nullptr;
    unsigned int version_ = 0;
    bool fast_ = false;
    int count_ = 0;
    Name* names_[max_names] = {};
    Py_ssize_t index_[max_names] = {};
};

// obj.<name> at one call site: read from the instance's own values while the place found for its
// class version holds, else looked up.
class AttributeSite {
  public:
    explicit AttributeSite(const char* name) : name_(name) {}
    AttributeSite(const AttributeSite&) = delete;
    AttributeSite& operator=(const AttributeSite&) = delete;

    nb::object get(nb::handle obj) {
        if (PyObject* v = direct_get(obj.ptr(), name_.ptr(), slot_))
            return nb::borrow(v);
        return getattr(obj, name_);
    }

  private:
    Name name_;
    AttributeSlot slot_;
};

// member.value; a member whose class keeps enum.Enum's own `value` gives the `_value_` it stores,
// without running that property.
nb::object enum_member_value(nb::handle member);

// What the direct route of an InstanceMaker takes for a value; anything else goes through the
// class call, which refuses it as the constructor does.
enum class Accept : uint8_t {
    Any,
    StrOrNone, // exactly str, or None
    ExactInt,  // exactly int
};

// cls(*args, **keywords) for a class whose constructor, given these arguments (positional ones,
// then keywords, in the order of the names), stores each one under its name, in order, the names
// beyond them None (parameters defaulting to None), and does nothing else. While the class is made
// by `type`, keeps object's __new__ and the constructor bound here (found again as its __init__),
// stores attributes generically and gives none of the names a data descriptor, the instance is
// allocated and the values stored in its instance values as the constructor stores them; any
// other class, or a value the route does not take, is called (construct).
class InstanceMaker {
  public:
    static constexpr int max_names = 6;

    InstanceMaker(std::initializer_list<Name*> names, std::initializer_list<Accept> accepts = {});
    InstanceMaker(const InstanceMaker&) = delete;
    InstanceMaker& operator=(const InstanceMaker&) = delete;
    ~InstanceMaker() { Py_XDECREF(init_); }

    // Takes cls.__init__ as the constructor described (kept while the maker is).
    void bind(nb::handle cls);
    nb::object make(nb::handle cls, std::initializer_list<nb::handle> args,
                    std::initializer_list<Keyword> keywords = {});

  private:
    bool ready(PyTypeObject* tp);

    PyObject* init_ = nullptr;
    PyTypeObject* type_ = nullptr; // the class last found ready, at version_
    unsigned int version_ = 0;
    int count_ = 0;
    Name* names_[max_names] = {};
    Accept accepts_[max_names] = {};
    AttributeSlot slots_[max_names];
};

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
