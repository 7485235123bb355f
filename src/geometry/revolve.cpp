// Revolve, LineRevolve and ArcRevolve: surfaces of a profile in the x-y plane turned about the
// global y-axis, with their closed-form measures and their trimesh revolve; and the module's
// cone, dome and lathe helpers.
//
// The profile is read through the curve's own properties every time, so moving the curve moves
// the surface. A line of the module's own Line is read as doubles directly; the measures are
// computed on doubles in the definition's operation order.
#include "binding/record.h"
#include "geometry.h"

#include "revolve_kernels.h"

#include <cmath>
#include <numbers>

namespace tarnel::geometry {

namespace {

using kernels::Undefined;
using kernels::Vec2;

// The divisor that turns a rotation angle into a share of a full turn. The default angle from
// revolve_init, 2 * math.pi, is the same double, so a full turn has a share of exactly 1.0 and
// leaves a measure unchanged.
constexpr double two_pi = 2 * std::numbers::pi;

constexpr const char* point_revolve =
    "Point revolve (two equal points) does not have a surface area";

// The error of an undefined measure, with the kind's own texts.
[[noreturn]] void raise_undefined(Undefined why, const char* inner_oriented) {
    // Each named reason leaves through its own raise; None is the one case that breaks out to the
    // end. The text inner_oriented is read for InnerOriented alone, so a caller may pass nullptr
    // if that reason cannot reach it.
    switch (why) {
    case Undefined::PointRevolve:
        raise(nb::handle(PyExc_ValueError), point_revolve);
    case Undefined::Horizontal:
        raise(nb::handle(PyExc_ValueError),
              "Horizontal line-revolve (equal y) does not have an inner volume");
    case Undefined::InnerOriented:
        raise(nb::handle(PyExc_NotImplementedError), inner_oriented);
    case Undefined::LongArc:
        raise(nb::handle(PyExc_NotImplementedError),
              "Inner volume of arc-revolve is not defined when using long arc");
    case Undefined::NotSameSide:
        raise(nb::handle(PyExc_NotImplementedError),
              "Start- and end-point should lie on the same vertical side from the centre");
    case Undefined::None:
        break;
    }
    // Reached when the caller passes Undefined::None. The function is [[noreturn]], so it must
    // raise here too: running off its end would be undefined behaviour.
    raise(nb::handle(PyExc_SystemError), "no undefined measure to raise");
}

// A measure's double, or its error.
nb::object measure(double value, Undefined why, Fault fault, const char* inner_oriented) {
    // The reason is looked at before the fault, so when a kernel reports both, the message about
    // the geometry wins over the arithmetic one. The value is boxed after both have been dealt
    // with.
    if (why != Undefined::None)
        raise_undefined(why, inner_oriented);
    check(fault);
    return make_float(value);
}

// Reads x and y through the point's Python attributes and drops z, so whatever the point's own
// properties compute is what the kernels receive.
Vec2 xy(nb::handle point) {
    return {to_double(getattr(point, names::x)), to_double(getattr(point, names::y))};
}

// self._rotation_angle / (2 * math.pi) * value
nb::object swept(nb::handle self, double value) {
    // The angle is divided first and the share multiplied afterwards. Multiplying first could
    // round differently in the last bit. With an angle of pi and a value of 10.0 the share is 0.5
    // and the result 5.0. The steps stay on Python objects because the stored angle is whatever
    // the caller gave, not necessarily a float.
    nb::object share = true_divide(getattr(self, names::_rotation_angle), make_float(two_pi));
    return multiply(share, make_float(value));
}

// Revolve ------------------------------------------------------------------------------------

// Revolve(*args, rotation_angle=None, material=None, **kwargs): the extra arguments are ignored.
nb::object revolve_init(Call& c) {
    // The names follow the order of the parameters registered in bind_revolve; a change to that
    // signature has to be made here as well. The base constructor is called without arguments, so
    // args and kwargs stop here.
    auto [self, args, angle, given, kwargs] = c.args<5>();
    call(super_attr(c.state().object(Own::Revolve), self, names::init), {});
    // With this starting value the mass of an object with a density comes out as zero until a
    // thickness is set.
    setattr(self, names::thickness, make_float(0.0));
    // Compared with None rather than by truth, so an angle of 0 is kept as given and does not turn
    // into a full turn.
    if (angle.is_none())
        setattr(self, names::_rotation_angle,
                multiply(nb::int_(2), getattr(c.global(names::math), names::pi)));
    else
        setattr(self, names::_rotation_angle, angle);
    // Tested by truth, unlike the angle, so any falsy object given as material is replaced as
    // well. The default is built on each construction, so objects without a material of their own
    // do not share one.
    if (truth(given))
        setattr(self, names::material, given);
    else
        setattr(self, names::material,
                call_kw(lookup(c, Own::Material), {},
                        {{names::name_kw, make_str("default-material")}}));
    return nb::none();
}

// The value is stored as given, without conversion or a range check, and mass later multiplies by
// it directly.
nb::object set_thickness(Call& c) {
    auto [self, value] = c.args<2>();
    setattr(self, names::thickness, value);
    return nb::none();
}

// Computes density * area * thickness from left to right with Python arithmetic, so 2.0, 10.0 and
// 0.5 give 10.0. The density is checked before the area is read: an object without a density gets
// this message even if its area is undefined too. A density of 0 is not None and passes.
nb::object mass(Call& c) {
    auto [self] = c.args<1>();
    nb::object rho = getattr(getattr(self, names::material), names::density);
    if (rho.is_none())
        raise(nb::handle(PyExc_ValueError),
              "Mass can not be calculated, since material does not have a density assigned");
    nb::object area = getattr(self, names::surface_area);
    return multiply(multiply(rho, area), getattr(self, names::thickness));
}

// Every face of trimesh's revolve is kept, for a part turn as for a full one: trimesh 5 returns
// exactly the faces of the surface.
nb::object revolve_to_trimesh(Call& c) {
    auto [self] = c.args<1>();
    nb::object visual = call_method(getattr(self, names::material), names::to_trimesh);
    nb::object trimesh = c.global(names::trimesh);
    // trimesh revolves a profile about the z-axis, taking the first coordinate as radius and the
    // second as height. This rotation carries the z-axis onto the y-axis, so a profile point (3,
    // 2) ends on a circle of radius 3 at y = 2. Without it the body would stand along z.
    nb::object z_to_y = call(getattr(getattr(trimesh, names::geometry_name), names::align_vectors),
                             {nb::make_tuple(0, 0, 1), nb::make_tuple(0, 1, 0)});
    // Supplied by the subclass: two points from line_linestring, or the discretized arc from
    // arc_linestring.
    nb::object profile = getattr(self, names::linestring);
    // The section count is the same for every angle, so a part turn is divided more finely than a
    // full one. Passing process=False keeps trimesh from merging vertices when it builds the mesh.
    return call_kw(getattr(getattr(trimesh, names::creation), names::revolve_name), {profile},
                   {{names::angle, getattr(self, names::_rotation_angle)},
                    {names::sections_kw, nb::int_(60)},
                    {names::transform_kw, z_to_y},
                    {names::visual_name, visual},
                    {names::process_kw, nb::bool_(false)}});
}

// The constructor of a kind after its own checks: the Revolve constructor with the leftover
// arguments, then the profile curve and a new time-based identifier.
void init_kind(Call& c, nb::handle self, Own kind, nb::handle args, nb::handle angle,
               nb::handle material, nb::handle kwargs, Name& stored, nb::handle curve) {
    // Both keys are set even when the values are None; revolve_init then puts in its defaults.
    nb::dict options;
    options["rotation_angle"] = angle;
    options["material"] = material;
    // The update comes last, so an entry in kwargs would overwrite the angle or material set
    // above. Neither caller lets that happen: both kinds take material as a named parameter,
    // ArcRevolve does the same with rotation_angle, and line_revolve_init removes that key
    // beforehand.
    checked_status(PyDict_Update(options.ptr(), kwargs.ptr()));
    // The lookup starts after the class given by kind, not after the type of self. For a Python
    // subclass of LineRevolve, starting from its own type would find LineRevolve's constructor
    // again and recurse without end.
    call_star(super_attr(c.state().object(kind), self, names::init), args, options);
    // The curve is set after the base constructor has returned, so code running inside that
    // constructor cannot rely on it yet.
    setattr(self, stored, curve);
    setattr(self, names::uuid_attr, call_method(c.global(names::uuid), names::uuid1, {}));
}

// LineRevolve --------------------------------------------------------------------------------

// LineRevolve(line, *args, material=None, **kwargs): a full turn of a line in the x-y plane.
nb::object line_revolve_init(Call& c) {
    // Both ends are checked before anything is written to self, so a rejected line leaves the
    // object untouched. A rotation_angle among the keywords is dropped without an error:
    // LineRevolve(line, rotation_angle=1.0) still describes a full turn.
    auto [self, line, args, given, kwargs] = c.args<5>();
    for (Name* end : {&names::start_point, &names::end_point})
        if (!isclose(to_double(coordinate(line, *end, names::z)), 0.0))
            raise(nb::handle(PyExc_NotImplementedError),
                  "Line revolve only implemented in xy plane (z=0)");
    // kwargs.pop("rotation_angle", None) on the call's own **kwargs dict.
    if (checked_status(PyDict_Contains(kwargs.ptr(), names::rotation_angle.ptr())))
        checked_status(PyDict_DelItem(kwargs.ptr(), names::rotation_angle.ptr()));
    // Passing None as the angle makes revolve_init store a full turn. The line measures depend on
    // this, because they do not scale by the angle as the arc measures do.
    init_kind(c, self, Own::LineRevolve, args, nb::none(), given, kwargs, names::line_attr, line);
    return nb::none();
}

// The placed end points of the stored line.
void line_ends(Call& c, nb::handle self, Vec2& s, Vec2& e) {
    nb::object line = getattr(self, names::line_attr);
    Seg seg;
    // The direct route needs both conditions: the line can be read as a plain segment and the
    // state still holds the module's own Point. Otherwise the coordinates come from the attributes
    // below, so that the properties of other line or point classes are respected.
    if (read_seg(c, line, seg) && c.state().holds({Own::Point})) {
        s = {seg.s.x, seg.s.y};
        e = {seg.e.x, seg.e.y};
        return;
    }
    s = xy(getattr(line, names::start_point));
    e = xy(getattr(line, names::end_point));
}

// float(np.dot(self._line.length_vector, (0, 1, 0))), numpy's own product.
nb::object line_height(Call& c) {
    // The product with (0, 1, 0) picks out the y part with its sign: a line from (1, 1, 0) to (3,
    // 2, 0) has the vector (2, 1, 0) and the height 1.0, and the reversed line has -1.0. The float
    // conversion turns the numpy scalar into a plain Python float.
    auto [self] = c.args<1>();
    nb::object vector = getattr(getattr(self, names::line_attr), names::length_vector);
    nb::object product =
        call(getattr(c.global(names::np), names::dot), {vector, nb::make_tuple(0, 1, 0)});
    return checked(PyNumber_Float(product.ptr()));
}

constexpr const char* line_inner_oriented =
    "Inner volume of line-revolve is not defined with inner oriented surface";

// The kernel raises nothing itself; it reports through why and fault, and measure turns either
// into the Python error. Both must start as None, since measure reads them whether or not the
// kernel wrote to them.
nb::object line_area(Call& c) {
    auto [self] = c.args<1>();
    Vec2 s, e;
    line_ends(c, self, s, e);
    Undefined why = Undefined::None;
    Fault fault = Fault::None;
    const double area = kernels::line_revolve_area(s, e, why, fault);
    return measure(area, why, fault, line_inner_oriented);
}

// Takes the same route as line_area but is defined for fewer lines: a horizontal one ends in a
// ValueError, one that runs downwards in a NotImplementedError.
nb::object line_volume(Call& c) {
    auto [self] = c.args<1>();
    Vec2 s, e;
    line_ends(c, self, s, e);
    Undefined why = Undefined::None;
    Fault fault = Fault::None;
    const double volume = kernels::line_revolve_volume(s, e, why, fault);
    return measure(volume, why, fault, line_inner_oriented);
}

// Hands out the stored curve itself inside the tuple, not a copy, so moving that curve also
// changes the measures and the mesh of the surface.
nb::object one_tuple(Call& c, Name& stored) {
    auto [self] = c.args<1>();
    return nb::make_tuple(getattr(self, stored));
}

nb::object line_geometries(Call& c) {
    return one_tuple(c, names::line_attr);
}

// Keeps the line's own direction and its coordinate objects without conversion: a line from (1, 1,
// 0) to (3, 2, 0) gives [(1, 1), (3, 2)]. The direction is not normalised here, whereas
// arc_linestring may reverse its points.
nb::object line_linestring(Call& c) {
    auto [self] = c.args<1>();
    nb::object line = getattr(self, names::line_attr);
    nb::list profile;
    for (Name* end : {&names::start_point, &names::end_point}) {
        nb::object p = getattr(line, *end);
        profile.append(nb::make_tuple(getattr(p, names::x), getattr(p, names::y)));
    }
    return profile;
}

// ArcRevolve ---------------------------------------------------------------------------------

nb::object arc_revolve_init(Call& c) {
    // Unlike the line constructor, this one passes the given angle on and does not check the z of
    // the curve.
    auto [self, arc, args, angle, given, kwargs] = c.args<6>();
    init_kind(c, self, Own::ArcRevolve, args, angle, given, kwargs, names::arc_attr, arc);
    return nb::none();
}

// Answers text, whereas the uuid property of LineRevolve answers the stored UUID object itself.
nb::object arc_uuid(Call& c) {
    auto [self] = c.args<1>();
    return checked(PyObject_Str(getattr(self, names::uuid_attr).ptr()));
}

// The placed centre, start and end point of the stored arc.
kernels::ArcProfile arc_points(nb::handle arc) {
    // ArcProfile is filled by position in the order centre, start, end. All three have the same
    // type, so a swapped pair would still compile and would silently change the measures.
    return {xy(getattr(arc, names::centre_point)), xy(getattr(arc, names::start_point)),
            xy(getattr(arc, names::end_point))};
}

// Area of the full turn, shared by arc_area and the module function surface_area_dome. The kernel
// has two ways to report failure, an undefined reason and a domain flag, and both are turned into
// errors before the area is returned. The flag gets the text that Python's math module uses.
double dome_value(double theta1, double theta2, double r, double big_r) {
    Undefined why = Undefined::None;
    bool domain = false;
    const double area = kernels::dome_area(theta1, theta2, r, big_r, why, domain);
    if (why != Undefined::None)
        raise_undefined(why, nullptr);
    if (domain)
        raise(nb::handle(PyExc_ValueError), "math domain error");
    return area;
}

// The distance to the axis is the x of the arc's centre and keeps its sign: a centre at x = -2
// passes -2. The dome area is for a full turn and is then scaled by the angle's share, so half a
// turn of a dome of 10.0 gives 5.0.
nb::object arc_area(Call& c) {
    auto [self] = c.args<1>();
    nb::object arc = getattr(self, names::arc_attr);
    nb::object thetas[2];
    unpack(getattr(arc, names::theta1_theta2), thetas, 2);
    nb::object big_r = getattr(getattr(arc, names::centre_point), names::x);
    nb::object r = getattr(arc, names::radius_name);
    // While the state holds the module's own dome function, its arithmetic runs directly on
    // doubles. Otherwise the function is called through the module global, with the original
    // objects as arguments, so a different function under that name takes effect.
    if (c.state().holds({Own::surface_area_dome}))
        return swept(self, dome_value(to_double(thetas[0]), to_double(thetas[1]), to_double(r),
                                      to_double(big_r)));
    nb::object total = call(c.global(names::dome), {thetas[0], thetas[1], r, big_r});
    // Repeats the steps of swept because total is a Python object here, of whatever type the
    // called function returned, and is multiplied without being forced to a double.
    nb::object share = true_divide(getattr(self, names::_rotation_angle), make_float(two_pi));
    return multiply(share, total);
}

// Works in three steps: check that the volume is defined, compute it for a full turn, then scale
// it by the angle's share.
nb::object arc_volume(Call& c) {
    auto [self] = c.args<1>();
    nb::object arc = getattr(self, names::arc_attr);
    const kernels::ArcProfile points = arc_points(arc);
    // This check has to come first, since arc_revolve_volume can report an arithmetic fault but
    // has no way to say that the shape is not covered.
    Undefined why = kernels::arc_volume_check(points, truth(getattr(arc, names::short_arc)));
    if (why != Undefined::None)
        raise_undefined(why, "Inner volume of arc-revolve is not defined with inner oriented "
                             "surface");
    Fault fault = Fault::None;
    const double total =
        kernels::arc_revolve_volume(points, to_double(getattr(arc, names::radius_name)), fault);
    check(fault);
    return swept(self, total);
}

// Not passed through swept: the rotation angle has no influence on how high the body is.
nb::object arc_height(Call& c) {
    auto [self] = c.args<1>();
    nb::object arc = getattr(self, names::arc_attr);
    const double r = to_double(getattr(arc, names::radius_name));
    return make_float(kernels::arc_height(arc_points(arc), r));
}

nb::object arc_geometries(Call& c) {
    return one_tuple(c, names::arc_attr);
}

// Twenty points along the arc, counter-clockwise around the region between the arc and its
// chord.
nb::object arc_linestring(Call& c) {
    auto [self] = c.args<1>();
    nb::object points = to_list(
        call_method(getattr(self, names::arc_attr), names::discretize_name, {nb::int_(20)}));
    // The count is taken from the list and not assumed to be 20, so the loops below stay within
    // bounds whatever the arc returns.
    const Py_ssize_t n = PyList_GET_SIZE(points.ptr());
    std::vector<Vec2> ring;
    ring.reserve(static_cast<size_t>(n) + 1);
    for (Py_ssize_t i = 0; i < n; ++i)
        ring.push_back(xy(PyList_GET_ITEM(points.ptr(), i)));
    // Repeating the first point closes the ring along the chord. Without that last edge the sum
    // below would miss a term and could get the wrong sign. The guard is needed because front() on
    // an empty vector is undefined.
    if (n > 0)
        ring.push_back(ring.front());
    // Each term is the width of an edge times the sum of its two heights, which adds up to twice
    // the enclosed area, positive for a clockwise ring. For (0, 0), (0, 1), (1, 0) and back the
    // terms are 0, 1 and 0: the sum is 1, so the ring is clockwise.
    double sum = 0.0;
    for (size_t i = 1; i < ring.size(); ++i)
        sum += (ring[i].x - ring[i - 1].x) * (ring[i].y + ring[i - 1].y);
    // A sum of exactly zero, as for no points or a single one, counts as not clockwise and keeps
    // the order.
    const bool clockwise = sum > 0;
    nb::list profile;
    // Walks the original list and not the ring, so the closing point is left out and the
    // coordinates stay the arc's own objects. When clockwise with n = 20, the indices run from 19
    // down to 0.
    for (Py_ssize_t i = 0; i < n; ++i) {
        nb::handle p = PyList_GET_ITEM(points.ptr(), clockwise ? n - 1 - i : i);
        profile.append(nb::make_tuple(getattr(p, names::x), getattr(p, names::y)));
    }
    return profile;
}

// Module functions ---------------------------------------------------------------------------

nb::object convert_points_for_lathe(Call& c) {
    // Accepts any iterable and builds a new dictionary for each point, so Point(1, 2, 5) becomes
    // {'x': 1.0, 'y': 2.0}. The float conversion turns integers and numpy scalars into plain
    // floats; an empty input gives an empty list.
    auto [points] = c.args<1>();
    nb::list out;
    nb::object iterator = iterate(points);
    while (nb::object point = next_item(iterator)) {
        nb::dict entry;
        entry[names::x] = checked(PyNumber_Float(getattr(point, names::x).ptr()));
        entry[names::y] = checked(PyNumber_Float(getattr(point, names::y).ptr()));
        out.append(entry);
    }
    return out;
}

// The kernel works on doubles and records an arithmetic fault instead of raising it, so check must
// run before the result is boxed. surface_cone_without_base follows the same pattern.
nb::object volume_cone(Call& c) {
    auto [r, h] = c.args<2>();
    Fault fault = Fault::None;
    const double v = kernels::cone_volume(float_value(r), float_value(h), fault);
    check(fault);
    return make_float(v);
}

nb::object surface_cone_without_base(Call& c) {
    auto [r, h] = c.args<2>();
    Fault fault = Fault::None;
    const double a = kernels::cone_side_area(float_value(r), float_value(h), fault);
    check(fault);
    return make_float(a);
}

// Gives the area for a full turn; this function has no rotation angle, and arc_area applies the
// share afterwards.
nb::object surface_area_dome(Call& c) {
    auto [theta1, theta2, r, big_r] = c.args<4>();
    return make_float(
        dome_value(float_value(theta1), float_value(theta2), float_value(r), float_value(big_r)));
}

} // namespace

// TransformableObject and ABC must already be in the module's globals. Revolve is finished before
// LineRevolve is begun, because the finished class object serves as its base.
void bind_revolve(Module& m) {
    const Ann material_ann = Ann::expr("Material");
    ClassBuilder revolve(m, "Revolve", {m.globals()["TransformableObject"], m.globals()["ABC"]},
                         "Abstract base class of a revolved object: a body made by revolving an "
                         "outline about the global y-axis.");
    // A named local because the property registration below takes its address.
    FunctionDef thickness_setter = {"thickness",
                                    set_thickness,
                                    {self_(), arg("thickness", Ann::float_())},
                                    Ann::returns_none()};
    // The three abstract properties are what the shared members build on: mass reads the surface
    // area, and the mesh needs the profile. A further kind of revolve has to define all three
    // before it can be instantiated.
    revolve
        .method(
            {"__init__",
             revolve_init,
             {self_(), star("args", Ann::expr("Any")),
              kwonly("rotation_angle", Ann::float_()).def_none(),
              kwonly("material", material_ann).def_none(), starstar("kwargs", Ann::expr("Any"))}})
        .abstract_property({"surface_area",
                            abstract_body,
                            {self_()},
                            Ann::float_(),
                            "Exterior area of the revolved surface."})
        .abstract_property({"inner_volume",
                            abstract_body,
                            {self_()},
                            Ann::float_(),
                            "Volume enclosed between the revolved surface and the y-axis."})
        .property(record::stored_getter("thickness", "_thickness", Ann::float_(),
                                        "Shell thickness of the surface, used for the mass; 0.0 "
                                        "when not set."),
                  &thickness_setter)
        .property({"mass",
                   mass,
                   {self_()},
                   Ann::float_(),
                   "Mass of the object: the density of the material times the surface area "
                   "times the thickness."})
        .property(label("revolve"))
        .abstract_property({"_trimesh_linestring",
                            abstract_body,
                            {self_()},
                            Ann::expr("Sequence[Tuple[float, float]]")})
        .method({"_to_trimesh", revolve_to_trimesh, {self_()}, trimesh_geometry()});
    nb::object revolve_cls = finish(revolve, Own::Revolve);

    ClassBuilder line_revolve(m, "LineRevolve", {revolve_cls},
                              "A revolved object of a Line around the global y-axis, for example "
                              "of the line from (1, 1, 0) to (3, 2, 0).");
    // rotation_angle is deliberately absent from this signature, so a caller's value lands in
    // kwargs, where line_revolve_init removes it.
    line_revolve
        .method(
            {"__init__",
             line_revolve_init,
             {self_(), arg("line", Ann::expr("Line")), star("args", Ann::expr("Any")),
              kwonly("material", material_ann).def_none(), starstar("kwargs", Ann::expr("Any"))},
             Ann::unannotated(),
             ":param line: the line that is to be revolved.\n"
             ":param material: optional material.\n"})
        .property(label("line-revolve"))
        .property(record::stored_getter("line", "_line", Ann::expr("Line"), "The revolved line."))
        .property(record::stored_getter("uuid", "_uuid", Ann::expr("uuid.UUID"),
                                        "Identifier of the object, made when it is created."))
        .property({"height",
                   line_height,
                   {self_()},
                   Ann::float_(),
                   "Height of the object: the end point's y minus the start point's y (negative "
                   "for a line defined downwards)."})
        .property({"surface_area",
                   line_area,
                   {self_()},
                   Ann::float_(),
                   "Total exterior area of the revolved object."})
        .property({"inner_volume",
                   line_volume,
                   {self_()},
                   Ann::float_(),
                   "Inner volume of the revolved object; only for a line that is not "
                   "horizontal and runs in positive y-direction."})
        .property({"geometries",
                   line_geometries,
                   {self_()},
                   Ann::expr("Tuple[Line, ...]"),
                   "Internal (private for the documentation)."})
        .property({"_trimesh_linestring",
                   line_linestring,
                   {self_()},
                   Ann::expr("List[Tuple[float, float]]")});
    finish(line_revolve, Own::LineRevolve);
}

// Looks up Revolve in the module's globals, so it has to run after bind_revolve.
void bind_arc_revolve(Module& m) {
    ClassBuilder cls(m, "ArcRevolve", {m.globals()["Revolve"]},
                     "A revolved object of an Arc around the global y-axis.");
    cls.method({"__init__",
                arc_revolve_init,
                {self_(), arg("arc", Ann::expr("Arc")), star("args", Ann::expr("Any")),
                 kwonly("rotation_angle", Ann::float_()).def_none(),
                 kwonly("material", Ann::expr("Material")).def_none(),
                 starstar("kwargs", Ann::expr("Any"))},
                Ann::unannotated(),
                ":param arc: the arc that is to be revolved.\n"
                ":param rotation_angle: angle of the revolved object by the right-hand rule, "
                "the rotation starting in positive z-direction, in radians; a full turn (2 pi) "
                "when not given.\n"
                ":param material: optional material.\n"})
        .property(label("arc-revolve"))
        .property(record::stored_getter("arc", "_arc", Ann::expr("Arc"), "The revolved arc."))
        .property({"uuid",
                   arc_uuid,
                   {self_()},
                   Ann::str(),
                   "Identifier of the object, made when it is created, as text."})
        .property({"surface_area", arc_area, {self_()}, Ann::float_(), "Total exterior area."})
        .property({"inner_volume",
                   arc_volume,
                   {self_()},
                   Ann::float_(),
                   "Inner volume; only for a short arc whose start and end points lie on the "
                   "same side of its centre with respect to the y-axis and which runs "
                   "clockwise."})
        .property({"height", arc_height, {self_()}, Ann::float_(), "Height of the body."})
        .property({"geometries",
                   arc_geometries,
                   {self_()},
                   Ann::expr("Tuple[Arc, ...]"),
                   "Internal (private for the documentation)."})
        .property({"_trimesh_linestring",
                   arc_linestring,
                   {self_()},
                   Ann::expr("List[Tuple[float, float]]")});
    finish(cls, Own::ArcRevolve);
}

// The parameter is positional-only: passing points by keyword is rejected.
void bind_convert_points_for_lathe(Module& m) {
    m.function({"convert_points_for_lathe",
                convert_points_for_lathe,
                {posonly("points", Ann::expr("Sequence[Point]"))},
                Ann::expr("List[dict]"),
                "Converts points to dictionaries with the keys 'x' and 'y', holding each "
                "point's x and y."});
}

void bind_cone_and_dome_measures(Module& m) {
    m.function({"volume_cone",
                volume_cone,
                {arg("r", Ann::float_()), arg("h", Ann::float_())},
                Ann::float_(),
                "Volume of a cone with base radius `r` and height `h`."});
    m.function({"surface_cone_without_base",
                surface_cone_without_base,
                {arg("r", Ann::float_()), arg("h", Ann::float_())},
                Ann::float_(),
                "Exterior surface of a cone with base radius `r` and height `h`, without its "
                "circular base."});
    // Registered together with its Own entry, unlike the two cone functions, because arc_area asks
    // the state for that entry when it chooses between direct arithmetic and a call.
    function(m,
             {"surface_area_dome",
              surface_area_dome,
              {arg("theta1", Ann::float_()), arg("theta2", Ann::float_()), arg("r", Ann::float_()),
               arg("R", Ann::float_())},
              Ann::float_(),
              "Surface area of a dome, a revolved arc.\n\n"
              ":param theta1: start angle of the arc, in radians.\n"
              ":param theta2: end angle of the arc, in radians.\n"
              ":param r: radius of the arc.\n"
              ":param R: distance from the centre of the arc to the rotation axis.\n"},
             Own::surface_area_dome);
}

} // namespace tarnel::geometry
