// The module's enumerations and the two grade tables.
#include "objects.h"

#include <string>

namespace tarnel::fennick_objects {

// Holds the module's enumerations as constant tables and builds the enumerations whose values have
// to be computed or are not integers. A plain Enumeration pairs each member name with a fixed
// integer, ready for a binding function such as bind_member_data to register. The three functions
// at the end do more: one gives its members text values, one derives numbers from positions in a
// name list, and one builds two grade enumerations and then two dicts keyed by their members. In
// the position-based tables the order of the rows is part of the data, since moving a row changes
// the numbers that Python code sees.
const Enumeration evaluation_interaction_diagram{"EvaluationInteractionDiagram",
                                                 {{"NU_MU_MU", 0}, {"NU_M_M", 1}, {"N_MU_MU", 2}}};
const Enumeration no_resistance_concrete_tension_1d{
    "NoResistanceConcreteTension1d", {{"EXTREME", 0}, {"SECTION", 1}, {"ALWAYS", 2}}};
const Enumeration type_sls_calculation{"TypeSLSCalculation",
                                       {{"BOTH", 0}, {"SHORT_TERM", 1}, {"LONG_TERM", 2}}};
// The values are not consecutive: USER is 5, not 2, so the number has to be written out and cannot
// be taken from the position.
const Enumeration thermal_state_type{"ThermalStateType", {{"NONE", 0}, {"CODE", 1}, {"USER", 5}}};
const Enumeration reinf_class{"ReinfClass", {{"A", 0}, {"B", 1}, {"C", 2}}};
const Enumeration reinf_type{
    "ReinfType", {{"BARS", 0}, {"DECOILED_RODS", 1}, {"WIRE_FABRICS", 2}, {"LATTICE_GIRDERS", 3}}};
const Enumeration bar_surface{"BarSurface", {{"SMOOTH", 0}, {"RIBBED", 1}}};
const Enumeration reinf_diagram_type{
    "ReinfDiagramType", {{"BILINEAR_INCLINED", 0}, {"BILINEAR_NOT_INCLINED", 1}, {"USER", 2}}};
const Enumeration reinf_fabrication{"ReinfFabrication", {{"HOT_ROLLED", 0}, {"COLD_WORKED", 1}}};
const Enumeration conc_diagram_type{"ConcDiagramType",
                                    {{"BILINEAR", 0}, {"PARABOLIC", 1}, {"USER", 2}}};
const Enumeration conc_aggregate_type{
    "ConcAggregateType", {{"QUARTZITE", 0}, {"LIMESTONE", 1}, {"SANDSTONE", 2}, {"BASALT", 3}}};
// The numbering runs S, R, N, so R is 1 and N is 2; sorting the entries and renumbering them would
// change what stored numbers mean.
const Enumeration conc_cement_class{"ConcCementClass", {{"S", 0}, {"R", 1}, {"N", 2}}};
// After UNDEFINED the values are powers of two, one bit for each member. A further member would
// continue with 128, since 65 would equal WALL and BEAM combined.
const Enumeration member_type{"MemberType",
                              {{"UNDEFINED", 0},
                               {"BEAM", 1},
                               {"COLUMN", 2},
                               {"BEAM_SLAB", 4},
                               {"HOLLOW_CORE_SLAB", 8},
                               {"TWO_WAY_SLAB", 16},
                               {"PLATE", 32},
                               {"WALL", 64}}};
const Enumeration two_way_slab_type{
    "TwoWaySlabType",
    {{"SLAB", 0}, {"WALL", 1}, {"DEEP_BEAM", 2}, {"SHELL_AS_PLATE", 3}, {"SHELL_AS_WALL", 4}}};
// This and the four exposure tables below start at 1, so that the value equals the digit in the
// name (XC4 is 4) and no member has the value 0.
const Enumeration exposure_carbonation{"ExposureClassEc2Carbonation",
                                       {{"XC1", 1}, {"XC2", 2}, {"XC3", 3}, {"XC4", 4}}};
const Enumeration exposure_chlorides{"ExposureClassEc2Chlorides",
                                     {{"XD1", 1}, {"XD2", 2}, {"XD3", 3}}};
const Enumeration exposure_chlorides_from_sea{"ExposureClassEc2ChloridesFromSea",
                                              {{"XS1", 1}, {"XS2", 2}, {"XS3", 3}}};
const Enumeration exposure_freeze_attack{"ExposureClassEc2FreezeAttack",
                                         {{"XF1", 1}, {"XF2", 2}, {"XF3", 3}, {"XF4", 4}}};
const Enumeration exposure_chemical_attack{"ExposureClassEc2ChemicalAttack",
                                           {{"XA1", 1}, {"XA2", 2}, {"XA3", 3}}};

namespace {

// The grades in value order, with their display names and characteristic values.
struct ConcreteGrade {
    // The identifier form of the grade. It names the enumeration member and is also used to fetch
    // that member again with attr(), so it cannot contain the slash of the display name.
    const char* member;
    const char* name;
    // A double, so Python receives a float. It equals the first number of the grade name: 30.0 for
    // C30/37.
    double fck;
};
// A row's position fixes its enumeration value, index + 1: C12_15 is 1, C30_37 is 5 and C100_115
// is 15. A grade inserted in the middle would shift the value of every later one.
constexpr ConcreteGrade concrete_grades[] = {
    {"C12_15", "C12/15", 12.0}, {"C16_20", "C16/20", 16.0},   {"C20_25", "C20/25", 20.0},
    {"C25_30", "C25/30", 25.0}, {"C30_37", "C30/37", 30.0},   {"C35_45", "C35/45", 35.0},
    {"C40_50", "C40/50", 40.0}, {"C45_55", "C45/55", 45.0},   {"C50_60", "C50/60", 50.0},
    {"C55_67", "C55/67", 55.0}, {"C60_75", "C60/75", 60.0},   {"C70_85", "C70/85", 70.0},
    {"C80_95", "C80/95", 80.0}, {"C90_105", "C90/105", 90.0}, {"C100_115", "C100/115", 100.0},
};
struct SteelGrade {
    const char* member;
    const char* name;
    // An integer type on purpose of the output: fyk and epsuk reach Python as int, ftk_by_fyk as
    // float.
    long fyk;
    double ftk_by_fyk;
    // Depends on the class letter alone: 250 for A, 500 for B and 750 for C, whatever the
    // strength.
    long epsuk;
};
// Numbered by position like the concrete grades, from B_400A as 1 to B_600C as 9. The two 550
// grades stand at the end as 10 and 11, so the rows are not sorted by strength, and moving them
// next to the 500 grades would renumber others.
constexpr SteelGrade steel_grades[] = {
    {"B_400A", "B 400A", 400, 1.05, 250}, {"B_500A", "B 500A", 500, 1.05, 250},
    {"B_600A", "B 600A", 600, 1.05, 250}, {"B_400B", "B 400B", 400, 1.08, 500},
    {"B_500B", "B 500B", 500, 1.08, 500}, {"B_600B", "B 600B", 600, 1.08, 500},
    {"B_400C", "B 400C", 400, 1.15, 750}, {"B_500C", "B 500C", 500, 1.15, 750},
    {"B_600C", "B 600C", 600, 1.15, 750}, {"B_550A", "B 550A", 550, 1.05, 250},
    {"B_550B", "B 550B", 550, 1.08, 500},
};

// CrossSectionType in declaration order: values 0 to 8, then 10 upward, then 101 and 1001.
constexpr const char* cross_section_types[] = {
    "ONE_COMPONENT_CSS",
    "ROLLED_I",
    "ROLLED_ANGLE",
    "ROLLED_T",
    "ROLLED_U",
    "ROLLED_CHS",
    "ROLLED_RHS",
    "ROLLED_DOUBLE_UO",
    "ROLLED_DOUBLE_UC",
    "ROLLED_DOUBLE_LT",
    "ROLLED_DOUBLE_LU",
    "ROLLED_TI",
    "ROLLED_I_PAR",
    "ROLLED_U_PAR",
    "ROLLED_L_PAR",
    "BOX_FL",
    "BOX_WEB",
    "BOX_2I",
    "BOX_2U",
    "BOX_2U_2PI",
    "BOX_2L",
    "BOX_4L",
    "IW",
    "IWN",
    "TW",
    "O",
    "RECT",
    "IGN",
    "IGH",
    "TG",
    "LG",
    "LG_MIRRORED",
    "UG",
    "CHS_G",
    "ZG",
    "RHS_G",
    "OVAL",
    "GENERAL",
    "ROLLED_2I",
    "TRAPEZOID",
    "TTFH",
    "TWH",
    "TGREV",
    "TTFHREV",
    "TWHREV",
    "TCHAMFER_1",
    "TCHAMFER_2",
    "TT",
    "TT1",
    "SG",
    "GENERAL_STEEL",
    "GENERAL_CONCRETE",
    "COMPOSITE_BEAM_BOX",
    "COMPOSITE_BEAM_BOX_1",
    "COMPOSITE_BEAM_IGEN_T",
    "COMPOSITE_BEAM_L_LEFT",
    "COMPOSITE_BEAM_PLATE",
    "COMPOSITE_BEAM_R_RES_T",
    "COMPOSITE_BEAM_R_RES_T_1",
    "COMPOSITE_BEAM_R_T",
    "COMPOSITE_BEAM_SHAPE_CHAMF",
    "COMPOSITE_BEAM_SHAPE_CHAMF_ASYM",
    "COMPOSITE_BEAM_SHAPE_IGEN",
    "COMPOSITE_BEAM_SHAPE_I_T",
    "COMPOSITE_BEAM_SHAPE_I_T_ASYM",
    "COMPOSITE_BEAM_T_LEFT",
    "COMPOSITE_BEAM_TRAPEZOID",
    "COMPOSITE_BEAM_TRES_T",
    "COMPOSITE_BEAM_TREV",
    "COMPOSITE_BEAM_TREV_RES_I",
    "COMPOSITE_BEAM_TREV_RES_I_1",
    "COMPOSITE_BEAM_TREV_RES_R",
    "COMPOSITE_BEAM_TREV_RES_R_1",
    "COMPOSITE_BEAM_TREV_T",
    "COMPOSITE_BEAM_SHAPE_T_T",
    "BEAM_SHAPE_I_HAUNCH_CHAMFER",
    "BEAM_SHAPE_I_HAUNCH_CHAMFER_ASYM",
    "BEAM_SHAPE_REV_U",
    "BEAM_SHAPE_BOX",
    "BEAM_SHAPE_BOX_1",
    "BEAM_SHAPE_TREV_CHAMFER_HAUNCH_S",
    "BEAM_SHAPE_TREV_CHAMFER_HAUNCH_D",
    "BEAM_SHAPE_IREV_DEGEN",
    "BEAM_SHAPE_IREV_DEGEN_ADD",
    "BEAM_SHAPE_TREV_DEGEN",
    "BEAM_SHAPE_TREV_DEGEN_ADD",
    "BEAM_SHAPE_Z_DEGEN",
    "BEAM_SHAPE_I_Z_DEGEN",
    "BEAM_SHAPE_L_DEGEN",
    "CHS_PAR",
    "UNIQUE_NAME",
};
// The numbering in bind_cross_section_type treats the last two entries specially, so a name added
// or lost by accident would shift values. The count catches that at compile time, but it does not
// notice two names that are swapped.
static_assert(std::size(cross_section_types) == 91);

nb::object int_value(long long v) {
    return checked(PyLong_FromLongLong(v));
}

// {"name": text}, a new dict.
nb::object name_entry(const char* text) {
    nb::object out = checked(PyDict_New());
    // PyDict_SetItemString takes its own reference to the value, so the temporary string may be
    // released at the end of the statement.
    checked_status(PyDict_SetItemString(out.ptr(), "name", make_str(text).ptr()));
    return out;
}

} // namespace

// The members carry Python strings instead of integers, which is why they are built here and not
// in an Enumeration table. Name and value differ in more than case: BELGIUM has the value
// "Belgian".
void bind_national_annex(Module& m) {
    m.bind("NationalAnnex", make_enum(m, {"NationalAnnex",
                                          {{"NO_ANNEX", make_str("NoAnnex")},
                                           {"DUTCH", make_str("Dutch")},
                                           {"BELGIUM", make_str("Belgian")}}}));
}

void bind_cross_section_type(Module& m) {
    EnumSpec definition{"CrossSectionType", {}};
    const size_t n = std::size(cross_section_types);
    for (size_t i = 0; i < n; ++i) {
        // Indices 0 to 8 keep their number and the following ones are one higher, which leaves 9
        // unused: ROLLED_DOUBLE_UC at index 8 is 8, ROLLED_DOUBLE_LT at index 9 is 10. With 91
        // names, index 88 gives 89, CHS_PAR at index 89 gets 101 and UNIQUE_NAME at index 90 gets
        // 1001.
        const long long value = i < 9 ? i : i < n - 2 ? i + 1 : i == n - 2 ? 101 : 1001;
        definition.members.emplace_back(cross_section_types[i], int_value(value));
    }
    m.bind("CrossSectionType", make_enum(m, definition));
}

// Both enumerations are made first because the dicts filled afterwards use the member objects
// themselves as keys.
void bind_grades(Module& m) {
    EnumSpec concrete{"ConcreteMaterial", {}};
    for (size_t i = 0; i < std::size(concrete_grades); ++i)
        concrete.members.emplace_back(concrete_grades[i].member, int_value(i + 1));
    nb::object concrete_enum = make_enum(m, concrete);
    m.bind("ConcreteMaterial", concrete_enum);
    EnumSpec steel{"ReinforcementMaterial", {}};
    for (size_t i = 0; i < std::size(steel_grades); ++i)
        steel.members.emplace_back(steel_grades[i].member, int_value(i + 1));
    nb::object steel_enum = make_enum(m, steel);
    m.bind("ReinforcementMaterial", steel_enum);

    // One pair of dicts serves concrete and steel together. The keys are members and not bare
    // numbers, as both enumerations count from 1: C12_15 and B_400A both have the value 1.
    nb::object names = checked(PyDict_New()), properties = checked(PyDict_New());
    for (const ConcreteGrade& g : concrete_grades) {
        // Looks the member up by the same string it was created with, so table row and dict key
        // cannot drift apart.
        nb::object member = concrete_enum.attr(g.member);
        checked_status(PyDict_SetItem(names.ptr(), member.ptr(), name_entry(g.name).ptr()));
        nb::object values = checked(PyDict_New());
        checked_status(PyDict_SetItemString(values.ptr(), "fck", make_float(g.fck).ptr()));
        checked_status(PyDict_SetItem(properties.ptr(), member.ptr(), values.ptr()));
    }
    for (const SteelGrade& g : steel_grades) {
        nb::object member = steel_enum.attr(g.member);
        checked_status(PyDict_SetItem(names.ptr(), member.ptr(), name_entry(g.name).ptr()));
        // Steel entries have three keys where concrete entries have the single key "fck", so a
        // reader of the properties has to know which kind of grade it holds.
        nb::object values = checked(PyDict_New());
        checked_status(PyDict_SetItemString(values.ptr(), "fyk", int_value(g.fyk).ptr()));
        checked_status(
            PyDict_SetItemString(values.ptr(), "ftk_by_fyk", make_float(g.ftk_by_fyk).ptr()));
        checked_status(PyDict_SetItemString(values.ptr(), "epsuk", int_value(g.epsuk).ptr()));
        checked_status(PyDict_SetItem(properties.ptr(), member.ptr(), values.ptr()));
    }
    m.bind("_MATERIAL_NAMES", names);
    m.bind("_MATERIAL_PROPERTIES", properties);
}

} // namespace tarnel::fennick_objects
