// tarnel.external.melvar.object: the melvar object model, made from record tables.
#pragma once

#include "binding/binding.h"
#include "binding/record.h"

namespace tarnel::melvar_object {

using namespace tarnel::binding;
using namespace tarnel::binding::record;

// The builder's method named in a constructor docstring, in the two layouts the model uses.
#define MELVAR_CREATE_DOC(method)                                                                  \
    "\n        Do not use this __init__ directly, but create the object by "                       \
    ":meth:`~.melvar.Model." method "`\n        "
#define MELVAR_CREATE_DOC_FLUSH(method)                                                            \
    "\nDo not use this __init__ directly, but create the object by "                               \
    ":meth:`~.melvar.Model." method "`\n        "

inline constexpr Param object_id = arg("object_id", Ann::int_());
inline constexpr Param name = arg("name", Ann::str());

// MelvarObject.__init__(object_id, name), the first step of nearly every constructor.
inline constexpr Step base_call{
    .kind = Step::Kind::Base,
    .base_arguments = {{nullptr, value_of("object_id")}, {nullptr, value_of("name")}}};

// The constructor checks (checks.cpp), each reading its row's parameters in order, its source
// and its other operand; the value shown is the first parameter unless said otherwise.
namespace check {
// {subject, required}: the engine's check.
using record::required_when;
// {subject}: subject is not None and equals none of the source's members.
void member_when_set(Call& c, const CheckRow& row);
// {edge}: an (plane, number) edge needs 0 < number <= len(plane.corner_nodes); the count is
// shown. An internal edge (no tuple) passes.
void edge_number(Call& c, const CheckRow& row);
// The same, skipped for a plane without corner nodes.
void edge_number_with_corners(Call& c, const CheckRow& row);
// {c_def, x1, x2}: c_def == source and x1 or x2 is None.
void positions_when_absolute(Call& c, const CheckRow& row);
// {plane, node_1, node_2}: each node in plane.corner_nodes + plane.internal_nodes; the node's
// number (1 or 2) is shown.
void node_of_plane(Call& c, const CheckRow& row);
// {value}: value is not None and value < source.
void at_least_when_set(Call& c, const CheckRow& row);
// {value, required}: value is not None, value > source and required is None.
void required_when_above(Call& c, const CheckRow& row);
// {values...}: every one of them is false.
void all_false(Call& c, const CheckRow& row);
// {value}: value is true and not `in` source (a collection).
void in_when_truthy(Call& c, const CheckRow& row);
// {value}: len(value) < source, None counting as no item.
void fewer_than(Call& c, const CheckRow& row);
// {subject, value}: subject == source and value != other.
void equal_when(Call& c, const CheckRow& row);
// {values...}: len(value) == 0 for any of them, which is shown; a value without a length raises
// the interpreter's TypeError.
void not_empty(Call& c, const CheckRow& row);
// {values...}: len(value) != len(set(value)), an item given twice, for any of them.
void unique(Call& c, const CheckRow& row);
} // namespace check

// An edge pair's number, shown with the plane's number of corner nodes; the second form lets
// any number pass on a plane without corner nodes.
#define MELVAR_EDGE_NUMBER(edge_check)                                                             \
    {.kind = Step::Kind::Check,                                                                    \
     .check = edge_check,                                                                          \
     .params = {"edge"},                                                                           \
     .exception = "ValueError",                                                                    \
     .prefix = "edge must be between 1 and number of edges on plane (",                            \
     .suffix = ")."}
inline constexpr Step edge_number = MELVAR_EDGE_NUMBER(check::edge_number);
inline constexpr Step edge_number_with_corners =
    MELVAR_EDGE_NUMBER(check::edge_number_with_corners);
inline constexpr Param edge_param =
    arg("edge", Ann::expr("Union[Tuple['Plane', int], 'InternalEdge']"));

constexpr Param optional_float(const char* param) {
    return arg(param, Ann::float_()).def_none();
}

// An optional entry: written only when not None.
constexpr Key optional(const char* key, const char* source, Wire wire = Wire::AsStored) {
    return {key, source, wire, Container::None, When::NotNone};
}

// Edges and factors (forms.cpp). An edge is a (plane, number) tuple, or an internal edge.
namespace form {
// (plane.object_id, number) for a tuple edge, else the internal edge's id.
nb::object edge(nb::handle edge, const ObjectIds& id_of);
// [(object.object_id, factor), ...] of a mapping's items, in order.
nb::object id_factors(nb::handle factors, const ObjectIds& id_of);
// The edge's plane: the tuple's first item, else the internal edge's `plane`.
nb::object edge_plane(Call& c);
} // namespace form

constexpr Key edge_key{.key = "edge", .source = "_edge", .wire = Wire::Native, .form = form::edge};
// The `plane` property of a class that keeps an edge in `_edge`.
constexpr Member edge_plane_property(Ann ret) {
    return hook_property("plane", form::edge_plane, ret);
}

constexpr Member serialize_properties(const Serializer& s) {
    return serializer("_serialize_properties", s);
}

// Enumeration templates (enums.cpp): CDef and Origin in beam and plane-edge wording, the
// three-member Freedom, CSys, Constraint; the load enumerations below.
extern const Enumeration cdef_beam, cdef_edge, origin_beam, origin_edge, freedom, csys, constraint;
// X, Y, Z; UNIFORM, TRAPEZOIDAL; CONSTANT, LINEAR; LENGTH, PROJECTION; FORCE, SELF_WEIGHT; FORCE.
extern const Enumeration direction, distribution, thermal_distribution, location, weight_type,
    force_type;

// The structural classes, made and bound in creation order.
void bind_structural(Module& m);
// The load classes, made and bound in creation order after the structural ones.
void bind_loads(Module& m);

// Constructor hooks (hooks.cpp): the load-option rules of a load group, the load-type rules of
// the permanent and variable load cases.
nb::object load_group_options(Call& c);
nb::object permanent_load_type(Call& c);
nb::object variable_load_type(Call& c);

} // namespace tarnel::melvar_object
