// Result tables of the output parsers: rows of value tokens made into pandas DataFrames.
#pragma once

#include "../output.h"
#include "scan.h"

namespace tarnel::brondel {

// The names the parsers look up.
namespace names {
inline Name compile{"compile"}, getvalue{"getvalue"}, raw_results{"_raw_results"},
    parse_tables{"_parse_tables"}, ParsingError{"ParsingError"},
    OutputFileParser{"OutputFileParser"}, dunder_new{"__new__"}, setdefault{"setdefault"},
    append{"append"}, VerificationParserV17{"_VerificationParserV17"},
    PreliminaryBearingParserV17{"_PreliminaryBearingParserV17"},
    PreliminaryTensionParserV17{"_PreliminaryTensionParserV17"},
    VerificationParserV19{"_VerificationParserV19"},
    PreliminaryBearingParserV19{"_PreliminaryBearingParserV19"},
    PreliminaryTensionParserV19{"_PreliminaryTensionParserV19"}, search{"search"},
    finditer{"finditer"}, sub{"sub"}, splitlines{"splitlines"}, VERSION_PATTERN{"_VERSION_PATTERN"},
    MODEL_PATTERN{"_MODEL_PATTERN"}, CALCULATION_TYPE_PATTERN{"_CALCULATION_TYPE_PATTERN"},
    OUTPUT_PATTERN{"_OUTPUT_PATTERN"}, DATAFRAME_PATTERN{"_DATAFRAME_PATTERN"},
    CALCULATION_PARAMETERS_PATTERN{"_CALCULATION_PARAMETERS_PATTERN"},
    DATA_PATTERN{"_DATA_PATTERN"}, RESULTS_PATTERN{"_RESULTS_PATTERN"}, pd{"pd"},
    DataFrame{"DataFrame"}, Series{"Series"}, to_numeric{"to_numeric"}, to_dict{"to_dict"},
    columns{"columns"}, copy{"copy"};
} // namespace names

// How the values of one row are split.
enum class RowSplit { Shlex, Words };

// The table of the lines of `rows` (a part of `text`, split as str.splitlines() does) under the
// column names `columns`, with the column types that pd.to_numeric gives each column (a column
// it refuses kept as text); the DataFrame, or its to_dict() when `as_pandas` is false.
nb::object make_table(const Call& c, std::string_view text, const std::vector<scan::Span>& columns,
                      scan::Span rows, RowSplit split, bool as_pandas);

// A str of part of a UTF-8 text.
nb::object text_of(std::string_view text, scan::Span span);

} // namespace tarnel::brondel
