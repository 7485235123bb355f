// tarnel.external.spreadsheet: its namespace, in binding order: imports, the logger, the cells,
// the template filling and the calculation.
#include "spreadsheet.h"

namespace tarnel::spreadsheet {

namespace {

void body(Module& m) {
    m.import("logging");
    m.from_import("abc", {"ABC", "abstractmethod"});
    m.from_import("io", {"BytesIO"});
    m.from_import("typing", {"Any", "BinaryIO", "List", "Optional", "Union"});
    m.from_import("quenlo", {"API"}, 2);
    m.from_import("core", {"_post_on_addon_endpoint", "File"}, 2);
    m.from_import("errors", {"SpreadsheetError"}, 2);
    m.bind("logger", m.logger(m.name()));
    bind_cells(m);
    bind_filling(m);
    bind_calculation(m);
}

const ModuleSpec definition{"tarnel.external.spreadsheet", body};

} // namespace

} // namespace tarnel::spreadsheet

TARNEL_MODULE(spreadsheet, tarnel::spreadsheet::definition)
