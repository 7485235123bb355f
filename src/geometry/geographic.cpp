// GeoPoint, GeoPolyline and GeoPolygon: WGS84 places as value classes. The point converts to
// and from RD through whatever RDWGSConverter the module binds when the call is made.
#include "binding/record.h"
#include "geometry.h"

#include <cmath>

namespace tarnel::geometry {

namespace {

using namespace record;

// The parameters arrive converted to floats, latitude first; the range tests follow.
nb::object check_range(Call& c) {
    auto [self, latitude, longitude] = c.args<3>();
    // Both bounds belong to the range: 90.0 passes and 90.5 raises ValueError. Latitude is tested
    // first, so a point with both values out of range is refused for its latitude.
    if (std::fabs(float_value(latitude)) > 90.0)
        raise(nb::handle(PyExc_ValueError),
              "GeoPoint latitude should be between -90 and 90 degrees");
    if (std::fabs(float_value(longitude)) > 180.0)
        raise(nb::handle(PyExc_ValueError),
              "GeoPoint longitude should be between -180 and 180 degrees");
    return nb::none();
}

// Latitudes, then longitudes, close with the standard relative tolerance and ISCLOSE_ATOL.
nb::object point_equals(Call& c) {
    auto [self, other] = c.args<2>();
    // NotImplemented, unlike False, lets Python try the other operand's own comparison before it
    // falls back to identity. The class is looked up as a module global on each call.
    if (!is_instance(other, c.global(names::geo_point)))
        return nb::borrow(Py_NotImplemented);
    for (Name* name : {&names::lat, &names::lon}) {
        nb::object mine = getattr(self, *name), theirs = getattr(other, *name);
        nb::object atol = c.global(names::atol);
        // The relative part scales with the values: 50.0 and 50.00000001 differ by 1e-08, less
        // than the 5e-08 allowed there, so they match. Near zero that allowance shrinks to almost
        // nothing and the absolute tolerance decides.
        if (!isclose(to_double(mine), to_double(theirs), 1e-09, to_double(atol)))
            return nb::bool_(false);
    }
    return nb::bool_(true);
}

nb::object point_repr(Call& c) {
    auto [self] = c.args<1>();
    // Three decimals in scientific notation, so the text is for reading and does not give back the
    // exact value: latitude 52.1 and longitude 4.35 print as GeoPoint(lat=5.210e+01,
    // lon=4.350e+00).
    nb::object format = make_str(".3e");
    std::string text = "GeoPoint(lat=";
    text += to_text(checked(PyObject_Format(getattr(self, names::lat).ptr(), format.ptr())));
    text += ", lon=";
    text += to_text(checked(PyObject_Format(getattr(self, names::lon).ptr(), format.ptr())));
    return str_passing(text + ")");
}

nb::object from_rd(Call& c) {
    auto [cls, coords] = c.args<2>();
    nb::object pair[2];
    // The converter gets `coords` as the caller passed it, and its answer has to unpack into two
    // values, latitude first.
    unpack(call_method(c.global(names::converter_name), names::to_wgs, {coords}), pair, 2);
    // Calling `cls` rather than a fixed class lets a subclass produce its own instances.
    // GeoPoint's own constructor applies check_range to the converted values, so coordinates that
    // convert to a place outside the ranges raise ValueError.
    return call(cls, {pair[0], pair[1]});
}

nb::object rd(Call& c) {
    auto [self] = c.args<1>();
    nb::object latitude = getattr(self, names::lat);
    nb::object longitude = getattr(self, names::lon);
    // Latitude goes first in the pair, the same order in which from_rd takes the converter's
    // answer.
    nb::object wgs = checked(PyTuple_Pack(2, latitude.ptr(), longitude.ptr()));
    nb::object pair[2];
    unpack(call_method(c.global(names::converter_name), names::to_rd, {wgs}), pair, 2);
    // The two values are packed again, so the caller gets a plain tuple whatever kind of pair the
    // converter returned. Nothing is stored on the point; each read converts anew.
    return checked(PyTuple_Pack(2, pair[0].ptr(), pair[1].ptr()));
}

// What tells a polyline from a polygon: its class name, its minimum and the refusal's text.
struct Shape {
    Name& cls;
    const char* opening;
    Py_ssize_t minimum;
    const char* too_few;
};

// The two shapes serve as template arguments by reference, so they must stay objects with static
// storage. Each one gives its own instance of check_count, shape_equals and shape_repr, which lets
// those functions read their texts and limits without a runtime lookup.
const Shape polyline{names::geo_polyline, "GeoPolyline(", 2,
                     "GeoPolyline should have at least two points."};
const Shape polygon{names::geo_polygon, "GeoPolygon(", 3,
                    "GeoPolygon should have at least three points."};

template <const Shape& shape> nb::object check_count(Call& c) {
    auto [self, points] = c.args<2>();
    // PyTuple_GET_SIZE does no type check; it relies on `points` being the tuple that the star
    // parameter collects. The test is on the number of points alone: GeoPolygon(a, b) has 2, below
    // the minimum of 3, and raises, while GeoPolyline(a, a) passes.
    if (PyTuple_GET_SIZE(points.ptr()) < shape.minimum)
        raise(nb::handle(PyExc_ValueError), shape.too_few);
    return nb::none();
}

nb::object points(Call& c) {
    auto [self] = c.args<1>();
    // The copy keeps the shape unchanged when a caller edits the list it got.
    return to_list(getattr(self, names::points_attr));
}

// Pairwise in order, by the points' own equality; other.points is read for the count and again
// for the walk, as a property may give another list each time.
template <const Shape& shape> nb::object shape_equals(Call& c) {
    auto [self, other] = c.args<2>();
    if (!is_instance(other, c.global(shape.cls)))
        return nb::borrow(Py_NotImplemented);
    nb::object mine = getattr(self, names::points_attr);
    // Comparing the counts first stops a shape from equalling a longer one that merely starts with
    // the same points.
    if (length(mine) != length(getattr(other, names::points_name)))
        return nb::bool_(false);
    nb::object theirs = iterate(getattr(other, names::points_name));
    nb::object own = iterate(mine);
    // Position counts: for three distinct points, GeoPolygon(a, b, c) differs from GeoPolygon(b,
    // c, a), though both outline the same area. Between GeoPoints the comparison runs through
    // point_equals and so has its tolerance.
    while (nb::object a = next_item(own)) {
        nb::object b = next_item(theirs);
        // The second read of other.points may yield fewer items than the first one counted, so the
        // walk ends at the shorter of the two, as zip does.
        if (!b.is_valid())
            break;
        if (!truth(rich_compare(a, b, Py_EQ)))
            return nb::bool_(false);
    }
    return nb::bool_(true);
}

template <const Shape& shape> nb::object shape_repr(Call& c) {
    auto [self] = c.args<1>();
    // The opening text already holds the bracket that the return statement closes.
    std::string text = shape.opening;
    nb::object own = iterate(getattr(self, names::points_attr));
    bool first = true;
    while (nb::object point = next_item(own)) {
        if (!first)
            text += ", ";
        first = false;
        text += to_text(checked(PyObject_Repr(point.ptr())));
    }
    return str_passing(text + ")");
}

constexpr Ann any = Ann::expr("Any");
constexpr Ann point_list = Ann::expr("List['GeoPoint']");

// The range hook is listed ahead of both stores, so a refused value is not kept on the instance.
constexpr Constructor point_init{
    .params = {self_(), arg("lat", Ann::float_()), arg("lon", Ann::float_())},
    .steps = {hook(check_range), store("lat", value_of("lat")), store("lon", value_of("lon"))},
    .doc = ":param lat: latitude, between -90 and 90 degrees.\n"
           ":param lon: longitude, between -180 and 180 degrees.\n",
};

constexpr RecordTable point{
    .name = "GeoPoint",
    .doc = "A geographical point on the Earth's surface, given by a latitude and longitude "
           "pair.\n\n"
           "Applications create it directly or receive it in parameter sets from a "
           "GeoPointField.",
    .init = &point_init,
    .members = {{.kind = Member::Kind::Method,
                 .name = "__eq__",
                 .impl = point_equals,
                 .params = {self_(), arg("other", any)},
                 .ret = Ann::bool_()},
                {.kind = Member::Kind::Method,
                 .name = "__repr__",
                 .impl = point_repr,
                 .params = {self_()},
                 .ret = Ann::str()},
                {.kind = Member::Kind::ClassMethod,
                 .name = "from_rd",
                 .impl = from_rd,
                 .params = {cls_(), arg("coords", Ann::expr("Tuple[float, float]"))},
                 .ret = Ann::text_ref("GeoPoint"),
                 .doc = "A point from RD coordinates (x, y)."},
                hook_property("rd", rd, Ann::expr("Tuple[float, float]"),
                              "The RD representation (x, y) of the point.")},
};

constexpr Constructor polyline_init{
    .params = {self_(), star("points", Ann::expr("GeoPoint"))},
    .steps = {hook(check_count<polyline>), store("_points", value_of("points"))},
    .doc = ":param points: at least two points.\n",
};

// The tuple is stored just as given. No closing point is appended here, so `points`, equality and
// the repr show what the caller passed.
constexpr Constructor polygon_init{
    .params = {self_(), star("points", Ann::expr("GeoPoint"))},
    .steps = {hook(check_count<polygon>), store("_points", value_of("points"))},
    .doc = ":param points: at least three points; the polygon is closed automatically, so the "
           "start point need not be added at the end.\n",
};

// The rows both shapes share but for their bodies.
template <const Shape& shape>
constexpr Member shape_eq{.kind = Member::Kind::Method,
                          .name = "__eq__",
                          .impl = shape_equals<shape>,
                          .params = {self_(), arg("other", any)},
                          .ret = Ann::bool_()};
// One row per shape, with the matching function instance fixed at compile time.
template <const Shape& shape>
constexpr Member shape_repr_row{.kind = Member::Kind::Method,
                                .name = "__repr__",
                                .impl = shape_repr<shape>,
                                .params = {self_()},
                                .ret = Ann::str()};
// Reading the points does not depend on the shape, so both tables share this one row.
constexpr Member points_row =
    hook_property("points", points, point_list, "A new list of the points, in the given order.");

// The plain names polyline and polygon already belong to the Shape objects above, which this table
// passes to its row templates.
constexpr RecordTable polyline_spec{
    .name = "GeoPolyline",
    .doc = "A geographical polyline on the Earth's surface, described by a list of GeoPoints.\n\n"
           "Applications create it directly or receive it from a GeoPolylineField.",
    .init = &polyline_init,
    .members = {shape_eq<polyline>, shape_repr_row<polyline>, points_row},
};

constexpr RecordTable polygon_spec{
    .name = "GeoPolygon",
    .doc = "A geographical polygon on the Earth's surface, described by a list of GeoPoints.\n\n"
           "Applications create it directly or receive it from a GeoPolygonField.",
    .init = &polygon_init,
    .members = {shape_eq<polygon>, shape_repr_row<polygon>, points_row},
};

} // namespace

void bind_geographic(Module& m) {
    make_record(m, point);
    make_record(m, polyline_spec);
    make_record(m, polygon_spec);
}

} // namespace tarnel::geometry
