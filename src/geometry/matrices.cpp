// The 4x4 transformation matrices, unit vectors, mirrored copies, coplanarity and distance.
//
// The builders compute on doubles when their arguments are plain numbers and the vector to
// normalise is finite and non-zero; anything else goes through numpy step by step, so that
// numpy's own conversions, errors and floating-point warnings are what the caller sees.
#include "geometry.h"

#include "arrays.h"

#include <cmath>

namespace tarnel::geometry {

namespace {

// Passes positional arguments only. Calls that need dtype fetch the numpy function themselves and
// go through call_kw.
nb::object np_call(Call& c, Name& fn, std::initializer_list<nb::handle> args) {
    return call(getattr(c.global(names::np), fn), args);
}

// The slice :stop.
nb::object slice_to(Py_ssize_t stop) {
    // The start is left out, so slice_to(3) selects indices 0 to 2 and slice_to(-1) selects
    // everything but the last item.
    return slice({}, nb::int_(stop));
}

// points[:stop] as compiled code slices it: an object without item access is unsliceable.
nb::object head(nb::handle points, Py_ssize_t stop) {
    PyMappingMethods* mp = Py_TYPE(points.ptr())->tp_as_mapping;
    // tp_as_mapping may itself be null, so it is tested before its slot is read. A set, for
    // example, has a length but no item access and ends up here.
    if (!mp || !mp->mp_subscript)
        raise_format(PyExc_TypeError, "'%.200s' object is unsliceable",
                     Py_TYPE(points.ptr())->tp_name);
    return get_item(points, slice_to(stop));
}

// A Vector stands for its coordinates.
nb::object vector_values(Call& c, nb::handle v) {
    // Other values come back unchanged as a new reference, so callers can handle a Vector and a
    // plain sequence in the same way.
    if (is_instance(v, lookup(c, Own::Vector)))
        return getattr(v, names::coordinates);
    return nb::borrow(v);
}

// Wraps the value in a one-item tuple so that read_numbers can judge a single value. Use out only
// when the result is true.
bool number(nb::handle v, double& out) {
    nb::object tuple = nb::make_tuple(v);
    return read_numbers(tuple, &out, 1);
}

// A point argument iterated into three finite numbers.
bool finite_point(Call& c, nb::handle point, double out[3]) {
    Vec3 p;
    // A Point is tried first, then a sequence of three numbers. NaN or infinity gives false after
    // out has been written, so callers must ignore out on false and take the numpy route.
    if (read_point(c, point, p)) {
        out[0] = p.x, out[1] = p.y, out[2] = p.z;
    } else if (!read_numbers(point, out, 3)) {
        return false;
    }
    return std::isfinite(out[0]) && std::isfinite(out[1]) && std::isfinite(out[2]);
}

// The sixteen values are in row-major order: entry (i, j) is m[4 * i + j], which puts the
// translation column at m[3], m[7] and m[11].
nb::object matrix4(const double m[16]) {
    return arrays::matrix(m, 4, 4);
}

nb::object translation_matrix(Call& c) {
    auto [direction_like] = c.args<1>();
    nb::object direction = vector_values(c, direction_like);
    double d[3];
    double m[16];
    // Nothing is normalised here, so the numbers are not tested for being finite as they are in
    // rotation_matrix.
    if (read_numbers(direction, d, 3)) {
        kernels::translation(d, m);
        return matrix4(m);
    }
    const double zero[3] = {0.0, 0.0, 0.0};
    kernels::translation(zero, m);
    nb::object result = matrix4(m);
    // Starting from a zero translation, numpy assigns the direction to [0:3, 3]. It converts the
    // values and broadcasts or rejects the shape by its own rules.
    set_item(result, nb::make_tuple(slice(nb::int_(0), nb::int_(3)), nb::int_(3)), direction);
    return result;
}

nb::object scaling_matrix(Call& c) {
    auto [scaling_vector] = c.args<1>();
    nb::object factors = vector_values(c, scaling_vector);
    double m[16];
    const double none[3] = {0.0, 0.0, 0.0};
    kernels::scaling(none, m);
    nb::object result = matrix4(m);
    // Points into the buffer of result, so direct writes and the set_item calls in the loop fill
    // the same array. The diagonal entries of a 4x4 matrix lie at 5 * i, that is 0, 5 and 10.
    double* data = arrays::data(result);
    for (int i = 0; i < 3; ++i) {
        // Factors are fetched one at a time, so plain numbers and other objects may be mixed.
        // Items after the third are not read.
        nb::object factor = item(factors, i);
        double v;
        if (number(factor, v))
            data[5 * i] = v;
        else
            set_item(result, nb::make_tuple(nb::int_(i), nb::int_(i)), factor);
    }
    return result;
}

// unit_vector's one-dimensional case on three plain numbers.
bool fast_unit(nb::handle data, double u[3]) {
    double v[3];
    // unit3 receives the vector with its squared length and fails when it cannot normalise, so u
    // is usable only on true. For (3, 0, 4) the squared length is 25 and u becomes (0.6, 0, 0.8).
    return read_numbers(data, v, 3) && kernels::unit3(v, arrays::dot(v, v, 3), u);
}

// Goes through the module's unit_vector object instead of the C++ function, for the cases where
// rotation_matrix and reflection_matrix cannot use fast_unit.
nb::object unit_vector_call(Call& c, nb::handle data) {
    return call(lookup(c, Own::unit_vector), {data});
}

nb::object rotation_matrix(Call& c) {
    auto [angle_value, direction_like, point] = c.args<3>();
    const double angle = float_value(angle_value);
    nb::object direction = vector_values(c, direction_like);
    // The C sine of infinity is just NaN, while Python's math.sin raises this error, so it is
    // raised by hand. A NaN angle passes and yields NaN entries.
    if (std::isinf(angle))
        raise(nb::handle(PyExc_ValueError), "math domain error");
    const double sina = std::sin(angle), cosa = std::cos(angle);
    // Both routes use only the first three components of the direction.
    nb::object axis = get_item(direction, slice_to(3));
    double u[3], p[3], m[16];
    // The shortcut needs holds() to confirm unit_vector, a usable axis and, if a point is given,
    // finite coordinates. p is filled only when there is a point, which is why the block below
    // tests for None again before reading it.
    if (c.state().holds({Own::unit_vector}) && fast_unit(axis, u) &&
        (point.is_none() || finite_point(c, point, p))) {
        kernels::rotation(sina, cosa, u, m);
        if (!point.is_none()) {
            // Picks the 3x3 rotation block out of the row-major matrix, skipping the translation
            // entries 3, 7 and 11.
            const double r[9] = {m[0], m[1], m[2], m[4], m[5], m[6], m[8], m[9], m[10]};
            double rp[3];
            arrays::dot3(r, p, rp);
            // The translation p - R p keeps points on the axis fixed. For a quarter turn about z
            // through (1, 0, 0), R p is (0, 1, 0), so the column becomes (1, -1, 0).
            for (int i = 0; i < 3; ++i)
                m[4 * i + 3] = p[i] - rp[i];
        }
        return matrix4(m);
    }
    // The numpy route builds the same rotation as a sum: cos on the diagonal, plus (1 - cos) times
    // the outer product of the unit axis, plus sin times its cross-product matrix.
    nb::object unit = unit_vector_call(c, axis);
    nb::object diagonal = make_float(cosa);
    nb::object r = np_call(c, names::diag, {nb::make_tuple(diagonal, diagonal, diagonal)});
    nb::object spread = multiply(np_call(c, names::outer, {unit, unit}), make_float(1.0 - cosa));
    r = checked(PyNumber_InPlaceAdd(r.ptr(), spread.ptr()));
    // This scales unit in place, so it must come after the outer product, which needs the unscaled
    // axis. The lambdas below then read components already multiplied by the sine.
    unit = checked(PyNumber_InPlaceMultiply(unit.ptr(), make_float(sina).ptr()));
    auto at = [&](int i) { return item(unit, i); };
    auto neg = [&](int i) { return negative(at(i)); };
    // The skew-symmetric part. For the z-axis and a sine of 1 the rows are (0, -1, 0), (1, 0, 0)
    // and (0, 0, 0), which turns x towards y.
    nb::list rows;
    rows.append(nb::make_tuple(make_float(0.0), neg(2), at(1)));
    rows.append(nb::make_tuple(at(2), make_float(0.0), neg(0)));
    rows.append(nb::make_tuple(neg(1), at(0), make_float(0.0)));
    r = checked(PyNumber_InPlaceAdd(r.ptr(), np_call(c, names::array, {rows}).ptr()));
    const double zero[3] = {0.0, 0.0, 0.0};
    kernels::translation(zero, m);
    nb::object result = matrix4(m);
    nb::object block = nb::make_tuple(slice_to(3), slice_to(3));
    set_item(result, block, r);
    if (point.is_none())
        return result;
    nb::object array = getattr(c.global(names::np), names::array);
    nb::object coordinates = to_tuple(point);
    // The tuple lets any iterable point serve, and dtype float64 turns integer coordinates into
    // doubles.
    nb::object pt = call_kw(array, {coordinates},
                            {{names::dtype, getattr(c.global(names::np), names::float64)}});
    nb::object moved = subtract(pt, np_call(c, names::dot, {r, pt}));
    set_item(result, nb::make_tuple(slice_to(3), nb::int_(3)), moved);
    return result;
}

nb::object reflection_matrix(Call& c) {
    auto [point, normal_like] = c.args<2>();
    nb::object normal = vector_values(c, normal_like);
    double n[3], p[3], m[16];
    // Unlike the direction in rotation_matrix, the normal is not cut to three components first.
    if (c.state().holds({Own::unit_vector}) && fast_unit(normal, n) && finite_point(c, point, p)) {
        // The kernel takes the plane's signed distance from the origin along the unit normal, here
        // the dot product of p and n.
        kernels::reflection(arrays::dot(p, n, 3), n, m);
        return matrix4(m);
    }
    nb::object unit = unit_vector_call(c, normal);
    const double zero[3] = {0.0, 0.0, 0.0};
    kernels::translation(zero, m);
    nb::object result = matrix4(m);
    nb::object block = nb::make_tuple(slice_to(3), slice_to(3));
    nb::object two = make_float(2.0);
    nb::object twice = multiply(two, np_call(c, names::outer, {unit, unit}));
    nb::object view = get_item(result, block);
    // The slice is a view, so the subtraction already changes result. Assigning it back completes
    // what an augmented assignment does in Python: get, subtract in place, set.
    set_item(result, block, checked(PyNumber_InPlaceSubtract(view.ptr(), twice.ptr())));
    nb::object projection = np_call(c, names::dot, {to_tuple(point), unit});
    nb::object scale = multiply(two, projection);
    // The translation is 2 (p . n) n. For the plane through (0, 0, 2) with normal (0, 0, 1) it is
    // (0, 0, 4), so the origin maps to z = 4.
    set_item(result, nb::make_tuple(slice_to(3), nb::int_(3)), multiply(scale, unit));
    return result;
}

nb::object unit_vector(Call& c) {
    auto [data, axis, out] = c.args<3>();
    nb::object values;
    if (out.is_none()) {
        double u[3];
        // The axis can be ignored here because one-dimensional data ignores it on the numpy route
        // below as well.
        if (fast_unit(data, u))
            return arrays::vector(u, 3);
        nb::object np = c.global(names::np);
        nb::object array = getattr(np, names::array);
        // np.array copies by default, so the in-place divisions further down leave the caller's
        // data untouched.
        values = call_kw(array, {data}, {{names::dtype, getattr(np, names::float64)}});
        if (to_double(getattr(values, names::ndim)) == 1.0) {
            // The root is taken in C++, but the division is numpy's: a zero vector gives NaN with
            // a floating-point warning, not an exception.
            const double length = std::sqrt(to_double(np_call(c, names::dot, {values, values})));
            return checked(PyNumber_InPlaceTrueDivide(values.ptr(), make_float(length).ptr()));
        }
    } else {
        // When data and out are the same object the values are already in place. Otherwise they
        // are copied into out through a full slice, so out must have a shape that accepts them.
        if (!data.is(out))
            set_item(out, slice({}, {}), np_call(c, names::asarray, {data}));
        // values is now the caller's own array, so the final division writes the result straight
        // into it.
        values = nb::borrow(out);
    }
    nb::object squares = multiply(values, values);
    // With axis None the sum is a scalar, which could not receive the output of the square root
    // below; atleast_1d makes it an array.
    nb::object length = np_call(c, names::atleast_1d, {np_call(c, names::sum, {squares, axis})});
    // The second argument is numpy's output array, so the roots replace the sums and the return
    // value is not needed.
    np_call(c, names::sqrt_name, {length, length});
    if (!axis.is_none())
        length = np_call(c, names::expand_dims, {length, axis});
    values = checked(PyNumber_InPlaceTrueDivide(values.ptr(), length.ptr()));
    return out.is_none() ? values : nb::none();
}

nb::object mirror_object(Call& c) {
    auto [obj, point, normal] = c.args<3>();
    // The deep copy comes first, so that mirror works on the copy and obj keeps its geometry.
    nb::object copy = call(getattr(c.global(names::copy), names::deepcopy), {obj});
    // The deep copy would otherwise carry the uuid of the original.
    setattr(copy, names::uuid_attr, call_method(c.global(names::uuid), names::uuid1, {}));
    // The check looks at dir() of the original and runs after the copy, so an object without a
    // mirror method is still copied before the AttributeError.
    nb::object listed = checked(PyObject_Dir(obj.ptr()));
    if (!checked_status(PySequence_Contains(listed.ptr(), names::mirror.ptr())))
        raise(nb::handle(PyExc_AttributeError), "Target object has no mirror method");
    call_method(copy, names::mirror, {point, normal});
    return copy;
}

// Coplanarity and distance -----------------------------------------------------------------

// The coordinates of one point, when it is a Point of the module or a tuple or list of
// `count` plain numbers (count 0: any length, reported back).
bool point_values(Call& c, nb::handle p, double* out, Py_ssize_t& count) {
    // count is both input and output: the first point read with count 0 fixes the dimension, and
    // later points must match it.
    Vec3 v;
    if (read_point(c, p, v)) {
        if (count != 0 && count != 3)
            return false;
        count = 3;
        out[0] = v.x, out[1] = v.y, out[2] = v.z;
        return true;
    }
    PyObject* o = p.ptr();
    // Subclasses of tuple and list are turned away, as they may define their own iteration; the
    // caller then converts them with to_tuple.
    if (!PyTuple_CheckExact(o) && !PyList_CheckExact(o))
        return false;
    const Py_ssize_t n = PySequence_Fast_GET_SIZE(o);
    // out has room for three values, so longer points must be rejected before read_numbers writes
    // to it.
    if (n == 0 || n > 3 || (count != 0 && n != count))
        return false;
    count = n;
    return read_numbers(p, out, n);
}

nb::object points_are_coplanar(Call& c) {
    auto [points] = c.args<1>();
    const Py_ssize_t n = length(points);
    if (n < 3)
        raise(nb::handle(PyExc_ValueError), "Need at least 3 points");
    // Three points always share a plane, so the answer is given without looking at the items.
    if (n == 3)
        return nb::bool_(true);
    // The last point serves as origin and the others become offsets from it. The points are
    // coplanar when those offsets span at most two dimensions.
    nb::object rows = head(points, -1);
    nb::object last = item(points, -1);
    nb::object offsets;
    if (PyList_CheckExact(rows.ptr()) || PyTuple_CheckExact(rows.ptr())) {
        const Py_ssize_t count_rows = PySequence_Fast_GET_SIZE(rows.ptr());
        // Sized for the largest case of three columns. The rows are packed k wide, so with
        // two-dimensional points only the first 2 * count_rows values are used.
        std::vector<double> values(static_cast<size_t>(count_rows) * 3);
        double origin[3];
        Py_ssize_t k = 0;
        // The origin is read first because it sets k, the dimension that the rows are checked
        // against.
        bool ok = point_values(c, last, origin, k);
        for (Py_ssize_t i = 0; ok && i < count_rows; ++i) {
            double row[3];
            ok = point_values(c, PySequence_Fast_GET_ITEM(rows.ptr(), i), row, k);
            for (Py_ssize_t j = 0; ok && j < k; ++j)
                values[static_cast<size_t>(i * k + j)] = row[j] - origin[j];
        }
        if (ok)
            offsets = arrays::matrix(values.data(), count_rows, k);
    }
    // Reached when the rows are no plain list or tuple, or when one point could not be read
    // directly. Everything is rebuilt from tuples, and numpy handles conversion and mismatched
    // lengths.
    if (!offsets.is_valid()) {
        nb::list tuples;
        for (nb::handle row : rows)
            tuples.append(to_tuple(row));
        nb::object rows_array = np_call(c, names::array, {tuples});
        offsets = subtract(rows_array, to_tuple(last));
    }
    // matrix_rank applies numpy's default tolerance, so tiny deviations from the plane do not
    // raise the rank. For the origin and the three unit points the rank is 3 and the result is
    // false.
    nb::object rank =
        call(getattr(getattr(c.global(names::np), names::linalg), names::matrix_rank), {offsets});
    return rich_compare(rank, nb::int_(2), Py_LE);
}

nb::object lines_in_same_plane(Call& c) {
    auto [line1, line2] = c.args<2>();
    nb::list points;
    // Two lines give four points, enough for points_are_coplanar to get past its three-point
    // shortcut and test the rank.
    for (nb::handle line : {line1, line2}) {
        points.append(getattr(line, names::start_point));
        points.append(getattr(line, names::end_point));
    }
    return call(c.global(names::points_are_coplanar), {points});
}

nb::object calculate_distance_vector(Call& c) {
    auto [start_point, end_point] = c.args<2>();
    Vec3 s, e;
    // The shortcut needs both arguments to be readable as points. If either is not, both are
    // converted to numpy arrays and subtracted there.
    if (read_point(c, start_point, s) && read_point(c, end_point, e)) {
        const double d[3] = {e.x - s.x, e.y - s.y, e.z - s.z};
        return arrays::vector(d, 3);
    }
    nb::object end = np_call(c, names::array, {to_tuple(end_point)});
    nb::object start = np_call(c, names::array, {to_tuple(start_point)});
    return subtract(end, start);
}

} // namespace

void bind_coplanarity(Module& m) {
    m.function(
        {"points_are_coplanar",
         points_are_coplanar,
         {posonly("points", Ann::expr("Sequence[Union[Point, Tuple[float, float, float]]]"))},
         Ann::bool_(),
         "Whether all points (at least 3) lie in one plane.\n\n"
         ":param points: Point objects or coordinate triples.\n"});
    m.function({"lines_in_same_plane",
                lines_in_same_plane,
                {arg("line1", Ann::expr("Line")), arg("line2", Ann::expr("Line"))},
                Ann::bool_(),
                "Whether two lines lie in a shared plane.\n"});
    m.function({"calculate_distance_vector",
                calculate_distance_vector,
                {arg("start_point", Ann::expr("Point")), arg("end_point", Ann::expr("Point"))},
                Ann::expr("np.ndarray"),
                "The distance from the start to the end point as a vector in the direction start "
                "to end.\n"});
}

// The first five functions are registered with an Own key, while mirror_object has none.
void bind_matrices(Module& m) {
    const Ann vector_like = Ann::expr("Union[Vector, Tuple[float, float, float]]");
    const Ann point_like = Ann::expr("Union[Point, Tuple[float, float, float]]");
    const Ann matrix = Ann::expr("np.ndarray");
    function(m,
             {"translation_matrix",
              translation_matrix,
              {posonly("direction", vector_like)},
              matrix,
              "The translation matrix of a three-dimensional direction vector.\n"},
             Own::translation_matrix);
    function(m,
             {"scaling_matrix",
              scaling_matrix,
              {posonly("scaling_vector", vector_like)},
              matrix,
              "The scaling matrix of a three-dimensional scaling vector.\n"},
             Own::scaling_matrix);
    function(m,
             {"rotation_matrix",
              rotation_matrix,
              {arg("angle", Ann::float_()), arg("direction", vector_like),
               arg("point", point_like).def_none()},
              matrix,
              "The rotation matrix for a rotation about the axis through `point` along "
              "`direction`.\n\n"
              "The angle is in radians and turns by the right-hand rule: a quarter turn about the "
              "z-axis through (1, 0, 0) takes the origin to (1, -1, 0).\n"},
             Own::rotation_matrix);
    function(m,
             {"reflection_matrix",
              reflection_matrix,
              {arg("point", point_like), arg("normal", vector_like)},
              matrix,
              "The matrix that mirrors in the plane through `point` with normal `normal`.\n"},
             Own::reflection_matrix);
    // The key Own::unit_vector is the one that unit_vector_call looks up and that the shortcuts in
    // rotation_matrix and reflection_matrix test, so the three uses must stay in step.
    function(m,
             {"unit_vector",
              unit_vector,
              {arg("data", Ann::expr("Any")), arg("axis", Ann::int_()).def_none(),
               arg("out", Ann::expr("Any")).def_none()},
              Ann::expr("Optional[np.ndarray]"),
              "The unit vector of a given vector.\n\n"
              ":param axis: the axis along which the vectors lie; None for the whole array.\n"
              ":param out: an array that receives the result; None is returned then.\n"},
             Own::unit_vector);
    m.function({"mirror_object",
                mirror_object,
                {arg("obj", Ann::expr("TransformableObject")), arg("point", Ann::expr("Point")),
                 arg("normal", vector_like)},
                Ann::expr("TransformableObject"),
                "A copy of the object mirrored in the plane through `point` with normal `normal`; "
                "the object passed in is not changed.\n"});
}

} // namespace tarnel::geometry
