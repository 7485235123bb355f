// Values reached through class attributes as type finds them, remembered while the classes
// passed through keep their versions.
#pragma once

#include "binding/access.h"

#include <cstddef>

namespace tarnel::binding {

// A value reached through class attributes, each found as type finds it and taken as it is: in a
// class whose metaclass looks attributes up as type does and holds nothing of the name, a value
// that is no descriptor (or, first, in the class of an instance that looks attributes up
// generically and holds nothing of the name itself). Followed once, the path keeps the stamps of
// the classes passed through and of their metaclasses, and holds while those do and each class
// keeps its metaclass. Whoever keeps the path keeps the classes alive.
class ClassPath {
  public:
    static constexpr size_t max_classes = 4;

    // Forgets the path, to follow it again from its start.
    void clear() { count_ = 0; }
    // The first step, type(obj).<name> for an instance of `type` that holds nothing of the name
    // itself (the caller asks the instance): the value found (borrowed from a class dict), or null
    // (the path forgotten, nothing raised) when the lookup is not as described.
    PyObject* from_instance(PyTypeObject* type, PyObject* name);
    // The next step, cls.<name>: the value found (borrowed from a class dict), or null (the path
    // forgotten, nothing raised) when cls is no class, the lookup is not as described or the path
    // has its most classes.
    PyObject* from_class(PyObject* cls, PyObject* name);
    // Whether the path followed so far still gives its value; false for a path not followed.
    bool holds() const;

  private:
    struct Passed {
        TypeStamp cls;
        TypeStamp meta; // not taken for an instance's class
    };
    bool take(PyTypeObject* cls, bool with_meta);

    Passed passed_[max_classes];
    size_t count_ = 0;
};

} // namespace tarnel::binding
