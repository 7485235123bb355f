// tarnel.external.melvar.object: the melvar object model, made from record tables.
#pragma once

#include "binding/binding.h"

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

// An edge pair's number, shown with the plane's number of corner nodes; the second form lets
// any number pass on a plane without corner nodes.
#define MELVAR_EDGE_NUMBER(rule_kind)                                                              \
    {.kind = Step::Kind::Rule,                                                                     \
     .params = {"edge"},                                                                           \
     .exception = "ValueError",                                                                    \
     .prefix = "edge must be between 1 and number of edges on plane (",                            \
     .suffix = ").",                                                                               \
     .rule = rule_kind}
inline constexpr Step edge_number = MELVAR_EDGE_NUMBER(Rule::EdgeNumber);
inline constexpr Step edge_number_with_corners = MELVAR_EDGE_NUMBER(Rule::EdgeNumberWithCorners);
inline constexpr Param edge_param =
    arg("edge", Ann::expr("Union[Tuple['Plane', int], 'InternalEdge']"));

constexpr Param optional_float(const char* param) {
    return arg(param, Ann::float_()).def_none();
}

// An optional entry: written only when not None.
constexpr Key optional(const char* key, const char* source, Wire wire = Wire::AsStored) {
    return {key, source, wire, Container::None, When::NotNone};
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
