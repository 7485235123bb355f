// Triangle: a value of three vertices with its area, centroid and centroidal second moments.
//
// `profile` keeps the point objects, `vertices` their coordinates as read at construction; every
// measure recomputes from them. Each measure has a fast path on doubles, taken when the stored
// data are plain floats in plain lists (and the points instances of the module's own Point);
// otherwise it goes through the objects' own members and arithmetic.
#include "binding/record.h"
#include "geometry.h"

#include "triangle_kernels.h"

namespace tarnel::geometry {

namespace {

using namespace record;

// The three points of `profile` as doubles, when they are the module's own Points and
// Point.vector_to would build the module's own Vectors.
bool read_profile(Call& c, nb::handle profile, Vec3 (&out)[3]) {
    if (!PyList_CheckExact(profile.ptr()) || PyList_GET_SIZE(profile.ptr()) != 3 ||
        !c.state().holds({Own::Point, Own::Vector}))
        return false;
    for (Py_ssize_t i = 0; i < 3; ++i)
        if (!read_point(c, nb::handle(PyList_GET_ITEM(profile.ptr(), i)), out[i]))
            return false;
    return true;
}

// `vertices` as doubles, when it is a list of three lists of three floats.
bool read_vertices(nb::handle vertices, Vec3 (&out)[3]) {
    PyObject* rows = vertices.ptr();
    if (!PyList_CheckExact(rows) || PyList_GET_SIZE(rows) != 3)
        return false;
    for (Py_ssize_t i = 0; i < 3; ++i) {
        PyObject* row = PyList_GET_ITEM(rows, i);
        if (!PyList_CheckExact(row) || PyList_GET_SIZE(row) != 3)
            return false;
        double* cell[3] = {&out[i].x, &out[i].y, &out[i].z};
        for (Py_ssize_t j = 0; j < 3; ++j) {
            PyObject* value = PyList_GET_ITEM(row, j);
            if (!PyFloat_CheckExact(value))
                return false;
            *cell[j] = PyFloat_AS_DOUBLE(value);
        }
    }
    return true;
}

// vertices[0], vertices[1], vertices[2] and the column `axis` of these rows, read through the
// objects' own indexing.
struct Rows {
    nb::object row[3];

    explicit Rows(nb::handle vertices) {
        for (Py_ssize_t i = 0; i < 3; ++i)
            row[i] = item(vertices, i);
    }
    void column(Py_ssize_t axis, nb::object (&out)[3]) const {
        for (Py_ssize_t i = 0; i < 3; ++i)
            out[i] = item(row[i], axis);
    }
};

// (a + b + c) / 3.0 through the values' own arithmetic.
nb::object mean(const nb::object (&values)[3]) {
    nb::object sum = add(add(values[0], values[1]), values[2]);
    return true_divide(sum, make_float(3.0));
}

// area * (d1 * d1 + d2 * d2 + d3 * d3) / 12.0, d the offsets of `values` from their mean.
nb::object moment(nb::handle area, const nb::object (&values)[3]) {
    nb::object centre = mean(values);
    nb::object sum;
    for (const nb::object& value : values) {
        nb::object offset = subtract(value, centre);
        nb::object square = multiply(offset, offset);
        sum = sum.is_valid() ? add(sum, square) : square;
    }
    return true_divide(multiply(area, sum), make_float(12.0));
}

nb::object profile(Call& c) {
    auto [self, point1, point2, point3] = c.args<4>();
    nb::list points;
    points.append(point1);
    points.append(point2);
    points.append(point3);
    return std::move(points);
}

nb::object vertices(Call& c) {
    auto [self, point1, point2, point3] = c.args<4>();
    nb::list rows;
    for (nb::handle point : {point1, point2, point3}) {
        nb::object xyz[3];
        point_coordinates(c, point, xyz);
        nb::list row;
        for (const nb::object& value : xyz)
            row.append(value);
        rows.append(row);
    }
    return std::move(rows);
}

nb::object area_of(Call& c, nb::handle self) {
    nb::object points = getattr(self, names::profile_name);
    Vec3 p[3];
    if (read_profile(c, points, p)) {
        Fault fault = Fault::None;
        const double result = kernels::triangle_area(p, fault);
        check(fault);
        return make_float(result);
    }
    nb::object first = item(points, 0);
    nb::object along_first_edge = call_method(first, names::vector_to, {item(points, 1)});
    nb::object along_third_edge = call_method(first, names::vector_to, {item(points, 2)});
    nb::object product = call_method(along_first_edge, names::cross, {along_third_edge});
    return true_divide(getattr(product, names::magnitude), nb::int_(2));
}

nb::object area(Call& c) {
    auto [self] = c.args<1>();
    return area_of(c, self);
}

nb::object centroid(Call& c) {
    auto [self] = c.args<1>();
    nb::object rows = getattr(self, names::vertices_kw);
    Vec3 v[3];
    if (read_vertices(rows, v)) {
        const Vec3 centre = kernels::triangle_centroid(v);
        return nb::make_tuple(make_float(centre.x), make_float(centre.y), make_float(centre.z));
    }
    const Rows cells(rows);
    nb::object centre[3];
    for (Py_ssize_t axis = 0; axis < 3; ++axis) {
        nb::object column[3];
        cells.column(axis, column);
        centre[axis] = mean(column);
    }
    return nb::make_tuple(centre[0], centre[1], centre[2]);
}

// The moments about the centroidal axes, for any orientation of the triangle: the sum of
// squared offsets from the centroid holds the product term that a rotation of edge-aligned
// moments would need. The area is self.area(), so a triangle out of the x-y plane is weighted
// by its own area.
nb::object moment_of_inertia(Call& c) {
    auto [self] = c.args<1>();
    nb::object surface = type_of(self).is(c.state().object(Own::Triangle))
                             ? area_of(c, self)
                             : call_method(self, names::area);
    nb::object rows = getattr(self, names::vertices_kw);
    Vec3 v[3];
    if (PyFloat_CheckExact(surface.ptr()) && read_vertices(rows, v)) {
        const kernels::Vec2 moments =
            kernels::triangle_moments(v, PyFloat_AS_DOUBLE(surface.ptr()));
        return nb::make_tuple(make_float(moments.x), make_float(moments.y));
    }
    const Rows cells(rows);
    nb::object xs[3], ys[3];
    cells.column(0, xs);
    cells.column(1, ys);
    nb::object about_x = moment(surface, ys);
    return nb::make_tuple(about_x, moment(surface, xs));
}

nb::object repr(Call& c) {
    auto [self] = c.args<1>();
    nb::object points[3];
    unpack(getattr(self, names::profile_name), points, 3);
    std::string text = "<Triangle (";
    for (int i = 0; i < 3; ++i) {
        if (i)
            text += ", ";
        text += to_text(checked(PyObject_Str(points[i].ptr())));
    }
    return str_passing(text + ")>");
}

constexpr Ann point_ann = Ann::expr("Point");

// The points are kept before their coordinates are read.
constexpr Constructor triangle_init{
    .params = {self_(), arg("point1", point_ann), arg("point2", point_ann),
               arg("point3", point_ann)},
    .steps = {store("profile", computed(profile)), store("vertices", computed(vertices))},
    .doc = ":param point1: first vertex.\n:param point2: second vertex.\n"
           ":param point3: third vertex.\n",
};

constexpr RecordTable triangle{
    .name = "Triangle",
    .doc = "A triangle created from three three-dimensional vertices.",
    .init = &triangle_init,
    .members = {{.kind = Member::Kind::Method,
                 .name = "area",
                 .impl = area,
                 .params = {self_()},
                 .ret = Ann::float_(),
                 .doc = "Area of the triangle."},
                hook_property("centroid", centroid, Ann::expr("Tuple[float, float, float]"),
                              "Centroid (X, Y, Z) of the triangle."),
                hook_property("moment_of_inertia", moment_of_inertia,
                              Ann::expr("Tuple[float, float]"),
                              "Moments of inertia (Ix, Iy), in the x-y plane only."),
                {.kind = Member::Kind::Method,
                 .name = "__repr__",
                 .impl = repr,
                 .params = {self_()},
                 .ret = Ann::str()}},
};

} // namespace

void bind_triangle(Module& m) {
    finish(m, triangle, Own::Triangle);
}

} // namespace tarnel::geometry
