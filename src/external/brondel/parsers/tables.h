// Result tables of the output parsers: rows of value tokens made into pandas DataFrames.
#pragma once

#include "../output.h"
#include "scan.h"

namespace tarnel::brondel {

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
