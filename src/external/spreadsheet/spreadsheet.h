// Shared declarations of the tarnel.external.spreadsheet module: cells, template filling and
// calculation through the platform's add-on services.
#pragma once

#include "binding/binding.h"

namespace tarnel::spreadsheet {

namespace nb = nanobind;
using namespace tarnel::binding;

namespace names {
// Module-level names, looked up in the module namespace when a function runs.
inline Name logger{"logger"}, stringify{"stringify_value"},
    rectangular{"_list_of_lists_is_rectangular"};
inline Name API{"API"}, post_addon{"_post_on_addon_endpoint"}, File{"File"},
    SpreadsheetError{"SpreadsheetError"}, BytesIO{"BytesIO"};
inline Name NamedInputCell{"NamedInputCell"}, NamedOutputCell{"NamedOutputCell"},
    DirectInputCell{"DirectInputCell"}, DirectOutputCell{"DirectOutputCell"},
    InputCellRange{"InputCellRange"}, NamedCellBase{"_NamedCellBaseClass"},
    DirectCellBase{"_DirectCellBaseClass"}, CalculationInput{"SpreadsheetCalculationInput"},
    SpreadsheetResult{"SpreadsheetResult"}, render{"render_spreadsheet"},
    fill_body{"_create_fill_spreadsheet_request_body"}, call_fill{"_call_fill_spreadsheet_addon"};
// Attribute, method and keyword names.
inline Name name{"name"}, value{"value"}, stringified{"_stringified_value"},
    result_value{"_result_value"}, sheet_name{"sheet_name"}, column{"column"}, row{"row"},
    range_sheet{"_sheet_name"}, left_column{"_left_column"}, top_row{"_top_row"}, data{"_data"},
    init{"__init__"}, serialize{"serialize"}, serialize_fill{"serialize_for_fill_spreadsheet"},
    file{"_file"}, input_cells{"_input_cells"}, inputs{"_inputs"}, result{"_result"},
    values{"_values"}, file_content{"_file_content"}, upload{"_upload_temporary_file"},
    urls{"_generate_temporary_file_urls"}, from_url{"from_url"}, from_path{"from_path"},
    getvalue_binary{"getvalue_binary"}, open_binary{"open_binary"},
    create_body{"_create_request_body"}, get{"get"}, write{"write"}, read{"read"},
    update_{"update"}, open_{"open"};
inline Name kw_convert{"convert_value_to_str"}, kw_timeout{"timeout"},
    kw_error_mapping{"error_mapping"}, kw_file{"file"}, kw_input_cells{"input_cells"},
    kw_inputs{"inputs"}, kw_values{"values"}, kw_file_content{"file_content"};
} // namespace names

// The module state's slots: the own classes whose exact instances take the fast routes.
enum class Own {
    NamedBase,
    NamedInput,
    NamedOutput,
    DirectBase,
    DirectInput,
    DirectOutput,
    Range,
    CalculationInput
};

void bind_cells(Module& m);
void bind_filling(Module& m);
void bind_calculation(Module& m);

// The own serialisers that the fill body's fast routes stand for.
nb::object named_input_serialize_fill(Call& c);
nb::object direct_input_serialize(Call& c);

// str(value) of the exact built-in scalar types, with the module's warning for any other type.
nb::object stringify(const Call& c, nb::handle value);

} // namespace tarnel::spreadsheet
