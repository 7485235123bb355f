// CartesianAxes: three thin cylinders from a common origin along +x, +y and +z, in red, green
// and blue.
#include "geometry.h"

namespace tarnel::geometry {

namespace {

// Builds the three cylinders as Python objects first, then hands them to the base class
// initialiser as one list of children.
nb::object init(Call& c) {
    auto [self, origin, axis_length, axis_diameter] = c.args<4>();
    // The row is the axis number, so row 0 colours the x-axis.
    static const int colours[3][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
    Name* const axes[3] = {&names::x, &names::y, &names::z};
    nb::list children;
    for (int axis = 0; axis < 3; ++axis) {
        // The end point copies the origin and lengthens one coordinate: origin (1, 2, 3) with
        // length 2 and axis 1 gives (1, 4, 3).
        nb::object end[3];
        for (int i = 0; i < 3; ++i) {
            end[i] = getattr(origin, *axes[i]);
            if (i == axis)
                end[i] = add(end[i], axis_length);
        }
        // The classes are looked up by their module names on each pass, not taken from the kept
        // class objects.
        nb::object line = call(lookup(c, Own::Line),
                               {origin, call(lookup(c, Own::Point), {end[0], end[1], end[2]})});
        const int* rgb = colours[axis];
        nb::object colour =
            call(c.global(names::Color), {nb::int_(rgb[0]), nb::int_(rgb[1]), nb::int_(rgb[2])});
        nb::object material =
            call_kw(lookup(c, Own::Material), {make_str("line")}, {{names::color, colour}});
        children.append(call_kw(lookup(c, Own::CircularExtrusion), {axis_diameter, line},
                                {{names::material, material}}));
    }
    // The base search starts from the kept CartesianAxes class rather than from the type of self,
    // so a subclass instance still reaches the initialiser after CartesianAxes.
    call(super_attr(c.state().object(Own::CartesianAxes), self, names::init), {children});
    return nb::none();
}

} // namespace

void bind_cartesian_axes(Module& m) {
    // Group is read from the module globals, so it has to be there before this function runs.
    ClassBuilder cls(m, "CartesianAxes", {m.globals()["Group"]});
    cls.method({"__init__",
                init,
                {self_(), arg("origin", Ann::expr("Point")).def_expr("Point(0, 0, 0)"),
                 arg("axis_length", Ann::float_()).def(1.0),
                 arg("axis_diameter", Ann::float_()).def(0.05)},
                Ann::unannotated(),
                "A visual aid showing the positive x-axis (red), y-axis (green) and z-axis "
                "(blue).\n\n"
                ":param origin: coordinates of the origin.\n"
                ":param axis_length: length of the axes.\n"
                ":param axis_diameter: diameter of the axes.\n"});
    // Fills the slot that init reads for its super call.
    finish(cls, Own::CartesianAxes);
}

} // namespace tarnel::geometry
