// Line: a straight segment between two untransformed points, placed by its transformation.
//
// Each query has a fast path on doubles, taken when the line is an instance of the module's
// own Line, the module names it relies on hold the module's own objects and the tolerances
// are plain floats; otherwise it goes through the members and module names step by step.
#include "geometry.h"

#include "arrays.h"

#include <cmath>

namespace tarnel::geometry {

namespace {

Name nan_name{"nan"}, dot_name{"dot"}, load_path{"load_path"}, colors{"colors"},
    material_kw{"material"}, normalize_kw{"normalize"}, array_name{"array"};

PyObject* line_cls = nullptr;

// The fast path's view of self: its placed end points.
bool fast(Call& c, nb::handle line, Seg& seg, Tol& tol) {
    return read_seg(line, seg) && fast_tolerances(c, tol) && own(c, {Own::Point, Own::Vector});
}

Vec3 delta(const Seg& l) {
    return {l.e.x - l.s.x, l.e.y - l.s.y, l.e.z - l.s.z};
}

double attr_double(nb::handle obj, Name& name) {
    return to_double(getattr(obj, name));
}

nb::object placed(Call& c, Name& stored) {
    nb::handle self = c.self();
    nb::object matrix = getattr(self, names::transformation);
    nb::object point = getattr(self, stored);
    Vec3 original, placed_point;
    if (read_point(point, original) && arrays::place(matrix, &original, &placed_point, 1))
        return new_point(c, placed_point.x, placed_point.y, placed_point.z);
    nb::list column;
    column.append(getattr(point, names::x));
    column.append(getattr(point, names::y));
    column.append(getattr(point, names::z));
    column.append(nb::int_(1));
    nb::object r = call(getattr(c.global(names::np), dot_name), {matrix, column});
    nb::object items[3];
    for (int i = 0; i < 3; ++i) {
        PyObject* item = PySequence_GetItem(r.ptr(), i);
        if (!item)
            throw nb::python_error();
        items[i] = nb::steal(item);
    }
    return call(lookup(c, Own::Point), {items[0], items[1], items[2]});
}

bool points_equal(Call& c, nb::handle a, nb::handle b) {
    Vec3 pa, pb;
    Tol tol;
    if (read_point(a, pa) && read_point(b, pb) && own(c, {Own::Point}) && fast_tolerances(c, tol))
        return kernels::equal(pa, pb, tol);
    return eq(a, b);
}

nb::object init(Call& c) {
    nb::handle self = c.self();
    if (Py_TYPE(self.ptr()) == reinterpret_cast<PyTypeObject*>(line_cls) &&
        transformable_init_is_own())
        init_transformable(c, self);
    else
        call(super_attr(line_cls, self, names::init), {});
    nb::object start = point_from(c, c[1]);
    nb::object end = point_from(c, c[2]);
    if (points_equal(c, start, end))
        raise(nb::handle(PyExc_ValueError), "Start and end point may not coincide");
    setattr(self, names::orig_start, start);
    setattr(self, names::orig_end, end);
    setattr(self, names::color, c[3]);
    return nb::none();
}

nb::object name(Call&) {
    return nb::str("line");
}

nb::object getitem(Call& c) {
    return getattr(c.self(), list_index(c[1], 2) == 0 ? names::start_point : names::end_point);
}

nb::object iter(Call& c) {
    return attr_iterator(c.self(), {&names::start_point, &names::end_point});
}

nb::object equals(Call& c) {
    nb::handle self = c.self(), other = c[1];
    if (!is_instance(other, lookup(c, Own::Line)))
        return nb::borrow(Py_NotImplemented);
    Seg a, b;
    Tol tol;
    if (read_seg(self, a) && read_seg(other, b) && own(c, {Own::Point}) && fast_tolerances(c, tol))
        return nb::bool_(kernels::equal(a.s, b.s, tol) && kernels::equal(a.e, b.e, tol));
    nb::object first = nb::steal(PyObject_RichCompare(
        getattr(self, names::start_point).ptr(), getattr(other, names::start_point).ptr(), Py_EQ));
    if (!first.is_valid())
        throw nb::python_error();
    if (!truth(first))
        return first;
    nb::object second = nb::steal(PyObject_RichCompare(
        getattr(self, names::end_point).ptr(), getattr(other, names::end_point).ptr(), Py_EQ));
    if (!second.is_valid())
        throw nb::python_error();
    return second;
}

nb::object start_point(Call& c) {
    return placed(c, names::orig_start);
}
nb::object end_point(Call& c) {
    return placed(c, names::orig_end);
}

nb::object direction_of(nb::handle self, bool normalized) {
    return call_kw(getattr(self, names::direction), {}, {{normalize_kw, nb::bool_(normalized)}});
}

nb::object length(Call& c) {
    Seg l;
    Tol tol;
    if (fast(c, c.self(), l, tol)) {
        Fault fault = Fault::None;
        const double m = kernels::magnitude(delta(l), fault);
        check(fault);
        return make_float(m);
    }
    return getattr(direction_of(c.self(), false), names::magnitude);
}

nb::object direction(Call& c) {
    Seg l;
    Tol tol;
    const bool normalized = truth(c[1]);
    if (fast(c, c.self(), l, tol)) {
        Fault fault = Fault::None;
        const Vec3 d = normalized ? kernels::normalize(delta(l), fault) : delta(l);
        check(fault);
        return new_vector(c, d);
    }
    nb::object start = getattr(c.self(), names::start_point);
    nb::object v = call_method(start, names::vector_to, {getattr(c.self(), names::end_point)});
    return normalized ? call_method(v, names::normalize, {}) : v;
}

nb::object collinear(Call& c) {
    nb::handle self = c.self();
    nb::object p = point_from(c, c[1]);
    Seg l;
    Tol tol;
    Vec3 point;
    if (fast(c, self, l, tol) && read_point(p, point)) {
        Fault fault = Fault::None;
        const bool r = kernels::collinear(l, point, tol, fault);
        check(fault);
        return nb::bool_(r);
    }
    nb::object start = getattr(self, names::start_point);
    const int differs = PyObject_RichCompareBool(start.ptr(), p.ptr(), Py_NE);
    if (differs < 0)
        throw nb::python_error();
    nb::object from = differs ? start : getattr(self, names::end_point);
    nb::object vec = call_method(call_method(from, names::vector_to, {p}), names::normalize, {});
    nb::object dir = call_method(self, names::direction, {});
    nb::object same = nb::steal(PyObject_RichCompare(dir.ptr(), vec.ptr(), Py_EQ));
    if (!same.is_valid())
        throw nb::python_error();
    if (truth(same))
        return same;
    nb::object negated = nb::steal(PyNumber_Negative(vec.ptr()));
    if (!negated.is_valid())
        throw nb::python_error();
    nb::object opposite = nb::steal(PyObject_RichCompare(dir.ptr(), negated.ptr(), Py_EQ));
    if (!opposite.is_valid())
        throw nb::python_error();
    return opposite;
}

// The point argument of project_point and distance_to_point: read by index, not converted.
bool read_indexed(nb::handle point, Vec3& p) {
    double v[3];
    if (read_point(point, p))
        return true;
    if (!read_numbers(point, v, 3))
        return false;
    p = {v[0], v[1], v[2]};
    return true;
}

nb::object project_point(Call& c) {
    nb::handle self = c.self(), point = c[1];
    Seg l;
    Tol tol;
    Vec3 p;
    if (fast(c, self, l, tol) && read_indexed(point, p)) {
        Fault fault = Fault::None;
        const Vec3 r = kernels::project_point(l, p, fault);
        check(fault);
        return new_point(c, r.x, r.y, r.z);
    }
    nb::object dir = call_method(self, names::direction, {});
    nb::object start = getattr(self, names::start_point);
    nb::object projection =
        call_method(dir, names::dot, {call_method(start, names::vector_to, {point})});
    nb::object scaled = nb::steal(PyNumber_Multiply(projection.ptr(), dir.ptr()));
    if (!scaled.is_valid())
        throw nb::python_error();
    nb::object moved =
        nb::steal(PyNumber_Add(scaled.ptr(), getattr(self, names::start_point).ptr()));
    if (!moved.is_valid())
        throw nb::python_error();
    return point_from(c, moved);
}

nb::object distance_to_point(Call& c) {
    nb::handle self = c.self(), point = c[1];
    Seg l;
    Tol tol;
    Vec3 p;
    if (fast(c, self, l, tol) && read_indexed(point, p)) {
        Fault fault = Fault::None;
        const Vec3 r = kernels::project_point(l, p, fault);
        check(fault);
        const double d = kernels::magnitude({p.x - r.x, p.y - r.y, p.z - r.z}, fault);
        check(fault);
        return make_float(d);
    }
    nb::object projected = call_method(self, names::project_point, {point});
    return getattr(call_method(projected, names::vector_to, {point}), names::magnitude);
}

nb::object direction_array(Call& c, bool normalized) {
    Seg l;
    Tol tol;
    if (fast(c, c.self(), l, tol)) {
        Fault fault = Fault::None;
        const Vec3 d = normalized ? kernels::normalize(delta(l), fault) : delta(l);
        check(fault);
        const double v[3] = {d.x, d.y, d.z};
        return arrays::vector(v, 3);
    }
    nb::object coords = getattr(direction_of(c.self(), normalized), names::coordinates);
    return call(getattr(c.global(names::np), array_name), {coords});
}

nb::object length_vector(Call& c) {
    return direction_array(c, false);
}
nb::object unit_vector(Call& c) {
    return direction_array(c, true);
}

nb::object geometries(Call& c) {
    return nb::make_tuple(getattr(c.self(), names::start_point),
                          getattr(c.self(), names::end_point));
}

// horizontal (y close, x not) or vertical (x close, y not), from one read of both points.
nb::object orientation(Call& c, bool want_vertical) {
    Seg l;
    Tol tol;
    if (read_seg(c.self(), l) && fast_tolerances(c, tol) && own(c, {Own::Point}))
        return nb::bool_(want_vertical ? kernels::vertical(l, tol) : kernels::horizontal(l, tol));
    nb::object s = getattr(c.self(), names::start_point), e = getattr(c.self(), names::end_point);
    tol = tolerances(c);
    Name& same = want_vertical ? names::x : names::y;
    Name& other = want_vertical ? names::y : names::x;
    const bool r = isclose(attr_double(s, same), attr_double(e, same), tol.rtol, tol.atol) &&
                   !isclose(attr_double(s, other), attr_double(e, other), tol.rtol, tol.atol);
    return nb::bool_(r);
}

nb::object horizontal(Call& c) {
    return orientation(c, false);
}
nb::object vertical(Call& c) {
    return orientation(c, true);
}

nb::object discretize(Call& c) {
    const int differs = PyObject_RichCompareBool(c[1].ptr(), nb::int_(2).ptr(), Py_NE);
    if (differs < 0)
        throw nb::python_error();
    if (differs)
        raise(nb::handle(PyExc_NotImplementedError),
              "Discretization of line not support for num != 2 ");
    nb::list points;
    points.append(getattr(c.self(), names::start_point));
    points.append(getattr(c.self(), names::end_point));
    return points;
}

nb::object revolve(Call& c) {
    nb::dict kwargs;
    kwargs["material"] = c[1];
    if (PyDict_Update(kwargs.ptr(), c[2].ptr()) < 0)
        throw nb::python_error();
    nb::object args = nb::make_tuple(c.self());
    PyObject* r = PyObject_Call(c.global(names::LineRevolve).ptr(), args.ptr(), kwargs.ptr());
    if (!r)
        throw nb::python_error();
    return nb::steal(r);
}

nb::object get_line_function_parameters(Call& c) {
    Seg l;
    Tol tol;
    double sx, sy, ex, ey;
    if (read_seg(c.self(), l) && fast_tolerances(c, tol) && own(c, {Own::Point})) {
        sx = l.s.x, sy = l.s.y, ex = l.e.x, ey = l.e.y;
    } else {
        nb::object s = getattr(c.self(), names::start_point),
                   e = getattr(c.self(), names::end_point);
        tol = tolerances(c);
        sx = attr_double(s, names::x), sy = attr_double(s, names::y);
        ex = attr_double(e, names::x), ey = attr_double(e, names::y);
    }
    if (isclose(ex - sx, 0.0, tol.rtol, tol.atol)) {
        // The vertical case answers numpy's NaN object itself.
        nb::object nan = getattr(c.global(names::np), nan_name);
        return nb::make_tuple(nan, nan);
    }
    const double a = (ey - sy) / (ex - sx);
    const double b = sy - a * sx;
    return nb::make_tuple(make_float(a), make_float(b));
}

// Line(Point(x1, y1), Point(x2, y2)), or Point(x1, y1) when the two coincide.
nb::object overlap_result(Call& c, nb::handle x1, nb::handle y1, nb::handle x2, nb::handle y2) {
    nb::object point_cls = lookup(c, Own::Point);
    nb::object first = call(point_cls, {x1, y1});
    nb::object second = call(point_cls, {x2, y2});
    PyObject* args[2] = {first.ptr(), second.ptr()};
    PyObject* line = PyObject_Vectorcall(lookup(c, Own::Line).ptr(), args, 2, nullptr);
    if (line)
        return nb::steal(line);
    if (!PyErr_ExceptionMatches(PyExc_ValueError))
        throw nb::python_error();
    PyErr_Clear();
    return call(point_cls, {x1, y1});
}

nb::object item(nb::handle seq, Py_ssize_t i) {
    PyObject* r = PySequence_Check(seq.ptr()) ? PySequence_GetItem(seq.ptr(), i)
                                              : PyObject_GetItem(seq.ptr(), nb::int_(i).ptr());
    if (!r)
        throw nb::python_error();
    return nb::steal(r);
}

nb::object find_overlap(Call& c) {
    nb::handle self = c.self(), other = c[1], inclusive = c[2];
    Seg a, b;
    Tol tol;
    if ((inclusive.ptr() == Py_True || inclusive.ptr() == Py_False) && read_seg(self, a) &&
        read_seg(other, b) && fast_tolerances(c, tol) &&
        own(c, {Own::Point, Own::Line, Own::find_overlap})) {
        const std::optional<kernels::Overlap> o =
            kernels::line_overlap(a, b, inclusive.ptr() == Py_True, tol);
        if (!o)
            return nb::none();
        return overlap_result(c, make_float(o->x1), make_float(o->y1), make_float(o->x2), make_float(o->y2));
    }
    nb::object regions = lookup(c, Own::find_overlap);
    auto coordinate = [&](nb::handle line, Name& point, Name& axis) {
        return getattr(getattr(line, point), axis);
    };
    auto extent = [&](nb::handle line, Name& axis) {
        return nb::make_tuple(coordinate(line, names::start_point, axis),
                              coordinate(line, names::end_point, axis));
    };
    if (truth(getattr(self, names::vertical)) && truth(getattr(other, names::vertical))) {
        const double atol = to_double(c.global(names::atol));
        nb::object x = coordinate(self, names::start_point, names::x);
        if (!isclose(to_double(x), to_double(coordinate(other, names::start_point, names::x)),
                     1e-09, atol))
            return nb::none();
        x = coordinate(self, names::start_point, names::x);
        nb::object overlap =
            call(regions, {extent(self, names::y), extent(other, names::y), inclusive});
        if (overlap.is_none())
            return nb::none();
        overlap = call_method(self, names::check_sign_y, {overlap});
        return overlap_result(c, x, item(overlap, 0), x, item(overlap, 1));
    }
    if (truth(getattr(self, names::vertical)) || truth(getattr(other, names::vertical)))
        return nb::none();
    nb::object mine[2], theirs[2];
    unpack(call_method(self, names::line_params, {}), mine, 2);
    unpack(call_method(other, names::line_params, {}), theirs, 2);
    tol = tolerances(c);
    if (!isclose(to_double(mine[0]), to_double(theirs[0]), tol.rtol, tol.atol))
        return nb::none();
    if (!isclose(to_double(mine[1]), to_double(theirs[1]), tol.rtol, tol.atol))
        return nb::none();
    nb::object overlap_x =
        call(regions, {extent(self, names::x), extent(other, names::x), inclusive});
    nb::object overlap_y;
    if (isclose(to_double(mine[0]), 0.0, tol.rtol, tol.atol))
        overlap_y = nb::make_tuple(mine[1], mine[1]);
    else
        overlap_y = call(regions, {extent(self, names::y), extent(other, names::y), inclusive});
    if (overlap_x.is_none() || overlap_y.is_none())
        return nb::none();
    overlap_x = call_method(self, names::check_sign_x, {overlap_x});
    overlap_y = call_method(self, names::check_sign_y, {overlap_y});
    return overlap_result(c, item(overlap_x, 0), item(overlap_y, 0), item(overlap_x, 1),
                          item(overlap_y, 1));
}

// (A and not B) or (not A and B), with A = overlap[1] - overlap[0] > 0 and
// B = end - start > 0 along `axis`, evaluated as often as that expression evaluates them.
nb::object check_sign(Call& c, Name& axis) {
    nb::handle self = c.self(), overlap = c[1];
    Seg l;
    if (read_seg(self, l) && own(c, {Own::Point}) && PyTuple_CheckExact(overlap.ptr()) &&
        PyTuple_GET_SIZE(overlap.ptr()) == 2 &&
        PyFloat_CheckExact(PyTuple_GET_ITEM(overlap.ptr(), 0)) &&
        PyFloat_CheckExact(PyTuple_GET_ITEM(overlap.ptr(), 1))) {
        const double first = PyFloat_AS_DOUBLE(PyTuple_GET_ITEM(overlap.ptr(), 0));
        const double second = PyFloat_AS_DOUBLE(PyTuple_GET_ITEM(overlap.ptr(), 1));
        const double ext = &axis == &names::x ? l.e.x - l.s.x : l.e.y - l.s.y;
        if ((second - first > 0) == (ext > 0))
            return nb::borrow(overlap);
        return nb::make_tuple(nb::handle(PyTuple_GET_ITEM(overlap.ptr(), 1)),
                              nb::handle(PyTuple_GET_ITEM(overlap.ptr(), 0)));
    }
    nb::object zero = nb::int_(0);
    auto positive = [&](nb::handle high, nb::handle low) {
        nb::object d = nb::steal(PyNumber_Subtract(high.ptr(), low.ptr()));
        if (!d.is_valid())
            throw nb::python_error();
        nb::object r = nb::steal(PyObject_RichCompare(d.ptr(), zero.ptr(), Py_GT));
        if (!r.is_valid())
            throw nb::python_error();
        return truth(r);
    };
    auto a = [&] { return positive(item(overlap, 1), item(overlap, 0)); };
    auto b = [&] {
        return positive(getattr(getattr(self, names::end_point), axis),
                        getattr(getattr(self, names::start_point), axis));
    };
    if ((a() && !b()) || (!a() && b()))
        return nb::make_tuple(item(overlap, 1), item(overlap, 0));
    return nb::borrow(overlap);
}

nb::object check_sign_x(Call& c) {
    return check_sign(c, names::x);
}
nb::object check_sign_y(Call& c) {
    return check_sign(c, names::y);
}

nb::object to_trimesh(Call& c) {
    nb::handle self = c.self();
    nb::object start = nb::steal(PySequence_Tuple(getattr(self, names::orig_start).ptr()));
    if (!start.is_valid())
        throw nb::python_error();
    nb::object end = nb::steal(PySequence_Tuple(getattr(self, names::orig_end).ptr()));
    if (!end.is_valid())
        throw nb::python_error();
    nb::object components = nb::steal(PySequence_List(getattr(self, names::color).ptr()));
    if (!components.is_valid())
        throw nb::python_error();
    if (PyList_Append(components.ptr(), nb::int_(255).ptr()) < 0)
        throw nb::python_error();
    nb::list path;
    path.append(start);
    path.append(end);
    nb::list entity_colors;
    entity_colors.append(nb::steal(PyList_AsTuple(components.ptr())));
    return call_kw(getattr(c.global(names::trimesh), load_path), {path},
                   {{colors, entity_colors}});
}

} // namespace

void bind_line(Module& m) {
    nb::object black = m.globals()["Color"].attr("black")();
    const Ann point_like = Ann::expr("Union[Point, Tuple[float, float, float]]");
    ClassBuilder cls(m, "Line", {m.globals()["TransformableObject"]});
    cls.method({"__init__",
                init,
                {self_(), arg("start_point", point_like), arg("end_point", point_like),
                 kwonly("color", Ann::expr("Color")).def(black)},
                Ann::none(),
                "A straight line between a start and an end point.\n\n"
                ":param start_point: start point; it cannot coincide with the end point.\n"
                ":param end_point: end point; it cannot coincide with the start point.\n"
                ":param color: visualisation colour.\n"})
        .property({"_name", name, {self_()}, Ann::str()})
        .method({"__getitem__", getitem, {self_(), arg("index", Ann::int_())}, Ann::expr("Point")})
        .method({"__iter__", iter, {self_()}, Ann::expr("Iterator[Point]")})
        .method(
            {"__eq__",
             equals,
             {self_(), arg("other", Ann::object(reinterpret_cast<PyObject*>(&PyBaseObject_Type)))},
             Ann::bool_()})
        .property({"start_point", start_point, {self_()}, Ann::expr("Point")})
        .property({"end_point", end_point, {self_()}, Ann::expr("Point")})
        .property({"length", length, {self_()}, Ann::float_()})
        .method({"direction",
                 direction,
                 {self_(), arg("normalize", Ann::bool_()).def(true)},
                 Ann::expr("Vector"),
                 "Direction vector between start and end point.\n\n"
                 ":param normalize: True to scale the vector to unit length.\n"})
        .method({"collinear",
                 collinear,
                 {self_(), arg("point", point_like)},
                 Ann::bool_(),
                 "True if the point is in line with the Line.\n"})
        .method({"project_point",
                 project_point,
                 {self_(), arg("point", point_like)},
                 Ann::expr("Point"),
                 "Projection of the point on the unbounded line.\n"})
        .method({"distance_to_point",
                 distance_to_point,
                 {self_(), arg("point", point_like)},
                 Ann::float_(),
                 "Minimal distance from the point to the unbounded line.\n"})
        .property({"length_vector", length_vector, {self_()}, Ann::expr("np.ndarray")})
        .property({"unit_vector", unit_vector, {self_()}, Ann::expr("np.ndarray")})
        .property({"geometries",
                   geometries,
                   {self_()},
                   Ann::expr("Tuple[Point, Point]"),
                   "Internal (private for the documentation)."})
        .property({"horizontal", horizontal, {self_()}, Ann::bool_()})
        .property({"vertical", vertical, {self_()}, Ann::bool_()})
        .method({"discretize",
                 discretize,
                 {self_(), arg("num", Ann::int_()).def(2)},
                 Ann::expr("List[Point]"),
                 "Internal (private for the documentation).\n"})
        .method({"revolve",
                 revolve,
                 {self_(), kwonly("material", Ann::expr("Material")).def_none(),
                  starstar("kwargs", Ann::expr("Any"))},
                 Ann::text_ref("LineRevolve"),
                 "Revolve the line around the y-axis; only possible for lines in the x-y plane.\n\n"
                 ":param material: optional material.\n"
                 ":raises NotImplementedError: when the line is not in the x-y plane.\n"})
        .method({"get_line_function_parameters",
                 get_line_function_parameters,
                 {self_()},
                 Ann::expr("Tuple[float, float]"),
                 "The parameters (a, b) of the definition y = ax + b of the line, or (nan, nan) "
                 "if the line is vertical.\n"})
        .method(
            {"find_overlap",
             find_overlap,
             {self_(), arg("other", Ann::text_ref("Line")),
              arg("inclusive", Ann::bool_()).def(false)},
             Ann::expr("Optional[Union[Point, 'Line']]"),
             "The overlapping part of this line with another.\n\n"
             ":param other: the other line.\n"
             ":param inclusive: True to treat overlapping points as overlap.\n"
             ":returns: None, if no overlap is found or the two lines are not parallel; a Point, "
             "if an overlap is found with length equal to 0; a Line, if an overlap is found "
             "with length larger than 0.\n"})
        .method({"_check_overlap_sign_x",
                 check_sign_x,
                 {self_(), arg("overlap", Ann::expr("Tuple[float, float]"))},
                 Ann::expr("Tuple[float, float]"),
                 "Reverses the x overlap region when needed, so that it runs in the direction of "
                 "this line.\n"})
        .method({"_check_overlap_sign_y",
                 check_sign_y,
                 {self_(), arg("overlap", Ann::expr("Tuple[float, float]"))},
                 Ann::expr("Tuple[float, float]"),
                 "Reverses the y overlap region when needed, so that it runs in the direction of "
                 "this line.\n"})
        .method({"_to_trimesh", to_trimesh, {self_()}, Ann::expr("trimesh.parent.Geometry3D")});
    line_cls = Py_NewRef(finish(cls, Own::Line).ptr());
}

} // namespace tarnel::geometry
