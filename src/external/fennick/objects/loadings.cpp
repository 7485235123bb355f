// The loadings and check sections and the concrete member data.
#include "objects.h"

namespace tarnel::fennick_objects {

namespace {

// Loadings --------------------------------------------------------------------------------------

constexpr Param force(const char* name) {
    // An omitted component is stored as 0.0 rather than None, so a caller names only the
    // components that act.
    return arg(name, Ann::float_()).def(0.0);
}
// Constructor tables list the parameters and then the steps of the body in order: the base call
// first, then one store for each attribute. value_of refers to a parameter by its name in the same
// table, so renaming a parameter means changing both strings.
constexpr Constructor forces_init{
    .params = {self_(), force("N"), force("Qy"), force("Qz"), force("Mx"), force("My"),
               force("Mz")},
    .steps = {base_call, store("_N", value_of("N")), store("_Qy", value_of("Qy")),
              store("_Qz", value_of("Qz")), store("_Mx", value_of("Mx")),
              store("_My", value_of("My")), store("_Mz", value_of("Mz"))},
};
// Maps each output key to the attribute it is read from. The public keys have no underscore, the
// stored attributes do.
constexpr Serializer forces_wire{
    .keys = {
        {"N", "_N"}, {"Qy", "_Qy"}, {"Qz", "_Qz"}, {"Mx", "_Mx"}, {"My", "_My"}, {"Mz", "_Mz"}}};
// Ties the constructor and serialiser tables to a class. The base is given by name and not by
// pointer.
constexpr RecordTable forces{
    .name = "ResultOfInternalForces",
    .bases = {"_OpenObject"},
    .doc = " Result of internal forces at a certain location. ",
    .init = &forces_init,
    .members = {serializer("_serialize", forces_wire)},
};

constexpr Param forces_param(const char* name) {
    // No default is set here, so the parameter is required unless the caller adds def_none(), as
    // the uses below do for everything but the main forces.
    return arg(name, Ann::expr("ResultOfInternalForces"));
}
// Only internal_forces has to be given. The second-order, begin, end and imperfection forces are
// stored as None when left out.
constexpr Constructor uls_init{
    .params = {self_(), forces_param("internal_forces"),
               forces_param("internal_forces_second_order").def_none(),
               forces_param("internal_forces_begin").def_none(),
               forces_param("internal_forces_end").def_none(),
               forces_param("internal_forces_imperfection").def_none()},
    .steps = {base_call, store("_internal_forces", value_of("internal_forces")),
              store("_internal_forces_second_order", value_of("internal_forces_second_order")),
              store("_internal_forces_begin", value_of("internal_forces_begin")),
              store("_internal_forces_end", value_of("internal_forces_end")),
              store("_internal_forces_imperfection", value_of("internal_forces_imperfection"))},
};
constexpr Serializer uls_wire{
    .keys = {{"internal_forces", "_internal_forces"},
             {"internal_forces_second_order", "_internal_forces_second_order"},
             {"internal_forces_begin", "_internal_forces_begin"},
             {"internal_forces_end", "_internal_forces_end"},
             {"internal_forces_imperfection", "_internal_forces_imperfection"}}};
// Besides standing for itself in the accidental and fundamental cases, this class also supplies
// both bounds of a FatigueLoading.
constexpr RecordTable uls{
    .name = "LoadingULS",
    .bases = {"_OpenObject"},
    .init = &uls_init,
    .members = {serializer("_serialize", uls_wire)},
};

// Takes two of the five force sets of LoadingULS, the main forces and the imperfection. Code that
// handles both classes cannot expect the begin, end or second-order attributes here.
constexpr Constructor sls_init{
    .params = {self_(), forces_param("internal_forces"),
               forces_param("internal_forces_imperfection").def_none()},
    .steps = {base_call, store("_internal_forces", value_of("internal_forces")),
              store("_internal_forces_imperfection", value_of("internal_forces_imperfection"))},
};
constexpr Serializer sls_wire{
    .keys = {{"internal_forces", "_internal_forces"},
             {"internal_forces_imperfection", "_internal_forces_imperfection"}}};
constexpr RecordTable sls{
    .name = "LoadingSLS",
    .bases = {"_OpenObject"},
    .init = &sls_init,
    .members = {serializer("_serialize", sls_wire)},
};

// Both bounds are required, and both are annotated as LoadingULS, not LoadingSLS.
constexpr Constructor fatigue_init{
    .params = {self_(), arg("max_loading", Ann::expr("LoadingULS")),
               arg("min_loading", Ann::expr("LoadingULS"))},
    .steps = {base_call, store("_max_loading", value_of("max_loading")),
              store("_min_loading", value_of("min_loading"))},
};
constexpr Serializer fatigue_wire{
    .keys = {{"max_loading", "_max_loading"}, {"min_loading", "_min_loading"}}};
constexpr RecordTable fatigue{
    .name = "FatigueLoading",
    .bases = {"_OpenObject"},
    .init = &fatigue_init,
    .members = {serializer("_serialize", fatigue_wire)},
};

// Extremes and check sections -------------------------------------------------------------------

constexpr Param loading(Kind kind, const char* name, const char* annotation) {
    // The kind is a parameter because the same loadings are positional in CheckSectionExtreme but
    // keyword-only in StandardCheckSectionExtreme and create_extreme. In each case the default is
    // None, so an extreme may carry any subset of them.
    return Param{name, kind, Ann::expr(annotation)}.def_none();
}
// The description is keyword-only and has no default, so it has to be passed even though every
// loading may be omitted. It is stored under its public name, while the loadings get an
// underscore. Fatigue stands second here but last among the loadings of the derived class.
constexpr Constructor extreme_init{
    .params = {self_(), loading(Kind::Positional, "accidental", "LoadingULS"),
               loading(Kind::Positional, "fatigue", "FatigueLoading"),
               loading(Kind::Positional, "frequent", "LoadingSLS"),
               loading(Kind::Positional, "fundamental", "LoadingULS"),
               loading(Kind::Positional, "characteristic", "LoadingSLS"),
               loading(Kind::Positional, "quasi_permanent", "LoadingSLS"),
               kwonly("description", Ann::str())},
    .steps = {base_call, store("description", value_of("description")),
              store("_accidental", value_of("accidental")), store("_fatigue", value_of("fatigue")),
              store("_frequent", value_of("frequent")),
              store("_fundamental", value_of("fundamental")),
              store("_characteristic", value_of("characteristic")),
              store("_quasi_permanent", value_of("quasi_permanent"))},
    .abstract = true,
};
// The description maps to an attribute of the same name; the other keys map to underscored ones.
// The derived StandardCheckSectionExtreme adds no serialiser, so this table decides its output
// too.
constexpr Serializer extreme_wire{.keys = {{"description", "description"},
                                           {"accidental", "_accidental"},
                                           {"fatigue", "_fatigue"},
                                           {"frequent", "_frequent"},
                                           {"fundamental", "_fundamental"},
                                           {"characteristic", "_characteristic"},
                                           {"quasi_permanent", "_quasi_permanent"}}};
// ABC is not among the bases; the class is marked abstract through the flag in its constructor
// table.
constexpr RecordTable extreme{
    .name = "CheckSectionExtreme",
    .bases = {"_OpenObject"},
    .doc = " Abstract base class of all check section extremes. ",
    .init = &extreme_init,
    .members = {serializer("_serialize", extreme_wire)},
};

// Adds no state and hands everything to the base constructor. The arguments are passed by name, so
// the different position of fatigue in the two signatures does no harm. create_extreme supplies
// the required description, making one up when its caller gave none.
constexpr Constructor standard_extreme_init{
    .params = {self_(), loading(Kind::KeywordOnly, "accidental", "LoadingULS"),
               loading(Kind::KeywordOnly, "frequent", "LoadingSLS"),
               loading(Kind::KeywordOnly, "fundamental", "LoadingULS"),
               loading(Kind::KeywordOnly, "characteristic", "LoadingSLS"),
               loading(Kind::KeywordOnly, "quasi_permanent", "LoadingSLS"),
               loading(Kind::KeywordOnly, "fatigue", "FatigueLoading"),
               kwonly("description", Ann::str())},
    .steps = {{.kind = Step::Kind::Base,
               .base_arguments = {{"accidental", value_of("accidental")},
                                  {"frequent", value_of("frequent")},
                                  {"fundamental", value_of("fundamental")},
                                  {"characteristic", value_of("characteristic")},
                                  {"quasi_permanent", value_of("quasi_permanent")},
                                  {"fatigue", value_of("fatigue")},
                                  {"description", value_of("description")}}}},
    .doc = "\n        Do not use this __init__ directly, but create the object by "
           ":meth:`CheckSection.create_extreme`\n        ",
};
// Has no members of its own: serialisation comes from CheckSectionExtreme. The class name itself
// matters, because the section's serialiser writes it next to each extreme.
constexpr RecordTable standard_extreme{
    .name = "StandardCheckSectionExtreme",
    .bases = {"CheckSectionExtreme"},
    .init = &standard_extreme_init,
};

// Shared by the abstract and the concrete check section, so that their signatures stay the same.
// The text is pasted into a braced list, and the positional base call of the concrete class relies
// on this order.
#define FENNICK_CHECK_SECTION_PARAMS                                                               \
    self_(), id_param, arg("description", Ann::str()),                                             \
        arg("check_member", Ann::expr("_ReferenceElement")),                                       \
        arg("reinf_section", Ann::expr("_ReferenceElement")),                                      \
        arg("extremes", Ann::expr("List[CheckSectionExtreme]")).def_none()

// Starts with id_call where the loadings use base_call, as the base here is _OpenElementId and
// takes the id. The extremes go through ListCopyOrNew, so the section has a list of its own even
// when None is passed; create_extreme depends on that, since it takes the length of _extremes and
// appends to it.
constexpr Constructor check_section_init{
    .params = {FENNICK_CHECK_SECTION_PARAMS},
    .steps = {id_call, store("_description", value_of("description")),
              store("_check_member", value_of("check_member")),
              store("_reinf_section", value_of("reinf_section")),
              store("_extremes", value_of("extremes"), Transform::ListCopyOrNew)},
    .abstract = true,
};
constexpr const char* extremes_doc =
    "\n        The extremes of the section in order of creation, as a new list.\n        ";
// The parameter order of create_extreme is a contract with its implementation, which reads
// arguments by index: description is 1, accidental 2, fatigue 3, frequent 4, fundamental 5,
// characteristic 6 and quasi_permanent 7. Reordering them here alone would silently store loadings
// under the wrong case. _serialize is a written function and not a key table because it extends
// the base's dict and pairs each extreme with its class name.
constexpr RecordTable check_section{
    .name = "CheckSection",
    .bases = {"_OpenElementId", "ABC"},
    .doc = " Abstract base class of all check sections. ",
    .init = &check_section_init,
    .members = {list_property("extremes", "_extremes", Ann::expr("List[CheckSectionExtreme]"),
                              extremes_doc),
                {.kind = Member::Kind::Method,
                 .name = "create_extreme",
                 .impl = create_extreme,
                 .params = {self_(), kwonly("description", Ann::str()).def_none(),
                            loading(Kind::KeywordOnly, "accidental", "LoadingULS"),
                            loading(Kind::KeywordOnly, "fatigue", "FatigueLoading"),
                            loading(Kind::KeywordOnly, "frequent", "LoadingSLS"),
                            loading(Kind::KeywordOnly, "fundamental", "LoadingULS"),
                            loading(Kind::KeywordOnly, "characteristic", "LoadingSLS"),
                            loading(Kind::KeywordOnly, "quasi_permanent", "LoadingSLS")},
                 .ret = Ann::returns_none(),
                 .doc = "\n        Add an extreme (a combination case to be checked) to the check "
                        "section.\n\n"
                        "        :param description: name of the extreme (default: the section's "
                        "description, ' - E ' and the number of the extreme)\n"
                        "        :param accidental: accidental loading\n"
                        "        :param fatigue: fatigue loading\n"
                        "        :param frequent: frequent loading\n"
                        "        :param fundamental: fundamental loading\n"
                        "        :param characteristic: characteristic loading\n"
                        "        :param quasi_permanent: quasi-permanent loading\n        "},
                {.kind = Member::Kind::Method,
                 .name = "_serialize",
                 .impl = check_section_serialize,
                 .params = {self_()},
                 .ret = Ann::dict()}},
};

// A base argument with a null name is passed by position, so the five entries have to follow the
// order of the CheckSection parameters. Swapping check_member and reinf_section would go
// unnoticed, as both are annotated as _ReferenceElement.
constexpr Constructor standard_check_section_init{
    .params = {FENNICK_CHECK_SECTION_PARAMS},
    .steps = {{.kind = Step::Kind::Base,
               .base_arguments = {{nullptr, value_of("id_")},
                                  {nullptr, value_of("description")},
                                  {nullptr, value_of("check_member")},
                                  {nullptr, value_of("reinf_section")},
                                  {nullptr, value_of("extremes")}}}},
    .doc = FENNICK_CREATE_DOC("add_check_section"),
};
// Inherits the extremes property, create_extreme and _serialize from CheckSection. Instances are
// therefore of a different class than the one that defines _serialize, which is why that function
// looks up its super method from the defining class.
constexpr RecordTable standard_check_section{
    .name = "StandardCheckSection",
    .bases = {"CheckSection"},
    .init = &standard_check_section_init,
};

// Member data -----------------------------------------------------------------------------------

constexpr Param flag(const char* name) {
    // The default is None, not the True or False named in the documentation of the constructor. A
    // flag that was left alone thus stays distinct from one set to False.
    return kwonly(name, Ann::bool_()).def_none();
}
// A flag appears in four places that have to be kept together: the parameter, its store step, its
// line in the documentation and its key in setup_wire. A store without a key would accept the flag
// and never write it.
constexpr Constructor setup_init{
    .params = {self_(), flag("uls_response"), flag("uls_diagram"), flag("uls_shear"),
               flag("uls_torsion"), flag("uls_interaction"), flag("sls_crack"),
               flag("sls_stress_limitation"), flag("sls_stiffnesses"), flag("detailing"),
               flag("m_n_kappa_diagram"), flag("fatigue"), flag("cross_section_characteristics")},
    .steps = {base_call, store("_uls_response", value_of("uls_response")),
              store("_uls_diagram", value_of("uls_diagram")),
              store("_uls_shear", value_of("uls_shear")),
              store("_uls_torsion", value_of("uls_torsion")),
              store("_uls_interaction", value_of("uls_interaction")),
              store("_sls_crack", value_of("sls_crack")),
              store("_sls_stress_limitation", value_of("sls_stress_limitation")),
              store("_sls_stiffnesses", value_of("sls_stiffnesses")),
              store("_detailing", value_of("detailing")),
              store("_m_n_kappa_diagram", value_of("m_n_kappa_diagram")),
              store("_fatigue", value_of("fatigue")),
              store("_cross_section_characteristics", value_of("cross_section_characteristics"))},
    .doc = "\n        :param uls_response: Response N-M(-M) (default: False)\n"
           "        :param uls_diagram: Capacity N-M(-M) (default: True)\n"
           "        :param uls_shear: Shear (default: True)\n"
           "        :param uls_torsion: Torsion (default: True)\n"
           "        :param uls_interaction: Interaction (default: True)\n"
           "        :param sls_crack: Crack width (default: True)\n"
           "        :param sls_stress_limitation: Stress limitation (default: True)\n"
           "        :param sls_stiffnesses: Stiffnesses (default: False)\n"
           "        :param detailing: Detailing (default: True)\n"
           "        :param m_n_kappa_diagram: M-N-κ diagram (default: False)\n"
           "        :param fatigue: Fatigue (default: True)\n"
           "        :param cross_section_characteristics: Cross-section characteristics\n"
           "        ",
};
// Every key is made with optional(), in contrast to the plain keys of the loadings, because each
// flag can be None when the caller did not choose a value.
constexpr Serializer setup_wire{
    .keys = {optional("uls_response", "_uls_response"), optional("uls_diagram", "_uls_diagram"),
             optional("uls_shear", "_uls_shear"), optional("uls_torsion", "_uls_torsion"),
             optional("uls_interaction", "_uls_interaction"), optional("sls_crack", "_sls_crack"),
             optional("sls_stress_limitation", "_sls_stress_limitation"),
             optional("sls_stiffnesses", "_sls_stiffnesses"), optional("detailing", "_detailing"),
             optional("m_n_kappa_diagram", "_m_n_kappa_diagram"), optional("fatigue", "_fatigue"),
             optional("cross_section_characteristics", "_cross_section_characteristics")}};
// Also constructed without arguments as the stand-by for member data that is given no setup, which
// works because every flag has a default.
constexpr RecordTable setup{
    .name = "CalculationSetup",
    .bases = {"_OpenObject"},
    .doc = " Concrete calculation setup. ",
    .init = &setup_init,
    .members = {serializer("_serialize", setup_wire)},
};

// The list ends with a parameter that has a default. Python does not allow a positional parameter
// without one after it, so whatever a constructor appends to this macro needs a default too, as
// the Ec2 version does.
#define FENNICK_MEMBER_DATA_PARAMS                                                                 \
    self_(), arg("element", Ann::expr("_ReferenceElement")),                                       \
        arg("member_type", Ann::expr("MemberType")),                                               \
        arg("two_way_slab_type", Ann::expr("TwoWaySlabType")),                                     \
        arg("calculation_setup", Ann::expr("CalculationSetup")).def_none()

// The last step replaces a missing setup by a new CalculationSetup, so _calculation_setup holds an
// object even when the caller passed None. The other three parameters are required and stored as
// given.
constexpr Constructor member_data_init{
    .params = {FENNICK_MEMBER_DATA_PARAMS},
    .steps = {base_call, store("_element", value_of("element")),
              store("_member_type", value_of("member_type")),
              store("_two_way_slab_type", value_of("two_way_slab_type")),
              store("_calculation_setup", truthy_or_new("calculation_setup", "CalculationSetup"))},
    .abstract = true,
};
// These four keys also open the output of ConcreteMemberDataEc2, whose serialiser puts the base's
// keys first.
constexpr Serializer member_data_wire{.keys = {{"element", "_element"},
                                               {"member_type", "_member_type"},
                                               {"two_way_slab_type", "_two_way_slab_type"},
                                               {"calculation_setup", "_calculation_setup"}}};
constexpr RecordTable member_data{
    .name = "ConcreteMemberData",
    .bases = {"_OpenObject", "ABC"},
    .doc = " Abstract base class of all concrete member data. ",
    .init = &member_data_init,
    .members = {serializer("_serialize", member_data_wire)},
};

constexpr Param exposure(const char* name, const char* annotation) {
    // Keyword-only, so that the exposure classes, which look alike at the call, cannot be mixed up
    // by position. None stands for a kind of exposure that was not specified.
    return kwonly(name, Ann::expr(annotation)).def_none();
}
// Each parameter is annotated with its own enumeration, and one class can be given for each kind
// of exposure: XC3 for carbonation together with XD1 for chlorides, for example. No argument is
// required, which lets the Ec2 member data create an empty instance.
constexpr Constructor exposure_init{
    .params = {self_(), exposure("carbonation", "ExposureClassEc2Carbonation"),
               exposure("chlorides", "ExposureClassEc2Chlorides"),
               exposure("chlorides_from_sea", "ExposureClassEc2ChloridesFromSea"),
               exposure("freeze_attack", "ExposureClassEc2FreezeAttack"),
               exposure("chemical_attack", "ExposureClassEc2ChemicalAttack")},
    .steps = {base_call, store("_carbonation", value_of("carbonation")),
              store("_chlorides", value_of("chlorides")),
              store("_chlorides_from_sea", value_of("chlorides_from_sea")),
              store("_freeze_attack", value_of("freeze_attack")),
              store("_chemical_attack", value_of("chemical_attack"))},
    .doc = "\n        :param carbonation: Carbonation\n"
           "        :param chlorides: Chlorides\n"
           "        :param chlorides_from_sea: Chlorides from sea\n"
           "        :param freeze_attack: Freeze/Thaw attack\n"
           "        :param chemical_attack: Chemical attack\n        ",
};
constexpr Key truthy(const char* key, const char* source) {
    // Written out in full because the condition is the last field of Key: the value is taken as
    // stored, without a container, and the key appears only when the value is truthy.
    return {key, source, Wire::AsStored, Container::None, When::Truthy};
}
// Exposures that were not given leave no key behind. With carbonation alone the result has one
// entry, and an instance made without arguments gives an empty dict.
constexpr Serializer exposure_wire{.keys = {truthy("carbonation", "_carbonation"),
                                            truthy("chlorides", "_chlorides"),
                                            truthy("chlorides_from_sea", "_chlorides_from_sea"),
                                            truthy("freeze_attack", "_freeze_attack"),
                                            truthy("chemical_attack", "_chemical_attack")}};
constexpr RecordTable exposure_classes{
    .name = "ExposureClassesDataEc2",
    .bases = {"_OpenObject"},
    .doc = " Exposure Classes Ec2. ",
    .init = &exposure_init,
    .members = {serializer("_serialize", exposure_wire)},
};

// The base step comes first and passes the four shared arguments by position, in the order of the
// macro. The base constructor therefore also fills in a missing calculation setup. Of the four
// additions only exposure_class_data is replaced by a new object when missing; the three numbers
// stay None.
constexpr Constructor member_data_ec2_init{
    .params = {FENNICK_MEMBER_DATA_PARAMS, arg("coeff_kx_for_wmax", Ann::float_()).def_none(),
               arg("exposure_class_data", Ann::expr("ExposureClassesDataEc2")).def_none(),
               arg("creep_coefficient", Ann::float_()).def_none(),
               arg("relative_humidity", Ann::float_()).def_none()},
    .steps = {{.kind = Step::Kind::Base,
               .base_arguments = {{nullptr, value_of("element")},
                                  {nullptr, value_of("member_type")},
                                  {nullptr, value_of("two_way_slab_type")},
                                  {nullptr, value_of("calculation_setup")}}},
              store("_coeff_kx_for_wmax", value_of("coeff_kx_for_wmax")),
              store("_exposure_class_data",
                    truthy_or_new("exposure_class_data", "ExposureClassesDataEc2")),
              store("_creep_coefficient", value_of("creep_coefficient")),
              store("_relative_humidity", value_of("relative_humidity"))},
    .doc = FENNICK_CREATE_DOC("add_member_data_ec2"),
};
// BaseFirst places the keys of ConcreteMemberData before these. exposure_class_data is a plain key
// because the constructor makes sure an object is stored, while the numbers can be None and use
// optional(). The output order differs from the parameter order, where coeff_kx_for_wmax comes
// first.
constexpr Serializer member_data_ec2_wire{
    .frame = Serializer::Frame::BaseFirst,
    .keys = {{"exposure_class_data", "_exposure_class_data"},
             optional("coeff_kx_for_wmax", "_coeff_kx_for_wmax"),
             optional("creep_coefficient", "_creep_coefficient"),
             optional("relative_humidity", "_relative_humidity")}};
// Names only ConcreteMemberData as its base; _OpenObject and ABC come in through it.
constexpr RecordTable member_data_ec2{
    .name = "ConcreteMemberDataEc2",
    .bases = {"ConcreteMemberData"},
    .init = &member_data_ec2_init,
    .members = {serializer("_serialize", member_data_ec2_wire)},
};

} // namespace

// The order matters where one class derives from another: a Python class can only be created once
// its base exists, so CheckSectionExtreme comes before StandardCheckSectionExtreme and
// CheckSection before StandardCheckSection. A new derived class belongs after its base in this
// list.
void bind_loadings(Module& m) {
    for (const RecordTable* t : {&forces, &uls, &sls, &fatigue, &extreme, &standard_extreme,
                                 &check_section, &standard_check_section})
        make_record(m, *t);
}

// Registers each enumeration ahead of the class whose annotations name it, and CalculationSetup
// ahead of the member data that creates one by default.
void bind_member_data(Module& m) {
    bind_enum(m, member_type);
    bind_enum(m, two_way_slab_type);
    make_record(m, setup);
    // Has to precede the Ec2 class at the end, which derives from it.
    make_record(m, member_data);
    // The tables behind these pointers are the constants defined with the other enumerations; they
    // are bound here, just before the exposure class data that refers to them.
    for (const Enumeration* e :
         {&exposure_carbonation, &exposure_chlorides, &exposure_chlorides_from_sea,
          &exposure_freeze_attack, &exposure_chemical_attack})
        bind_enum(m, *e);
    make_record(m, exposure_classes);
    make_record(m, member_data_ec2);
}

} // namespace tarnel::fennick_objects
