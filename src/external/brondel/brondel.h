// tarnel.external.brondel: the brondel input model. The tables of its record classes, one unit per
// family, each binding its classes in module order.
#pragma once

#include "binding/binding.h"
#include "binding/instance.h"

namespace tarnel::brondel {

using namespace tarnel::binding;

// Interned names: module-level names (looked up in the module namespace when a function runs),
// attributes, keys, methods and the shapes' row labels.
namespace names {
// The C++ identifier drops the leading underscore of the Python string, here and for the other
// strings with an underscore before a capital, because C++ reserves such identifiers. The string
// is what Python sees, so the two must not be aligned by editing the text. `inline` gives the
// program one object per name, however many units include this header.
inline Name BearingPileTypeConfig{"_BearingPileTypeConfig"};
// An underscore before a small letter is reserved only in the global namespace, so inside `names`
// the identifier can match the string exactly. calculation_options below is a different string:
// mixing up the two still compiles but names another attribute.
inline Name _calculation_options{"_calculation_options"};
inline Name _calculation_type{"_calculation_type"};
inline Name _cone_resistance_reduction_type{"_cone_resistance_reduction_type"};
inline Name CPT{"_CPT"};
inline Name _cpt_from_gef_data{"_cpt_from_gef_data"};
inline Name _create_default_materials{"_create_default_materials"};
inline Name _create_material{"_create_material"};
inline Name _create_pile{"_create_pile"};
inline Name _create_pile_type{"_create_pile_type"};
inline Name _create_profile{"_create_profile"};
inline Name _data{"_data"};
inline Name _default_materials{"_default_materials"};
inline Name _generate_input{"_generate_input"};
inline Name _generate_temporary_file_urls{"_generate_temporary_file_urls"};
inline Name _main_calculation_type{"_main_calculation_type"};
// Differs from _main_calculation_type by more than case: this string is "_MainCalculationType",
// with the underscore present in the text though not in the identifier.
inline Name MainCalculationType{"_MainCalculationType"};
inline Name Material{"_Material"};
inline Name Pile{"_Pile"};
inline Name _pile_type{"_pile_type"};
// Dropping the underscore would give PileType, which is taken below by the string "PileType"
// without one. The suffix Record keeps the two apart; choosing the wrong one compiles and looks up
// another name.
inline Name PileTypeRecord{"_PileType"};
inline Name _post_on_addon_endpoint{"_post_on_addon_endpoint"};
inline Name Profile{"_Profile"};
inline Name ReductionConeResistance{"_ReductionConeResistance"};
// Separate from serialize below, as _validate is from validate: the underscore is part of the name
// looked up.
inline Name _serialize{"_serialize"};
inline Name _serialize_materials{"_serialize_materials"};
inline Name _serialize_pile_types{"_serialize_pile_types"};
inline Name _serialize_piles{"_serialize_piles"};
inline Name _serialize_profiles{"_serialize_profiles"};
inline Name _shape{"_shape"};
inline Name TensionPileTypeConfig{"_TensionPileTypeConfig"};
inline Name _type_sand_gravel{"_type_sand_gravel"};
inline Name _upload_temporary_file{"_upload_temporary_file"};
inline Name VALID_TYPES{"_VALID_TYPES"};
inline Name _validate{"_validate"};
inline Name ACCORDING_TO_STANDARD{"ACCORDING_TO_STANDARD"};
// Differs from ACCORDING_TO_STANDARD in more than case: this string is a phrase with spaces, the
// other an identifier in capitals. The C++ names are close enough to swap by mistake without a
// compile error.
inline Name according_to_standard{"According to standard"};
// The identifier is only a short handle; the whole sentence, with its punctuation and the closing
// "(i)", is the value.
inline Name alpha_s_standard_text{
    "alpha_s clay/loam/peat according to table 7.f, art. 7.6.2.3 NEN 9997-1:2016 (i)"};
inline Name API{"API"};
inline Name BearingPilesModel{"BearingPilesModel"};
inline Name BEGEMANN{"BEGEMANN"};
inline Name bottom_negative_skin_friction{"bottom_negative_skin_friction"};
inline Name BytesIO{"BytesIO"};
inline Name ca{"ca"};
inline Name calculation_options{"calculation_options"};
inline Name CalculationType{"CalculationType"};
inline Name cc{"cc"};
inline Name client{"client"};
inline Name client_name{"client_name"};
inline Name cohesion{"cohesion"};
inline Name Color{"Color"};
// Case alone separates this from Color above, and likewise metadata from Metadata; Python names
// are case-sensitive, so each pair is two distinct strings.
inline Name color{"color"};
inline Name COMPLETE_CALCULATION{"COMPLETE_CALCULATION"};
inline Name cone_resistance_reduction_type{"cone_resistance_reduction_type"};
inline Name construction_sequence{"construction_sequence"};
inline Name cpt_rule{"cpt_rule"};
inline Name cu{"cu"};
inline Name data{"data"};
inline Name datetime{"datetime"};
inline Name DESIGN_CALCULATION{"DESIGN_CALCULATION"};
inline Name diameter_d50{"diameter_d50"};
// C++ reserves identifiers that contain a double underscore, so "__name__" needs a spelled-out
// handle.
inline Name dunder_name{"__name__"};
inline Name e0{"e0"};
inline Name elevation{"elevation"};
inline Name excavation_depth{"excavation_depth"};
inline Name excavation_level{"excavation_level"};
inline Name expected_ground_level_settlement{"expected_ground_level_settlement"};
// Declared here and not repeated among the shape dimensions further down, where its label
// external_diameter_label stands; a second definition in this namespace would not compile.
inline Name external_diameter{"external_diameter"};
inline Name File{"File"};
inline Name file_date{"file_date"};
// A relative path whose slashes cannot appear in an identifier and become underscores there. The
// trailing slash belongs to the value.
inline Name fillbrondeltemplate_v2_jobs{"fillbrondeltemplate/v2/jobs/"};
inline Name from_hollant{"from_hollant"};
inline Name from_url{"from_url"};
inline Name fs{"fs"};
inline Name gef_file_date{"gef_file_date"};
inline Name gef_version{"gef_version"};
inline Name gef_version_number{"gef_version_number"};
inline Name getvalue_binary{"getvalue_binary"};
inline Name ground_level_wrt_reference{"ground_level_wrt_reference"};
inline Name imported{"imported"};
inline Name input_url{"input_url"};
inline Name InternalError{"InternalError"};
inline Name items{"items"};
inline Name layers{"layers"};
inline Name limit_state_str_geo{"limit_state_str_geo"};
inline Name load_max_min{"load_max_min"};
inline Name MANUAL{"MANUAL"};
inline Name max_cone_resist{"max_cone_resist"};
inline Name max_cone_resist_type{"max_cone_resist_type"};
inline Name max_void_ratio{"max_void_ratio"};
inline Name Metadata{"Metadata"};
inline Name metadata{"metadata"};
inline Name min_layer_thickness{"min_layer_thickness"};
inline Name min_void_ratio{"min_void_ratio"};
inline Name ModelError{"ModelError"};
inline Name name{"name"};
inline Name num{"num"};
inline Name overconsolidation_ratio{"overconsolidation_ratio"};
inline Name phi{"phi"};
inline Name pile_head_level{"pile_head_level"};
inline Name pile_tip_level{"pile_tip_level"};
inline Name pile_types{"pile_types"};
inline Name piles{"piles"};
inline Name PileType{"PileType"};
inline Name PileTypeClayLoamPeat{"PileTypeClayLoamPeat"};
inline Name PRELIMINARY_DESIGN{"PRELIMINARY_DESIGN"};
inline Name profiles{"profiles"};
// The same text is also the fifth entry of metadata_serialize_keys, as a separate Name. A change
// to the key has to reach both places.
inline Name project_id{"project_id"};
inline Name project_name{"project_name"};
inline Name qc{"qc"};
inline Name reduction_cone_resistance{"reduction_cone_resistance"};
inline Name Rf{"Rf"};
inline Name SAFE{"SAFE"};
inline Name SectionPile{"SectionPile"};
inline Name serialize{"serialize"};
inline Name serviceability_limit_state{"serviceability_limit_state"};
inline Name soil_names{"soil_names"};
inline Name soils{"soils"};
inline Name SoilType{"SoilType"};
inline Name strptime{"strptime"};
inline Name surcharge{"surcharge"};
inline Name timeout{"timeout"};
inline Name top_positive_skin_friction{"top_positive_skin_friction"};
inline Name top_tension_zone{"top_tension_zone"};
inline Name upload_data{"upload_data"};
inline Name upload_url{"upload_url"};
inline Name use_tension{"use_tension"};
inline Name USER_DEFINED{"USER_DEFINED"};
// The phrase with a space, as opposed to the identifier USER_DEFINED above it.
inline Name user_defined{"User defined"};
inline Name USER_DEFINED_LOW_VIBRATING{"USER_DEFINED_LOW_VIBRATING"};
inline Name USER_DEFINED_VIBRATING{"USER_DEFINED_VIBRATING"};
inline Name UserPile{"UserPile"};
inline Name validate{"validate"};
inline Name VERIFICATION{"VERIFICATION"};
inline Name wall_thickness{"wall_thickness"};
inline Name x{"x"};
inline Name x_y_coordinates{"x_y_coordinates"};
inline Name y{"y"};
// A date format in the notation of strptime and strftime, named after its three fields because %
// and - cannot stand in an identifier. In it, 7 March 2024 is written 2024-03-07.
inline Name y_m_d{"%Y-%m-%d"};
inline Name strftime{"strftime"};
// The array has no keys of its own, so code that uses an index depends on this order: GRAVEL is 0
// and PEAT is 4. Inserting an entry anywhere but at the end shifts the ones after it.
inline Name soil_type_members[] = {Name("GRAVEL"), Name("SAND"), Name("LOAM"), Name("CLAY"),
                                   Name("PEAT")};
// Nine keys in a fixed order, from file_name at index 0 to location at index 8. Code that pairs
// them with values by position has to be changed together with this list.
inline Name metadata_serialize_keys[] = {
    Name("file_name"),       Name("company"),    Name("title_1"),
    Name("title_2"),         Name("project_id"), Name("geotechnical_consultant"),
    Name("design_engineer"), Name("principal"),  Name("location")};
// The labels of the shapes' rows.
inline Name base_diameter{"base_diameter"};
// From here to width the strings equal their identifiers; the texts with capitals, spaces and
// units follow as separate names ending in _label.
inline Name base_height{"base_height"};
inline Name base_length{"base_length"};
inline Name base_width{"base_width"};
inline Name circumference{"circumference"};
inline Name cross_section{"cross_section"};
inline Name diameter{"diameter"};
inline Name diameter_tip{"diameter_tip"};
inline Name height{"height"};
inline Name increase{"increase"};
inline Name internal_diameter{"internal_diameter"};
inline Name length{"length"};
inline Name pile_diameter{"pile_diameter"};
inline Name shaft_length{"shaft_length"};
inline Name shaft_width{"shaft_width"};
inline Name thickness_flange{"thickness_flange"};
inline Name thickness_web{"thickness_web"};
inline Name width{"width"};
// The suffix _label is needed because base_diameter and most of the other plain identifiers are
// already taken above. The displayed text cannot be derived from the identifier, so each is
// spelled out.
inline Name base_diameter_label{"Base diameter [m)"};
inline Name base_height_label{"Base height [m)"};
inline Name base_length_label{"Base length [m)"};
inline Name base_width_label{"Base width [m)"};
inline Name circumference_of_pile_label{"Circumference of pile [m)"};
inline Name diameter_label{"Diameter [m)"};
inline Name external_diameter_label{"External diameter [m)"};
inline Name height_h_shape_label{"Height H-shape [m)"};
// The matching plain name is the shorter `increase`, so label and plain name cannot be paired here
// by adding _label.
inline Name increase_in_diameter_label{"Increase in diameter [m/m)"};
inline Name internal_diameter_label{"Internal diameter [m)"};
inline Name length_label{"Length [m)"};
inline Name pile_area_label{"Pile area [m)"};
inline Name pile_diameter_label{"Pile diameter [m)"};
inline Name shaft_length_label{"Shaft length [m)"};
inline Name shaft_width_label{"Shaft width [m)"};
inline Name thickness_flange_label{"Thickness flange [m)"};
inline Name thickness_web_label{"Thickness web [m)"};
inline Name width_h_shape_label{"Width H-shape [m)"};
inline Name width_label{"Width [m)"};
} // namespace names

// Metadata, the calculation options, _Material, _CPT, ProfileLayer, _Profile.
void bind_records(Module& m);
// _PileShape and the twelve pile shapes.
void bind_shapes(Module& m);
// The pile type configurations, _PileType and _Pile.
void bind_pile_types(Module& m);
// _Model and the two models.
void bind_models(Module& m);

// The rows of the default soil materials of each model kind, a new list on every read.
nb::object bearing_default_materials(Call& c);
// Because the list is new on every read, rows that a caller adds to or removes from it do not show
// up in the next read. The returned nb::object owns its reference.
nb::object tension_default_materials(Call& c);
// _Model._cpt_from_gef_data: (the file's name, its imported test record).
nb::object cpt_from_gef_data(Call& c);

} // namespace tarnel::brondel
