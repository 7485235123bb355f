// The creation rows of planes and their features (openings, internal edges, strips) and of the
// supports and hinges: Model's table names each as creation("create_...", rows::create_...).
#pragma once

#include "model.h"

#include <string_view>

namespace tarnel::melvar_model::rows {

// The position of a row's parameter, for the hooks that read the bound arguments.
constexpr size_t param_index(std::initializer_list<Param> params, std::string_view name) {
    // Counting starts at the head of the list, so a leading self_() takes position 0. For
    // {self_(), center_node, diameter}, the start of create_circular_plane's parameters,
    // "center_node" gives 1 and "diameter" gives 2. A hook that uses the result must index an
    // argument sequence which also counts self, or it reads the neighbouring argument.
    size_t i = 0;
    for (const Param& p : params) {
        // Wrapping p.name in a string_view compares characters, not addresses, so a name spelled
        // in a different literal still matches. The match is exact and case-sensitive, and the
        // first hit returns, so with a duplicated name the later parameter can't be reached
        // through this function.
        if (std::string_view(p.name) == name)
            return i;
        // Reached only after a mismatch, so i equals the number of parameters already rejected,
        // which is the position of the next one. The range-for offers no index of its own, hence
        // the separate counter.
        ++i;
    }
    // When the call is evaluated at compile time, reaching this throw makes the expression
    // non-constant, so a misspelled or renamed parameter stops the build instead of yielding a
    // wrong index. Evaluated at run time it throws a const char*, which a handler for
    // std::exception doesn't catch. An empty list ends here at once.
    throw "no such parameter";
}

// create_circular_plane (hooks.cpp): registers the vertex node through self.create_node and
// returns (vertex node, axis point); the undo drops that node again when the plane is refused.
nb::object circular_plane_vertex(Call& c);
// Set as .undo beside circular_plane_vertex as .prepare in create_circular_plane, so both must
// agree on the layout of the prepared value: item 0 is the vertex node, item 1 the axis. The build
// entries prepared(0) and prepared(1) rely on the same layout. The nb::handle is a non-owning
// reference, so this function must not release the value it is handed.
void circular_plane_drop_vertex(Call& c, nb::handle prepared);

// An edge reference: a tuple's (or a tuple subclass's) first item, a plane; anything else, an
// internal edge.
nb::object edge_reference(nb::handle edge, bool& internal);

namespace shared {

// Keyword-only parameters defaulting to None.
constexpr Param kw_optional(const char* param, const char* annotation) {
    // None serves as the mark for "not given", which keeps an omitted argument distinct from a
    // real value such as False or an empty list. The annotation is a Python expression held as
    // text, such as "Plane.Type", so it has to be spelled the way the Python side names the type.
    return kwonly(param, Ann::expr(annotation)).def_none();
}
// Float counterpart of kw_optional, with the annotation fixed. The default is None and not 0.0, so
// an omitted stiffness_x can still be told from an explicit stiffness_x=0.0. A documented default
// such as 0.2 for default_size is therefore not encoded in the parameter.
constexpr Param kw_float(const char* param) {
    return kwonly(param, Ann::float_()).def_none();
}
// The string "plane" is the link between the three parts of a row: this parameter, plane_ref,
// which looks the argument up, and given("plane") in the build list. Renaming it means changing
// all of them together, and it also changes the keyword that Python callers may use. As an inline
// constexpr variable it is one entity, however many sources include the header.
inline constexpr Param plane = arg("plane", Ann::expr("Plane"));
// Taken by the two on-beam supports, where it directly follows self and so is the first argument a
// caller passes. It goes together with beam_ref, which names the same parameter.
inline constexpr Param beam = arg("beam", Ann::expr("Beam"));
// Used by create_point_support together with node_ref. The rows with several nodes declare their
// own parameters (node_1, node_2, center_node, corner_nodes), because the parameter name is also
// the key by which their references find the argument.
inline constexpr Param node = arg("node", Ann::expr("Node"));
// Accepts two shapes: a (plane, edge number) tuple or an InternalEdge. The annotation only
// describes this; telling the shapes apart is the work of edge_reference, which edge_ref calls
// through .pick. A third shape would need a change here and in both of those.
inline constexpr Param edge = arg("edge", Ann::expr("Union[Tuple[Plane, int], InternalEdge]"));
// Keyword-only but without def_none(), so unlike the kw_optional parameters it must be passed, and
// by name: material=... Both plane rows use it, and neither lists a reference for it, so their
// reference lists don't tie the material to a registry of this model.
inline constexpr Param material = kwonly("material", Ann::expr("Material"));

// Holds the parameter to read, the model attribute to search and the message for a miss. "_planes"
// is the registry that both create_plane and create_circular_plane name, so a plane from either
// one can be found here. The registry string must stay equal to theirs, or planes that do exist
// would be reported as not defined.
inline constexpr Reference plane_ref =
    required("plane", "_planes", "Plane not defined in current model");
// Shared by the point support and the line support on a beam, so both refuse an unknown beam with
// the same message. The beam is a mandatory argument, hence required and not when_truthy.
inline constexpr Reference beam_ref =
    required("beam", "_beams", "Beam not defined in current model");
// Reads the argument called "node" and so fits create_point_support alone. Rows whose node
// parameters have other names write their own required(...) against the same "_nodes" registry,
// with a message that tells the caller which node was at fault.
inline constexpr Reference node_ref =
    required("node", "_nodes", "Node not defined in current model");
// A tuple's plane, anything else an internal edge.
inline constexpr Reference edge_ref{.kind = Reference::Kind::Either,
                                    .param = "edge",
                                    .registry = "_planes",
                                    .message = "Plane not defined in current model",
                                    .other_registry = "_internal_edges",
                                    .other_message = "InternalEdge not defined in current model",
                                    .pick = edge_reference};
// Checks a list instead of a single object. One message covers the whole list, so the caller
// learns that some corner node is unknown but not which. create_plane and create_open_slab share
// it; corner_nodes is mandatory in both, so the variant that allows for a missing list isn't
// needed.
inline constexpr Reference corner_nodes_ref =
    each_item("corner_nodes", "_nodes", "One or more corner nodes not defined in current model");
// The truthy form is needed because internal_nodes defaults to None in both plane rows, and None
// can't be iterated as a list. It goes with truthy_or_new("internal_nodes", "list") in their build
// lists, which deals with the same omitted value when the plane is built.
inline constexpr Reference internal_nodes_ref = each_truthy_item(
    "internal_nodes", "_nodes", "One or more internal nodes not defined in current model");
// layer is optional in the plane rows, so the lookup depends on a value being there: with the None
// default there is nothing to search for. Using required here would turn the default itself into a
// "not defined" error.
inline constexpr Reference layer_ref =
    when_truthy("layer", "_layers", "Layer not defined in current model");
// Optional like layer_ref, but the registry is "_orthotropy_objects", which doesn't follow the
// plural pattern of "_layers" or "_nodes"; take care when copying an entry. The reference reads
// the orthotropy argument alone and doesn't consult fem_model, although the doc text links the
// two.
inline constexpr Reference orthotropy_ref =
    when_truthy("orthotropy", "_orthotropy_objects", "Orthotropy not defined in current model");

} // namespace shared

// Planes and plane features ------------------------------------------------------------------

#define MELVAR_PLANE_DOC                                                                           \
    "        :param material: material of the plane\n"                                             \
    "        :param name: name which will be shown in MELVAR (default: 'S' + id)\n"                \
    "        :param plane_type: type of the plane (default: PLATE)\n"                              \
    "        :param layer: layer to which the plane is added\n"                                    \
    "        :param internal_nodes: nodes located inside the plane (default: none)\n"              \
    "        :param swap_orientation: swap the orientation of the plate (default: False)\n"        \
    "        :param lcs_rotation: rotation of the local coordinate system [deg] (default: "        \
    "0.0)\n"                                                                                       \
    "        :param fem_model: FEM model used in the calculation (default: isotropic)\n"           \
    "        :param orthotropy: orthotropy of the plane (only for fem_model = ORTHOTROPIC)\n"      \
    "        "

// The build list has its own order: corner_nodes is the first argument after self but the sixth
// build entry, after plane_type. Reordering the Python signature is thus no reason to reorder the
// build. An omitted name becomes the prefix plus the id, so id 7 gives "S7". MELVAR_PLANE_DOC
// joins the doc by literal concatenation, so no comma may stand before it; it starts at material
// because the parameters ahead of that differ between the two plane rows. The designated
// initializers must keep the declaration order of Creation's members.
inline constexpr Creation create_plane{
    .cls = "Plane",
    .registry = "_planes",
    .params = {self_(), arg("corner_nodes", Ann::expr("List[Node]")),
               arg("thickness", Ann::float_()), shared::material, optional_name,
               shared::kw_optional("plane_type", "Plane.Type"),
               shared::kw_optional("layer", "Layer"),
               shared::kw_optional("internal_nodes", "List[Node]"),
               kwonly("swap_orientation", Ann::bool_()).def_none(),
               shared::kw_float("lcs_rotation"), shared::kw_optional("fem_model", "Plane.FEMModel"),
               shared::kw_optional("orthotropy", "Orthotropy")},
    .references = {shared::corner_nodes_ref, shared::internal_nodes_ref, shared::layer_ref,
                   shared::orthotropy_ref},
    .naming = Creation::Naming::DefaultPrefix,
    .prefix = "S",
    .build = {id_argument,
              name_argument,
              given("thickness"),
              given("material"),
              keyword("plane_type"),
              keyword("corner_nodes"),
              keyword("layer"),
              {"internal_nodes", truthy_or_new("internal_nodes", "list")},
              keyword("swap_orientation"),
              keyword("lcs_rotation"),
              keyword("fem_model"),
              keyword("orthotropy")},
    .ret = Ann::expr("Plane"),
    .doc = "\n        Method to create a plane (plate, wall or shell) between corner nodes.\n\n"
           "        :param corner_nodes: nodes located at the corners of the plane\n"
           "        :param thickness: thickness of the plane [m]\n" MELVAR_PLANE_DOC,
};

// diameter has no build entry: it has its effect through the prepare hook, which makes the vertex
// node. That hook's result supplies vertex_node as item 0 and axis as item 1, so the raw axis
// argument, possibly None, isn't forwarded under given or keyword. Because the hook has already
// registered a node before the plane exists, .undo must accompany .prepare; without it a refused
// plane would leave a stray node in the model. Registry and prefix equal those of create_plane, so
// the result counts as an ordinary plane in later lookups.
inline constexpr Creation create_circular_plane{
    .cls = "Plane",
    .registry = "_planes",
    .params = {self_(), arg("center_node", Ann::expr("Node")), arg("diameter", Ann::float_()),
               arg("thickness", Ann::float_()), shared::material,
               shared::kw_optional("axis", "Union[Vector, Tuple[float, float, float]]"),
               optional_name, shared::kw_optional("plane_type", "Plane.Type"),
               shared::kw_optional("layer", "Layer"),
               shared::kw_optional("internal_nodes", "List[Node]"),
               kwonly("swap_orientation", Ann::bool_()).def_none(),
               shared::kw_float("lcs_rotation"), shared::kw_optional("fem_model", "Plane.FEMModel"),
               shared::kw_optional("orthotropy", "Orthotropy")},
    .references = {required("center_node", "_nodes", "Center node not defined in current model"),
                   shared::internal_nodes_ref, shared::layer_ref, shared::orthotropy_ref},
    .naming = Creation::Naming::DefaultPrefix,
    .prefix = "S",
    .build = {id_argument,
              name_argument,
              given("thickness"),
              given("material"),
              keyword("plane_type"),
              keyword("layer"),
              keyword("center_node"),
              {"vertex_node", prepared(0)},
              {"axis", prepared(1)},
              {"internal_nodes", truthy_or_new("internal_nodes", "list")},
              keyword("swap_orientation"),
              keyword("lcs_rotation"),
              keyword("fem_model"),
              keyword("orthotropy")},
    .prepare = circular_plane_vertex,
    .undo = circular_plane_drop_vertex,
    .ret = Ann::expr("Plane"),
    .doc = "\n        Method to create a circular plane (plate, wall or shell) around a center "
           "node. A node on the edge of the plane (the vertex node) is created as well.\n\n"
           "        :param center_node: node at the center of the plane\n"
           "        :param diameter: diameter of the plane [m]\n"
           "        :param thickness: thickness of the plane [m]\n"
           "        :param axis: direction of the axis of the plane (default: (0, 0, 1))\n"
           "" MELVAR_PLANE_DOC,
};

#undef MELVAR_PLANE_DOC

// Uses name and not optional_name, and accordingly sets neither .naming nor .prefix, which leaves
// those members at Creation's own defaults. The caller has to supply the name. The two references
// look up the plane and the corner nodes separately, each in its own registry; neither compares
// the position of the nodes with the plane, so passing them says nothing about the opening lying
// inside it.
inline constexpr Creation create_open_slab{
    .cls = "OpenSlab",
    .registry = "_open_slabs",
    .params = {self_(), name, shared::plane, arg("corner_nodes", Ann::expr("List[Node]"))},
    .references = {shared::plane_ref, shared::corner_nodes_ref},
    .build = {id_argument, name_argument, given("plane"), given("corner_nodes")},
    .ret = Ann::expr("OpenSlab"),
    .doc = "\n        Method to create an opening in a plane.\n\n"
           "        :param name: name which will be shown in MELVAR\n"
           "        :param plane: plane in which the opening is made\n"
           "        :param corner_nodes: nodes located at the corners of the opening\n"
           "        ",
};

// The two nodes have separate references so that the message says whether node 1 or node 2 is
// unknown. Order matters, as node_1 is the start of the edge and node_2 its end. The registry
// "_internal_edges" is the one edge_ref searches for anything that isn't a tuple, which is how an
// edge made here can be passed to create_line_support_on_plane or create_hinge_on_plane. With id 3
// and no name given, the edge is called "ES3".
inline constexpr Creation create_internal_edge{
    .cls = "InternalEdge",
    .registry = "_internal_edges",
    .params = {self_(), shared::plane, arg("node_1", Ann::expr("Node")),
               arg("node_2", Ann::expr("Node")), optional_name},
    .references = {shared::plane_ref,
                   required("node_1", "_nodes", "Node 1 not defined in current model"),
                   required("node_2", "_nodes", "Node 2 not defined in current model")},
    .naming = Creation::Naming::DefaultPrefix,
    .prefix = "ES",
    .build = {id_argument, name_argument, given("plane"), given("node_1"), given("node_2")},
    .ret = Ann::expr("InternalEdge"),
    .doc = "\n        Method to create an internal edge in a plane.\n\n"
           "        :param plane: plane which holds the edge\n"
           "        :param node_1: node at the start of the edge\n"
           "        :param node_2: node at the end of the edge\n"
           "        :param name: name which will be shown in MELVAR (default: 'ES' + id)\n"
           "        ",
};

// There is no name parameter, yet the build list contains name_argument: AlwaysPrefix means the
// name comes from the prefix and the id, so id 4 gives "CM4". Switching to DefaultPrefix would
// also call for optional_name in .params. The two points are plain coordinate tuples and not
// nodes, so they have no registry to be looked up in, and the plane is the single reference.
inline constexpr Creation create_integration_strip{
    .cls = "IntegrationStrip",
    .registry = "_integration_strips",
    .params = {self_(), shared::plane, arg("point_1", Ann::expr("Tuple[float, float, float]")),
               arg("point_2", Ann::expr("Tuple[float, float, float]")),
               arg("width", Ann::float_())},
    .references = {shared::plane_ref},
    .naming = Creation::Naming::AlwaysPrefix,
    .prefix = "CM",
    .build = {id_argument, name_argument, given("plane"), given("point_1"), given("point_2"),
              given("width")},
    .ret = Ann::expr("IntegrationStrip"),
    .doc = "\n        Method to create an integration strip on a plane, which can be used to "
           "receive calculation results on its position.\n\n"
           "        :param plane: plane which holds the strip\n"
           "        :param point_1: coordinates (x, y, z) of the start of the strip [m]\n"
           "        :param point_2: coordinates (x, y, z) of the end of the strip [m]\n"
           "        :param width: width of the strip [m]\n"
           "        ",
};

// The parameters from strip_type to direction are keyword-only without a default, so a caller must
// spell out each of them. That prevents mixing up width, length and angle, three floats that no
// type check could tell apart. Unlike create_integration_strip, the row takes one center point
// plus length and angle instead of two end points, and it accepts a name, with "RS" plus the id
// when it is omitted.
inline constexpr Creation create_averaging_strip{
    .cls = "AveragingStrip",
    .registry = "_averaging_strips",
    .params = {self_(), shared::plane, kwonly("strip_type", Ann::expr("AveragingStrip.Type")),
               kwonly("point_1", Ann::expr("Tuple[float, float, float]")),
               kwonly("width", Ann::float_()), kwonly("length", Ann::float_()),
               kwonly("angle", Ann::float_()),
               kwonly("direction", Ann::expr("AveragingStrip.Direction")), optional_name},
    .references = {shared::plane_ref},
    .naming = Creation::Naming::DefaultPrefix,
    .prefix = "RS",
    .build = {id_argument, name_argument, given("plane"), given("strip_type"), given("point_1"),
              given("width"), given("length"), given("angle"), given("direction")},
    .ret = Ann::expr("AveragingStrip"),
    .doc = "\n        Method to create an averaging strip on a plane, which can be used for the "
           "automatic averaging of peak results.\n\n"
           "        :param plane: plane which holds the strip\n"
           "        :param strip_type: type of the strip (only POINT exists)\n"
           "        :param point_1: coordinates (x, y, z) of the center of the strip [m]\n"
           "        :param width: width of the strip [m]\n"
           "        :param length: length of the strip [m]\n"
           "        :param angle: direction of the strip [deg]\n"
           "        :param direction: direction in which the averaging is calculated\n"
           "        :param name: name which will be shown in MELVAR (default: 'RS' + id)\n"
           "        ",
};

// Supports and hinges ------------------------------------------------------------------------

inline constexpr Creation create_point_support{
    .cls = "PointSupport",
    .registry = "_point_supports",
    .params = {self_(), name, shared::node, arg("spring_type", Ann::expr("PointSupport.Type")),
               arg("freedom",
                   Ann::expr("Tuple[PointSupport.Freedom, PointSupport.Freedom, "
                             "PointSupport.Freedom, PointSupport.Freedom, PointSupport.Freedom, "
                             "PointSupport.Freedom]")),
               arg("stiffness", Ann::expr("Tuple[float, float, float, float, float, float]")),
               arg("c_sys", Ann::expr("PointSupport.CSys")),
               arg("default_size", Ann::float_()).def(0.2),
               kwonly("angle", Ann::expr("Tuple[float, float, float]")).def_none()},
    .references = {shared::node_ref},
    .build = {id_argument, name_argument, given("node"), given("spring_type"), given("freedom"),
              given("stiffness"), given("c_sys"), given("default_size"), given("angle")},
    .ret = Ann::expr("PointSupport"),
    .doc = "\n        Method to create a point support on a node.\n\n"
           "        :param name: name which will be shown in MELVAR\n"
           "        :param node: node on which the support acts\n"
           "        :param spring_type: type of the support\n"
           "        :param freedom: constraint per component (X, Y, Z, Rx, Ry, Rz)\n"
           "        :param stiffness: stiffness per component (X, Y, Z, Rx, Ry, Rz) [N/m]\n"
           "        :param c_sys: coordinate system\n"
           "        :param default_size: size of the support [m] (default: 0.2)\n"
           "        :param angle: rotation (Rx, Ry, Rz) of the support about the global X, Y "
           "and Z axes [deg]\n"
           "        ",
};

// Each freedom is directly followed by its stiffness, in .params and in .build alike; keep the
// pairs together, because the stiffnesses are all floats and a swap would go unnoticed by type.
// The optional parameters have None as their default, so values such as RIGID, 0.2 or GLOBAL
// appear in this row as doc text only, and editing that text doesn't change behaviour. repeat is
// written out with kwonly because kw_float would annotate it as a float. The registry differs from
// "_point_supports", which holds the supports on nodes.
inline constexpr Creation create_point_support_on_beam{
    .cls = "PointSupportLine",
    .registry = "_point_supports_line",
    .params = {self_(),
               shared::beam,
               optional_name,
               shared::kw_optional("x", "PointSupportLine.Freedom"),
               shared::kw_float("stiffness_x"),
               shared::kw_optional("y", "PointSupportLine.Freedom"),
               shared::kw_float("stiffness_y"),
               shared::kw_optional("z", "PointSupportLine.Freedom"),
               shared::kw_float("stiffness_z"),
               shared::kw_optional("rx", "PointSupportLine.Freedom"),
               shared::kw_float("stiffness_rx"),
               shared::kw_optional("ry", "PointSupportLine.Freedom"),
               shared::kw_float("stiffness_ry"),
               shared::kw_optional("rz", "PointSupportLine.Freedom"),
               shared::kw_float("stiffness_rz"),
               shared::kw_float("default_size"),
               shared::kw_optional("c_sys", "PointSupportLine.CSys"),
               shared::kw_optional("c_def", "PointSupportLine.CDef"),
               shared::kw_float("position_x"),
               shared::kw_optional("origin", "PointSupportLine.Origin"),
               kwonly("repeat", Ann::int_()).def_none(),
               shared::kw_float("delta_x")},
    .references = {shared::beam_ref},
    .naming = Creation::Naming::DefaultPrefix,
    .prefix = "Sb",
    .build = {id_argument,           name_argument,   given("beam"),         given("x"),
              given("stiffness_x"),  given("y"),      given("stiffness_y"),  given("z"),
              given("stiffness_z"),  given("rx"),     given("stiffness_rx"), given("ry"),
              given("stiffness_ry"), given("rz"),     given("stiffness_rz"), given("default_size"),
              given("c_sys"),        given("c_def"),  given("position_x"),   given("origin"),
              given("repeat"),       given("delta_x")},
    .ret = Ann::expr("PointSupportLine"),
    .doc = "\n        Method to create a point support on a beam.\n\n"
           "        :param beam: beam on which the support acts\n"
           "        :param name: name which will be shown in MELVAR (default: 'Sb' + id)\n"
           "        :param x: constraint in x-direction (default: RIGID)\n"
           "        :param stiffness_x: stiffness in x-direction [N/m], only used if x = "
           "FLEXIBLE\n"
           "        :param y: constraint in y-direction (default: RIGID)\n"
           "        :param stiffness_y: stiffness in y-direction [N/m], only used if y = "
           "FLEXIBLE\n"
           "        :param z: constraint in z-direction (default: RIGID)\n"
           "        :param stiffness_z: stiffness in z-direction [N/m], only used if z = "
           "FLEXIBLE\n"
           "        :param rx: constraint around x-axis (default: RIGID)\n"
           "        :param stiffness_rx: stiffness around x-axis [Nm/rad], only used if rx = "
           "FLEXIBLE\n"
           "        :param ry: constraint around y-axis (default: RIGID)\n"
           "        :param stiffness_ry: stiffness around y-axis [Nm/rad], only used if ry = "
           "FLEXIBLE\n"
           "        :param rz: constraint around z-axis (default: RIGID)\n"
           "        :param stiffness_rz: stiffness around z-axis [Nm/rad], only used if rz = "
           "FLEXIBLE\n"
           "        :param default_size: size of the support [m] (default: 0.2)\n"
           "        :param c_sys: coordinate system (default: GLOBAL)\n"
           "        :param c_def: coordinate definition (default: RELATIVE)\n"
           "        :param position_x: position of the support on the beam (default: 0)\n"
           "        :param origin: reference of position_x (default: FROM_START)\n"
           "        :param repeat: number of uniformly distributed supports (default: 1)\n"
           "        :param delta_x: distance between the supports, only used if repeat > 1\n"
           "        ",
};

// A line support's axis: freedom, stiffness and, on a beam, the non-linear function.
#define MELVAR_LINE_AXIS(axis, cls)                                                                \
    shared::kw_optional(axis, cls ".Freedom"), shared::kw_float("stiffness_" axis)
// The axis must be a string literal, since the macro relies on adjacent literals being joined:
// MELVAR_FUNCTION_REF("rx") reads the parameter "function_rx" and reports "function_rx is not
// defined in current model". The functions default to None, so the lookup is the when_truthy kind.
// All axes search the same registry, so one NonLinearFunction may serve several of them.
#define MELVAR_FUNCTION_REF(axis)                                                                  \
    when_truthy("function_" axis, "_nonlinear_functions",                                          \
                "function_" axis " is not defined in current model")

// Each axis contributes a triple of freedom, stiffness and function. MELVAR_LINE_AXIS expands to
// the first two, separated by a comma, so a single use adds two list elements, and the function
// parameter is added by hand after it. The build list repeats the triples in the same order: x, y,
// z, rx, ry, rz. A function is looked up whenever it is given, whatever the freedom of its axis,
// so an unknown function_x matters even when x isn't NONLINEAR. A new axis needs entries in
// .params, .references, .build and the doc.
inline constexpr Creation create_line_support_on_beam{
    .cls = "LineSupportLine",
    .registry = "_line_supports_line",
    .params = {self_(),
               shared::beam,
               optional_name,
               MELVAR_LINE_AXIS("x", "LineSupportLine"),
               shared::kw_optional("function_x", "NonLinearFunction"),
               MELVAR_LINE_AXIS("y", "LineSupportLine"),
               shared::kw_optional("function_y", "NonLinearFunction"),
               MELVAR_LINE_AXIS("z", "LineSupportLine"),
               shared::kw_optional("function_z", "NonLinearFunction"),
               MELVAR_LINE_AXIS("rx", "LineSupportLine"),
               shared::kw_optional("function_rx", "NonLinearFunction"),
               MELVAR_LINE_AXIS("ry", "LineSupportLine"),
               shared::kw_optional("function_ry", "NonLinearFunction"),
               MELVAR_LINE_AXIS("rz", "LineSupportLine"),
               shared::kw_optional("function_rz", "NonLinearFunction"),
               shared::kw_optional("c_sys", "LineSupportLine.CSys"),
               shared::kw_optional("extent", "LineSupportLine.Extent"),
               shared::kw_optional("c_def", "LineSupportLine.CDef"),
               shared::kw_float("position_x1"),
               shared::kw_float("position_x2"),
               shared::kw_optional("origin", "LineSupportLine.Origin")},
    .references = {shared::beam_ref, MELVAR_FUNCTION_REF("x"), MELVAR_FUNCTION_REF("y"),
                   MELVAR_FUNCTION_REF("z"), MELVAR_FUNCTION_REF("rx"), MELVAR_FUNCTION_REF("ry"),
                   MELVAR_FUNCTION_REF("rz")},
    .naming = Creation::Naming::DefaultPrefix,
    .prefix = "Slb",
    .build = {id_argument,          name_argument,         given("beam"),
              given("x"),           given("stiffness_x"),  given("function_x"),
              given("y"),           given("stiffness_y"),  given("function_y"),
              given("z"),           given("stiffness_z"),  given("function_z"),
              given("rx"),          given("stiffness_rx"), given("function_rx"),
              given("ry"),          given("stiffness_ry"), given("function_ry"),
              given("rz"),          given("stiffness_rz"), given("function_rz"),
              given("c_sys"),       given("extent"),       given("c_def"),
              given("position_x1"), given("position_x2"),  given("origin")},
    .ret = Ann::expr("LineSupportLine"),
    .doc = "\n        Method to create a line support on a beam.\n\n"
           "        :param beam: beam on which the support acts\n"
           "        :param name: name which will be shown in MELVAR (default: 'Slb' + id)\n"
           "        :param x: constraint in x-direction (default: RIGID)\n"
           "        :param stiffness_x: stiffness in x-direction [N/m2], only used if x = "
           "FLEXIBLE | FLEXIBLE_PRESS_ONLY | FLEXIBLE_TENSION_ONLY | NONLINEAR\n"
           "        :param function_x: non-linear function in x-direction, only used if x = "
           "NONLINEAR\n"
           "        :param y: constraint in y-direction (default: RIGID)\n"
           "        :param stiffness_y: stiffness in y-direction [N/m2], only used if y = "
           "FLEXIBLE | FLEXIBLE_PRESS_ONLY | FLEXIBLE_TENSION_ONLY | NONLINEAR\n"
           "        :param function_y: non-linear function in y-direction, only used if y = "
           "NONLINEAR\n"
           "        :param z: constraint in z-direction (default: RIGID)\n"
           "        :param stiffness_z: stiffness in z-direction [N/m2], only used if z = "
           "FLEXIBLE | FLEXIBLE_PRESS_ONLY | FLEXIBLE_TENSION_ONLY | NONLINEAR\n"
           "        :param function_z: non-linear function in z-direction, only used if z = "
           "NONLINEAR\n"
           "        :param rx: constraint around x-axis (default: RIGID)\n"
           "        :param stiffness_rx: stiffness around x-axis [Nm/m/rad], only used if rx = "
           "FLEXIBLE | NONLINEAR\n"
           "        :param function_rx: non-linear function around x-axis, only used if rx = "
           "NONLINEAR\n"
           "        :param ry: constraint around y-axis (default: RIGID)\n"
           "        :param stiffness_ry: stiffness around y-axis [Nm/m/rad], only used if ry = "
           "FLEXIBLE | NONLINEAR\n"
           "        :param function_ry: non-linear function around y-axis, only used if ry = "
           "NONLINEAR\n"
           "        :param rz: constraint around z-axis (default: RIGID)\n"
           "        :param stiffness_rz: stiffness around z-axis [Nm/m/rad], only used if rz = "
           "FLEXIBLE | NONLINEAR\n"
           "        :param function_rz: non-linear function around z-axis, only used if rz = "
           "NONLINEAR\n"
           "        :param c_sys: coordinate system (default: LOCAL)\n"
           "        :param extent: extension of the support (default: FULL)\n"
           "        :param c_def: coordinate definition (default: RELATIVE)\n"
           "        :param position_x1: start of the support (default: 0.0)\n"
           "        :param position_x2: end of the support (default: 1.0)\n"
           "        :param origin: reference of the positions (default: FROM_START)\n"
           "        ",
};

#undef MELVAR_FUNCTION_REF

// given("edge") forwards the argument as passed, while edge_ref looks only at the part that lives
// in a registry. For (plane, 2) the plane is searched in "_planes" and the number 2 plays no part
// in that lookup; by the doc's numbering it means the edge from corner_nodes[1] to
// corner_nodes[2]. The six MELVAR_LINE_AXIS uses yield twelve parameters, x and stiffness_x up to
// rz and stiffness_rz, without the functions that the beam version has. The documented default
// here is FREE, against RIGID on a beam, so don't copy doc text between the two.
inline constexpr Creation create_line_support_on_plane{
    .cls = "LineSupportSurface",
    .registry = "_line_supports_surface",
    .params = {self_(), shared::edge, optional_name, MELVAR_LINE_AXIS("x", "LineSupportSurface"),
               MELVAR_LINE_AXIS("y", "LineSupportSurface"),
               MELVAR_LINE_AXIS("z", "LineSupportSurface"),
               MELVAR_LINE_AXIS("rx", "LineSupportSurface"),
               MELVAR_LINE_AXIS("ry", "LineSupportSurface"),
               MELVAR_LINE_AXIS("rz", "LineSupportSurface"),
               shared::kw_optional("c_sys", "LineSupportSurface.CSys"),
               shared::kw_optional("c_def", "LineSupportSurface.CDef"),
               shared::kw_float("position_x1"), shared::kw_float("position_x2"),
               shared::kw_optional("origin", "LineSupportSurface.Origin")},
    .references = {shared::edge_ref},
    .naming = Creation::Naming::DefaultPrefix,
    .prefix = "Sle",
    .build = {id_argument,           name_argument,        given("edge"),         given("x"),
              given("stiffness_x"),  given("y"),           given("stiffness_y"),  given("z"),
              given("stiffness_z"),  given("rx"),          given("stiffness_rx"), given("ry"),
              given("stiffness_ry"), given("rz"),          given("stiffness_rz"), given("c_sys"),
              given("c_def"),        given("position_x1"), given("position_x2"),  given("origin")},
    .ret = Ann::expr("LineSupportSurface"),
    .doc = "\n        Method to create a line support on an edge of a plane.\n\n"
           "        :param edge: edge of a plane (plane, edge number) or internal edge; edge 1 "
           "lies between corner_nodes[0] and corner_nodes[1] of the plane, and so on\n"
           "        :param name: name which will be shown in MELVAR (default: 'Sle' + id)\n"
           "        :param x: constraint in x-direction (default: FREE)\n"
           "        :param stiffness_x: stiffness in x-direction [N/m2], only used if x = "
           "FLEXIBLE\n"
           "        :param y: constraint in y-direction (default: FREE)\n"
           "        :param stiffness_y: stiffness in y-direction [N/m2], only used if y = "
           "FLEXIBLE\n"
           "        :param z: constraint in z-direction (default: FREE)\n"
           "        :param stiffness_z: stiffness in z-direction [N/m2], only used if z = "
           "FLEXIBLE\n"
           "        :param rx: constraint around x-axis (default: FREE)\n"
           "        :param stiffness_rx: stiffness around x-axis [Nm/m/rad], only used if rx = "
           "FLEXIBLE\n"
           "        :param ry: constraint around y-axis (default: FREE)\n"
           "        :param stiffness_ry: stiffness around y-axis [Nm/m/rad], only used if ry = "
           "FLEXIBLE\n"
           "        :param rz: constraint around z-axis (default: FREE)\n"
           "        :param stiffness_rz: stiffness around z-axis [Nm/m/rad], only used if rz = "
           "FLEXIBLE\n"
           "        :param c_sys: coordinate system (default: GLOBAL)\n"
           "        :param c_def: coordinate definition (default: RELATIVE)\n"
           "        :param position_x1: start of the support along the edge (default: 0.0)\n"
           "        :param position_x2: end of the support along the edge (default: 1.0)\n"
           "        :param origin: reference of the positions (default: FROM_START)\n"
           "        ",
};

#undef MELVAR_LINE_AXIS

// Both objects are mandatory and each must be known to the model: the plane through the shared
// reference, the subsoil through one written in place, as no other row here takes a subsoil.
// Creation order follows from that, with plane and subsoil coming before the support. The class is
// SurfaceSupportSurface but the registry is "_surface_supports", so one can't be derived from the
// other. With id 5 and no name, the support is called "SS5", while a plane with that id would be
// "S5".
inline constexpr Creation create_surface_support{
    .cls = "SurfaceSupportSurface",
    .registry = "_surface_supports",
    .params = {self_(), shared::plane, arg("subsoil", Ann::expr("Subsoil")), optional_name},
    .references = {shared::plane_ref,
                   required("subsoil", "_subsoils", "Subsoil not defined in current model")},
    .naming = Creation::Naming::DefaultPrefix,
    .prefix = "SS",
    .build = {id_argument, name_argument, given("plane"), given("subsoil")},
    .ret = Ann::expr("SurfaceSupportSurface"),
    .doc = "\n        Method to create a surface support on a plane.\n\n"
           "        :param plane: plane to which the support is attached\n"
           "        :param subsoil: subsoil which represents the support\n"
           "        :param name: name which will be shown in MELVAR (default: 'SS' + id)\n"
           "        ",
};

// Takes the same two edge shapes as create_line_support_on_plane and checks them through the same
// edge_ref. The pairs are written out because MELVAR_LINE_AXIS is already undefined at this point,
// and there are four of them: three translations and fix, the rotation about the edge. By the doc
// the translations default to RIGID and fix to FREE, but the row itself stores None for all four.
// Each stiffness must stay right behind its freedom in .params and .build. Unlike the line
// supports, the row has no c_sys parameter.
inline constexpr Creation create_hinge_on_plane{
    .cls = "HingeOnPlane",
    .registry = "_hinges_on_plane",
    .params = {self_(), shared::edge, optional_name,
               shared::kw_optional("ux", "HingeOnPlane.Freedom"), shared::kw_float("stiffness_ux"),
               shared::kw_optional("uy", "HingeOnPlane.Freedom"), shared::kw_float("stiffness_uy"),
               shared::kw_optional("uz", "HingeOnPlane.Freedom"), shared::kw_float("stiffness_uz"),
               shared::kw_optional("fix", "HingeOnPlane.Freedom"),
               shared::kw_float("stiffness_fix"), shared::kw_optional("c_def", "HingeOnPlane.CDef"),
               shared::kw_float("position_x1"), shared::kw_float("position_x2"),
               shared::kw_optional("origin", "HingeOnPlane.Origin")},
    .references = {shared::edge_ref},
    .naming = Creation::Naming::DefaultPrefix,
    .prefix = "L",
    .build = {id_argument, name_argument, given("edge"), given("ux"), given("stiffness_ux"),
              given("uy"), given("stiffness_uy"), given("uz"), given("stiffness_uz"), given("fix"),
              given("stiffness_fix"), given("c_def"), given("position_x1"), given("position_x2"),
              given("origin")},
    .ret = Ann::expr("HingeOnPlane"),
    .doc = "\n        Method to create a hinge on an edge of a plane.\n\n"
           "        :param edge: edge of a plane (plane, edge number) or internal edge; edge 1 "
           "lies between corner_nodes[0] and corner_nodes[1] of the plane, and so on\n"
           "        :param name: name which will be shown in MELVAR (default: 'L' + id)\n"
           "        :param ux: freedom in x-direction (default: RIGID)\n"
           "        :param stiffness_ux: stiffness in x-direction [N/m2], only used if ux = "
           "FLEXIBLE (default: 0.0)\n"
           "        :param uy: freedom in y-direction (default: RIGID)\n"
           "        :param stiffness_uy: stiffness in y-direction [N/m2], only used if uy = "
           "FLEXIBLE (default: 0.0)\n"
           "        :param uz: freedom in z-direction (default: RIGID)\n"
           "        :param stiffness_uz: stiffness in z-direction [N/m2], only used if uz = "
           "FLEXIBLE (default: 0.0)\n"
           "        :param fix: freedom around the edge (default: FREE)\n"
           "        :param stiffness_fix: stiffness around the edge [Nm/m/rad], only used if fix "
           "= FLEXIBLE (default: 0.0)\n"
           "        :param c_def: coordinate definition (default: RELATIVE)\n"
           "        :param position_x1: position of the start of the hinge along the edge "
           "(default: 0.0)\n"
           "        :param position_x2: position of the end of the hinge along the edge "
           "(default: 1.0)\n"
           "        :param origin: reference of the positions (default: FROM_START)\n"
           "        ",
};

} // namespace tarnel::melvar_model::rows
