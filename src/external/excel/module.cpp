// tarnel.external.excel: its namespace, in binding order: imports, Macro and Excel.
#include "excel.h"

namespace tarnel::excel {

namespace {

// Sets up the Excel module in dependent steps: imports fill the namespace, the spreadsheet classes
// and their methods are kept in the module state, and bind_excel then creates Macro and Excel. The
// kept functions are reference points: the fast routes compare them by identity with what the
// classes and the spreadsheet module hold at call time.
void body(Module& m) {
    m.import("base64");
    m.import("warnings");
    m.from_import("io", {"BytesIO"});
    m.from_import("typing", {"Any", "List", "Optional", "Union"});
    m.from_import("ostrel", {"ExternalProgram", "_JobContent"}, 1);
    m.from_import("spreadsheet",
                  {"NamedInputCell", "DirectInputCell", "NamedOutputCell", "DirectOutputCell"}, 1);
    m.from_import("core", {"File"}, 2);
    m.from_import("errors", {"ExecutionError", "SpreadsheetError", "_OldExcelWorkerError"}, 2);

    ModuleState& state = m.state();
    nb::handle ns = m.globals();
    const std::pair<Own, Name*> classes[] = {{Own::NamedInput, &names::NamedInputCell},
                                             {Own::DirectInput, &names::DirectInputCell},
                                             {Own::NamedOutput, &names::NamedOutputCell},
                                             {Own::DirectOutput, &names::DirectOutputCell}};
    // Reads the names just imported into the namespace, so it has to follow the from_import calls.
    for (const auto& [slot, name] : classes)
        state.keep(slot, ns[name->text()], name);
    // The spreadsheet members that the fast routes stand for, as the module made them.
    const std::tuple<Own, Own, Name*> methods[] = {
        {Own::NamedInputSerialize, Own::NamedInput, &names::serialize},
        {Own::DirectInputSerialize, Own::DirectInput, &names::serialize},
        {Own::NamedOutputSerialize, Own::NamedOutput, &names::serialize},
        {Own::DirectOutputSerialize, Own::DirectOutput, &names::serialize},
        {Own::NamedOutputEquals, Own::NamedOutput, &names::equals_},
        {Own::DirectOutputEquals, Own::DirectOutput, &names::equals_}};
    // Reads the class slots filled by the loop above, so the two loops cannot change places.
    for (const auto& [slot, cls, name] : methods)
        state.keep(slot, getattr(nb::handle(state.object(cls)), *name));
    nb::object spreadsheet = m.import_hidden("tarnel.external.spreadsheet");
    state.keep(Own::Stringify, getattr(spreadsheet, names::stringify));
    // The module is kept besides its function, so that Stringify can look up the current binding.
    state.keep(Own::SpreadsheetModule, spreadsheet);
    state.keep(Own::Partial, m.import_name("functools", "partial"));

    // Comes last because Excel's base class is taken from the globals filled above.
    bind_excel(m);
}

const ModuleSpec definition{"tarnel.external.excel", body};

} // namespace

} // namespace tarnel::excel

TARNEL_MODULE(excel, tarnel::excel::definition)
