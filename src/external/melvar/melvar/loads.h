// The creation rows of the loads on nodes, beams and planes and of the free loads: Model's table
// names each as creation("create_...", rows::create_...).
#pragma once

#include "planes.h"

namespace tarnel::melvar_model::rows {

namespace shared {

// Describes, as compile-time data, the Python methods that add loads to a model. In each row
// params gives the signature, references names the arguments that must already belong to the
// model, and build lays out the constructor arguments of cls, starting with id and name. params
// and build are tied together by parameter name, not by position, so their orders may differ and a
// renamed parameter must be renamed in both. The registry named in a row is also read by the
// document_members table in document.cpp, which is how a new load gets into the serialised model.
inline constexpr Param load_case = arg("load_case", Ann::expr("LoadCase"));
// Used by every load row, so a load case from another model is refused with the same message
// whichever method was called. The first string has to equal the parameter name in load_case
// above, and the second is the model attribute that holds the known load cases.
inline constexpr Reference load_case_ref =
    required("load_case", "_load_cases", "Load case not defined in current model");

// Gives a parameter that may be left out and is then None, but that can still be passed by
// position, unlike one made with kwonly. Its place in params is therefore part of the calling
// convention: moving it would shift the arguments of callers who pass by position. It is constexpr
// because the rows that use it are constants themselves.
constexpr Param pos_optional(const char* param, const char* annotation) {
    return arg(param, Ann::expr(annotation)).def_none();
}

} // namespace shared

// Loads on nodes and beams -------------------------------------------------------------------

inline constexpr Creation create_point_load_node{
    .cls = "PointLoadNode",
    .registry = "_point_loads_node",
    .params = {self_(), shared::node, shared::load_case, arg("load", Ann::float_()), optional_name,
               shared::kw_optional("direction", "PointLoadNode.Direction"),
               shared::kw_optional("c_sys", "PointLoadNode.CSys"),
               shared::kw_optional("angle", "Tuple[float, float, float]")},
    .references = {shared::load_case_ref, shared::node_ref},
    .naming = Creation::Naming::DefaultPrefix,
    .prefix = "F",
    .build = {id_argument, name_argument, given("node"), given("load_case"), given("load"),
              given("direction"), given("c_sys"), given("angle")},
    .ret = Ann::expr("PointLoadNode"),
    .doc = "\n        Method to create a point load on a node.\n\n"
           "        :param node: node on which the load acts\n"
           "        :param load_case: load case in which the load is placed\n"
           "        :param load: magnitude of the load [N]\n"
           "        :param name: name which will be shown in MELVAR (default: 'F' + id)\n"
           "        :param direction: direction of the load (default: Z)\n"
           "        :param c_sys: coordinate system (default: GLOBAL)\n"
           "        :param angle: rotation (Rx, Ry, Rz) of the load about the global X, Y and Z "
           "axes [deg]\n"
           "        ",
};

// The name is required here, so the row sets neither naming nor prefix. Everything from c_sys on
// may be omitted, and the row's own default for it is None; GLOBAL, RELATIVE, FROM_START and the
// repeat count of 1 stand only in the doc text, which has to be kept in step with what PointLoad
// makes of None. For example, a call with name, load case, beam, direction, type and 1000.0 leaves
// c_sys through angle at None. The angle is listed last in build and marked as a keyword, while
// the others are marked as given.
inline constexpr Creation create_point_load{
    .cls = "PointLoad",
    .registry = "_point_loads",
    .params = {self_(), name, shared::load_case, shared::beam,
               arg("direction", Ann::expr("PointLoad.Direction")),
               arg("load_type", Ann::expr("PointLoad.Type")), arg("load_value", Ann::float_()),
               shared::pos_optional("c_sys", "PointLoad.CSys"),
               shared::pos_optional("c_def", "PointLoad.CDef"), optional_float("position_x"),
               shared::pos_optional("origin", "PointLoad.Origin"),
               arg("repeat", Ann::int_()).def_none(), optional_float("ey"), optional_float("ez"),
               shared::kw_optional("angle", "Tuple[float, float, float]")},
    .references = {shared::load_case_ref, shared::beam_ref},
    .build = {id_argument, name_argument, given("load_case"), given("beam"), given("direction"),
              given("load_type"), given("load_value"), given("c_sys"), given("c_def"),
              given("position_x"), given("origin"), given("repeat"), given("ey"), given("ez"),
              keyword("angle")},
    .ret = Ann::expr("PointLoad"),
    .doc = "\n        Method to create a point load on a beam.\n\n"
           "        :param name: name which will be shown in MELVAR\n"
           "        :param load_case: load case in which the load is placed\n"
           "        :param beam: beam on which the load acts\n"
           "        :param direction: direction of the load\n"
           "        :param load_type: type of the load\n"
           "        :param load_value: magnitude of the load [N]\n"
           "        :param c_sys: coordinate system (default: GLOBAL)\n"
           "        :param c_def: coordinate definition of position_x (default: RELATIVE)\n"
           "        :param position_x: position of the load on the beam (default: 0)\n"
           "        :param origin: reference point of position_x (default: FROM_START)\n"
           "        :param repeat: number of loads on the beam, spread uniformly (default: 1)\n"
           "        :param ey: eccentricity in y-direction from the centre line of the beam [m] "
           "(default: 0)\n"
           "        :param ez: eccentricity in z-direction from the centre line of the beam [m] "
           "(default: 0)\n"
           "        :param angle: rotation (Rx, Ry, Rz) of the load about the X, Y and Z axes "
           "[deg] (default: 0)\n"
           "        ",
};

// Here c_sys defaults to the enumeration member PointMomentNode.CSys.GLOBAL itself, not to None as
// in create_point_load_node, so leaving it out and passing None are different calls. The direction
// is required and therefore stands before the optional name, since a Python signature cannot put a
// positional parameter without a default after one that has a default. With the name left out, the
// prefix and the id form it: id 7 gives "M7". The references start with the node, whereas
// create_point_load_node lists the load case first.
inline constexpr Creation create_point_moment_node{
    .cls = "PointMomentNode",
    .registry = "_point_moments_node",
    .params =
        {self_(), shared::node, shared::load_case, arg("load", Ann::float_()),
         arg("direction", Ann::expr("PointMomentNode.Direction")),
         arg("name", Ann::str()).def_none(),
         arg("c_sys", Ann::expr("PointMomentNode.CSys")).def_expr("PointMomentNode.CSys.GLOBAL")},
    .references = {shared::node_ref, shared::load_case_ref},
    .naming = Creation::Naming::DefaultPrefix,
    .prefix = "M",
    .build = {id_argument, name_argument, given("node"), given("load_case"), given("load"),
              given("direction"), given("c_sys")},
    .ret = Ann::expr("PointMomentNode"),
    .doc = "\n        Method to create a point moment on a node.\n\n"
           "        :param node: node on which the moment acts\n"
           "        :param load_case: load case in which the moment is placed\n"
           "        :param load: magnitude of the moment [Nm]\n"
           "        :param direction: direction of the moment\n"
           "        :param name: name which will be shown in MELVAR (default: 'M' + id)\n"
           "        :param c_sys: coordinate system (default: GLOBAL)\n"
           "        ",
};

// No parameter has a default, so a caller has to state even a zero eccentricity. The orders of
// params and build differ: callers pass direction, position_start, position_end, c_def, c_sys,
// while the constructor list has direction, c_sys, position_start, position_end, c_def. Lining
// build up with params would put position_start into the slot meant for c_sys, and changing params
// instead would break callers who pass by position. Any edit to one list has to be checked against
// the other by name.
inline constexpr Creation create_line_load{
    .cls = "LineLoad",
    .registry = "_line_loads",
    .params = {self_(), name, shared::load_case, shared::beam,
               arg("load_type", Ann::expr("LineLoad.Type")),
               arg("distribution", Ann::expr("LineLoad.Distribution")),
               arg("load_start", Ann::float_()), arg("load_end", Ann::float_()),
               arg("direction", Ann::expr("LineLoad.Direction")),
               arg("position_start", Ann::float_()), arg("position_end", Ann::float_()),
               arg("c_def", Ann::expr("LineLoad.CDef")), arg("c_sys", Ann::expr("LineLoad.CSys")),
               arg("origin", Ann::expr("LineLoad.Origin")), arg("ey", Ann::float_()),
               arg("ez", Ann::float_())},
    .references = {shared::load_case_ref, shared::beam_ref},
    .build = {id_argument, name_argument, given("load_case"), given("beam"), given("load_type"),
              given("distribution"), given("load_start"), given("load_end"), given("direction"),
              given("c_sys"), given("position_start"), given("position_end"), given("c_def"),
              given("origin"), given("ey"), given("ez")},
    .ret = Ann::expr("LineLoad"),
    .doc = "\n        Method to create a line load on a beam.\n\n"
           "        :param name: name which will be shown in MELVAR\n"
           "        :param load_case: load case in which the load is placed\n"
           "        :param beam: beam on which the load acts\n"
           "        :param load_type: type of the load\n"
           "        :param distribution: distribution of the load\n"
           "        :param load_start: magnitude of the load at the start point [N]\n"
           "        :param load_end: magnitude of the load at the end point [N]\n"
           "        :param direction: direction of the load\n"
           "        :param position_start: position of the start point on the beam [m]\n"
           "        :param position_end: position of the end point on the beam [m]\n"
           "        :param c_def: coordinate definition\n"
           "        :param c_sys: coordinate system\n"
           "        :param origin: reference point of the positions\n"
           "        :param ey: eccentricity in y-direction from the centre line of the beam "
           "[m]\n"
           "        :param ez: eccentricity in z-direction from the centre line of the beam "
           "[m]\n"
           "        ",
};

// The optional name comes sixth in the signature, counting self, yet goes second to the
// constructor, right after the id. When m2 is omitted it is handed on as None rather than replaced
// by m1 in this row; by the doc text, m1 = 500 alone then means 500 Nm/m at both points. The
// positions are None by default too, with 0.0 and 1.0 documented as their meaning, which covers
// the whole beam when c_def is RELATIVE. The beam comes before the load case in both params and
// build, though references lists them the other way round.
inline constexpr Creation create_line_moment_on_beam{
    .cls = "LineMomentOnBeam",
    .registry = "_line_moments_on_beam",
    .params = {self_(), shared::beam, shared::load_case, arg("m1", Ann::float_()),
               optional_float("m2"), optional_name,
               shared::kw_optional("direction", "LineMomentOnBeam.Direction"),
               shared::kw_optional("c_def", "LineMomentOnBeam.CDef"),
               shared::kw_float("position_x1"), shared::kw_float("position_x2"),
               shared::kw_optional("origin", "LineMomentOnBeam.Origin")},
    .references = {shared::load_case_ref, shared::beam_ref},
    .naming = Creation::Naming::DefaultPrefix,
    .prefix = "LM",
    .build = {id_argument, name_argument, given("beam"), given("load_case"), given("m1"),
              given("m2"), given("direction"), given("c_def"), given("position_x1"),
              given("position_x2"), given("origin")},
    .ret = Ann::expr("LineMomentOnBeam"),
    .doc = "\n        Method to create a line moment on a beam.\n\n"
           "        :param beam: beam on which the moment acts\n"
           "        :param load_case: load case in which the moment is placed\n"
           "        :param m1: moment at point 1 [Nm/m]\n"
           "        :param m2: moment at point 2 [Nm/m] (default: m1, a uniform moment)\n"
           "        :param name: name which will be shown in MELVAR (default: 'LM' + id)\n"
           "        :param direction: direction of the moment (default: Z)\n"
           "        :param c_def: coordinate definition (default: RELATIVE)\n"
           "        :param position_x1: position of point 1 along the beam from origin, [m] if "
           "c_def = ABSOLUTE, else a fraction (default: 0.0)\n"
           "        :param position_x2: position of point 2 along the beam from origin, [m] if "
           "c_def = ABSOLUTE, else a fraction (default: 1.0)\n"
           "        :param origin: reference point of the positions (default: FROM_START)\n"
           "        ",
};

// All five temperature differences are required whatever the distribution, although the doc text
// ties delta to CONSTANT, so callers fill in the ones that do not apply as well. They are
// neighbouring floats with the same annotation: swapping two of them in params or build raises no
// type error and would just move the temperature to another side of the section. Keep the order
// delta, left, right, top, bottom in both lists. The name is required, so no prefix is set.
inline constexpr Creation create_thermal_load{
    .cls = "ThermalLoad",
    .registry = "_thermal_loads",
    .params = {self_(), name, shared::load_case, shared::beam,
               arg("distribution", Ann::expr("ThermalLoad.Distribution")),
               arg("delta", Ann::float_()), arg("left_delta", Ann::float_()),
               arg("right_delta", Ann::float_()), arg("top_delta", Ann::float_()),
               arg("bottom_delta", Ann::float_()), arg("position_start", Ann::float_()),
               arg("position_end", Ann::float_()), arg("c_def", Ann::expr("ThermalLoad.CDef")),
               arg("origin", Ann::expr("ThermalLoad.Origin"))},
    .references = {shared::load_case_ref, shared::beam_ref},
    .build = {id_argument, name_argument, given("load_case"), given("beam"), given("distribution"),
              given("delta"), given("left_delta"), given("right_delta"), given("top_delta"),
              given("bottom_delta"), given("position_start"), given("position_end"), given("c_def"),
              given("origin")},
    .ret = Ann::expr("ThermalLoad"),
    .doc = "\n        Method to create a temperature load on a beam.\n\n"
           "        :param name: name which will be shown in MELVAR\n"
           "        :param load_case: load case in which the load is placed\n"
           "        :param beam: beam on which the load acts\n"
           "        :param distribution: distribution of the temperature over the section\n"
           "        :param delta: temperature difference, used with distribution = CONSTANT\n"
           "        :param left_delta: temperature difference on the +Y side\n"
           "        :param right_delta: temperature difference on the -Y side\n"
           "        :param top_delta: temperature difference on the +Z side\n"
           "        :param bottom_delta: temperature difference on the -Z side\n"
           "        :param position_start: position of the start point on the beam [m]\n"
           "        :param position_end: position of the end point on the beam [m]\n"
           "        :param c_def: coordinate definition\n"
           "        :param origin: reference point of the positions\n"
           "        ",
};

// Loads on planes and free loads --------------------------------------------------------------

#define MELVAR_EDGE_DOC(what)                                                                      \
    "        :param edge: edge of a plane (plane, edge number) or internal edge which carries "    \
    "the " what "; edge 1 lies between corner_nodes[0] and corner_nodes[1] of the plane, and "     \
    "so on\n"
// Holds the tail of a docstring: it ends with the closing indentation and no newline, so it must
// be the last piece of .doc. c_def is explained before the positions because it decides their
// unit: 0.5 is the middle of the edge when RELATIVE and half a metre from the origin when
// ABSOLUTE. The text joins its neighbours by literal concatenation, and the space between a
// closing quote and the macro name has to stay, since C++ would otherwise read the name as a
// literal suffix.
#define MELVAR_POSITIONS_DOC                                                                       \
    "        :param c_def: coordinate definition (default: RELATIVE)\n"                            \
    "        :param position_x1: position of point 1 along the edge from origin, [m] if c_def = "  \
    "ABSOLUTE, else a fraction (default: 0.0)\n"                                                   \
    "        :param position_x2: position of point 2 along the edge from origin, [m] if c_def = "  \
    "ABSOLUTE, else a fraction (default: 1.0)\n"                                                   \
    "        :param origin: reference point of the positions (default: FROM_START)\n"              \
    "        "

// The load case has no default but follows the optional m2, which a Python signature allows only
// because it is keyword-only; the parameters after it are therefore passed by name as well. The
// edge is either a tuple of plane and edge number or an internal edge object, and edge_reference
// in hooks.cpp shows the split: for (plane, 1) the object referred to is item 0, the plane, and
// for anything that is not a tuple it is the argument itself. As on beams, an omitted m2 goes on
// as None.
inline constexpr Creation create_line_moment_on_plane{
    .cls = "LineMomentOnPlane",
    .registry = "_line_moments_on_plane",
    .params = {self_(), shared::edge, arg("m1", Ann::float_()), optional_float("m2"),
               kwonly("load_case", Ann::expr("LoadCase")), optional_name,
               shared::kw_optional("direction", "LineMomentOnPlane.Direction"),
               shared::kw_optional("c_def", "LineMomentOnPlane.CDef"),
               shared::kw_float("position_x1"), shared::kw_float("position_x2"),
               shared::kw_optional("origin", "LineMomentOnPlane.Origin")},
    .references = {shared::load_case_ref, shared::edge_ref},
    .naming = Creation::Naming::DefaultPrefix,
    .prefix = "LMS",
    .build = {id_argument, name_argument, given("edge"), given("load_case"), given("m1"),
              given("m2"), given("direction"), given("c_def"), given("position_x1"),
              given("position_x2"), given("origin")},
    .ret = Ann::expr("LineMomentOnPlane"),
    .doc = "\n        Method to create a line moment on an edge of a plane.\n\n" MELVAR_EDGE_DOC(
        "moment") "        :param m1: moment at point 1 [Nm/m]\n"
                  "        :param m2: moment at point 2 [Nm/m] (default: m1, a uniform moment)\n"
                  "        :param load_case: load case in which the moment is placed\n"
                  "        :param name: name which will be shown in MELVAR (default: 'LMS' + "
                  "id)\n"
                  "        :param direction: direction of the moment (default: Z)\n"
                  "" MELVAR_POSITIONS_DOC,
};

// The method name speaks of a line load on a plane, but the class is LineForceSurface and the list
// is _line_force_surface_list, which document.cpp writes under "line_force_surface_list"; search
// for those names when following such a load. The signature is close to that of
// create_line_moment_on_plane, with location and c_sys added and direction placed before the name.
// That swap does not affect callers, as both come after the keyword-only load_case. The documented
// default of c_sys is LOCAL here, while the point loads document GLOBAL, so the doc texts cannot
// be copied from one row to another.
inline constexpr Creation create_line_load_on_plane{
    .cls = "LineForceSurface",
    .registry = "_line_force_surface_list",
    .params = {self_(), shared::edge, arg("p1", Ann::float_()), optional_float("p2"),
               kwonly("load_case", Ann::expr("LoadCase")),
               shared::kw_optional("direction", "LineForceSurface.Direction"), optional_name,
               shared::kw_optional("location", "LineForceSurface.Location"),
               shared::kw_optional("c_sys", "LineForceSurface.CSys"),
               shared::kw_optional("c_def", "LineForceSurface.CDef"),
               shared::kw_float("position_x1"), shared::kw_float("position_x2"),
               shared::kw_optional("origin", "LineForceSurface.Origin")},
    .references = {shared::load_case_ref, shared::edge_ref},
    .naming = Creation::Naming::DefaultPrefix,
    .prefix = "LFS",
    .build = {id_argument, name_argument, given("edge"), given("load_case"), given("p1"),
              given("p2"), given("direction"), given("location"), given("c_sys"), given("c_def"),
              given("position_x1"), given("position_x2"), given("origin")},
    .ret = Ann::expr("LineForceSurface"),
    .doc = "\n        Method to create a line force on an edge of a plane.\n\n" MELVAR_EDGE_DOC(
        "load") "        :param p1: load at point 1 [N/m]\n"
                "        :param p2: load at point 2 [N/m] (default: p1, a uniform load)\n"
                "        :param load_case: load case in which the load is placed\n"
                "        :param direction: direction of the load (default: Z)\n"
                "        :param name: name which will be shown in MELVAR (default: 'LFS' + id)\n"
                "        :param location: location type (default: LENGTH)\n"
                "        :param c_sys: coordinate system (default: LOCAL)\n"
                "" MELVAR_POSITIONS_DOC,
};

#undef MELVAR_EDGE_DOC
#undef MELVAR_POSITIONS_DOC

// Everything is required and build repeats the order of params after the id, so the two can be
// compared line by line. The plane argument is a single plane that has to be known to the model;
// an edge tuple or a list of planes is not what this row describes. The enumerations are nested in
// SurfaceLoad and are written as expressions such as "SurfaceLoad.CSys", so a rename in that class
// has to be repeated in these strings.
inline constexpr Creation create_surface_load{
    .cls = "SurfaceLoad",
    .registry = "_surface_loads",
    .params = {self_(), name, shared::load_case, shared::plane,
               arg("direction", Ann::expr("SurfaceLoad.Direction")),
               arg("load_type", Ann::expr("SurfaceLoad.Type")), arg("load_value", Ann::float_()),
               arg("c_sys", Ann::expr("SurfaceLoad.CSys")),
               arg("location", Ann::expr("SurfaceLoad.Location"))},
    .references = {shared::load_case_ref, shared::plane_ref},
    .build = {id_argument, name_argument, given("load_case"), given("plane"), given("direction"),
              given("load_type"), given("load_value"), given("c_sys"), given("location")},
    .ret = Ann::expr("SurfaceLoad"),
    .doc = "\n        Method to create a surface load on a plane.\n\n"
           "        :param name: name which will be shown in MELVAR\n"
           "        :param load_case: load case in which the load is placed\n"
           "        :param plane: plane on which the load acts\n"
           "        :param direction: direction of the load\n"
           "        :param load_type: type of the load\n"
           "        :param load_value: magnitude of the load [N]\n"
           "        :param c_sys: coordinate system\n"
           "        :param location: location type\n"
           "        ",
};

inline constexpr Creation create_thermal_surface_load{
    .cls = "ThermalSurfaceLoad",
    .registry = "_thermal_surface_loads",
    .params = {self_(), name, shared::load_case, shared::plane, optional_float("delta"),
               optional_float("top_delta"), optional_float("bottom_delta")},
    .references = {shared::load_case_ref, shared::plane_ref},
    .build = {id_argument, name_argument, given("load_case"), given("plane"), given("delta"),
              given("top_delta"), given("bottom_delta")},
    .ret = Ann::expr("ThermalSurfaceLoad"),
    .doc = "\n        Method to create a temperature load on a plane.\n\n"
           "        :param name: name which will be shown in MELVAR\n"
           "        :param load_case: load case in which the load is placed\n"
           "        :param plane: plane on which the load acts\n"
           "        :param delta: temperature difference of a constant distribution\n"
           "        :param top_delta: temperature difference on the +Z side, used if delta = "
           "None\n"
           "        :param bottom_delta: temperature difference on the -Z side, used if delta = "
           "None\n"
           "        ",
};

// Two references are checked: the load case as one object and selection item by item against
// _planes, because it is a list; leaving it out means automatic selection. q2 and q3 stand before
// points in the signature, so a caller with a single load value who passes everything by position
// has to write None twice, as in q1 = 5.0, None, None, points; naming points avoids this. The doc
// text makes the meaning of the first three points depend on distribution, so the order of the
// points matters and not just the outline they form. distribution and selection are marked as
// keywords in build.
inline constexpr Creation create_free_surface_load{
    .cls = "FreeSurfaceLoad",
    .registry = "_free_surface_loads",
    .params = {self_(), name, shared::load_case,
               arg("direction", Ann::expr("FreeSurfaceLoad.Direction")), arg("q1", Ann::float_()),
               optional_float("q2"), optional_float("q3"),
               shared::pos_optional("points", "List[Tuple[float, float]]"),
               shared::kw_optional("distribution", "FreeSurfaceLoad.Distribution"),
               shared::kw_optional("selection", "List[Plane]")},
    .references = {shared::load_case_ref,
                   each_truthy_item("selection", "_planes",
                                    "One or more planes are not defined in current model")},
    .build = {id_argument, name_argument, given("load_case"), given("direction"), given("q1"),
              given("q2"), given("q3"), given("points"), keyword("distribution"),
              keyword("selection")},
    .ret = Ann::expr("FreeSurfaceLoad"),
    .doc = "\n        Method to create a free surface load on a polygon in the XY plane.\n\n"
           "        :param name: name which will be shown in MELVAR\n"
           "        :param load_case: load case in which the load is placed\n"
           "        :param direction: direction of the load\n"
           "        :param q1: load at the first point [N]\n"
           "        :param q2: load at the second point [N], used if distribution = DIR_X | "
           "DIR_Y | POINTS\n"
           "        :param q3: load at the third point [N], used if distribution = POINTS\n"
           "        :param points: corner points (X, Y) of the polygon, at least 3; with DIR_X "
           "or DIR_Y q1 and q2 act at the first two points, with POINTS q1, q2 and q3 act at "
           "the first three points\n"
           "        :param distribution: distribution of the load (default: POINTS)\n"
           "        :param selection: one or more planes on which the load is generated "
           "(default: automatic selection)\n"
           "        ",
};

// The load case is the only reference, as a free load is placed by coordinates and names no beam,
// plane or node that would have to belong to the model. The points are (X, Y) pairs without a
// height. Both magnitudes are required, unlike m2 or p2 on the line loads for edges, so a uniform
// load repeats its value, for example 3000.0 and 3000.0. magnitude_1 belongs to point_1 and
// magnitude_2 to point_2; exchanging only one of the pairs reverses a varying load.
inline constexpr Creation create_free_line_load{
    .cls = "FreeLineLoad",
    .registry = "_free_line_loads",
    .params = {self_(), name, shared::load_case, arg("point_1", Ann::expr("Tuple[float, float]")),
               arg("point_2", Ann::expr("Tuple[float, float]")),
               arg("direction", Ann::expr("FreeLineLoad.Direction")),
               arg("magnitude_1", Ann::float_()), arg("magnitude_2", Ann::float_())},
    .references = {shared::load_case_ref},
    .build = {id_argument, name_argument, given("load_case"), given("point_1"), given("point_2"),
              given("direction"), given("magnitude_1"), given("magnitude_2")},
    .ret = Ann::expr("FreeLineLoad"),
    .doc = "\n        Method to create a free line load between two points in the XY plane.\n\n"
           "        :param name: name which will be shown in MELVAR\n"
           "        :param load_case: load case in which the load is placed\n"
           "        :param point_1: first point (X, Y)\n"
           "        :param point_2: second point (X, Y)\n"
           "        :param direction: direction of the load\n"
           "        :param magnitude_1: load at point_1 [N]\n"
           "        :param magnitude_2: load at point_2 [N]\n"
           "        ",
};

// As with the free line load, only the load case is checked against the model. The place comes
// last here, after direction and magnitude, whereas create_free_line_load takes its points before
// the direction; callers who pass by position must not carry the order over. The position is one
// (X, Y) tuple, not two separate floats, and is handed on as that one argument. The name is
// required, so there is no prefix to fall back on.
inline constexpr Creation create_free_point_load{
    .cls = "FreePointLoad",
    .registry = "_free_point_loads",
    .params = {self_(), name, shared::load_case,
               arg("direction", Ann::expr("FreePointLoad.Direction")),
               arg("magnitude", Ann::float_()), arg("position", Ann::expr("Tuple[float, float]"))},
    .references = {shared::load_case_ref},
    .build = {id_argument, name_argument, given("load_case"), given("direction"),
              given("magnitude"), given("position")},
    .ret = Ann::expr("FreePointLoad"),
    .doc = "\n        Method to create a free point load at a point in the XY plane.\n\n"
           "        :param name: name which will be shown in MELVAR\n"
           "        :param load_case: load case in which the load is placed\n"
           "        :param direction: direction of the load\n"
           "        :param magnitude: magnitude of the load [N]\n"
           "        :param position: point of application (X, Y)\n"
           "        ",
};

} // namespace tarnel::melvar_model::rows
