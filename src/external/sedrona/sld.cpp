// OutputFileParser: the ".sld" output text into results per vertical and residual settlements.
// The patterns are compiled into the class attributes as the blocks' description; the scanner of
// sld_scan.h finds the same matches while a class gives the module's own patterns (one that a
// class replaces is searched itself), and the numbers are read straight from the text.
#include "sedrona.h"
#include "sld_scan.h"

namespace tarnel::sedrona {

namespace names {
// The identifiers leave out the underscore that the strings carry: names::results is the attribute
// _results, not the group called results in the patterns. The _parse names must equal those bound
// in bind_output_parser, since the methods reach each other through them.
inline Name compile{"compile"}, DOTALL{"DOTALL"}, getvalue{"getvalue"}, results{"_results"},
    parse_results{"_parse_results"}, parse_verticals{"_parse_verticals"},
    parse_vertical{"_parse_vertical"}, parse_residual{"_parse_residual_settlements"},
    ParsingError{"ParsingError"}, search{"search"}, finditer{"finditer"}, group{"group"},
    lower{"lower"}, splitlines{"splitlines"};
} // namespace names

namespace {

using sld::Block;
using sld::Span;
using sld::Text;

// The two-character break comes first, so a \r\n is taken whole; with \r ahead of it, the \n could
// end up at the start of the next group. The (?:) keeps it from counting as a group.
#define LB "(?:\\r\\n|\\n|\\r)"

// With dotall set, '.' also matches \n, which the block patterns need to span several lines. The
// two rows without it must stay within a line.
struct PatternRow {
    Name name;
    const char* pattern;
    bool dotall;
};

// A row's index here is its identity: Row, BlockRow::row and OwnPatterns::objects all count by it,
// so a row inserted in the middle shifts the numbers in block_rows. The lazy .*? ends a block at
// the first end marker that lets the whole pattern match.
PatternRow patterns[] = {
    {Name{"_FILE_NAME_PATTERN"}, "FILENAME\\s+: (?P<path>.*)" LB, false},
    {Name{"_RESULTS_PATTERN"}, "\\[Results\\]" LB "(?P<results>.*?)" LB "\\[End of Results\\]",
     true},
    {Name{"_VERTICAL_PATTERN"}, "\\[Vertical\\]" LB "(?P<results>.*?)" LB "\\[End of Vertical\\]",
     true},
    {Name{"_COORDINATE_PATTERN"}, "(?P<coordinate>.*?)\\s+=\\s+ (?P<axes>[X|Z])\\sco-ordinate",
     false},
    {Name{"_TIME_SETTLEMENT_PER_LOAD_PATTERN"},
     "\\[Time-Settlement per Load\\]" LB
     "\\s*(?P<time_step_count>\\d+)\\s+=\\s+Time\\sstep\\scount\\s*" LB
     "\\s*(?P<load_step_count>\\d+)\\s+=\\s+Load\\sstep\\scount\\s*" LB "(?P<data>.*?)" LB
     "\\[End of Time-Settlement per Load\\]",
     true},
    {Name{"_DEPTHS_PATTERN"}, "\\[Depths\\]" LB "(?P<data>.*?)" LB "\\[End of Depths\\]" LB, true},
    {Name{"_LEAKAGES_PATTERN"}, "\\[Leakages\\]" LB "(?P<data>.*?)" LB "\\[End of Leakages\\]" LB,
     true},
    {Name{"_DRAINED_LAYERS_PATTERN"},
     "\\[Drained Layers\\]" LB "(?P<data>.*?)" LB "\\[End of Drained Layers\\]" LB, true},
    {Name{"_STRESSES_PATTERN"},
     "\\[Stresses\\]" LB "\\[Column Indication\\]" LB "(?P<headers>.*?)" LB
     "\\[End of Column Indication\\]" LB "\\[Stress Data\\]" LB
     "\\s*[0-9]+\\s+=\\s+Depth step count" LB "(?P<data>.*?)" LB "\\[End of Stress Data\\]" LB
     "\\[End of Stresses\\]",
     true},
    {Name{"_TIME_DEPENDENT_DATA_PATTERN"},
     "\\[Time-dependent Data\\]" LB "\\[Column Indication\\]" LB "(?P<headers>.*?)" LB
     "\\[End of Column Indication\\]" LB "(?P<data>.*?)" LB "\\[End of Time dependent Data\\]",
     true},
    {Name{"_VERTICAL_DATA_AT_TIME"},
     "\\[Vertical Data at Time\\]" LB "\\s*(?P<time>\\d+\\.\\d+)\\s+=\\s+Time\\sin\\sdays" LB
     "(?P<data>.*?)" LB "\\[End of Vertical Data at Time\\]",
     true},
    {Name{"_RESIDUAL_SETTLEMENTS_PATTERN"},
     "\\[RESIDUAL SETTLEMENTS\\]" LB "\\[Column Indication\\]" LB "(?P<headers>.*?)" LB
     "\\[End of Column Indication\\]" LB "\\[DATA COUNT\\]" LB ".*?" LB "\\[END OF DATA COUNT\\]" LB
     "\\[RESIDUAL SETTLEMENT DATA\\]" LB "(?P<data>.*?)" LB "\\[END OF RESIDUAL SETTLEMENT DATA\\]",
     true},
};

#undef LB

// Handed to the scanner as its digit test. In a str pattern, Python's \d takes any Unicode decimal
// digit, not just 0 to 9, and the scanner has to accept the same ones to find the same matches.
bool is_decimal(char32_t cp) {
    return Py_UNICODE_ISDECIMAL(static_cast<Py_UCS4>(cp));
}

// The UTF-8 of a text that a pattern would search.
Utf8Text utf8_of(nb::handle text) {
    // PyUnicode_Check admits str and its subclasses, so bytes end here as well, despite the
    // wording, which follows Python's re. Raising first means that no scan starts on something
    // without UTF-8.
    if (!PyUnicode_Check(text.ptr()))
        raise_format(PyExc_TypeError, "expected string or bytes-like object, got '%.200s'",
                     Py_TYPE(text.ptr())->tp_name);
    return utf8_passing(text);
}

// Spans are byte offsets, so a span has to be used with the very text it was found in; with
// another text it would cut out unrelated bytes.
nb::object text_of(Text s, Span span) {
    return str_passing(span.of(s));
}

// The rows of `patterns` that each block's search reads, with the groups that its step reads in
// scanner order (none where the whole match is read), each marked when it is read as a number.
enum Row : int { FileName, Results, Vertical, Coordinate };
// Shorter initializer lists are filled up with zeros: a null in groups ends the list, and a 0 in
// number marks a group that is read as text.
struct BlockRow {
    int row;
    const char* groups[3];
    char number[3]; // 'i' for an int, 'f' for a float
};
// Indexed by the value of sld::Block, so the order must be that of the enum. Element 3, Depths,
// points to row 5, _DEPTHS_PATTERN. Rows 0 and 3 do not appear, because the file name and the
// coordinates are read by code of their own.
const BlockRow block_rows[] = {
    {1, {}, {}},                                                     // Results
    {2, {}, {}},                                                     // Vertical
    {4, {"time_step_count", "load_step_count", "data"}, {'i', 'i'}}, // TimeSettlement
    {5, {"data"}, {}},                                               // Depths
    {6, {"data"}, {}},                                               // Leakages
    {7, {"data"}, {}},                                               // DrainedLayers
    {8, {"headers", "data"}, {}},                                    // Stresses
    {9, {"headers", "data"}, {}},                                    // TimeDependent
    {10, {"time", "data"}, {'f'}},                                   // TimeBlock
    {11, {"headers", "data"}, {}},                                   // Residual
};

// The module's own compiled patterns, in row order.
struct OwnPatterns : ModuleState::Native {
    // Filled by bind_output_parser and compared by identity in Finder::own.
    nb::object objects[std::size(patterns)];
    // Shows the held patterns to Python's cycle collector. Py_VISIT skips null pointers, so a
    // collection before the array is filled does no harm, and it returns at once if visit gives a
    // nonzero result.
    int traverse(visitproc visit, void* arg) override {
        for (nb::object& o : objects)
            Py_VISIT(o.ptr());
        return 0;
    }
};

// Python counts match positions in code points, the spans here in bytes, and `at` translates. In
// "é=1" the equals sign is at position 1 but at byte 2. An empty `group` handle asks for the whole
// match.
Span span_of(nb::handle match, nb::handle group, Utf8Positions& at) {
    const auto [begin, end] = match_span(match, group, at);
    return {begin, end};
}

// The patterns as the class gives them: a pattern that is the module's own is found by the
// scanner, any other one is searched and its groups read as byte spans of the same text. A
// group that took no part in the match fails as reading None would.
class Finder {
  public:
    // cls is held as a plain handle without a reference of its own, so a Finder is meant to live
    // within the call whose arguments keep the class alive.
    Finder(const Call& c, nb::handle cls) : own_(c.state().native<OwnPatterns>()), cls_(cls) {}

    // Read from the class at each search, so an attribute set on a subclass, or changed later,
    // takes effect.
    nb::object pattern(int row) const { return getattr(cls_, patterns[row].name); }
    // Hands the pattern back through `found` in both cases, which saves the caller a second
    // lookup. The test is for the same object, not for equal pattern text.
    bool own(int row, nb::object& found) const {
        found = pattern(row);
        return found.is(own_.objects[row]);
    }

    // `str` and `s` are the same text in two forms: the scanner reads s, a replaced pattern needs
    // the Python string. No match gives a default Match, which callers test with found().
    sld::Match search(nb::handle str, Text s, Block block) const {
        nb::object p;
        if (own(row_of(block), p))
            return sld::search(s, block, is_decimal);
        nb::object text = str_or(str, s);
        nb::object m = call_method(p, names::search, {text});
        if (m.is_none())
            return {};
        Utf8Positions at(text, s);
        return match_of(m, block, at);
    }

    // Here `str` may be an empty handle, as it is for the time blocks of parse_vertical; a Python
    // string is then made from s, but just when a replaced pattern needs one.
    std::vector<sld::Match> find_all(nb::handle str, Text s, Block block) const {
        nb::object p;
        if (own(row_of(block), p))
            return sld::find_all(s, block, is_decimal);
        nb::object text = str_or(str, s);
        Utf8Positions at(text, s);
        std::vector<sld::Match> all;
        nb::object it = iterate(call_method(p, names::finditer, {text}));
        // PyIter_Next returns a new reference, which steal takes over, and null both at the end
        // and on an error.
        while (PyObject* m = PyIter_Next(it.ptr()))
            all.push_back(match_of(nb::steal(m), block, at));
        // Tells the two meanings of null apart; without it an error in the iterator would pass for
        // a shorter list of matches.
        if (PyErr_Occurred())
            throw_pending();
        return all;
    }

  private:
    static int row_of(Block block) { return block_rows[static_cast<int>(block)].row; }
    // Uses the caller's string if there is one and otherwise builds it from the whole of s, so
    // that positions in it still translate to offsets in s.
    static nb::object str_or(nb::handle str, Text s) {
        return str.is_valid() ? nb::borrow(str) : text_of(s, {0, s.size()});
    }
    // Brings a Python match into the scanner's form, with groups numbered by block_rows. Callers
    // can read groups[0] without knowing which way the match was found.
    static sld::Match match_of(nb::handle m, Block block, Utf8Positions& at) {
        const BlockRow& row = block_rows[static_cast<int>(block)];
        sld::Match out;
        const Span whole = span_of(m, {}, at);
        out.begin = whole.begin;
        out.end = whole.end;
        // The bound is tested before the name, since TimeSettlement uses all three places and has
        // no null to stop at.
        for (int g = 0; g < 3 && row.groups[g]; ++g) {
            nb::str name(row.groups[g]);
            out.groups[g] = span_of(m, name, at);
            // The calls below are made for their exceptions: int(None) and float(None) raise
            // TypeError, and None has no splitlines, which raises AttributeError. Each leaves the
            // function, so the last is reached for text groups alone.
            if (!out.groups[g].found()) {
                if (row.number[g] == 'i')
                    checked(PyNumber_Long(Py_None));
                if (row.number[g] == 'f')
                    checked(PyNumber_Float(Py_None));
                call_method(nb::none(), names::splitlines);
            }
        }
        return out;
    }

    OwnPatterns& own_;
    nb::handle cls_;
};

// The direct conversion covers what python_float accepts. The rest goes to PyFloat_FromString, so
// Python decides about unusual spellings and raises its own ValueError for a word that is no
// number.
nb::object float_of(Text s, Span span) {
    double value;
    if (sld::python_float(span.of(s), value))
        return checked(PyFloat_FromDouble(value));
    nb::object text = text_of(s, span);
    return checked(PyFloat_FromString(text.ptr()));
}

// Same two steps as float_of. The first can yield no more than a long long holds, while
// PyLong_FromUnicodeObject has no such bound.
nb::object int_of(Text s, Span span) {
    long long value;
    if (sld::python_int(span.of(s), value))
        return checked(PyLong_FromLongLong(value));
    nb::object text = text_of(s, span);
    return checked(PyLong_FromUnicodeObject(text.ptr(), 10));
}

[[noreturn]] void index_error() {
    raise(PyExc_IndexError, "list index out of range");
}

// The dict takes its own references, so callers keep theirs. An existing key gets the new value,
// which is how later duplicates win in the callers.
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
    // The rows "1 2" and "3" give three words and starts {0, 2, 3}: size(0) is 2, and at(1, 0) is
    // words[2]. The leading 0 makes count() right even without rows.
    std::vector<Span> words;
    std::vector<size_t> starts{0};

    // A line without words pushes the same start again and so counts as a row of size 0, which the
    // readers of rows can then refuse.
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
    // Unchecked: compare i with size(r) first, or the word of a later row is returned.
    Span at(size_t r, size_t i) const { return words[starts[r] + i]; }
};

// {header: [the number at the header's position of every row]}, column by column.
void fill_columns(Text hs, const std::vector<Span>& headers, Text s, const Rows& rows,
                  nb::handle target) {
    // Headers and numbers come with separate texts because their spans may count from different
    // starts, as for the time blocks. With no rows, each header still gets an empty list; a
    // repeated header keeps its last column.
    for (size_t i = 0; i < headers.size(); ++i) {
        nb::object column = checked(PyList_New(Py_ssize_t(rows.count())));
        for (size_t r = 0; r < rows.count(); ++r) {
            // A row must reach each header's position: "1 2" under three headers fails at i = 2.
            // Words beyond the last header are ignored.
            if (rows.size(r) <= i)
                index_error();
            // PyList_SET_ITEM takes over the reference, hence the release. If float_of throws, the
            // list is freed with its remaining slots still null, which Python allows.
            PyList_SET_ITEM(column.ptr(), Py_ssize_t(r),
                            float_of(s, rows.at(r, i)).release().ptr());
        }
        set_item(target, text_of(hs, headers[i]), column);
    }
}

// A missing block gives an empty list, not an error.
nb::object number_lines(Text s, const sld::Match& m) {
    nb::object values = checked(PyList_New(0));
    if (!m.found())
        return values;
    const std::vector<Span> lines = lines_of(s, m.groups[0]);
    // Starts at 1 because the first line is not part of the values: lines "2", "0.5", "1.0" give
    // [0.5, 1.0]. The skipped line is not compared with the number of values.
    for (size_t k = 1; k < lines.size(); ++k)
        checked_status(PyList_Append(values.ptr(), float_of(s, lines[k]).ptr()));
    return values;
}

nb::object time_settlement(const Finder& f, nb::handle str, Text s) {
    nb::object result = checked(PyDict_New());
    const sld::Match m = f.search(str, s, Block::TimeSettlement);
    if (!m.found())
        return result;
    // Group 0 is the time step count and group 1 the load step count, as block_rows lists them.
    // Both are passed on as read and not checked against the rows.
    nb::object load_steps = int_of(s, m.groups[1]);
    nb::object time_steps = int_of(s, m.groups[0]);
    const Rows rows(s, sld::data_group(m, Block::TimeSettlement));
    std::vector<nb::object> values;
    values.reserve(rows.words.size());
    // Starting from npos lets the first row set the width. The shortest row then decides: rows of
    // 3 and 2 words give 2 columns, time and load_1.
    size_t columns = rows.count() ? sld::npos : 0;
    for (size_t r = 0; r < rows.count(); ++r) {
        // Converts each word, including those past the shortest row, so a malformed number there
        // still raises.
        for (size_t i = 0; i < rows.size(r); ++i)
            values.push_back(float_of(s, rows.at(r, i)));
        columns = std::min(columns, rows.size(r));
    }
    // Reached with no rows at all or with one blank row, in both cases before anything is stored
    // in result.
    if (columns == 0)
        index_error();
    set_item(result, "load_step_count", load_steps);
    set_item(result, "time_step_count", time_steps);
    for (size_t i = 0; i < columns; ++i) {
        nb::object column = checked(PyList_New(Py_ssize_t(rows.count())));
        for (size_t r = 0; r < rows.count(); ++r) {
            // Turns the flat row-wise list into columns. Each pair of r and i comes up once, so
            // releasing the value here moves it a single time.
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

// A replaced pattern gets `str` as it is, so here, unlike in find_all, the handle must be valid.
nb::object coordinates_of(const Finder& f, nb::handle str, Text s) {
    nb::object coordinates = checked(PyDict_New());
    nb::object p;
    if (f.own(Coordinate, p)) {
        for (const sld::Coordinate& c : sld::find_coordinates(s)) {
            const char axis = s[c.axis.begin];
            // The pattern's [X|Z] also admits '|', which has no lower case and stays as it is. For
            // X the sum is 88 - 65 + 97 = 120, which is 'x'.
            const char lower[2] = {axis == '|' ? '|' : char(axis - 'A' + 'a'), 0};
            nb::object value = float_of(s, c.value);
            set_item(coordinates, lower, value);
        }
        return coordinates;
    }
    nb::object it = iterate(call_method(p, names::finditer, {str}));
    while (PyObject* found = PyIter_Next(it.ptr())) {
        nb::object m = nb::steal(found);
        nb::object value =
            checked(PyNumber_Float(call_method(m, names::group, {nb::str("coordinate")}).ptr()));
        nb::object axes =
            call_method(call_method(m, names::group, {nb::str("axes")}), names::lower);
        set_item(coordinates, axes, value);
    }
    if (PyErr_Occurred())
        throw_pending();
    return coordinates;
}

// Runs each search over the whole text of one vertical. Missing blocks leave empty lists or dicts,
// so the result has the same seven keys for each vertical.
nb::object parse_vertical(const Finder& f, nb::handle str, Text s) {
    nb::object coordinates = coordinates_of(f, str, s);
    const sld::Match depths = f.search(str, s, Block::Depths);
    const sld::Match leakages = f.search(str, s, Block::Leakages);
    const sld::Match drained = f.search(str, s, Block::DrainedLayers);

    nb::object stresses = checked(PyDict_New());
    const sld::Match sm = f.search(str, s, Block::Stresses);
    // Each header line names a column, the first one included, whereas parse_residual skips its
    // first.
    if (sm.found())
        fill_columns(s, lines_of(s, sm.groups[0]), s, Rows(s, sm.groups[1]), stresses);

    nb::object settlement = time_settlement(f, str, s);

    nb::object vertical_data = checked(PyDict_New());
    const sld::Match tm = f.search(str, s, Block::TimeDependent);
    if (tm.found()) {
        const std::vector<Span> headers = lines_of(s, tm.groups[0]);
        // The matches found below count from the start of this slice, not from s. That is why
        // fill_columns gets s for the headers and data for the rows.
        const Text data = tm.groups[1].of(s);
        for (const sld::Match& block : f.find_all({}, data, Block::TimeBlock)) {
            // The time is the dict key as a float, so a second block with an equal time replaces
            // the first.
            nb::object time = float_of(data, block.groups[0]);
            nb::object columns = checked(PyDict_New());
            set_item(vertical_data, time, columns);
            fill_columns(s, headers, data, Rows(data, block.groups[1]), columns);
        }
    }

    // Python dicts keep insertion order, so this is the order a user sees. The numbers of the
    // three plain blocks are converted here, after the stresses and settlements, whose errors
    // therefore come first.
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

nb::object parse_residual(const Finder& f, nb::handle str, Text s) {
    nb::object result = checked(PyDict_New());
    const sld::Match m = f.search(str, s, Block::Residual);
    if (!m.found())
        return result;
    std::vector<Span> header_lines = lines_of(s, m.groups[0]);
    std::vector<nb::object> headers;
    // Skips the first header line. The strings are made once and serve as keys for each vertical.
    for (size_t k = 1; k < header_lines.size(); ++k)
        headers.push_back(text_of(s, header_lines[k]));
    const Rows rows(s, m.groups[1]);
    for (size_t r = 0; r < rows.count(); ++r) {
        // The first word names the vertical, so a blank row has nothing to file it under.
        if (rows.size(r) == 0)
            index_error();
        nb::object number = int_of(s, rows.at(r, 0));
        // PyDict_GetItemWithError returns a borrowed reference, or null for a missing key as well
        // as for an error; hence borrow, and the check of PyErr_Occurred before a new entry is
        // made.
        nb::object vertical = nb::borrow(PyDict_GetItemWithError(result.ptr(), number.ptr()));
        if (!vertical.is_valid()) {
            if (PyErr_Occurred())
                throw_pending();
            vertical = checked(PyDict_New());
            set_item(result, number, vertical);
        }
        // Word i belongs to header i - 1, as word 0 is the vertical's number. With headers Time
        // and Settlement, the row "2 10 0.5" appends 10.0 and 0.5 to the lists of vertical 2. Rows
        // of one vertical need not stand together.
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
    // Any object with a getvalue method will do. The parsing runs at construction, so a text
    // without results raises here and _results is not set.
    auto [self, sld_file] = c.args<2>();
    nb::object text = call_method(sld_file, names::getvalue);
    setattr(self, names::results, call_method(self, names::parse_results, {text}));
    return nb::none();
}

nb::object get_raw_results(Call& c) {
    return getattr(c.self(), names::results);
}

// Parses again at each access and stores nothing, so every read returns new dicts and costs a full
// pass; keep the result when using it repeatedly.
nb::object get_vertical_results(Call& c) {
    nb::handle self = c.self();
    return call_method(self, names::parse_verticals, {getattr(self, names::results)});
}

nb::object get_residual_times(Call& c) {
    nb::handle self = c.self();
    return call_method(self, names::parse_residual, {getattr(self, names::results)});
}

nb::object parse_results(Call& c) {
    auto [cls, text] = c.args<2>();
    const Utf8Text u = utf8_of(text);
    const Text s = u.text;
    const Finder f(c, cls);
    const sld::Match m = f.search(text, s, Block::Results);
    // Returns the whole match with its [Results] markers, so the later searches see nothing
    // outside that section.
    if (m.found())
        return text_of(s, m.whole());
    nb::object p;
    if (!f.own(FileName, p)) {
        nb::object found = call_method(p, names::search, {text});
        nb::object name = nb::str("sld-file");
        if (!found.is_none()) {
            nb::object path = call_method(found, names::group, {nb::str("path")});
            // Keeps what follows the last backslash: "a\b.sld" gives "b.sld". The -1 sets no limit
            // on the splits, and splitting yields at least one part, so the last index is valid.
            nb::object parts = checked(PyUnicode_Split(path.ptr(), nb::str("\\").ptr(), -1));
            name = nb::borrow(PyList_GET_ITEM(parts.ptr(), PyList_GET_SIZE(parts.ptr()) - 1));
        }
        raise_with(c.global(names::ParsingError),
                   checked(PyUnicode_Concat(name.ptr(), nb::str(" contains no [Results]").ptr())));
    }
    const Span path = sld::find_file_name(s);
    std::string message = "sld-file";
    if (path.found()) {
        const Text p = path.of(s);
        // Without a backslash rfind gives npos, and the whole path serves as the name.
        const size_t slash = p.rfind('\\');
        message = std::string(slash == Text::npos ? p : p.substr(slash + 1));
    }
    raise_with(c.global(names::ParsingError), str_passing(message + " contains no [Results]"));
}

nb::object parse_verticals(Call& c) {
    auto [cls, results] = c.args<2>();
    const Utf8Text u = utf8_of(results);
    const Text s = u.text;
    nb::object verticals = checked(PyDict_New());
    long number = 0;
    // The Finder may go once find_all has returned: the loop keeps the vector alive, and its
    // matches hold offsets into s, which u backs.
    for (const sld::Match& m : Finder(c, cls).find_all(results, s, Block::Vertical)) {
        // Called through the class, so an overridden _parse_vertical is used. It receives the
        // block as a string of its own.
        nb::object vertical = call_method(cls, names::parse_vertical, {text_of(s, m.whole())});
        // Verticals are numbered from 1 in the order of the text, as ++ comes before the value is
        // used.
        set_item(verticals, nb::int_(++number), vertical);
    }
    return verticals;
}

nb::object parse_vertical_of(Call& c) {
    auto [cls, vertical] = c.args<2>();
    // The temporary Utf8Text lives until the full expression ends, so its text can be used
    // throughout parse_vertical. Keeping just .text in a variable would lose that.
    return parse_vertical(Finder(c, cls), vertical, utf8_of(vertical).text);
}

nb::object parse_residual_of(Call& c) {
    auto [cls, results] = c.args<2>();
    return parse_residual(Finder(c, cls), results, utf8_of(results).text);
}

} // namespace

void bind_output_parser(Module& m) {
    ClassBuilder cls(m, "OutputFileParser", {},
                     " Class to extract results from a sedrona output file (.sld).\n\n"
                     "    Usage::\n\n"
                     "        parser = OutputFileParser(sld_file)\n"
                     "        results = parser.vertical_results\n"
                     "        residual_times = parser.residual_times\n    ");
    // Taken from the module's globals, so `re` must already be there when this runs.
    nb::object re = m.globals()["re"];
    nb::object compile = getattr(re, names::compile);
    OwnPatterns& own = m.state().native<OwnPatterns>();
    for (size_t k = 0; k < std::size(patterns); ++k) {
        const PatternRow& row = patterns[k];
        own.objects[k] = row.dotall
                             ? call(compile, {nb::str(row.pattern), getattr(re, names::DOTALL)})
                             : call(compile, {nb::str(row.pattern)});
        // The class attribute and own.objects hold the same object. Finder::own rests on that
        // identity; compiling a second time for one of them could send every search past the
        // scanner.
        cls.attr(row.name.text(), own.objects[k]);
    }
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
    // Class methods, so the Finder sees the patterns of the class they are called on, a subclass
    // included.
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
