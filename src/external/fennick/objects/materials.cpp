// The open-object bases, the project-level objects and thermal state, and
// the materials.
#include "objects.h"

namespace tarnel::fennick_objects {

namespace {

// Bases ---------------------------------------------------------------------------------------

constexpr Constructor open_object_init{
    .params = {self_()}, .ret = Ann::returns_none(), .abstract = true};
// Holds an empty key list, because the abstract _serialize below names a serializer but has no
// attributes of its own to write.
constexpr Serializer no_keys{};
// Both the constructor and _serialize are marked abstract, so a concrete subclass has to supply
// both. ProjectData, CodeSettings, ThermalState and ConcDependentParams each do. The table keeps
// the address of its constructor, which is why the constructor is defined first and at namespace
// scope.
constexpr RecordTable open_object{
    .name = "_OpenObject",
    .bases = {"ABC"},
    .doc = " Abstract base class of all open-model objects. ",
    .init = &open_object_init,
    .members = {{.kind = Member::Kind::Serializer,
                 .name = "_serialize",
                 .ret = Ann::dict(),
                 .serializer = &no_keys,
                 .abstract = true}},
};

// The parameter is spelled id_ while the attribute is _id; the trailing underscore keeps Python's
// built-in id from being shadowed.
constexpr Constructor element_id_init{.params = {self_(), id_param},
                                      .steps = {store("_id", value_of("id_"))}};
// In each pair the first string is the key written out and the second is the attribute read. An
// object whose _id is 7 gives {"id": 7}.
constexpr Serializer element_id_wire{.keys = {{"id", "_id"}}};
// Root of the classes that carry an id. Subclasses reach this constructor through their base call
// and don't store _id again, so the property and the "id" key both depend on that call being made.
constexpr RecordTable element_id{
    .name = "_OpenElementId",
    .bases = {"ABC"},
    .init = &element_id_init,
    .members = {stored_property("id", "_id", Ann::int_()),
                serializer("_serialize", element_id_wire)},
};

// There is no base call among the steps because the class is declared without bases.
constexpr Constructor reference_init{
    .params = {self_(), id_param, arg("type_name", Ann::str())},
    .steps = {store("_id", value_of("id_")), store("_type_name", value_of("type_name"))}};
// The key order differs from the parameter order: an object built from id 7 and type name "T"
// lists type_name first and then id.
constexpr Serializer reference_wire{.keys = {{"type_name", "_type_name"}, {"id", "_id"}}};
// Only the id gets a property; the type name is kept in _type_name and comes out through
// _serialize.
constexpr RecordTable reference{
    .name = "_ReferenceElement",
    .init = &reference_init,
    .members = {stored_property("id", "_id", Ann::int_()),
                serializer("_serialize", reference_wire)},
};

// Project data, code settings, check members, thermal state ------------------------------------

constexpr Constructor project_data_init{
    .params = {self_(), kwonly("national_annex", Ann::expr("NationalAnnex")).def_none(),
               kwonly("fatigue_check", Ann::bool_()).def(false),
               kwonly("name", Ann::str()).def_none(), kwonly("number", Ann::str()).def_none(),
               kwonly("description", Ann::str()).def_none(),
               kwonly("author", Ann::str()).def_none(),
               kwonly("date", Ann::expr("datetime.date")).def_none(),
               kwonly("design_working_life", Ann::expr("Literal[50, 75, 100]")).def_none()},
    .steps = {base_call, store("national_annex", value_of("national_annex")),
              store("fatigue_check", value_of("fatigue_check")), store("name", value_of("name")),
              store("number", value_of("number")), store("description", value_of("description")),
              store("author", value_of("author")), store("date", value_of("date")),
              store("design_working_life", value_of("design_working_life"))},
};
// The dictionary is built by the function project_data_serialize instead of a key table, so a new
// field needs that function checked as well as the parameter and store lists above. The attributes
// it can read are public ones such as national_annex, with no leading underscore.
constexpr RecordTable project_data{
    .name = "ProjectData",
    .bases = {"_OpenObject"},
    .init = &project_data_init,
    .members = {{.kind = Member::Kind::Method,
                 .name = "_serialize",
                 .impl = project_data_serialize,
                 .params = {self_()},
                 .ret = Ann::dict()}},
};

// The settings are keyword-only and default to None, so a caller names just the ones to set and
// can tell an unset theta (None) from a theta of 0.0. Being keyword-only, they can be reordered
// without breaking callers. The three enumeration types named in the annotations are bound before
// this class in bind_project.
constexpr Constructor code_settings_init{
    .params = {self_(),
               kwonly("evaluation_interaction_diagram", Ann::expr("EvaluationInteractionDiagram"))
                   .def_none(),
               kwonly("theta", Ann::float_()).def_none(),
               kwonly("theta_min", Ann::float_()).def_none(),
               kwonly("theta_max", Ann::float_()).def_none(),
               kwonly("n_cycles_fatigue", Ann::float_()).def_none(),
               kwonly("no_resistance_concrete_tension_1d",
                      Ann::expr("NoResistanceConcreteTension1d"))
                   .def_none(),
               kwonly("type_sls_calculation", Ann::expr("TypeSLSCalculation")).def_none()},
    .steps = {base_call,
              store("evaluation_interaction_diagram", value_of("evaluation_interaction_diagram")),
              store("theta", value_of("theta")), store("theta_min", value_of("theta_min")),
              store("theta_max", value_of("theta_max")),
              store("n_cycles_fatigue", value_of("n_cycles_fatigue")),
              store("no_resistance_concrete_tension_1d",
                    value_of("no_resistance_concrete_tension_1d")),
              store("type_sls_calculation", value_of("type_sls_calculation"))},
};
// As with ProjectData, a function decides what is written, here code_settings_serialize. There is
// no key table to extend when a setting is added.
constexpr RecordTable code_settings{
    .name = "CodeSettings",
    .bases = {"_OpenObject"},
    .init = &code_settings_init,
    .members = {{.kind = Member::Kind::Method,
                 .name = "_serialize",
                 .impl = code_settings_serialize,
                 .params = {self_()},
                 .ret = Ann::dict()}},
};

// Passes the id up to _OpenElementId and stores nothing else. Being abstract, it obliges a
// concrete check member to define its own constructor, as CheckMember1D does.
constexpr Constructor check_member_init{
    .params = {self_(), id_param}, .steps = {id_call}, .abstract = true};
// ABC has to come after _OpenElementId, which already derives from it. With the two swapped,
// Python can't find a consistent method resolution order and refuses to create the class. The same
// holds for the material bases below. No serializer is declared here, so the one from
// _OpenElementId is inherited.
constexpr RecordTable check_member{
    .name = "CheckMember",
    .bases = {"_OpenElementId", "ABC"},
    .doc = " Abstract base class of all check members. ",
    .init = &check_member_init,
};

// The name is stored as the public attribute name, unlike the materials, which keep theirs in
// _name. The key table below has to match this spelling.
constexpr Constructor check_member_1d_init{
    .params = {self_(), id_param, name_param},
    .steps = {id_call, store("name", value_of("name"))},
    .doc = FENNICK_CREATE_DOC("create_check_member1d"),
};
// Only the name is listed, since the BaseFirst frame leaves the id to the inherited serializer. A
// member with id 3 and name "B1" gives id first, then name.
constexpr Serializer check_member_1d_wire{.frame = Serializer::Frame::BaseFirst,
                                          .keys = {{"name", "name"}}};
// CheckMember must already be bound when this record is made, because the base is looked up by its
// name.
constexpr RecordTable check_member_1d{
    .name = "CheckMember1D",
    .bases = {"CheckMember"},
    .init = &check_member_1d_init,
    .members = {serializer("_serialize", check_member_1d_wire)},
};

// Builds one parameter of ThermalState. For "strain" it gives a parameter annotated
// ThermalStateType whose default is the expression ThermalStateType.NONE, so the enumeration has
// to be in the module before the class is made.
constexpr Param thermal(const char* name) {
    return arg(name, Ann::expr("ThermalStateType")).def_expr("ThermalStateType.NONE");
}
// With no arguments, all five states are ThermalStateType.NONE. The parameters are positional, so
// their order is part of the interface: inserting one in the middle would shift the meaning of
// existing calls without a type error, as all five share one type.
constexpr Constructor thermal_state_init{
    .params = {self_(), thermal("expansion"), thermal("conductivity"), thermal("specific_heat"),
               thermal("stress_strain"), thermal("strain")},
    .steps = {base_call, store("_expansion", value_of("expansion")),
              store("_conductivity", value_of("conductivity")),
              store("_specific_heat", value_of("specific_heat")),
              store("_stress_strain", value_of("stress_strain")),
              store("_strain", value_of("strain"))},
};
// Each attribute here is set by a store in the constructor above. Adding a state means extending
// the parameters, the stores and this table together; a key without its store would read an
// attribute that doesn't exist.
constexpr Serializer thermal_state_wire{.keys = {{"expansion", "_expansion"},
                                                 {"conductivity", "_conductivity"},
                                                 {"specific_heat", "_specific_heat"},
                                                 {"stress_strain", "_stress_strain"},
                                                 {"strain", "_strain"}}};
// Takes _OpenObject as its base and so has no id. Materials hold an instance of it as their
// thermal_state argument.
constexpr RecordTable thermal_state{
    .name = "ThermalState",
    .bases = {"_OpenObject"},
    .init = &thermal_state_init,
    .members = {serializer("_serialize", thermal_state_wire)},
};

// Materials -------------------------------------------------------------------------------------

// The twelve parameters of every material constructor, and the same passed on by position.
#define FENNICK_MATERIAL_PARAMS                                                                    \
    self_(), id_param, name_param, arg("e_modulus", Ann::float_()),                                \
        arg("g_modulus", Ann::float_()), arg("poisson", Ann::float_()),                            \
        arg("unit_mass", Ann::float_()), arg("specific_heat", Ann::float_()),                      \
        arg("thermal_expansion", Ann::float_()), arg("thermal_conductivity", Ann::float_()),       \
        arg("is_default", Ann::bool_()), arg("order_in_code", Ann::int_()),                        \
        arg("thermal_state", Ann::expr("ThermalState"))
// A null name marks an argument passed by position. The order must therefore follow
// FENNICK_MATERIAL_PARAMS exactly, leaving out self: swapping e_modulus and g_modulus in one list
// alone would exchange the two values unnoticed, since both are floats. The entries have no outer
// braces, so further arguments can follow them, as MatReinforcementEc2 does with bar_surface.
#define FENNICK_MATERIAL_ARGS                                                                      \
    {nullptr, value_of("id_")}, {nullptr, value_of("name")}, {nullptr, value_of("e_modulus")},     \
        {nullptr, value_of("g_modulus")}, {nullptr, value_of("poisson")},                          \
        {nullptr, value_of("unit_mass")}, {nullptr, value_of("specific_heat")},                    \
        {nullptr, value_of("thermal_expansion")}, {nullptr, value_of("thermal_conductivity")},     \
        {nullptr, value_of("is_default")}, {nullptr, value_of("order_in_code")}, {                 \
        nullptr, value_of("thermal_state")                                                         \
    }

// The id goes up to _OpenElementId through id_call, and the other eleven parameters are stored
// here. Subclasses forward all twelve and don't store them again.
constexpr Constructor material_init{
    .params = {FENNICK_MATERIAL_PARAMS},
    .steps = {id_call, store("_name", value_of("name")), store("_e_modulus", value_of("e_modulus")),
              store("_g_modulus", value_of("g_modulus")), store("_poisson", value_of("poisson")),
              store("_unit_mass", value_of("unit_mass")),
              store("_specific_heat", value_of("specific_heat")),
              store("_thermal_expansion", value_of("thermal_expansion")),
              store("_thermal_conductivity", value_of("thermal_conductivity")),
              store("_is_default", value_of("is_default")),
              store("_order_in_code", value_of("order_in_code")),
              store("_thermal_state", value_of("thermal_state"))},
    .abstract = true,
};
// Eleven keys, one for each store above. The id isn't among them because it comes from the base
// serializer, which the BaseFirst frame puts ahead of these. Subclasses build on this table in the
// same way, so a key added here shows up in the output of both reinforcement and concrete.
constexpr Serializer material_wire{.frame = Serializer::Frame::BaseFirst,
                                   .keys = {{"name", "_name"},
                                            {"e_modulus", "_e_modulus"},
                                            {"g_modulus", "_g_modulus"},
                                            {"poisson", "_poisson"},
                                            {"unit_mass", "_unit_mass"},
                                            {"specific_heat", "_specific_heat"},
                                            {"thermal_expansion", "_thermal_expansion"},
                                            {"thermal_conductivity", "_thermal_conductivity"},
                                            {"is_default", "_is_default"},
                                            {"order_in_code", "_order_in_code"},
                                            {"thermal_state", "_thermal_state"}}};
// The record needs ThermalState to be bound already, as the constructor names it in an annotation.
// bind_project does that before bind_materials runs.
constexpr RecordTable material{
    .name = "_Material",
    .bases = {"_OpenElementId", "ABC"},
    .doc = " Abstract base class of all materials. ",
    .init = &material_init,
    .members = {serializer("_serialize", material_wire)},
};

// Forwards the twelve common values by position and keeps only bar_surface. The new parameter
// stands after the common block, so the forwarded arguments still line up with _Material.
constexpr Constructor mat_reinforcement_init{
    .params = {FENNICK_MATERIAL_PARAMS, arg("bar_surface", Ann::expr("BarSurface"))},
    .steps = {{.kind = Step::Kind::Base, .base_arguments = {FENNICK_MATERIAL_ARGS}},
              store("_bar_surface", value_of("bar_surface"))},
    .abstract = true,
};
// Lists just the key this level adds; the id and the common material keys come from the levels
// below it in the chain.
constexpr Serializer mat_reinforcement_wire{.frame = Serializer::Frame::BaseFirst,
                                            .keys = {{"bar_surface", "_bar_surface"}}};
// Stands between _Material and the Ec2 class so that bar_surface is stored and written in one
// place for any reinforcement derived from it.
constexpr RecordTable mat_reinforcement{
    .name = "MatReinforcement",
    .bases = {"_Material", "ABC"},
    .doc = " Abstract base class of all material reinforcements. ",
    .init = &mat_reinforcement_init,
    .members = {serializer("_serialize", mat_reinforcement_wire)},
};

// Takes 21 values besides self: the twelve common ones, bar_surface, and eight of its own. The
// first thirteen go to MatReinforcement, with bar_surface in the thirteenth place where that
// constructor expects it. ftk is stored as given and isn't computed from fyk and ftk_by_fyk.
// class_ ends in an underscore because class is a Python keyword.
constexpr Constructor mat_reinforcement_ec2_init{
    .params = {FENNICK_MATERIAL_PARAMS, arg("bar_surface", Ann::expr("BarSurface")),
               arg("fyk", Ann::float_()), arg("ftk_by_fyk", Ann::float_()),
               arg("epsuk", Ann::float_()), arg("ftk", Ann::float_()),
               arg("class_", Ann::expr("ReinfClass")), arg("type_", Ann::expr("ReinfType")),
               arg("fabrication", Ann::expr("ReinfFabrication")),
               arg("diagram_type", Ann::expr("ReinfDiagramType"))},
    .steps = {{.kind = Step::Kind::Base,
               .base_arguments = {FENNICK_MATERIAL_ARGS, {nullptr, value_of("bar_surface")}}},
              store("_fyk", value_of("fyk")),
              store("_ftk_by_fyk", value_of("ftk_by_fyk")),
              store("_epsuk", value_of("epsuk")),
              store("_ftk", value_of("ftk")),
              store("_class", value_of("class_")),
              store("_type", value_of("type_")),
              store("_fabrication", value_of("fabrication")),
              store("_diagram_type", value_of("diagram_type"))},
    .doc = FENNICK_CREATE_DOC("create_matreinforcement_ec2"),
};
// The trailing underscore of class_ and type_ is gone at this point: class_ is stored as _class
// and written as "class". Through the base frames the full output has 21 keys: id, eleven from
// _Material, bar_surface, and these eight.
constexpr Serializer mat_reinforcement_ec2_wire{.frame = Serializer::Frame::BaseFirst,
                                                .keys = {{"fyk", "_fyk"},
                                                         {"ftk_by_fyk", "_ftk_by_fyk"},
                                                         {"epsuk", "_epsuk"},
                                                         {"ftk", "_ftk"},
                                                         {"class", "_class"},
                                                         {"type", "_type"},
                                                         {"fabrication", "_fabrication"},
                                                         {"diagram_type", "_diagram_type"}}};
// A concrete class: its own constructor replaces the abstract one of MatReinforcement, and the
// base call inside still runs the whole chain up to _OpenElementId.
constexpr RecordTable mat_reinforcement_ec2{
    .name = "MatReinforcementEc2",
    .bases = {"MatReinforcement"},
    .init = &mat_reinforcement_ec2_init,
    .members = {serializer("_serialize", mat_reinforcement_ec2_wire)},
};

// Adds no parameter and no attribute; it only hands the twelve common values on to _Material. It
// still has to exist because MatConcreteEc2 addresses its base call to this level.
constexpr Constructor mat_concrete_init{
    .params = {FENNICK_MATERIAL_PARAMS},
    .steps = {{.kind = Step::Kind::Base, .base_arguments = {FENNICK_MATERIAL_ARGS}}},
    .abstract = true,
};
// Declares no serializer, so the one of _Material is inherited and MatConcreteEc2 extends that
// directly.
constexpr RecordTable mat_concrete{
    .name = "MatConcrete",
    .bases = {"_Material", "ABC"},
    .doc = " Abstract base class of all concrete materials. ",
    .init = &mat_concrete_init,
};

// All twelve values are required floats passed by position, so exchanging two of them raises no
// error. Names keep their capitals, as in E_cm stored under _E_cm, which the key table below
// relies on. The values are stored as given, with no check that they fit together.
constexpr Constructor dependent_params_init{
    .params = {self_(), arg("E_cm", Ann::float_()), arg("eps_c1", Ann::float_()),
               arg("eps_c2", Ann::float_()), arg("eps_c3", Ann::float_()),
               arg("eps_cu1", Ann::float_()), arg("eps_cu2", Ann::float_()),
               arg("eps_cu3", Ann::float_()), arg("F_ctm", Ann::float_()),
               arg("F_ctk_0_05", Ann::float_()), arg("F_ctk_0_95", Ann::float_()),
               arg("n_factor", Ann::float_()), arg("F_cm", Ann::float_())},
    .steps = {base_call, store("_E_cm", value_of("E_cm")), store("_eps_c1", value_of("eps_c1")),
              store("_eps_c2", value_of("eps_c2")), store("_eps_c3", value_of("eps_c3")),
              store("_eps_cu1", value_of("eps_cu1")), store("_eps_cu2", value_of("eps_cu2")),
              store("_eps_cu3", value_of("eps_cu3")), store("_F_ctm", value_of("F_ctm")),
              store("_F_ctk_0_05", value_of("F_ctk_0_05")),
              store("_F_ctk_0_95", value_of("F_ctk_0_95")),
              store("_n_factor", value_of("n_factor")), store("_F_cm", value_of("F_cm"))},
    .doc = "Collection of all MatConcreteEc2 dependent parameters.\n\n"
           "        :param E_cm: secant modulus of elasticity of concrete [MPa]\n"
           "        :param eps_c1: compressive strain in the concrete εc1 [-]\n"
           "        :param eps_c2: compressive strain in the concrete εc2 [-]\n"
           "        :param eps_c3: compressive strain in the concrete εc3 [-]\n"
           "        :param eps_cu1: ultimate compressive strain in the concrete εcu1 [-]\n"
           "        :param eps_cu2: ultimate compressive strain in the concrete εcu2 [-]\n"
           "        :param eps_cu3: ultimate compressive strain in the concrete εcu3 [-]\n"
           "        :param F_ctm: mean value of axial tensile strength of concrete [MPa]\n"
           "        :param F_ctk_0_05: characteristic axial tensile strength of concrete, 5% "
           "quantile [MPa]\n"
           "        :param F_ctk_0_95: characteristic axial tensile strength of concrete, 95% "
           "quantile [MPa]\n"
           "        :param n_factor: exponent n of the parabolic part of the stress-strain "
           "diagram [-]\n"
           "        :param F_cm: mean value of concrete cylinder compressive strength [MPa]\n"
           "        ",
};
// The written keys follow a different spelling from the attributes, so they can't be derived by
// dropping the underscore: _E_cm becomes "Ecm", _eps_cu1 becomes "Epscu1" and _n_factor becomes
// "NFactor", yet _F_ctk_0_05 keeps its inner underscores as "Fctk_0_05". A new entry needs its key
// spelled out by hand.
constexpr Serializer dependent_params_wire{.keys = {{"Ecm", "_E_cm"},
                                                    {"Epsc1", "_eps_c1"},
                                                    {"Epsc2", "_eps_c2"},
                                                    {"Epsc3", "_eps_c3"},
                                                    {"Epscu1", "_eps_cu1"},
                                                    {"Epscu2", "_eps_cu2"},
                                                    {"Epscu3", "_eps_cu3"},
                                                    {"Fctm", "_F_ctm"},
                                                    {"Fctk_0_05", "_F_ctk_0_05"},
                                                    {"Fctk_0_95", "_F_ctk_0_95"},
                                                    {"NFactor", "_n_factor"},
                                                    {"Fcm", "_F_cm"}}};
// Has no id of its own; an instance is passed to MatConcreteEc2 as dep_params.
constexpr RecordTable dependent_params{
    .name = "ConcDependentParams",
    .bases = {"_OpenObject"},
    .init = &dependent_params_init,
    .members = {serializer("_serialize", dependent_params_wire)},
};

// dep_params is the only parameter with a default and has to stay last, since Python doesn't allow
// a positional parameter without a default after one that has it. When it is left out, _dep_params
// is None; nothing in these steps computes the values from fck.
constexpr Constructor mat_concrete_ec2_init{
    .params = {FENNICK_MATERIAL_PARAMS, arg("fck", Ann::float_()),
               arg("stone_diameter", Ann::float_()),
               arg("cement_class", Ann::expr("ConcCementClass")),
               arg("aggregate_type", Ann::expr("ConcAggregateType")),
               arg("diagram_type", Ann::expr("ConcDiagramType")), arg("silica_fume", Ann::bool_()),
               arg("plain_concrete_diagram", Ann::bool_()),
               arg("dep_params", Ann::expr("ConcDependentParams")).def_none()},
    .steps = {{.kind = Step::Kind::Base, .base_arguments = {FENNICK_MATERIAL_ARGS}},
              store("_fck", value_of("fck")),
              store("_stone_diameter", value_of("stone_diameter")),
              store("_cement_class", value_of("cement_class")),
              store("_aggregate_type", value_of("aggregate_type")),
              store("_diagram_type", value_of("diagram_type")),
              store("_silica_fume", value_of("silica_fume")),
              store("_plain_concrete_diagram", value_of("plain_concrete_diagram")),
              store("_dep_params", value_of("dep_params"))},
    .doc = FENNICK_CREATE_DOC("create_matconcrete_ec2"),
};
// These eight keys follow the id and the eleven common ones, which makes 20 in all. diagram_type
// is also a key of MatReinforcementEc2, but there it holds a ReinfDiagramType and here a
// ConcDiagramType.
constexpr Serializer mat_concrete_ec2_wire{
    .frame = Serializer::Frame::BaseFirst,
    .keys = {{"fck", "_fck"},
             {"stone_diameter", "_stone_diameter"},
             {"cement_class", "_cement_class"},
             {"aggregate_type", "_aggregate_type"},
             {"diagram_type", "_diagram_type"},
             {"silica_fume", "_silica_fume"},
             {"plain_concrete_diagram", "_plain_concrete_diagram"},
             {"dep_params", "_dep_params"}}};
// The nearest inherited serializer is that of _Material, two levels up, because MatConcrete has
// none.
constexpr RecordTable mat_concrete_ec2{
    .name = "MatConcreteEc2",
    .bases = {"MatConcrete"},
    .init = &mat_concrete_ec2_init,
    .members = {serializer("_serialize", mat_concrete_ec2_wire)},
};

} // namespace

// Has to run before bind_project and bind_materials, whose tables refer to _OpenObject and
// _OpenElementId by name. ABC must already be imported, which the module body does first. None of
// these three derives from another, so their order among themselves is free.
void bind_bases(Module& m) {
    for (const RecordTable* t : {&open_object, &element_id, &reference})
        make_record(m, *t);
}

// Binds each enumeration ahead of the class that mentions it: the national annex before
// ProjectData, the next three enumerations before CodeSettings. Keep that order when adding a
// class, and call this before bind_materials, which needs ThermalState.
void bind_project(Module& m) {
    bind_national_annex(m);
    make_record(m, project_data);
    bind_enum(m, evaluation_interaction_diagram);
    bind_enum(m, no_resistance_concrete_tension_1d);
    bind_enum(m, type_sls_calculation);
    // CheckMember comes before CheckMember1D because it is its base.
    for (const RecordTable* t : {&code_settings, &check_member, &check_member_1d})
        make_record(m, *t);
    // ThermalState uses ThermalStateType.NONE as a default value, not just as an annotation, so
    // the enumeration must be there first.
    bind_enum(m, thermal_state_type);
    make_record(m, thermal_state);
}

// Works down the class tree from _Material, first through reinforcement and then concrete, with
// the enumerations of each branch bound just before the classes that use them.
void bind_materials(Module& m) {
    make_record(m, material);
    // MatReinforcement needs BarSurface; the other four are used by MatReinforcementEc2. All five
    // are in place before either class is made.
    for (const Enumeration* e :
         {&reinf_class, &reinf_type, &bar_surface, &reinf_diagram_type, &reinf_fabrication})
        bind_enum(m, *e);
    // The abstract class goes first, as MatReinforcementEc2 names it as its base.
    make_record(m, mat_reinforcement);
    make_record(m, mat_reinforcement_ec2);
    // The three enumerations appear in the annotations of the MatConcreteEc2 constructor, so they
    // precede the concrete classes.
    for (const Enumeration* e : {&conc_diagram_type, &conc_aggregate_type, &conc_cement_class})
        bind_enum(m, *e);
    // MatConcreteEc2 comes last because it depends on both others: MatConcrete is its base, and
    // ConcDependentParams is the type of its dep_params argument.
    for (const RecordTable* t : {&mat_concrete, &dependent_params, &mat_concrete_ec2})
        make_record(m, *t);
}

} // namespace tarnel::fennick_objects
