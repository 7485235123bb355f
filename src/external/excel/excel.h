// Shared declarations of the tarnel.external.excel module: Excel workbook runs on a worker.
#pragma once

#include "binding/binding.h"

namespace tarnel::excel {

namespace nb = nanobind;
using namespace tarnel::binding;

namespace names {
inline Name base64{"base64"}, warnings{"warnings"}, BytesIO{"BytesIO"}, File{"File"},
    JobContent{"_JobContent"}, ExecutionError{"ExecutionError"},
    SpreadsheetError{"SpreadsheetError"}, OldWorker{"_OldExcelWorkerError"}, Macro{"Macro"},
    Excel{"Excel"}, NamedInputCell{"NamedInputCell"}, DirectInputCell{"DirectInputCell"},
    NamedOutputCell{"NamedOutputCell"}, DirectOutputCell{"DirectOutputCell"};
inline Name template_{"template"}, named_inputs{"_named_input_cells"},
    direct_inputs{"_direct_input_cells"}, macros{"_macros"}, named_outputs{"_named_output_cells"},
    direct_outputs{"_direct_output_cells"}, extension{"_extension"},
    typed_results{"_typed_results"}, success{"_success"}, error_string{"_error_string"},
    filled{"_filled_template"}, result_content{"_result_content"}, init{"__init__"},
    execute{"execute"}, generate{"_generate_job_content"}, process{"_process_result"},
    create_error_string{"_create_error_string"}, fill_cells{"_fill_output_cells"},
    result_available{"result_available"}, filled_template{"filled_template"}, getvalue{"getvalue"},
    getvalue_binary{"getvalue_binary"}, from_data{"from_data"}, b64decode{"b64decode"},
    warn{"warn"}, serialize{"serialize"}, command{"command"}, name{"name"}, value{"value"},
    stringified{"_stringified_value"}, sheet_name{"sheet_name"}, column{"column"}, row{"row"},
    result{"result"}, dict_{"__dict__"}, get{"get"}, stringify{"stringify_value"},
    equals_{"equals"};
inline Name kw_timeout{"timeout"}, kw_convert{"convert_value_to_str"},
    kw_old{"use_old_worker_interface"}, kw_named{"named_cell_results"},
    kw_direct{"direct_cell_results"};
} // namespace names

// The module state's slots: the own classes, the spreadsheet module's own cell classes with
// their serialisers (the fast routes stand for those), and hidden imports.
enum class Own {
    Macro,
    MacroSerialize,
    Excel,
    NamedInput,
    DirectInput,
    NamedOutput,
    DirectOutput,
    NamedInputSerialize,
    DirectInputSerialize,
    NamedOutputSerialize,
    DirectOutputSerialize,
    NamedOutputEquals,
    DirectOutputEquals,
    Stringify,
    SpreadsheetModule,
    Partial,
};

void bind_excel(Module& m);

// Results: the processing of the worker's answer and the getters.
nb::object process_result(Call& c);
nb::object create_error_string(Call& c);
nb::object fill_output_cells(Call& c);

} // namespace tarnel::excel
