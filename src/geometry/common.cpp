/*
 * Holds the helpers shared by the geometry classes: registering and finding module objects,
 * raising faults as Python errors, and reading points into plain doubles. The readers accept exact
 * types only and report false for anything else, after which helpers such as placed_point and
 * point_from repeat the work through ordinary Python attribute access and calls. The type checks
 * compare against objects kept in the module state, so finish has to register a class before its
 * instances can take the quick route.
 */
#include "common.h"
#include "binding/instance.h"
#include "binding/record.h"

#include "arrays.h"

#include <cerrno>
#include <vector>

namespace tarnel::geometry {

namespace {

// The module names of the named slots, in slot order.
Name own_names[] = {
    Name{"Vector"},
    Name{"Point"},
    Name{"Line"},
    Name{"TransformableObject"},
    Name{"Material"},
    Name{"Group"},
    Name{"Revolve"},
    Name{"LineRevolve"},
    Name{"Arc"},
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
    Name{"Triangle"},
    Name{"cartesian_to_spherical"},
    Name{"spherical_to_cartesian"},
    Name{"Polyline"},
    Name{"Polygon"},
    Name{"TriangleAssembly"},
    Name{"circumference_is_clockwise"},
    Name{"point_is_on_bounded_line"},
    Name{"calculate_intersection_bounded_lines"},
    Name{"_current_next"},
    Name{"ArcRevolve"},
    Name{"surface_area_dome"},
    Name{"Sphere"},
    Name{"Cone"},
    Name{"Torus"},
    Name{"Extrusion"},
    Name{"RectangularExtrusion"},
    Name{"SquareBeam"},
    Name{"CircularExtrusion"},
    Name{"CartesianAxes"},
    Name{"Pattern"},
    Name{"_Mesh"},
    Name{"_MeshAssembly"},
    Name{"ArcExtrusion"},
    Name{"LinearPattern"},
    Name{"BidirectionalPattern"},
};
// own_name indexes this table by enum value. The check catches a missing or extra entry but not
// two swapped ones, so a new name must go in at the position of its enum value.
static_assert(std::size(own_names) == static_cast<size_t>(Own::transformable_init));

Name& own_name(Own which) {
    return own_names[static_cast<int>(which)];
}

} // namespace

// Goes through the module's global name, whereas state().object(which) gives the object kept at
// registration. Type checks in this code use the kept object, and construction uses the name.
nb::object lookup(Call& c, Own which) {
    return c.global(own_name(which));
}

nb::object finish(ClassBuilder& cls, Own which) {
    nb::object obj = cls.finish_and_bind();
    // Keeps the finished class together with its name, so that both the slot and the name lead to
    // it.
    cls.module().state().keep(which, obj, &own_name(which));
    return obj;
}

nb::object finish(Module& m, const record::RecordTable& table, Own which) {
    nb::object obj = make_record(m, table);
    m.state().keep(which, obj, &own_name(which));
    return obj;
}

nb::object function(Module& m, const FunctionDef& def, Own which) {
    return m.own_function(def, which, own_name(which));
}

namespace {

// The interpreter's own error for a float divided by zero, whose text differs between versions.
[[noreturn]] void raise_float_division() {
    // The division itself sets the Python error and returns null, which Py_XDECREF accepts.
    // throw_pending then turns the pending error into a C++ exception.
    nb::object one = nb::float_(1.0), zero = nb::float_(0.0);
    Py_XDECREF(PyNumber_TrueDivide(one.ptr(), zero.ptr()));
    throw_pending();
}

} // namespace

void raise_fault(Fault fault) {
    switch (fault) {
    case Fault::ZeroDivision:
        raise_float_division();
    case Fault::NullVector:
        // As Vector.normalize raises it: while the division error is handled.
        try {
            // Thrown only to be caught at once, so that the ValueError can be raised with the
            // division error as the one being handled.
            raise_float_division();
        } catch (nb::python_error& e) {
            raise_in_handler(e.value(), PyExc_ValueError, "Null vector can't be normalized");
        }
    case Fault::Overflow:
        // The float power's report: the errno text of ERANGE.
        errno = ERANGE;
        PyErr_SetFromErrno(PyExc_OverflowError);
        throw_pending();
    case Fault::Unequal:
        raise(nb::handle(PyExc_ValueError));
    // Having no fault is a caller's mistake and ends in the SystemError below. The other cases
    // leave by an exception, which is why they need no break.
    case Fault::None:
        break;
    }
    raise(nb::handle(PyExc_SystemError), "no fault to raise");
}

// Both values are read from the module globals on each call, so a changed rtol or atol applies
// from the next comparison.
Tol tolerances(Call& c) {
    return {to_double(c.global(names::rtol)), to_double(c.global(names::atol))};
}

// Reads the tolerances without raising for a missing or unusual value. Only exact floats pass; an
// int or a float subclass gives false.
bool fast_tolerances(Call& c, Tol& tol) {
    nb::handle r = c.find_global(names::rtol), a = c.find_global(names::atol);
    if (!r.is_valid() || !a.is_valid() || !PyFloat_CheckExact(r.ptr()) ||
        !PyFloat_CheckExact(a.ptr()))
        return false;
    tol = {PyFloat_AS_DOUBLE(r.ptr()), PyFloat_AS_DOUBLE(a.ptr())};
    // The comparisons are also false for NaN. tol has already been written by then, so its content
    // counts only when the result is true.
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
        // The error is cleared so that false never leaves a Python exception pending; the caller
        // goes on to another route.
        PyErr_Clear();
        return false;
    }
    // A float subclass or an int is refused, since the slower Python route may treat it
    // differently.
    const bool ok = PyFloat_CheckExact(v);
    if (ok)
        out = PyFloat_AS_DOUBLE(v);
    Py_DECREF(v);
    return ok;
}

} // namespace

// The type must be Point itself, because a subclass could define its coordinates differently. On
// false, out may hold some of the coordinates already.
bool read_point(Call& c, nb::handle p, Vec3& out) {
    return type_of(p).ptr() == c.state().object(Own::Point) &&
           read_float_attr(p, names::_x, out.x) && read_float_attr(p, names::_y, out.y) &&
           read_float_attr(p, names::_z, out.z);
}

namespace {

// The module's own Point at the class version whose x, y and z were found to be the stored
// properties of _x, _y and _z, and where those sit in its instances.
struct CoordinateReads : ModuleState::Native {
    TypeStamp checked;
    AttributeSlot slots[3];
};

bool reads_stored(nb::handle cls, Name& property, Name& attribute) {
    // PyUnicode_Compare expects strings, so the type is tested first, and a property without a
    // stored attribute gives null and so false.
    PyObject* stored = record::stored_attribute(cls, property);
    return stored && PyUnicode_Check(stored) && PyUnicode_Compare(stored, attribute.ptr()) == 0;
}

} // namespace

bool stored_coordinates(Call& c, nb::handle p, PyObject* out[3]) {
    PyObject* cls = c.state().object(Own::Point);
    PyTypeObject* tp = Py_TYPE(p.ptr());
    if (reinterpret_cast<PyObject*>(tp) != cls)
        return false;
    auto& reads = c.state().native<CoordinateReads>();
    // The three properties are examined again only when the stamp no longer holds for the class.
    // The stamp is taken last, after all three have matched, so a redefined x, y or z is not
    // recorded as stored.
    if (!reads.checked.holds(tp)) {
        if (!reads_stored(cls, names::x, names::_x) || !reads_stored(cls, names::y, names::_y) ||
            !reads_stored(cls, names::z, names::_z) || !reads.checked.take(tp))
            return false;
    }
    Name* attributes[3] = {&names::_x, &names::_y, &names::_z};
    // The pointers are borrowed references, so a caller that keeps one must take its own
    // reference, as point_coordinates does.
    for (int i = 0; i < 3; ++i)
        if (!(out[i] = direct_get(p.ptr(), attributes[i]->ptr(), reads.slots[i])))
            return false;
    return true;
}

// Gives the first count coordinates as Python objects, with count at most 3; a count of 2 gives x
// and y. Either all of them come from the stored attributes or all are read through the
// properties.
void point_coordinates(Call& c, nb::handle p, nb::object* out, int count) {
    PyObject* held[3];
    const bool stored = stored_coordinates(c, p, held);
    Name* properties[3] = {&names::x, &names::y, &names::z};
    for (int axis = 0; axis < count; ++axis)
        out[axis] = stored ? nb::borrow(held[axis]) : getattr(p, *properties[axis]);
}

// seq must be a list or tuple, as the PySequence_Fast macros require, and out needs room for all
// its items.
bool read_points(Call& c, PyObject* seq, Vec3* out) {
    nb::handle cls = c.state().object(Own::Point);
    const AttributeReader read(cls, {&names::_x, &names::_y, &names::_z});
    const bool list = PyList_CheckExact(seq);
    const Py_ssize_t count = PySequence_Fast_GET_SIZE(seq);
    PyObject** items = PySequence_Fast_ITEMS(seq);
    for (Py_ssize_t i = 0; i < count; ++i) {
        if (list)
            read.prefetch(seq, i);
        nb::handle p = items[i];
        // A coordinate that is absent or not an exact float sends this one item to read_point. If
        // that fails too, the whole read ends with false, leaving the earlier items in out.
        PyObject *x = read.peek(p, 0), *y = read.peek(p, 1), *z = read.peek(p, 2);
        if (x && y && z && PyFloat_CheckExact(x) && PyFloat_CheckExact(y) && PyFloat_CheckExact(z))
            out[i] = {PyFloat_AS_DOUBLE(x), PyFloat_AS_DOUBLE(y), PyFloat_AS_DOUBLE(z)};
        else if (!read_point(c, p, out[i]))
            return false;
    }
    return true;
}

namespace {

// The attribute, or an invalid object when reading it fails for any reason.
nb::object try_getattr(nb::handle obj, Name& name) {
    nb::object value = nb::steal(PyObject_GetAttr(obj.ptr(), name.ptr()));
    if (!value.is_valid())
        PyErr_Clear();
    return value;
}

} // namespace

// Reads the transformation and the named points of an exact cls instance, then places them
// together. At most three names are allowed, the size of the local arrays. The points are all read
// before place is called, so a failed read leaves out untouched.
bool read_placed(Call& c, nb::handle obj, Own cls, std::initializer_list<Name*> stored, Vec3* out) {
    constexpr int most = 3;
    const int count = static_cast<int>(stored.size());
    if (count > most || type_of(obj).ptr() != c.state().object(cls))
        return false;
    nb::object matrix = try_getattr(obj, names::transformation);
    if (!matrix.is_valid())
        return false;
    nb::object points[most];
    int i = 0;
    for (Name* name : stored) {
        points[i] = try_getattr(obj, *name);
        if (!points[i].is_valid())
            return false;
        ++i;
    }
    Vec3 original[most];
    for (i = 0; i < count; ++i)
        if (!read_point(c, points[i], original[i]))
            return false;
    // Still false when the transformation is not a float64 array of shape (4, 4).
    return arrays::place(matrix, original, out, count);
}

bool read_seg(Call& c, nb::handle line, Seg& out) {
    // Placed into a local array first, so out changes only on success. With a translation by (1,
    // 0, 0), a line stored from (0, 0, 0) to (2, 0, 0) gives s = (1, 0, 0) and e = (3, 0, 0).
    Vec3 placed[2];
    if (!read_placed(c, line, Own::Line, {&names::orig_start, &names::orig_end}, placed))
        return false;
    out.s = placed[0];
    out.e = placed[1];
    return true;
}

nb::object placed_point(Call& c, nb::handle self, Name& stored) {
    nb::object matrix = getattr(self, names::transformation);
    nb::object point = getattr(self, stored);
    Vec3 original, placed;
    // The quick route needs both an exact Point with float coordinates and a float64 (4, 4)
    // matrix. If either is missing, the product is done again below on Python objects, where
    // errors reach the caller.
    if (read_point(c, point, original) && arrays::place(matrix, &original, &placed, 1))
        return new_point(c, placed.x, placed.y, placed.z);
    nb::list column;
    column.append(getattr(point, names::x));
    column.append(getattr(point, names::y));
    column.append(getattr(point, names::z));
    // The fourth item lets the product add the translation. It is an int, so integer coordinates
    // with an integer matrix stay integers in numpy.
    column.append(nb::int_(1));
    nb::object r = call(getattr(c.global(names::np), names::dot), {matrix, column});
    nb::object items[3];
    // The fourth item of the product is dropped.
    for (int i = 0; i < 3; ++i)
        items[i] = checked(PySequence_GetItem(r.ptr(), i));
    return call(lookup(c, Own::Point), {items[0], items[1], items[2]});
}

nb::object coloured_path(Call& c, nb::handle vertices, nb::handle color) {
    nb::object components = to_list(color);
    // Adds full opacity: (255, 0, 0) becomes (255, 0, 0, 255). The list takes its own reference,
    // so the temporary int may go.
    checked_status(PyList_Append(components.ptr(), nb::int_(255).ptr()));
    // The outer list has one colour tuple per entity, and here there is one.
    nb::list entity_colors;
    entity_colors.append(to_tuple(components));
    return call_kw(getattr(c.global(names::trimesh), names::load_path), {vertices},
                   {{names::colors, entity_colors}});
}

namespace {

// Reads the listed attributes when the first item is requested, then yields them in order.
class AttrIterator : public IteratorState {
  public:
    AttrIterator(nb::handle obj, std::initializer_list<Name*> attrs)
        : obj_(nb::borrow(obj)), attrs_(attrs) {}

    nb::object next() override {
        // Reading waits until the first request, so changes made to the object before then are
        // seen and later ones are not.
        if (!read_) {
            for (Name* a : attrs_)
                items_.push_back(getattr(obj_, *a));
            // The values are held now, so the iterator no longer keeps the object alive.
            obj_.reset();
            read_ = true;
        }
        if (index_ < items_.size())
            return items_[index_++];
        // An empty object marks the end of the iteration.
        return {};
    }
    void close() override {
        obj_.reset();
        items_.clear();
    }

  private:
    nb::object obj_;
    // A copy, because the array behind an initializer_list lasts only as long as the call that
    // made it. The names themselves must outlive the iterator.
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
    auto [self, index] = c.args<2>();
    // Index 1 reads y. The read goes through the property, so a subclass's own version is
    // respected.
    return getattr(self, *xyz[list_index(index, 3)]);
}

nb::object xyz_iter(Call& c) {
    auto [self] = c.args<1>();
    return attr_iterator(self, {&names::x, &names::y, &names::z});
}

nb::object tolerant_equals(Call& c, Own cls, Name* const (&attrs)[3]) {
    auto [self, other] = c.args<2>();
    // NotImplemented lets Python try the other operand's comparison before it falls back to
    // identity. Subclass instances are accepted here, unlike in the quick readers.
    if (!is_instance(other, lookup(c, cls)))
        return nb::borrow(Py_NotImplemented);
    const Tol tol = tolerances(c);
    // Attributes are compared in the order given, and the first pair that is not close decides the
    // result, so later ones are not read.
    for (Name* n : attrs)
        if (!isclose(to_double(getattr(self, *n)), to_double(getattr(other, *n)), tol.rtol,
                     tol.atol))
            return nb::bool_(false);
    return nb::bool_(true);
}

bool read_numbers(nb::handle seq, double* out, Py_ssize_t n) {
    PyObject* o = seq.ptr();
    // Exact tuples and lists only, which also makes the PySequence_Fast macros below valid. A
    // wrong length gives false rather than an error.
    if (!PyTuple_CheckExact(o) && !PyList_CheckExact(o))
        return false;
    if (PySequence_Fast_GET_SIZE(o) != n)
        return false;
    PyObject** items = PySequence_Fast_ITEMS(o);
    for (Py_ssize_t i = 0; i < n; ++i) {
        // Integers up to 2**53 convert exactly, as numpy and the float conversion do.
        if (!exact_double(items[i], out[i]))
            return false;
    }
    return true;
}

nb::object point_from(Call& c, nb::handle obj) {
    Vec3 p;
    // An exact Point with float coordinates is rebuilt from its numbers. Anything else is unpacked
    // into the arguments, so (1, 2, 3) becomes the call Point(1, 2, 3).
    if (read_point(c, obj, p))
        return new_point(c, p.x, p.y, p.z);
    return call_star(lookup(c, Own::Point), obj);
}

FunctionDef label(const char* text) {
    // The string is made once, when the definition is built, not on each read.
    return record::constant_getter("_name", make_str(text), Ann::str());
}

nb::object no_children(Call& c) {
    auto [self] = c.args<1>();
    // The name comes from the runtime type, so the message names the subclass when there is one.
    nb::object type_name = getattr(type_of(self), names::dunder_name);
    raise(nb::handle(PyExc_AttributeError),
          "'" + to_text(type_name) + "' has no attribute 'children'");
}

} // namespace tarnel::geometry
