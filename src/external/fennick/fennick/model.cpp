// _Model and its builders, _EnumEncoder, and OpenModel, which offers the builders by public name.
#include "fennick.h"

namespace tarnel::fennick {

namespace names {
// The names of the model's attributes here must stay the same text as the store steps in
// model_init, because the builders find their registries by attribute lookup. Two identifiers
// differ from their text by a leading underscore: MATERIAL_NAMES stands for "_MATERIAL_NAMES" and
// ReferenceElement for "_ReferenceElement".
Name _attribute_list{"_attribute_list"}, _cross_section_list{"_cross_section_list"},
    _mat_concrete_list{"_mat_concrete_list"}, _mat_reinforcement_list{"_mat_reinforcement_list"},
    append{"append"}, CheckMember{"CheckMember"}, ConcreteMemberDataEc2{"ConcreteMemberDataEc2"},
    CrossSection{"CrossSection"}, CrossSectionParameter{"CrossSectionParameter"}, fck{"fck"},
    id{"id"}, MatConcrete{"MatConcrete"}, MatConcreteEc2{"MatConcreteEc2"},
    MATERIAL_NAMES{"_MATERIAL_NAMES"}, MatReinforcementEc2{"MatReinforcementEc2"}, name{"name"},
    ReferenceElement{"_ReferenceElement"}, ReinforcedCrossSection{"ReinforcedCrossSection"},
    ThermalState{"ThermalState"};
} // namespace names

namespace {

// The list self.<registry>, read once, and the identifier of its next object: its length + 1.
struct Target {
    // Both are owning references, so the list stays alive while the builder constructs the object,
    // even if the model's attribute is rebound in the meantime. The id is already a Python int,
    // ready to be passed to a constructor.
    nb::object list, id;
};
// Starts a hand-written builder that registers its object under an id; append_to with the same
// list ends it. Nothing is reserved in between: two calls without an append give the same id.
Target target(nb::handle self, Name& registry) {
    nb::object list = getattr(self, registry);
    // Ids start at 1 and follow the length: an empty registry gives 1, one with three objects
    // gives 4. They stay unique only while objects are appended and none is removed, since a
    // shorter list would give a used id again. Each registry counts on its own, so a material and
    // a section may both have id 1.
    nb::object id = checked(PyLong_FromSsize_t(length(list) + 1));
    return {std::move(list), std::move(id)};
}

// `given` when it is a non-empty text, else "".
nb::object name_or_empty(nb::handle given) {
    // The test is Python truth, so None and "" both end as a new empty str, and a given text is
    // returned as the same object with a reference of its own.
    return truth(given) ? nb::borrow(given) : nb::str("");
}

// _ReferenceElement(obj.id, type_name)
nb::object link(const Call& c, nb::handle obj, Name& type_name) {
    // The link carries only the id and a type name, not the object itself, so obj must already
    // have its id when the link is made. An object without an id attribute fails here, before
    // anything is registered.
    nb::object id = getattr(obj, names::id);
    // type_name is the text the caller chooses, not the class of obj: a CheckMember1D is linked as
    // "CheckMember", and either kind of cross section as "CrossSection".
    return construct(c.global(names::ReferenceElement), {id, type_name});
}

nb::object converted(nb::handle modulus) {
    return make_float(float_value(modulus) * 1000000.0);
}

// table[grade][key]
nb::object table_value(const Call& c, Name& table, nb::handle grade, Name& key) {
    // The outer lookup is by the grade object itself, so it must be a key of the table. Callers
    // come here only for a value that was not given, so a grade without a row matters only once a
    // default is needed.
    return get_item(get_item(c.global(table), grade), key);
}

// Materials -------------------------------------------------------------------------------------

// self, base_material, name, e_modulus, g_modulus, poisson, unit_mass, specific_heat,
// thermal_expansion, thermal_conductivity, is_default, order_in_code, thermal_state, fck_28,
// stone_diameter, cement_class, aggregate_type, diagram_type, silica_fume,
// plain_concrete_diagram, dep_params
nb::object create_matconcrete(Call& c) {
    // The indices into c follow the parameter order of FENNICK_CONCRETE_PARAMS, with self at 0; a
    // parameter inserted there shifts each later index here. The grade serves only for the lookups
    // below and is not passed to the constructor.
    nb::handle self = c.self(), grade = c[1];
    auto [list, id] = target(self, names::_mat_concrete_list);
    // An empty name counts as not given and takes the grade's name, unlike a cross section's name,
    // which stays empty.
    nb::object name =
        truth(c[2]) ? nb::borrow(c[2]) : table_value(c, names::MATERIAL_NAMES, grade, names::name);
    // A given strength wins over the grade's, and both are scaled by the same factor: 30 gives
    // 30000000.0. The choice is by truth, so 0 is taken as not given and falls back to the table
    // as None does.
    nb::object fck =
        multiply_by(truth(c[13]) ? nb::borrow(c[13])
                                 : table_value(c, names::MATERIAL_PROPERTIES, grade, names::fck),
                    1000000.0);
    // A new ThermalState is made for each material without one, so such materials do not share a
    // state; a state that is given is handed on as the same object.
    nb::object thermal =
        truth(c[12]) ? nb::borrow(c[12]) : construct(c.global(names::ThermalState), {});
    // The arguments go by position, so their order has to be that of the class's own parameters.
    // It is the order of the call with id put in front, the grade left out, and the name, both
    // moduli, thermal state and strength replaced by the values computed above.
    nb::object material =
        construct(c.global(names::MatConcreteEc2),
                  {id,    name,  converted(c[3]), converted(c[4]), c[5],    c[6], c[7],
                   c[8],  c[9],  c[10],           c[11],           thermal, fck,  c[14],
                   c[15], c[16], c[17],           c[18],           c[19],   c[20]});
    // Registration comes last, so a failure in a lookup or in the constructor leaves the list as
    // it was and the id free for the next material.
    return append_to(list, material);
}

// self, base_material, name, e_modulus, g_modulus, poisson, unit_mass, specific_heat,
// thermal_expansion, thermal_conductivity, is_default, order_in_code, thermal_state, bar_surface,
// fyk, ftk_by_fyk, epsuk, ftk, class_, type_, fabrication, diagram_type
nb::object create_matreinforcement(Call& c) {
    // The indices follow FENNICK_REINFORCEMENT_PARAMS. Up to index 12 they agree with those of the
    // concrete builder, as both lists share the common parameters; from 13 on they differ.
    nb::handle self = c.self(), grade = c[1];
    // Reinforcement has a registry of its own, so its ids count separately from those of the
    // concrete materials.
    auto [list, id] = target(self, names::_mat_reinforcement_list);
    nb::object name =
        truth(c[2]) ? nb::borrow(c[2]) : table_value(c, names::MATERIAL_NAMES, grade, names::name);
    nb::object thermal =
        truth(c[12]) ? nb::borrow(c[12]) : construct(c.global(names::ThermalState), {});
    // Reads one property of the grade on demand. Each use below sits behind a test of the given
    // value, so a call that gives all four strength values never touches the property table.
    auto row = [&](Name& key) { return table_value(c, names::MATERIAL_PROPERTIES, grade, key); };
    // Strengths go from MPa to Pa, given or from the table: 500 becomes 500000000.0. As with the
    // other optional numbers here, 0 counts as not given.
    nb::object fyk = multiply_by(truth(c[14]) ? nb::borrow(c[14]) : row(names::fyk), 1000000.0);
    // The ratio has no unit and is passed on unscaled. It is stored beside ftk and does not enter
    // the calculation of ftk below.
    nb::object ratio = truth(c[15]) ? nb::borrow(c[15]) : row(names::ftk_by_fyk);
    nb::object ftk;
    // A given tensile strength is only scaled. Otherwise it comes from the grade's own row, so
    // giving fyk or ftk_by_fyk alone changes those two arguments but leaves ftk at the grade's
    // value.
    if (truth(c[17])) {
        ftk = multiply_by(c[17], 1000000.0);
    } else {
        // Held in a local so that fyk is looked up before the ratio; as two arguments of one call,
        // C++ would leave the order of the lookups open.
        nb::object base_fyk = row(names::fyk);
        // The product is taken in MPa and scaled afterwards: a row with fyk 500 and ratio 1.08
        // gives 540 MPa, that is about 5.4e8 Pa.
        ftk = multiply_by(multiply(base_fyk, row(names::ftk_by_fyk)), 1000000.0);
    }
    // The strain is given in units of 1e-4 and stored as a plain ratio: 500 becomes 0.05. The
    // table's values go through the same factor, so they must be in that unit too.
    nb::object epsuk = multiply_by(truth(c[16]) ? nb::borrow(c[16]) : row(names::epsuk), 0.0001);
    // Positional again, and the order is not quite that of the call: ftk follows epsuk as in the
    // parameters, but the class, type, fabrication and diagram settings close the list unchanged.
    // The name, moduli, thermal state and strengths are the computed values, not the raw
    // arguments.
    nb::object material =
        construct(c.global(names::MatReinforcementEc2),
                  {id,   name,  converted(c[3]), converted(c[4]), c[5],  c[6], c[7],  c[8],
                   c[9], c[10], c[11],           thermal,         c[13], fyk,  ratio, epsuk,
                   ftk,  c[18], c[19],           c[20],           c[21]});
    // As for concrete, the object enters the registry only once it is fully built, and the caller
    // receives the very object that the list holds.
    return append_to(list, material);
}

// Sections, members and member data -------------------------------------------------------------

// The build arguments the creation rows compute: a false name given as "", and the references
// to the objects given.
nb::object component_name(Call& c) {
    // Index 1 is the name because create_cross_section_component takes nothing but self before it.
    // It is used in place of the default naming, so that a section without a name gets "" and not
    // a prefix with a number.
    return name_or_empty(c[1]);
}
// Serves create_reinforced_cross_section, whose first argument after self is the cross section.
// The index is tied to that parameter order.
nb::object cross_section_link(Call& c) {
    return link(c, c[1], names::CrossSection);
}
// Serves add_check_section, where the check member is argument 1 and the reinforced section
// argument 2; swapping the two parameters would mean swapping the indices in these two functions
// as well.
nb::object check_member_link(Call& c) {
    return link(c, c[1], names::CheckMember);
}
// The reinforced section has its own registry and its own type name, so its id is meaningful only
// together with "ReinforcedCrossSection": a plain cross section may have the same number.
nb::object reinf_section_link(Call& c) {
    return link(c, c[2], names::ReinforcedCrossSection);
}

// Shares its registry with create_cross_section_parameter, so both kinds of section are numbered
// in one sequence and a "CrossSection" link needs no more than the id to tell them apart.
constexpr Creation create_cross_section_component{
    .cls = "CrossSectionComponent",
    .registry = "_cross_section_list",
    .params = {self_(), arg("name", Ann::str()).def_none()},
    .naming = Creation::Naming::None,
    .build = {{nullptr, the_id()}, {nullptr, computed(component_name)}},
    .ret = Ann::expr("CrossSectionComponent"),
};

// self, cross_section_type, material, name, parameters
nb::object create_cross_section_parameter(Call& c) {
    // Argument 4 is the dict of further keywords, which holds the dimensions of the section type.
    // They are passed on by name without being checked here, so it is up to the class to accept or
    // refuse them.
    nb::handle self = c.self();
    // The same list as that of the component sections: after one component section, the first
    // parameter section gets id 2.
    auto [list, id] = target(self, names::_cross_section_list);
    nb::object name = name_or_empty(c[3]);
    // The section refers to its material by id instead of holding it, so the material has to come
    // from this model's concrete registry for the reference to mean the right one.
    nb::object material = link(c, c[2], names::MatConcrete);
    // c[4] is the call's own new dict of the further keywords; the class binds its own copy.
    nb::object section = call_star(c.global(names::CrossSectionParameter),
                                   nb::make_tuple(id, name, c[1], material), c[4]);
    // The id was taken from this same list object before the constructor ran, so the section lands
    // at position id - 1.
    return append_to(list, section);
}

// The default name joins the prefix and the id, so the first section without a name is "R1" and
// the second "R2". The cross section goes in as a reference made by cross_section_link.
constexpr Creation create_reinforced_cross_section{
    .cls = "ReinforcedCrossSection",
    .registry = "_reinforced_cross_section_list",
    .params = {self_(), arg("cross_section", Ann::expr("CrossSection")),
               arg("name", Ann::str()).def_none()},
    .naming = Creation::Naming::DefaultPrefix,
    .prefix = "R",
    .build = {{nullptr, the_id()}, {nullptr, the_name()}, {nullptr, computed(cross_section_link)}},
    .ret = Ann::expr("ReinforcedCrossSection"),
};

// The blank in the prefix is part of the name: the first member is "M 1", whereas sections get
// "R1" and "S1" without one.
constexpr Creation create_check_member1d{
    .cls = "CheckMember1D",
    .registry = "_check_member_list",
    .params = {self_(), arg("name", Ann::str()).def_none()},
    .naming = Creation::Naming::DefaultPrefix,
    .prefix = "M ",
    .build = {{nullptr, the_id()}, {nullptr, the_name()}},
    .ret = Ann::expr("CheckMember1D"),
};

// The name is taken from the parameter called description, hence name_param; without a description
// the first section is called "S1". The object made is a StandardCheckSection, while the
// annotation promises only the wider CheckSection.
constexpr Creation add_check_section{
    .cls = "StandardCheckSection",
    .registry = "_check_section_list",
    .params = {self_(), arg("check_member", Ann::expr("CheckMember")),
               arg("reinf_section", Ann::expr("ReinforcedCrossSection")),
               arg("description", Ann::str()).def_none()},
    .naming = Creation::Naming::DefaultPrefix,
    .prefix = "S",
    .name_param = "description",
    .build = {{nullptr, the_id()},
              {nullptr, the_name()},
              {nullptr, computed(check_member_link)},
              {nullptr, computed(reinf_section_link)}},
    .ret = Ann::expr("CheckSection"),
};

// self, member, member_type, two_way_slab_type, calculation_setup, coeff_kx_for_wmax,
// exposure_class_data, creep_coefficient, relative_humidity
nb::object add_member_data_ec2(Call& c) {
    // The member is given by reference, so it must have its id already. The data itself gets no
    // id: it is tied to its member only through this link.
    nb::object member = link(c, c[1], names::CheckMember);
    // Arguments 2 to 8 go on unchanged, None included, so a default for an option left out is the
    // business of the class and not of this builder.
    nb::object data = construct(c.global(names::ConcreteMemberDataEc2),
                                {member, c[2], c[3], c[4], c[5], c[6], c[7], c[8]});
    // The attribute list is read only after the data is built, as no id has to be derived from its
    // length. Calling twice for one member appends two entries; nothing here looks for an earlier
    // one.
    append_to(getattr(c.self(), names::_attribute_list), data);
    return nb::none();
}

// The parameters of the material builders after base_material and name; `kw` makes them
// keyword-only (the public methods of OpenModel).
#define FENNICK_MATERIAL_COMMON(P, e, g, mass)                                                     \
    P("e_modulus", Ann::float_()).def(e), P("g_modulus", Ann::float_()).def(g),                    \
        P("poisson", Ann::float_()).def(0.2), P("unit_mass", Ann::float_()).def(mass),             \
        P("specific_heat", Ann::float_()).def(0.6),                                                \
        P("thermal_expansion", Ann::float_()).def(1e-05),                                          \
        P("thermal_conductivity", Ann::float_()).def(45.0),                                        \
        P("is_default", Ann::bool_()).def(false), P("order_in_code", Ann::int_()).def(1),          \
        P("thermal_state", Ann::expr("ThermalState")).def_none()
// P is arg for the private builder and kwonly for the public method. Either way each parameter
// keeps its position, which create_matconcrete relies on for its indices and forward for its
// positional call. The three numbers are the default moduli in MPa and the unit mass in kg/m3.
#define FENNICK_CONCRETE_PARAMS(P)                                                                 \
    self_(), arg("base_material", Ann::expr("ConcreteMaterial")),                                  \
        arg("name", Ann::str()).def_none(), FENNICK_MATERIAL_COMMON(P, 32800.0, 13667.0, 2500.0),  \
        P("fck_28", Ann::float_()).def_none(), P("stone_diameter", Ann::float_()).def(0.016),      \
        P("cement_class", Ann::expr("ConcCementClass")).def_expr("ConcCementClass.R"),             \
        P("aggregate_type", Ann::expr("ConcAggregateType"))                                        \
            .def_expr("ConcAggregateType.QUARTZITE"),                                              \
        P("diagram_type", Ann::expr("ConcDiagramType")).def_expr("ConcDiagramType.PARABOLIC"),     \
        P("silica_fume", Ann::bool_()).def(false),                                                 \
        P("plain_concrete_diagram", Ann::bool_()).def(false),                                      \
        P("dep_params", Ann::expr("ConcDependentParams")).def_none()
// The four strength values default to None so that create_matreinforcement can tell a value left
// out from one given and take the grade's instead. The moduli and the unit mass have fixed
// defaults that do not depend on the grade.
#define FENNICK_REINFORCEMENT_PARAMS(P)                                                            \
    self_(), arg("base_material", Ann::expr("ReinforcementMaterial")),                             \
        arg("name", Ann::str()).def_none(), FENNICK_MATERIAL_COMMON(P, 200000.0, 83333.0, 7850.0), \
        P("bar_surface", Ann::expr("BarSurface")).def_expr("BarSurface.RIBBED"),                   \
        P("fyk", Ann::float_()).def_none(), P("ftk_by_fyk", Ann::float_()).def_none(),             \
        P("epsuk", Ann::float_()).def_none(), P("ftk", Ann::float_()).def_none(),                  \
        P("class_", Ann::expr("ReinfClass")).def_expr("ReinfClass.B"),                             \
        P("type_", Ann::expr("ReinfType")).def_expr("ReinfType.BARS"),                             \
        P("fabrication", Ann::expr("ReinfFabrication")).def_expr("ReinfFabrication.HOT_ROLLED"),   \
        P("diagram_type", Ann::expr("ReinfDiagramType"))                                           \
            .def_expr("ReinfDiagramType.BILINEAR_INCLINED")

// Each model gets new lists of its own, so ids start again at 1 for every instance. The builders
// read these attributes without a fallback, so a subclass has to run this constructor before it
// calls any of them.
constexpr Constructor model_init{
    .params = {self_(), arg("project_data", Ann::expr("ProjectData")).def_none(),
               arg("code_settings", Ann::expr("CodeSettings")).def_none()},
    .steps = {store("_mat_concrete_list", new_list()), store("_mat_reinforcement_list", new_list()),
              store("_cross_section_list", new_list()),
              store("_reinforced_cross_section_list", new_list()),
              store("_check_member_list", new_list()), store("_check_section_list", new_list()),
              store("_attribute_list", new_list()),
              store("_project_data", truthy_or_new("project_data", "ProjectData")),
              store("_code_settings", truthy_or_new("code_settings", "CodeSettings"))},
};

// The builders are bound under private names, with their options open to positional use, since
// forward passes its arguments by position. For the hand-written methods the parameter order is
// also the meaning of the indices into c, so the two have to change together.
constexpr RecordTable model{
    .name = "_Model",
    .init = &model_init,
    .members =
        {stored_property("project_data", "_project_data", Ann::expr("ProjectData")),
         stored_property("code_settings", "_code_settings", Ann::expr("CodeSettings")),
         {.kind = Member::Kind::Method,
          .name = "_create_matconcrete_ec2",
          .impl = create_matconcrete,
          .params = {FENNICK_CONCRETE_PARAMS(arg)},
          .ret = Ann::expr("MatConcreteEc2")},
         {.kind = Member::Kind::Method,
          .name = "_create_matreinforcement_ec2",
          .impl = create_matreinforcement,
          .params = {FENNICK_REINFORCEMENT_PARAMS(arg)},
          .ret = Ann::expr("MatReinforcementEc2")},
         creation("_create_cross_section_component", create_cross_section_component),
         {.kind = Member::Kind::Method,
          .name = "_create_cross_section_parameter",
          .impl = create_cross_section_parameter,
          .params = {self_(), arg("cross_section_type", Ann::expr("CrossSectionType")),
                     arg("material", Ann::expr("MatConcrete")), arg("name", Ann::str()).def_none(),
                     starstar("parameters", Ann::expr("Any"))},
          .ret = Ann::expr("CrossSectionParameter")},
         creation("_create_reinforced_cross_section", create_reinforced_cross_section),
         creation("_create_check_member1d", create_check_member1d),
         creation("_add_check_section", add_check_section),
         {.kind = Member::Kind::Method,
          .name = "_add_member_data_ec2",
          .impl = add_member_data_ec2,
          .params = {self_(), arg("member", Ann::expr("CheckMember")),
                     arg("member_type", Ann::expr("MemberType")),
                     arg("two_way_slab_type", Ann::expr("TwoWaySlabType")),
                     arg("calculation_setup", Ann::expr("CalculationSetup")).def_none(),
                     arg("coeff_kx_for_wmax", Ann::float_()).def_none(),
                     arg("exposure_class_data", Ann::expr("ExposureClassesDataEc2")).def_none(),
                     arg("creep_coefficient", Ann::float_()).def_none(),
                     arg("relative_humidity", Ann::float_()).def_none()},
          .ret = Ann::returns_none()},
         {.kind = Member::Kind::Method,
          .name = "generate_xml_input",
          .impl = generate_xml_input,
          .params = {self_(), kwonly("as_file", Ann::bool_()).def(false)},
          .ret = Ann::expr("Union[BytesIO, File]"),
          .doc = " Generates the input XML file from the model.\n\n"
                 "        Whether the input XML represents a valid model depends on many things, "
                 "for example on\n"
                 "        combinations of parameters. The model gives no guarantee of that: "
                 "validate a model\n"
                 "        thoroughly by hand before using it in an automated way.\n\n"
                 "        :param as_file: return as BytesIO (default) or File\n        "},
         {.kind = Member::Kind::Method,
          .name = "_serialize",
          .impl = serialize,
          .params = {self_()},
          .ret = Ann::dict()}},
};

// OpenModel ---------------------------------------------------------------------------------------

// What a public method of OpenModel calls: self.<target>(*arguments), with the last parameter
// given as **kwargs when `var_keywords`; the result dropped when `drops`.
struct Forward {
    // Looked up by name on the object at each call, not bound to the C++ function, so an override
    // of the private method in a Python subclass takes effect through the public one.
    Name target;
    bool var_keywords = false;
    bool drops = false;
};

// One implementation behind the eight public builders, told apart by the Forward that each table
// row attaches as its native pointer. Defaults are already filled in at this point, so the target
// receives every argument explicitly and its own defaults do not come into play.
nb::object forward(Call& c) {
    // The cast is unchecked: a table row that names forward as its implementation must also set
    // .native to a Forward, or this reads through a wrong pointer.
    auto& f = *static_cast<Forward*>(c.native());
    nb::object target = getattr(c.self(), f.target);
    // n is the end of the ordinary arguments, self counted. For create_cross_section_parameter the
    // call holds five entries, so n is 4, the tuple takes entries 1 to 3, and c[4] is the keyword
    // dict. For create_check_member1d n is 2 and the tuple has one entry.
    const size_t n = c.size() - (f.var_keywords ? 1 : 0);
    // One shorter than n because the target is looked up on the object and brings self with it.
    // Self is always present, so n - 1 does not wrap below zero.
    nb::object args = checked(PyTuple_New(Py_ssize_t(n - 1)));
    // PyTuple_SET_ITEM takes over a reference, while the call keeps its own to each argument,
    // hence the new reference for each slot. No Python code runs until the tuple is full, so the
    // half-filled tuple is never seen.
    for (size_t i = 1; i < n; ++i)
        PyTuple_SET_ITEM(args.ptr(), Py_ssize_t(i - 1), Py_NewRef(c[i].ptr()));
    // Keyword-only options of the public method become positional here, which is why the target
    // has to list the same parameters in the same order. Only the collected keywords are passed on
    // by name.
    nb::object result = f.var_keywords ? call_star(target, args, c[n])
                                       : checked(PyObject_Call(target.ptr(), args.ptr(), nullptr));
    return f.drops ? nb::none() : result;
}

// These need static storage, since the method table keeps their addresses for as long as the
// methods can be called. Only to_parameter unpacks keywords, and only to_member_data drops its
// result.
Forward to_concrete{Name{"_create_matconcrete_ec2"}},
    to_reinforcement{Name{"_create_matreinforcement_ec2"}},
    to_component{Name{"_create_cross_section_component"}},
    to_parameter{Name{"_create_cross_section_parameter"}, true},
    to_reinforced{Name{"_create_reinforced_cross_section"}},
    to_check_member{Name{"_create_check_member1d"}}, to_check_section{Name{"_add_check_section"}},
    to_member_data{Name{"_add_member_data_ec2"}, false, true};

// Both settings are keyword-only here but go to the base constructor by position, so their order
// has to stay that of model_init. The base step also creates the registries, without which no
// builder could run.
constexpr Constructor open_model_init{
    .params = {self_(), kwonly("project_data", Ann::expr("ProjectData")).def_none(),
               kwonly("code_settings", Ann::expr("CodeSettings")).def_none()},
    .steps = {{.kind = Step::Kind::Base,
               .base_arguments = {{nullptr, value_of("project_data")},
                                  {nullptr, value_of("code_settings")}}}},
    .doc = "\n        Model to create a fennick open model object by object.\n\n"
           "        The model gives no guarantee that the input file it produces is valid for "
           "fennick: validity\n"
           "        depends on combinations of parameters that are not tested here. Validate "
           "a model by hand\n"
           "        before using it in an automated way.\n\n"
           "        Usage:\n\n"
           "            1. OpenModel(), optionally with project data and code settings\n"
           "            2. create_matconcrete_ec2, then create_cross_section_parameter or\n"
           "               create_cross_section_component\n"
           "            3. create_reinforced_cross_section, create_matreinforcement_ec2, then "
           "bars and\n"
           "               stirrups on the reinforced cross section\n"
           "            4. create_check_member1d\n"
           "            5. add_check_section, then extremes on it with create_extreme "
           "(LoadingSLS and\n"
           "               LoadingULS from ResultOfInternalForces)\n"
           "            6. add_member_data_ec2 (after add_check_section for the same member)\n"
           "            7. generate_xml_input()\n\n"
           "        :param project_data: project data\n"
           "        :param code_settings: code settings\n        ",
};

// Each row repeats the parameters of the private method that its Forward names, and the two must
// agree in order and number. The defaults that count for a user are those of this table, as
// forward passes them on explicitly: changing one only in the private method has no effect on a
// public call.
constexpr RecordTable open_model{
    .name = "OpenModel",
    .bases = {"_Model"},
    .init = &open_model_init,
    .members =
        {{.kind = Member::Kind::Method,
          .name = "create_matconcrete_ec2",
          .impl = forward,
          .params = {FENNICK_CONCRETE_PARAMS(kwonly)},
          .ret = Ann::expr("MatConcreteEc2"),
          .doc = " Create a concrete material (Eurocode).\n\n"
                 "        :param base_material: base grade\n"
                 "        :param name: name of the material (default: the grade's name)\n"
                 "        :param e_modulus: Young's modulus [MPa]\n"
                 "        :param g_modulus: shear modulus [MPa]\n"
                 "        :param poisson: Poisson's ratio\n"
                 "        :param unit_mass: unit mass [kg/m3]\n"
                 "        :param fck_28: characteristic compressive cylinder strength at 28 days "
                 "[MPa] (default: the grade's)\n"
                 "        :param stone_diameter: aggregate size [m]\n        ",
          .native = &to_concrete},
         {.kind = Member::Kind::Method,
          .name = "create_matreinforcement_ec2",
          .impl = forward,
          .params = {FENNICK_REINFORCEMENT_PARAMS(kwonly)},
          .ret = Ann::expr("MatReinforcementEc2"),
          .doc = " Create a reinforcement material (Eurocode).\n\n"
                 "        :param base_material: base grade\n"
                 "        :param name: name of the material (default: the grade's name)\n"
                 "        :param fyk: characteristic yield strength [MPa] (default: the grade's)\n"
                 "        :param ftk_by_fyk: ratio k = ftk / fyk (default: the grade's)\n"
                 "        :param epsuk: characteristic strain at maximum load [1e-4] (default: "
                 "the grade's)\n"
                 "        :param ftk: characteristic tensile strength [MPa] (default: the "
                 "grade's fyk * k)\n        ",
          .native = &to_reinforcement},
         {.kind = Member::Kind::Method,
          .name = "create_cross_section_component",
          .impl = forward,
          .params = {self_(), arg("name", Ann::str()).def_none()},
          .ret = Ann::expr("CrossSectionComponent"),
          .doc = " Create an empty cross section; add its components with "
                 "`create_component`.\n\n"
                 "        :param name: name of the cross section (default: empty)\n        ",
          .native = &to_component},
         {.kind = Member::Kind::Method,
          .name = "create_cross_section_parameter",
          .impl = forward,
          .params = {self_(), arg("cross_section_type", Ann::expr("CrossSectionType")),
                     arg("material", Ann::expr("MatConcrete")), arg("name", Ann::str()).def_none(),
                     starstar("parameters", Ann::expr("Any"))},
          .ret = Ann::expr("CrossSectionParameter"),
          .doc = " Create a cross section of a section type and its dimensions.\n\n"
                 "        :param cross_section_type: section type\n"
                 "        :param material: material created by `create_matconcrete_ec2`\n"
                 "        :param name: name of the cross section (default: empty)\n"
                 "        :param parameters: the dimensions of the section type:\n\n"
                 "            - O: D\n"
                 "            - RECT: Width, Height\n"
                 "            - TRAPEZOID: H, Bb, Bt\n"
                 "            - IGN: H, Bh, Bs, Ts, Th, Tw\n"
                 "            - IGH: H, Bh, Bs, Ts, Th, Tw, Bfh, Tfh\n"
                 "            - BEAM_SHAPE_I_HAUNCH_CHAMFER: Bbf, Hbf, Hbfh, Bw, H, Htfh, Htf, "
                 "Btf, Bwh\n"
                 "            - TG: Height, Width, TopFlangeWidth, WallWidth\n"
                 "            - TTFH: Height, Width, TopFlangeWidth, WallWidth, TopFlangeHaunch\n"
                 "            - TGREV: Height, Width, TopFlangeWidth, WallWidth\n"
                 "            - TCHAMFER_1: Height, Width, TopFlangeWidth, WallWidth, "
                 "TopFlangeHaunch2, WallHaunch2\n"
                 "            - TCHAMFER_2: Height, Width, TopFlangeWidth, WallWidth, "
                 "TopFlangeHaunch2, WallHaunch1, WallHaunch2\n"
                 "            - TWH: Height, Width, TopFlangeWidth, WallWidth, WallHaunch\n"
                 "            - TTFHREV: Height, Width, TopFlangeWidth, WallWidth, "
                 "TopFlangeHaunch\n"
                 "            - TWHREV: Height, Width, TopFlangeWidth, WallWidth, WallHaunch\n"
                 "        ",
          .native = &to_parameter},
         {.kind = Member::Kind::Method,
          .name = "create_reinforced_cross_section",
          .impl = forward,
          .params = {self_(), arg("cross_section", Ann::expr("CrossSection")),
                     arg("name", Ann::str()).def_none()},
          .ret = Ann::expr("ReinforcedCrossSection"),
          .doc = " Create a reinforced cross section; add bars and stirrups on it.\n\n"
                 "        :param cross_section: cross section created by "
                 "`create_cross_section_parameter` or\n"
                 "            `create_cross_section_component`\n"
                 "        :param name: name of the reinforced cross section (default: R + id)\n"
                 "        ",
          .native = &to_reinforced},
         {.kind = Member::Kind::Method,
          .name = "create_check_member1d",
          .impl = forward,
          .params = {self_(), arg("name", Ann::str()).def_none()},
          .ret = Ann::expr("CheckMember1D"),
          .doc = " Create a one-dimensional check member.\n\n"
                 "        :param name: name of the member (default: 'M ' + id)\n        ",
          .native = &to_check_member},
         {.kind = Member::Kind::Method,
          .name = "add_check_section",
          .impl = forward,
          .params = {self_(), arg("check_member", Ann::expr("CheckMember")),
                     arg("reinf_section", Ann::expr("ReinforcedCrossSection")),
                     arg("description", Ann::str()).def_none()},
          .ret = Ann::expr("CheckSection"),
          .doc = " Add a section check on a check member; add extremes on it with "
                 "`create_extreme`.\n\n"
                 "        :param check_member: check member\n"
                 "        :param reinf_section: reinforced cross section\n"
                 "        :param description: description or name of the check section "
                 "(default: S + id)\n        ",
          .native = &to_check_section},
         {.kind = Member::Kind::Method,
          .name = "add_member_data_ec2",
          .impl = forward,
          .params = {self_(), arg("member", Ann::expr("CheckMember")),
                     arg("member_type", Ann::expr("MemberType")),
                     arg("two_way_slab_type", Ann::expr("TwoWaySlabType")),
                     kwonly("calculation_setup", Ann::expr("CalculationSetup")).def_none(),
                     kwonly("coeff_kx_for_wmax", Ann::float_()).def_none(),
                     kwonly("exposure_class_data", Ann::expr("ExposureClassesDataEc2")).def_none(),
                     kwonly("creep_coefficient", Ann::float_()).def_none(),
                     kwonly("relative_humidity", Ann::float_()).def_none()},
          .ret = Ann::returns_none(),
          .doc = " Add the member data (Eurocode) of a check member.\n\n"
                 "        :param member: check member\n"
                 "        :param member_type: structural type of the member\n"
                 "        :param two_way_slab_type: two-way slab type\n"
                 "        :param calculation_setup: checks to run (default: capacity N-M(-M), "
                 "shear, interaction,\n"
                 "            stress limitation, crack width and detailing)\n"
                 "        :param coeff_kx_for_wmax: coefficient kx for the crack width limit, "
                 "Dutch annex only (default: 1.0)\n"
                 "        :param exposure_class_data: exposure classes (default: no corrosion)\n"
                 "        :param creep_coefficient: final creep coefficient (default: computed)\n"
                 "        :param relative_humidity: relative humidity [%] (default: 65)\n"
                 "        ",
          .native = &to_member_data}},
};

// The class derives from the json module's JSONEncoder, which calls default only for objects that
// it cannot write itself. Overriding that one method therefore leaves plain values to the standard
// encoder.
void bind_encoder(Module& m) {
    // The json module comes from the module state, so that slot has to be filled before bind_model
    // runs.
    nb::handle json = m.state().object(Kept::Json);
    nb::object base = getattr(json, names::JSONEncoder);
    ClassBuilder cls(m, "_EnumEncoder", {base}, " To auto-serialize Enum type. ");
    cls.method(
        {"default", enum_encoder_default, {self_(), arg("o", Ann::expr("Any"))}, Ann::expr("Any")});
    // The class becomes available only here, so its methods have to be added to the builder before
    // this call.
    cls.finish_and_bind();
}

} // namespace

nb::object append_to(nb::handle list, nb::object obj) {
    // PyList_Append would bypass an append overridden in a subclass, so the direct route is for
    // exact lists only. Anything else goes through its own append method, which also admits
    // objects that are not lists. Either way a failed append raises, and obj is not returned.
    if (PyList_CheckExact(list.ptr()))
        checked_status(PyList_Append(list.ptr(), obj.ptr()));
    else
        call_method(list, names::append, {obj});
    return obj;
}

// _Model has to exist before OpenModel, which names it as its base.
void bind_model(Module& m) {
    make_record(m, model);
    bind_encoder(m);
    make_record(m, open_model);
}

} // namespace tarnel::fennick
