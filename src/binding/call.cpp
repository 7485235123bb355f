/*
 * Runs calls, attribute access, comparisons, arithmetic and unpacking on Python objects through
 * the C API, handing object results back as owned references. The call functions copy borrowed
 * argument pointers into a Stack, put keyword values after the positional ones and name them in a
 * tuple, so the caller's handles must stay alive until the call returns. A failure leaves as a C++
 * exception carrying the Python error; where the failure value is also a valid result,
 * PyErr_Occurred tells the two apart. find_attr and next_item report absence with an invalid
 * object, which their callers have to test for.
 */
#include "binding/call.h"
#include "binding/access.h"

#include "binding/function_object.h"
#include "binding/services.h"

#include <memory>

namespace tarnel::binding {

void throw_pending() {
    // nb::python_error takes over the error that is set and needs one to exist, so a failure that
    // set none gets a SystemError.
    if (!PyErr_Occurred())
        PyErr_SetString(PyExc_SystemError, "a C API call failed without setting an error");
    throw nb::python_error();
}

namespace {

// Room for a vectorcall: one free slot in front (PY_VECTORCALL_ARGUMENTS_OFFSET) and the
// arguments; small calls stay on the stack.
class Stack {
  public:
    // Nine arguments plus the free slot fill small_; a tenth moves the call to the heap. For small
    // calls data_ points into the object itself, so a Stack has to stay where it was built.
    explicit Stack(size_t n) : data_(n + 1 <= std::size(small_) ? small_ : nullptr) {
        if (!data_) {
            heap_.reset(new PyObject*[n + 1]);
            data_ = heap_.get();
        }
    }
    // Skips the free slot, which the callee may overwrite for the length of the call, as the
    // offset flag permits.
    PyObject** args() { return data_ + 1; }
    PyObject** with_self() { return data_; }

  private:
    PyObject* small_[10];
    std::unique_ptr<PyObject*[]> heap_;
    PyObject** data_;
};

// Writes borrowed pointers without checking for room: the caller sizes the Stack from the same
// lists.
size_t fill(PyObject** out, std::initializer_list<nb::handle> args) {
    size_t n = 0;
    for (nb::handle a : args)
        out[n++] = a.ptr();
    return n;
}

// The names come in the order of the list, which has to be the order in which the caller places
// the values. PyTuple_SET_ITEM steals a reference, hence the new one for each name.
nb::object keyword_names(std::initializer_list<Keyword> keywords) {
    nb::object names = checked(PyTuple_New(static_cast<Py_ssize_t>(keywords.size())));
    Py_ssize_t k = 0;
    for (const Keyword& kw : keywords)
        PyTuple_SET_ITEM(names.ptr(), k++, Py_NewRef(kw.name.ptr()));
    return names;
}

// From 3.14 on the interpreter also tells the size of an exact list, tuple or dict.
[[noreturn]] void too_many_values(PyObject* o, Py_ssize_t n) {
#if PY_VERSION_HEX >= 0x030E0000
    // A dict is not a variable-size object, so its count comes from PyDict_GET_SIZE and not from
    // Py_SIZE.
    if (PyList_CheckExact(o) || PyTuple_CheckExact(o) || PyDict_CheckExact(o))
        raise_format(PyExc_ValueError, "too many values to unpack (expected %zd, got %zd)", n,
                     PyDict_CheckExact(o) ? PyDict_GET_SIZE(o) : Py_SIZE(o));
#endif
    raise_format(PyExc_ValueError, "too many values to unpack (expected %zd)", n);
}

} // namespace

nb::object call(nb::handle f, std::initializer_list<nb::handle> args) {
    Stack stack(args.size());
    const size_t n = fill(stack.args(), args);
    return checked(
        PyObject_Vectorcall(f.ptr(), stack.args(), n | PY_VECTORCALL_ARGUMENTS_OFFSET, nullptr));
}

nb::object call_kw(nb::handle f, std::initializer_list<nb::handle> args,
                   std::initializer_list<Keyword> keywords) {
    Stack stack(args.size() + keywords.size());
    const size_t n = fill(stack.args(), args);
    // n stays the positional count while k runs on. With two arguments and one keyword, n is 2 and
    // slot 2 holds the keyword's value, which the callee matches to names[0].
    size_t k = n;
    for (const Keyword& kw : keywords)
        stack.args()[k++] = kw.value.ptr();
    nb::object names = keyword_names(keywords);
    return checked(PyObject_Vectorcall(f.ptr(), stack.args(), n | PY_VECTORCALL_ARGUMENTS_OFFSET,
                                       names.ptr()));
}

nb::object call_method(nb::handle obj, Name& name, std::initializer_list<nb::handle> args) {
    Stack stack(args.size() + 1);
    // The object travels as argument 0 and is counted in n, so two arguments give n = 3. This lets
    // the interpreter call a plain method without creating a bound method object.
    stack.args()[0] = obj.ptr();
    const size_t n = 1 + fill(stack.args() + 1, args);
    return checked(PyObject_VectorcallMethod(name.ptr(), stack.args(),
                                             n | PY_VECTORCALL_ARGUMENTS_OFFSET, nullptr));
}

nb::object call_method_kw(nb::handle obj, Name& name, std::initializer_list<nb::handle> args,
                          std::initializer_list<Keyword> keywords) {
    Stack stack(args.size() + keywords.size() + 1);
    stack.args()[0] = obj.ptr();
    const size_t n = 1 + fill(stack.args() + 1, args);
    size_t k = n;
    for (const Keyword& kw : keywords)
        stack.args()[k++] = kw.value.ptr();
    nb::object names = keyword_names(keywords);
    return checked(PyObject_VectorcallMethod(name.ptr(), stack.args(),
                                             n | PY_VECTORCALL_ARGUMENTS_OFFSET, names.ptr()));
}

nb::object call_star(nb::handle f, nb::handle args, nb::handle kwargs) {
    // Anything but an exact tuple is copied into one first, which can run the iterable's own code
    // and raise before `f` is called.
    nb::object tuple = PyTuple_CheckExact(args.ptr()) ? nb::borrow(args) : to_tuple(args);
    if (kwargs.is_valid())
        return checked(call_by_dict(f.ptr(), tuple.ptr(), kwargs.ptr()));
    return checked(PyObject_Call(f.ptr(), tuple.ptr(), nullptr));
}

nb::object getattr(nb::handle obj, Name& name) {
    return checked(get_attribute(obj.ptr(), name.ptr()));
}

void setattr(nb::handle obj, Name& name, nb::handle value) {
    setattr_interned(obj, name.ptr(), value);
}

nb::object find_attr(nb::handle obj, Name& name) {
    PyObject* value = nullptr;
    checked_status(lookup_attr(obj.ptr(), name.ptr(), &value));
    // A missing attribute leaves value null with a status that is not negative, and stealing null
    // gives the invalid object.
    return nb::steal(value);
}

nb::object super_attr(nb::handle cls, nb::handle self, Name& name) {
    // There is no free slot in front of this array, so the call passes a plain 2 without the
    // offset flag.
    PyObject* args[2] = {cls.ptr(), self.ptr()};
    nb::object sup =
        checked(PyObject_Vectorcall(reinterpret_cast<PyObject*>(&PySuper_Type), args, 2, nullptr));
    return getattr(sup, name);
}

bool truth(nb::handle obj) {
    return checked_status(PyObject_IsTrue(obj.ptr())) != 0;
}

bool eq(nb::handle a, nb::handle b) {
    return compare(a, b, Py_EQ);
}

bool compare(nb::handle a, nb::handle b, int op) {
    return checked_status(PyObject_RichCompareBool(a.ptr(), b.ptr(), op)) != 0;
}

nb::object rich_compare(nb::handle a, nb::handle b, int op) {
    return checked(PyObject_RichCompare(a.ptr(), b.ptr(), op));
}

bool is_instance(nb::handle obj, nb::handle cls) {
    return checked_status(PyObject_IsInstance(obj.ptr(), cls.ptr())) != 0;
}

double to_double(nb::handle obj) {
    const double d = PyFloat_AsDouble(obj.ptr());
    // -1.0 is both the failure value and a legitimate result, so the error indicator decides.
    if (d == -1.0 && PyErr_Occurred())
        throw_pending();
    return d;
}

Py_ssize_t to_index(nb::handle obj) {
    // Naming OverflowError makes an integer outside Py_ssize_t raise; with a null there it would
    // be clipped to the nearest bound. A float is a TypeError, as it has no __index__.
    const Py_ssize_t i = PyNumber_AsSsize_t(obj.ptr(), PyExc_OverflowError);
    if (i == -1 && PyErr_Occurred())
        throw_pending();
    return i;
}

nb::object add(nb::handle a, nb::handle b) {
    return checked(PyNumber_Add(a.ptr(), b.ptr()));
}
nb::object subtract(nb::handle a, nb::handle b) {
    return checked(PyNumber_Subtract(a.ptr(), b.ptr()));
}
nb::object multiply(nb::handle a, nb::handle b) {
    return checked(PyNumber_Multiply(a.ptr(), b.ptr()));
}
nb::object multiply_by(nb::handle a, double factor) {
    PyObject* o = a.ptr();
    // Exact types only: a subclass of float or int may define its own __mul__, which the general
    // multiply at the end respects.
    if (PyFloat_CheckExact(o))
        return make_float(PyFloat_AS_DOUBLE(o) * factor);
    if (PyLong_CheckExact(o)) {
        const double value = PyLong_AsDouble(o); // OverflowError as int * float raises it
        if (value == -1.0 && PyErr_Occurred())
            throw_pending();
        return make_float(value * factor);
    }
    return multiply(a, make_float(factor));
}
nb::object true_divide(nb::handle a, nb::handle b) {
    return checked(PyNumber_TrueDivide(a.ptr(), b.ptr()));
}
nb::object negative(nb::handle a) {
    return checked(PyNumber_Negative(a.ptr()));
}

void unpack(nb::handle obj, nb::object* out, Py_ssize_t n) {
    PyObject* o = obj.ptr();
    // A subclass may override __iter__, so just exact tuples and lists are read directly. Here the
    // size is checked before anything is written, and `out` stays untouched on an error.
    if (PyTuple_CheckExact(o) || PyList_CheckExact(o)) {
        const Py_ssize_t size = PySequence_Fast_GET_SIZE(o);
        if (size < n)
            raise_format(PyExc_ValueError, "not enough values to unpack (expected %zd, got %zd)", n,
                         size);
        if (size > n)
            too_many_values(o, n);
        for (Py_ssize_t i = 0; i < n; ++i)
            out[i] = nb::borrow(PySequence_Fast_GET_ITEM(o, i));
        return;
    }
    PyObject* it = PyObject_GetIter(o);
    if (!it) {
        // The message is replaced just for a type that offers no iteration at all. A TypeError
        // raised inside an object's own __iter__ passes through unchanged.
        if (PyErr_ExceptionMatches(PyExc_TypeError) && !Py_TYPE(o)->tp_iter &&
            !PySequence_Check(o)) {
            PyErr_Clear();
            raise_format(PyExc_TypeError, "cannot unpack non-iterable %.200s object",
                         Py_TYPE(o)->tp_name);
        }
        throw_pending();
    }
    nb::object iterator = nb::steal(it);
    // `out` is filled as items arrive, so an iterator that ends early leaves it partly written:
    // with n = 3 and two items, the error says "expected 3, got 2".
    for (Py_ssize_t i = 0; i < n; ++i) {
        nb::object value = next_item(iterator);
        if (!value.is_valid())
            raise_format(PyExc_ValueError, "not enough values to unpack (expected %zd, got %zd)", n,
                         i);
        out[i] = std::move(value);
    }
    // Pulls one item beyond n to detect an excess, so even an endless iterator ends in the error
    // after n + 1 items.
    if (next_item(iterator).is_valid())
        too_many_values(o, n);
}

nb::object item(nb::handle obj, Py_ssize_t i) {
    // A dict is no sequence, so for it `i` becomes an int key. For a sequence that has a length, a
    // negative `i` counts from the end.
    if (PySequence_Check(obj.ptr()))
        return checked(PySequence_GetItem(obj.ptr(), i));
    nb::object key = checked(PyLong_FromSsize_t(i));
    return get_item(obj, key);
}

nb::object get_item(nb::handle obj, nb::handle key) {
    return checked(PyObject_GetItem(obj.ptr(), key.ptr()));
}

nb::dict new_dict(std::initializer_list<Keyword> entries) {
    // release and steal hand the single reference from the object to the nb::dict without touching
    // the count.
    nb::dict out = nb::steal<nb::dict>(
        checked(presized_dict(static_cast<Py_ssize_t>(entries.size()))).release());
    // If a name occurs twice, the later value wins and the key keeps its first position.
    for (const Keyword& entry : entries)
        checked_status(PyDict_SetItem(out.ptr(), entry.name.ptr(), entry.value.ptr()));
    return out;
}

void set_item(nb::handle obj, nb::handle key, nb::handle value) {
    checked_status(PyObject_SetItem(obj.ptr(), key.ptr(), value.ptr()));
}

nb::object slice(nb::handle start, nb::handle stop) {
    return checked(PySlice_New(start.ptr(), stop.ptr(), nullptr));
}

int list_index(nb::handle index, int count) {
    // Accepts bool and other int subclasses, so True selects item 1.
    if (!PyLong_Check(index.ptr()))
        raise_format(PyExc_TypeError, "list indices must be integers, not %.200s",
                     Py_TYPE(index.ptr())->tp_name);
    int overflow = 0;
    // On overflow the result is -1 with no error set, so a huge int passes the next test and ends
    // as an IndexError, not an OverflowError.
    const long i = PyLong_AsLongAndOverflow(index.ptr(), &overflow);
    if (i == -1 && PyErr_Occurred())
        throw_pending();
    // Negative indices do not wrap around: with count 3, -1 is out of range. Passing this test
    // also makes the cast to int lossless.
    if (overflow || i < 0 || i >= count)
        raise(nb::handle(PyExc_IndexError), "list index out of range");
    return static_cast<int>(i);
}

Py_ssize_t length(nb::handle obj) {
    const Py_ssize_t n = PyObject_Length(obj.ptr());
    if (n < 0)
        throw_pending();
    return n;
}

nb::object to_tuple(nb::handle obj) {
    return checked(PySequence_Tuple(obj.ptr()));
}
nb::object to_list(nb::handle obj) {
    return checked(PySequence_List(obj.ptr()));
}
nb::object iterate(nb::handle obj) {
    return checked(PyObject_GetIter(obj.ptr()));
}

nb::object next_item(nb::handle iterator) {
    // PyIter_Next clears StopIteration itself, so null without an error is the normal end and
    // becomes the invalid object.
    PyObject* value = PyIter_Next(iterator.ptr());
    if (!value && PyErr_Occurred())
        throw_pending();
    return nb::steal(value);
}

nb::object abstract_body(Call&) {
    raise(nb::handle(PyExc_NotImplementedError));
}

bool contains(nb::handle container, nb::handle item) {
    return checked_status(PySequence_Contains(container.ptr(), item.ptr())) != 0;
}

} // namespace tarnel::binding
