// The structural classes of the melvar object model: the base, layers and materials, cross
// sections, nodes, beams and profiles.
#include "object.h"

namespace tarnel::melvar_object {

namespace {

// Shared by the orthotropy, the cross sections and the plane, so its name and annotation stay the
// same in each signature. Its position does not: Orthotropy takes material before thickness, Plane
// takes thickness before material, and both accept the two positionally.
constexpr Param material = arg("material", Ann::expr("Material"));

// Base step for the direct children of CrossSection. The null keywords make the arguments
// positional, so their order must match cross_section_init: object_id, name, material.
// CircularComposedCrossSection cannot use it, because its own base also takes material_2.
constexpr Step cross_section_call{.kind = Step::Kind::Base,
                                  .base_arguments = {{nullptr, value_of("object_id")},
                                                     {nullptr, value_of("name")},
                                                     {nullptr, value_of("material")}}};

// MelvarObject --------------------------------------------------------------------------------

constexpr Constructor melvar_object_init{
    .params = {self_(), object_id, name},
    .steps = {store("_object_id", value_of("object_id")), store("_name", value_of("name"))},
};
// Writes the two identity keys from the private attributes that melvar_object_init stores, and
// names the method that adds the class's own keys. The hook text must equal the member name bound
// by serialize_properties in object.h; if one is renamed without the other, the base no longer
// reaches the subclass's keys. Subclass tables therefore list neither object_id nor name.
constexpr Serializer melvar_object_wire{
    .frame = Serializer::Frame::Wrapped,
    .keys = {{"object_id", "_object_id"}, {"name", "_name"}},
    .hook = "_serialize_properties",
    .call_style_refusal = true,
};
// Root of the identified objects. `_serialize_properties` is abstract on an ABC base, so Python
// refuses to instantiate a subclass that does not bind its own version; this is what a table's
// serialize_properties member provides. `_serialize` is bound here once and inherited. The
// identity is kept in `_object_id` and `_name` and read through the two properties.
constexpr RecordTable melvar_object{
    .name = "MelvarObject",
    .bases = {"ABC"},
    .init = &melvar_object_init,
    .members = {stored_property("object_id", "_object_id", Ann::int_(),
                                " ID of the object in MELVAR. "),
                stored_property("name", "_name", Ann::str(), " Name of the object in MELVAR. "),
                {.kind = Member::Kind::Method,
                 .name = "_serialize_properties",
                 .impl = abstract_body,
                 .params = {self_()},
                 .ret = Ann::dict(),
                 .abstract = true},
                serializer("_serialize", melvar_object_wire)},
};

// Layers, materials, non-linear functions, subsoils, orthotropy, selections -------------------

constexpr Constructor layer_init{
    .params = {self_(), object_id, name, arg("comment", Ann::str()).def_none(),
               arg("structural_model_only", Ann::bool_()).def_none(),
               arg("current_used_activity", Ann::bool_()).def_none()},
    .steps = {base_call, store("_comment", value_of("comment")),
              store("_structural_model_only", value_of("structural_model_only")),
              store("_current_used_activity", value_of("current_used_activity"))},
    .doc = MELVAR_CREATE_DOC_FLUSH("create_layer"),
};
// The test is for None and not for truth, so an explicit False is still written. A layer made with
// structural_model_only=False gives that key with False, while one made from id and name alone
// gives none of these three keys.
constexpr Serializer layer_wire{
    .keys = {optional("comment", "_comment"),
             optional("structural_model_only", "_structural_model_only"),
             optional("current_used_activity", "_current_used_activity")}};
// Has no properties of its own: the three settings stay in private attributes and leave the object
// through the serializer. The attribute names in the steps and in the keys must therefore be
// changed together.
constexpr RecordTable layer{
    .name = "Layer",
    .bases = {"MelvarObject"},
    .init = &layer_init,
    .members = {serialize_properties(layer_wire)},
};

// There is no base step, because the class has no base in the model. The id and name become plain
// public attributes here, whereas a MelvarObject keeps them private behind properties, so both
// kinds can still be read as `object_id` and `name`.
constexpr Constructor material_init{
    .params = {self_(), object_id, name},
    .steps = {store("object_id", value_of("object_id")), store("name", value_of("name"))},
    .doc = "\n        Reference to an existing material in the .esa template file in which the xml "
           "input file will be loaded.\n\n        :param object_id: ID of the existing "
           "material.\n        :param name: name of the existing material.\n        ",
};
// The id goes out under "id", unlike the "object_id" key of a MelvarObject. Readers of the output
// have to tell the two shapes apart by this key, so do not align the names.
constexpr Serializer material_wire{.keys = {{"id", "object_id"}, {"name", "name"}}};
// Binds `_serialize` directly instead of the `_serialize_properties` hook, since there is no
// MelvarObject frame around it. The C++ constant is called material_table because `material` is
// already the shared parameter above; the Python class name comes from `.name`.
constexpr RecordTable material_table{
    .name = "Material",
    .init = &material_init,
    .members = {serializer("_serialize", material_wire, Ann::expr("Dict[str, Any]"))},
};

// The numbers are what the serializer writes through Wire::EnumValue, so they belong to the output
// format. A function of type ROTATION is written as 1; renumbering or reordering with new values
// would change existing output without any error.
constexpr Enumeration nonlinear_type{
    "Type", {{"TRANSLATION", 0}, {"ROTATION", 1}, {"NONLINEAR_SUBSOIL", 2}}};
// One enumeration serves both ends of the function: positive_end and negative_end are annotated
// with it and may take different members, such as RIGID (0) on one side and FREE (1) on the other.
constexpr Enumeration nonlinear_support{"Support", {{"RIGID", 0}, {"FREE", 1}, {"FLEXIBLE", 2}}};
// All four settings are required, as none has a default. `Type` and `Support` in the annotations
// are the enumerations nested in this same class. The impulse goes to a private attribute because
// it is read through a list property; the other three stay public attributes under their parameter
// names.
constexpr Constructor nonlinear_function_init{
    .params = {self_(), object_id, name, arg("function_type", Ann::expr("Type")),
               arg("positive_end", Ann::expr("Support")), arg("negative_end", Ann::expr("Support")),
               arg("impulse", Ann::expr("List[Tuple[float, float]]"))},
    .steps = {base_call, store("function_type", value_of("function_type")),
              store("positive_end", value_of("positive_end")),
              store("negative_end", value_of("negative_end")),
              store("_impulse", value_of("impulse"))},
    .doc = MELVAR_CREATE_DOC_FLUSH("create_nonlinear_function"),
};
// None of the keys is optional here, in line with the constructor, where the arguments have no
// defaults. The first three leave as enumeration numbers, the impulse pairs as stored.
constexpr Serializer nonlinear_function_wire{
    .keys = {{"function_type", "function_type", Wire::EnumValue},
             {"positive_end", "positive_end", Wire::EnumValue},
             {"negative_end", "negative_end", Wire::EnumValue},
             {"impulse", "impulse"}}};
// The two enumerations are listed here so that they become `NonLinearFunction.Type` and
// `NonLinearFunction.Support`. Subsoil and the line supports refer to objects of this class by id,
// so its place in the output is separate from theirs.
constexpr RecordTable nonlinear_function{
    .name = "NonLinearFunction",
    .bases = {"MelvarObject"},
    .enums = {&nonlinear_type, &nonlinear_support},
    .init = &nonlinear_function_init,
    .members = {list_property("impulse", "_impulse", Ann::expr("List[Tuple[float, float]]")),
                serialize_properties(nonlinear_function_wire)},
};

// NONLINEAR_FUNCTION is the member that the first step of subsoil_init looks up by its dotted
// path. Renaming it, the enumeration or the class means changing that path text too, which the C++
// compiler does not check.
constexpr Enumeration subsoil_c1z{"C1z", {{"FLEXIBLE", 0}, {"NONLINEAR_FUNCTION", 1}}};
// The check comes before the base call, so a refused subsoil has not even had its id and name set.
// It raises ValueError when c1z is NONLINEAR_FUNCTION and no nonlinear_function was given.
// Stiffness is the one required setting and sits right after the name; the rest default to None.
// The function is the only value kept in a private attribute, as it is read through a property.
constexpr Constructor subsoil_init{
    .params = {self_(), object_id, name, arg("stiffness", Ann::float_()), optional_float("c1x"),
               optional_float("c1y"), arg("c1z", Ann::expr("C1z")).def_none(),
               arg("nonlinear_function", Ann::expr("NonLinearFunction")).def_none(),
               optional_float("c2x"), optional_float("c2y"),
               arg("is_drained", Ann::bool_()).def_none(),
               arg("water_air_in_clay_subgrade", Ann::bool_()).def_none(),
               optional_float("specific_weight"), optional_float("fi"), optional_float("sigma_oc"),
               optional_float("c"), optional_float("cu")},
    .steps = {{.kind = Step::Kind::Check,
               .check = check::required_when,
               .source = path("Subsoil.C1z.NONLINEAR_FUNCTION"),
               .params = {"c1z", "nonlinear_function"},
               .exception = "ValueError",
               .prefix = "nonlinear_function must be set with c1z = NONLINEAR_FUNCTION"},
              base_call,
              store("c1x", value_of("c1x")),
              store("c1y", value_of("c1y")),
              store("c1z", value_of("c1z")),
              store("stiffness", value_of("stiffness")),
              store("_nonlinear_function", value_of("nonlinear_function")),
              store("c2x", value_of("c2x")),
              store("c2y", value_of("c2y")),
              store("is_drained", value_of("is_drained")),
              store("water_air_in_clay_subgrade", value_of("water_air_in_clay_subgrade")),
              store("specific_weight", value_of("specific_weight")),
              store("fi", value_of("fi")),
              store("sigma_oc", value_of("sigma_oc")),
              store("c", value_of("c")),
              store("cu", value_of("cu"))},
    .doc = MELVAR_CREATE_DOC_FLUSH("create_subsoil"),
};
// Unset settings are left out, but zeros are kept, since the condition is "not None": c1x=0.0 is
// written, and c1z=FLEXIBLE is written as 0. The function is referenced by its id rather than
// embedded, so the receiver needs the function object as well.
constexpr Serializer subsoil_wire{
    .keys = {{"stiffness", "stiffness"},
             optional("c1x", "c1x"),
             optional("c1y", "c1y"),
             optional("c1z", "c1z", Wire::EnumValue),
             optional("nonlinear_function", "_nonlinear_function", Wire::Id),
             optional("c2x", "c2x"),
             optional("c2y", "c2y"),
             optional("is_drained", "is_drained"),
             optional("water_air_in_clay_subgrade", "water_air_in_clay_subgrade"),
             optional("specific_weight", "specific_weight"),
             optional("fi", "fi"),
             optional("sigma_oc", "sigma_oc"),
             optional("c", "c"),
             optional("cu", "cu")}};
// Apart from nonlinear_function, the settings are plain attributes that can be assigned after
// construction. The rule between c1z and the function is tested in the constructor, not on such
// assignments.
constexpr RecordTable subsoil{
    .name = "Subsoil",
    .bases = {"MelvarObject"},
    .enums = {&subsoil_c1z},
    .init = &subsoil_init,
    .members = {stored_property("nonlinear_function", "_nonlinear_function",
                                Ann::expr("Optional[NonLinearFunction]")),
                serialize_properties(subsoil_wire)},
};

// There is one member, numbered 3, and callers cannot choose it: the constructor has no parameter
// for it and stores it itself. The leading underscore is part of the Python name used in the
// constructor's path.
constexpr Enumeration orthotropy_type{"_Type", {{"STANDARD", 3}}};
// The upper-case D parameters and the lower-case d parameters differ in case alone, and Python
// keeps them as separate attributes; D11 and d11 can both be set. Each store must keep the exact
// case of its parameter. The `_type` attribute comes from a path and not from an argument, so it
// is the same for each orthotropy.
constexpr Constructor orthotropy_init{
    .params = {self_(), object_id, name, material, arg("thickness", Ann::float_()),
               optional_float("D11"), optional_float("D22"), optional_float("D12"),
               optional_float("D33"), optional_float("D44"), optional_float("D55"),
               optional_float("d11"), optional_float("d22"), optional_float("d12"),
               optional_float("d33"), optional_float("kxy"), optional_float("kyx")},
    .steps = {base_call, store("_type", path("Orthotropy._Type.STANDARD")),
              store("_material", value_of("material")), store("thickness", value_of("thickness")),
              store("D11", value_of("D11")), store("D22", value_of("D22")),
              store("D12", value_of("D12")), store("D33", value_of("D33")),
              store("D44", value_of("D44")), store("D55", value_of("D55")),
              store("d11", value_of("d11")), store("d22", value_of("d22")),
              store("d12", value_of("d12")), store("d33", value_of("d33")),
              store("kxy", value_of("kxy")), store("kyx", value_of("kyx"))},
    .doc = MELVAR_CREATE_DOC_FLUSH("create_orthotropy"),
};
// The type is written first and is 3 whatever the arguments were. Material and thickness are also
// unconditional; a D, d or k value appears under its own case-sensitive key when it was given.
constexpr Serializer orthotropy_wire{.keys = {{"type", "_type", Wire::EnumValue},
                                              {"material", "_material"},
                                              {"thickness", "thickness"},
                                              optional("D11", "D11"),
                                              optional("D22", "D22"),
                                              optional("D12", "D12"),
                                              optional("D33", "D33"),
                                              optional("D44", "D44"),
                                              optional("D55", "D55"),
                                              optional("d11", "d11"),
                                              optional("d22", "d22"),
                                              optional("d12", "d12"),
                                              optional("d33", "d33"),
                                              optional("kxy", "kxy"),
                                              optional("kyx", "kyx")}};
// The class name and the nested `_Type` together make up the path "Orthotropy._Type.STANDARD" that
// the constructor resolves, so neither can be renamed here alone. A plane refers to an orthotropy
// by id.
constexpr RecordTable orthotropy{
    .name = "Orthotropy",
    .bases = {"MelvarObject"},
    .enums = {&orthotropy_type},
    .init = &orthotropy_init,
    .members = {serialize_properties(orthotropy_wire)},
};

// An empty list raises ValueError, while one entry is enough to pass. The check runs after the
// base call and before the store, so `_objects` is never set to a list that was refused. None is
// refused too, but with a TypeError, because it has no length.
constexpr Constructor selection_init{
    .params = {self_(), object_id, name, arg("objects", Ann::expr("List[dict]"))},
    .steps = {base_call,
              {.kind = Step::Kind::Check,
               .check = check::not_empty,
               .params = {"objects"},
               .exception = "ValueError",
               .prefix = "Selection must have at least 1 object"},
              store("_objects", value_of("objects"))},
    .doc = MELVAR_CREATE_DOC_FLUSH("create_selection"),
};
// The entries are dictionaries according to the annotation, not model objects, so no id conversion
// is asked for and the list goes out as stored.
constexpr Serializer selection_wire{.keys = {{"objects", "_objects"}}};
// Has no property for the objects: they are readable through the private attribute and the
// serializer. Whatever the caller puts in the dictionaries is thus what ends up under "objects".
constexpr RecordTable selection{
    .name = "Selection",
    .bases = {"MelvarObject"},
    .init = &selection_init,
    .members = {serialize_properties(selection_wire)},
};

// Cross sections ------------------------------------------------------------------------------

constexpr Constructor cross_section_init{
    .params = {self_(), object_id, name, material},
    .steps = {base_call, store("material", value_of("material"))},
    .abstract = true,
};
// Binds no `_serialize_properties`, so the abstract method of MelvarObject stays open and the
// class cannot be instantiated by itself. Each concrete section must write the material in its own
// keys, because nothing here does it for them.
constexpr RecordTable cross_section{
    .name = "CrossSection",
    .bases = {"MelvarObject"},
    .doc = " Abstract base class of all cross sections. ",
    .init = &cross_section_init,
};

// The base step stores id, name and material, which leaves the two dimensions to this class. Width
// precedes height both in the signature and in the output; swapping the parameters would silently
// exchange them for positional callers.
constexpr Constructor rectangular_init{
    .params = {self_(), object_id, name, material, arg("width", Ann::float_()),
               arg("height", Ann::float_())},
    .steps = {cross_section_call, store("width", value_of("width")),
              store("height", value_of("height"))},
    .doc = MELVAR_CREATE_DOC("create_rectangular_cross_section"),
};
// The material is read from the public attribute that cross_section_init sets two levels of
// constructor down. It is not reduced to an id here, in contrast to how beams refer to nodes and
// sections.
constexpr Serializer rectangular_wire{
    .keys = {{"material", "material"}, {"width", "width"}, {"height", "height"}}};
// Binding the serializer is what makes the class concrete; the constructor alone would leave the
// abstract method of MelvarObject unanswered.
constexpr RecordTable rectangular{
    .name = "RectangularCrossSection",
    .bases = {"CrossSection"},
    .init = &rectangular_init,
    .members = {serialize_properties(rectangular_wire)},
};

// The diameter is the full width of the section as the caller gives it; no conversion to a radius
// takes place between the argument and the output.
constexpr Constructor circular_init{
    .params = {self_(), object_id, name, material, arg("diameter", Ann::float_())},
    .steps = {cross_section_call, store("diameter", value_of("diameter"))},
    .doc = MELVAR_CREATE_DOC("create_circular_cross_section"),
};
// The key list has no class marker: circular and hollow sections differ in their keys by
// "thickness" alone.
constexpr Serializer circular_wire{.keys = {{"material", "material"}, {"diameter", "diameter"}}};
// Derives from CrossSection directly and not from the hollow section or the reverse, so a Python
// isinstance test for one does not match the other.
constexpr RecordTable circular{
    .name = "CircularCrossSection",
    .bases = {"CrossSection"},
    .init = &circular_init,
    .members = {serialize_properties(circular_wire)},
};

// Same first four parameters as the solid circle, with thickness after the diameter. No step
// compares the two, so a thickness larger than the diameter is stored as given.
constexpr Constructor circular_hollow_init{
    .params = {self_(), object_id, name, material, arg("diameter", Ann::float_()),
               arg("thickness", Ann::float_())},
    .steps = {cross_section_call, store("diameter", value_of("diameter")),
              store("thickness", value_of("thickness"))},
    .doc = MELVAR_CREATE_DOC("create_circular_hollow_cross_section"),
};
// Writes the values under the names they are stored with. The keys match those of the composed
// circular section except for "material_2".
constexpr Serializer circular_hollow_wire{
    .keys = {{"material", "material"}, {"diameter", "diameter"}, {"thickness", "thickness"}}};
// A sibling of the solid circular section: both take their material from CrossSection and add
// their own dimensions.
constexpr RecordTable circular_hollow{
    .name = "CircularHollowCrossSection",
    .bases = {"CrossSection"},
    .init = &circular_hollow_init,
    .members = {serialize_properties(circular_hollow_wire)},
};

// Extends the base signature by one argument at the end. Children pass these values by position,
// so a new parameter placed between material and material_2 would shift what they send.
constexpr Constructor composed_init{
    .params = {self_(), object_id, name, material, arg("material_2", Ann::expr("Material"))},
    .steps = {cross_section_call, store("material_2", value_of("material_2"))},
    .abstract = true,
};
// A second abstract level: it stores material_2 but writes nothing, so a concrete child has to
// list both "material" and "material_2" among its keys. It must be made after CrossSection and
// before its child, as bind_structural does.
constexpr RecordTable composed{
    .name = "ComposedCrossSection",
    .bases = {"CrossSection"},
    .doc = " Abstract base class of all cross sections, composed of two materials. ",
    .init = &composed_init,
};

// The base step is written out because ComposedCrossSection takes four values. The call runs up
// the chain: this constructor passes material and material_2, the composed one keeps material_2
// and passes the rest to CrossSection, which keeps material and passes id and name to
// MelvarObject.
constexpr Constructor circular_composed_init{
    .params = {self_(), object_id, name, material, arg("material_2", Ann::expr("Material")),
               arg("diameter", Ann::float_()), arg("thickness", Ann::float_())},
    .steps = {{.kind = Step::Kind::Base,
               .base_arguments = {{nullptr, value_of("object_id")},
                                  {nullptr, value_of("name")},
                                  {nullptr, value_of("material")},
                                  {nullptr, value_of("material_2")}}},
              store("diameter", value_of("diameter")),
              store("thickness", value_of("thickness"))},
    .doc = MELVAR_CREATE_DOC("create_circular_composed_cross_section"),
};
// The four values were stored by three different constructors: "material" by CrossSection,
// "material_2" by ComposedCrossSection and the dimensions by this class. All are public
// attributes, so they can be read directly from the instance.
constexpr Serializer circular_composed_wire{.keys = {{"material", "material"},
                                                     {"material_2", "material_2"},
                                                     {"diameter", "diameter"},
                                                     {"thickness", "thickness"}}};
// The only concrete class under ComposedCrossSection in this table set. A Python isinstance test
// for CrossSection matches it as well, through its base.
constexpr RecordTable circular_composed{
    .name = "CircularComposedCrossSection",
    .bases = {"ComposedCrossSection"},
    .init = &circular_composed_init,
    .members = {serialize_properties(circular_composed_wire)},
};

// The 24 section constants: keyword-only, stored and written under their own names.
constexpr Constructor numerical_init{
    .params = {self_(),
               object_id,
               name,
               material,
               kwonly("A", Ann::float_()).def_none(),
               kwonly("Ay", Ann::float_()).def_none(),
               kwonly("Az", Ann::float_()).def_none(),
               kwonly("AL", Ann::float_()).def_none(),
               kwonly("AD", Ann::float_()).def_none(),
               kwonly("cYUCS", Ann::float_()).def_none(),
               kwonly("cZUCS", Ann::float_()).def_none(),
               kwonly("alpha", Ann::float_()).def_none(),
               kwonly("Iy", Ann::float_()).def_none(),
               kwonly("Iz", Ann::float_()).def_none(),
               kwonly("Wely", Ann::float_()).def_none(),
               kwonly("Welz", Ann::float_()).def_none(),
               kwonly("Wply", Ann::float_()).def_none(),
               kwonly("Wplz", Ann::float_()).def_none(),
               kwonly("Mply_plus", Ann::float_()).def_none(),
               kwonly("Mply_min", Ann::float_()).def_none(),
               kwonly("Mplz_plus", Ann::float_()).def_none(),
               kwonly("Mplz_min", Ann::float_()).def_none(),
               kwonly("dy", Ann::float_()).def_none(),
               kwonly("dz", Ann::float_()).def_none(),
               kwonly("It", Ann::float_()).def_none(),
               kwonly("Iw", Ann::float_()).def_none(),
               kwonly("beta_y", Ann::float_()).def_none(),
               kwonly("beta_z", Ann::float_()).def_none()},
    .steps = {cross_section_call,
              store("A", value_of("A")),
              store("Ay", value_of("Ay")),
              store("Az", value_of("Az")),
              store("AL", value_of("AL")),
              store("AD", value_of("AD")),
              store("cYUCS", value_of("cYUCS")),
              store("cZUCS", value_of("cZUCS")),
              store("alpha", value_of("alpha")),
              store("Iy", value_of("Iy")),
              store("Iz", value_of("Iz")),
              store("Wely", value_of("Wely")),
              store("Welz", value_of("Welz")),
              store("Wply", value_of("Wply")),
              store("Wplz", value_of("Wplz")),
              store("Mply_plus", value_of("Mply_plus")),
              store("Mply_min", value_of("Mply_min")),
              store("Mplz_plus", value_of("Mplz_plus")),
              store("Mplz_min", value_of("Mplz_min")),
              store("dy", value_of("dy")),
              store("dz", value_of("dz")),
              store("It", value_of("It")),
              store("Iw", value_of("Iw")),
              store("beta_y", value_of("beta_y")),
              store("beta_z", value_of("beta_z"))},
    .doc = MELVAR_CREATE_DOC("create_numerical_cross_section"),
};
// Each constant appears in three places that must stay in step: the parameter, the store and the
// key here. A constant missing from this list would be accepted and kept but never written. With
// A=0.02 alone, the output holds "material" and "A"; with Iw=0.0 given, "Iw" is written too, as
// zero is not None.
constexpr Serializer numerical_wire{.keys = {{"material", "material"},
                                             optional("A", "A"),
                                             optional("Ay", "Ay"),
                                             optional("Az", "Az"),
                                             optional("AL", "AL"),
                                             optional("AD", "AD"),
                                             optional("cYUCS", "cYUCS"),
                                             optional("cZUCS", "cZUCS"),
                                             optional("alpha", "alpha"),
                                             optional("Iy", "Iy"),
                                             optional("Iz", "Iz"),
                                             optional("Wely", "Wely"),
                                             optional("Welz", "Welz"),
                                             optional("Wply", "Wply"),
                                             optional("Wplz", "Wplz"),
                                             optional("Mply_plus", "Mply_plus"),
                                             optional("Mply_min", "Mply_min"),
                                             optional("Mplz_plus", "Mplz_plus"),
                                             optional("Mplz_min", "Mplz_min"),
                                             optional("dy", "dy"),
                                             optional("dz", "dz"),
                                             optional("It", "It"),
                                             optional("Iw", "Iw"),
                                             optional("beta_y", "beta_y"),
                                             optional("beta_z", "beta_z")}};
// Since the constants are keyword-only, a caller cannot mix up their order. Nothing requires that
// any of them is given: a section with a material and no constants is accepted.
constexpr RecordTable numerical{
    .name = "NumericalCrossSection",
    .bases = {"CrossSection"},
    .init = &numerical_init,
    .members = {serialize_properties(numerical_wire)},
};

// The numbers are written to the output as they are and have gaps, so a new member needs its
// explicit number and must not be counted on from its neighbour. FULL_RECTANGULAR is 7, but the
// next member, FULL_CIRCULAR, is 11; MINUS_L at the end jumps to 1002.
constexpr Enumeration library_section{"Section",
                                      {{"I", 1},
                                       {"RECTANGULAR_HOLLOW", 2},
                                       {"CIRCULAR_HOLLOW", 3},
                                       {"L", 4},
                                       {"CHANNEL", 5},
                                       {"T", 6},
                                       {"FULL_RECTANGULAR", 7},
                                       {"FULL_CIRCULAR", 11},
                                       {"ASYMMETRIC_I", 101},
                                       {"ROLLED_Z", 102},
                                       {"GENERAL_COLD_FORMED", 110},
                                       {"COLD_FORMED_ANGLE", 111},
                                       {"COLD_FORMED_CHANNEL", 112},
                                       {"COLD_FORMED_Z", 113},
                                       {"COLD_FORMED_C", 114},
                                       {"COLD_FORMED_OMEGA", 115},
                                       {"COLD_FORMED_C_EAVES_BEAM", 116},
                                       {"COLD_FORMED_C_PLUS", 117},
                                       {"COLD_FORMED_ZED", 118},
                                       {"COLD_FORMED_ZED_ASYMMETRIC_LIPS", 119},
                                       {"COLD_FORMED_ZED_INCLINED_LIP", 120},
                                       {"COLD_FORMED_SIGMA", 121},
                                       {"COLD_FORMED_SIGMA_STIFFENED", 122},
                                       {"COLD_FORMED_SIGMA_PLUS", 123},
                                       {"COLD_FORMED_SIGMA_EAVES_BEAM", 124},
                                       {"COLD_FORMED_SIGMA_PLUS_EAVES_BEAM", 125},
                                       {"COLD_FORMED_ZED_BOTH_LIPS_INCLINED", 126},
                                       {"COLD_FORMED_I_PLUS", 127},
                                       {"COLD_FORMED_IS_PLUS", 128},
                                       {"COLD_FORMED_SIGMA_ASYMMETRIC", 129},
                                       {"COLD_FORMED_2C", 130},
                                       {"RAIL_TYPE_KA", 150},
                                       {"RAIL_TYPE_KF", 151},
                                       {"RAIL_TYPE_KG", 152},
                                       {"SFB", 153},
                                       {"IFBA", 154},
                                       {"IFBB", 155},
                                       {"THQ", 156},
                                       {"VIRTUAL_JOIST", 160},
                                       {"MINUS_L", 1002}}};
// The section says which family the profile belongs to and the profile is free text. No step
// compares the two, so a name that does not fit the family is stored like any other.
constexpr Constructor library_init{
    .params = {self_(), object_id, name, material, arg("section", Ann::expr("Section")),
               arg("profile", Ann::str())},
    .steps = {cross_section_call, store("section", value_of("section")),
              store("profile", value_of("profile"))},
    .doc = MELVAR_CREATE_DOC("create_library_cross_section"),
};
// The section is reduced to its number and the profile stays text: a channel section writes 5
// under "section" next to the profile name the caller gave.
constexpr Serializer library_wire{.keys = {{"material", "material"},
                                           {"section", "section", Wire::EnumValue},
                                           {"profile", "profile"}}};
// The enumeration is nested, so callers write `LibraryCrossSection.Section.CHANNEL`. The bare name
// `Section` in the constructor's annotation refers to that nested class.
constexpr RecordTable library{
    .name = "LibraryCrossSection",
    .bases = {"CrossSection"},
    .enums = {&library_section},
    .init = &library_init,
    .members = {serialize_properties(library_wire)},
};

// Nodes, beams, cross links, arbitrary profiles -----------------------------------------------

constexpr Constructor node_init{
    .params = {self_(), object_id, name, arg("x", Ann::float_()), arg("y", Ann::float_()),
               arg("z", Ann::float_())},
    .steps = {base_call, store("x", value_of("x")), store("y", value_of("y")),
              store("z", value_of("z"))},
    .doc = MELVAR_CREATE_DOC("create_node"),
};
// Coordinates go out as stored, with no unit conversion or rounding. The id that beams, planes and
// supports refer to is not among these keys; it comes from the MelvarObject part.
constexpr Serializer node_wire{.keys = {{"x", "x"}, {"y", "y"}, {"z", "z"}}};
// Coordinates are plain attributes, so a node can be moved after construction. Objects that hold
// the node keep a reference to it and write its id, so they need no update when it moves.
constexpr RecordTable node{
    .name = "Node",
    .bases = {"MelvarObject"},
    .init = &node_init,
    .members = {serialize_properties(node_wire)},
};

// Layer, ez and lcs_rotation may be left out; both nodes and the cross section may not. Note the
// mixed storage: lcs_rotation is a public attribute and stays None when unset, while ez is kept in
// `_ez` so that its property can supply a number instead of None.
constexpr Constructor beam_init{
    .params = {self_(), object_id, name, arg("begin_node", Ann::expr("Node")),
               arg("end_node", Ann::expr("Node")), arg("cross_section", Ann::expr("CrossSection")),
               optional_float("ez"), optional_float("lcs_rotation"),
               arg("layer", Ann::expr("Layer")).def_none()},
    .steps = {base_call, store("_begin_node", value_of("begin_node")),
              store("_end_node", value_of("end_node")),
              store("_cross_section", value_of("cross_section")), store("_ez", value_of("ez")),
              store("lcs_rotation", value_of("lcs_rotation")), store("_layer", value_of("layer"))},
    .doc = MELVAR_CREATE_DOC("create_beam"),
};
// Reads `_ez` and not the `ez` property. A beam made without ez therefore reads as 0.0 in Python
// but writes no "ez" key; with ez=0.0 given, the key is written. Nodes, section and layer are
// references by id, so those objects have to reach the receiver separately.
constexpr Serializer beam_wire{.keys = {{"begin_node", "_begin_node", Wire::Id},
                                        {"end_node", "_end_node", Wire::Id},
                                        {"cross_section", "_cross_section", Wire::Id},
                                        optional("ez", "_ez"),
                                        optional("lcs_rotation", "lcs_rotation"),
                                        optional("layer", "_layer", Wire::Id)}};
// Nodes and cross section have properties over private attributes, which gives no setter through
// this table's declarations. The fallback "0.0" of `ez` affects readers in Python and leaves the
// serialized form alone.
constexpr RecordTable beam{
    .name = "Beam",
    .bases = {"MelvarObject"},
    .init = &beam_init,
    .members = {stored_property("begin_node", "_begin_node", Ann::expr("Node")),
                stored_property("end_node", "_end_node", Ann::expr("Node")),
                stored_property("cross_section", "_cross_section", Ann::expr("CrossSection")),
                or_property("ez", "_ez", "0.0", Ann::float_()), serialize_properties(beam_wire)},
};

// Takes the beams themselves and not their ids; the ids are looked up when the link is written. No
// step tests that the two beams differ.
constexpr Constructor cross_link_init{
    .params = {self_(), object_id, name, arg("beam_1", Ann::expr("Beam")),
               arg("beam_2", Ann::expr("Beam"))},
    .steps = {base_call, store("beam_1", value_of("beam_1")), store("beam_2", value_of("beam_2"))},
    .doc = MELVAR_CREATE_DOC("create_cross_link"),
};
// The numbered keys keep the caller's order, so a link from beam 4 to beam 9 writes 4 under
// "beam_1" and 9 under "beam_2".
constexpr Serializer cross_link_wire{
    .keys = {{"beam_1", "beam_1", Wire::Id}, {"beam_2", "beam_2", Wire::Id}}};
// Both beams are public attributes here, unlike the `_beam` of hinges and supports, which is read
// through a property.
constexpr RecordTable cross_link{
    .name = "CrossLink",
    .bases = {"MelvarObject"},
    .init = &cross_link_init,
    .members = {serialize_properties(cross_link_wire)},
};

// The third entry of each row is the member's documentation text. The number is the part that
// span_wire writes, so texts may be edited freely while numbers may not.
constexpr Enumeration type_of_css{
    "TypeOfCss",
    {{"PRISMATIC", 0, "The cross-section of the span is constant."},
     {"PARAM_HAUNCH", 1, "A standard haunch is inserted into the span."},
     {"TWO_CSS", 2,
      "Two cross-sections corresponding to the two end-points of the span are defined.\n"
      "          The cross-section varies over the span from one section to the other."}}};
// The numbers run from 0 to 9 and are written by span_wire. The four corner members follow the
// four surfaces, so a new member belongs at the end with a new number; inserting one in the middle
// with shifted numbers would change the meaning of existing output.
constexpr Enumeration alignment{"Alignment",
                                {{"DEFAULT", 0, "see \"Default\""},
                                 {"CENTER_LINE", 1, "see \"Centre line\""},
                                 {"TOP_SURFACE", 2, "see \"Top surface\""},
                                 {"BOTTOM_SURFACE", 3, "see \"Bottom surface\""},
                                 {"LEFT_SURFACE", 4, "see \"Left surface\""},
                                 {"RIGHT_SURFACE", 5, "see \"Right surface\""},
                                 {"TOP_LEFT", 6, ""},
                                 {"TOP_RIGHT", 7, ""},
                                 {"BOTTOM_LEFT", 8, ""},
                                 {"BOTTOM_RIGHT", 9, ""}}};
// There is no base call and no id or name, as a span is a part of one profile and not an object of
// the model. Both cross sections are required whatever type_of_css says, so a PRISMATIC span needs
// an end section as well.
constexpr Constructor span_init{
    .params = {self_(), arg("length", Ann::float_()), arg("type_of_css", Ann::expr("TypeOfCss")),
               arg("cross_section_start", Ann::expr("CrossSection")),
               arg("cross_section_end", Ann::expr("CrossSection")),
               arg("alignment", Ann::expr("Alignment"))},
    .steps = {store("length", value_of("length")), store("type_of_css", value_of("type_of_css")),
              store("_cross_section_start", value_of("cross_section_start")),
              store("_cross_section_end", value_of("cross_section_end")),
              store("alignment", value_of("alignment"))},
    .doc = MELVAR_CREATE_DOC("create_arbitrary_profile_span"),
};
// A prismatic span of length 2.0 with section 5 at both ends and default alignment writes 2.0 for
// the length, 0 for the type, 5 and 5 for the sections and 0 for the alignment. The sections are
// references by id even though the span itself has none.
constexpr Serializer span_wire{.keys = {{"length", "length"},
                                        {"type_of_css", "type_of_css", Wire::EnumValue},
                                        {"cross_section_start", "_cross_section_start", Wire::Id},
                                        {"cross_section_end", "_cross_section_end", Wire::Id},
                                        {"alignment", "alignment", Wire::EnumValue}}};
// Like Material, it has no base and binds `_serialize` itself. The span keeps its cross sections
// behind properties, while length, type and alignment are plain attributes that can be changed
// until the profile is written.
constexpr RecordTable span{
    .name = "ArbitraryProfileSpan",
    .enums = {&type_of_css, &alignment},
    .init = &span_init,
    .members = {stored_property("cross_section_start", "_cross_section_start",
                                Ann::expr("CrossSection")),
                stored_property("cross_section_end", "_cross_section_end",
                                Ann::expr("CrossSection")),
                serializer("_serialize", span_wire)},
};

// Defined here instead of using the shared cdef_beam, so its numbers and member texts can be read
// and changed without touching hinges and supports. ABSOLUTE is written as 0 and RELATIVE as 1.
constexpr Enumeration profile_c_def{"CDef",
                                    {{"ABSOLUTE", 0, "absolute"}, {"RELATIVE", 1, "relative"}}};
// The spans are given as a list of finished ArbitraryProfileSpan objects. No step adds up their
// lengths or compares them with the beam, and c_def is stored without influencing how the spans
// are kept.
constexpr Constructor profile_init{
    .params = {self_(), object_id, name, arg("beam", Ann::expr("Beam")),
               arg("c_def", Ann::expr("CDef")), arg("cross_section", Ann::expr("CrossSection")),
               arg("spans", Ann::expr("List[ArbitraryProfileSpan]"))},
    .steps = {base_call, store("_beam", value_of("beam")), store("c_def", value_of("c_def")),
              store("_cross_section", value_of("cross_section")),
              store("_spans", value_of("spans"))},
    .doc = MELVAR_CREATE_DOC("create_arbitrary_profile"),
};
// The spans have no object_id, so they cannot be written by id as the beam and the section are;
// the stored list is put in the output instead. The key order, with "spans" before "c_def",
// differs from the order of the constructor's parameters.
constexpr Serializer profile_wire{.keys = {{"beam", "_beam", Wire::Id},
                                           {"spans", "_spans"},
                                           {"c_def", "c_def", Wire::EnumValue},
                                           {"cross_section", "_cross_section", Wire::Id}}};
// The beam does not know about its profile: the link runs from here to the beam, and through its
// id in the output. Deleting or replacing a beam therefore leaves the profile pointing to the old
// object.
constexpr RecordTable profile{
    .name = "ArbitraryProfile",
    .bases = {"MelvarObject"},
    .enums = {&profile_c_def},
    .init = &profile_init,
    .members = {stored_property("beam", "_beam", Ann::expr("Beam")),
                stored_property("cross_section", "_cross_section", Ann::expr("CrossSection")),
                list_property("spans", "_spans", Ann::expr("List[ArbitraryProfileSpan]")),
                serialize_properties(profile_wire)},
};

// Hinges -------------------------------------------------------------------------------------

// MelvarObject.__init__ through super() with object_id and name by keyword.
constexpr Step base_call_by_keyword{
    .kind = Step::Kind::Base,
    .base_arguments = {{"object_id", value_of("object_id")}, {"name", value_of("name")}}};

// BOTH lets one hinge object cover the two ends of its beam, with the same freedoms and
// stiffnesses at each. The number is what goes out, so a hinge at the end writes 1.
constexpr Enumeration hinge_position{"Position", {{"BEGIN", 0}, {"END", 1}, {"BOTH", 2}}};
// The default is given as expression text because a constexpr table cannot hold a Python object
// such as an enumeration member. `Freedom` here means the enumeration nested in the class whose
// constructor uses the parameter.
constexpr Param free_freedom(const char* param) {
    return arg(param, Ann::expr("Freedom")).def_expr("Freedom.FREE");
}
// Uses a literal 0.0 instead of the None of optional_float. The six stiffnesses of a beam hinge
// are therefore numbers when the caller leaves them out, and the list can be written without a
// test for missing entries.
constexpr Param zero_stiffness(const char* param) {
    return arg(param, Ann::float_()).def(0.0);
}
// States the order that both tuples of HingeOnBeam follow: three translations, then three
// rotations. Index 2 is uz and index 3 is fix in either tuple.
constexpr const char* six_axes_doc = " ux, uy, uz, fix, fiy, fiz ";
// The six freedoms are packed into one attribute and the six stiffnesses into another, in the
// order listed in each step. That order is the only link between them: with freedom_uz=FLEXIBLE
// and stiffness_uz=500.0, both values land at index 2. Reordering one list without the other would
// pair a freedom with the stiffness of a different axis. Left alone, a hinge is free on all six
// axes with stiffness 0.0.
constexpr Constructor hinge_on_beam_init{
    .params = {self_(), object_id, name, arg("beam", Ann::expr("Beam")),
               arg("position", Ann::expr("Position")), free_freedom("freedom_ux"),
               free_freedom("freedom_uy"), free_freedom("freedom_uz"), free_freedom("freedom_fix"),
               free_freedom("freedom_fiy"), free_freedom("freedom_fiz"),
               zero_stiffness("stiffness_ux"), zero_stiffness("stiffness_uy"),
               zero_stiffness("stiffness_uz"), zero_stiffness("stiffness_fix"),
               zero_stiffness("stiffness_fiy"), zero_stiffness("stiffness_fiz")},
    .steps = {base_call_by_keyword,
              store("_beam", value_of("beam")),
              store("position", value_of("position")),
              {.kind = Step::Kind::Store,
               .attribute = "_freedom",
               .transform = Transform::Packed,
               .params = {"freedom_ux", "freedom_uy", "freedom_uz", "freedom_fix", "freedom_fiy",
                          "freedom_fiz"}},
              {.kind = Step::Kind::Store,
               .attribute = "_stiffness",
               .transform = Transform::Packed,
               .params = {"stiffness_ux", "stiffness_uy", "stiffness_uz", "stiffness_fix",
                          "stiffness_fiy", "stiffness_fiz"}}},
    .doc = MELVAR_CREATE_DOC("create_hinge_on_beam"),
};
// The container setting applies the enumeration conversion to each of the six freedoms, giving a
// list of numbers. The stiffnesses need no conversion, so the packed value goes out as it is. No
// key is conditional, as the constructor's defaults fill each axis.
constexpr Serializer hinge_on_beam_wire{
    .keys = {{"beam", "_beam", Wire::Id},
             {"position", "position", Wire::EnumValue},
             {"freedom", "_freedom", Wire::EnumValue, Container::List},
             {"stiffness", "_stiffness"}}};
// The shared `freedom` enumeration is nested here as `HingeOnBeam.Freedom`, which is what the
// default "Freedom.FREE" and the property annotation refer to. Classes that use the same template
// get a nested enumeration under their own name, so compare members within one class.
constexpr RecordTable hinge_on_beam{
    .name = "HingeOnBeam",
    .bases = {"MelvarObject"},
    .enums = {&hinge_position, &freedom},
    .init = &hinge_on_beam_init,
    .members = {stored_property("beam", "_beam", Ann::expr("Beam")),
                tuple_property("freedom", "_freedom",
                               Ann::expr("Tuple['HingeOnBeam.Freedom', 'HingeOnBeam.Freedom', "
                                         "'HingeOnBeam.Freedom', 'HingeOnBeam.Freedom', "
                                         "'HingeOnBeam.Freedom', 'HingeOnBeam.Freedom']"),
                               six_axes_doc),
                tuple_property("stiffness", "_stiffness",
                               Ann::expr("Tuple[float, float, float, float, float, float]"),
                               six_axes_doc),
                serialize_properties(hinge_on_beam_wire)},
};

// Used by HingeOnPlane and LineSupportSurface. The path starts at `self`, so each class supplies
// its own CDef, inherited ones included. With c_def ABSOLUTE, a missing x1 or a missing x2 is
// enough to raise; x1=0.0 counts as set. With c_def None or relative, the positions may be left
// out.
constexpr Step positions_when_absolute{.kind = Step::Kind::Check,
                                       .check = check::positions_when_absolute,
                                       .source = path("self.CDef.ABSOLUTE"),
                                       .params = {"c_def", "position_x1", "position_x2"},
                                       .exception = "ValueError",
                                       .prefix =
                                           "position_x1 and position_x2 must be set if c_def = ",
                                       .suffix = ""};
// Both checks follow the base call and precede the stores. On a plane with 4 corner nodes, edge
// numbers 1 to 4 pass, and 0 or 5 raise ValueError. This is the strict form of the edge check, so
// a plane without corner nodes has no valid number; an InternalEdge passes without one. Each
// freedom parameter is followed directly by its stiffness, which matters to positional callers.
constexpr Constructor hinge_on_plane_init{
    .params = {self_(), object_id, name, edge_param, arg("ux", Ann::expr("Freedom")).def_none(),
               optional_float("stiffness_ux"), arg("uy", Ann::expr("Freedom")).def_none(),
               optional_float("stiffness_uy"), arg("uz", Ann::expr("Freedom")).def_none(),
               optional_float("stiffness_uz"), arg("fix", Ann::expr("Freedom")).def_none(),
               optional_float("stiffness_fix"), arg("c_def", Ann::expr("CDef")).def_none(),
               optional_float("position_x1"), optional_float("position_x2"),
               arg("origin", Ann::expr("Origin")).def_none()},
    .steps = {base_call_by_keyword, edge_number, positions_when_absolute,
              store("_edge", value_of("edge")), store("_ux", value_of("ux")),
              store("_uy", value_of("uy")), store("_uz", value_of("uz")),
              store("_fix", value_of("fix")), store("_stiffness_ux", value_of("stiffness_ux")),
              store("_stiffness_uy", value_of("stiffness_uy")),
              store("_stiffness_uz", value_of("stiffness_uz")),
              store("_stiffness_fix", value_of("stiffness_fix")),
              store("_c_def", value_of("c_def")), store("_position_x1", value_of("position_x1")),
              store("_position_x2", value_of("position_x2")), store("_origin", value_of("origin"))},
    .doc = MELVAR_CREATE_DOC("create_hinge_on_plane"),
};
// Here each axis has a key of its own and an unset axis is left out, unlike HingeOnBeam, which
// writes two lists of six. With uz=FREE as the only setting, the output has "edge" and "uz". The
// edge becomes the pair of plane id and number, or the id of the internal edge.
constexpr Serializer hinge_on_plane_wire{
    .keys = {
        edge_key, optional("ux", "_ux", Wire::EnumValue), optional("stiffness_ux", "_stiffness_ux"),
        optional("uy", "_uy", Wire::EnumValue), optional("stiffness_uy", "_stiffness_uy"),
        optional("uz", "_uz", Wire::EnumValue), optional("stiffness_uz", "_stiffness_uz"),
        optional("fix", "_fix", Wire::EnumValue), optional("stiffness_fix", "_stiffness_fix"),
        optional("c_def", "_c_def", Wire::EnumValue), optional("position_x1", "_position_x1"),
        optional("position_x2", "_position_x2"), optional("origin", "_origin", Wire::EnumValue)}};
// Uses the plane-edge wording of CDef and Origin, where beam classes take the beam wording. The
// `plane` property is computed from `_edge` on access, so no second reference to the plane is
// kept. Plane is named as text because bind_structural makes that class after this one.
constexpr RecordTable hinge_on_plane{
    .name = "HingeOnPlane",
    .bases = {"MelvarObject"},
    .enums = {&cdef_edge, &freedom, &origin_edge},
    .init = &hinge_on_plane_init,
    .members = {edge_plane_property(Ann::text_ref("Plane")),
                serialize_properties(hinge_on_plane_wire)},
};

// Planes, surface supports, openings, internal edges -----------------------------------------

constexpr Enumeration fem_model{"FEMModel", {{"ISOTROPIC", 0}, {"ORTHOTROPIC", 1}}};
// Descriptions are documentation; the numbers are what plane_wire writes. The type is optional on
// a plane, and an unset type gives no key, which is different from PLATE, written as 0.
constexpr Enumeration plane_type{
    "Type",
    {{"PLATE", 0,
      "a standard plate: a planar 2D member with any number of edges, straight or "
      "curved"},
     {"WALL", 1, "a wall: a vertical 2D member whose base is straight or curved"},
     {"SHELL", 2,
      "a shell: defined by border lines (curves); its shape can be given by four, "
      "three or two curves or straight lines"}}};
// Everything after material is keyword-only, so new options can be added without shifting callers.
// An ORTHOTROPIC model without an orthotropy raises ValueError before anything but id and name is
// stored. The two node lists go through ListOrNewWhenEmpty so the attributes hold lists when the
// arguments are left out; edge and node checks take the length of corner_nodes or join the two
// lists, and None would fail there.
constexpr Constructor plane_init{
    .params = {self_(), object_id, name, arg("thickness", Ann::float_()), material,
               kwonly("plane_type", Ann::expr("Type")).def_none(),
               kwonly("layer", Ann::expr("Layer")).def_none(),
               kwonly("corner_nodes", Ann::expr("List[Node]")).def_none(),
               kwonly("internal_nodes", Ann::expr("List[Node]")).def_none(),
               kwonly("swap_orientation", Ann::bool_()).def_none(),
               kwonly("lcs_rotation", Ann::float_()).def_none(),
               kwonly("fem_model", Ann::expr("FEMModel")).def_none(),
               kwonly("orthotropy", Ann::text_ref("Orthotropy")).def_none(),
               kwonly("center_node", Ann::expr("Node")).def_none(),
               kwonly("vertex_node", Ann::expr("Node")).def_none(),
               kwonly("axis", Ann::expr("Tuple[float, float, float]")).def_none()},
    .steps = {base_call,
              {.kind = Step::Kind::Check,
               .check = check::required_when,
               .source = path("self.FEMModel.ORTHOTROPIC"),
               .params = {"fem_model", "orthotropy"},
               .exception = "ValueError",
               .prefix = "orthotropy must be defined when fem_model = ",
               .suffix = ""},
              store("_layer", value_of("layer")),
              store("material", value_of("material")),
              store("plane_type", value_of("plane_type")),
              store("thickness", value_of("thickness")),
              store("_corner_nodes", value_of("corner_nodes"), Transform::ListOrNewWhenEmpty),
              store("_internal_nodes", value_of("internal_nodes"), Transform::ListOrNewWhenEmpty),
              store("_swap_orientation", value_of("swap_orientation")),
              store("_lcs_rotation", value_of("lcs_rotation")),
              store("_fem_model", value_of("fem_model")),
              store("_orthotropy", value_of("orthotropy")),
              store("_center_node", value_of("center_node")),
              store("_vertex_node", value_of("vertex_node")),
              store("_axis", value_of("axis"))},
    .doc = "\n        Do not use this __init__ directly, but create the object by "
           ":meth:`~.melvar.Model.create_plane` or :meth:`~.melvar.Model.create_circular_plane`"
           "\n        ",
};
// The two node lists are written without a condition, so a plane without internal nodes still has
// that key with an empty list. "axis" is spelled out because the `optional` helper cannot set a
// container: the stored tuple is turned into a list, and left out when None. Nodes, layer and
// orthotropy go by id, the material does not.
constexpr Serializer plane_wire{
    .keys = {{"material", "material"},
             {"thickness", "thickness"},
             {"corner_nodes", "_corner_nodes", Wire::Id, Container::List},
             {"internal_nodes", "_internal_nodes", Wire::Id, Container::List},
             optional("layer", "_layer", Wire::Id),
             optional("plane_type", "plane_type", Wire::EnumValue),
             optional("swap_orientation", "_swap_orientation"),
             optional("lcs_rotation", "_lcs_rotation"),
             optional("fem_model", "_fem_model", Wire::EnumValue),
             optional("orthotropy", "_orthotropy", Wire::Id),
             optional("center_node", "_center_node", Wire::Id),
             optional("vertex_node", "_vertex_node", Wire::Id),
             {"axis", "_axis", Wire::AsStored, Container::List, When::NotNone}}};
// `swap_orientation` and `lcs_rotation` read as False and 0.0 when unset, but the serializer takes
// the private attributes and omits them. This keeps "not given" distinct from "given as the
// default" in the output. `corner_nodes` is the name that the edge and node checks read, so it
// must stay available under it.
constexpr RecordTable plane{
    .name = "Plane",
    .bases = {"MelvarObject"},
    .enums = {&fem_model, &plane_type},
    .init = &plane_init,
    .members = {list_property("corner_nodes", "_corner_nodes", Ann::expr("List[Node]")),
                list_property("internal_nodes", "_internal_nodes", Ann::expr("List[Node]")),
                or_property("swap_orientation", "_swap_orientation", "False", Ann::bool_()),
                or_property("lcs_rotation", "_lcs_rotation", "0.0", Ann::float_()),
                serialize_properties(plane_wire)},
};

// Line supports -------------------------------------------------------------------------------

constexpr Enumeration line_support_type{"Type",
                                        {{"LINE", 0}, {"FOUNDATION_STRIP", 1}, {"WALL", 2}}};
// Wider than the shared `freedom` template, with one-way kinds for press and tension. The Python
// name is `Freedom` in both cases, so the class it is nested in decides which set applies. The
// checks below name members by text, so renaming one here means changing them as well.
constexpr Enumeration line_freedom_kinds{"Freedom",
                                         {{"FREE", 0},
                                          {"RIGID", 1},
                                          {"FLEXIBLE", 2},
                                          {"RIGID_PRESS_ONLY", 3},
                                          {"RIGID_TENSION_ONLY", 4},
                                          {"FLEXIBLE_PRESS_ONLY", 5},
                                          {"FLEXIBLE_TENSION_ONLY", 6},
                                          {"NONLINEAR", 7}}};
// Nested in LineSupport with the other enumerations, but taken as an argument by the beam support
// alone; the support along a plane edge has no extent parameter and no such key.
constexpr Enumeration extent{
    "Extent",
    {{"FULL", 0, "support across the full length"}, {"SPAN", 1, "support across a span"}}};

// A rotation takes only the kinds that do not act one way.
#define MELVAR_ROTATION_KIND(axis)                                                                 \
    {.kind = Step::Kind::Check,                                                                    \
     .check = check::member_when_set,                                                              \
     .source = path("self.Freedom"),                                                               \
     .params = {axis},                                                                             \
     .exception = "ValueError",                                                                    \
     .prefix = axis " must be of type FREE | RIGID | FLEXIBLE | NONLINEAR",                        \
     .members = {"FREE", "RIGID", "FLEXIBLE", "NONLINEAR"}}
// The axis must be a string literal, because the parameter name and message are built by joining
// literals: "x" gives the pair "x" and "stiffness_x". The source is the whole enumeration and the
// members narrow it down, so FLEXIBLE, both one-way flexible kinds and NONLINEAR need a stiffness,
// while FREE and the rigid kinds do not.
#define MELVAR_KIND_NEEDS_STIFFNESS(axis)                                                          \
    {.kind = Step::Kind::Check,                                                                    \
     .check = check::required_when,                                                                \
     .source = path("self.Freedom"),                                                               \
     .params = {axis, "stiffness_" axis},                                                          \
     .exception = "ValueError",                                                                    \
     .prefix = "stiffness_" axis " must be defined when " axis " = ",                              \
     .suffix = "",                                                                                 \
     .members = {"FLEXIBLE", "FLEXIBLE_PRESS_ONLY", "FLEXIBLE_TENSION_ONLY", "NONLINEAR"}}
// Points at a single member, so no member list is needed. Together with the stiffness check above,
// a NONLINEAR axis needs both values: with x=NONLINEAR and stiffness_x given but no function_x,
// the stiffness check passes and this one raises.
#define MELVAR_NONLINEAR_NEEDS_FUNCTION(axis)                                                      \
    {.kind = Step::Kind::Check,                                                                    \
     .check = check::required_when,                                                                \
     .source = path("self.Freedom.NONLINEAR"),                                                     \
     .params = {axis, "function_" axis},                                                           \
     .exception = "ValueError",                                                                    \
     .prefix = "function_" axis " must be defined when " axis " = ",                               \
     .suffix = ""}
// One component of a line support: its freedom, stiffness and (on a beam) function.
#define MELVAR_LINE_AXIS(axis, freedom_ann)                                                        \
    arg(axis, Ann::expr(freedom_ann)).def_none(), optional_float("stiffness_" axis)
// Kept apart from MELVAR_LINE_AXIS because the support on a plane edge takes a freedom and a
// stiffness per axis but no function.
#define MELVAR_LINE_FUNCTION(axis) arg("function_" axis, Ann::expr("NonLinearFunction")).def_none()

// The concrete supports call this by position, so the order per axis (freedom, stiffness,
// function) is a contract with their base steps. Checks run in groups: allowed rotation kinds,
// then stiffnesses, then functions, and the first failure decides the message. RIGID_PRESS_ONLY is
// accepted for x but raises for rx. The stores follow all checks, so a refused support has id and
// name but no freedoms. The positions are not tested here; the plane-edge class adds that check
// itself.
constexpr Constructor line_support_init{
    .params = {self_(),
               object_id,
               name,
               MELVAR_LINE_AXIS("x", "Freedom"),
               MELVAR_LINE_FUNCTION("x"),
               MELVAR_LINE_AXIS("y", "Freedom"),
               MELVAR_LINE_FUNCTION("y"),
               MELVAR_LINE_AXIS("z", "Freedom"),
               MELVAR_LINE_FUNCTION("z"),
               MELVAR_LINE_AXIS("rx", "Freedom"),
               MELVAR_LINE_FUNCTION("rx"),
               MELVAR_LINE_AXIS("ry", "Freedom"),
               MELVAR_LINE_FUNCTION("ry"),
               MELVAR_LINE_AXIS("rz", "Freedom"),
               MELVAR_LINE_FUNCTION("rz"),
               arg("c_sys", Ann::expr("CSys")).def_none(),
               arg("c_def", Ann::expr("CDef")).def_none(),
               optional_float("position_x1"),
               optional_float("position_x2"),
               arg("origin", Ann::expr("Origin")).def_none()},
    .steps = {base_call,
              MELVAR_ROTATION_KIND("rx"),
              MELVAR_ROTATION_KIND("ry"),
              MELVAR_ROTATION_KIND("rz"),
              MELVAR_KIND_NEEDS_STIFFNESS("x"),
              MELVAR_KIND_NEEDS_STIFFNESS("y"),
              MELVAR_KIND_NEEDS_STIFFNESS("z"),
              MELVAR_KIND_NEEDS_STIFFNESS("rx"),
              MELVAR_KIND_NEEDS_STIFFNESS("ry"),
              MELVAR_KIND_NEEDS_STIFFNESS("rz"),
              MELVAR_NONLINEAR_NEEDS_FUNCTION("x"),
              MELVAR_NONLINEAR_NEEDS_FUNCTION("y"),
              MELVAR_NONLINEAR_NEEDS_FUNCTION("z"),
              MELVAR_NONLINEAR_NEEDS_FUNCTION("rx"),
              MELVAR_NONLINEAR_NEEDS_FUNCTION("ry"),
              MELVAR_NONLINEAR_NEEDS_FUNCTION("rz"),
              store("_x", value_of("x")),
              store("_y", value_of("y")),
              store("_z", value_of("z")),
              store("_rx", value_of("rx")),
              store("_ry", value_of("ry")),
              store("_rz", value_of("rz")),
              store("_stiffness_x", value_of("stiffness_x")),
              store("_stiffness_y", value_of("stiffness_y")),
              store("_stiffness_z", value_of("stiffness_z")),
              store("_stiffness_rx", value_of("stiffness_rx")),
              store("_stiffness_ry", value_of("stiffness_ry")),
              store("_stiffness_rz", value_of("stiffness_rz")),
              store("_function_x", value_of("function_x")),
              store("_function_y", value_of("function_y")),
              store("_function_z", value_of("function_z")),
              store("_function_rx", value_of("function_rx")),
              store("_function_ry", value_of("function_ry")),
              store("_function_rz", value_of("function_rz")),
              store("c_sys", value_of("c_sys")),
              store("c_def", value_of("c_def")),
              store("position_x1", value_of("position_x1")),
              store("position_x2", value_of("position_x2")),
              store("origin", value_of("origin"))},
    .abstract = true,
};
// Shared by the six function properties below, so their return annotations cannot drift apart.
// None is a normal value there, for axes that are not nonlinear and for supports on a plane edge.
constexpr Ann optional_function = Ann::expr("Optional[NonLinearFunction]");
// The enumerations live here so that both concrete supports use the same `LineSupport.*` classes.
// The tuples are built from the per-axis attributes: an unset freedom reads as RIGID, while an
// unset stiffness stays None as it has no fallback. With x=FREE alone, `freedom` is FREE followed
// by five times RIGID. The `constraint` property resolves to CUSTOM and takes nothing from the
// instance's arguments.
constexpr RecordTable line_support{
    .name = "LineSupport",
    .bases = {"MelvarObject"},
    .doc = " Abstract base class of all line supports. ",
    .enums = {&constraint, &line_support_type, &line_freedom_kinds, &csys, &cdef_beam, &extent,
              &origin_beam},
    .init = &line_support_init,
    .members = {path_property("constraint", "Constraint.CUSTOM",
                              Ann::text_ref("LineSupport.Constraint")),
                {.kind = Member::Kind::TupleProperty,
                 .name = "freedom",
                 .ret = Ann::expr("Tuple['LineSupport.Freedom', 'LineSupport.Freedom', "
                                  "'LineSupport.Freedom', 'LineSupport.Freedom', "
                                  "'LineSupport.Freedom', 'LineSupport.Freedom']"),
                 .fallback = "Freedom.RIGID",
                 .sources = {"_x", "_y", "_z", "_rx", "_ry", "_rz"}},
                {.kind = Member::Kind::TupleProperty,
                 .name = "stiffness",
                 .ret = Ann::expr("Tuple[Optional[float], Optional[float], Optional[float], "
                                  "Optional[float], Optional[float], Optional[float]]"),
                 .sources = {"_stiffness_x", "_stiffness_y", "_stiffness_z", "_stiffness_rx",
                             "_stiffness_ry", "_stiffness_rz"}},
                stored_property("function_x", "_function_x", optional_function),
                stored_property("function_y", "_function_y", optional_function),
                stored_property("function_z", "_function_z", optional_function),
                stored_property("function_rx", "_function_rx", optional_function),
                stored_property("function_ry", "_function_ry", optional_function),
                stored_property("function_rz", "_function_rz", optional_function)},
};

// Expands to three positional base arguments in the order in which line_support_init declares an
// axis. Changing the order here or there alone would put a stiffness where a function is expected.
#define MELVAR_BASE_AXIS(axis)                                                                     \
    {nullptr, value_of(axis)}, {nullptr, value_of("stiffness_" axis)}, {                           \
        nullptr, value_of("function_" axis)                                                        \
    }
// The beam follows the name in this signature and extent sits between c_sys and c_def, but
// LineSupport knows neither, so both are skipped in the base call and stored here. Because the
// base step comes first, all freedom, stiffness and function checks have passed before `_beam` is
// set. The annotations say `LineSupport.Freedom` and so on because the enumerations are nested in
// the base, not in this class.
constexpr Constructor line_support_line_init{
    .params = {self_(),
               object_id,
               name,
               arg("beam", Ann::expr("Beam")),
               MELVAR_LINE_AXIS("x", "LineSupport.Freedom"),
               MELVAR_LINE_FUNCTION("x"),
               MELVAR_LINE_AXIS("y", "LineSupport.Freedom"),
               MELVAR_LINE_FUNCTION("y"),
               MELVAR_LINE_AXIS("z", "LineSupport.Freedom"),
               MELVAR_LINE_FUNCTION("z"),
               MELVAR_LINE_AXIS("rx", "LineSupport.Freedom"),
               MELVAR_LINE_FUNCTION("rx"),
               MELVAR_LINE_AXIS("ry", "LineSupport.Freedom"),
               MELVAR_LINE_FUNCTION("ry"),
               MELVAR_LINE_AXIS("rz", "LineSupport.Freedom"),
               MELVAR_LINE_FUNCTION("rz"),
               arg("c_sys", Ann::expr("LineSupport.CSys")).def_none(),
               arg("extent", Ann::expr("LineSupport.Extent")).def_none(),
               arg("c_def", Ann::expr("LineSupport.CDef")).def_none(),
               optional_float("position_x1"),
               optional_float("position_x2"),
               arg("origin", Ann::expr("LineSupport.Origin")).def_none()},
    .steps = {{.kind = Step::Kind::Base,
               .base_arguments = {{nullptr, value_of("object_id")},
                                  {nullptr, value_of("name")},
                                  MELVAR_BASE_AXIS("x"),
                                  MELVAR_BASE_AXIS("y"),
                                  MELVAR_BASE_AXIS("z"),
                                  MELVAR_BASE_AXIS("rx"),
                                  MELVAR_BASE_AXIS("ry"),
                                  MELVAR_BASE_AXIS("rz"),
                                  {nullptr, value_of("c_sys")},
                                  {nullptr, value_of("c_def")},
                                  {nullptr, value_of("position_x1")},
                                  {nullptr, value_of("position_x2")},
                                  {nullptr, value_of("origin")}}},
              store("_beam", value_of("beam")),
              store("extent", value_of("extent"))},
    .doc = MELVAR_CREATE_DOC("create_line_support_on_beam"),
};
// The keys after the freedoms and stiffnesses, shared by both line supports' tails.
constexpr Serializer line_support_line_wire{
    .keys = {{"beam", "_beam", Wire::Id},
             {"freedom", "freedom", Wire::EnumValue, Container::List},
             {"stiffness", "stiffness", Wire::AsStored, Container::None, When::AnyNotNone},
             optional("function_x", "_function_x", Wire::Id),
             optional("function_y", "_function_y", Wire::Id),
             optional("function_z", "_function_z", Wire::Id),
             optional("function_rx", "_function_rx", Wire::Id),
             optional("function_ry", "_function_ry", Wire::Id),
             optional("function_rz", "_function_rz", Wire::Id),
             optional("c_sys", "c_sys", Wire::EnumValue),
             optional("extent", "extent", Wire::EnumValue),
             optional("c_def", "c_def", Wire::EnumValue),
             optional("position_x1", "position_x1"),
             optional("position_x2", "position_x2"),
             optional("origin", "origin", Wire::EnumValue)}};
// Its "freedom" key reads the inherited property with its RIGID fallback, so six numbers are
// written even for axes the caller left out: x=FREE alone gives 0, 1, 1, 1, 1, 1. `spring_type` is
// fixed to LINE and, like `constraint`, can be read in Python but is not among the serialized
// keys.
constexpr RecordTable line_support_line{
    .name = "LineSupportLine",
    .bases = {"LineSupport"},
    .init = &line_support_line_init,
    .members = {stored_property("beam", "_beam", Ann::expr("Beam")),
                path_property("spring_type", "Type.LINE", Ann::expr("LineSupport.Type")),
                serialize_properties(line_support_line_wire)},
};

// Passes None in the function's place. The argument cannot simply be dropped, because the base
// takes its values by position and the next axis would move into the gap.
#define MELVAR_BASE_AXIS_WITHOUT_FUNCTION(axis)                                                    \
    {nullptr, value_of(axis)}, {nullptr, value_of("stiffness_" axis)}, {                           \
        nullptr, constant("None")                                                                  \
    }
// The base runs first, so a wrong freedom is reported before a wrong edge number. As the functions
// are passed as None, a NONLINEAR axis raises in the base for want of a function, even with its
// stiffness set. The edge annotation names Plane unquoted, which edge_param cannot do: it is used
// by HingeOnPlane, made before Plane, while this class is made after it.
constexpr Constructor line_support_surface_init{
    .params = {self_(), object_id, name,
               arg("edge", Ann::expr("Union[Tuple[Plane, int], 'InternalEdge']")),
               MELVAR_LINE_AXIS("x", "LineSupport.Freedom"),
               MELVAR_LINE_AXIS("y", "LineSupport.Freedom"),
               MELVAR_LINE_AXIS("z", "LineSupport.Freedom"),
               MELVAR_LINE_AXIS("rx", "LineSupport.Freedom"),
               MELVAR_LINE_AXIS("ry", "LineSupport.Freedom"),
               MELVAR_LINE_AXIS("rz", "LineSupport.Freedom"),
               arg("c_sys", Ann::expr("LineSupport.CSys")).def_none(),
               arg("c_def", Ann::expr("LineSupport.CDef")).def_none(),
               optional_float("position_x1"), optional_float("position_x2"),
               arg("origin", Ann::expr("LineSupport.Origin")).def_none()},
    .steps = {{.kind = Step::Kind::Base,
               .base_arguments = {{nullptr, value_of("object_id")},
                                  {nullptr, value_of("name")},
                                  MELVAR_BASE_AXIS_WITHOUT_FUNCTION("x"),
                                  MELVAR_BASE_AXIS_WITHOUT_FUNCTION("y"),
                                  MELVAR_BASE_AXIS_WITHOUT_FUNCTION("z"),
                                  MELVAR_BASE_AXIS_WITHOUT_FUNCTION("rx"),
                                  MELVAR_BASE_AXIS_WITHOUT_FUNCTION("ry"),
                                  MELVAR_BASE_AXIS_WITHOUT_FUNCTION("rz"),
                                  {nullptr, value_of("c_sys")},
                                  {nullptr, value_of("c_def")},
                                  {nullptr, value_of("position_x1")},
                                  {nullptr, value_of("position_x2")},
                                  {nullptr, value_of("origin")}}},
              edge_number,
              positions_when_absolute,
              store("_edge", value_of("edge"))},
    .doc = MELVAR_CREATE_DOC("create_line_support_on_plane"),
};
// Takes the freedoms from the six private attributes and not from the `freedom` property, so unset
// axes go out as null instead of RIGID. With x=FREE alone the list is 0 and five nulls; with no
// freedom given, the key is left out altogether. The beam support writes 0 and five ones for the
// same input, so the two forms must not be merged.
constexpr Serializer line_support_surface_wire{
    .keys = {edge_key,
             {.key = "freedom",
              .source = nullptr,
              .wire = Wire::ValueOrNull,
              .container = Container::List,
              .when = When::AnyNotNone,
              .sources = {"_x", "_y", "_z", "_rx", "_ry", "_rz"}},
             {"stiffness", "stiffness", Wire::AsStored, Container::None, When::AnyNotNone},
             optional("c_sys", "c_sys", Wire::EnumValue),
             optional("c_def", "c_def", Wire::EnumValue),
             optional("position_x1", "position_x1"),
             optional("position_x2", "position_x2"),
             optional("origin", "origin", Wire::EnumValue)}};
// Inherits the tuples and function properties of LineSupport; its functions read as None because
// the constructor passes None for them. The plane is derived from the stored edge, for a tuple
// edge as well as for an internal one.
constexpr RecordTable line_support_surface{
    .name = "LineSupportSurface",
    .bases = {"LineSupport"},
    .init = &line_support_surface_init,
    .members = {edge_plane_property(Ann::expr("Plane")),
                serialize_properties(line_support_surface_wire)},
};

// Ties an existing subsoil to a plane. The subsoil is shared, not copied into this object's
// output, so several planes can name the same one.
constexpr Constructor surface_support_init{
    .params = {self_(), object_id, name, arg("plane", Ann::expr("Plane")),
               arg("subsoil", Ann::expr("Subsoil"))},
    .steps = {base_call, store("_plane", value_of("plane")),
              store("_subsoil", value_of("subsoil"))},
    .doc = MELVAR_CREATE_DOC("create_surface_support"),
};
// Both values are references: plane 3 on subsoil 8 writes 3 and 8. The stiffness data itself is
// written by the subsoil.
constexpr Serializer surface_support_wire{
    .keys = {{"plane", "_plane", Wire::Id}, {"subsoil", "_subsoil", Wire::Id}}};
// Both references have properties without any fallback, since the constructor requires them. The
// class must follow Subsoil and Plane in the creation order, as its annotations name them.
constexpr RecordTable surface_support{
    .name = "SurfaceSupportSurface",
    .bases = {"MelvarObject"},
    .init = &surface_support_init,
    .members = {stored_property("plane", "_plane", Ann::expr("Plane")),
                stored_property("subsoil", "_subsoil", Ann::expr("Subsoil")),
                serialize_properties(surface_support_wire)},
};

// The corner nodes are required and stored without the list transform that Plane uses. No step
// tests how many there are or whether they lie on the plane; InternalEdge below does make such a
// test for its nodes.
constexpr Constructor open_slab_init{
    .params = {self_(), object_id, name, arg("plane", Ann::expr("Plane")),
               arg("corner_nodes", Ann::expr("List[Node]"))},
    .steps = {base_call, store("_plane", value_of("plane")),
              store("_corner_nodes", value_of("corner_nodes"))},
    .doc = MELVAR_CREATE_DOC("create_open_slab"),
};
// The nodes are written as a list of ids in the order of the stored list, so the outline follows
// the order in which the caller gave the corners.
constexpr Serializer open_slab_wire{
    .keys = {{"plane", "_plane", Wire::Id},
             {"corner_nodes", "_corner_nodes", Wire::Id, Container::List}}};
// The plane is not changed by an opening: the link runs from the opening to the plane, and a
// plane's own keys have no entry for it.
constexpr RecordTable open_slab{
    .name = "OpenSlab",
    .bases = {"MelvarObject"},
    .init = &open_slab_init,
    .members = {stored_property("plane", "_plane", Ann::expr("Plane")),
                list_property("corner_nodes", "_corner_nodes", Ann::expr("List[Node]")),
                serialize_properties(open_slab_wire)},
};

// Each node must be among the plane's corner or internal nodes, so the plane has to be complete
// before its edge is made. The message shows the position of the failing argument and not the
// node's id: a foreign node_2 gives "Node 2 is not found as a corner or internal node of the
// plane". The check precedes the stores.
constexpr Constructor internal_edge_init{
    .params = {self_(), object_id, name, arg("plane", Ann::expr("Plane")),
               arg("node_1", Ann::expr("Node")), arg("node_2", Ann::expr("Node"))},
    .steps = {base_call,
              {.kind = Step::Kind::Check,
               .check = check::node_of_plane,
               .params = {"plane", "node_1", "node_2"},
               .exception = "ValueError",
               .prefix = "Node ",
               .suffix = " is not found as a corner or internal node of the plane"},
              store("_plane", value_of("plane")),
              store("_node_1", value_of("node_1")),
              store("_node_2", value_of("node_2"))},
    .doc = MELVAR_CREATE_DOC("create_internal_edge"),
};
// Writes ids for the plane and both nodes. Where this edge carries a hinge or a line support, that
// object writes the id of this one in place of the plane and edge number pair.
constexpr Serializer internal_edge_wire{.keys = {{"plane", "_plane", Wire::Id},
                                                 {"node_1", "_node_1", Wire::Id},
                                                 {"node_2", "_node_2", Wire::Id}}};
// The `plane` property is more than a convenience: form::edge_plane reads it to find the plane of
// an edge that is not a tuple. Renaming it would break the `plane` property of hinges and line
// supports that lie on an internal edge.
constexpr RecordTable internal_edge{
    .name = "InternalEdge",
    .bases = {"MelvarObject"},
    .init = &internal_edge_init,
    .members = {stored_property("plane", "_plane", Ann::expr("Plane")),
                stored_property("node_1", "_node_1", Ann::expr("Node")),
                stored_property("node_2", "_node_2", Ann::expr("Node")),
                serialize_properties(internal_edge_wire)},
};

// Point supports and rigid arms ---------------------------------------------------------------

constexpr Enumeration point_support_type{"Type",
                                         {{"STANDARD", 0}, {"PAD_FOUNDATION", 1}, {"COLUMN", 2}}};
// Freedoms and stiffnesses arrive as two whole tuples and are stored as given, so the caller is
// responsible for six entries in matching order; no step tests the length or asks for a stiffness
// with a flexible axis. c_sys is required and comes before default_size, which falls back to 0.2.
constexpr Constructor point_support_init{
    .params = {self_(), object_id, name, arg("node", Ann::expr("Node")),
               arg("spring_type", Ann::expr("Type")),
               arg("freedom", Ann::expr("Tuple[Freedom, Freedom, Freedom, Freedom, Freedom, "
                                        "Freedom]")),
               arg("stiffness", Ann::expr("Tuple[float, float, float, float, float, float]")),
               arg("c_sys", Ann::expr("CSys")), arg("default_size", Ann::float_()).def(0.2),
               arg("angle", Ann::expr("Tuple[float, float, float]")).def_none()},
    .steps = {base_call, store("_node", value_of("node")),
              store("spring_type", value_of("spring_type")), store("freedom", value_of("freedom")),
              store("stiffness", value_of("stiffness")),
              store("default_size", value_of("default_size")), store("c_sys", value_of("c_sys")),
              store("_angle", value_of("angle"))},
    .doc = MELVAR_CREATE_DOC("create_point_support"),
};
// "constraint" is read from a property that resolves to CUSTOM, so it is written for each support
// although no argument sets it. The angle is tested for truth and not for None: an empty tuple is
// left out like None, but (0.0, 0.0, 0.0) is written, since a tuple with items is true in Python.
constexpr Serializer point_support_wire{
    .keys = {{"node", "_node", Wire::Id},
             {"constraint", "constraint", Wire::EnumValue},
             {"spring_type", "spring_type", Wire::EnumValue},
             {"freedom", "freedom", Wire::EnumValue, Container::Tuple},
             {"stiffness", "stiffness"},
             {"default_size", "default_size"},
             {"c_sys", "c_sys", Wire::EnumValue},
             {"angle", "_angle", Wire::AsStored, Container::None, When::Truthy}}};
// Takes Constraint, Freedom and CSys from the shared templates and adds its own Type. The
// annotation of `constraint` names the class as text because the property is described while
// PointSupport itself is still being made.
constexpr RecordTable point_support{
    .name = "PointSupport",
    .bases = {"MelvarObject"},
    .enums = {&constraint, &point_support_type, &freedom, &csys},
    .init = &point_support_init,
    .members = {stored_property("node", "_node", Ann::expr("Node")),
                path_property("constraint", "Constraint.CUSTOM",
                              Ann::text_ref("PointSupport.Constraint")),
                serialize_properties(point_support_wire)},
};

// "stiffness_<axis> must be defined when <axis> = <freedom>" for a FLEXIBLE axis.
#define MELVAR_FLEXIBLE_NEEDS_STIFFNESS(axis)                                                      \
    {.kind = Step::Kind::Check,                                                                    \
     .check = check::required_when,                                                                \
     .source = path("self.Freedom.FLEXIBLE"),                                                      \
     .params = {axis, "stiffness_" axis},                                                          \
     .exception = "ValueError",                                                                    \
     .prefix = "stiffness_" axis " must be defined when " axis " = ",                              \
     .suffix = ""}
// A text reference, as the annotations belong to the constructor of the very class they name. The
// freedom comes from the shared three-member template, not from the wider set of LineSupport.
constexpr Ann line_freedom = Ann::text_ref("PointSupportLine.Freedom");
// Checks come first, stores after. An axis that is FLEXIBLE needs its stiffness. The two repeat
// checks work together: None passes both, 0 fails the first, 1 passes both without a delta_x, and
// 3 passes the first but raises in the second unless delta_x is given. Keep them in this order so
// that a repeat below 1 gets the message about repeat.
constexpr Constructor point_support_line_init{
    .params = {self_(),
               object_id,
               name,
               arg("beam", Ann::expr("Beam")),
               arg("x", line_freedom).def_none(),
               optional_float("stiffness_x"),
               arg("y", line_freedom).def_none(),
               optional_float("stiffness_y"),
               arg("z", line_freedom).def_none(),
               optional_float("stiffness_z"),
               arg("rx", line_freedom).def_none(),
               optional_float("stiffness_rx"),
               arg("ry", line_freedom).def_none(),
               optional_float("stiffness_ry"),
               arg("rz", line_freedom).def_none(),
               optional_float("stiffness_rz"),
               optional_float("default_size"),
               arg("c_sys", Ann::text_ref("PointSupportLine.CSys")).def_none(),
               arg("c_def", Ann::text_ref("PointSupportLine.CDef")).def_none(),
               optional_float("position_x"),
               arg("origin", Ann::text_ref("PointSupportLine.Origin")).def_none(),
               arg("repeat", Ann::int_()).def_none(),
               optional_float("delta_x")},
    .steps = {base_call,
              MELVAR_FLEXIBLE_NEEDS_STIFFNESS("x"),
              MELVAR_FLEXIBLE_NEEDS_STIFFNESS("y"),
              MELVAR_FLEXIBLE_NEEDS_STIFFNESS("z"),
              MELVAR_FLEXIBLE_NEEDS_STIFFNESS("rx"),
              MELVAR_FLEXIBLE_NEEDS_STIFFNESS("ry"),
              MELVAR_FLEXIBLE_NEEDS_STIFFNESS("rz"),
              {.kind = Step::Kind::Check,
               .check = check::at_least_when_set,
               .source = constant("1"),
               .params = {"repeat"},
               .exception = "ValueError",
               .prefix = "repeat must be higher than 0"},
              {.kind = Step::Kind::Check,
               .check = check::required_when_above,
               .source = constant("1"),
               .params = {"repeat", "delta_x"},
               .exception = "ValueError",
               .prefix = "delta_x must be defined when repeat is higher than 1"},
              store("_beam", value_of("beam")),
              store("_x", value_of("x")),
              store("_y", value_of("y")),
              store("_z", value_of("z")),
              store("_rx", value_of("rx")),
              store("_ry", value_of("ry")),
              store("_rz", value_of("rz")),
              store("_stiffness_x", value_of("stiffness_x")),
              store("_stiffness_y", value_of("stiffness_y")),
              store("_stiffness_z", value_of("stiffness_z")),
              store("_stiffness_rx", value_of("stiffness_rx")),
              store("_stiffness_ry", value_of("stiffness_ry")),
              store("_stiffness_rz", value_of("stiffness_rz")),
              store("_default_size", value_of("default_size")),
              store("_c_sys", value_of("c_sys")),
              store("_c_def", value_of("c_def")),
              store("_position_x", value_of("position_x")),
              store("_origin", value_of("origin")),
              store("_repeat", value_of("repeat")),
              store("_delta_x", value_of("delta_x"))},
    .doc = MELVAR_CREATE_DOC("create_point_support_on_beam"),
};
// Both lists are gathered from six attributes each and hold one entry per axis, so positions stay
// fixed when some axes are unset. Each list is tested separately: with x=RIGID and no stiffness
// given, "freedom" is written and "stiffness" is not. The freedoms are not filled up with RIGID as
// on a LineSupportLine.
constexpr Serializer point_support_line_wire{
    .keys = {{"beam", "_beam", Wire::Id},
             {.key = "freedom",
              .source = nullptr,
              .wire = Wire::ValueOrNull,
              .container = Container::List,
              .when = When::AnyNotNone,
              .sources = {"_x", "_y", "_z", "_rx", "_ry", "_rz"}},
             {.key = "stiffness",
              .source = nullptr,
              .container = Container::List,
              .when = When::AnyNotNone,
              .sources = {"_stiffness_x", "_stiffness_y", "_stiffness_z", "_stiffness_rx",
                          "_stiffness_ry", "_stiffness_rz"}},
             optional("default_size", "_default_size"),
             optional("c_sys", "_c_sys", Wire::EnumValue),
             optional("c_def", "_c_def", Wire::EnumValue),
             optional("position_x", "_position_x"),
             optional("origin", "_origin", Wire::EnumValue),
             optional("repeat", "_repeat"),
             optional("delta_x", "_delta_x")}};
// Declares no properties, so the beam and the settings are kept in private attributes and leave
// through the serializer. CDef and Origin use the beam wording, as positions are measured along a
// beam.
constexpr RecordTable point_support_line{
    .name = "PointSupportLine",
    .bases = {"MelvarObject"},
    .enums = {&freedom, &csys, &cdef_beam, &origin_beam},
    .init = &point_support_line_init,
    .members = {serialize_properties(point_support_line_wire)},
};

// A rigid arm without a name is named "N" and its id.
nb::object rigid_arm_name(Call& c) {
    // The index follows the parameter list of rigid_arm_init: 0 is self, 1 is object_id, 2 is
    // name. Inserting a parameter before the name would make this read the wrong argument without
    // an error at compile time.
    nb::handle given = c[2];
    // Tests for None alone, so an empty name given on purpose is kept and not replaced. Returning
    // the borrowed handle adds a reference, which the caller's result then owns.
    if (!given.is_none())
        return nb::borrow(given);
    // For object_id 7 the name becomes "N7". It depends on the id alone, so two arms get different
    // names as long as their ids differ.
    return str_passing("N" + to_text(c[1]));
}
// The name has no default, so a caller who wants the generated one must pass None explicitly. The
// computed value goes into the base call and is stored by MelvarObject; the `name` property and
// the serialized "name" therefore both show the generated text, and nothing later needs to know
// where it came from.
constexpr Constructor rigid_arm_init{
    .params = {self_(), object_id, name, arg("master_node", Ann::expr("Node")),
               arg("slave_node", Ann::expr("Node")), arg("hinge_on_master", Ann::bool_()),
               arg("hinge_on_slave", Ann::bool_())},
    .steps = {{.kind = Step::Kind::Base,
               .base_arguments = {{nullptr, value_of("object_id")},
                                  {nullptr, computed(rigid_arm_name)}}},
              store("_master_node", value_of("master_node")),
              store("_slave_node", value_of("slave_node")),
              store("hinge_on_master", value_of("hinge_on_master")),
              store("hinge_on_slave", value_of("hinge_on_slave"))},
    .doc = MELVAR_CREATE_DOC("create_rigid_arm"),
};
// The nodes go out by id and the two hinge settings as stored. The roles are fixed by the keys, so
// exchanging master and slave means exchanging the arguments.
constexpr Serializer rigid_arm_wire{.keys = {{"master_node", "_master_node", Wire::Id},
                                             {"slave_node", "_slave_node", Wire::Id},
                                             {"hinge_on_master", "hinge_on_master"},
                                             {"hinge_on_slave", "hinge_on_slave"}}};
// Nodes are read through properties, while the two hinge settings are plain attributes and can be
// changed after construction.
constexpr RecordTable rigid_arm{
    .name = "RigidArm",
    .bases = {"MelvarObject"},
    .init = &rigid_arm_init,
    .members = {stored_property("master_node", "_master_node", Ann::expr("Node")),
                stored_property("slave_node", "_slave_node", Ann::expr("Node")),
                serialize_properties(rigid_arm_wire)},
};

// Result sections -----------------------------------------------------------------------------

constexpr Constructor section_on_beam_init{
    .params = {self_(), object_id, name, arg("beam", Ann::expr("Beam")),
               arg("c_def", Ann::expr("CDef")), arg("position_x", Ann::float_()),
               arg("origin", Ann::expr("Origin")), arg("repeat", Ann::int_()),
               arg("delta_x", Ann::float_())},
    .steps = {base_call, store("_beam", value_of("beam")), store("c_def", value_of("c_def")),
              store("position_x", value_of("position_x")), store("origin", value_of("origin")),
              store("repeat", value_of("repeat")), store("delta_x", value_of("delta_x"))},
    .doc = MELVAR_CREATE_DOC("create_section_on_beam"),
};
// None of the keys is conditional, as the constructor gives no defaults: even a single section
// writes "repeat" and "delta_x". PointSupportLine, which has keys of the same names, treats them
// as optional.
constexpr Serializer section_on_beam_wire{.keys = {{"beam", "_beam", Wire::Id},
                                                   {"c_def", "c_def", Wire::EnumValue},
                                                   {"position_x", "position_x"},
                                                   {"origin", "origin", Wire::EnumValue},
                                                   {"repeat", "repeat"},
                                                   {"delta_x", "delta_x"}}};
// Nests its own CDef and Origin from the beam templates. A member of `PointSupportLine.CDef` is
// written with the number of its own class, so pass the members of `SectionOnBeam` here.
constexpr RecordTable section_on_beam{
    .name = "SectionOnBeam",
    .bases = {"MelvarObject"},
    .enums = {&cdef_beam, &origin_beam},
    .init = &section_on_beam_init,
    .members = {stored_property("beam", "_beam", Ann::expr("Beam")),
                serialize_properties(section_on_beam_wire)},
};

} // namespace

// Must run after the imports in the module body, since MelvarObject names ABC as its base, and
// before bind_loads, whose classes come after these in creation order.
void bind_structural(Module& m) {
    // The order is significant. A base must exist before its children: MelvarObject first,
    // CrossSection before the sections, ComposedCrossSection before its circular child,
    // LineSupport before its two forms. It is also the order of the names in the Python module. A
    // new table has no effect until it is listed here, after its base and after classes that its
    // unquoted annotations name.
    for (const RecordTable* table : {&melvar_object,
                                     &layer,
                                     &material_table,
                                     &nonlinear_function,
                                     &subsoil,
                                     &orthotropy,
                                     &selection,
                                     &cross_section,
                                     &rectangular,
                                     &circular,
                                     &circular_hollow,
                                     &composed,
                                     &circular_composed,
                                     &numerical,
                                     &library,
                                     &node,
                                     &beam,
                                     &cross_link,
                                     &span,
                                     &profile,
                                     &hinge_on_beam,
                                     &hinge_on_plane,
                                     &plane,
                                     &line_support,
                                     &line_support_line,
                                     &line_support_surface,
                                     &surface_support,
                                     &open_slab,
                                     &internal_edge,
                                     &point_support,
                                     &point_support_line,
                                     &rigid_arm,
                                     &section_on_beam})
        make_record(m, *table);
}

} // namespace tarnel::melvar_object
