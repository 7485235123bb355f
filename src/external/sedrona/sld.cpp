// OutputFileParser: the ".sld" output text into results per vertical and residual settlements.
// The patterns are compiled into the class attributes as the blocks' description; the scanner of
// sld_scan.h finds the same matches, and the numbers are read straight from the text.
#include "sedrona.h"
#include "sld_scan.h"

namespace tarnel::sedrona {

namespace {

using sld::Block;
using sld::Span;
using sld::Text;

Name n_re{"re"};
Name n_compile{"compile"};
Name n_DOTALL{"DOTALL"};
Name n_getvalue{"getvalue"};
Name n_results{"_results"};
Name n_parse_results{"_parse_results"};
Name n_parse_verticals{"_parse_verticals"};
Name n_parse_vertical{"_parse_vertical"};
Name n_parse_residual{"_parse_residual_settlements"};
Name n_ParsingError{"ParsingError"};

#define LB "(?:\\r\\n|\\n|\\r)"

struct PatternRow {
    const char* name;
    const char* pattern;
    bool dotall;
};

const PatternRow patterns[] = {
    {"_FILE_NAME_PATTERN", "FILENAME\\s+: (?P<path>.*)" LB, false},
    {"_RESULTS_PATTERN", "\\[Results\\]" LB "(?P<results>.*?)" LB "\\[End of Results\\]", true},
    {"_VERTICAL_PATTERN", "\\[Vertical\\]" LB "(?P<results>.*?)" LB "\\[End of Vertical\\]", true},
    {"_COORDINATE_PATTERN", "(?P<coordinate>.*?)\\s+=\\s+ (?P<axes>[X|Z])\\sco-ordinate", false},
    {"_TIME_SETTLEMENT_PER_LOAD_PATTERN",
     "\\[Time-Settlement per Load\\]" LB
     "\\s*(?P<time_step_count>\\d+)\\s+=\\s+Time\\sstep\\scount\\s*" LB
     "\\s*(?P<load_step_count>\\d+)\\s+=\\s+Load\\sstep\\scount\\s*" LB "(?P<data>.*?)" LB
     "\\[End of Time-Settlement per Load\\]",
     true},
    {"_DEPTHS_PATTERN", "\\[Depths\\]" LB "(?P<data>.*?)" LB "\\[End of Depths\\]" LB, true},
    {"_LEAKAGES_PATTERN", "\\[Leakages\\]" LB "(?P<data>.*?)" LB "\\[End of Leakages\\]" LB, true},
    {"_DRAINED_LAYERS_PATTERN",
     "\\[Drained Layers\\]" LB "(?P<data>.*?)" LB "\\[End of Drained Layers\\]" LB, true},
    {"_STRESSES_PATTERN",
     "\\[Stresses\\]" LB "\\[Column Indication\\]" LB "(?P<headers>.*?)" LB
     "\\[End of Column Indication\\]" LB "\\[Stress Data\\]" LB
     "\\s*[0-9]+\\s+=\\s+Depth step count" LB "(?P<data>.*?)" LB "\\[End of Stress Data\\]" LB
     "\\[End of Stresses\\]",
     true},
    {"_TIME_DEPENDENT_DATA_PATTERN",
     "\\[Time-dependent Data\\]" LB "\\[Column Indication\\]" LB "(?P<headers>.*?)" LB
     "\\[End of Column Indication\\]" LB "(?P<data>.*?)" LB "\\[End of Time dependent Data\\]",
     true},
    {"_VERTICAL_DATA_AT_TIME",
     "\\[Vertical Data at Time\\]" LB "\\s*(?P<time>\\d+\\.\\d+)\\s+=\\s+Time\\sin\\sdays" LB
     "(?P<data>.*?)" LB "\\[End of Vertical Data at Time\\]",
     true},
    {"_RESIDUAL_SETTLEMENTS_PATTERN",
     "\\[RESIDUAL SETTLEMENTS\\]" LB "\\[Column Indication\\]" LB "(?P<headers>.*?)" LB
     "\\[End of Column Indication\\]" LB "\\[DATA COUNT\\]" LB ".*?" LB "\\[END OF DATA COUNT\\]" LB
     "\\[RESIDUAL SETTLEMENT DATA\\]" LB "(?P<data>.*?)" LB "\\[END OF RESIDUAL SETTLEMENT DATA\\]",
     true},
};

#undef LB

bool is_decimal(char32_t cp) {
    return Py_UNICODE_ISDECIMAL(static_cast<Py_UCS4>(cp));
}

// The UTF-8 of a text that a pattern would search.
Text utf8_of(nb::handle text) {
    if (!PyUnicode_Check(text.ptr()))
        raise_format(PyExc_TypeError, "expected string or bytes-like object, got '%.200s'",
                     Py_TYPE(text.ptr())->tp_name);
    Py_ssize_t size = 0;
    const char* data = PyUnicode_AsUTF8AndSize(text.ptr(), &size);
    if (!data)
        throw_pending();
    return {data, static_cast<size_t>(size)};
}

nb::object text_of(Text s, Span span) {
    return checked(
        PyUnicode_DecodeUTF8(s.data() + span.begin, Py_ssize_t(span.end - span.begin), "strict"));
}

nb::object float_of(Text s, Span span) {
    double value;
    if (sld::plain_float(span.of(s), value))
        return checked(PyFloat_FromDouble(value));
    nb::object text = text_of(s, span);
    return checked(PyFloat_FromString(text.ptr()));
}

nb::object int_of(Text s, Span span) {
    long long value;
    if (sld::plain_int(span.of(s), value))
        return checked(PyLong_FromLongLong(value));
    nb::object text = text_of(s, span);
    return checked(PyLong_FromUnicodeObject(text.ptr(), 10));
}

[[noreturn]] void index_error() {
    raise(PyExc_IndexError, "list index out of range");
}

void set_item(nb::handle dict, nb::handle key, nb::handle value) {
    checked_status(PyDict_SetItem(dict.ptr(), key.ptr(), value.ptr()));
}

void set_item(nb::handle dict, const char* key, nb::handle value) {
    checked_status(PyDict_SetItemString(dict.ptr(), key, value.ptr()));
}

std::vector<Span> lines_of(Text s, Span within) {
    if (!within.found())
        return {};
    return sld::split_lines(s, within);
}

// The words of every row, once: rows[r] is words[starts[r]] up to words[starts[r + 1]].
struct Rows {
    std::vector<Span> words;
    std::vector<size_t> starts{0};

    Rows(Text s, Span within) {
        if (!within.found())
            return;
        sld::for_each_line(s, within, [&](Span line) {
            sld::split_words(s, line, words);
            starts.push_back(words.size());
        });
    }
    size_t count() const { return starts.size() - 1; }
    size_t size(size_t r) const { return starts[r + 1] - starts[r]; }
    Span at(size_t r, size_t i) const { return words[starts[r] + i]; }
};

// {header: [the number at the header's position of every row]}, column by column.
void fill_columns(Text hs, const std::vector<Span>& headers, Text s, const Rows& rows,
                  nb::handle target) {
    for (size_t i = 0; i < headers.size(); ++i) {
        nb::object column = checked(PyList_New(Py_ssize_t(rows.count())));
        for (size_t r = 0; r < rows.count(); ++r) {
            if (rows.size(r) <= i)
                index_error();
            PyList_SET_ITEM(column.ptr(), Py_ssize_t(r),
                            float_of(s, rows.at(r, i)).release().ptr());
        }
        set_item(target, text_of(hs, headers[i]), column);
    }
}

nb::object number_lines(Text s, const sld::Match& m) {
    nb::object values = checked(PyList_New(0));
    if (!m.found())
        return values;
    const std::vector<Span> lines = lines_of(s, m.groups[0]);
    for (size_t k = 1; k < lines.size(); ++k)
        checked_status(PyList_Append(values.ptr(), float_of(s, lines[k]).ptr()));
    return values;
}

nb::object time_settlement(Text s) {
    nb::object result = checked(PyDict_New());
    const sld::Match m = sld::search(s, Block::TimeSettlement, is_decimal);
    if (!m.found())
        return result;
    nb::object load_steps = int_of(s, m.groups[1]);
    nb::object time_steps = int_of(s, m.groups[0]);
    const Rows rows(s, sld::data_group(m, Block::TimeSettlement));
    std::vector<nb::object> values;
    values.reserve(rows.words.size());
    size_t columns = rows.count() ? sld::npos : 0;
    for (size_t r = 0; r < rows.count(); ++r) {
        for (size_t i = 0; i < rows.size(r); ++i)
            values.push_back(float_of(s, rows.at(r, i)));
        columns = std::min(columns, rows.size(r));
    }
    if (columns == 0)
        index_error();
    set_item(result, "load_step_count", load_steps);
    set_item(result, "time_step_count", time_steps);
    for (size_t i = 0; i < columns; ++i) {
        nb::object column = checked(PyList_New(Py_ssize_t(rows.count())));
        for (size_t r = 0; r < rows.count(); ++r) {
            nb::object& v = values[rows.starts[r] + i];
            PyList_SET_ITEM(column.ptr(), Py_ssize_t(r), v.release().ptr());
        }
        if (i == 0)
            set_item(result, "time", column);
        else
            set_item(result, ("load_" + std::to_string(i)).c_str(), column);
    }
    return result;
}

nb::object parse_vertical(Text s) {
    nb::object coordinates = checked(PyDict_New());
    for (const sld::Coordinate& c : sld::find_coordinates(s)) {
        const char axis = s[c.axis.begin];
        const char lower[2] = {axis == '|' ? '|' : char(axis - 'A' + 'a'), 0};
        nb::object value = float_of(s, c.value);
        set_item(coordinates, lower, value);
    }
    const sld::Match depths = sld::search(s, Block::Depths, is_decimal);
    const sld::Match leakages = sld::search(s, Block::Leakages, is_decimal);
    const sld::Match drained = sld::search(s, Block::DrainedLayers, is_decimal);

    nb::object stresses = checked(PyDict_New());
    const sld::Match sm = sld::search(s, Block::Stresses, is_decimal);
    if (sm.found())
        fill_columns(s, lines_of(s, sm.groups[0]), s, Rows(s, sm.groups[1]), stresses);

    nb::object settlement = time_settlement(s);

    nb::object vertical_data = checked(PyDict_New());
    const sld::Match tm = sld::search(s, Block::TimeDependent, is_decimal);
    if (tm.found()) {
        const std::vector<Span> headers = lines_of(s, tm.groups[0]);
        const Text data = tm.groups[1].of(s);
        for (const sld::Match& block : sld::find_all(data, Block::TimeBlock, is_decimal)) {
            nb::object time = float_of(data, block.groups[0]);
            nb::object columns = checked(PyDict_New());
            set_item(vertical_data, time, columns);
            fill_columns(s, headers, data, Rows(data, block.groups[1]), columns);
        }
    }

    nb::object result = checked(PyDict_New());
    set_item(result, "coordinates", coordinates);
    set_item(result, "depths", number_lines(s, depths));
    set_item(result, "leakages", number_lines(s, leakages));
    set_item(result, "drained_layers", number_lines(s, drained));
    set_item(result, "stresses", stresses);
    set_item(result, "time_settlement_per_load", settlement);
    set_item(result, "vertical_data", vertical_data);
    return result;
}

nb::object parse_residual(Text s) {
    nb::object result = checked(PyDict_New());
    const sld::Match m = sld::search(s, Block::Residual, is_decimal);
    if (!m.found())
        return result;
    std::vector<Span> header_lines = lines_of(s, m.groups[0]);
    std::vector<nb::object> headers;
    for (size_t k = 1; k < header_lines.size(); ++k)
        headers.push_back(text_of(s, header_lines[k]));
    const Rows rows(s, m.groups[1]);
    for (size_t r = 0; r < rows.count(); ++r) {
        if (rows.size(r) == 0)
            index_error();
        nb::object number = int_of(s, rows.at(r, 0));
        nb::object vertical = nb::borrow(PyDict_GetItemWithError(result.ptr(), number.ptr()));
        if (!vertical.is_valid()) {
            if (PyErr_Occurred())
                throw_pending();
            vertical = checked(PyDict_New());
            set_item(result, number, vertical);
        }
        for (size_t i = 1; i <= headers.size(); ++i) {
            nb::object column =
                nb::borrow(PyDict_GetItemWithError(vertical.ptr(), headers[i - 1].ptr()));
            if (!column.is_valid()) {
                if (PyErr_Occurred())
                    throw_pending();
                column = checked(PyList_New(0));
                set_item(vertical, headers[i - 1], column);
            }
            if (rows.size(r) <= i)
                index_error();
            checked_status(PyList_Append(column.ptr(), float_of(s, rows.at(r, i)).ptr()));
        }
    }
    return result;
}

// --- the class ---

nb::object init(Call& c) {
    auto [self, sld_file] = c.args<2>();
    nb::object text = call_method(sld_file, n_getvalue);
    setattr(self, n_results, call_method(self, n_parse_results, {text}));
    return nb::none();
}

nb::object get_raw_results(Call& c) {
    return getattr(c.self(), n_results);
}

nb::object get_vertical_results(Call& c) {
    nb::handle self = c.self();
    return call_method(self, n_parse_verticals, {getattr(self, n_results)});
}

nb::object get_residual_times(Call& c) {
    nb::handle self = c.self();
    return call_method(self, n_parse_residual, {getattr(self, n_results)});
}

nb::object parse_results(Call& c) {
    auto [cls, text] = c.args<2>();
    const Text s = utf8_of(text);
    const sld::Match m = sld::search(s, Block::Results, is_decimal);
    if (m.found())
        return text_of(s, m.whole());
    const Span path = sld::find_file_name(s);
    std::string message = "sld-file";
    if (path.found()) {
        const Text p = path.of(s);
        const size_t slash = p.rfind('\\');
        message = std::string(slash == Text::npos ? p : p.substr(slash + 1));
    }
    raise(c.global(n_ParsingError), message + " contains no [Results]");
}

nb::object parse_verticals(Call& c) {
    auto [cls, results] = c.args<2>();
    const Text s = utf8_of(results);
    nb::object verticals = checked(PyDict_New());
    long number = 0;
    for (const sld::Match& m : sld::find_all(s, Block::Vertical, is_decimal)) {
        nb::object vertical = call_method(cls, n_parse_vertical, {text_of(s, m.whole())});
        set_item(verticals, nb::int_(++number), vertical);
    }
    return verticals;
}

nb::object parse_vertical_of(Call& c) {
    auto [cls, vertical] = c.args<2>();
    return parse_vertical(utf8_of(vertical));
}

nb::object parse_residual_of(Call& c) {
    auto [cls, results] = c.args<2>();
    return parse_residual(utf8_of(results));
}

} // namespace

void bind_output_parser(Module& m) {
    ClassBuilder cls(m, "OutputFileParser", {},
                     " Class to extract results from a sedrona output file (.sld).\n\n"
                     "    Usage::\n\n"
                     "        parser = OutputFileParser(sld_file)\n"
                     "        results = parser.vertical_results\n"
                     "        residual_times = parser.residual_times\n    ");
    nb::object re = m.globals()["re"];
    nb::object compile = getattr(re, n_compile);
    for (const PatternRow& row : patterns)
        cls.attr(row.name, row.dotall ? call(compile, {nb::str(row.pattern), getattr(re, n_DOTALL)})
                                      : call(compile, {nb::str(row.pattern)}));
    cls.method({"__init__",
                init,
                {self_(), arg("sld_file", Ann::expr("StringIO"))},
                Ann::unannotated(),
                nullptr});
    cls.property({"raw_results",
                  get_raw_results,
                  {self_()},
                  Ann::str(),
                  " Raw result data; specific data can be taken with the other members. "});
    cls.property({"vertical_results",
                  get_vertical_results,
                  {self_()},
                  Ann::expr("Dict[int, Dict[str, Any]]"),
                  " The results for all verticals: coordinates, depths, leakages and drained "
                  "layers (empty for some models), stresses (depending on the model, e.g. an "
                  "initial total stress column), time-settlement per load (time in days, one "
                  "settlement column per load in kPa) and vertical data per time (depending on "
                  "the model, e.g. a settlement column). "});
    cls.property({"residual_times",
                  get_residual_times,
                  {self_()},
                  Ann::expr("Dict[int, Dict[str, List[float]]]"),
                  " The residual times per vertical, e.g. Settlement and Time. "});
    cls.class_method(
        {"_parse_results", parse_results, {cls_(), arg("sld_file", Ann::str())}, Ann::str()});
    cls.class_method({"_parse_verticals",
                      parse_verticals,
                      {cls_(), arg("results", Ann::str())},
                      Ann::expr("Dict[int, Dict[str, Any]]")});
    cls.class_method({"_parse_vertical",
                      parse_vertical_of,
                      {cls_(), arg("vertical", Ann::str())},
                      Ann::expr("Dict[str, Any]")});
    cls.class_method({"_parse_residual_settlements",
                      parse_residual_of,
                      {cls_(), arg("results", Ann::str())},
                      Ann::expr("Dict[int, Dict[str, List[float]]]")});
    cls.finish_and_bind();
}

} // namespace tarnel::sedrona
