// The object-call layer: calls, attributes, truth, comparison, unpacking, items and numbers on
// Python objects, each failure turned into the pending Python error through one funnel.
#pragma once

#include "binding/function.h"

#include <initializer_list>
#include <string_view>

namespace tarnel::binding {

// The funnel from a failed C API call to the pending Python error.
[[noreturn]] void throw_pending();
// A new reference returned by the C API, or the pending error when it is null.
inline nb::object checked(PyObject* result) {
    if (!result)
        throw_pending();
    return nb::steal(result);
}
// A status returned by the C API: the pending error when it is negative.
inline int checked_status(int status) {
    if (status < 0)
        throw_pending();
    return status;
}

// A keyword argument: an interned name and its value.
struct Keyword {
    Name& name;
    nb::handle value;
};

// A new dict of the entries in order, keyed by their interned names.
nb::dict new_dict(std::initializer_list<Keyword> entries);

// f(*args), f(*args, **keywords), obj.name(*args) and obj.name(*args, **keywords).
nb::object call(nb::handle f, std::initializer_list<nb::handle> args = {});
nb::object call_kw(nb::handle f, std::initializer_list<nb::handle> args,
                   std::initializer_list<Keyword> keywords);
nb::object call_method(nb::handle obj, Name& name, std::initializer_list<nb::handle> args = {});
nb::object call_method_kw(nb::handle obj, Name& name, std::initializer_list<nb::handle> args,
                          std::initializer_list<Keyword> keywords);
// f(*args, **kwargs) with a tuple (or any iterable) and an optional dict.
nb::object call_star(nb::handle f, nb::handle args, nb::handle kwargs = {});

// Attributes by interned name.
nb::object getattr(nb::handle obj, Name& name);
// obj.name for a str name, as PyObject_GetAttr gives it (a new reference, or null with the error
// set); a class that looks attributes up generically has each name's read remembered per class
// version: the instance's own value read in place, or the class's data descriptor called; a
// class (its metaclass keeping type's lookup) has a plain value of its MRO remembered per version
// of the class and of its metaclass.
PyObject* get_attribute(PyObject* obj, PyObject* name);
void setattr(nb::handle obj, Name& name, nb::handle value);
// setattr with a name that is an interned str: PyObject_SetAttr less its interning.
inline void setattr_interned(nb::handle obj, nb::handle name, nb::handle value) {
    setattrofunc set = Py_TYPE(obj.ptr())->tp_setattro;
    checked_status(set ? set(obj.ptr(), name.ptr(), value.ptr())
                       : PyObject_SetAttr(obj.ptr(), name.ptr(), value.ptr()));
}
// The attribute, or an invalid object when it is missing (other errors raise).
nb::object find_attr(nb::handle obj, Name& name);
// super(cls, self).name
nb::object super_attr(nb::handle cls, nb::handle self, Name& name);

// The type of an object as an object.
inline nb::handle type_of(nb::handle obj) {
    return reinterpret_cast<PyObject*>(Py_TYPE(obj.ptr()));
}

// Truth, comparison and instance tests. eq and compare answer as PyObject_RichCompareBool does
// (as `in` and container comparison do): an object is equal to itself whatever its __eq__ says;
// rich_compare gives the result of the comparison itself.
bool truth(nb::handle obj);
bool eq(nb::handle a, nb::handle b);
bool compare(nb::handle a, nb::handle b, int op);
nb::object rich_compare(nb::handle a, nb::handle b, int op);
bool is_instance(nb::handle obj, nb::handle cls);

// Numbers: float conversion with the semantics of float(x) for real numbers, and back.
double to_double(nb::handle obj);
inline nb::object make_float(double value) {
    return checked(PyFloat_FromDouble(value));
}
// The double of a parameter already converted to float on entry.
inline double float_value(nb::handle converted) {
    return PyFloat_AS_DOUBLE(converted.ptr());
}
Py_ssize_t to_index(nb::handle obj);

// Arithmetic on objects.
nb::object add(nb::handle a, nb::handle b);
nb::object subtract(nb::handle a, nb::handle b);
nb::object multiply(nb::handle a, nb::handle b);
// a * factor for a float factor; an exact float or int is multiplied here, as float_mul does.
nb::object multiply_by(nb::handle a, double factor);
nb::object true_divide(nb::handle a, nb::handle b);
nb::object negative(nb::handle a);

// `a, b, ... = obj` into `n` objects, with the interpreter's unpacking errors.
void unpack(nb::handle obj, nb::object* out, Py_ssize_t n);

// obj[i] with an integer index (the sequence protocol where there is one), obj[key], and
// obj[key] = value.
nb::object item(nb::handle obj, Py_ssize_t i);
nb::object get_item(nb::handle obj, nb::handle key);
void set_item(nb::handle obj, nb::handle key, nb::handle value);
// A slice object start:stop; a null bound is omitted.
nb::object slice(nb::handle start, nb::handle stop);
// The index rules of a list of `count` items: an int from 0 to count - 1, else the list's
// TypeError or IndexError.
int list_index(nb::handle index, int count);

// len(obj), tuple(obj), list(obj), iter(obj).
Py_ssize_t length(nb::handle obj);
nb::object to_tuple(nb::handle obj);
nb::object to_list(nb::handle obj);
nb::object iterate(nb::handle obj);
// The next item of an iterator, or an invalid object at its end.
nb::object next_item(nb::handle iterator);

// A str from UTF-8 text.
inline nb::object make_str(std::string_view text) {
    return checked(PyUnicode_FromStringAndSize(text.data(), static_cast<Py_ssize_t>(text.size())));
}

// The result of a function body that leaves the error it has set pending: the caller sees the
// exception without a C++ throw, for errors that are an ordinary outcome of a hot call.
inline nb::object raised() {
    return {};
}

// The body of an abstract member: raises NotImplementedError without a message.
nb::object abstract_body(Call& c);

// `item in container`, as the interpreter tests it.
bool contains(nb::handle container, nb::handle item);

} // namespace tarnel::binding
