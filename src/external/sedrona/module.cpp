// tarnel.external.sedrona: the settlement models, their analysis and its output parser. Its
// namespace, in binding order: the imports, the analysis, the four enumerations, the record
// classes, then the parser.
#include "binding/record.h"
#include "sedrona.h"

namespace tarnel::sedrona {

namespace {

const record::Enumeration enumerations[] = {
    {"CalculationModel", {{"NEN_KOPPEJAN", 0}, {"NEN_BJERRUM", 1}, {"ISOTACHE", 2}}},
    {"ConsolidationModel", {{"DARCY", 0}, {"TERZAGHI", 1}}},
    {"DrainType", {{"STRIP", 0}, {"COLUMN", 1}, {"SAND_WALL", 2}}},
    {"DrainGrid", {{"TRIANGULAR", 0}, {"RECTANGULAR", 1}, {"UNDETERMINED", 2}}},
};

void body(Module& m) {
    for (const char* name : {"base64", "re"})
        m.import(name);
    m.from_import("abc", {"ABCMeta", "abstractmethod"});
    m.from_import("collections", {"OrderedDict"});
    m.from_import("datetime", {"datetime"});
    m.from_import("enum", {"Enum"});
    m.from_import("io", {"BytesIO", "StringIO"});
    m.from_import("typing", {"Union", "List", "Dict", "Tuple", "Any", "Optional", "cast"});
    m.from_import("errors", {"ModelError", "ParsingError", "InternalError"}, 2);
    m.from_import("core", {"_post_on_addon_endpoint", "Color", "File"}, 2);
    m.from_import(
        "ostrel",
        {"ExternalProgram", "_JobContent", "_rendal_exception_map", "_get_rendal_file_body"}, 1);
    bind_analysis(m);
    for (const record::Enumeration& e : enumerations)
        record::bind_enum(m, e);
    bind_objects(m);
    bind_models(m);
    bind_model_2d(m);
    bind_output_parser(m);
}

const ModuleSpec definition{"tarnel.external.sedrona", body};

} // namespace

} // namespace tarnel::sedrona

TARNEL_MODULE(sedrona, tarnel::sedrona::definition)
