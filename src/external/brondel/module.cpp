// tarnel.external.brondel: the brondel input model. Its namespace, in binding order: the imports,
// the twelve enumerations, the three naming tables, then the record classes.
#include "binding/record.h"
#include "brondel.h"
#include "output.h"

namespace tarnel::brondel {

namespace {

// body binds these front to back, so their order here is the order in the namespace. Two names may
// carry one number: NEN and NEN_STRESS are both 0, and TIMBER and WOOD are both 2. The numbers are
// written out, so ConstructionSequence can start at 1 while the others start at 0.
const record::Enumeration enumerations[] = {
    {"SoilType", {{"GRAVEL", 0}, {"SAND", 1}, {"LOAM", 2}, {"CLAY", 3}, {"PEAT", 4}}},
    {"MaxConeResistType", {{"STANDARD", 0}, {"MANUAL", 1}}},
    {"CPTRule", {{"NEN", 0}, {"NEN_STRESS", 0}, {"CUR", 1}, {"TYPE_3", 2}, {"QC_ONLY", 3}}},
    {"ConstructionSequence",
     {{"CPT_EXCAVATION_INSTALL", 1},
      {"INSTALL_CPT_EXCAVATION", 2},
      {"EXCAVATION_CPT_INSTALL", 3},
      {"EXCAVATION_INSTALL_CPT", 4},
      {"INSTALL_EXCAVATION_CPT", 5},
      {"CPT_INSTALL_EXCAVATION", 6},
      {"EXCAVATION_CPT_BOTH_BEFORE_AND_AFTER_INSTALL", 7}}},
    {"_MainCalculationType", {{"PRELIMINARY_DESIGN", 0}, {"VERIFICATION", 1}}},
    {"CalculationType",
     {{"DESIGN_CALCULATION", 0},
      {"COMPLETE_CALCULATION", 1},
      {"INDICATION_BEARING_CAPACITY", 2},
      {"BEARING_CAPACITY_AT_FIXED_PILE_TIP_LEVEL", 3},
      {"PILE_TIP_LEVEL_AND_NET_BEARING_CAPACITY", 4}}},
    {"_ReductionConeResistance", {{"SAFE", 0}, {"BEGEMANN", 1}, {"MANUAL", 2}}},
    {"PileType",
     {{"PREFAB_CONCRETE", 0},
      {"CLOSED_STEEL", 1},
      {"DRIVEN_TUBE_BACK_DRIVING", 2},
      {"DRIVEN_TUBE_BACK_VIBRATION", 3},
      {"TAPERED_TIMBER", 4},
      {"STRAIGHT_TIMBER", 5},
      {"SCREW_LOST_TIP", 6},
      {"SCREW_WITH_GROUT", 7},
      {"PREFAB_WITH_GROUT", 8},
      {"PREFAB_WITHOUT_GROUT", 9},
      {"STEEL", 10},
      {"CONTINUOUS_FLIGHT_AUGER", 11},
      {"BORED_DRILLING", 12},
      {"BORED_SHELLING", 13},
      {"OPEN_STEEL", 14},
      {"MV", 15},
      {"MICRO_DOUBLE_EXTORTED", 16},
      {"MICRO_DOUBLE_NOT_EXTORTED", 17},
      {"MICRO_SINGLE_EXTORTED", 18},
      {"MICRO_SINGLE_NOT_EXTORTED", 19},
      {"MICRO_ANCHOR_BORED", 20},
      {"MICRO_ANCHOR_SCREWED", 21},
      {"MICRO_VIBRATED", 22},
      {"GROUTED_STEEL_PROFILE", 23},
      {"GROUTED_STEEL_PIPE", 24},
      {"USER_DEFINED_VIBRATING", 25},
      {"USER_DEFINED_LOW_VIBRATING", 26},
      {"USER_DEFINED", 27}}},
    {"PileTypeClayLoamPeat", {{"ACCORDING_TO_STANDARD", 0}, {"USER_DEFINED", 1}}},
    {"PileLoadSettlementCurve", {{"ONE", 0}, {"TWO", 1}, {"THREE", 2}}},
    {"PileMaterial",
     {{"CONCRETE", 0}, {"STEEL", 1}, {"TIMBER", 2}, {"WOOD", 2}, {"USER_DEFINED", 3}}},
    {"PileSlipLayer",
     {{"NONE", 0}, {"SYNTHETIC", 1}, {"BENTONITE", 2}, {"BITUMEN", 3}, {"USER_DEFINED", 4}}},
};

// member is looked up as an attribute of the enumeration when the module body runs, so a misspelt
// name fails at import and not at compile time.
struct Label {
    const char* member;
    const char* label;
};
// enumeration names a module global that has to be bound before the table is built. The
// initializer_list does not own its labels; that works because the arrays behind it live as long
// as the namespace-scope table below.
struct Naming {
    const char* name;
    const char* enumeration;
    std::initializer_list<Label> labels; // keys inserted in this order
};

// Nothing compares these lists with the enumerations, so a member added above needs its label
// added here too. At present the 28 pile types, five materials and five slip layers each have one.
const Naming namings[] = {
    {"_TYPE_NAMING",
     "PileType",
     {{"PREFAB_CONCRETE", "Prefabricated concrete pile"},
      {"CLOSED_STEEL", "Closed-ended steel pipe pile"},
      {"DRIVEN_TUBE_BACK_DRIVING", "Driven cast-in-place pile, tube back by driving"},
      {"DRIVEN_TUBE_BACK_VIBRATION", "Driven cast-in-place pile, tube back by vibration"},
      {"TAPERED_TIMBER", "Tapered timber pile"},
      {"STRAIGHT_TIMBER", "Straight timber pile"},
      {"SCREW_LOST_TIP", "Screw pile, cast in place, lost tip"},
      {"SCREW_WITH_GROUT", "Screw pile, cast in place, with grout"},
      {"PREFAB_WITH_GROUT", "Prefabricated screw pile with grout*"},
      {"PREFAB_WITHOUT_GROUT", "Prefabricated screw pile without grout"},
      {"STEEL", "Steel section"},
      {"CONTINUOUS_FLIGHT_AUGER", "Continuous flight auger pile"},
      {"BORED_DRILLING", "Bored pile (drilling mud, uncased borehole)"},
      {"BORED_SHELLING", "Bored pile (shelling tech., permanent casting)"},
      {"OPEN_STEEL", "Open-ended steel pipe pile"},
      {"MV", "MV pile"},
      {"MICRO_DOUBLE_EXTORTED", "Micro pile, double pipe, extorted"},
      {"MICRO_DOUBLE_NOT_EXTORTED", "Micro pile, double pipe, not extorted"},
      {"MICRO_SINGLE_EXTORTED", "Micro pile, single pipe, extorted"},
      {"MICRO_SINGLE_NOT_EXTORTED", "Micro pile, single pipe, not extorted"},
      {"MICRO_ANCHOR_BORED", "Micro pile, anchor, bored"},
      {"MICRO_ANCHOR_SCREWED", "Micro pile, anchor, screwed"},
      {"MICRO_VIBRATED", "Micro pile, vibrated"},
      {"GROUTED_STEEL_PROFILE", "Grouted steel profile (with footplate)"},
      {"GROUTED_STEEL_PIPE", "Grouted steel pipe pile (screwed)"},
      {"USER_DEFINED_VIBRATING", "User defined (vibrating)"},
      {"USER_DEFINED_LOW_VIBRATING", "User defined (low vibrating)"},
      {"USER_DEFINED", "User defined"}}},
    {"_MATERIAL_NAMING",
     "PileMaterial",
     {{"CONCRETE", "Concrete"},
      {"STEEL", "Steel"},
      {"TIMBER", "Timber"},
      {"WOOD", "Timber"},
      {"USER_DEFINED", "User defined material type"}}},
    {"_SLIP_LAYER_NAMING",
     "PileSlipLayer",
     {{"NONE", "None"},
      {"SYNTHETIC", "Synthetic"},
      {"BENTONITE", "Bentonite"},
      {"BITUMEN", "Bitumen"},
      {"USER_DEFINED", "User defined"}}},
};

// The void* parameter gives this the callback shape that with_warnings_ignored takes; the pointer
// must be the Module* that body passes along with it.
void import_pandas(void* m) {
    static_cast<Module*>(m)->import("pandas", "pd");
}

// The order of the steps is part of the result: it fixes the order of the namespace, and later
// steps look up globals that earlier ones bound.
void body(Module& m) {
    for (const char* name : {"json", "re", "shlex", "warnings"})
        m.import(name);
    m.from_import("abc", {"ABCMeta", "abstractmethod"});
    m.from_import("datetime", {"datetime"});
    m.from_import("enum", {"Enum"});
    m.from_import("io", {"BytesIO", "StringIO"});
    m.from_import("typing",
                  {"Dict", "Any", "List", "Tuple", "Union", "Type", "Optional", "cast", "TextIO"});
    m.from_import("ostrel", {"ExternalProgram", "_rendal_exception_map", "_get_rendal_file_body"},
                  1);
    m.from_import("core", {"_post_on_addon_endpoint", "File", "Color"}, 2);
    m.from_import("quenlo", {"API"}, 2);
    m.from_import("errors", {"ModelError", "ParsingError", "InternalError"}, 2);
    m.from_import("geo", {"GEFData"}, 2);
    // Of the imports, pandas alone goes through the warnings wrapper. It is bound as pd, the name
    // that the result annotations of the parsers use.
    with_warnings_ignored(import_pandas, &m);
    // This runs before the enumerations are bound, so binding the analysis cannot rely on finding
    // them among the module's globals.
    bind_analysis(m);
    for (const record::Enumeration& e : enumerations)
        record::bind_enum(m, e);
    // This follows the loop over enumerations because each table fetches its enumeration from the
    // module's globals and uses the members themselves as keys, not their names or numbers.
    for (const Naming& n : namings) {
        nb::object enumeration = m.globals()[n.enumeration];
        nb::object table = checked(PyDict_New());
        // A dict keeps insertion order, and setting an equal key again replaces the value but
        // keeps the first position. TIMBER and WOOD have the same label, so the lookup gives
        // "Timber" for both whether they are one key or two.
        for (const Label& l : n.labels)
            checked_status(PyDict_SetItem(table.ptr(), enumeration.attr(l.member).ptr(),
                                          make_str(l.label).ptr()));
        m.bind(n.name, table);
    }
    // The remaining binders run with the imports, enumerations and naming tables already in the
    // globals. The parsers come last.
    bind_records(m);
    bind_shapes(m);
    bind_pile_types(m);
    bind_models(m);
    bind_parsers(m);
}

// The dotted module name is paired here with the function that fills it. The unnamed namespace
// keeps the object local to this source file, which is why the macro below is used here too.
const ModuleSpec definition{"tarnel.external.brondel", body};

} // namespace

} // namespace tarnel::brondel

// The macro stands outside the namespaces, hence the fully qualified name.
TARNEL_MODULE(brondel, tarnel::brondel::definition)
