// tarnel.external.melvar.object: the melvar object model, made from record tables.
#pragma once

#include "binding/binding.h"

namespace tarnel::melvar_object {

using namespace tarnel::binding;
using namespace tarnel::binding::record;

// Enumeration templates (enums.cpp): CDef and Origin in beam and plane-edge wording, the
// three-member Freedom, CSys, Constraint.
extern const Enumeration cdef_beam, cdef_edge, origin_beam, origin_edge, freedom, csys, constraint;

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
