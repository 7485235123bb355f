// The load classes of the melvar object model: load groups, load cases, combinations, result
// classes, strips and sections on planes, settings and concrete updates, free, line, point,
// surface and thermal loads.
#include "object.h"

namespace tarnel::melvar_object {

namespace {

// Required and positional, shared by the three load case constructors. The load combinations
// declare a keyword-only description of their own, which defaults to None.
constexpr Param description = arg("description", Ann::str());

// A getter that always gives None, annotated to return None.
constexpr Member none_property(const char* name) {
    // Concrete load cases use this for the LoadCase getters that have no meaning for them, such as
    // the direction of a variable case. Callers can then read the same properties on either kind
    // of case.
    return constant_property(name, "None", Ann::returns_none());
}

// An abstract getter whose body gives None.
constexpr Member abstract_property(const char* name, const char* ret) {
    // Marked abstract, so a concrete load case has to supply its own getter. The return annotation
    // is given as text and is independent of the None in the body.
    return {.kind = Member::Kind::ConstantProperty,
            .name = name,
            .ret = Ann::expr(ret),
            .source = "None",
            .abstract = true};
}

// Load groups ---------------------------------------------------------------------------------

constexpr Enumeration load_option{
    "LoadOption", {{"PERMANENT", 0}, {"VARIABLE", 1}, {"ACCIDENTAL", 2}, {"SEISMIC", 3}}};
// STANDARD is accepted for a variable group but not for a seismic one, which takes EXCLUSIVE or
// TOGETHER. An accidental group is stored with EXCLUSIVE.
constexpr Enumeration relation_option{"RelationOption",
                                      {{"STANDARD", 0}, {"EXCLUSIVE", 1}, {"TOGETHER", 2}}};
// The values are not consecutive: they jump from 8 to 11 and from 12 to 20. They are written out
// because a member's position in the list does not give its number.
constexpr Enumeration load_type_option{"LoadTypeOption",
                                       {{"CAT_A", 0, "Domestic"},
                                        {"CAT_B", 1, "Offices"},
                                        {"CAT_C", 2, "Congregation"},
                                        {"CAT_D", 3, "Shopping"},
                                        {"CAT_E", 4, "Storage"},
                                        {"CAT_F", 5, "Vehicle <30kN"},
                                        {"CAT_G", 6, "Vehicle >30kN"},
                                        {"CAT_H", 7, "Roofs"},
                                        {"SNOW", 8, "Snow"},
                                        {"WIND", 11, "Wind"},
                                        {"TEMPERATURE", 12, "Temperature"},
                                        {"RAIN_WATER", 20, "Rain water"},
                                        {"CONSTRUCTION_LOADS", 21, "Construction loads"}}};
// There are no store steps for the last three arguments, because the hook stores them all. It
// reads them by position as 3, 4 and 5, so a new parameter may not be inserted before them without
// changing the hook. The None defaults suit permanent and accidental groups. A variable group
// needs both arguments and a seismic group needs the relation.
constexpr Constructor load_group_init{
    .params = {self_(), object_id, name, arg("load_option", Ann::expr("LoadOption")),
               arg("relation", Ann::expr("RelationOption")).def_none(),
               arg("load_type", Ann::expr("LoadTypeOption")).def_none()},
    .steps = {base_call, hook(load_group_options)},
    .doc = MELVAR_CREATE_DOC("create_load_group"),
};
// The relation and the load type may be None after the hook, as in a permanent group, so they use
// the form that allows a null. The load option has been matched against a member by then and is
// written as a plain enumeration value.
constexpr Serializer load_group_wire{.keys = {{"relation", "_relation", Wire::ValueOrNull},
                                              {"load_option", "load_option", Wire::EnumValue},
                                              {"load_type", "_load_type", Wire::ValueOrNull}}};
// The load option is stored under its public name and needs no property. The other two are kept
// under underscored names and read through properties, whose annotations are Optional because the
// hook may store None.
constexpr RecordTable load_group{
    .name = "LoadGroup",
    .bases = {"MelvarObject"},
    .enums = {&load_option, &relation_option, &load_type_option},
    .init = &load_group_init,
    .members = {stored_property("relation", "_relation",
                                Ann::expr("Optional['LoadGroup.RelationOption']")),
                stored_property("load_type", "_load_type",
                                Ann::expr("Optional['LoadGroup.LoadTypeOption']")),
                serialize_properties(load_group_wire)},
};

// Load cases ----------------------------------------------------------------------------------

constexpr Enumeration action_type{"ActionType", {{"PERMANENT", 0}, {"VARIABLE", 1}}};
// SELF_WEIGHT keeps the direction and PRIMARY_EFFECT demands another load case. STANDARD matches
// neither test in the hook and ends with both attributes None.
constexpr Enumeration permanent_load_type_enum{
    "PermanentLoadType", {{"SELF_WEIGHT", 0}, {"STANDARD", 1}, {"PRIMARY_EFFECT", 2}}};
// STATIC makes a specification necessary. PRIMARY_EFFECT needs the other load case instead and
// gets the STANDARD specification.
constexpr Enumeration variable_load_type_enum{"VariableLoadType",
                                              {{"STATIC", 0}, {"PRIMARY_EFFECT", 1}}};
// Numbered from 100, so the values do not match list positions. Passing STANDARD makes a duration
// mandatory. With the other members a duration that was passed is not stored.
constexpr Enumeration specification{"Specification",
                                    {{"STANDARD", 100},
                                     {"TEMPERATURE", 101},
                                     {"STATIC_WIND", 102},
                                     {"EARTHQUAKE", 103},
                                     {"SNOW", 104}}};
// Kept on a variable load case only when the specification passed is STANDARD. Otherwise the
// case's _duration stays None.
constexpr Enumeration duration{"Duration",
                               {{"LONG", 0}, {"MEDIUM", 1}, {"SHORT", 2}, {"INSTANTANEOUS", 3}}};
// Signed directions for self weight. The class is named Direction like the X, Y, Z template but
// lives in LoadCase, so LoadCase.Direction and FreeLoad.Direction are different classes with
// different numbers: Z is 2 there, while -Z is 0 here.
constexpr Enumeration self_weight_direction{"Direction",
                                            {{"NEG_Z", 0, "-Z"},
                                             {"POS_Z", 1, "+Z"},
                                             {"NEG_Y", 2, "-Y"},
                                             {"POS_Y", 3, "+Y"},
                                             {"NEG_X", 4, "-X"},
                                             {"POS_X", 5, "+X"}}};
// The concrete cases call this constructor with positional arguments through
// MELVAR_LOAD_CASE_CALL. The action type therefore has to stay fourth and the load group fifth
// after self. The concrete constructors do not take an action type from their callers; each passes
// a fixed one.
constexpr Constructor load_case_init{
    .params = {self_(), object_id, name, description, arg("action_type", Ann::expr("ActionType")),
               arg("load_group", Ann::expr("LoadGroup"))},
    .steps = {base_call, store("description", value_of("description")),
              store("_load_group", value_of("load_group")),
              store("action_type", value_of("action_type"))},
    .abstract = true,
};
// The enumerations of both concrete cases live here, since the subclasses annotate with
// LoadCase.<name> and the hooks look up LoadCase.PermanentLoadType, LoadCase.VariableLoadType and
// LoadCase.Specification by name. Moving or renaming one breaks those lookups when a case is
// constructed. The six abstract getters form the interface that both subclasses fill in.
constexpr RecordTable load_case{
    .name = "LoadCase",
    .bases = {"MelvarObject"},
    .doc = " Abstract base class of all load cases. ",
    .enums = {&action_type, &permanent_load_type_enum, &variable_load_type_enum, &specification,
              &duration, &self_weight_direction},
    .init = &load_case_init,
    .members = {stored_property("load_group", "_load_group", Ann::expr("LoadGroup")),
                abstract_property(
                    "load_type",
                    "Union['LoadCase.PermanentLoadType', 'LoadCase.VariableLoadType']"),
                abstract_property("direction", "Optional['LoadCase.Direction']"),
                abstract_property("specification", "Optional['LoadCase.Specification']"),
                abstract_property("duration", "Optional['LoadCase.Duration']"),
                abstract_property("master", "Optional[str]"),
                abstract_property("primary_effect", "Optional['LoadCase']")},
};

// LoadCase.__init__(object_id, name, description, <action type>, load_group).
#define MELVAR_LOAD_CASE_CALL(action)                                                              \
    {                                                                                              \
        .kind = Step::Kind::Base,                                                                  \
        .base_arguments = {{nullptr, value_of("object_id")},                                       \
                           {nullptr, value_of("name")},                                            \
                           {nullptr, value_of("description")},                                     \
                           {nullptr, path("LoadCase.ActionType." action)},                         \
                           {nullptr, value_of("load_group")}}                                      \
    }

// The base call runs first with the action type PERMANENT. The hook then decides from the load
// type what _direction and _primary_effect become, so neither has a store step here. It reads
// load_type, direction and primary_effect at positions 5, 6 and 7, which ties it to this parameter
// order.
constexpr Constructor permanent_load_case_init{
    .params = {self_(), object_id, name, description, arg("load_group", Ann::expr("LoadGroup")),
               arg("load_type", Ann::expr("LoadCase.PermanentLoadType")),
               arg("direction", Ann::expr("LoadCase.Direction")).def_none(),
               arg("primary_effect", Ann::expr("LoadCase")).def_none()},
    .steps = {MELVAR_LOAD_CASE_CALL("PERMANENT"), store("_load_type", value_of("load_type")),
              hook(permanent_load_type)},
    .doc = MELVAR_CREATE_DOC("create_permanent_load_case"),
};
// At most one of the two optional keys appears, because the hook leaves _direction or
// _primary_effect as None, or both. A self weight case along -Z writes load_type 0 and direction
// 0. A STANDARD case writes load_type 1 and neither key.
constexpr Serializer permanent_load_case_wire{
    .keys = {{"action_type", "action_type", Wire::EnumValue},
             {"description", "description"},
             {"load_group", "_load_group", Wire::Id},
             {"load_type", "_load_type", Wire::EnumValue},
             optional("direction", "_direction", Wire::EnumValue),
             optional("primary_effect", "_primary_effect", Wire::Id)}};
// All six abstract getters of LoadCase are covered: three read stored attributes and three give
// None. A getter added to the base as abstract needs a counterpart here and in VariableLoadCase.
constexpr RecordTable permanent_load_case{
    .name = "PermanentLoadCase",
    .bases = {"LoadCase"},
    .init = &permanent_load_case_init,
    .members = {stored_property("load_type", "_load_type", Ann::expr("LoadCase.PermanentLoadType")),
                stored_property("direction", "_direction",
                                Ann::expr("Optional[LoadCase.Direction]")),
                none_property("specification"), none_property("duration"), none_property("master"),
                stored_property("primary_effect", "_primary_effect",
                                Ann::expr("Optional['LoadCase']")),
                serialize_properties(permanent_load_case_wire)},
};

// The None stores for _primary_effect and _duration must come before the hook, which sets each of
// them on some paths only. Placed after it, they would wipe its results; left out, some cases
// would lack the attribute. _specification needs no such default, since both branches of the hook
// that do not raise store it. The master is stored as given.
constexpr Constructor variable_load_case_init{
    .params = {self_(), object_id, name, description, arg("load_group", Ann::expr("LoadGroup")),
               arg("load_type", Ann::expr("LoadCase.VariableLoadType")),
               arg("specification", Ann::expr("LoadCase.Specification")).def_none(),
               arg("duration", Ann::expr("LoadCase.Duration")).def_none(),
               arg("primary_effect", Ann::expr("LoadCase")).def_none(),
               arg("master", Ann::str()).def_none()},
    .steps = {MELVAR_LOAD_CASE_CALL("VARIABLE"), store("_load_type", value_of("load_type")),
              store("_master", value_of("master")), store("_primary_effect", constant("None")),
              store("_duration", constant("None")), hook(variable_load_type)},
    .doc = MELVAR_CREATE_DOC("create_variable_load_case"),
};
// The optional keys follow what the hook left behind. A STATIC case with the STANDARD
// specification and a LONG duration writes action_type 1, load_type 0, specification 100 and
// duration 0, and no primary_effect. A STATIC case with SNOW writes specification 104 without a
// duration.
constexpr Serializer variable_load_case_wire{
    .keys = {{"action_type", "action_type", Wire::EnumValue},
             {"description", "description"},
             {"load_group", "_load_group", Wire::Id},
             {"load_type", "_load_type", Wire::EnumValue},
             optional("specification", "_specification", Wire::EnumValue),
             optional("duration", "_duration", Wire::EnumValue),
             optional("master", "_master"),
             optional("primary_effect", "_primary_effect", Wire::Id)}};
// The counterpart of PermanentLoadCase: here the direction is the getter that gives None, while
// specification, duration and master come from stored attributes. The enumerations are inherited
// from LoadCase, so none are listed.
constexpr RecordTable variable_load_case{
    .name = "VariableLoadCase",
    .bases = {"LoadCase"},
    .init = &variable_load_case_init,
    .members = {stored_property("load_type", "_load_type", Ann::expr("LoadCase.VariableLoadType")),
                stored_property("master", "_master", Ann::expr("Optional[str]")),
                stored_property("specification", "_specification",
                                Ann::expr("Optional[LoadCase.Specification]")),
                stored_property("duration", "_duration", Ann::expr("Optional[LoadCase.Duration]")),
                none_property("direction"),
                stored_property("primary_effect", "_primary_effect",
                                Ann::expr("Optional['LoadCase']")),
                serialize_properties(variable_load_case_wire)},
};

// Load combinations and result classes -------------------------------------------------------

constexpr Enumeration combination_type{"Type",
                                       {{"ENVELOPE_ULTIMATE", 0, "Envelope - ultimate"},
                                        {"ENVELOPE_SERVICEABILITY", 1, "Envelope - serviceability"},
                                        {"LINEAR_ULTIMATE", 2, "Linear - ultimate"},
                                        {"LINEAR_SERVICEABILITY", 3, "Linear - serviceability"},
                                        {"EN_ULS_SET_B", 4, "EN-ULS (STR/GEO) Set B"},
                                        {"EN_ACC_ONE", 5, "EN-Accidental 1"},
                                        {"EN_ACC_TWO", 6, "EN-Accidental 2"},
                                        {"EN_SEISMIC", 7, "EN-Seismic"},
                                        {"EN_SLS_CHAR", 8, "EN-SLS Characteristic"},
                                        {"EN_SLS_FREQ", 9, "EN-SLS Frequent"},
                                        {"EN_SLS_QUASI", 10, "EN-SLS Quasi-permanent"},
                                        {"EN_ULS_SET_C", 11, "EN-ULS (STR/GEO) Set C"}}};
// Named Type like the enumeration of the linear combinations, which is why one constructor macro
// can annotate with "Type" for both. The numbers mean different things: 1 is SERVICEABILITY here
// and ENVELOPE_SERVICEABILITY there.
constexpr Enumeration nonlinear_combination_type{"Type", {{"ULTIMATE", 0}, {"SERVICEABILITY", 1}}};

// The constructor, copy and wire form that both combination classes share.
#define MELVAR_COMBINATION_INIT(docstring)                                                         \
    {.params = {self_(), object_id, name, arg("combination_type", Ann::expr("Type")),              \
                arg("load_cases", Ann::expr("Dict[LoadCase, float]")),                             \
                kwonly("description", Ann::str()).def_none()},                                     \
     .steps = {base_call, store("combination_type", value_of("combination_type")),                 \
               store("_load_cases", value_of("load_cases")),                                       \
               store("_description", value_of("description"))},                                    \
     .doc = docstring}
// The macro supplies parameters and steps, so a change to them reaches both combination classes.
// The docstring is the one part that varies.
constexpr Constructor combination_init =
    MELVAR_COMBINATION_INIT(MELVAR_CREATE_DOC("create_load_combination"));
// Same parameters and steps as combination_init. The docstring is spelled out in adjacent
// literals, which the compiler joins into the macro's single argument.
constexpr Constructor nonlinear_combination_init = MELVAR_COMBINATION_INIT(
    "\n        Do not use this __init__ directly, but create the object by\n        "
    ":meth:`~.melvar.Model.create_nonlinear_load_combination`\n        ");
// The load cases are a dictionary keyed by objects, which cannot go out as it is. form::id_factors
// turns it into a list of (id, factor) pairs in the dictionary's own order: a case with id 3 and
// factor 1.35 becomes (3, 1.35). Both combination classes use this serializer, so the attribute
// names stored by the shared constructor must stay as they are.
constexpr Serializer combination_wire{
    .keys = {{"combination_type", "combination_type", Wire::EnumValue},
             {.key = "load_cases",
              .source = "_load_cases",
              .wire = Wire::Native,
              .form = form::id_factors},
             optional("description", "_description")}};
// The combination type is a public attribute and the load cases are read through a property over
// _load_cases. The description stays in its underscored attribute and shows up in the wire form
// when set.
constexpr RecordTable load_combination{
    .name = "LoadCombination",
    .bases = {"MelvarObject"},
    .enums = {&combination_type},
    .init = &combination_init,
    .members = {dict_property("load_cases", "_load_cases", Ann::expr("Dict[LoadCase, float]")),
                serialize_properties(combination_wire)},
};
// Differs from LoadCombination in its name, its Type enumeration and its docstring. It is a
// separate class with the same base and not a subclass of LoadCombination, so an isinstance test
// for one does not match the other.
constexpr RecordTable nonlinear_load_combination{
    .name = "NonLinearLoadCombination",
    .bases = {"MelvarObject"},
    .enums = {&nonlinear_combination_type},
    .init = &nonlinear_combination_init,
    .members = {dict_property("load_cases", "_load_cases", Ann::expr("Dict[LoadCase, float]")),
                serialize_properties(combination_wire)},
};

// The checks run before the lists are stored, and their order decides which message the caller
// sees. One nonempty list is enough for the first check. After that each list is tested for
// duplicates on its own: [c1, c1] has length 2 but only 1 distinct item and is refused, while an
// empty list passes with 0 and 0.
constexpr Constructor result_class_init{
    .params = {self_(), object_id, name, arg("combinations", Ann::expr("List[LoadCombination]")),
               arg("nonlinear_combinations", Ann::expr("List[NonLinearLoadCombination]"))},
    .steps = {base_call,
              {.kind = Step::Kind::Check,
               .check = check::all_false,
               .params = {"combinations", "nonlinear_combinations"},
               .exception = "ValueError",
               .prefix = "A result class should at least consist of 'combinations' or "
                         "'nonlinear_combinations'."},
              {.kind = Step::Kind::Check,
               .check = check::unique,
               .params = {"combinations"},
               .exception = "ValueError",
               .prefix = "A result class can only consist of a unique set of load combinations."},
              {.kind = Step::Kind::Check,
               .check = check::unique,
               .params = {"nonlinear_combinations"},
               .exception = "ValueError",
               .prefix = "A result class can only consist of a unique set of nonlinear load "
                         "combinations."},
              store("_combinations", value_of("combinations")),
              store("_nonlinear_combinations", value_of("nonlinear_combinations"))},
    .doc = MELVAR_CREATE_DOC("create_result_class"),
};
// An empty list is left out instead of being written as an empty one. The constructor refuses two
// empty lists, so a newly built result class has at least one of the two keys.
constexpr Serializer result_class_wire{
    .keys = {{"combinations", "_combinations", Wire::Id, Container::List, When::Truthy},
             {"nonlinear_combinations", "_nonlinear_combinations", Wire::Id, Container::List,
              When::Truthy}}};
// Both lists sit under underscored names and are read through list properties. The serializer
// reads the underscored attributes directly, so the two views depend on the same names.
constexpr RecordTable result_class{
    .name = "ResultClass",
    .bases = {"MelvarObject"},
    .init = &result_class_init,
    .members = {list_property("combinations", "_combinations", Ann::expr("List[LoadCombination]")),
                list_property("nonlinear_combinations", "_nonlinear_combinations",
                              Ann::expr("List[NonLinearLoadCombination]")),
                serialize_properties(result_class_wire)},
};

// Strips and sections on planes --------------------------------------------------------------

constexpr Ann point = Ann::expr("Tuple[float, float, float]");

// The class name itself starts with an underscore, and the constructor's annotation and default
// expression spell it the same way. A rename has to cover all of them.
constexpr Enumeration effective_width_geometry{
    "_EffectiveWidthGeometry", {{"CONSTANT_SYMMETRIC", 0}, {"CONSTANT_ASYMMETRIC", 1}}};
// Tells how the strip's width is meant: as a width or as a number of thicknesses. The width
// attribute holds the number in both cases.
constexpr Enumeration effective_width_definition{"_EffectiveWidthDefinition",
                                                 {{"WIDTH", 0}, {"NUMBER_OF_THICKNESS", 1}}};
// The defaults are given as Python expressions that call the enumeration with 0, so they yield
// CONSTANT_SYMMETRIC and WIDTH. Renumbering those members would silently change the defaults. The
// steps store what they are given without any check on the points or the width.
constexpr Constructor integration_strip_init{
    .params = {self_(), object_id, name, arg("plane", Ann::expr("Plane")), arg("point_1", point),
               arg("point_2", point), arg("width", Ann::float_()),
               arg("effective_width_geometry", Ann::expr("_EffectiveWidthGeometry"))
                   .def_expr("_EffectiveWidthGeometry(0)"),
               arg("effective_width_definition", Ann::expr("_EffectiveWidthDefinition"))
                   .def_expr("_EffectiveWidthDefinition(0)")},
    .steps = {base_call, store("_plane", value_of("plane")), store("point_1", value_of("point_1")),
              store("point_2", value_of("point_2")), store("width", value_of("width")),
              store("_effective_width_geometry", value_of("effective_width_geometry")),
              store("_effective_width_definition", value_of("effective_width_definition"))},
    .doc = MELVAR_CREATE_DOC("create_integration_strip"),
};
// None of the keys is optional: the two enumerations have real members as defaults and the other
// arguments are required. The plane goes out as its id, the points as they were stored.
constexpr Serializer integration_strip_wire{
    .keys = {{"effective_width_geometry", "_effective_width_geometry", Wire::EnumValue},
             {"effective_width_definition", "_effective_width_definition", Wire::EnumValue},
             {"width", "width"},
             {"plane", "_plane", Wire::Id},
             {"point_1", "point_1"},
             {"point_2", "point_2"}}};
// The plane has a property over _plane, while the points and the width are public attributes. The
// two effective width settings have no property and are used through the serializer.
constexpr RecordTable integration_strip{
    .name = "IntegrationStrip",
    .bases = {"MelvarObject"},
    .enums = {&effective_width_geometry, &effective_width_definition},
    .init = &integration_strip_init,
    .members = {stored_property("plane", "_plane", Ann::expr("Plane")),
                serialize_properties(integration_strip_wire)},
};

// The single member has the value 1, so an expression such as Type(0), used for defaults
// elsewhere, would fail for this class.
constexpr Enumeration averaging_strip_type{"Type", {{"POINT", 1}}};
// NONE is a real member with the value 3 and not Python's None. The constructor requires a
// direction, so a strip without one is expressed by passing this member.
constexpr Enumeration averaging_direction{
    "Direction", {{"LONGITUDINAL", 0}, {"PERPENDICULAR", 1}, {"BOTH", 2}, {"NONE", 3}}};
// All arguments are required. The strip_type parameter is stored as _type, so the parameter, the
// attribute and the wire key "type" are three spellings of one value.
constexpr Constructor averaging_strip_init{
    .params = {self_(), object_id, name, arg("plane", Ann::expr("Plane")),
               arg("strip_type", Ann::expr("Type")), arg("point_1", point),
               arg("width", Ann::float_()), arg("length", Ann::float_()),
               arg("angle", Ann::float_()), arg("direction", Ann::expr("Direction"))},
    .steps = {base_call, store("_plane", value_of("plane")), store("_type", value_of("strip_type")),
              store("point_1", value_of("point_1")), store("width", value_of("width")),
              store("length", value_of("length")), store("angle", value_of("angle")),
              store("direction", value_of("direction"))},
    .doc = MELVAR_CREATE_DOC("create_averaging_strip"),
};
// Each key is written unconditionally, as the constructor has no defaults. The type and the
// direction go out as numbers: a POINT strip in BOTH directions writes type 1 and direction 2.
constexpr Serializer averaging_strip_wire{.keys = {{"plane", "_plane", Wire::Id},
                                                   {"type", "_type", Wire::EnumValue},
                                                   {"point_1", "point_1"},
                                                   {"width", "width"},
                                                   {"length", "length"},
                                                   {"angle", "angle"},
                                                   {"direction", "direction", Wire::EnumValue}}};
// Type and Direction are this class's own enumerations, unrelated to the classes of the same name
// in the loads. The bare names in the constructor's annotations refer to them.
constexpr RecordTable averaging_strip{
    .name = "AveragingStrip",
    .bases = {"MelvarObject"},
    .enums = {&averaging_strip_type, &averaging_direction},
    .init = &averaging_strip_init,
    .members = {stored_property("plane", "_plane", Ann::expr("Plane")),
                serialize_properties(averaging_strip_wire)},
};

// The default for a section is None and not one of these members, so leaving the argument out is
// different from passing UPRIGHT_TO_ELEMENT with its value 0.
constexpr Enumeration section_draw{"Draw",
                                   {{"UPRIGHT_TO_ELEMENT", 0},
                                    {"ELEMENT_PLANE", 1},
                                    {"X_DIRECTION", 2},
                                    {"Y_DIRECTION", 3},
                                    {"Z_DIRECTION", 4}}};
// The constructor takes no plane, just two points in space. Draw and the direction of the cut
// default to None and are stored that way, which later keeps their keys out of the wire form.
constexpr Constructor section_on_plane_init{
    .params = {self_(), object_id, name, arg("point_1", point), arg("point_2", point),
               arg("draw", Ann::text_ref("SectionOnPlane.Draw")).def_none(),
               arg("direction_of_cut", point).def_none()},
    .steps = {base_call, store("point_1", value_of("point_1")),
              store("point_2", value_of("point_2")), store("_draw", value_of("draw")),
              store("_direction_of_cut", value_of("direction_of_cut"))},
    .doc = MELVAR_CREATE_DOC("create_section_on_plane"),
};
// The points are written in any case and the last two keys when set. A section given only its
// points yields two keys here.
constexpr Serializer section_on_plane_wire{
    .keys = {{"point_1", "point_1"},
             {"point_2", "point_2"},
             optional("draw", "_draw", Wire::EnumValue),
             optional("direction_of_cut", "_direction_of_cut")}};
// The points are public attributes. The drawing mode and the cut direction have no property, so
// the underscored attributes are read by the serializer alone in this table.
constexpr RecordTable section_on_plane{
    .name = "SectionOnPlane",
    .bases = {"MelvarObject"},
    .enums = {&section_draw},
    .init = &section_on_plane_init,
    .members = {serialize_properties(section_on_plane_wire)},
};

// Project, mesh and solver settings and concrete ---------------------------------------------

// The settings objects are always object 1 without a name.
constexpr Step settings_base_call{
    .kind = Step::Kind::Base,
    .base_arguments = {{nullptr, constant("1")}, {nullptr, constant("''")}}};
// Has to remain a string literal, since the docstrings below splice it in by joining adjacent
// literals.
#define MELVAR_FROM_MODEL "(default: as defined in ESA model)"
// Keyword-only with a None default, so settings can be given in any combination and one that was
// left out can be told from an empty text.
constexpr Param optional_text(const char* param) {
    return kwonly(param, Ann::str()).def_none();
}

// The base call is given a fixed number and no name, so the project's name is kept apart in name_
// and not handed to the base. The other parameters are stored under their own names. All are
// keyword-only, and no argument is required.
constexpr Constructor project_data_init{
    .params = {self_(), optional_text("name"), optional_text("part"), optional_text("description"),
               optional_text("author"), optional_text("date")},
    .steps = {settings_base_call, store("name_", value_of("name")), store("part", value_of("part")),
              store("description", value_of("description")), store("author", value_of("author")),
              store("date", value_of("date"))},
    .doc = "\n        Basic project data.\n\n"
           "        :param name: project name " MELVAR_FROM_MODEL "\n"
           "        :param part: project part name " MELVAR_FROM_MODEL "\n"
           "        :param description: project description " MELVAR_FROM_MODEL "\n"
           "        :param author: name of the author " MELVAR_FROM_MODEL "\n"
           "        :param date: date of the last modification " MELVAR_FROM_MODEL "\n        ",
};
// The wire key carries the same trailing underscore as the attribute. Unset values are left out,
// in line with the docstring, where a missing value means that the one in the model stays in
// force.
constexpr Serializer project_data_wire{
    .keys = {optional("name_", "name_"), optional("part", "part"),
             optional("description", "description"), optional("author", "author"),
             optional("date", "date")}};
// The attributes are public, so apart from the wire form the record adds no properties of its own.
constexpr RecordTable project_data{
    .name = "ProjectData",
    .bases = {"MelvarObject"},
    .init = &project_data_init,
    .members = {serialize_properties(project_data_wire)},
};

constexpr Constructor mesh_setup_init{
    .params = {self_(), kwonly("average_1d", Ann::float_()).def(1.0),
               kwonly("average_2d", Ann::float_()).def(1.0),
               kwonly("division_2d_1d", Ann::int_()).def(50)},
    .steps = {settings_base_call, store("average_1d", value_of("average_1d")),
              store("average_2d", value_of("average_2d")),
              store("division_2d_1d", value_of("division_2d_1d"))},
    .doc = "\n        Mesh settings parameters.\n\n"
           "        :param average_1d: average size of cables, tendons, elements on subsoil and "
           "non-linear soil springs [m] (default: 1.0)\n"
           "        :param average_2d: average size of 2D elements and curved elements [m] "
           "(default: 1.0)\n"
           "        :param division_2d_1d: division for 2D-1D upgrade (default: 50)\n        ",
};
// Plain keys, because the defaults guarantee a number for each setting that is left out. The key
// order differs from the parameter order, which does no harm since keys are matched by name.
constexpr Serializer mesh_setup_wire{.keys = {{"division_2d_1d", "division_2d_1d"},
                                              {"average_2d", "average_2d"},
                                              {"average_1d", "average_1d"}}};
// Holds three public attributes and the wire form. As with the other settings objects, its
// constructor takes neither an id nor a name.
constexpr RecordTable mesh_setup{
    .name = "MeshSetup",
    .bases = {"MelvarObject"},
    .init = &mesh_setup_init,
    .members = {serialize_properties(mesh_setup_wire)},
};

// Both checks come before the stores and skip a falsy value, so None means that nothing was
// chosen. The allowed words are the Python tuples in the constants and are compared exactly:
// 'mindlin' passes, 'Mindlin' is refused. A new solver type has to be added to the tuple, the
// message and the docstring. The other three settings are stored unchecked.
constexpr Constructor solver_setup_init{
    .params = {self_(), kwonly("neglect_shear_force_deformation", Ann::bool_()).def_none(),
               optional_text("bending_theory"), optional_text("solver_type"),
               kwonly("number_of_sections", Ann::float_()).def_none(),
               kwonly("reinforcement_coefficient", Ann::float_()).def_none()},
    .steps = {settings_base_call,
              {.kind = Step::Kind::Check,
               .check = check::in_when_truthy,
               .source = constant("('mindlin', 'kirchhoff')"),
               .params = {"bending_theory"},
               .exception = "ValueError",
               .prefix = "'bending_theory' should be one of 'mindlin' | 'kirchhoff'"},
              {.kind = Step::Kind::Check,
               .check = check::in_when_truthy,
               .source = constant("('direct', 'iterative')"),
               .params = {"solver_type"},
               .exception = "ValueError",
               .prefix = "'solver_type' should be one of 'direct' | 'iterative'"},
              store("neglect_shear_force_deformation", value_of("neglect_shear_force_deformation")),
              store("bending_theory", value_of("bending_theory")),
              store("solver_type", value_of("solver_type")),
              store("number_of_sections", value_of("number_of_sections")),
              store("reinforcement_coefficient", value_of("reinforcement_coefficient"))},
    .doc =
        "\n        Solver setup.\n\n"
        "        :param neglect_shear_force_deformation: neglect shear force "
        "deformation " MELVAR_FROM_MODEL "\n"
        "        :param bending_theory: bending theory of plate/shell analysis, 'mindlin' | "
        "'kirchhoff' " MELVAR_FROM_MODEL "\n"
        "        :param solver_type: type of solver, 'direct' | 'iterative' " MELVAR_FROM_MODEL "\n"
        "        :param number_of_sections: number of sections on average member " MELVAR_FROM_MODEL
        "\n"
        "        :param reinforcement_coefficient: coefficient for reinforcement " MELVAR_FROM_MODEL
        "\n        ",
};
// Each setting is written when set, so an instance made without arguments asks for no change. The
// None default of neglect_shear_force_deformation is what separates "not given" from an explicit
// False.
constexpr Serializer solver_setup_wire{
    .keys = {optional("neglect_shear_force_deformation", "neglect_shear_force_deformation"),
             optional("bending_theory", "bending_theory"), optional("solver_type", "solver_type"),
             optional("number_of_sections", "number_of_sections"),
             optional("reinforcement_coefficient", "reinforcement_coefficient")}};
// The bending theory and the solver type are plain text attributes. The allowed words are checked
// at construction only, so a later assignment is not covered by the constructor's checks.
constexpr RecordTable solver_setup{
    .name = "SolverSetup",
    .bases = {"MelvarObject"},
    .init = &solver_setup_init,
    .members = {serialize_properties(solver_setup_wire)},
};

// The members select the part of the Eurocode for concrete that the material follows. The
// constructor requires one of them, so there is no default part.
constexpr Enumeration ec_part{
    "ECPart", {{"GENERAL", 0, "concrete EN 1992-1-1"}, {"BRIDGES", 1, "concrete EN 1992-2"}}};
// Only the id, the name and the part are required. Nine of the material values can be passed by
// position or keyword, while fck is keyword-only. Each defaults to None and is stored under its
// parameter name, except that the part goes into _part.
constexpr Constructor concrete_init{
    .params = {self_(), object_id, name, arg("part", Ann::expr("ECPart")),
               optional_float("thermal_expansion"), optional_float("unit_mass"),
               optional_float("wet_density"), optional_float("e_modulus"),
               optional_float("poisson"), optional_float("g_modulus"),
               optional_float("log_decrement"), optional_float("specific_heat"),
               optional_float("thermal_conductivity"), kwonly("fck", Ann::float_()).def_none()},
    .steps = {base_call, store("_part", value_of("part")),
              store("thermal_expansion", value_of("thermal_expansion")),
              store("unit_mass", value_of("unit_mass")),
              store("wet_density", value_of("wet_density")),
              store("e_modulus", value_of("e_modulus")), store("poisson", value_of("poisson")),
              store("g_modulus", value_of("g_modulus")),
              store("log_decrement", value_of("log_decrement")),
              store("specific_heat", value_of("specific_heat")),
              store("thermal_conductivity", value_of("thermal_conductivity")),
              store("fck", value_of("fck"))},
    .doc = "\nDo not use this __init__ directly, but create the object by "
           ":meth:`~.melvar.Model.update_concrete_material`\n        ",
};
// These are plain keys and not optional ones, so a material value that was not given still has its
// key. That differs from the solver and project settings, which leave unset values out.
constexpr Serializer concrete_wire{.keys = {{"part", "_part", Wire::EnumValue},
                                            {"thermal_expansion", "thermal_expansion"},
                                            {"unit_mass", "unit_mass"},
                                            {"wet_density", "wet_density"},
                                            {"e_modulus", "e_modulus"},
                                            {"poisson", "poisson"},
                                            {"g_modulus", "g_modulus"},
                                            {"log_decrement", "log_decrement"},
                                            {"specific_heat", "specific_heat"},
                                            {"thermal_conductivity", "thermal_conductivity"},
                                            {"fck", "fck"}}};
// One value has three names here: the parameter and the wire key are "part", the attribute is
// _part and the property is ec_part. The material values themselves are public attributes.
constexpr RecordTable concrete{
    .name = "Concrete",
    .bases = {"MelvarObject"},
    .enums = {&ec_part},
    .init = &concrete_init,
    .members = {stored_property("ec_part", "_part", Ann::text_ref("Concrete.ECPart")),
                serialize_properties(concrete_wire)},
};

// Free loads --------------------------------------------------------------------------------

constexpr Param load_case_param = arg("load_case", Ann::expr("LoadCase"));
// Two coordinates, used for the positions of free line and point loads. The strips and sections
// above use the three-coordinate `point`.
constexpr Ann xy = Ann::expr("Tuple[float, float]");

// Free line and point loads take this as an argument with AUTO as the default. A free surface load
// has no such argument and derives the member from its selection of planes.
constexpr Enumeration free_select{"Select", {{"AUTO", 0}, {"SELECT", 1}}};
// ALL has the value 0 and is therefore the default of the free line and point loads, whose option
// macro builds its defaults with (0).
constexpr Enumeration free_validity{"Validity",
                                    {{"ALL", 0},
                                     {"NEG_Z", 1},
                                     {"POS_Z", 2},
                                     {"FROM_TO", 3},
                                     {"ZERO_Z", 4},
                                     {"NEG_Z_INCL_ZERO", 5},
                                     {"POS_Z_INCL_ZERO", 6}}};
// Three coordinate systems, where the shared csys template has two. Value 1 is MEMBER_LCS here and
// LOCAL there, so the free loads cannot use the shared template.
constexpr Enumeration free_csys{"CSys", {{"GLOBAL", 0}, {"MEMBER_LCS", 1}, {"LOAD_LCS", 2}}};
// The subclasses call this with positional arguments in exactly this order, so a change here has
// to be repeated in free_load_call and in the base step of the free surface load. They name the
// last argument "system", and it arrives here as c_sys. The direction is stored publicly and the
// other options under underscored names, which the subclasses' serializers read.
constexpr Constructor free_load_init{
    .params = {self_(), object_id, name, load_case_param, arg("direction", Ann::expr("Direction")),
               arg("select", Ann::expr("Select")),
               arg("validity", Ann::expr("Validity")).def_none(),
               arg("load_type", Ann::expr("Type")).def_none(),
               arg("c_sys", Ann::expr("CSys")).def_none()},
    .steps = {base_call, store("_load_case", value_of("load_case")),
              store("direction", value_of("direction")), store("_validity", value_of("validity")),
              store("_load_type", value_of("load_type")), store("_select", value_of("select")),
              store("_c_sys", value_of("c_sys"))},
    .doc = "\n        Do not use this __init__ directly, but create the object by "
           ":meth:`~.melvar.Model.create_free_point_load`,\n        "
           ":meth:`~.melvar.Model.create_free_line_load` or "
           ":meth:`~.melvar.Model.create_free_surface_load`\n        ",
    .abstract = true,
};
// Holds the enumerations that the three kinds of free load share, which they refer to as
// FreeLoad.<name>. Location is among them although this constructor stores none; the line and
// surface loads do. Distribution is absent because those two define different members for it.
constexpr RecordTable free_load{
    .name = "FreeLoad",
    .bases = {"MelvarObject"},
    .doc = " Abstract base class of all free loads. ",
    .enums = {&direction, &free_select, &force_type, &free_validity, &free_csys, &location},
    .init = &free_load_init,
    .members = {stored_property("load_case", "_load_case", Ann::expr("LoadCase"))},
};

// FreeLoad.__init__(object_id, name, load_case, direction, select, validity, load_type, system).
constexpr Step free_load_call{.kind = Step::Kind::Base,
                              .base_arguments = {{nullptr, value_of("object_id")},
                                                 {nullptr, value_of("name")},
                                                 {nullptr, value_of("load_case")},
                                                 {nullptr, value_of("direction")},
                                                 {nullptr, value_of("select")},
                                                 {nullptr, value_of("validity")},
                                                 {nullptr, value_of("load_type")},
                                                 {nullptr, value_of("system")}}};
// A free-load option defaulting to the member of value 0 of the base's enumeration.
#define MELVAR_FREE_OPTION(param, enumeration)                                                     \
    arg(param, Ann::expr("FreeLoad." enumeration)).def_expr("FreeLoad." enumeration "(0)")
// The options written last, each when set.
#define MELVAR_FREE_OPTIONAL_KEYS                                                                  \
    optional("load_type", "_load_type", Wire::EnumValue),                                          \
        optional("validity", "_validity", Wire::EnumValue),                                        \
        optional("c_sys", "_c_sys", Wire::EnumValue)

// The option macro gives validity ALL, load type FORCE, selection AUTO, system GLOBAL and location
// LENGTH as defaults, each the member with value 0. The distribution defaults to TRAPEZOIDAL,
// whose value is 1, so its default is written by name. Both magnitudes are required for either
// distribution. The base call stores the shared options, the remaining steps what is particular to
// a line.
constexpr Constructor free_line_load_init{
    .params = {self_(), object_id, name, load_case_param, arg("point_1", xy), arg("point_2", xy),
               arg("direction", Ann::expr("FreeLoad.Direction")), arg("magnitude_1", Ann::float_()),
               arg("magnitude_2", Ann::float_()),
               arg("distribution", Ann::expr("Distribution")).def_expr("Distribution.TRAPEZOIDAL"),
               MELVAR_FREE_OPTION("validity", "Validity"), MELVAR_FREE_OPTION("load_type", "Type"),
               MELVAR_FREE_OPTION("select", "Select"), MELVAR_FREE_OPTION("system", "CSys"),
               MELVAR_FREE_OPTION("location", "Location")},
    .steps = {free_load_call, store("point_1", value_of("point_1")),
              store("point_2", value_of("point_2")), store("magnitude_1", value_of("magnitude_1")),
              store("magnitude_2", value_of("magnitude_2")),
              store("_distribution", value_of("distribution")),
              store("_location", value_of("location"))},
    .doc = MELVAR_CREATE_DOC("create_free_line_load"),
};
// The shared options come last through the macro. As their defaults are real members, they are
// written unless the caller passes None explicitly. The "c_sys" key reads _c_sys, which the base
// constructor filled from the argument called system.
constexpr Serializer free_line_load_wire{
    .keys = {{"point_1", "point_1"},
             {"point_2", "point_2"},
             {"load_case", "_load_case", Wire::Id},
             {"direction", "direction", Wire::EnumValue},
             {"distribution", "_distribution", Wire::EnumValue},
             {"magnitude_1", "magnitude_1"},
             {"magnitude_2", "magnitude_2"},
             {"select", "_select", Wire::EnumValue},
             {"location", "_location", Wire::EnumValue},
             MELVAR_FREE_OPTIONAL_KEYS}};
// Adds its own Distribution with UNIFORM and TRAPEZOIDAL and inherits everything else from
// FreeLoad, including the load_case property.
constexpr RecordTable free_line_load{
    .name = "FreeLineLoad",
    .bases = {"FreeLoad"},
    .enums = {&distribution},
    .init = &free_line_load_init,
    .members = {serialize_properties(free_line_load_wire)},
};

// Has no location or distribution, as a single force at one position needs neither. The order of
// load_type and validity differs from the free line load, which matters to callers who pass them
// by position. free_load_call refers to the parameters by name and is not affected.
constexpr Constructor free_point_load_init{
    .params = {self_(), object_id, name, load_case_param,
               arg("direction", Ann::expr("FreeLoad.Direction")), arg("magnitude", Ann::float_()),
               arg("position", xy), MELVAR_FREE_OPTION("load_type", "Type"),
               MELVAR_FREE_OPTION("validity", "Validity"), MELVAR_FREE_OPTION("select", "Select"),
               MELVAR_FREE_OPTION("system", "CSys")},
    .steps = {free_load_call, store("magnitude", value_of("magnitude")),
              store("position", value_of("position"))},
    .doc = MELVAR_CREATE_DOC("create_free_point_load"),
};
// Contains the same shared keys as the free line load apart from the location. The position is
// written as stored, a pair of two coordinates.
constexpr Serializer free_point_load_wire{.keys = {{"load_case", "_load_case", Wire::Id},
                                                   {"direction", "direction", Wire::EnumValue},
                                                   {"select", "_select", Wire::EnumValue},
                                                   {"magnitude", "magnitude"},
                                                   {"position", "position"},
                                                   MELVAR_FREE_OPTIONAL_KEYS}};
// Defines no enumerations of its own. Those used in the constructor's annotations and defaults
// come from FreeLoad.
constexpr RecordTable free_point_load{
    .name = "FreePointLoad",
    .bases = {"FreeLoad"},
    .init = &free_point_load_init,
    .members = {serialize_properties(free_point_load_wire)},
};

// Decides how many magnitudes are needed: UNIFORM gets by with q1, DIR_X and DIR_Y also need q2,
// and POINTS needs q2 and q3. The member names are repeated as text in the constructor's checks,
// so a rename has to be made there too.
constexpr Enumeration free_surface_distribution{
    "Distribution", {{"UNIFORM", 0}, {"DIR_X", 1}, {"DIR_Y", 2}, {"POINTS", 3}}};
// A magnitude the distribution in force needs: the one given, POINTS where None was given.
#define MELVAR_SURFACE_NEEDS(param, ...)                                                           \
    {.kind = Step::Kind::Check,                                                                    \
     .check = check::required_when,                                                                \
     .source = path("FreeSurfaceLoad.Distribution"),                                               \
     .params = {"distribution", param},                                                            \
     .exception = "ValueError",                                                                    \
     .prefix = param " should be defined with distribution = ",                                    \
     .suffix = ".",                                                                                \
     .members = {__VA_ARGS__},                                                                     \
     .other = path("FreeSurfaceLoad.Distribution.POINTS")}
// The polygon check precedes even the base call. It counts None as 0 points, so the argument is
// needed in practice despite its default. A nonempty selection of planes turns into SELECT and an
// empty or missing one into AUTO. The magnitude checks come last and treat a missing distribution
// as POINTS. With q1 alone, distribution UNIFORM is accepted, whereas leaving the distribution out
// is refused for want of q2.
constexpr Constructor free_surface_load_init{
    .params = {self_(), object_id, name, load_case_param,
               arg("direction", Ann::expr("FreeLoad.Direction")), arg("q1", Ann::float_()),
               optional_float("q2"), optional_float("q3"),
               arg("points", Ann::expr("List[Tuple[float, float]]")).def_none(),
               arg("distribution", Ann::expr("Distribution")).def_none(),
               arg("load_type", Ann::expr("FreeLoad.Type")).def_none(),
               arg("validity", Ann::expr("FreeLoad.Validity")).def_none(),
               arg("system", Ann::expr("FreeLoad.CSys")).def_none(),
               arg("location", Ann::expr("FreeLoad.Location")).def_none(),
               arg("selection", Ann::expr("List[Plane]")).def_none()},
    .steps = {{.kind = Step::Kind::Check,
               .check = check::fewer_than,
               .source = constant("3"),
               .params = {"points"},
               .exception = "ValueError",
               .prefix = "Polygon must have at least 3 points"},
              {.kind = Step::Kind::Base,
               .base_arguments = {{nullptr, value_of("object_id")},
                                  {nullptr, value_of("name")},
                                  {nullptr, value_of("load_case")},
                                  {nullptr, value_of("direction")},
                                  {nullptr, path_when_truthy("selection", "FreeLoad.Select.SELECT",
                                                             "FreeLoad.Select.AUTO")},
                                  {nullptr, value_of("validity")},
                                  {nullptr, value_of("load_type")},
                                  {nullptr, value_of("system")}}},
              store("q1", value_of("q1")),
              store("_q2", value_of("q2")),
              store("_q3", value_of("q3")),
              store("_points", value_of("points")),
              store("_distribution", value_of("distribution")),
              store("_location", value_of("location")),
              store("_selection", value_of("selection")),
              MELVAR_SURFACE_NEEDS("q2", "DIR_X", "DIR_Y", "POINTS"),
              MELVAR_SURFACE_NEEDS("q3", "POINTS")},
    .doc = MELVAR_CREATE_DOC("create_free_surface_load"),
};
// The selection is written as a list of plane ids and only when it is not empty. There is no
// "select" key as in the other free loads. The serializer reads the underscored attributes and not
// the properties, so a missing distribution stays out of the wire form even though the property
// reports POINTS.
constexpr Serializer free_surface_load_wire{
    .keys = {{"load_case", "_load_case", Wire::Id},
             {"direction", "direction", Wire::EnumValue},
             {"q1", "q1"},
             {"points", "_points"},
             optional("q2", "_q2"),
             optional("q3", "_q3"),
             optional("load_type", "_load_type", Wire::EnumValue),
             optional("distribution", "_distribution", Wire::EnumValue),
             optional("validity", "_validity", Wire::EnumValue),
             {"selection", "_selection", Wire::Id, Container::List, When::Truthy},
             optional("c_sys", "_c_sys", Wire::EnumValue),
             optional("location", "_location", Wire::EnumValue)}};
// The properties fill in what the caller left out: points and selection read as an empty list, and
// the distribution as POINTS. This is the same fallback that the constructor's magnitude checks
// use, so the two have to be changed together. The raw None remains in the underscored attributes.
constexpr RecordTable free_surface_load{
    .name = "FreeSurfaceLoad",
    .bases = {"FreeLoad"},
    .enums = {&free_surface_distribution},
    .init = &free_surface_load_init,
    .members = {stored_property("q2", "_q2", Ann::expr("Optional[float]")),
                stored_property("q3", "_q3", Ann::expr("Optional[float]")),
                list_or_empty_property("points", "_points",
                                       Ann::expr("Optional[List[Tuple[float, float]]]")),
                none_or_property("distribution", "_distribution",
                                 "FreeSurfaceLoad.Distribution.POINTS",
                                 Ann::text_ref("FreeSurfaceLoad.Distribution")),
                list_or_empty_property("selection", "_selection",
                                       Ann::expr("Optional[List[Plane]]")),
                serialize_properties(free_surface_load_wire)},
};

// Line loads and moments ---------------------------------------------------------------------

constexpr Param beam_param = arg("beam", Ann::expr("Beam"));
// Reads _beam, so a record that lists this member needs a constructor step storing that attribute.
constexpr Member beam_property = stored_property("beam", "_beam", Ann::expr("Beam"));
// Shared by the records that store their load case as _load_case. The free loads do not use it,
// since FreeLoad declares the same property itself.
constexpr Member load_case_property =
    stored_property("load_case", "_load_case", Ann::expr("LoadCase"));
// Worked out from the stored _edge and not from an attribute of its own: the first item of a
// (plane, number) tuple, or the plane of an internal edge. Records using it must store _edge.
constexpr Member plane_property = edge_plane_property(Ann::expr("Plane"));

// Both positions with an ABSOLUTE coordinate definition of the class `owner`.
#define MELVAR_POSITIONS_WHEN_ABSOLUTE(owner)                                                      \
    {.kind = Step::Kind::Check,                                                                    \
     .check = check::positions_when_absolute,                                                      \
     .source = path(owner ".CDef.ABSOLUTE"),                                                       \
     .params = {"c_def", "position_x1", "position_x2"},                                            \
     .exception = "ValueError",                                                                    \
     .prefix = "position_x1 and position_x2 must be set if c_def = ",                              \
     .suffix = ""}
// The optional arguments of a line moment after m1.
#define MELVAR_MOMENT_OPTIONS                                                                      \
    optional_float("m2"), arg("direction", Ann::expr("Direction")).def_none(),                     \
        arg("c_def", Ann::expr("CDef")).def_none(), optional_float("position_x1"),                 \
        optional_float("position_x2"), arg("origin", Ann::expr("Origin")).def_none()
// The attribute names here have to match those read by MELVAR_LINE_OPTIONAL_KEYS. m1 and m2 are
// public and the other attributes underscored. The beam or the edge is stored by each constructor
// separately, as that is where the two line moments differ.
#define MELVAR_MOMENT_STORES                                                                       \
    store("_load_case", value_of("load_case")), store("m1", value_of("m1")),                       \
        store("m2", value_of("m2")), store("_direction", value_of("direction")),                   \
        store("_c_def", value_of("c_def")), store("_position_x1", value_of("position_x1")),        \
        store("_position_x2", value_of("position_x2")), store("_origin", value_of("origin"))
// The optional keys of a line moment: the second magnitude, then the options.
#define MELVAR_LINE_OPTIONAL_KEYS(second)                                                          \
    optional(second, second), optional("direction", "_direction", Wire::EnumValue),                \
        optional("c_def", "_c_def", Wire::EnumValue), optional("position_x1", "_position_x1"),     \
        optional("position_x2", "_position_x2"), optional("origin", "_origin", Wire::EnumValue)
// The argument must be a string literal holding the bare method name. The macro joins it with the
// text before it and adds the closing backquote and full stop.
#define MELVAR_MOMENT_DOC(method)                                                                  \
    "\n        Do not use this __init__ directly, but create the object by "                       \
    ":meth:`~.melvar.Model." method "`.\n        "

// Every argument is required, including both positions and the coordinate definition, so the
// position check of the line moments has no place here. The load type comes from the template that
// has SELF_WEIGHT. The steps store the values under their own names, apart from the load case and
// the beam, which go into underscored attributes.
constexpr Constructor line_load_init{
    .params = {self_(), object_id, name, load_case_param, beam_param,
               arg("load_type", Ann::expr("Type")), arg("distribution", Ann::expr("Distribution")),
               arg("load_start", Ann::float_()), arg("load_end", Ann::float_()),
               arg("direction", Ann::expr("Direction")), arg("c_sys", Ann::expr("CSys")),
               arg("position_start", Ann::float_()), arg("position_end", Ann::float_()),
               arg("c_def", Ann::expr("CDef")), arg("origin", Ann::expr("Origin")),
               arg("ey", Ann::float_()), arg("ez", Ann::float_())},
    .steps = {base_call, store("_load_case", value_of("load_case")),
              store("_beam", value_of("beam")), store("load_type", value_of("load_type")),
              store("distribution", value_of("distribution")),
              store("load_start", value_of("load_start")), store("load_end", value_of("load_end")),
              store("direction", value_of("direction")), store("c_sys", value_of("c_sys")),
              store("position_start", value_of("position_start")),
              store("position_end", value_of("position_end")), store("c_def", value_of("c_def")),
              store("origin", value_of("origin")), store("ey", value_of("ey")),
              store("ez", value_of("ez"))},
    .doc = MELVAR_CREATE_DOC("create_line_load"),
};
// No key is optional because no constructor argument is. The beam and the load case go out as ids
// and the enumerations as their numbers: a uniform force along Z writes load_type 0, direction 2
// and distribution 0.
constexpr Serializer line_load_wire{.keys = {{"beam", "_beam", Wire::Id},
                                             {"load_type", "load_type", Wire::EnumValue},
                                             {"load_case", "_load_case", Wire::Id},
                                             {"direction", "direction", Wire::EnumValue},
                                             {"distribution", "distribution", Wire::EnumValue},
                                             {"load_start", "load_start"},
                                             {"load_end", "load_end"},
                                             {"c_sys", "c_sys", Wire::EnumValue},
                                             {"position_start", "position_start"},
                                             {"position_end", "position_end"},
                                             {"c_def", "c_def", Wire::EnumValue},
                                             {"origin", "origin", Wire::EnumValue},
                                             {"ey", "ey"},
                                             {"ez", "ez"}}};
// Uses the beam wording of CDef and Origin, and weight_type so that Type has SELF_WEIGHT. The
// point load on a beam lists force_type instead, which has FORCE alone.
constexpr RecordTable line_load{
    .name = "LineLoad",
    .bases = {"MelvarObject"},
    .enums = {&csys, &cdef_beam, &direction, &distribution, &origin_beam, &weight_type},
    .init = &line_load_init,
    .members = {beam_property, load_case_property, serialize_properties(line_load_wire)},
};

// The position check runs before the stores. With CDef.ABSOLUTE, a position_x1 of 0.0 and no
// position_x2 is refused, as both must be given. With RELATIVE, or without a coordinate
// definition, missing positions are accepted. The check finds ABSOLUTE through the class name
// given to the macro, which must match the record's name.
constexpr Constructor line_moment_on_beam_init{
    .params = {self_(), object_id, name, beam_param, load_case_param, arg("m1", Ann::float_()),
               MELVAR_MOMENT_OPTIONS},
    .steps = {base_call, MELVAR_POSITIONS_WHEN_ABSOLUTE("LineMomentOnBeam"),
              store("_beam", value_of("beam")), MELVAR_MOMENT_STORES},
    .doc = MELVAR_MOMENT_DOC("create_line_moment_on_beam"),
};
// The beam, the load case and m1 are written in any case. "m2" goes to the macro because it is the
// optional second magnitude and serves as both key and attribute name.
constexpr Serializer line_moment_on_beam_wire{.keys = {{"beam", "_beam", Wire::Id},
                                                       {"load_case", "_load_case", Wire::Id},
                                                       {"m1", "m1"},
                                                       MELVAR_LINE_OPTIONAL_KEYS("m2")}};
// Takes the beam variants of the coordinate and origin enumerations. It has no properties for the
// beam or the load case, unlike LineLoad, so those stay in _beam and _load_case.
constexpr RecordTable line_moment_on_beam{
    .name = "LineMomentOnBeam",
    .bases = {"MelvarObject"},
    .enums = {&cdef_beam, &direction, &origin_beam},
    .init = &line_moment_on_beam_init,
    .members = {serialize_properties(line_moment_on_beam_wire)},
};

// The edge is either a (plane, number) tuple or an internal edge. The edge check looks at tuples
// only and expects a number from 1 to the count of the plane's corner nodes. It comes before the
// position check, so a bad edge number is reported first. The remaining options behave as in the
// moment on a beam.
constexpr Constructor line_moment_on_plane_init{
    .params = {self_(), object_id, name,
               arg("edge", Ann::expr("Union[Tuple[Plane, int], 'InternalEdge']")), load_case_param,
               arg("m1", Ann::float_()), MELVAR_MOMENT_OPTIONS},
    .steps = {base_call, edge_number, MELVAR_POSITIONS_WHEN_ABSOLUTE("LineMomentOnPlane"),
              store("_edge", value_of("edge")), MELVAR_MOMENT_STORES},
    .doc = MELVAR_MOMENT_DOC("create_line_moment_on_plane"),
};
// The edge takes two shapes on the wire: a tuple becomes the plane's id with the edge number, and
// an internal edge becomes its own id. The other keys equal those of the moment on a beam.
constexpr Serializer line_moment_on_plane_wire{.keys = {edge_key,
                                                        {"load_case", "_load_case", Wire::Id},
                                                        {"m1", "m1"},
                                                        MELVAR_LINE_OPTIONAL_KEYS("m2")}};
// Uses the plane edge variants of CDef and Origin, whose numbers equal the beam ones. The plane is
// derived from the edge, so no plane is stored separately that could disagree with it.
constexpr RecordTable line_moment_on_plane{
    .name = "LineMomentOnPlane",
    .bases = {"MelvarObject"},
    .enums = {&cdef_edge, &direction, &origin_edge},
    .init = &line_moment_on_plane_init,
    .members = {plane_property, serialize_properties(line_moment_on_plane_wire)},
};

// Three checks run before the stores. This edge check lets a plane without corner nodes pass,
// which the one for line moments does not. The positions are needed with ABSOLUTE. Finally LOCAL
// demands Location.LENGTH to be passed explicitly: with LOCAL, a location of None is refused just
// as PROJECTION is. If c_sys itself is left out, the location is not checked.
constexpr Constructor line_force_surface_init{
    .params = {self_(), object_id, name, edge_param, load_case_param, arg("p1", Ann::float_()),
               optional_float("p2"), arg("direction", Ann::expr("Direction")).def_none(),
               arg("location", Ann::expr("Location")).def_none(),
               arg("c_sys", Ann::expr("CSys")).def_none(),
               arg("c_def", Ann::expr("CDef")).def_none(), optional_float("position_x1"),
               optional_float("position_x2"), arg("origin", Ann::expr("Origin")).def_none()},
    .steps = {base_call,
              edge_number_with_corners,
              MELVAR_POSITIONS_WHEN_ABSOLUTE("LineForceSurface"),
              {.kind = Step::Kind::Check,
               .check = check::equal_when,
               .source = path("LineForceSurface.CSys.LOCAL"),
               .params = {"c_sys", "location"},
               .exception = "ValueError",
               .prefix = "location must be Location.LENGTH with c_sys = ",
               .suffix = ".",
               .other = path("LineForceSurface.Location.LENGTH")},
              store("_edge", value_of("edge")),
              store("_load_case", value_of("load_case")),
              store("direction", value_of("direction")),
              store("p1", value_of("p1")),
              store("p2", value_of("p2")),
              store("_c_sys", value_of("c_sys")),
              store("_location", value_of("location")),
              store("_c_def", value_of("c_def")),
              store("_position_x1", value_of("position_x1")),
              store("_position_x2", value_of("position_x2")),
              store("_origin", value_of("origin"))},
    .doc = MELVAR_CREATE_DOC("create_line_load_on_plane"),
};
// p1 is written in any case and the options when set. The keys read the raw attributes, so the
// fallback members that the properties report are not sent for arguments left as None. The
// direction and the two magnitudes are public attributes, hence no underscore in their sources.
constexpr Serializer line_force_surface_wire{
    .keys = {edge_key,
             {"load_case", "_load_case", Wire::Id},
             {"p1", "p1"},
             optional("p2", "p2"),
             optional("direction", "direction", Wire::EnumValue),
             optional("c_sys", "_c_sys", Wire::EnumValue),
             optional("location", "_location", Wire::EnumValue),
             optional("c_def", "_c_def", Wire::EnumValue),
             optional("position_x1", "_position_x1"),
             optional("position_x2", "_position_x2"),
             optional("origin", "_origin", Wire::EnumValue)}};
// There is no distribution argument and no such key: the property derives UNIFORM or TRAPEZOIDAL
// from p2. The other properties replace a stored None with LOCAL, LENGTH, RELATIVE or FROM_START.
// The positions have no fallback and read as None. Code that must know whether the caller gave a
// value has to look at the underscored attribute.
constexpr RecordTable line_force_surface{
    .name = "LineForceSurface",
    .bases = {"MelvarObject"},
    .enums = {&csys, &direction, &distribution, &location, &cdef_edge, &origin_edge},
    .init = &line_force_surface_init,
    .members = {plane_property, load_case_property,
                none_or_property("c_sys", "_c_sys", "LineForceSurface.CSys.LOCAL",
                                 Ann::text_ref("LineForceSurface.CSys")),
                none_or_property("location", "_location", "LineForceSurface.Location.LENGTH",
                                 Ann::text_ref("LineForceSurface.Location")),
                choice_property("distribution", "p2", "LineForceSurface.Distribution.UNIFORM",
                                "LineForceSurface.Distribution.TRAPEZOIDAL",
                                Ann::text_ref("LineForceSurface.Distribution")),
                none_or_property("c_def", "_c_def", "LineForceSurface.CDef.RELATIVE",
                                 Ann::text_ref("LineForceSurface.CDef")),
                stored_property("position_x1", "_position_x1", Ann::expr("Optional[float]")),
                stored_property("position_x2", "_position_x2", Ann::expr("Optional[float]")),
                none_or_property("origin", "_origin", "LineForceSurface.Origin.FROM_START",
                                 Ann::text_ref("LineForceSurface.Origin")),
                serialize_properties(line_force_surface_wire)},
};

// Point loads and moments --------------------------------------------------------------------

constexpr Param node_param = arg("node", Ann::expr("Node"));
// Reads _node, which both constructors of loads on a node store.
constexpr Member node_property = stored_property("node", "_node", Ann::expr("Node"));
// The same annotation text as `point`, kept under another name because the three numbers are
// angles here and not coordinates.
constexpr Ann angles = Ann::expr("Tuple[float, float, float]");

// Direction, coordinate system and angles may be left out and are then stored as None. They go
// into public attributes without a fallback property, so readers of c_sys or direction must be
// ready for None, unlike with LineForceSurface.
constexpr Constructor point_load_node_init{
    .params = {self_(), object_id, name, node_param, load_case_param, arg("load", Ann::float_()),
               arg("direction", Ann::expr("Direction")).def_none(),
               arg("c_sys", Ann::expr("CSys")).def_none(), arg("angle", angles).def_none()},
    .steps = {base_call, store("_node", value_of("node")),
              store("_load_case", value_of("load_case")), store("load", value_of("load")),
              store("direction", value_of("direction")), store("c_sys", value_of("c_sys")),
              store("angle", value_of("angle"))},
    .doc = MELVAR_CREATE_DOC("create_point_load_node"),
};
// A load given just its node, load case and value writes three keys. The other three follow the
// None defaults of the constructor and are added when set.
constexpr Serializer point_load_node_wire{
    .keys = {{"node", "_node", Wire::Id},
             {"load_case", "_load_case", Wire::Id},
             {"load", "load"},
             optional("direction", "direction", Wire::EnumValue),
             optional("c_sys", "c_sys", Wire::EnumValue),
             optional("angle", "angle")}};
// CSys and Direction come from the shared templates, but each record makes its own classes from
// them. PointLoadNode.Direction.X and PointLoad.Direction.X are therefore members of different
// classes, even though both have the value 0.
constexpr RecordTable point_load_node{
    .name = "PointLoadNode",
    .bases = {"MelvarObject"},
    .enums = {&csys, &direction},
    .init = &point_load_node_init,
    .members = {node_property, load_case_property, serialize_properties(point_load_node_wire)},
};

// The load value, direction and load type are required. Everything that places the load along or
// beside the beam defaults to None. The angle is keyword-only, so it cannot be reached by adding
// one more positional argument after ez. The steps store the arguments unchecked, with just the
// load case and the beam under underscored names.
constexpr Constructor point_load_init{
    .params = {self_(), object_id, name, load_case_param, beam_param,
               arg("direction", Ann::expr("Direction")), arg("load_type", Ann::expr("Type")),
               arg("load_value", Ann::float_()), arg("c_sys", Ann::expr("CSys")).def_none(),
               arg("c_def", Ann::expr("CDef")).def_none(), optional_float("position_x"),
               arg("origin", Ann::expr("Origin")).def_none(), arg("repeat", Ann::int_()).def_none(),
               optional_float("ey"), optional_float("ez"), kwonly("angle", angles).def_none()},
    .steps = {base_call, store("_load_case", value_of("load_case")),
              store("_beam", value_of("beam")), store("direction", value_of("direction")),
              store("load_type", value_of("load_type")),
              store("load_value", value_of("load_value")), store("c_sys", value_of("c_sys")),
              store("c_def", value_of("c_def")), store("position_x", value_of("position_x")),
              store("origin", value_of("origin")), store("repeat", value_of("repeat")),
              store("ey", value_of("ey")), store("ez", value_of("ez")),
              store("angle", value_of("angle"))},
    .doc = MELVAR_CREATE_DOC("create_point_load"),
};
// The eight optional keys mirror the constructor's None defaults. When adding an option, the
// parameter, its store step and its key here have to agree on the attribute name, since the
// serializer finds the value by that name.
constexpr Serializer point_load_wire{.keys = {{"beam", "_beam", Wire::Id},
                                              {"load_case", "_load_case", Wire::Id},
                                              {"direction", "direction", Wire::EnumValue},
                                              {"load_type", "load_type", Wire::EnumValue},
                                              {"load_value", "load_value"},
                                              optional("c_sys", "c_sys", Wire::EnumValue),
                                              optional("c_def", "c_def", Wire::EnumValue),
                                              optional("position_x", "position_x"),
                                              optional("origin", "origin", Wire::EnumValue),
                                              optional("repeat", "repeat"),
                                              optional("ey", "ey"),
                                              optional("ez", "ez"),
                                              optional("angle", "angle")}};
// Type comes from force_type here, so PointLoad.Type has the single member FORCE. Self weight can
// be expressed by a LineLoad or SurfaceLoad, whose records list weight_type.
constexpr RecordTable point_load{
    .name = "PointLoad",
    .bases = {"MelvarObject"},
    .enums = {&csys, &cdef_beam, &direction, &distribution, &origin_beam, &force_type},
    .init = &point_load_init,
    .members = {beam_property, load_case_property, serialize_properties(point_load_wire)},
};

// In contrast to the force on a node, direction and coordinate system are required and there is no
// angle. The value of the moment is kept in an attribute called load, the same name as in
// PointLoadNode.
constexpr Constructor point_moment_node_init{
    .params = {self_(), object_id, name, node_param, load_case_param, arg("load", Ann::float_()),
               arg("direction", Ann::expr("Direction")), arg("c_sys", Ann::expr("CSys"))},
    .steps = {base_call, store("_node", value_of("node")),
              store("_load_case", value_of("load_case")), store("load", value_of("load")),
              store("direction", value_of("direction")), store("c_sys", value_of("c_sys"))},
    .doc = MELVAR_MOMENT_DOC("create_point_moment_node"),
};
// All five keys are plain because the constructor has no defaults. A moment about Y in the global
// system writes direction 1 and c_sys 0.
constexpr Serializer point_moment_node_wire{.keys = {{"node", "_node", Wire::Id},
                                                     {"load_case", "_load_case", Wire::Id},
                                                     {"load", "load"},
                                                     {"direction", "direction", Wire::EnumValue},
                                                     {"c_sys", "c_sys", Wire::EnumValue}}};
// Has the same enumerations and properties as PointLoadNode. It is a separate class with the same
// base, so the two kinds of load can be told apart by type.
constexpr RecordTable point_moment_node{
    .name = "PointMomentNode",
    .bases = {"MelvarObject"},
    .enums = {&csys, &direction},
    .init = &point_moment_node_init,
    .members = {node_property, load_case_property, serialize_properties(point_moment_node_wire)},
};

// Surface and thermal loads ------------------------------------------------------------------

constexpr Param plane_param = arg("plane", Ann::expr("Plane"));

// Loads a whole plane, so there is no edge, position or distribution. Location is required here,
// while LineForceSurface lets it default. LOCAL combined with PROJECTION is not checked in these
// steps, though the line load on a plane refuses that pair.
constexpr Constructor surface_load_init{
    .params = {self_(), object_id, name, load_case_param, plane_param,
               arg("direction", Ann::expr("Direction")), arg("load_type", Ann::expr("Type")),
               arg("load_value", Ann::float_()), arg("c_sys", Ann::expr("CSys")),
               arg("location", Ann::expr("Location"))},
    .steps = {base_call, store("_load_case", value_of("load_case")),
              store("_plane", value_of("plane")), store("direction", value_of("direction")),
              store("load_type", value_of("load_type")),
              store("load_value", value_of("load_value")), store("c_sys", value_of("c_sys")),
              store("location", value_of("location"))},
    .doc = MELVAR_CREATE_DOC("create_surface_load"),
};
// Everything is written unconditionally, in step with the required arguments. A projected force
// along Z in the global system writes direction 2, load_type 0, c_sys 0 and location 1.
constexpr Serializer surface_load_wire{.keys = {{"plane", "_plane", Wire::Id},
                                                {"load_case", "_load_case", Wire::Id},
                                                {"direction", "direction", Wire::EnumValue},
                                                {"load_type", "load_type", Wire::EnumValue},
                                                {"load_value", "load_value"},
                                                {"c_sys", "c_sys", Wire::EnumValue},
                                                {"location", "location", Wire::EnumValue}}};
// The plane is stored directly in _plane, so it uses a stored property. The edge-based
// plane_property would look for an _edge that this class does not have.
constexpr RecordTable surface_load{
    .name = "SurfaceLoad",
    .bases = {"MelvarObject"},
    .enums = {&direction, &weight_type, &csys, &location},
    .init = &surface_load_init,
    .members = {stored_property("plane", "_plane", Ann::expr("Plane")), load_case_property,
                serialize_properties(surface_load_wire)},
};

// All five temperature differences are required whichever distribution is chosen, and no step
// compares them with it. This differs from ThermalSurfaceLoad, which works out the distribution
// from the differences it is given.
constexpr Constructor thermal_load_init{
    .params = {self_(), object_id, name, load_case_param, beam_param,
               arg("distribution", Ann::expr("Distribution")), arg("delta", Ann::float_()),
               arg("left_delta", Ann::float_()), arg("right_delta", Ann::float_()),
               arg("top_delta", Ann::float_()), arg("bottom_delta", Ann::float_()),
               arg("position_start", Ann::float_()), arg("position_end", Ann::float_()),
               arg("c_def", Ann::expr("CDef")), arg("origin", Ann::expr("Origin"))},
    .steps = {base_call, store("_load_case", value_of("load_case")),
              store("_beam", value_of("beam")), store("distribution", value_of("distribution")),
              store("delta", value_of("delta")), store("left_delta", value_of("left_delta")),
              store("right_delta", value_of("right_delta")),
              store("top_delta", value_of("top_delta")),
              store("bottom_delta", value_of("bottom_delta")), store("c_def", value_of("c_def")),
              store("position_start", value_of("position_start")),
              store("position_end", value_of("position_end")), store("origin", value_of("origin"))},
    .doc = MELVAR_CREATE_DOC("create_thermal_load"),
};
// Both the uniform difference and the four side values are written for either distribution. The
// distribution key carries 0 for CONSTANT and 1 for LINEAR.
constexpr Serializer thermal_load_wire{.keys = {{"beam", "_beam", Wire::Id},
                                                {"load_case", "_load_case", Wire::Id},
                                                {"distribution", "distribution", Wire::EnumValue},
                                                {"delta", "delta"},
                                                {"left_delta", "left_delta"},
                                                {"right_delta", "right_delta"},
                                                {"top_delta", "top_delta"},
                                                {"bottom_delta", "bottom_delta"},
                                                {"c_def", "c_def", Wire::EnumValue},
                                                {"position_start", "position_start"},
                                                {"position_end", "position_end"},
                                                {"origin", "origin", Wire::EnumValue}}};
// Distribution is built from thermal_distribution, so its members are CONSTANT and LINEAR and not
// the UNIFORM and TRAPEZOIDAL of the force loads. The coordinate and origin enumerations are the
// beam ones.
constexpr RecordTable thermal_load{
    .name = "ThermalLoad",
    .bases = {"MelvarObject"},
    .enums = {&thermal_distribution, &cdef_beam, &origin_beam},
    .init = &thermal_load_init,
    .members = {beam_property, load_case_property, serialize_properties(thermal_load_wire)},
};

// Both other differences when `delta` is None.
#define MELVAR_THERMAL_NEEDS(param)                                                                \
    {.kind = Step::Kind::Check,                                                                    \
     .check = check::required_when,                                                                \
     .source = constant("None"),                                                                   \
     .params = {"delta", param},                                                                   \
     .exception = "ValueError",                                                                    \
     .prefix = "top_delta and bottom_delta must be defined if delta = None"}
// The distribution is derived and cannot be passed. A delta of 10.0 gives CONSTANT. No delta with
// a top of 5.0 and a bottom of -5.0 gives LINEAR. No delta and one of the two missing is refused.
// One check is needed for each of the two because a check row tests a single parameter, and both
// report the same message. The distribution step follows the checks, so LINEAR is stored only once
// both values are known to be there.
constexpr Constructor thermal_surface_load_init{
    .params = {self_(), object_id, name, load_case_param, plane_param, optional_float("delta"),
               optional_float("top_delta"), optional_float("bottom_delta")},
    .steps = {base_call, store("_load_case", value_of("load_case")),
              store("_plane", value_of("plane")), store("delta", value_of("delta")),
              store("top_delta", value_of("top_delta")),
              store("bottom_delta", value_of("bottom_delta")), MELVAR_THERMAL_NEEDS("top_delta"),
              MELVAR_THERMAL_NEEDS("bottom_delta"),
              store("_distribution",
                    path_when_set("delta", "ThermalSurfaceLoad.Distribution.CONSTANT",
                                  "ThermalSurfaceLoad.Distribution.LINEAR"))},
    .doc = MELVAR_CREATE_DOC("create_thermal_surface_load"),
};
// The derived distribution is not among the keys. The three differences have plain keys, so they
// are present even when None, and a reader can tell the constant from the linear case by whether
// delta is set.
constexpr Serializer thermal_surface_load_wire{.keys = {{"plane", "_plane", Wire::Id},
                                                        {"load_case", "_load_case", Wire::Id},
                                                        {"delta", "delta"},
                                                        {"top_delta", "top_delta"},
                                                        {"bottom_delta", "bottom_delta"}}};
// Lists the same thermal enumeration as ThermalLoad, which the constructor needs to look up its
// CONSTANT and LINEAR members by path. The plane, the load case and the distribution have no
// properties here.
constexpr RecordTable thermal_surface_load{
    .name = "ThermalSurfaceLoad",
    .bases = {"MelvarObject"},
    .enums = {&thermal_distribution},
    .init = &thermal_surface_load_init,
    .members = {serialize_properties(thermal_surface_load_wire)},
};

} // namespace

// A record table does nothing until it is passed to make_record, so a class added above must also
// be entered in this list.
void bind_loads(Module& m) {
    // The order matters for inheritance, as tables name their bases by text: LoadCase stands
    // before the permanent and variable cases, and FreeLoad before the line, point and surface
    // ones. Keep a base ahead of the records that derive from it when inserting new entries.
    for (const RecordTable* table : {&load_group,
                                     &load_case,
                                     &permanent_load_case,
                                     &variable_load_case,
                                     &load_combination,
                                     &nonlinear_load_combination,
                                     &result_class,
                                     &integration_strip,
                                     &averaging_strip,
                                     &section_on_plane,
                                     &project_data,
                                     &mesh_setup,
                                     &solver_setup,
                                     &concrete,
                                     &free_load,
                                     &free_line_load,
                                     &free_point_load,
                                     &free_surface_load,
                                     &line_load,
                                     &line_moment_on_beam,
                                     &line_moment_on_plane,
                                     &line_force_surface,
                                     &point_load_node,
                                     &point_load,
                                     &point_moment_node,
                                     &surface_load,
                                     &thermal_load,
                                     &thermal_surface_load})
        make_record(m, *table);
}

} // namespace tarnel::melvar_object
