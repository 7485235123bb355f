// Bodies of the geographic fields: constructors, definition entry and the converters between
// the stored point objects and GeoPoint, GeoPolyline and GeoPolygon.
#include "parametrization.h"

namespace tarnel::parametrization {

namespace {

// The exact checks turn away subclasses too, so True, although Python counts it as an int, is not
// taken as a coordinate.
bool exact_number(nb::handle obj) {
    return PyLong_CheckExact(obj.ptr()) || PyFloat_CheckExact(obj.ptr());
}

// The constructor of `base` (a module name) with the five arguments of a geographic field.
void init_with(Call& c, Name& base, nb::handle self, nb::handle ui_name, nb::handle name,
               nb::handle default_, nb::handle visible, nb::handle description) {
    // `__init__` is fetched from the class rather than from the instance, so it comes unbound and
    // `self` has to be passed as the first argument.
    call_kw(getattr(c.global(base), names::dunder_init), {self, ui_name},
            {{names::kw_name, name},
             {names::k_default, default_},
             {names::kw_visible, visible},
             {names::kw_description, description}});
}

// `Class._serialize_param` or `_deserialize_param` of a module class: `own` tells whether it is
// still the module's own body, which then runs without a call.
struct Converter {
    nb::object fn;
    bool own;
    // `own` is computed from `fn`, so `fn` must stay declared before it: members are initialised
    // in declaration order.
    Converter(Call& c, Name& cls, Name& member, Impl impl)
        : fn(getattr(c.global(cls), member)), own(runs(fn, impl)) {}
};

// The constructor's ValueError (too few points, a coordinate out of range) makes the stored value
// unusable: None.
nb::object construct_or_none(nb::handle cls, nb::handle args) {
    try {
        return call_star(cls, args);
    } catch (nb::python_error& e) {
        // Errors other than ValueError and its subclasses pass through, so a failure unrelated to
        // the stored value is not turned into None.
        if (!e.matches(PyExc_ValueError))
            throw;
        return nb::none();
    }
}

nb::object point_object(nb::handle point) {
    nb::dict out;
    set_item(out, names::lat, getattr(point, names::lat));
    set_item(out, names::lon, getattr(point, names::lon));
    return std::move(out);
}

// None and coordinates that are not plain numbers give None, as do values the constructor refuses.
// The two lookups lie outside that handling, so an error they raise reaches the caller.
nb::object read_point(Call& c, nb::handle value) {
    if (value.is_none())
        return nb::none();
    nb::object lat = get_item(value, names::lat);
    if (!exact_number(lat))
        return nb::none();
    nb::object lon = get_item(value, names::lon);
    if (!exact_number(lon))
        return nb::none();
    nb::object args = checked(PyTuple_Pack(2, lat.ptr(), lon.ptr()));
    return construct_or_none(c.global(names::GeoPoint), args);
}

// The point objects of the stored points of a line or polygon; a ring repeats the first.
nb::object points_out(Call& c, nb::handle value, bool ring) {
    // The converter is resolved once and used for every point of the shape, the repeated one
    // included.
    Converter point(c, names::point_field, names::_serialize_param, geo_point_serialize);
    auto one = [&](nb::handle p) { return point.own ? point_object(p) : call(point.fn, {p}); };
    nb::object points = getattr(value, names::points);
    nb::list out;
    nb::object it = iterate(points);
    while (nb::object p = next_item(it))
        out.append(one(p));
    // For points A, B, C a ring is written as A, B, C, A. The first point is converted again, so
    // with the module's own converter the closing entry is a separate dict.
    if (ring)
        out.append(one(item(points, 0)));
    return std::move(out);
}

// The GeoPoints of the elements of `sequence` in a tuple, or invalid when one is unusable.
nb::object points_in(Call& c, nb::handle sequence) {
    Converter point(c, names::point_field, names::deserialize, geo_point_deserialize);
    // The list macros do no type check, so `sequence` must be a real list; read_shape passes the
    // one made by `elements`.
    const Py_ssize_t n = PyList_GET_SIZE(sequence.ptr());
    nb::object out = checked(PyTuple_New(n));
    for (Py_ssize_t i = 0; i < n; ++i) {
        nb::handle element = PyList_GET_ITEM(sequence.ptr(), i);
        nb::object p = point.own ? read_point(c, element) : call(point.fn, {element});
        // The invalid object returned here differs from an empty tuple, which an empty list gives
        // and which still goes to the shape's constructor. The partly filled tuple can be dropped,
        // since its unset slots are null.
        if (p.is_none())
            return {};
        // The slot takes over the reference, hence the release; no decref may follow.
        PyTuple_SET_ITEM(out.ptr(), i, p.release().ptr());
    }
    return out;
}

// list(value), or list(value[:-1]) for a ring, with the TypeError of a value that is no sequence.
nb::object elements(nb::handle value, bool ring, const char* message) {
    // Both the slicing and the listing stay inside the try, so a TypeError from either gets the
    // field's message. A generator passes for a line but not for a ring, because it cannot be
    // sliced.
    try {
        if (!ring)
            return to_list(value);
        nb::object minus_one = checked(PyLong_FromLong(-1));
        // Undoes the closing point that points_out adds: A, B, C, A becomes A, B, C. The last
        // element is dropped without being compared to the first.
        return to_list(get_item(value, slice({}, minus_one)));
    } catch (nb::python_error& e) {
        if (!e.matches(PyExc_TypeError))
            throw;
        refuse_iteration(e, message);
    }
}

nb::object read_shape(Call& c, nb::handle value, Name& cls, bool ring, const char* message) {
    if (value.is_none())
        return nb::none();
    nb::object list = elements(value, ring, message);
    nb::object points = points_in(c, list);
    if (!points.is_valid())
        return nb::none();
    // The tuple is spread into positional arguments, one per point, and a ValueError from the
    // constructor makes the whole shape None.
    return construct_or_none(c.global(cls), points);
}

// A multi field's value: the single converter for each element; one unusable element discards
// the whole value.
nb::object read_many(Call& c, nb::handle value, Name& single, const char* message) {
    // The iterator is taken before the converter is looked up, so the error for a value that is no
    // sequence comes first.
    nb::object it = iterator_or_refuse(value, message);
    nb::object convert = getattr(c.global(single), names::deserialize);
    nb::list out;
    while (nb::object element = next_item(it)) {
        nb::object typed = call(convert, {element});
        // The result is a fresh empty list, not None and not the elements converted so far: good,
        // bad, good gives [].
        if (typed.is_none())
            return nb::list();
        out.append(typed);
    }
    return std::move(out);
}

// Each element goes through the single field's converter as an ordinary call, so a replaced
// converter is used here as well.
nb::object write_many(Call& c, nb::handle value, Name& single) {
    nb::object convert = getattr(c.global(single), names::_serialize_param);
    nb::list out;
    nb::object it = iterate(value);
    while (nb::object element = next_item(it))
        out.append(call(convert, {element}));
    return std::move(out);
}

} // namespace

nb::object geo_base_init(Call& c) {
    auto [self, ui_name, name, default_, visible, description] = c.args<6>();
    call_kw(getattr(c.global(names::Field), names::dunder_init), {self},
            {{names::kw_ui_name, ui_name},
             {names::kw_name, name},
             {names::k_default, default_},
             {names::kw_visible, visible},
             {names::kw_description, description}});
    return nb::none();
}

nb::object geo_multi_base_init(Call& c) {
    auto [self, ui_name, name, default_, visible, description] = c.args<6>();
    // Any falsy default, such as None or an empty tuple, becomes a new list for each field, so
    // fields do not share one; a truthy default is passed on as the same object.
    nb::object value = truth(default_) ? nb::borrow(default_) : nb::object(nb::list());
    init_with(c, names::geo_field, self, ui_name, name, value, visible, description);
    return nb::none();
}

nb::object geo_single_init(Call& c) {
    auto [self, ui_name, name, default_, visible, description] = c.args<6>();
    init_with(c, names::geo_field, self, ui_name, name, default_, visible, description);
    return nb::none();
}

nb::object geo_multi_init(Call& c) {
    auto [self, ui_name, name, default_, visible, description] = c.args<6>();
    init_with(c, names::geo_multi_field, self, ui_name, name, default_, visible, description);
    return nb::none();
}

nb::object geo_entry(Call& c) {
    auto [self, name] = c.args<2>();
    nb::dict entry = entry_head(self, name);
    // The default is set between head and tail because a dict keeps insertion order, so moving
    // this call would change the order of the entry's keys.
    set_item(entry, names::k_default, serialized_default(self));
    entry_tail(entry);
    return std::move(entry);
}

// Converter compares against this function to decide whether points_out may build the dicts
// directly, so both paths must keep giving the same result through point_object.
nb::object geo_point_serialize(Call& c) {
    return point_object(c[0]);
}

// points_in likewise skips the call to this body and uses read_point, so a change to the
// conversion belongs there.
nb::object geo_point_deserialize(Call& c) {
    return read_point(c, c[0]);
}

nb::object geo_polyline_serialize(Call& c) {
    return points_out(c, c[0], false);
}

nb::object geo_polyline_deserialize(Call& c) {
    return read_shape(c, c[0], names::GeoPolyline, false,
                      "GeoPolyline must be constructed from a sequence of GeoPoints.");
}

nb::object geo_polygon_serialize(Call& c) {
    return points_out(c, c[0], true);
}

nb::object geo_polygon_deserialize(Call& c) {
    return read_shape(c, c[0], names::GeoPolygon, true,
                      "GeoPolygon must be constructed from a sequence of GeoPoints.");
}

nb::object geo_multi_point_serialize(Call& c) {
    return write_many(c, c[0], names::point_field);
}

nb::object geo_multi_point_deserialize(Call& c) {
    return read_many(c, c[0], names::point_field,
                     "Could not create a list of GeoPoint objects: value is not a sequence.");
}

nb::object geo_multi_polyline_serialize(Call& c) {
    return write_many(c, c[0], names::polyline_field);
}

// Failures climb through both levels: one unusable point makes its polyline None, and that makes
// the whole list empty.
nb::object geo_multi_polyline_deserialize(Call& c) {
    return read_many(c, c[0], names::polyline_field,
                     "Could not create a list of GeoPolyline objects: value is not a sequence.");
}

nb::object geo_multi_polygon_serialize(Call& c) {
    return write_many(c, c[0], names::polygon_field);
}

nb::object geo_multi_polygon_deserialize(Call& c) {
    return read_many(c, c[0], names::polygon_field,
                     "Could not create a list of GeoPolygon objects: value is not a sequence.");
}

} // namespace tarnel::parametrization
