// tarnel.external.fennick.objects: the fennick open-model objects, made from record tables.
#pragma once

#include "binding/binding.h"
#include "binding/record.h"

namespace tarnel::fennick_objects {

using namespace tarnel::binding;
using namespace tarnel::binding::record;

// The open model's method named in a constructor docstring.
#define FENNICK_CREATE_DOC(method)                                                                 \
    "\n        Do not use this __init__ directly, but create the object by "                       \
    ":meth:`~.fennick.OpenModel." method "`\n        "

inline constexpr Param id_param = arg("id_", Ann::int_());
inline constexpr Param name_param = arg("name", Ann::str());

// The MRO's next __init__ with no arguments (`super().__init__()`), and with `id_`.
inline constexpr Step base_call{.kind = Step::Kind::Base};
inline constexpr Step id_call{.kind = Step::Kind::Base,
                              .base_arguments = {{nullptr, value_of("id_")}}};

// An optional entry: written only when not None.
constexpr Key optional(const char* key, const char* source) {
    return {key, source, Wire::AsStored, Container::None, When::NotNone};
}

// Top-level enumerations (enums.cpp), bound by name in binding order with bind_enum: integer
// members, no docstring; NationalAnnex's members carry texts.
void bind_national_annex(Module& m);
void bind_cross_section_type(Module& m);
// ConcreteMaterial, ReinforcementMaterial, _MATERIAL_NAMES, _MATERIAL_PROPERTIES.
void bind_grades(Module& m);

extern const Enumeration evaluation_interaction_diagram, no_resistance_concrete_tension_1d,
    type_sls_calculation, thermal_state_type, reinf_class, reinf_type, bar_surface,
    reinf_diagram_type, reinf_fabrication, conc_diagram_type, conc_aggregate_type,
    conc_cement_class, member_type, two_way_slab_type, exposure_carbonation, exposure_chlorides,
    exposure_chlorides_from_sea, exposure_freeze_attack, exposure_chemical_attack;

// The class families, each bound in the module's order.
void bind_bases(Module& m);       // _OpenObject, _OpenElementId, _ReferenceElement
void bind_project(Module& m);     // NationalAnnex ... ThermalState
void bind_materials(Module& m);   // _Material ... MatConcreteEc2
void bind_sections(Module& m);    // CrossSectionType ... ReinforcedCrossSection
void bind_loadings(Module& m);    // ResultOfInternalForces ... StandardCheckSection
void bind_member_data(Module& m); // MemberType ... ConcreteMemberDataEc2

// Hooks (hooks.cpp), the only hand-written behaviour.
nb::object project_data_serialize(Call& c);  // the date as text
nb::object code_settings_serialize(Call& c); // the angles in radians
nb::object check_section_serialize(Call& c); // the extreme pairs
nb::object css_component_counts(Call& c);    // constructor step: at least three vertices
nb::object stirrup_start_point(Call& c);     // constructor step: the start point is a vertex
nb::object create_component(Call& c);
nb::object create_bar(Call& c);
nb::object create_bar_layer(Call& c);
nb::object create_stirrup(Call& c);
nb::object create_extreme(Call& c);

} // namespace tarnel::fennick_objects
