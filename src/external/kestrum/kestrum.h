// tarnel.external.kestrum: a kestrum model recorded as calls of the program's API, made from
// record tables (handles.cpp) and recording tables (recorder.h, interfaces.cpp).
#pragma once

#include "binding/binding.h"
#include "binding/record.h"

namespace tarnel::kestrum {

using namespace tarnel::binding;
using namespace tarnel::binding::record;

// The point class's name, spelt here alone.
inline constexpr char point_class[] = "_Point3D";

// The module's interned names: attributes, methods, module names and dictionary keys. A name
// that starts with an underscore and a capital letter drops the underscore here.
namespace names {
// Module names.
inline Name Point3D{point_class}, InstructionList{"_InstructionList"},
    ReferenceData{"_ReferenceData"}, ReferencePoint{"_ReferencePoint"},
    ReferenceVector{"_ReferenceVector"}, ReferenceAxis{"_ReferenceAxis"},
    ReferencePlane{"_ReferencePlane"}, ReferenceAngle{"_ReferenceAngle"}, ModelError{"ModelError"},
    Node{"Node"}, Line{"Line"}, Member{"Member"}, Domain{"Domain"}, Load{"Load"},
    Material{"Material"}, CrossSection{"CrossSection"}, NodeSupport{"NodeSupport"},
    LineSupport{"LineSupport"}, LoadCase{"LoadCase"}, LoadCombination{"LoadCombination"},
    Section{"Section"};
// The interfaces, made by the model.
inline Name ReferenceInterface{"ReferenceInterface"}, MaterialInterface{"MaterialInterface"},
    NodeInterface{"NodeInterface"}, CrossSectionInterface{"CrossSectionInterface"},
    LineInterface{"LineInterface"}, DomainInterface{"DomainInterface"},
    NodeSupportInterface{"NodeSupportInterface"}, LineSupportInterface{"LineSupportInterface"},
    LoadCaseInterface{"LoadCaseInterface"}, LoadInterface{"LoadInterface"},
    LoadCombinationInterface{"LoadCombinationInterface"},
    CalculationInterface{"_CalculationInterface"}, SectionInterface{"SectionInterface"},
    ResultInterface{"ResultInterface"};
// Attributes and methods.
inline Name x{"x"}, y{"y"}, z{"z"}, id{"id"}, _id{"_id"}, name{"name"}, _name{"_name"},
    from_tuple{"from_tuple"}, serialize{"serialize"}, _serialize{"_serialize"},
    _interface{"_interface"}, _functions{"_functions"}, _properties{"_properties"},
    add_function{"add_function"}, add_property{"add_property"}, _objects{"_objects"},
    _instructions{"_instructions"}, instructions{"instructions"}, _members{"_members"},
    values{"values"}, items{"items"}, _add_reference{"_add_reference"},
    _set_reference{"_set_reference"}, _type{"_type"}, Type{"_Type"}, BEAM{"BEAM"}, RIB{"RIB"},
    EccentricityType{"EccentricityType"}, CONSTANT{"CONSTANT"}, ONE_WAY{"ONE_WAY"},
    TWO_WAY{"TWO_WAY"}, Axis{"Axis"}, X{"X"}, Y{"Y"}, Z{"Z"}, _lines{"_lines"}, _line{"_line"},
    _node1{"_node1"}, _node2{"_node2"}, _find_node_member{"_find_node_member"}, _nodes{"_nodes"},
    _node_supports{"_node_supports"}, _sections{"_sections"}, _calculations{"_calculations"},
    create_linear_analysis{"create_linear_analysis"};
// The reference kinds, as keywords and attributes.
inline Name point{"point"}, vector{"vector"}, axis{"axis"}, plane{"plane"}, angle{"angle"},
    point_1{"point_1"}, point_2{"point_2"}, point_3{"point_3"};
// The handles' calls of their interfaces, and their keywords.
inline Name define_as_beam{"define_as_beam"}, local_z_reference{"local_z_reference"},
    split_by_number{"split_by_number"}, generate_mesh_on_domains{"generate_mesh_on_domains"},
    mesh_type{"mesh_type"}, fit_to_point_loads{"fit_to_point_loads"},
    fit_to_line_loads{"fit_to_line_loads"}, fit_to_surface_loads{"fit_to_surface_loads"},
    quad_mesh_quality{"quad_mesh_quality"}, set_eccentricity{"set_eccentricity"}, ecc_1{"ecc_1"},
    ecc_2{"ecc_2"}, ecc_3{"ecc_3"}, p1{"p1"}, p2{"p2"}, p3{"p3"};
// The circle arc's attributes.
inline Name center{"center"}, normal_vector{"normal_vector"}, alpha{"alpha"};
// The analysis's attributes.
inline Name _model{"_model"}, _return_results{"_return_results"}, _return_model{"_return_model"},
    _report_template{"_report_template"}, load_combinations{"load_combinations"},
    load_cases{"load_cases"}, results{"results"};
// Dictionary keys.
inline Name Center{"Center"}, NormalVector{"NormalVector"}, Alfa{"Alfa"}, Point{"Point"},
    Vector{"Vector"}, Plane{"Plane"}, Beta{"Beta"}, P{"P"}, P1{"P1"}, P2{"P2"}, P3{"P3"},
    Model{"Model"}, Results{"Results"}, command{"command"}, report_template{"report_template"},
    LoadCombinations{"LoadCombinations"}, LoadCases{"LoadCases"}, ModelFile{"ModelFile"},
    ResultFile{"ResultFile"}, Index{"Index"}, ChainIndex{"ChainIndex"},
    LoadCombinationId{"LoadCombinationId"}, LoadLevel{"LoadLevelOrModeShapeOrTimeStep"},
    AnalysisType{"AnalysisType"};
} // namespace names

// The class docstrings, each on a line of its own between line breaks with indentation.
#define KESTRUM_DOC(text) "\n    " text "\n    "
#define KESTRUM_HANDLE_DOC                                                                         \
    KESTRUM_DOC("Do not use this __init__ directly, but create the object from :class:`Model`")
#define KESTRUM_INTERFACE_DOC(property)                                                            \
    KESTRUM_DOC("Do not use this __init__ directly, but use :attr:`Model." property "`")

// The docstrings of the operations that a handle forwards to its interface: `summary`, then
// `first` (the interface's target parameter, or nothing for the handle), then the rest.
#define KESTRUM_PARAM(text) "        :param " text "\n"
#define DEFINE_AS_BEAM_DOC(summary, first)                                                         \
    summary "\n\n" first KESTRUM_PARAM("material: material of the beam.")                          \
        KESTRUM_PARAM("css_start: cross-section at the start node.")                               \
            KESTRUM_PARAM("css_end: cross-section at the end node (default: css_start).")          \
                KESTRUM_PARAM("local_z_reference: vector reference that fixes the local z-axis "   \
                              "of the beam (default: automatic).") "        "
#define SPLIT_BY_NUMBER_DOC(summary, first)                                                        \
    summary "\n\n" first KESTRUM_PARAM("n: number of parts.") "        "
#define GENERATE_MESH_DOC(summary, first)                                                          \
    summary "\n\n" first KESTRUM_PARAM("mesh_geometry: mesh geometry type.")                       \
        KESTRUM_PARAM("mesh_size: average mesh size [m].")                                         \
            KESTRUM_PARAM("mesh_type: contour division method (default: UNIFORM).")                \
                KESTRUM_PARAM("fit_to_point_loads: fit the mesh to point loads with this value "   \
                              "(default: None: no fitting).")                                      \
                    KESTRUM_PARAM("fit_to_line_loads: fit the mesh to line loads with this value " \
                                  "(default: None: no fitting).")                                  \
                        KESTRUM_PARAM("fit_to_surface_loads: fit the mesh to surface loads with "  \
                                      "this value (default: None: no fitting).")                   \
                            KESTRUM_PARAM("quad_mesh_quality: smoothing quality of a quad mesh, "  \
                                          "1 to 6 (default: 2).") "        "
#define SET_ECCENTRICITY_DOC(summary, first)                                                       \
    summary "\n\n" first KESTRUM_PARAM("eccentricity_type: type of eccentricity.")                 \
        KESTRUM_PARAM("ecc_1: eccentricity at reference point 1 [m]; needed for CONSTANT, "        \
                      "ONE_WAY and TWO_WAY.")                                                      \
            KESTRUM_PARAM("p1: position (x, y, z) of reference point 1 [m]; needed for ONE_WAY "   \
                          "and TWO_WAY.")                                                          \
                KESTRUM_PARAM("ecc_2: eccentricity at reference point 2 [m]; needed for ONE_WAY "  \
                              "and TWO_WAY.")                                                      \
                    KESTRUM_PARAM("p2: position (x, y, z) of reference point 2 [m]; needed for "   \
                                  "ONE_WAY and TWO_WAY.")                                          \
                        KESTRUM_PARAM("ecc_3: eccentricity at reference point 3 [m]; needed for "  \
                                      "TWO_WAY.")                                                  \
                            KESTRUM_PARAM("p3: position (x, y, z) of reference point 3 [m]; "      \
                                          "needed for TWO_WAY.") "        "

// The module state's slots.
enum Own : int {
    own_point,        // the point class, the module's own while the namespace binds it
    own_instructions, // _InstructionList, the module's own while the namespace binds it
    own_add_function, // its add_function and add_property as made
    own_add_property,
};

// Records (name, value) in the instruction list `list`, as list.add_function (or add_property)
// does: appended in place while `list` is exactly the module's own instruction list with its own
// methods, else through the method.
class Appender {
  public:
    Appender(Call& c, nb::handle list, bool property);
    void operator()(nb::handle name, nb::handle value);

  private:
    nb::handle list_;
    bool direct_ = false;
    bool property_;
    nb::object method_;
};

// `<point class>.from_tuple(xyz).serialize()`, the names looked up when it runs.
nb::object point_record(const Call& c, nb::handle xyz);

// KestrumAnalysis, the first class of the namespace.
void bind_analysis(Module& m);
// The value classes, the instruction list, the object and reference classes, in binding order.
void bind_values(Module& m);
// The thirteen handle classes with their nested enumerations.
void bind_handles(Module& m);
// _Interface, the twelve object interfaces, the result and calculation interfaces.
void bind_interfaces(Module& m);
// Model.
void bind_model(Module& m);

} // namespace tarnel::kestrum
