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
    return call(lookup(c, Own::Point), {make_float(x), make_float(y), make_float(z)});
}

nb::object new_vector(Call& c, const Vec3& v) {
    return call(lookup(c, Own::Vector), {make_float(v.x), make_float(v.y), make_float(v.z)});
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
    return getattr(c.self(), *xyz[list_index(c[1], 3)]);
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
