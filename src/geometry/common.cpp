#include "common.h"

#include "arrays.h"

#include <cerrno>
#include <vector>

namespace tarnel::geometry {

namespace {

// The objects the module bound, kept for identity tests only (private module state).
PyObject* own_objects[static_cast<int>(Own::count)] = {};

Name own_names[] = {
    Name{"Vector"},
    Name{"Point"},
    Name{"Line"},
    Name{"TransformableObject"},
    Name{"Material"},
    Name{"translation_matrix"},
    Name{"scaling_matrix"},
    Name{"rotation_matrix"},
    Name{"reflection_matrix"},
    Name{"unit_vector"},
    Name{"find_overlap"},
    Name{"get_line_function_parameters"},
    Name{"line_is_vertical"},
    Name{"line_is_horizontal"},
    Name{"_between_bounds"},
    Name{"calculate_intersection_extended_line_with_x"},
    Name{"calculate_intersection_extended_line_with_y"},
    Name{"calculate_intersection_extended_lines"},
    Name{"calculate_intersection_bounded_line_extended_line"},
};
static_assert(std::size(own_names) == static_cast<size_t>(Own::count));

} // namespace

void set_own(Own which, nb::handle obj) {
    PyObject*& slot = own_objects[static_cast<int>(which)];
    Py_XSETREF(slot, Py_NewRef(obj.ptr()));
}

PyObject* own_object(Own which) {
    return own_objects[static_cast<int>(which)];
}

nb::object lookup(Call& c, Own which) {
    return c.global(own_names[static_cast<int>(which)]);
}

bool own(Call& c, std::initializer_list<Own> which) {
    for (Own w : which) {
        const int i = static_cast<int>(w);
        if (c.find_global(own_names[i]).ptr() != own_objects[i])
            return false;
    }
    return true;
}

nb::object finish(ClassBuilder& cls, Own which) {
    nb::object obj = cls.finish_and_bind();
    set_own(which, obj);
    return obj;
}

nb::object function(Module& m, const FunctionDef& def, Own which) {
    nb::object f = m.function(def);
    set_own(which, f);
    return f;
}

nb::object call(nb::handle f, std::initializer_list<nb::handle> args) {
    PyObject* stack[8];
    size_t n = 0;
    for (nb::handle a : args)
        stack[n++] = a.ptr();
    PyObject* r = PyObject_Vectorcall(f.ptr(), stack, n, nullptr);
    if (!r)
        throw nb::python_error();
    return nb::steal(r);
}

nb::object call_kw(nb::handle f, std::initializer_list<nb::handle> args,
                   std::initializer_list<std::pair<Name*, nb::handle>> kwargs) {
    PyObject* stack[12];
    size_t n = 0;
    for (nb::handle a : args)
        stack[n++] = a.ptr();
    nb::object kwnames = nb::steal(PyTuple_New(static_cast<Py_ssize_t>(kwargs.size())));
    Py_ssize_t k = 0;
    for (const auto& [name, value] : kwargs) {
        PyTuple_SET_ITEM(kwnames.ptr(), k++, Py_NewRef(name->ptr()));
        stack[n++] = value.ptr();
    }
    PyObject* r = PyObject_Vectorcall(f.ptr(), stack, n - kwargs.size(), kwnames.ptr());
    if (!r)
        throw nb::python_error();
    return nb::steal(r);
}

nb::object call_method(nb::handle obj, Name& name, std::initializer_list<nb::handle> args) {
    PyObject* stack[8];
    size_t n = 0;
    stack[n++] = obj.ptr();
    for (nb::handle a : args)
        stack[n++] = a.ptr();
    PyObject* r =
        PyObject_VectorcallMethod(name.ptr(), stack, n | PY_VECTORCALL_ARGUMENTS_OFFSET, nullptr);
    if (!r)
        throw nb::python_error();
    return nb::steal(r);
}

nb::object getattr(nb::handle obj, Name& name) {
    PyObject* r = PyObject_GetAttr(obj.ptr(), name.ptr());
    if (!r)
        throw nb::python_error();
    return nb::steal(r);
}

void setattr(nb::handle obj, Name& name, nb::handle value) {
    if (PyObject_SetAttr(obj.ptr(), name.ptr(), value.ptr()) < 0)
        throw nb::python_error();
}

nb::object super_attr(PyObject* cls, nb::handle self, Name& name) {
    PyObject* sup = PyObject_CallFunctionObjArgs(reinterpret_cast<PyObject*>(&PySuper_Type), cls,
                                                 self.ptr(), nullptr);
    if (!sup)
        throw nb::python_error();
    nb::object holder = nb::steal(sup);
    return getattr(holder, name);
}

bool truth(nb::handle obj) {
    int r = PyObject_IsTrue(obj.ptr());
    if (r < 0)
        throw nb::python_error();
    return r != 0;
}

double to_double(nb::handle obj) {
    double d = PyFloat_AsDouble(obj.ptr());
    if (d == -1.0 && PyErr_Occurred())
        throw nb::python_error();
    return d;
}

bool is_instance(nb::handle obj, nb::handle cls) {
    int r = PyObject_IsInstance(obj.ptr(), cls.ptr());
    if (r < 0)
        throw nb::python_error();
    return r != 0;
}

bool eq(nb::handle a, nb::handle b) {
    int r = PyObject_RichCompareBool(a.ptr(), b.ptr(), Py_EQ);
    if (r < 0)
        throw nb::python_error();
    return r != 0;
}

void raise_fault(Fault fault) {
    switch (fault) {
    case Fault::ZeroDivision:
        raise(nb::handle(PyExc_ZeroDivisionError), "float division by zero");
    case Fault::NullVector:
        // As Vector.normalize raises it: while the division error is handled.
        try {
            raise(nb::handle(PyExc_ZeroDivisionError), "float division by zero");
        } catch (nb::python_error& e) {
            raise_in_handler(e.value(), PyExc_ValueError, "Null vector can't be normalized");
        }
    case Fault::Overflow:
        // The float power's report: the errno text of ERANGE.
        errno = ERANGE;
        PyErr_SetFromErrno(PyExc_OverflowError);
        throw nb::python_error();
    case Fault::Unequal:
        raise(nb::handle(PyExc_ValueError));
    case Fault::None:
        break;
    }
    raise(nb::handle(PyExc_SystemError), "no fault to raise");
}

Tol tolerances(Call& c) {
    return {to_double(c.global(names::rtol)), to_double(c.global(names::atol))};
}

bool fast_tolerances(Call& c, Tol& tol) {
    nb::handle r = c.find_global(names::rtol), a = c.find_global(names::atol);
    if (!r.is_valid() || !a.is_valid() || !PyFloat_CheckExact(r.ptr()) ||
        !PyFloat_CheckExact(a.ptr()))
        return false;
    tol = {PyFloat_AS_DOUBLE(r.ptr()), PyFloat_AS_DOUBLE(a.ptr())};
    return tol.rtol >= 0.0 && tol.atol >= 0.0;
}

nb::object new_point(Call& c, double x, double y, double z) {
    return call(lookup(c, Own::Point), {fl(x), fl(y), fl(z)});
}

nb::object new_vector(Call& c, const Vec3& v) {
    return call(lookup(c, Own::Vector), {fl(v.x), fl(v.y), fl(v.z)});
}

namespace {

bool read_float_attr(nb::handle obj, Name& name, double& out) {
    PyObject* v = PyObject_GetAttr(obj.ptr(), name.ptr());
    if (!v) {
        PyErr_Clear();
        return false;
    }
    const bool ok = PyFloat_CheckExact(v);
    if (ok)
        out = PyFloat_AS_DOUBLE(v);
    Py_DECREF(v);
    return ok;
}

} // namespace

bool read_point(nb::handle p, Vec3& out) {
    return Py_TYPE(p.ptr()) == reinterpret_cast<PyTypeObject*>(own_object(Own::Point)) &&
           read_float_attr(p, names::_x, out.x) && read_float_attr(p, names::_y, out.y) &&
           read_float_attr(p, names::_z, out.z);
}

bool read_seg(nb::handle line, Seg& out) {
    if (Py_TYPE(line.ptr()) != reinterpret_cast<PyTypeObject*>(own_object(Own::Line)))
        return false;
    nb::object attrs[3];
    Name* const wanted[3] = {&names::transformation, &names::orig_start, &names::orig_end};
    for (int i = 0; i < 3; ++i) {
        attrs[i] = nb::steal(PyObject_GetAttr(line.ptr(), wanted[i]->ptr()));
        if (!attrs[i].is_valid()) {
            PyErr_Clear();
            return false;
        }
    }
    const nb::object &t = attrs[0], &ps = attrs[1], &pe = attrs[2];
    Vec3 stored[2], placed[2];
    if (!read_point(ps, stored[0]) || !read_point(pe, stored[1]) ||
        !arrays::place(t, stored, placed, 2))
        return false;
    out.s = placed[0];
    out.e = placed[1];
    return true;
}

namespace {

// Reads the listed attributes when the first item is requested, then yields them in order.
class AttrIterator : public IteratorState {
  public:
    AttrIterator(nb::handle obj, std::initializer_list<Name*> attrs)
        : obj_(nb::borrow(obj)), attrs_(attrs) {}

    nb::object next() override {
        if (!read_) {
            for (Name* a : attrs_)
                items_.push_back(getattr(obj_, *a));
            obj_.reset();
            read_ = true;
        }
        if (index_ < items_.size())
            return items_[index_++];
        return {};
    }
    void close() override {
        obj_.reset();
        items_.clear();
    }

  private:
    nb::object obj_;
    std::vector<Name*> attrs_;
    std::vector<nb::object> items_;
    size_t index_ = 0;
    bool read_ = false;
};

} // namespace

nb::object attr_iterator(nb::handle obj, std::initializer_list<Name*> attrs) {
    return make_iterator(std::make_unique<AttrIterator>(obj, attrs));
}

nb::object xyz_item(Call& c) {
    static Name* const xyz[3] = {&names::x, &names::y, &names::z};
    return getattr(c.self(), *xyz[item_index(c[1], 3)]);
}

nb::object xyz_iter(Call& c) {
    return attr_iterator(c.self(), {&names::x, &names::y, &names::z});
}

nb::object tolerant_equals(Call& c, Own cls, Name* const (&attrs)[3]) {
    nb::handle self = c.self(), other = c[1];
    if (!is_instance(other, lookup(c, cls)))
        return nb::borrow(Py_NotImplemented);
    const Tol tol = tolerances(c);
    for (Name* n : attrs)
        if (!isclose(to_double(getattr(self, *n)), to_double(getattr(other, *n)), tol.rtol,
                     tol.atol))
            return nb::bool_(false);
    return nb::bool_(true);
}

bool read_numbers(nb::handle seq, double* out, Py_ssize_t n) {
    PyObject* o = seq.ptr();
    if (!PyTuple_CheckExact(o) && !PyList_CheckExact(o))
        return false;
    if (PySequence_Fast_GET_SIZE(o) != n)
        return false;
    PyObject** items = PySequence_Fast_ITEMS(o);
    for (Py_ssize_t i = 0; i < n; ++i) {
        PyObject* v = items[i];
        if (PyFloat_CheckExact(v)) {
            out[i] = PyFloat_AS_DOUBLE(v);
        } else if (PyLong_CheckExact(v)) {
            // Integers up to 2**53 convert exactly, as numpy and the float conversion do.
            int overflow = 0;
            long long l = PyLong_AsLongLongAndOverflow(v, &overflow);
            if (overflow || l > (1LL << 53) || l < -(1LL << 53))
                return false;
            out[i] = static_cast<double>(l);
        } else {
            return false;
        }
    }
    return true;
}

void unpack(nb::handle obj, nb::object* out, Py_ssize_t n) {
    PyObject* o = obj.ptr();
    if (PyTuple_CheckExact(o) || PyList_CheckExact(o)) {
        const Py_ssize_t size = PySequence_Fast_GET_SIZE(o);
        if (size < n)
            raise_format(PyExc_ValueError, "not enough values to unpack (expected %zd, got %zd)", n,
                         size);
        if (size > n)
            raise_format(PyExc_ValueError, "too many values to unpack (expected %zd)", n);
        for (Py_ssize_t i = 0; i < n; ++i)
            out[i] = nb::borrow(PySequence_Fast_GET_ITEM(o, i));
        return;
    }
    PyObject* it = PyObject_GetIter(o);
    if (!it) {
        if (PyErr_ExceptionMatches(PyExc_TypeError) && !Py_TYPE(o)->tp_iter &&
            !PySequence_Check(o)) {
            PyErr_Clear();
            raise_format(PyExc_TypeError, "cannot unpack non-iterable %.200s object",
                         Py_TYPE(o)->tp_name);
        }
        throw nb::python_error();
    }
    nb::object iterator = nb::steal(it);
    for (Py_ssize_t i = 0; i < n; ++i) {
        PyObject* item = PyIter_Next(it);
        if (!item) {
            if (PyErr_Occurred())
                throw nb::python_error();
            raise_format(PyExc_ValueError, "not enough values to unpack (expected %zd, got %zd)", n,
                         i);
        }
        out[i] = nb::steal(item);
    }
    PyObject* extra = PyIter_Next(it);
    if (extra) {
        Py_DECREF(extra);
        raise_format(PyExc_ValueError, "too many values to unpack (expected %zd)", n);
    }
    if (PyErr_Occurred())
        throw nb::python_error();
}

int item_index(nb::handle index, int count) {
    if (!PyLong_Check(index.ptr()))
        raise_format(PyExc_TypeError, "list indices must be integers, not %.200s",
                     Py_TYPE(index.ptr())->tp_name);
    int overflow = 0;
    const long i = PyLong_AsLongAndOverflow(index.ptr(), &overflow);
    if (i == -1 && PyErr_Occurred())
        throw nb::python_error();
    if (overflow || i < 0 || i >= count)
        raise(nb::handle(PyExc_IndexError), "list index out of range");
    return static_cast<int>(i);
}

nb::object point_from(Call& c, nb::handle obj) {
    Vec3 p;
    if (read_point(obj, p))
        return new_point(c, p.x, p.y, p.z);
    nb::object cls = lookup(c, Own::Point);
    nb::object args =
        PyTuple_CheckExact(obj.ptr()) ? nb::borrow(obj) : nb::steal(PySequence_Tuple(obj.ptr()));
    if (!args.is_valid())
        throw nb::python_error();
    PyObject* r = PyObject_Call(cls.ptr(), args.ptr(), nullptr);
    if (!r)
        throw nb::python_error();
    return nb::steal(r);
}

namespace {
nb::object constant(Call& c) {
    return nb::borrow(c.data());
}
} // namespace

FunctionDef label(const char* text) {
    return {"_name", constant, {self_()}, Ann::str(), nullptr, nb::str(text)};
}

nb::object not_implemented(Call& c) {
    nb::object qualname = nb::steal(PyObject_GetAttrString(c.function().ptr(), "__qualname__"));
    if (!qualname.is_valid())
        throw nb::python_error();
    raise(nb::handle(PyExc_NotImplementedError), to_string(qualname) + " is not implemented yet");
}

} // namespace tarnel::geometry
