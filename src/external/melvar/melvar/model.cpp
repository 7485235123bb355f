// Model: the constructor, the registries' properties, the creation methods and the document.
#include "model.h"
#include "loads.h"

namespace tarnel::melvar_model {

namespace names {
// Strings used by selection_objects. `id` and `type` are keys of the dictionaries it builds, while
// `_object_id`, `_name` and `__name__` are attributes it reads from Python objects. The last
// constant is spelt `dunder_name` because C++ reserves identifiers that contain a double
// underscore; its text still has to be exactly `__name__`, the attribute under which Python keeps
// a class's name.
inline Name id{"id"}, type{"type"}, _object_id{"_object_id"}, _name{"_name"},
    dunder_name{"__name__"};
} // namespace names

namespace {

// Constructor ---------------------------------------------------------------------------------

constexpr Step new_registry(const char* attribute) {
    // The step stores a list, and a list keeps insertion order, which is what lets the registry
    // properties promise creation order. The attribute string is repeated elsewhere and must match
    // there: `_nodes`, for instance, is also the .registry of create_node, the registry named in
    // the node checks of create_beam and create_rigid_arm, and the name MELVAR_REGISTRY builds by
    // putting an underscore before `nodes`. Renaming a registry means changing all of those
    // together.
    return store(attribute, new_list());
}

// Sets up the whole state of a model before any creation method can run. Each registry that a
// creation row names in .registry or .references needs its step here, or the row would work on an
// attribute that does not exist. `_layers` is the one dict, because create_layer registers by
// name; the other registries are lists. The three settings objects are keyword-only and optional:
// Model() ends up with a new MeshSetup, SolverSetup and ProjectData, while Model(mesh_setup=m)
// keeps m and makes new objects for the other two.
constexpr Constructor model_init{
    .params = {self_(), kwonly("mesh_setup", Ann::expr("MeshSetup")).def_none(),
               kwonly("solver_setup", Ann::expr("SolverSetup")).def_none(),
               kwonly("project_data", Ann::expr("ProjectData")).def_none()},
    .steps = {store("_layers", new_dict()),
              new_registry("_cross_sections"),
              new_registry("_concrete_materials"),
              new_registry("_subsoils"),
              new_registry("_nonlinear_functions"),
              new_registry("_orthotropy_objects"),
              new_registry("_selections"),
              new_registry("_nodes"),
              new_registry("_beams"),
              new_registry("_cross_links"),
              new_registry("_arbitrary_profile_spans"),
              new_registry("_arbitrary_profiles"),
              new_registry("_hinges_on_beam"),
              new_registry("_hinges_on_plane"),
              new_registry("_sections_on_beam"),
              new_registry("_planes"),
              new_registry("_open_slabs"),
              new_registry("_internal_edges"),
              new_registry("_rigid_arms"),
              new_registry("_point_supports"),
              new_registry("_point_supports_line"),
              new_registry("_line_supports_line"),
              new_registry("_line_supports_surface"),
              new_registry("_surface_supports"),
              new_registry("_load_cases"),
              new_registry("_load_groups"),
              new_registry("_load_combinations"),
              new_registry("_nonlinear_load_combinations"),
              new_registry("_result_classes"),
              new_registry("_point_loads"),
              new_registry("_point_loads_node"),
              new_registry("_point_moments_node"),
              new_registry("_line_loads"),
              new_registry("_line_moments_on_beam"),
              new_registry("_line_moments_on_plane"),
              new_registry("_line_force_surface_list"),
              new_registry("_surface_loads"),
              new_registry("_thermal_loads"),
              new_registry("_thermal_surface_loads"),
              new_registry("_free_surface_loads"),
              new_registry("_free_line_loads"),
              new_registry("_free_point_loads"),
              new_registry("_integration_strips"),
              new_registry("_averaging_strips"),
              new_registry("_sections_on_plane"),
              store("_mesh_setup", truthy_or_new("mesh_setup", "MeshSetup")),
              store("_solver_setup", truthy_or_new("solver_setup", "SolverSetup")),
              store("_project_data", truthy_or_new("project_data", "ProjectData"))},
    .ret = Ann::returns_none(),
    .doc = "\n        :param mesh_setup: Optional mesh settings\n"
           "        :param solver_setup: Optional solver settings\n"
           "        :param project_data: Optional project settings\n        ",
};

// A registry's snapshot: a new tuple of its objects, declared as a tuple of `cls`.
#define MELVAR_REGISTRY(property, cls, doc)                                                        \
    tuple_property(#property, "_" #property, Ann::expr("Tuple[" cls ", ...]"), doc)

// Creation methods: layers, concrete materials, cross sections and spans ----------------------

constexpr Creation create_layer{
    .cls = "Layer",
    .registry = "_layers",
    .params = {self_(), arg("name", Ann::str()).def_none(),
               kwonly("comment", Ann::str()).def_none(),
               kwonly("structural_model_only", Ann::bool_()).def_none(),
               kwonly("current_used_activity", Ann::bool_()).def_none()},
    .naming = Creation::Naming::DefaultPrefix,
    .prefix = "Layer",
    .build = {id_argument, name_argument, given("comment"), given("structural_model_only"),
              given("current_used_activity")},
    .reg = Creation::Register::ByName,
    .duplicate_prefix = "Layer '",
    .duplicate_suffix = "' already exists in current model.",
    .ret = Ann::expr("Layer"),
    .doc = "\n        Method to create a layer.\n\n"
           "        :param name: name of the layer (default: 'Layer' + id); duplicate layer "
           "names are not allowed\n"
           "        :param comment: optional comment\n"
           "        :param structural_model_only: when True, the layer is not taken into account "
           "in the calculation\n"
           "        :param current_used_activity: whether the layer is visible on screen\n"
           "        ",
};

// The material already exists in the .esa model, so its id comes from the caller (Id::Caller)
// instead of being assigned: update_concrete_material(122, 'C30/37', part) builds a Concrete with
// id 122. Despite the verb, the call does not edit an earlier object of this model; it builds a
// Concrete and puts it in `_concrete_materials`, so that registry follows the order of the calls.
// Properties left out are passed on as None. `fck` is the one argument handed to the constructor
// by keyword, so its place in .build does not matter.
constexpr Creation update_concrete_material{
    .cls = "Concrete",
    .registry = "_concrete_materials",
    .params = {self_(), arg("object_id", Ann::int_()), name,
               arg("part", Ann::expr("Concrete.ECPart")), optional_float("thermal_expansion"),
               optional_float("unit_mass"), optional_float("wet_density"),
               optional_float("e_modulus"), optional_float("poisson"), optional_float("g_modulus"),
               optional_float("log_decrement"), optional_float("specific_heat"),
               optional_float("thermal_conductivity"), kwonly("fck", Ann::float_()).def_none()},
    .id = Creation::Id::Caller,
    .build = {id_argument, name_argument, given("part"), given("thermal_expansion"),
              given("unit_mass"), given("wet_density"), given("e_modulus"), given("poisson"),
              given("g_modulus"), given("log_decrement"), given("specific_heat"),
              given("thermal_conductivity"), keyword("fck")},
    .ret = Ann::expr("Concrete"),
    .doc = "\n        Method to update the properties of a concrete material that already exists "
           "in the .esa model.\n\n"
           "        :param object_id: id of the material in the MELVAR model\n"
           "        :param name: name which will be shown in MELVAR\n"
           "        :param part: the concrete standard (Concrete.ECPart)\n"
           "        :param thermal_expansion: thermal expansion [m/mK]\n"
           "        :param unit_mass: density [kg/m3]\n"
           "        :param wet_density: wet density [kg/m3]\n"
           "        :param e_modulus: Young's modulus [Pa]\n"
           "        :param poisson: Poisson ratio\n"
           "        :param g_modulus: shear modulus [Pa]\n"
           "        :param log_decrement: logarithmic decrement\n"
           "        :param specific_heat: specific heat [J/kgK]\n"
           "        :param thermal_conductivity: thermal conductivity [W/mK]\n"
           "        :param fck: characteristic compressive cylinder strength [Pa]\n"
           "        ",
};

// A span has neither id nor name: Id::None and Naming::None go together with a .build that lacks
// id_argument and name_argument, and the three have to be changed together. Both cross-sections
// must already be in this model's `_cross_sections`. They are checked separately, each with its
// own message, so the same cross-section may serve for both ends. The new span goes into
// `_arbitrary_profile_spans`, the registry against which create_arbitrary_profile later checks its
// `spans` argument, so spans have to be created before the profile that uses them.
constexpr Creation create_arbitrary_profile_span{
    .cls = "ArbitraryProfileSpan",
    .registry = "_arbitrary_profile_spans",
    .params = {self_(), arg("length", Ann::float_()),
               arg("type_of_css", Ann::expr("ArbitraryProfileSpan.TypeOfCss")),
               arg("cross_section_start", Ann::expr("CrossSection")),
               arg("cross_section_end", Ann::expr("CrossSection")),
               arg("alignment", Ann::expr("ArbitraryProfileSpan.Alignment"))},
    .references = {required("cross_section_start", "_cross_sections",
                            "Cross-section start not defined in current model"),
                   required("cross_section_end", "_cross_sections",
                            "Cross-section end not defined in current model")},
    .id = Creation::Id::None,
    .naming = Creation::Naming::None,
    .build = {given("length"), given("type_of_css"), given("cross_section_start"),
              given("cross_section_end"), given("alignment")},
    .ret = Ann::expr("ArbitraryProfileSpan"),
    .doc = "\n        Method to create a span of an arbitrary profile.\n\n"
           "        :param length: length of the span\n"
           "        :param type_of_css: how the cross-section varies over the span "
           "(ArbitraryProfileSpan.TypeOfCss)\n"
           "        :param cross_section_start: cross-section of this model at the start point "
           "of the span\n"
           "        :param cross_section_end: cross-section of this model at the end point of "
           "the span\n"
           "        :param alignment: alignment of the cross-section "
           "(ArbitraryProfileSpan.Alignment)\n"
           "        ",
};

// Docstring line shared by the cross-section rows whose name is required. It works by
// concatenation of adjacent string literals, so it must stay a bare literal with its own
// indentation and closing newline; without the newline the next :param would run on in the same
// line. create_library_cross_section does not use it, because its name is optional and its text
// has to mention the 'CS' default.
#define MELVAR_SECTION_NAME "        :param name: name which will be shown in MELVAR\n"
// Companion of MELVAR_SECTION_NAME, kept separate because the two are not always wanted together.
// create_circular_composed_cross_section takes only the name line, since it has an outer and an
// inner material to describe, and create_library_cross_section takes only this one, placed after
// its `profile` line to follow the order of its parameters.
#define MELVAR_SECTION_MATERIAL "        :param material: material of the cross-section\n"

// Required parameter shared by the cross-section rows and create_orthotropy. None of those rows
// lists the material under .references, so it does not have to be registered with the model: a
// Material(122, 'C30/37') made directly by the caller, as in the class example, is accepted.
// Adding a default here would change the signature of every one of those methods at once, and in
// Python a parameter without a default may not follow a positional one that has a default.
inline constexpr Param material = arg("material", Ann::expr("Material"));

// The row sets neither .id nor .naming, so it relies on the defaults of Creation: the id is
// supplied for it and the caller's name is used as given. Width and height are both plain floats,
// so their order in .params and .build alone tells them apart: ('R1', material, 0.3, 0.5) is 0.3 m
// wide and 0.5 m high. The result goes into `_cross_sections`, which all cross-section rows share,
// so create_beam accepts any kind of cross-section with a single check.
constexpr Creation create_rectangular_cross_section{
    .cls = "RectangularCrossSection",
    .registry = "_cross_sections",
    .params = {self_(), name, material, arg("width", Ann::float_()), arg("height", Ann::float_())},
    .build = {id_argument, name_argument, given("material"), given("width"), given("height")},
    .ret = Ann::expr("RectangularCrossSection"),
    .doc = "\n        Method to create a rectangular "
           "cross-section.\n\n" MELVAR_SECTION_NAME MELVAR_SECTION_MATERIAL
           "        :param width: width of the rectangle [m]\n"
           "        :param height: height of the rectangle [m]\n"
           "        ",
};

// The simplest of the cross-section rows, with one dimension. In the class example
// create_circular_cross_section('css1', material, 0.3) supplies an id and builds
// CircularCrossSection(id, 'css1', material, 0.3), a solid circle 0.3 m across. The value is a
// diameter, not a radius, and is passed on unchanged. Registration in `_cross_sections` is what
// lets the example's next call, create_beam, accept the object.
constexpr Creation create_circular_cross_section{
    .cls = "CircularCrossSection",
    .registry = "_cross_sections",
    .params = {self_(), name, material, arg("diameter", Ann::float_())},
    .build = {id_argument, name_argument, given("material"), given("diameter")},
    .ret = Ann::expr("CircularCrossSection"),
    .doc = "\n        Method to create a circular "
           "cross-section.\n\n" MELVAR_SECTION_NAME MELVAR_SECTION_MATERIAL
           "        :param diameter: outer diameter [m]\n"
           "        ",
};

constexpr Creation create_circular_hollow_cross_section{
    .cls = "CircularHollowCrossSection",
    .registry = "_cross_sections",
    .params = {self_(), name, material, arg("diameter", Ann::float_()),
               arg("thickness", Ann::float_())},
    .build = {id_argument, name_argument, given("material"), given("diameter"), given("thickness")},
    .ret = Ann::expr("CircularHollowCrossSection"),
    .doc = "\n        Method to create a circular hollow "
           "cross-section.\n\n" MELVAR_SECTION_NAME MELVAR_SECTION_MATERIAL
           "        :param diameter: outer diameter [m]\n"
           "        :param thickness: wall thickness [m]\n"
           "        ",
};

// Two arguments of the same type decide which material goes where: `material` is the outer one and
// `material_2` the inner one, and .build has to keep them in that order. The shared `material`
// parameter is reused for its declaration, but its docstring line is written out here because the
// shared text does not say outer. As in the other cross-section rows, neither material is looked
// up in a registry of the model.
constexpr Creation create_circular_composed_cross_section{
    .cls = "CircularComposedCrossSection",
    .registry = "_cross_sections",
    .params = {self_(), name, material, arg("material_2", Ann::expr("Material")),
               arg("diameter", Ann::float_()), arg("thickness", Ann::float_())},
    .build = {id_argument, name_argument, given("material"), given("material_2"), given("diameter"),
              given("thickness")},
    .ret = Ann::expr("CircularComposedCrossSection"),
    .doc = "\n        Method to create a circular cross-section composed of two "
           "materials.\n\n" MELVAR_SECTION_NAME
           "        :param material: outer material of the cross-section\n"
           "        :param material_2: inner material of the cross-section\n"
           "        :param diameter: outer diameter [m]\n"
           "        :param thickness: wall thickness [m]\n"
           "        ",
};

// Declares one constant of create_numerical_cross_section. Keyword-only matters here: the names
// are short and alike (Iy, Iz, It, Iw), and by position a slip of one place would shift all later
// values without an error. The None default keeps a constant that was not given distinct from one
// given as 0.0.
constexpr Param section_constant(const char* param) {
    return kwonly(param, Ann::float_()).def_none();
}

// Only the id, the name and the material reach the constructor by position; the 24 constants are
// passed by keyword, so their order in .build has no effect but their spelling must match the
// constructor's parameters. A further constant needs an entry in .params, one in .build and a line
// in .doc. Values are passed on without conversion and the units are mixed: cYUCS, cZUCS, dy, dz,
// beta_y and beta_z are in millimetres, while areas, moments of inertia and section moduli are in
// powers of metres.
constexpr Creation create_numerical_cross_section{
    .cls = "NumericalCrossSection",
    .registry = "_cross_sections",
    .params = {self_(),
               name,
               material,
               section_constant("A"),
               section_constant("Ay"),
               section_constant("Az"),
               section_constant("AL"),
               section_constant("AD"),
               section_constant("cYUCS"),
               section_constant("cZUCS"),
               section_constant("alpha"),
               section_constant("Iy"),
               section_constant("Iz"),
               section_constant("Wely"),
               section_constant("Welz"),
               section_constant("Wply"),
               section_constant("Wplz"),
               section_constant("Mply_plus"),
               section_constant("Mply_min"),
               section_constant("Mplz_plus"),
               section_constant("Mplz_min"),
               section_constant("dy"),
               section_constant("dz"),
               section_constant("It"),
               section_constant("Iw"),
               section_constant("beta_y"),
               section_constant("beta_z")},
    .build = {id_argument,         name_argument,        given("material"),   keyword("A"),
              keyword("Ay"),       keyword("Az"),        keyword("AL"),       keyword("AD"),
              keyword("cYUCS"),    keyword("cZUCS"),     keyword("alpha"),    keyword("Iy"),
              keyword("Iz"),       keyword("Wely"),      keyword("Welz"),     keyword("Wply"),
              keyword("Wplz"),     keyword("Mply_plus"), keyword("Mply_min"), keyword("Mplz_plus"),
              keyword("Mplz_min"), keyword("dy"),        keyword("dz"),       keyword("It"),
              keyword("Iw"),       keyword("beta_y"),    keyword("beta_z")},
    .ret = Ann::expr("NumericalCrossSection"),
    .doc = "\n        Method to create a numerical cross-section, given by its "
           "constants.\n\n" MELVAR_SECTION_NAME MELVAR_SECTION_MATERIAL
           "        :param A: cross-sectional area [m2]\n"
           "        :param Ay: shear area in y-direction [m2]\n"
           "        :param Az: shear area in z-direction [m2]\n"
           "        :param AL: circumference per unit length [m2/m]\n"
           "        :param AD: drying surface per unit length [m2/m]\n"
           "        :param cYUCS: centroid in y-direction of the input axis system [mm]\n"
           "        :param cZUCS: centroid in z-direction of the input axis system [mm]\n"
           "        :param alpha: rotation angle of the axis system [deg]\n"
           "        :param Iy: moment of inertia about the y-axis [m4]\n"
           "        :param Iz: moment of inertia about the z-axis [m4]\n"
           "        :param Wely: elastic section modulus about the y-axis [m3]\n"
           "        :param Welz: elastic section modulus about the z-axis [m3]\n"
           "        :param Wply: plastic section modulus about the y-axis [m3]\n"
           "        :param Wplz: plastic section modulus about the z-axis [m3]\n"
           "        :param Mply_plus: plastic moment about the y-axis for a positive moment "
           "[Nm]\n"
           "        :param Mply_min: plastic moment about the y-axis for a negative moment [Nm]\n"
           "        :param Mplz_plus: plastic moment about the z-axis for a positive moment "
           "[Nm]\n"
           "        :param Mplz_min: plastic moment about the z-axis for a negative moment [Nm]\n"
           "        :param dy: shear centre coordinate on the y-axis, measured from the centroid "
           "[mm]\n"
           "        :param dz: shear centre coordinate on the z-axis, measured from the centroid "
           "[mm]\n"
           "        :param It: torsional constant [m4]\n"
           "        :param Iw: warping constant [m6]\n"
           "        :param beta_y: mono-symmetry constant about the y-axis [mm]\n"
           "        :param beta_z: mono-symmetry constant about the z-axis [mm]\n"
           "        ",
};

// The method's argument order differs from the constructor's. Callers give section, profile,
// material and then an optional name, which has to come last because the ones before it are
// required; .build rearranges this to id, name, material, section, profile. When no name is given,
// the prefix and the id make one, so a cross-section with id 4 is called 'CS4'. The profile string
// is handed over as it is; this row does not take dimensions from it.
constexpr Creation create_library_cross_section{
    .cls = "LibraryCrossSection",
    .registry = "_cross_sections",
    .params = {self_(), arg("section", Ann::expr("LibraryCrossSection.Section")),
               arg("profile", Ann::str()), material, optional_name},
    .naming = Creation::Naming::DefaultPrefix,
    .prefix = "CS",
    .build = {id_argument, name_argument, given("material"), given("section"), given("profile")},
    .ret = Ann::expr("LibraryCrossSection"),
    .doc = "\n        Method to create a cross-section from the profile library.\n\n"
           "        :param section: section family, e.g. LibraryCrossSection.Section.I\n"
           "        :param profile: profile name including its dimensions, e.g. "
           "'SHS30/30/2.0'\n" MELVAR_SECTION_MATERIAL
           "        :param name: name of the cross-section (default: 'CS' + id)\n"
           "        ",
};

// Creation methods: non-linear functions, subsoils, orthotropy and selections -----------------

constexpr Creation create_nonlinear_function{
    .cls = "NonLinearFunction",
    .registry = "_nonlinear_functions",
    .params = {self_(), name, arg("function_type", Ann::expr("NonLinearFunction.Type")),
               arg("positive_end", Ann::expr("NonLinearFunction.Support")),
               arg("negative_end", Ann::expr("NonLinearFunction.Support")),
               arg("impulse", Ann::expr("List[Tuple[float, float]]"))},
    .build = {id_argument, name_argument, given("function_type"), given("positive_end"),
              given("negative_end"), given("impulse")},
    .ret = Ann::expr("NonLinearFunction"),
    .doc = "\n        Method to create a non-linear function.\n\n"
           "        :param name: name of the function\n"
           "        :param function_type: type of function\n"
           "        :param positive_end: type of support at the positive end\n"
           "        :param negative_end: type of support at the negative end\n"
           "        :param impulse: the function as X-Y value pairs: [m, N] for TRANSLATION, "
           "[rad, Nm] for ROTATION, [m, Pa] for NONLINEAR_SUBSOIL\n"
           "        ",
};

// Declares an optional number of create_subsoil that can only be given by name. Its body is the
// same as that of section_constant, but the two serve different rows, so a change to one does not
// reach the other. None, not 0.0, stands for a value that was not given, so the constructor can
// tell an omitted stiffness from a stiffness of zero.
constexpr Param optional_keyword_float(const char* param) {
    return kwonly(param, Ann::float_()).def_none();
}

// `stiffness` is keyword-only yet required, as it alone among the keyword parameters has no
// default. It holds the c1z value, whereas the parameter called `c1z` selects the type of c1z; the
// two are easily confused. The non-linear function is looked up in `_nonlinear_functions` only
// when one is given, and must then come from an earlier create_nonlinear_function call on the same
// model. .build uses given() for these keyword-only parameters as well, so its order must follow
// the constructor's parameters and not merely their names.
constexpr Creation create_subsoil{
    .cls = "Subsoil",
    .registry = "_subsoils",
    .params = {self_(), name, kwonly("stiffness", Ann::float_()), optional_keyword_float("c1x"),
               optional_keyword_float("c1y"), kwonly("c1z", Ann::expr("Subsoil.C1z")).def_none(),
               kwonly("nonlinear_function", Ann::expr("NonLinearFunction")).def_none(),
               optional_keyword_float("c2x"), optional_keyword_float("c2y"),
               kwonly("is_drained", Ann::bool_()).def_none(),
               kwonly("water_air_in_clay_subgrade", Ann::bool_()).def_none(),
               optional_keyword_float("specific_weight"), optional_keyword_float("fi"),
               optional_keyword_float("sigma_oc"), optional_keyword_float("c"),
               optional_keyword_float("cu")},
    .references = {when_truthy("nonlinear_function", "_nonlinear_functions",
                               "Non-linear function not defined in current model")},
    .build = {id_argument, name_argument, given("stiffness"), given("c1x"), given("c1y"),
              given("c1z"), given("nonlinear_function"), given("c2x"), given("c2y"),
              given("is_drained"), given("water_air_in_clay_subgrade"), given("specific_weight"),
              given("fi"), given("sigma_oc"), given("c"), given("cu")},
    .ret = Ann::expr("Subsoil"),
    .doc = "\n        Method to create a subsoil.\n\n"
           "        :param name: name of the subsoil\n"
           "        :param stiffness: stiffness c1z [N/m3]\n"
           "        :param c1x: stiffness c1x [N/m3]\n"
           "        :param c1y: stiffness c1y [N/m3]\n"
           "        :param c1z: type of c1z (Subsoil.C1z)\n"
           "        :param nonlinear_function: non-linear function of this model, used with "
           "c1z = NONLINEAR_FUNCTION only\n"
           "        :param c2x: [N/m]\n"
           "        :param c2y: [N/m]\n"
           "        :param is_drained: True for drained, False for undrained\n"
           "        :param water_air_in_clay_subgrade: flag of the same name\n"
           "        :param specific_weight: specific weight [kg/m3]\n"
           "        :param fi: friction angle fi' [deg]\n"
           "        :param sigma_oc: sigma oc [Pa]\n"
           "        :param c: cohesion c' [Pa]\n"
           "        :param cu: [Pa]\n"
           "        ",
};

// The names are case-sensitive and differ in meaning: D11 to D55 belong to the plate stiffness
// matrix, d11 to d33 to the membrane stiffness matrix, and the units differ as well, for example
// Nm for D11 and N/m for d11. The order is not numeric either: D22 comes before D12 and d22 before
// d12, in .params as in .build, and a tidier order in one list alone would put values in the wrong
// coefficient. Coefficients that are left out go to the constructor as None; the thickness is
// required.
constexpr Creation create_orthotropy{
    .cls = "Orthotropy",
    .registry = "_orthotropy_objects",
    .params = {self_(), name, material, arg("thickness", Ann::float_()), optional_float("D11"),
               optional_float("D22"), optional_float("D12"), optional_float("D33"),
               optional_float("D44"), optional_float("D55"), optional_float("d11"),
               optional_float("d22"), optional_float("d12"), optional_float("d33"),
               optional_float("kxy"), optional_float("kyx")},
    .build = {id_argument, name_argument, given("material"), given("thickness"), given("D11"),
              given("D22"), given("D12"), given("D33"), given("D44"), given("D55"), given("d11"),
              given("d22"), given("d12"), given("d33"), given("kxy"), given("kyx")},
    .ret = Ann::expr("Orthotropy"),
    .doc = "\n        Method to create an orthotropy.\n\n"
           "        :param name: name of the orthotropy\n"
           "        :param material: material\n"
           "        :param thickness: thickness of the plate or wall [m]\n"
           "        :param D11: plate stiffness matrix parameter [Nm]\n"
           "        :param D22: plate stiffness matrix parameter [Nm]\n"
           "        :param D12: plate stiffness matrix parameter [Nm]\n"
           "        :param D33: plate stiffness matrix parameter [Nm]\n"
           "        :param D44: plate stiffness matrix parameter [N/m]\n"
           "        :param D55: plate stiffness matrix parameter [N/m]\n"
           "        :param d11: membrane stiffness matrix parameter [N/m]\n"
           "        :param d22: membrane stiffness matrix parameter [N/m]\n"
           "        :param d12: membrane stiffness matrix parameter [N/m]\n"
           "        :param d33: membrane stiffness matrix parameter [N/m]\n"
           "        :param kxy: stiffness coefficient [N/m]\n"
           "        :param kyx: stiffness coefficient [N/m]\n"
           "        ",
};

// The constructor does not receive the caller's list. Its third argument is computed by
// selection_objects, which turns each object into a small mapping of id, name and type; the
// nullptr in that entry means that no keyword is used. The selection is therefore a snapshot:
// appending to the list afterwards, or renaming an object, does not change it. No .references are
// listed, so this row does not compare the objects with the model's registries.
constexpr Creation create_selection{
    .cls = "Selection",
    .registry = "_selections",
    .params = {self_(), name, arg("objects", Ann::expr("List[MelvarObject]"))},
    .build = {id_argument, name_argument, {nullptr, computed(selection_objects)}},
    .ret = Ann::expr("Selection"),
    .doc = "\n        Method to create a named selection of objects.\n\n"
           "        :param name: name which will be shown in MELVAR\n"
           "        :param objects: objects created within this model\n"
           "        ",
};

// Creation methods: nodes, beams and beam attachments -----------------------------------------

constexpr Creation create_node{
    .cls = "Node",
    .registry = "_nodes",
    .params = {self_(), name, arg("x", Ann::float_()), arg("y", Ann::float_()),
               arg("z", Ann::float_())},
    .build = {id_argument, name_argument, given("x"), given("y"), given("z")},
    .ret = Ann::expr("Node"),
    .doc = "\n        Method to create a node.\n\n"
           "        :param name: name which will be shown in MELVAR\n"
           "        :param x: X-coordinate [m]\n"
           "        :param y: Y-coordinate [m]\n"
           "        :param z: Z-coordinate [m]\n"
           "        ",
};

// Nodes and cross-section must have been created by this same model before the beam; equal
// coordinates in another model's node are not enough, since the check is against this model's
// registries. The layer is checked only when one is given, and its registry is the dict `_layers`
// rather than a list. `ez`, `lcs_rotation` and `layer` are keyword-only for callers but are passed
// on in the constructor's order. Without a name, a beam with id 7 is called 'B7'.
constexpr Creation create_beam{
    .cls = "Beam",
    .registry = "_beams",
    .params = {self_(), arg("begin_node", Ann::expr("Node")), arg("end_node", Ann::expr("Node")),
               arg("cross_section", Ann::expr("CrossSection")), optional_name,
               kwonly("ez", Ann::float_()).def_none(),
               kwonly("lcs_rotation", Ann::float_()).def_none(),
               kwonly("layer", Ann::expr("Layer")).def_none()},
    .references = {required("begin_node", "_nodes", "Begin node not defined in current model"),
                   required("end_node", "_nodes", "End node not defined in current model"),
                   required("cross_section", "_cross_sections",
                            "Cross-section not defined in current model"),
                   when_truthy("layer", "_layers", "Layer not defined in current model")},
    .naming = Creation::Naming::DefaultPrefix,
    .prefix = "B",
    .build = {id_argument, name_argument, given("begin_node"), given("end_node"),
              given("cross_section"), given("ez"), given("lcs_rotation"), given("layer")},
    .ret = Ann::expr("Beam"),
    .doc = "\n        Method to create a beam.\n\n"
           "        :param begin_node: node of this model at the start of the beam\n"
           "        :param end_node: node of this model at the end of the beam\n"
           "        :param cross_section: cross-section of this model\n"
           "        :param name: name which will be shown in MELVAR (default: 'B' + id)\n"
           "        :param ez: eccentricity in Z direction w.r.t. the beam's center line [m]\n"
           "        :param lcs_rotation: rotation of the local coordinate system [deg]\n"
           "        :param layer: layer of this model to which the beam is added\n"
           "        ",
};

// Each beam is looked up in `_beams` on its own and has its own message, so the caller learns
// which of the two is unknown. Both beams have to be made by create_beam first. The link keeps the
// order in which the beams were given, and the optional name comes after them, with 'CL3' as the
// default for id 3.
constexpr Creation create_cross_link{
    .cls = "CrossLink",
    .registry = "_cross_links",
    .params = {self_(), arg("beam_1", Ann::expr("Beam")), arg("beam_2", Ann::expr("Beam")),
               optional_name},
    .references = {required("beam_1", "_beams", "Beam 1 not defined in current model"),
                   required("beam_2", "_beams", "Beam 2 not defined in current model")},
    .naming = Creation::Naming::DefaultPrefix,
    .prefix = "CL",
    .build = {id_argument, name_argument, given("beam_1"), given("beam_2")},
    .ret = Ann::expr("CrossLink"),
    .doc = "\n        Method to create a cross link between two beams.\n\n"
           "        :param beam_1: first beam of this model\n"
           "        :param beam_2: second beam of this model\n"
           "        :param name: name which will be shown in MELVAR (default: 'CL' + id)\n"
           "        ",
};

// Last step of a chain of calls: cross-sections first, then the spans that use them and the beam,
// then the profile. Every span in the list must be in `_arbitrary_profile_spans`; one unknown span
// is enough for the call to fail, and an empty list has nothing to check. `cross_section` belongs
// to the profile itself and is separate from the start and end cross-sections held by the spans.
// `c_def` fixes how positions are read: halfway along a 5 m beam is 2.5 in absolute and 0.5 in
// relative coordinates.
constexpr Creation create_arbitrary_profile{
    .cls = "ArbitraryProfile",
    .registry = "_arbitrary_profiles",
    .params = {self_(), name, arg("beam", Ann::expr("Beam")),
               arg("c_def", Ann::expr("ArbitraryProfile.CDef")),
               arg("cross_section", Ann::expr("CrossSection")),
               arg("spans", Ann::expr("List[ArbitraryProfileSpan]"))},
    .references = {required("beam", "_beams", "Beam not defined in current model"),
                   required("cross_section", "_cross_sections",
                            "Cross-section not defined in current model"),
                   each_item("spans", "_arbitrary_profile_spans",
                             "One or more spans not defined in current model")},
    .build = {id_argument, name_argument, given("beam"), given("c_def"), given("cross_section"),
              given("spans")},
    .ret = Ann::expr("ArbitraryProfile"),
    .doc = "\n        Method to create an arbitrary profile on a beam.\n\n"
           "        :param name: name which will be shown in MELVAR\n"
           "        :param beam: beam of this model\n"
           "        :param c_def: absolute (between 0 and the length of the beam) or relative "
           "(between 0 and 1) coordinates\n"
           "        :param cross_section: cross-section of this model\n"
           "        :param spans: spans of the profile, created by "
           "create_arbitrary_profile_span\n"
           "        ",
};

// The default is given as the text of a Python expression, such as HingeOnBeam.Freedom.RIGID,
// because an enum member of a Python class is not a constant that this constexpr table could hold.
// The text must therefore be the full dotted path. The default is a parameter of this helper
// because it is not the same for all six directions.
constexpr Param freedom(const char* param, const char* member) {
    return kwonly(param, Ann::expr("HingeOnBeam.Freedom")).def_expr(member);
}
// The default is the number 0.0 and not None, in contrast to optional_keyword_float, so the
// HingeOnBeam constructor gets a number for each direction even when the caller gives no stiffness
// at all.
constexpr Param stiffness(const char* param) {
    return kwonly(param, Ann::float_()).def(0.0);
}

// With only a beam and a position, the defaults make five directions RIGID and `freedom_fiy` FREE,
// which is an ordinary hinge that releases the one rotation fiy. The same six directions appear
// twice, first as freedoms and then as stiffnesses, both in the order ux, uy, uz, fix, fiy, fiz,
// and .build has to keep that pairing. Stiffnesses are passed on whatever the freedom is, although
// they mean something only for a flexible one. A hinge with id 5 and no name is called 'H5'.
constexpr Creation create_hinge_on_beam{
    .cls = "HingeOnBeam",
    .registry = "_hinges_on_beam",
    .params = {self_(), arg("beam", Ann::expr("Beam")),
               arg("position", Ann::expr("HingeOnBeam.Position")), optional_name,
               freedom("freedom_ux", "HingeOnBeam.Freedom.RIGID"),
               freedom("freedom_uy", "HingeOnBeam.Freedom.RIGID"),
               freedom("freedom_uz", "HingeOnBeam.Freedom.RIGID"),
               freedom("freedom_fix", "HingeOnBeam.Freedom.RIGID"),
               freedom("freedom_fiy", "HingeOnBeam.Freedom.FREE"),
               freedom("freedom_fiz", "HingeOnBeam.Freedom.RIGID"), stiffness("stiffness_ux"),
               stiffness("stiffness_uy"), stiffness("stiffness_uz"), stiffness("stiffness_fix"),
               stiffness("stiffness_fiy"), stiffness("stiffness_fiz")},
    .references = {required("beam", "_beams", "Beam not defined in current model")},
    .naming = Creation::Naming::DefaultPrefix,
    .prefix = "H",
    .build = {id_argument, name_argument, given("beam"), given("position"), given("freedom_ux"),
              given("freedom_uy"), given("freedom_uz"), given("freedom_fix"), given("freedom_fiy"),
              given("freedom_fiz"), given("stiffness_ux"), given("stiffness_uy"),
              given("stiffness_uz"), given("stiffness_fix"), given("stiffness_fiy"),
              given("stiffness_fiz")},
    .ret = Ann::expr("HingeOnBeam"),
    .doc = "\n        Method to create a hinge on a beam.\n\n"
           "        :param beam: beam of this model\n"
           "        :param position: end or ends of the beam that carry the hinge\n"
           "        :param name: name which will be shown in MELVAR (default: 'H' + id)\n"
           "        :param freedom_ux: free, rigid or flexible in ux\n"
           "        :param freedom_uy: free, rigid or flexible in uy\n"
           "        :param freedom_uz: free, rigid or flexible in uz\n"
           "        :param freedom_fix: free, rigid or flexible in fix\n"
           "        :param freedom_fiy: free, rigid or flexible in fiy\n"
           "        :param freedom_fiz: free, rigid or flexible in fiz\n"
           "        :param stiffness_ux: stiffness in ux [N/m], only for a flexible freedom\n"
           "        :param stiffness_uy: stiffness in uy [N/m], only for a flexible freedom\n"
           "        :param stiffness_uz: stiffness in uz [N/m], only for a flexible freedom\n"
           "        :param stiffness_fix: stiffness in fix [Nm/rad], only for a flexible "
           "freedom\n"
           "        :param stiffness_fiy: stiffness in fiy [Nm/rad], only for a flexible "
           "freedom\n"
           "        :param stiffness_fiz: stiffness in fiz [Nm/rad], only for a flexible "
           "freedom\n"
           "        ",
};

// One call makes one SectionOnBeam even if `repeat` is larger than 1; the repetition is stored as
// a number and not expanded into more objects here. With absolute coordinates from the beginning
// of the beam, position_x = 1.0, repeat = 3 and delta_x = 0.5 stand for sections at 1.0, 1.5 and
// 2.0 m. None of the parameters has a default, so `delta_x` must be passed even for a single
// section.
constexpr Creation create_section_on_beam{
    .cls = "SectionOnBeam",
    .registry = "_sections_on_beam",
    .params = {self_(), name, arg("beam", Ann::expr("Beam")),
               arg("c_def", Ann::expr("SectionOnBeam.CDef")), arg("position_x", Ann::float_()),
               arg("origin", Ann::expr("SectionOnBeam.Origin")), arg("repeat", Ann::int_()),
               arg("delta_x", Ann::float_())},
    .references = {required("beam", "_beams", "Beam not defined in current model")},
    .build = {id_argument, name_argument, given("beam"), given("c_def"), given("position_x"),
              given("origin"), given("repeat"), given("delta_x")},
    .ret = Ann::expr("SectionOnBeam"),
    .doc = "\n        Method to create a section on a beam, at which results are given.\n\n"
           "        :param name: name which will be shown in MELVAR\n"
           "        :param beam: beam of this model\n"
           "        :param c_def: absolute (between 0 and the length of the beam) or relative "
           "(between 0 and 1) coordinates\n"
           "        :param position_x: position of the section on the beam\n"
           "        :param origin: position measured from the beginning or the end of the beam\n"
           "        :param repeat: number of sections defined at once\n"
           "        :param delta_x: spacing of the sections when repeat > 1\n"
           "        ",
};

// The section is given by coordinates rather than by nodes, so nothing has to be created
// beforehand and the row has no .references; the end points do not add anything to `_nodes`
// either. The name is keyword-only for the caller but second in .build, right after the id, as in
// the other named rows. `draw` and `direction_of_cut` are passed on as None when left out.
constexpr Creation create_section_on_plane{
    .cls = "SectionOnPlane",
    .registry = "_sections_on_plane",
    .params = {self_(), arg("point_1", Ann::expr("Tuple[float, float, float]")),
               arg("point_2", Ann::expr("Tuple[float, float, float]")), kwonly("name", Ann::str()),
               kwonly("draw", Ann::expr("SectionOnPlane.Draw")).def_none(),
               kwonly("direction_of_cut", Ann::expr("Tuple[float, float, float]")).def_none()},
    .naming = Creation::Naming::DefaultPrefix,
    .prefix = "SE",
    .build = {id_argument, name_argument, given("point_1"), given("point_2"), given("draw"),
              given("direction_of_cut")},
    .ret = Ann::expr("SectionOnPlane"),
    .doc = "\n        Method to create a section on planes, at which results are given.\n\n"
           "        :param point_1: start point of the section (x, y, z) [m]\n"
           "        :param point_2: end point of the section (x, y, z) [m]\n"
           "        :param name: name which will be shown in MELVAR (default: 'SE' + id)\n"
           "        :param draw: plane in which the section is drawn\n"
           "        :param direction_of_cut: in-plane vector giving the direction of the cut "
           "(x, y, z) [m]\n"
           "        ",
};

// Both nodes must come from this model and are checked separately, so the message tells which one
// is unknown. The arguments form two pairs of equal type, two nodes and two booleans, each with
// the master first; a swapped pair would pass every check and quietly reverse the arm. With True,
// False the hinge is at the master node only. The row has no defaults, so both hinge choices have
// to be stated by the caller.
constexpr Creation create_rigid_arm{
    .cls = "RigidArm",
    .registry = "_rigid_arms",
    .params = {self_(), name, arg("master_node", Ann::expr("Node")),
               arg("slave_node", Ann::expr("Node")), arg("hinge_on_master", Ann::bool_()),
               arg("hinge_on_slave", Ann::bool_())},
    .references = {required("master_node", "_nodes", "Master node not defined in current model"),
                   required("slave_node", "_nodes", "Slave node not defined in current model")},
    .build = {id_argument, name_argument, given("master_node"), given("slave_node"),
              given("hinge_on_master"), given("hinge_on_slave")},
    .ret = Ann::expr("RigidArm"),
    .doc = "\n        Method to create a rigid arm between two nodes.\n\n"
           "        :param name: name which will be shown in MELVAR\n"
           "        :param master_node: master node of this model\n"
           "        :param slave_node: slave node of this model\n"
           "        :param hinge_on_master: True to insert a hinge at the master node\n"
           "        :param hinge_on_slave: True to insert a hinge at the slave node\n"
           "        ",
};

// Creation methods: load groups, load cases, combinations and result classes ------------------

constexpr Creation create_load_group{
    .cls = "LoadGroup",
    .registry = "_load_groups",
    .params = {self_(), name, arg("load_option", Ann::expr("LoadGroup.LoadOption")),
               arg("relation", Ann::expr("LoadGroup.RelationOption")).def_none(),
               arg("load_type", Ann::expr("LoadGroup.LoadTypeOption")).def_none()},
    .build = {id_argument, name_argument, given("load_option"), given("relation"),
              given("load_type")},
    .ret = Ann::expr("LoadGroup"),
    .doc = "\n        Method to create a load group.\n\n"
           "        :param name: name which will be shown in MELVAR\n"
           "        :param load_option: kind of load group\n"
           "        :param relation: relation of the load group\n"
           "        :param load_type: load category of the load group\n"
           "        ",
};

// Reference checks common to the permanent and variable load case rows. The group is required,
// while the primary effect is checked only when given. It is looked up in `_load_cases`, the
// registry both rows add to, so a permanent case may refer to a variable one and the other way
// round, but the case referred to must be created first. The macro expands to a complete braced
// initialiser and can only stand as the value of .references.
#define MELVAR_LOAD_CASE_REFERENCES                                                                \
    {required("load_group", "_load_groups", "Load group not defined in current model"),            \
     when_truthy("primary_effect", "_load_cases",                                                  \
                 "Primary effect load case not defined in current model")}
// Opening of the docstring for both kinds of load case. `kind` must be a string literal, since it
// is joined to its neighbours by literal concatenation. The text stops after the `load_type` line;
// each row adds its own parameter lines and the closing indentation, so the parameters named here
// must stay the first four after self in both rows.
#define MELVAR_LOAD_CASE_DOC(kind)                                                                 \
    "\n        Method to create a " kind " load case.\n\n"                                         \
    "        :param name: name which will be shown in MELVAR\n"                                    \
    "        :param description: description which will be shown in MELVAR\n"                      \
    "        :param load_group: load group of this model\n"                                        \
    "        :param load_type: load type of the load case\n"

// Permanent and variable load cases are different classes but share `_load_cases`, so combinations
// and the `load_cases` property treat them alike. What sets this row apart is the
// PermanentLoadType enum and the optional `direction`. `direction` stands before `primary_effect`
// in the parameter list, so a caller who needs only the primary effect should name it; passed as
// the next positional argument it would land in `direction` and miss the check against
// `_load_cases`.
constexpr Creation create_permanent_load_case{
    .cls = "PermanentLoadCase",
    .registry = "_load_cases",
    .params = {self_(), name, arg("description", Ann::str()),
               arg("load_group", Ann::expr("LoadGroup")),
               arg("load_type", Ann::expr("LoadCase.PermanentLoadType")),
               arg("direction", Ann::expr("LoadCase.Direction")).def_none(),
               arg("primary_effect", Ann::expr("LoadCase")).def_none()},
    .references = MELVAR_LOAD_CASE_REFERENCES,
    .build = {id_argument, name_argument, given("description"), given("load_group"),
              given("load_type"), given("direction"), given("primary_effect")},
    .ret = Ann::expr("PermanentLoadCase"),
    .doc = MELVAR_LOAD_CASE_DOC(
        "permanent") "        :param direction: load direction of a SELF_WEIGHT load case\n"
                     "        :param primary_effect: load case of this model to which a "
                     "PRIMARY_EFFECT load case refers\n"
                     "        ",
};

// Variant with a specification and a duration where the permanent case has a direction. In the
// class example the call gives 'LC1', 'my description', load_group, STATIC, STANDARD and SHORT;
// `primary_effect` stays None, so its check is skipped and None is passed on. The group itself
// must come from an earlier create_load_group call on the same model, since that reference is
// required.
constexpr Creation create_variable_load_case{
    .cls = "VariableLoadCase",
    .registry = "_load_cases",
    .params = {self_(), name, arg("description", Ann::str()),
               arg("load_group", Ann::expr("LoadGroup")),
               arg("load_type", Ann::expr("LoadCase.VariableLoadType")),
               arg("specification", Ann::expr("LoadCase.Specification")).def_none(),
               arg("duration", Ann::expr("LoadCase.Duration")).def_none(),
               arg("primary_effect", Ann::expr("LoadCase")).def_none()},
    .references = MELVAR_LOAD_CASE_REFERENCES,
    .build = {id_argument, name_argument, given("description"), given("load_group"),
              given("load_type"), given("specification"), given("duration"),
              given("primary_effect")},
    .ret = Ann::expr("VariableLoadCase"),
    .doc = MELVAR_LOAD_CASE_DOC(
        "variable") "        :param specification: specification of the load case\n"
                    "        :param duration: duration of the load case\n"
                    "        :param primary_effect: load case of this model to which a "
                    "PRIMARY_EFFECT load case refers\n"
                    "        ",
};

// Only the two parameter lines that both combination rows describe in the same words. The name
// line is left out because its place and text differ: create_load_combination has a required name
// before these lines, create_nonlinear_load_combination an optional one after them. Each docstring
// thus lists its parameters in the order of its signature.
#define MELVAR_COMBINATION_DOC                                                                     \
    "        :param load_type: type of the combination\n"                                          \
    "        :param load_cases: load cases of this model with their factors\n"

// `load_cases` maps each load case to its factor. Iterating over a Python dict yields its keys, so
// the item check concerns the load cases and leaves the factors alone: for {load_case: 1},
// load_case is looked up in `_load_cases` and the 1 is passed on as it is. As dict keys, the load
// cases have to be hashable, and the same case cannot occur twice with different factors. The
// description is passed to the constructor by keyword.
constexpr Creation create_load_combination{
    .cls = "LoadCombination",
    .registry = "_load_combinations",
    .params = {self_(), name, arg("load_type", Ann::expr("LoadCombination.Type")),
               arg("load_cases", Ann::expr("Dict[LoadCase, float]")),
               kwonly("description", Ann::str()).def_none()},
    .references = {each_item("load_cases", "_load_cases",
                             "One or more load cases not defined in current model")},
    .build = {id_argument, name_argument, given("load_type"), given("load_cases"),
              keyword("description")},
    .ret = Ann::expr("LoadCombination"),
    .doc = "\n        Method to create a load combination.\n\n"
           "        :param name: name which will be shown in MELVAR\n" MELVAR_COMBINATION_DOC
           "        :param description: description which will be shown in MELVAR\n"
           "        ",
};

// Non-linear combinations have a registry of their own, apart from `_load_combinations`, and
// create_result_class relies on that split to check its two lists separately. The signature
// differs from the linear row: the name is optional and follows the load cases, so the two calls
// are not interchangeable by position. A combination with id 2 and no name is called 'NC2'. The
// load cases themselves come from the same `_load_cases` registry as for linear combinations.
constexpr Creation create_nonlinear_load_combination{
    .cls = "NonLinearLoadCombination",
    .registry = "_nonlinear_load_combinations",
    .params = {self_(), arg("load_type", Ann::expr("NonLinearLoadCombination.Type")),
               arg("load_cases", Ann::expr("Dict[LoadCase, float]")), optional_name,
               kwonly("description", Ann::str()).def_none()},
    .references = {each_item("load_cases", "_load_cases",
                             "One or more load cases not defined in current model")},
    .naming = Creation::Naming::DefaultPrefix,
    .prefix = "NC",
    .build = {id_argument, name_argument, given("load_type"), given("load_cases"),
              keyword("description")},
    .ret = Ann::expr("NonLinearLoadCombination"),
    .doc = "\n        Method to create a non-linear load combination.\n\n" MELVAR_COMBINATION_DOC
           "        :param name: name which will be shown in MELVAR (default: 'NC' + id)\n"
           "        :param description: description which will be shown in MELVAR\n"
           "        ",
};

// Either list may be left out. The item checks then have nothing to look at, and truthy_or_new
// puts a new list in place of None, so with combinations=[c1] alone the constructor gets (id,
// name, [c1], []). Each call makes its own empty list, so two result classes do not share one. The
// registries are checked separately: a linear combination passed under `nonlinear_combinations` is
// rejected, because it is in `_load_combinations` and not in `_nonlinear_load_combinations`.
constexpr Creation create_result_class{
    .cls = "ResultClass",
    .registry = "_result_classes",
    .params =
        {self_(), name, arg("combinations", Ann::expr("List[LoadCombination]")).def_none(),
         arg("nonlinear_combinations", Ann::expr("List[NonLinearLoadCombination]")).def_none()},
    .references = {each_truthy_item("combinations", "_load_combinations",
                                    "One or more load combinations not defined in current model"),
                   each_truthy_item(
                       "nonlinear_combinations", "_nonlinear_load_combinations",
                       "One or more nonlinear load combinations not defined in current model")},
    .build = {id_argument,
              name_argument,
              {nullptr, truthy_or_new("combinations", "list")},
              {nullptr, truthy_or_new("nonlinear_combinations", "list")}},
    .ret = Ann::expr("ResultClass"),
    .doc = "\n        Method to create a result class.\n\n"
           "        :param name: name which will be shown in MELVAR\n"
           "        :param combinations: load combinations of this model\n"
           "        :param nonlinear_combinations: non-linear load combinations of this model\n"
           "        ",
};

// The class -----------------------------------------------------------------------------------

constexpr RecordTable model{
    .name = "Model",
    .doc =
        "\n    Model used to construct a MELVAR model and to generate its corresponding input XML "
        "file, which in turn is used as input of :class:`MelvarAnalysis`. See the tutorial for "
        "a more elaborate explanation.\n\n"
        "    Example:\n\n"
        "    .. code-block:: python\n\n"
        "        model = Model()\n\n"
        "        # create nodes\n"
        "        n1 = model.create_node('K1', 0, 0, 0)\n"
        "        n2 = model.create_node('K2', 5, 0, 0)\n\n"
        "        # create a cross-section of a material that exists in the .esa model\n"
        "        material = Material(122, 'C30/37')\n"
        "        cross_section = model.create_circular_cross_section('css1', material, 0.3)\n\n"
        "        # create a beam\n"
        "        beam = model.create_beam(n1, n2, cross_section)\n\n"
        "        # create a support\n"
        "        freedom = (PointSupport.Freedom.RIGID,) * 6\n"
        "        model.create_point_support('Sn1', n1, PointSupport.Type.STANDARD, freedom,\n"
        "                                   (0, 0, 0, 0, 0, 0), PointSupport.CSys.GLOBAL)\n\n"
        "        # create a load group, a load case and a combination\n"
        "        load_group = model.create_load_group('LG1', LoadGroup.LoadOption.VARIABLE,\n"
        "                                             LoadGroup.RelationOption.STANDARD,\n"
        "                                             LoadGroup.LoadTypeOption.CAT_A)\n"
        "        load_case = model.create_variable_load_case('LC1', 'my description', "
        "load_group,\n"
        "                                                    LoadCase.VariableLoadType.STATIC,\n"
        "                                                    LoadCase.Specification.STANDARD,\n"
        "                                                    LoadCase.Duration.SHORT)\n"
        "        model.create_load_combination('C1', "
        "LoadCombination.Type.ENVELOPE_SERVICEABILITY,\n"
        "                                      {load_case: 1})\n\n"
        "        # generate the input XML and the .def file\n"
        "        input_xml, input_def = model.generate_xml_input()\n    ",
    .init = &model_init,
    .members =
        {
            values_tuple_property("layers", "_layers", Ann::expr("Tuple[Layer, ...]"),
                                  "The layers made by create_layer, in creation order."),
            MELVAR_REGISTRY(
                concrete_materials, "Concrete",
                "The concrete materials updated by update_concrete_material, in that order."),
            MELVAR_REGISTRY(
                nonlinear_functions, "NonLinearFunction",
                "The non-linear functions made by create_nonlinear_function, in creation order."),
            MELVAR_REGISTRY(subsoils, "Subsoil",
                            "The subsoils made by create_subsoil, in creation order."),
            MELVAR_REGISTRY(orthotropy_objects, "Orthotropy",
                            "The orthotropy objects made by create_orthotropy, in creation order."),
            MELVAR_REGISTRY(selections, "Selection",
                            "The selections made by create_selection, in creation order."),
            MELVAR_REGISTRY(cross_sections, "CrossSection",
                            "The cross-sections made by the cross-section creation methods, in "
                            "creation order."),
            MELVAR_REGISTRY(
                nodes, "Node",
                "The nodes made by create_node (also for circular planes), in creation order."),
            MELVAR_REGISTRY(beams, "Beam", "The beams made by create_beam, in creation order."),
            MELVAR_REGISTRY(cross_links, "CrossLink",
                            "The cross links made by create_cross_link, in creation order."),
            MELVAR_REGISTRY(
                arbitrary_profiles, "ArbitraryProfile",
                "The arbitrary profiles made by create_arbitrary_profile, in creation order."),
            MELVAR_REGISTRY(hinges_on_beam, "HingeOnBeam",
                            "The hinges on beams made by create_hinge_on_beam, in creation order."),
            MELVAR_REGISTRY(hinges_on_plane, "HingeOnPlane",
                            "The hinges on plane or internal edges made by create_hinge_on_plane, "
                            "in creation order."),
            MELVAR_REGISTRY(
                sections_on_beam, "SectionOnBeam",
                "The sections on beams made by create_section_on_beam, in creation order."),
            MELVAR_REGISTRY(
                sections_on_plane, "SectionOnPlane",
                "The sections on planes made by create_section_on_plane, in creation order."),
            MELVAR_REGISTRY(
                planes, "Plane",
                "The planes made by create_plane and create_circular_plane, in creation order."),
            MELVAR_REGISTRY(open_slabs, "OpenSlab",
                            "The open slabs made by create_open_slab, in creation order."),
            MELVAR_REGISTRY(internal_edges, "InternalEdge",
                            "The internal edges made by create_internal_edge, in creation order."),
            MELVAR_REGISTRY(rigid_arms, "RigidArm",
                            "The rigid arms made by create_rigid_arm, in creation order."),
            MELVAR_REGISTRY(
                point_supports, "PointSupport",
                "The point supports in nodes made by create_point_support, in creation order."),
            MELVAR_REGISTRY(point_supports_line, "PointSupportLine",
                            "The point supports on beams made by create_point_support_on_beam, in "
                            "creation order."),
            MELVAR_REGISTRY(line_supports_line, "LineSupportLine",
                            "The line supports on beams made by create_line_support_on_beam, in "
                            "creation order."),
            MELVAR_REGISTRY(line_supports_surface, "LineSupportSurface",
                            "The line supports on plane or internal edges made by "
                            "create_line_support_on_plane, in creation order."),
            MELVAR_REGISTRY(
                surface_supports, "SurfaceSupportSurface",
                "The surface supports made by create_surface_support, in creation order."),
            MELVAR_REGISTRY(load_cases, "LoadCase",
                            "The permanent and variable load cases, in creation order."),
            MELVAR_REGISTRY(load_groups, "LoadGroup",
                            "The load groups made by create_load_group, in creation order."),
            MELVAR_REGISTRY(
                load_combinations, "LoadCombination",
                "The load combinations made by create_load_combination, in creation order."),
            MELVAR_REGISTRY(nonlinear_load_combinations, "NonLinearLoadCombination",
                            "The non-linear load combinations made by "
                            "create_nonlinear_load_combination, in creation order."),
            MELVAR_REGISTRY(result_classes, "ResultClass",
                            "The result classes made by create_result_class, in creation order."),
            MELVAR_REGISTRY(
                point_loads_node, "PointLoadNode",
                "The point loads in nodes made by create_point_load_node, in creation order."),
            MELVAR_REGISTRY(
                point_loads, "PointLoad",
                "The point loads on beams made by create_point_load, in creation order."),
            MELVAR_REGISTRY(
                point_moments_node, "PointMomentNode",
                "The point moments in nodes made by create_point_moment_node, in creation order."),
            MELVAR_REGISTRY(line_loads, "LineLoad",
                            "The line loads on beams made by create_line_load, in creation order."),
            MELVAR_REGISTRY(
                line_moments_on_beam, "LineMomentOnBeam",
                "The line moments on beams made by create_line_moment_on_beam, in creation order."),
            MELVAR_REGISTRY(line_moments_on_plane, "LineMomentOnPlane",
                            "The line moments on plane or internal edges made by "
                            "create_line_moment_on_plane, in creation order."),
            MELVAR_REGISTRY(line_force_surface_list, "LineForceSurface",
                            "The line loads on plane or internal edges made by "
                            "create_line_load_on_plane, in creation order."),
            MELVAR_REGISTRY(surface_loads, "SurfaceLoad",
                            "The surface loads made by create_surface_load, in creation order."),
            MELVAR_REGISTRY(
                thermal_loads, "ThermalLoad",
                "The thermal loads on beams made by create_thermal_load, in creation order."),
            MELVAR_REGISTRY(thermal_surface_loads, "ThermalSurfaceLoad",
                            "The thermal surface loads made by create_thermal_surface_load, in "
                            "creation order."),
            MELVAR_REGISTRY(
                free_surface_loads, "FreeSurfaceLoad",
                "The free surface loads made by create_free_surface_load, in creation order."),
            MELVAR_REGISTRY(
                free_line_loads, "FreeLineLoad",
                "The free line loads made by create_free_line_load, in creation order."),
            MELVAR_REGISTRY(
                free_point_loads, "FreePointLoad",
                "The free point loads made by create_free_point_load, in creation order."),
            MELVAR_REGISTRY(
                integration_strips, "IntegrationStrip",
                "The integration strips made by create_integration_strip, in creation order."),
            MELVAR_REGISTRY(
                averaging_strips, "AveragingStrip",
                "The averaging strips made by create_averaging_strip, in creation order."),
            stored_property(
                "mesh_setup", "_mesh_setup", Ann::expr("MeshSetup"),
                "The mesh settings: those given to the constructor, else default ones."),
            stored_property(
                "solver_setup", "_solver_setup", Ann::expr("SolverSetup"),
                "The solver settings: those given to the constructor, else default ones."),
            stored_property(
                "project_data", "_project_data", Ann::expr("ProjectData"),
                "The project settings: those given to the constructor, else default ones."),

            creation("create_layer", create_layer),
            creation("update_concrete_material", update_concrete_material),
            creation("create_arbitrary_profile_span", create_arbitrary_profile_span),
            creation("create_rectangular_cross_section", create_rectangular_cross_section),
            creation("create_circular_cross_section", create_circular_cross_section),
            creation("create_circular_hollow_cross_section", create_circular_hollow_cross_section),
            creation("create_circular_composed_cross_section",
                     create_circular_composed_cross_section),
            creation("create_numerical_cross_section", create_numerical_cross_section),
            creation("create_library_cross_section", create_library_cross_section),
            creation("create_nonlinear_function", create_nonlinear_function),
            creation("create_subsoil", create_subsoil),
            creation("create_orthotropy", create_orthotropy),
            creation("create_selection", create_selection),
            creation("create_node", create_node),
            creation("create_beam", create_beam),
            creation("create_cross_link", create_cross_link),
            creation("create_arbitrary_profile", create_arbitrary_profile),
            creation("create_hinge_on_beam", create_hinge_on_beam),
            creation("create_section_on_beam", create_section_on_beam),
            creation("create_section_on_plane", create_section_on_plane),
            creation("create_rigid_arm", create_rigid_arm),
            creation("create_load_group", create_load_group),
            creation("create_permanent_load_case", create_permanent_load_case),
            creation("create_variable_load_case", create_variable_load_case),
            creation("create_load_combination", create_load_combination),
            creation("create_nonlinear_load_combination", create_nonlinear_load_combination),
            creation("create_result_class", create_result_class),

            creation("create_plane", rows::create_plane),
            creation("create_circular_plane", rows::create_circular_plane),
            creation("create_open_slab", rows::create_open_slab),
            creation("create_internal_edge", rows::create_internal_edge),
            creation("create_integration_strip", rows::create_integration_strip),
            creation("create_averaging_strip", rows::create_averaging_strip),
            creation("create_point_support", rows::create_point_support),
            creation("create_point_support_on_beam", rows::create_point_support_on_beam),
            creation("create_line_support_on_beam", rows::create_line_support_on_beam),
            creation("create_line_support_on_plane", rows::create_line_support_on_plane),
            creation("create_surface_support", rows::create_surface_support),
            creation("create_hinge_on_plane", rows::create_hinge_on_plane),
            creation("create_point_load_node", rows::create_point_load_node),
            creation("create_point_load", rows::create_point_load),
            creation("create_point_moment_node", rows::create_point_moment_node),
            creation("create_line_load", rows::create_line_load),
            creation("create_line_moment_on_beam", rows::create_line_moment_on_beam),
            creation("create_thermal_load", rows::create_thermal_load),
            creation("create_line_moment_on_plane", rows::create_line_moment_on_plane),
            creation("create_line_load_on_plane", rows::create_line_load_on_plane),
            creation("create_surface_load", rows::create_surface_load),
            creation("create_thermal_surface_load", rows::create_thermal_surface_load),
            creation("create_free_surface_load", rows::create_free_surface_load),
            creation("create_free_line_load", rows::create_free_line_load),
            creation("create_free_point_load", rows::create_free_point_load),

            {.kind = Member::Kind::Method,
             .name = "_serialize",
             .impl = serialize,
             .params = {self_()},
             .ret = Ann::dict()},
            {.kind = Member::Kind::Method,
             .name = "generate_xml_input",
             .impl = generate_xml_input,
             .params = {self_(), arg("as_file", Ann::bool_()).def(false)},
             .ret = Ann::expr("Union[Tuple[BytesIO, BytesIO], Tuple[File, File]]"),
             .doc = "\n        Returns the input file XML representation of the MELVAR model and "
                    "corresponding .def file.\n\n"
                    "        :param as_file: return as File object (True) or BytesIO "
                    "(False, default)\n\n"
                    "        :return: File if as_file = True, BytesIO if as_file = False "
                    "(default)\n        "},
        },
};

} // namespace

// One mapping per selected object, in the order the argument yields them (read once): its id,
// its name and its class's name.
nb::object selection_objects(Call& c) {
    // Entries are added in iteration order and nothing removes duplicates, so an object that the
    // caller lists twice appears twice. An empty argument gives an empty list.
    nb::list out;
    // Index 2 is the `objects` parameter of create_selection, counting self as 0 and name as 1.
    // The index is tied to the order of .params in that row: a parameter inserted before `objects`
    // would make this line walk over the wrong argument. Walking an iterator instead of indexing
    // means that a tuple or a generator works as well as a list.
    nb::object walk = iterate(c[2]);
    // The loop ends when next_item gives back an empty handle, which tests as false. A Python None
    // among the objects is not an empty handle, so it would not end the loop early; it would go on
    // to the attribute reads below.
    while (nb::object obj = next_item(walk)) {
        // The dictionary has to be created inside the loop. The list stores references, so with a
        // single dictionary declared outside, each entry would be the same object and show the
        // data of the last one.
        nb::dict entry;
        // The id is read from the object's private attribute, but the key the Selection sees is
        // plain `id`, without the underscore.
        entry[names::id] = getattr(obj, names::_object_id);
        // This is the name the object holds at the moment of selection, including one derived from
        // a prefix: a beam created without a name and with id 7 is listed as 'B7'. A later change
        // of the object's name is not followed.
        entry[names::name] = getattr(obj, names::_name);
        // The type's name comes from the object's actual class, not from a base class or an
        // annotation: a rectangular cross-section is listed as 'RectangularCrossSection', not as
        // 'CrossSection'. It is the bare class name, without module. Renaming one of the Python
        // classes therefore changes the data stored in selections.
        entry[names::type] = getattr(type_of(obj), names::dunder_name);
        // The entry is added only after all three reads have succeeded, so the list never holds a
        // mapping that lacks a key.
        out.append(entry);
    }
    // The list leaves here as a general object, the return type a computed argument has, and
    // becomes the third positional argument of the Selection constructor, after the id and the
    // name.
    return out;
}

// Entry point for the binding code: the tables above are in an unnamed namespace and cannot be
// reached from other source files, so this function is the way to get the Model class into a
// module.
void bind_model(Module& m) {
    // The record is built from the `model` table alone. A creation row defined above has no effect
    // until it is listed under .members through creation(), where the string gives the Python
    // method name, and a registry gets a public property only through an entry there too. The
    // table points to model_init by address; both are namespace-scope constants that live as long
    // as the program, so the pointer stays valid after this call.
    make_record(m, model);
}

} // namespace tarnel::melvar_model
