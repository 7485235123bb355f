// tarnel.external.sedrona: the settlement models. The tables of its record classes, one unit per
// family, each binding its classes in module order.
#pragma once

#include "binding/binding.h"
#include "binding/instance.h"

#include <string_view>

namespace tarnel::sedrona {

using namespace tarnel::binding;

// Interned names: module-level names (looked up in the module namespace when a function runs),
// attributes, keys and methods.
namespace names {
// An inline variable is one object for the whole program, so the units that include this header
// share each Name. The string has to match the Python spelling exactly; the C++ identifier is
// free.
inline Name _add_other_load{"_add_other_load"};
// C++ reserves identifiers that begin with an underscore and a capital, so _Boundary, _Curve and
// _DEFAULT_MATERIALS lose the underscore on the C++ side and keep it in the string.
inline Name Boundary{"_Boundary"};
inline Name _calculation_times{"_calculation_times"};
inline Name _create_boundary{"_create_boundary"};
inline Name _create_curve{"_create_curve"};
inline Name _create_curves{"_create_curves"};
inline Name Curve{"_Curve"};
inline Name _curves{"_curves"};
inline Name DEFAULT_MATERIALS{"_DEFAULT_MATERIALS"};
inline Name DEFAULT_VERTICAL_DRAIN{"_DEFAULT_VERTICAL_DRAIN"};
inline Name _generate_input{"_generate_input"};
inline Name _geometry{"_geometry"};
inline Name Geometry1D{"_Geometry1D"};
inline Name _has_vertical_drains{"_has_vertical_drains"};
inline Name Layer{"_Layer"};
// Some words occur with and without the underscore: _layers here and layers below are different
// strings, as are _curves and curves. Mixing them up still compiles and can show only when the
// lookup runs.
inline Name _layers{"_layers"};
inline Name _limits{"_limits"};
inline Name Material{"_Material"};
inline Name _max_vertical_drains{"_max_vertical_drains"};
inline Name _min_vertical_drains{"_min_vertical_drains"};
inline Name NonUniformLoad{"_NonUniformLoad"};
inline Name _p1{"_p1"};
inline Name _p2{"_p2"};
inline Name _phreatic_line{"_phreatic_line"};
inline Name PlLine{"_PlLine"};
inline Name Point{"_Point"};
inline Name _post_on_addon_endpoint{"_post_on_addon_endpoint"};
inline Name _serialize{"_serialize"};
inline Name _serialize_boundaries{"_serialize_boundaries"};
inline Name _serialize_curves{"_serialize_curves"};
inline Name _serialize_layers{"_serialize_layers"};
inline Name _serialize_materials{"_serialize_materials"};
inline Name _serialize_non_uniform_loads{"_serialize_non_uniform_loads"};
inline Name _serialize_other_loads{"_serialize_other_loads"};
inline Name _serialize_pl_lines{"_serialize_pl_lines"};
inline Name _serialize_points{"_serialize_points"};
inline Name _serialize_verticals{"_serialize_verticals"};
inline Name UniformLoad{"_UniformLoad"};
inline Name _validate{"_validate"};
inline Name Vertical{"_Vertical"};
inline Name _x{"_x"};
// The texts of the content classes, which begin with the class's name.
inline Name point_text{"_Point("}, curve_text{"_Curve("};
inline Name _y{"_y"};
inline Name area_above_horizontal{"area_above_horizontal"};
inline Name bottom_position{"bottom_position"};
inline Name boundaries{"boundaries"};
inline Name boundary_bottom{"boundary_bottom"};
inline Name boundary_top{"boundary_top"};
inline Name BytesIO{"BytesIO"};
inline Name CalculationModel{"CalculationModel"};
inline Name color{"color"};
inline Name copy{"copy"};
inline Name create_material{"create_material"};
inline Name create_point{"create_point"};
inline Name curves{"curves"};
inline Name dissipation_calculation{"dissipation_calculation"};
inline Name DrainageSimpleMode{"DrainageSimpleMode"};
inline Name DrainType{"DrainType"};
inline Name File{"File"};
// Slashes cannot stand in a C++ identifier, so underscores replace them there. The string itself
// ends in a slash, which matters to code that joins a further part to it.
inline Name fillsedronatemplate_v1_jobs{"fillsedronatemplate/v1/jobs/"};
inline Name from_data{"from_data"};
inline Name index{"index"};
inline Name input{"input"};
inline Name input_file{"input_file"};
inline Name InternalError{"InternalError"};
inline Name ISOTACHE{"ISOTACHE"};
inline Name items{"items"};
inline Name layers{"layers"};
inline Name Linear{"Linear"};
inline Name material{"material"};
inline Name Metadata{"Metadata"};
inline Name Model2D{"Model2D"};
inline Name model_type{"model_type"};
inline Name ModelError{"ModelError"};
inline Name name{"name"};
inline Name Natural{"Natural"};
inline Name NEN_BJERRUM{"NEN_BJERRUM"};
inline Name NEN_KOPPEJAN{"NEN_KOPPEJAN"};
inline Name OrderedDict{"OrderedDict"};
inline Name p1{"p1"};
inline Name p2{"p2"};
inline Name phreatic_line{"phreatic_line"};
inline Name pl_line_bottom{"pl_line_bottom"};
inline Name pl_line_top{"pl_line_top"};
inline Name pl_lines{"pl_lines"};
inline Name points{"points"};
inline Name position_drain{"position_drain"};
inline Name range_from{"range_from"};
inline Name range_to{"range_to"};
inline Name SAND_WALL{"SAND_WALL"};
inline Name STRIP{"STRIP"};
inline Name timeout{"timeout"};
inline Name value{"value"};
inline Name values{"values"};
inline Name x{"x"};
inline Name y{"y"};
// The array takes its length from the list, and an entry's index is its place in it: material is 0
// and pl_bottom is 4. Inserting a key shifts those behind it. The strings pl_top and pl_bottom are
// not the pl_line_top and pl_line_bottom above.
inline Name serialize_layers_keys[] = {Name("material"), Name("boundary_top"),
                                       Name("boundary_bottom"), Name("pl_top"), Name("pl_bottom")};
// Eighteen keys, indexes 0 to 17. Code that pairs them with values by position needs the values in
// this same order; has_vertical_drains is 11, while vertical_drain comes last at 17.
inline Name model_serialize_keys[] = {Name("calculation_model"),
                                      Name("consolidation_model"),
                                      Name("strain_type"),
                                      Name("maintain_profile"),
                                      Name("profile_time"),
                                      Name("profile_unit_weight_above_phreatic_level"),
                                      Name("profile_unit_weight_below_phreatic_level"),
                                      Name("end_of_settlement_calculation"),
                                      Name("verticals_discretization"),
                                      Name("verticals_z_coordinate"),
                                      Name("stress_distribution_loads"),
                                      Name("has_vertical_drains"),
                                      Name("soils"),
                                      Name("verticals"),
                                      Name("non_uniform_loads"),
                                      Name("other_loads"),
                                      Name("residual_times"),
                                      Name("vertical_drain")};
// Six keys, with the three titles at indexes 3, 4 and 5.
inline Name metadata_serialize_keys[] = {Name("file_name"), Name("company"), Name("created_by"),
                                         Name("title_1"),   Name("title_2"), Name("title_3")};
// Seventeen keys, from type at 0 to detailed_schedule at 16. The strings range_from, range_to,
// bottom_position and position_drain also stand as single names above, so a renamed key has to
// change in both places.
inline Name drain_serialize_keys[] = {Name("type"),
                                      Name("range_from"),
                                      Name("range_to"),
                                      Name("bottom_position"),
                                      Name("center_to_center"),
                                      Name("width_diameter"),
                                      Name("thickness"),
                                      Name("position_drain"),
                                      Name("grid"),
                                      Name("schedule_type"),
                                      Name("start_of_drainage"),
                                      Name("phreatic_level"),
                                      Name("begin_time"),
                                      Name("end_time"),
                                      Name("underpressure"),
                                      Name("dewatering_head_or_pressure"),
                                      Name("detailed_schedule")};
// Seven keys; name and points repeat single names above. The string time is index 2 and end_time
// is 3, next to each other and easily swapped.
inline Name non_uniform_serialize_keys[] = {Name("name"),     Name("points"),    Name("time"),
                                            Name("end_time"), Name("gamma_dry"), Name("gamma_wet"),
                                            Name("temporary")};
} // namespace names

// Raises the module namespace's ModelError with `text`.
[[noreturn]] inline void refuse(const Call& c, std::string_view text) {
    // The class is looked up at each call, so a ModelError put into the module namespace later is
    // the one raised. Since control does not come back, callers need no return statement after
    // refuse.
    raise(c.global(names::ModelError), text);
}

// The module's own classes whose instances the 2D model indexes by value, with the stamps that
// tell that they are unchanged since they were made.
enum class Own : int {
    // The values count up from 0 and index OwnClasses::stamps: Point is 0, Model2D is 7, and
    // Count, being last, equals the number of classes, 8. A new class goes before Count, or the
    // array has no element for it.
    Point,
    Curve,
    CurveList,
    PlLine,
    Boundary,
    Vertical,
    NonUniformLoad,
    Model2D,
    Count
};
// Deriving from ModuleState::Native makes the stamps part of a module's state, the way the output
// parser keeps its compiled patterns, instead of a static shared by the process.
struct OwnClasses : ModuleState::Native {
    // One stamp per Own value. An enum class does not convert to int by itself, hence the cast,
    // here for the size and again wherever a stamp is picked.
    TypeStamp stamps[static_cast<int>(Own::Count)];
};
// Keeps `cls` as the module's own `which`.
void keep_own(Module& m, Own which, nb::handle cls);
// Whether obj is an instance of exactly the module's own class `which`, unchanged since made.
bool is_own(const Call& c, Own which, nb::handle obj);

// SedronaAnalysis.
void bind_analysis(Module& m);
// DrainageSimpleMode to _UniformLoad: the objects a model is made of.
void bind_objects(Module& m);
// _Model, Model1D and Model2D.
void bind_models(Module& m);
// Model2D.
void bind_model_2d(Module& m);
// OutputFileParser.
void bind_output_parser(Module& m);

} // namespace tarnel::sedrona
