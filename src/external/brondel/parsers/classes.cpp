// OutputFileParser and its subclasses. The patterns are compiled into the class attributes as the
// sections' description; the scanners of scan.h find the same matches while a class gives the
// module's own patterns, and a pattern that a class replaces is searched itself.
#include "tables.h"

namespace tarnel::brondel {

namespace {

using scan::Span;
using scan::Text;

// One line break of any of the three kinds. The two-character form comes first so that \r\n is
// taken as one break and not as two. The macro works by joining adjacent string literals and is
// undefined again after the patterns.
#define LB "(?:\\r\\n|\\n|\\r)"

// The section must hold exactly one library line, since the end marker has to follow it directly.
// The extension matches in any case: "[VERSION EXTERNALS]", "abc.DLL=19.1.2" and the end marker on
// three lines give version "19.1.2".
constexpr const char* version_pattern = "\\[VERSION EXTERNALS\\]" LB "[^=\\r\\n]+\\.(?i:dll)="
                                        "(?P<version>.*)" LB "\\[END OF VERSION EXTERNALS\\]";
// The model type is a single decimal digit at the start of its line. "1 : Model = Xyz" gives
// model_type "1" and model_type_name "Xyz"; the name is used just for the message about an
// unsupported model.
constexpr const char* model_pattern = "\\[MODEL\\]" LB "(?P<model_type>\\d) : Model = "
                                      "(?P<model_type_name>.*)" LB "\\[END OF MODEL\\]";
// Both numbers must be present for a match, but parser_new reads the main one alone. The " = "
// after each caption is optional.
constexpr const char* calculation_type_pattern =
    "\\[CALCULATIONTYPE\\]" LB "\\s+(?P<main_calculation_type>\\d) : Main calculationtype( = )?" LB
    "\\s+(?P<sub_calculation_type>\\d) : Sub calculationtype( = )?" LB
    "\\[END OF CALCULATIONTYPE\\]";
// Compiled with DOTALL, so data runs over many lines; being lazy, it stops at the first end
// marker. The word OUTPUT may be absent from either marker independently.
constexpr const char* output_pattern = "\\[END OF INPUT DATA\\]" LB "\\[DUMPFILE( OUTPUT)?\\]" LB
                                       "(?P<data>.*?)" LB "\\[END OF DUMPFILE( OUTPUT)?\\]";
// The back reference to name makes the closing title repeat the opening one. The \Z alternative
// accepts a last table that ends the text without a line break, which happens because the dump is
// cut before the break ahead of its end marker.
constexpr const char* dataframe_pattern =
    "\\[(?P<name>[^\\r\\n]*?)\\]" LB "\\[TABLE\\]" LB "\\[COLUMN INDICATION\\]" LB
    "(?P<columns>.*?)" LB "\\[END OF COLUMN INDICATION\\]" LB "\\[DATA\\]" LB "(?P<data>.*?)" LB
    "\\[END OF DATA\\]" LB "\\[END OF TABLE\\]" LB "\\[END OF (?P=name)\\](?:\\r\\n|\\n|\\r|\\Z)";
// This opening marker and the next pattern's differ by one blank before the bracket, which is what
// tells the verification block from the preliminary one. The closing markers are identical.
constexpr const char* verification_parameters_pattern =
    "\\[CALCULATION PARAMETERS BEARING PILES EC 7\\]" LB "(?P<data>.*?)" LB
    "\\[END OF CALCULATION PARAMETERS BEARING PILES EC 7\\]";
constexpr const char* bearing_parameters_pattern =
    "\\[CALCULATION PARAMETERS BEARING PILES EC 7 \\]" LB "(?P<data>.*?)" LB
    "\\[END OF CALCULATION PARAMETERS BEARING PILES EC 7\\]";
constexpr const char* tension_parameters_pattern =
    "\\[CALCULATION PARAMETERS TENSION PILES\\]" LB "(?P<data>.*?)" LB
    "\\[END OF CALCULATION PARAMETERS TENSION PILES\\]";
// One table: an optional CPT line, the pile type, the group number, the pile numbers, a heading
// line and the rows. Rows are non-empty lines, so the first empty line ends the frame. The stated
// numbers of piles and rows are matched but not captured, so they are not checked against the
// lines that follow.
constexpr const char* data_pattern =
    "(^(?P<cpt_name>([^\\r\\n].*))" LB ")?^(?P<pile_type>([^\\r\\n].*))" LB
    "^\\s+PILE GROUP (?P<pile_group>\\d+)" LB "^\\s+\\d+ : Number of piles in group" LB
    "^(?P<piles>(^\\s+\\d+" LB ")*)^\\s+\\d+ : Number of data rows" LB
    "^(?P<columns>([^\\r\\n].*))" LB "(?P<frame>(^([^\\r\\n].*)" LB ")+)^" LB
    "(^(?P<extra_data>([^\\r\\n].*))" LB "^" LB ")?";

#undef LB

// Section titles as the scanners take them, without brackets. The trailing blank of bearing_block
// is significant, as in its pattern.
constexpr Text verification_block = "CALCULATION PARAMETERS BEARING PILES EC 7";
constexpr Text bearing_block = "CALCULATION PARAMETERS BEARING PILES EC 7 ";
constexpr Text tension_block = "CALCULATION PARAMETERS TENSION PILES";

// The module's own compiled patterns: while a class gives one of these, the scanners stand for it.
enum class Pat : int {
    Version,
    Model,
    CalculationType,
    Output,
    Dataframe,
    BearingParameters,
    TensionParameters,
    Data,
    Results,
    VerificationParameters,
    // Count sizes the array in OwnPatterns and therefore stays last.
    Count
};
// Lives in the module state, so each module instance compares against the patterns it compiled
// itself.
struct OwnPatterns : ModuleState::Native {
    // Owning references indexed by Pat. A slot stays empty until compiled() fills it while the
    // classes are being bound.
    nb::object objects[static_cast<int>(Pat::Count)];
    // Shows the held patterns to Python's cyclic garbage collector. Py_VISIT skips empty slots and
    // returns from this function itself when the visitor gives a nonzero result.
    int traverse(visitproc visit, void* arg) override {
        for (nb::object& o : objects)
            Py_VISIT(o.ptr());
        return 0;
    }
};

// Compiles through the module's own re global and records the object in its slot before returning
// it as the class attribute. Both places must hold the same object, because foreign_pattern
// compares identity. flag is the name of an attribute of re, such as "DOTALL"; null compiles
// without flags.
nb::object compiled(Module& m, Pat slot, const char* pattern, const char* flag = nullptr) {
    nb::object re = m.globals()["re"];
    nb::object p = flag ? call(getattr(re, names::compile), {nb::str(pattern), re.attr(flag)})
                        : call(getattr(re, names::compile), {nb::str(pattern)});
    m.state().native<OwnPatterns>().objects[static_cast<int>(slot)] = p;
    return p;
}

// The pattern `name` that `owner` gives; invalid while it is the module's own `slot`.
nb::object foreign_pattern(const Call& c, nb::handle owner, Name& name, Pat slot) {
    // An ordinary attribute lookup, so a value set on a subclass, or on the instance when owner is
    // one, is found before the inherited pattern.
    nb::object p = getattr(owner, name);
    // The test is identity, not equal pattern text. Any other object counts as foreign and is
    // searched through its Python methods.
    if (p.is(c.state().native<OwnPatterns>().objects[static_cast<int>(slot)]))
        return {};
    return p;
}

// Equals match[group] in Python: a group that took no part gives None, and an unknown group name
// raises.
nb::object group_of(nb::handle match, const char* group) {
    return checked(PyObject_GetItem(match.ptr(), nb::str(group).ptr()));
}

// A group of a pattern's match as a span of `s`, the UTF-8 of the searched str (from character
// `base` on). A group that took no part fails as splitting None into lines would.
Span span_of(nb::handle match, const char* group, Utf8Positions& at, Py_ssize_t base = 0) {
    const auto [begin, end] = match_span(match, nb::str(group), at, base);
    // The call on None is made for the AttributeError it raises, so the missing span is not used
    // below.
    if (begin == scan::npos)
        call_method(nb::none(), names::splitlines);
    return {begin, end};
}

// ParsingError is looked up in the module's globals at the time of the failure. The noreturn mark
// lets callers go on without a return statement after it.
[[noreturn]] void parsing_error(const Call& c, std::string_view message) {
    raise(c.global(names::ParsingError), message);
}

// The UTF-8 of a text that a pattern would search.
Utf8Text utf8_of(nb::handle text) {
    // The scanners do not go through re, so its two type errors are raised here: one for bytes and
    // bytearray, the other for anything else that is not a str.
    if (!PyUnicode_Check(text.ptr())) {
        if (PyBytes_Check(text.ptr()) || PyByteArray_Check(text.ptr()))
            raise(PyExc_TypeError, "cannot use a string pattern on a bytes-like object");
        raise_format(PyExc_TypeError, "expected string or bytes-like object, got '%.200s'",
                     Py_TYPE(text.ptr())->tp_name);
    }
    return utf8_passing(text);
}

// The same test that \d makes in a str pattern: any Unicode decimal digit, not just 0 to 9. It is
// handed to the scanners so that they accept what the patterns accept.
bool is_decimal(char32_t cp) {
    return Py_UNICODE_ISDECIMAL(static_cast<Py_UCS4>(cp));
}

// parser_init stores this attribute. It is read through Python on each use, so a parser whose
// __init__ raised has no dump text to work on.
nb::object raw_results(nb::handle self) {
    return getattr(self, names::raw_results);
}

// --- OutputFileParser ---

nb::object bare_instance(nb::handle cls) {
    nb::handle object_type = reinterpret_cast<PyObject*>(&PyBaseObject_Type);
    // object.__new__ is called directly and without fod_file. Calling cls itself would run
    // parser_new again.
    return call(getattr(object_type, names::dunder_new), {cls});
}

// Constructing OutputFileParser returns an instance of a subclass; Python then runs that
// subclass's __init__ with the same fod_file. A subclass that is constructed directly skips the
// header and gets a plain instance.
nb::object parser_new(Call& c) {
    auto [cls, fod_file] = c.args<2>();
    if (!cls.is(c.global(names::OutputFileParser)))
        return bare_instance(cls);
    // getvalue gives the whole buffer whatever the stream position, so parser_init can read the
    // same file again afterwards.
    nb::object value = call_method(fod_file, names::getvalue);
    constexpr const char* no_version =
        "Could not extract version number ([VERSION EXTERNALS]) from the output file.";
    constexpr const char* no_model = "Could not extract model-type ([MODEL]) from the output file.";
    constexpr const char* no_calculation_type =
        "Could not extract calculation-type ([CALCULATIONTYPE]) from the output file.";
    // The spans in h are offsets into s, and s is a view of the text held by u. These are declared
    // ahead of the branches because both fill them and the code after reads them.
    Utf8Text u;
    Text s;
    scan::Header h;
    // find_header replaces the three searches at once, so a single foreign pattern sends all three
    // through the Python path.
    const bool own =
        !foreign_pattern(c, cls, names::VERSION_PATTERN, Pat::Version).is_valid() &&
        !foreign_pattern(c, cls, names::MODEL_PATTERN, Pat::Model).is_valid() &&
        !foreign_pattern(c, cls, names::CALCULATION_TYPE_PATTERN, Pat::CalculationType).is_valid();
    if (own) {
        u = utf8_of(value);
        s = u.text;
        h = scan::find_header(s, is_decimal);
    } else {
        // The groups that the class's patterns give, joined into one text with their spans.
        const std::pair<Name*, const char*> searches[] = {
            {&names::VERSION_PATTERN, no_version},
            {&names::MODEL_PATTERN, no_model},
            {&names::CALCULATION_TYPE_PATTERN, no_calculation_type}};
        // The match objects are kept until their groups have been read. The search order also
        // decides which missing section is reported when several are absent.
        nb::object found[3];
        for (int k = 0; k < 3; ++k) {
            found[k] = call_method(getattr(cls, *searches[k].first), names::search, {value});
            if (found[k].is_none())
                parsing_error(c, searches[k].second);
        }
        // Packs the four groups into one text so that the code below can treat both branches
        // alike. Groups "19.1", "0", "Abc" and "1" become "19.10Abc1" with the spans 0-4, 4-5, 5-8
        // and 8-9.
        nb::object parts = checked(PyList_New(0));
        const std::pair<int, const char*> groups[] = {{0, "version"},
                                                      {1, "model_type"},
                                                      {1, "model_type_name"},
                                                      {2, "main_calculation_type"}};
        Span* spans[] = {&h.version, &h.model_type, &h.model_type_name, &h.main_calculation_type};
        size_t at = 0;
        for (int k = 0; k < 4; ++k) {
            nb::object text = group_of(found[groups[k].first], groups[k].second);
            // The size is in UTF-8 bytes, not characters, to agree with the view taken of the
            // joined text.
            const size_t size = utf8_of(text).text.size();
            *spans[k] = {at, at + size};
            at += size;
            checked_status(PyList_Append(parts.ptr(), text.ptr()));
        }
        u = utf8_of(checked(PyUnicode_Join(nb::str("").ptr(), parts.ptr())));
        s = u.text;
    }
    // The checks keep the order of the searches above, so a file that lacks several sections gives
    // the same first error on either path.
    if (!h.version.found())
        parsing_error(c, no_version);
    if (!h.model_type.found())
        parsing_error(c, no_model);
    if (!h.main_calculation_type.found())
        parsing_error(c, no_calculation_type);
    const Text version = h.version.of(s);
    // Everything before the first dot: "19.1.2" gives "19". Without a dot, find returns npos and
    // substr keeps the whole version.
    const Text major = version.substr(0, version.find('.'));
    const Text model = h.model_type.of(s);
    const Text main = h.main_calculation_type.of(s);
    Name* chosen = nullptr;
    // A main type of "1" picks a verification parser whatever the model is; otherwise model "0"
    // picks bearing and "1" picks tension. Version 17.2 with model "1" and main type "0" thus
    // gives PreliminaryTensionParserV17.
    if (major == "17" || major == "19") {
        const bool v17 = major == "17";
        if (main == "1")
            chosen = v17 ? &names::VerificationParserV17 : &names::VerificationParserV19;
        else if (model == "0")
            chosen =
                v17 ? &names::PreliminaryBearingParserV17 : &names::PreliminaryBearingParserV19;
        else if (model == "1")
            chosen =
                v17 ? &names::PreliminaryTensionParserV17 : &names::PreliminaryTensionParserV19;
    }
    // Reached for a major version other than 17 or 19, or for another model outside verification.
    // Model "2" named "Xyz" in version 19 reads "Parser for model type '2: Xyz' is not (yet)
    // implemented for version 19."
    if (!chosen) {
        std::string message = "Parser for model type '";
        message.append(model).append(": ").append(h.model_type_name.of(s));
        message.append("' is not (yet) implemented for version ").append(major).append(".");
        raise_with(c.global(names::ParsingError), str_passing(message));
    }
    // The class is fetched from the globals at call time, which lets the base class refer to
    // subclasses that are bound after it.
    return bare_instance(c.global(*chosen));
}

// Keeps nothing but the dump part of the file; the parameter and result readers work on that text
// and do not go back to fod_file.
nb::object parser_init(Call& c) {
    auto [self, fod_file] = c.args<2>();
    nb::object value = call_method(fod_file, names::getvalue);
    if (nb::object p = foreign_pattern(c, self, names::OUTPUT_PATTERN, Pat::Output); p.is_valid()) {
        nb::object m = call_method(p, names::search, {value});
        if (m.is_none())
            parsing_error(c, "Could not extract output ([DUMPFILE OUTPUT]) from the output file.");
        setattr(self, names::raw_results, group_of(m, "data"));
        return nb::none();
    }
    const Utf8Text u = utf8_of(value);
    const Text s = u.text;
    // find_dump stands for output_pattern. The span excludes the line breaks next to the markers,
    // as the data group does.
    const Span data = scan::find_dump(s);
    if (!data.found())
        parsing_error(c, "Could not extract output ([DUMPFILE OUTPUT]) from the output file.");
    setattr(self, names::raw_results, text_of(s, data));
    return nb::none();
}

nb::object get_raw_results(Call& c) {
    return raw_results(c.self());
}

// The body behind the abstract members of OutputFileParser; the concrete parsers supply their own
// or inherit one.
nb::object returns_none(Call&) {
    return nb::none();
}

// A new dict per call, so a caller may change the result without affecting later calls.
nb::object empty_dict(Call&) {
    return checked(PyDict_New());
}

// --- parameter blocks ---

// The group `data` of a parameter block of the dump data, as lines; `missing` when there is none.
nb::object block_lines(const Call& c, Text block, Pat slot, const char* missing) {
    // Both paths give a Python list of str, so callers need not know whether the scanner or a
    // replaced pattern found the block.
    nb::object raw = raw_results(c.self());
    if (nb::object p = foreign_pattern(c, c.self(), names::CALCULATION_PARAMETERS_PATTERN, slot);
        p.is_valid()) {
        nb::object m = call_method(p, names::search, {raw});
        if (m.is_none())
            parsing_error(c, missing);
        return call_method(group_of(m, "data"), names::splitlines);
    }
    const Utf8Text u = utf8_of(raw);
    const Text s = u.text;
    // The closing title is verification_block even for the bearing block, whose end marker lacks
    // the blank that its opening marker has.
    const Span data = scan::find_block(s, block, verification_block);
    if (!data.found())
        parsing_error(c, missing);
    nb::object lines = checked(PyList_New(0));
    for (const Span& line : scan::split_lines(s, data))
        checked_status(PyList_Append(lines.ptr(), text_of(s, line).ptr()));
    return lines;
}

// Follows Python's float(): surrounding whitespace is accepted and other text raises ValueError.
nb::object float_of(nb::handle text) {
    return checked(PyFloat_FromString(text.ptr()));
}

// Splits at each occurrence of the separator, with no limit. The line has to yield two parts, so
// the separator should occur exactly once.
nb::object unpacked_split(nb::handle line, const char* separator, nb::object out[2]) {
    nb::object parts = checked(PyUnicode_Split(line.ptr(), nb::str(separator).ptr(), -1));
    unpack(parts, out, 2);
    return parts;
}

// The names come from the file here. Four lines like "Abc = 1.39" give floats and the fifth gives
// a bool, so the block must have five lines in that order.
nb::object verification_parameters(Call& c) {
    nb::object lines = block_lines(c, verification_block, Pat::VerificationParameters,
                                   "Could not extract calculation parameters ([CALCULATION "
                                   "PARAMETERS BEARING PILES EC 7]) from the output file.");
    nb::object five[5];
    unpack(lines, five, 5);
    nb::object result = checked(PyDict_New());
    for (int k = 0; k < 5; ++k) {
        nb::object pair[2];
        unpacked_split(five[k], " = ", pair);
        // The position decides the type, not the name. The fifth value is true for exactly "1";
        // "0" and also "1.0" give False without an error.
        nb::object value =
            k < 4 ? float_of(pair[1])
                  : nb::bool_(PyUnicode_CompareWithASCIIString(pair[1].ptr(), "1") == 0);
        checked_status(PyDict_SetItem(result.ptr(), pair[0].ptr(), value.ptr()));
    }
    return result;
}

// Unlike the verification block, these five lines are bare values without names, so each key is
// assigned by line position.
nb::object bearing_parameters(Call& c) {
    nb::object lines = block_lines(c, bearing_block, Pat::BearingParameters,
                                   "Could not extract calculation parameters ([CALCULATION "
                                   "PARAMETERS BEARING PILES EC 7 ]) from the output file.");
    nb::object five[5];
    unpack(lines, five, 5);
    // The order must match the order of the lines in the file; swapping two keys would mislabel
    // the values without raising anything.
    static const char* keys[] = {"Ksi3Used", "Ksi4Used", "GammaBUsed", "GammaSUsed", "IsKsi3Used"};
    nb::object result = checked(PyDict_New());
    for (int k = 0; k < 5; ++k) {
        nb::object value =
            k < 4 ? float_of(five[k])
                  : nb::bool_(PyUnicode_CompareWithASCIIString(five[k].ptr(), "1") == 0);
        checked_status(PyDict_SetItemString(result.ptr(), keys[k], value.ptr()));
    }
    return result;
}

constexpr const char* no_tension_parameters = "Could not extract calculation parameters "
                                              "([CALCULATION PARAMETERS TENSION PILES]) from the "
                                              "output file.";

// The value stands before the name here, the reverse of the verification lines: "1.25 : Abc"
// stores 1.25 under "Abc". A name that occurs twice keeps its last value.
void add_tension_parameter(nb::handle result, nb::handle line) {
    nb::object pair[2];
    unpacked_split(line, " : ", pair);
    nb::object value = float_of(pair[0]);
    checked_status(PyDict_SetItem(result.ptr(), pair[1].ptr(), value.ptr()));
}

// The number of lines is open, in contrast to the five-line blocks, and each value is a float.
nb::object tension_parameters(Call& c) {
    nb::object raw = raw_results(c.self());
    nb::object result = checked(PyDict_New());
    if (nb::object p = foreign_pattern(c, c.self(), names::CALCULATION_PARAMETERS_PATTERN,
                                       Pat::TensionParameters);
        p.is_valid()) {
        nb::object m = call_method(p, names::search, {raw});
        if (m.is_none())
            parsing_error(c, no_tension_parameters);
        nb::object lines = call_method(group_of(m, "data"), names::splitlines);
        nb::object it = iterate(lines);
        while (PyObject* line = PyIter_Next(it.ptr()))
            add_tension_parameter(result, nb::steal(line));
        // PyIter_Next returns null both at the end and on an error, so the pending error has to be
        // checked once the loop stops.
        if (PyErr_Occurred())
            throw_pending();
        return result;
    }
    const Utf8Text u = utf8_of(raw);
    const Text s = u.text;
    const Span data = scan::find_block(s, tension_block, tension_block);
    if (!data.found())
        parsing_error(c, no_tension_parameters);
    for (const Span& line : scan::split_lines(s, data))
        add_tension_parameter(result, text_of(s, line));
    return result;
}

// --- tables ---

std::vector<Span> lines_of(Text s, Span span) {
    return scan::split_lines(s, span);
}

// The table blocks of `string` (whose UTF-8 is `s`) as the class's `_DATAFRAME_PATTERN` finds
// them.
std::vector<scan::Table> tables_of(const Call& c, nb::handle cls, nb::handle string, Text s) {
    // cls may be a class or an instance; the lookup finds a replaced pattern on either.
    nb::object p = foreign_pattern(c, cls, names::DATAFRAME_PATTERN, Pat::Dataframe);
    if (!p.is_valid())
        return scan::find_tables(s);
    std::vector<scan::Table> tables;
    // Match positions count characters while spans count UTF-8 bytes. The converter must be given
    // the searched string together with its own UTF-8.
    Utf8Positions at(string, s);
    nb::object it = iterate(call_method(p, names::finditer, {string}));
    while (PyObject* found = PyIter_Next(it.ptr())) {
        nb::object m = nb::steal(found);
        const Span data = span_of(m, "data", at);
        const Span columns = span_of(m, "columns", at);
        tables.push_back({span_of(m, "name", at), columns, data});
    }
    if (PyErr_Occurred())
        throw_pending();
    return tables;
}

nb::object parse_tables_of(const Call& c, nb::handle cls, nb::handle string, Text s,
                           bool as_pandas) {
    // Keyed by table title. When a title occurs again, the later table replaces the earlier one
    // but keeps its place in the dict.
    nb::object result = checked(PyDict_New());
    for (const scan::Table& t : tables_of(c, cls, string, s)) {
        // Column headings stand one per line here, so a heading may contain blanks. The version-17
        // tension tables have them on one line, split into words.
        nb::object table =
            make_table(c, s, lines_of(s, t.columns), t.data, RowSplit::Shlex, as_pandas);
        checked_status(PyDict_SetItem(result.ptr(), text_of(s, t.name).ptr(), table.ptr()));
    }
    return result;
}

nb::object parse_tables(Call& c) {
    auto [cls, string, as_pandas] = c.args<3>();
    // The temporary that holds the UTF-8 lives to the end of the full expression, so the view
    // passed on stays valid during the call.
    return parse_tables_of(c, cls, string, utf8_of(string).text, truth(as_pandas));
}

nb::object v19_results(Call& c) {
    auto [self, as_pandas] = c.args<2>();
    // Goes through the Python method and not straight to parse_tables_of, so a subclass that
    // overrides the method is honoured.
    return call_method(self, names::parse_tables, {raw_results(self), as_pandas});
}

// Used as __init__: parser_new still selects the class for such a file, and the error comes when
// Python initialises the instance.
nb::object refuse_preliminary_bearing_v19(Call& c) {
    parsing_error(c, "Parser for model type 'Bearing Piles', calculation type 'Preliminary Design' "
                     "is not (yet)implemented for version v19.");
}

nb::object refuse_parameters_v19(Call& c) {
    parsing_error(c, "'calculation_parameters' for parser of model type 'Bearing Piles', "
                     "calculation type 'Preliminary Design' is not (yet) implemented for version "
                     "v19.");
}

// Just the results are refused. The version-17 bearing parser can be constructed and gives its
// calculation parameters.
nb::object refuse_results_v17(Call& c) {
    parsing_error(c, "'results' for parser of model type 'Bearing Piles', calculation type "
                     "'Preliminary Design'is not (yet) implemented for version v17.");
}

// Also an __init__, so a version-17 verification file is rejected during construction, before any
// dump text is stored.
nb::object refuse_verification_v17(Call& c) {
    parsing_error(c, "Parser for calculation type 'Verification' is not (yet) implemented for "
                     "version v17.");
}

// --- version-17 tension results ---

nb::object int_of(Text s, Span span) {
    // Python's int() rules apply, so the indentation of pile lines needs no trimming and
    // non-numeric text raises ValueError.
    nb::object text = text_of(s, span);
    return checked(PyLong_FromUnicodeObject(text.ptr(), 10));
}

// Group numbers start at 1 and become index n - 1. If group 3 comes first, the list grows to [[],
// [], piles], and a later group 1 fills index 0. A number that occurs again replaces the piles
// stored before.
void place_pile_group(const Call& c, nb::handle groups, nb::handle number, nb::handle piles) {
    int overflow = 0;
    // Values too large for long long set overflow instead of raising, so they end in the same
    // range error as 0 or 10001.
    const long long n = PyLong_AsLongLongAndOverflow(number.ptr(), &overflow);
    // The upper bound also limits how many filler lists the loop below can create for one large
    // number.
    if (overflow || n < 1 || n > 10000) {
        std::string message = "Pile group number " + to_text(number);
        parsing_error(c, message + " is out of range (1-10000)");
    }
    while (PyList_GET_SIZE(groups.ptr()) < n) {
        // Each gap gets a list of its own; one shared list would show later changes in several
        // groups.
        nb::object empty = checked(PyList_New(0));
        checked_status(PyList_Append(groups.ptr(), empty.ptr()));
    }
    // PyList_SetItem takes over a reference, even when it fails. The borrowed handle is therefore
    // turned into an owned one and released into the call.
    checked_status(PyList_SetItem(groups.ptr(), static_cast<Py_ssize_t>(n - 1),
                                  nb::object(nb::borrow(piles)).release().ptr()));
}

// The result blocks with their tables as the class's patterns find them, in the text without its
// tension parameter blocks (whose UTF-8 `s` is kept by `text`).
std::vector<scan::ResultBlock> result_blocks_of(nb::handle self, nb::handle raw, Utf8Text& text,
                                                Text& s) {
    // From here on positions refer to the stripped text, not to raw. text and s are replaced to
    // match, so the caller's spans index the right bytes.
    nb::object stripped = call_method(getattr(self, names::CALCULATION_PARAMETERS_PATTERN),
                                      names::sub, {nb::str(""), raw});
    text = utf8_of(stripped);
    s = text.text;
    Utf8Positions at(stripped, s);
    std::vector<scan::ResultBlock> blocks;
    nb::object data_pattern = getattr(self, names::DATA_PATTERN);
    nb::object it =
        iterate(call_method(getattr(self, names::RESULTS_PATTERN), names::finditer, {stripped}));
    while (PyObject* found = PyIter_Next(it.ptr())) {
        nb::object block = nb::steal(found);
        scan::ResultBlock b{span_of(block, "name", at), {}};
        // The tables are searched in the group's text as a separate str, whose positions start at
        // 0. base is where that group starts in the stripped text: with base 120, a match at 5
        // lies at character 125.
        nb::object data = group_of(block, "data");
        nb::object tables = iterate(call_method(data_pattern, names::finditer, {data}));
        const Py_ssize_t base =
            PyLong_AsSsize_t(checked(PyObject_CallMethod(block.ptr(), "start", "s", "data")).ptr());
        while (PyObject* table = PyIter_Next(tables.ptr())) {
            nb::object m = nb::steal(table);
            // The CPT line is optional. match_span is used without span_of's check so that an
            // absent one stays an unfound span instead of raising.
            const auto [cpt_begin, cpt_end] = match_span(m, nb::str("cpt_name"), at, base);
            b.tables.push_back({{cpt_begin, cpt_end},
                                span_of(m, "pile_type", at, base),
                                span_of(m, "pile_group", at, base),
                                span_of(m, "piles", at, base),
                                span_of(m, "columns", at, base),
                                span_of(m, "frame", at, base)});
        }
        if (PyErr_Occurred())
            throw_pending();
        blocks.push_back(std::move(b));
    }
    if (PyErr_Occurred())
        throw_pending();
    return blocks;
}

// Returns a dict with "pile_groups", a list of pile number lists, and "data", which maps each
// block name to its tables. The own scanners and foreign patterns both end in the same ResultBlock
// list, which the second half turns into Python objects.
nb::object tension_results(Call& c) {
    auto [self, as_pandas_arg] = c.args<2>();
    const bool as_pandas = truth(as_pandas_arg);
    nb::object raw = raw_results(self);
    Utf8Text u = utf8_of(raw);
    const Text full = u.text;
    // Owns the joined text when s has to point at a copy, so it must live as long as s and the
    // spans in blocks are in use.
    std::string stripped;
    Text s = full;
    std::vector<scan::ResultBlock> blocks;
    // The three patterns depend on one another's text, so one foreign pattern is enough to leave
    // the scanners for all of them.
    const bool own =
        !foreign_pattern(c, self, names::CALCULATION_PARAMETERS_PATTERN, Pat::TensionParameters)
             .is_valid() &&
        !foreign_pattern(c, self, names::RESULTS_PATTERN, Pat::Results).is_valid() &&
        !foreign_pattern(c, self, names::DATA_PATTERN, Pat::Data).is_valid();
    if (!own) {
        blocks = result_blocks_of(self, raw, u, s);
    } else {
        // The result blocks are searched in the text without its tension parameter blocks. Where
        // no line before the last of them opens a section, that text is searched from the end of
        // the last one in place, without a copy.
        size_t from = 0;
        // Tells the scanner whether the character before from, in the text with the blocks
        // removed, ends a line. The start of the text counts as a line start.
        bool from_line_start = true;
        const std::vector<scan::BlockMatch> removed =
            scan::find_sections(full, tension_block, tension_block);
        if (!removed.empty()) {
            size_t kept = 0;
            // Collects the text before and between the removed blocks. With blocks at 10-30 and
            // 50-80 it takes 0-10 and 30-50 and leaves kept at 80, where the untouched tail
            // begins.
            for (const scan::BlockMatch& b : removed) {
                stripped.append(full.substr(kept, b.begin - kept));
                kept = b.end;
            }
            bool opens = false;
            // A result block has to open with a bracket at the start of a line, and just \n counts
            // as a line end here, as it does for ^ under MULTILINE. Without such a bracket no
            // result block can begin ahead of the tail.
            for (size_t p = 0; p < stripped.size() && !opens; ++p)
                opens = stripped[p] == '[' && (p == 0 || stripped[p - 1] == '\n');
            if (!opens) {
                from = kept;
                // In the stripped text the tail follows the last kept character, so that one
                // decides, not the one before from in the full text.
                from_line_start = stripped.empty() || stripped.back() == '\n';
            } else {
                // A block may begin ahead of the tail and run across a removed part, so the joined
                // copy is searched from its start and the spans refer to it.
                stripped.append(full.substr(kept));
                s = stripped;
            }
        }
        blocks = scan::find_result_blocks(s, is_decimal, from, from_line_start);
    }
    nb::object groups = checked(PyList_New(0));
    nb::object data = checked(PyDict_New());
    nb::object result = checked(PyDict_New());
    // The list and the dict are stored while still empty and filled below; result holds references
    // to the same objects.
    checked_status(PyDict_SetItemString(result.ptr(), "pile_groups", groups.ptr()));
    checked_status(PyDict_SetItemString(result.ptr(), "data", data.ptr()));
    std::vector<Span> columns;
    for (const scan::ResultBlock& block : blocks) {
        nb::object tables = checked(PyDict_New());
        for (const scan::ResultTable& t : block.tables) {
            nb::object piles = checked(PyList_New(0));
            for (const Span& line : scan::split_lines(s, t.piles))
                checked_status(PyList_Append(piles.ptr(), int_of(s, line).ptr()));
            place_pile_group(c, groups, int_of(s, t.pile_group), piles);
            // The vector is shared by successive tables, so the headings of the previous one are
            // dropped first.
            columns.clear();
            scan::split_words(s, t.columns, columns);
            nb::object table = make_table(c, s, columns, t.frame, RowSplit::Words, as_pandas);
            // Without a CPT name the tables go to data[block][pile type]; with one they go a level
            // deeper, to data[block][CPT][pile type].
            nb::object place = tables;
            if (t.cpt_name.found())
                place = call_method(tables, names::setdefault,
                                    {text_of(s, t.cpt_name), checked(PyDict_New())});
            // A list per pile type, because the same type can occur in several tables, for
            // instance for different pile groups; setdefault keeps the list already there.
            nb::object list = call_method(place, names::setdefault,
                                          {text_of(s, t.pile_type), checked(PyList_New(0))});
            call_method(list, names::append, {table});
        }
        // A block without tables gets no entry. A block name that occurs again replaces the
        // earlier entry.
        if (PyDict_GET_SIZE(tables.ptr()) > 0)
            checked_status(PyDict_SetItem(data.ptr(), text_of(s, block.name).ptr(), tables.ptr()));
    }
    return result;
}

// --- the classes ---

constexpr const char* parameters_type = "Dict[str, Union[float, bool]]";
// results_def compares this pointer, not the text, so callers should pass this constant or rely on
// the default.
constexpr const char* results_type = "Dict[str, Union[pd.DataFrame, Dict[str, Any]]]";

// Shared by the working initialiser and the refusing ones, so their Python signatures stay the
// same.
FunctionDef init_def(Impl impl) {
    return {"__init__", impl, {self_(), arg("fod_file", Ann::expr("StringIO"))}};
}
constexpr const char* parameters_doc = "The calculation parameters of the output file, by name.";
constexpr const char* results_doc =
    "\n"
    "        The results of the output file.\n"
    "\n"
    "        :param as_pandas: tables as pandas DataFrames when true, as their to_dict() form "
    "when false\n"
    "        ";

// Takes just the implementation, so the abstract property and its overrides show the same
// signature and doc text.
FunctionDef parameters_def(Impl impl) {
    return {"calculation_parameters", impl, {self_()}, Ann::expr(parameters_type), parameters_doc};
}
// The result annotation names pandas' DataFrame: kept as text, so the module loads whatever
// pandas it finds.
FunctionDef results_def(Impl impl, const char* ret = results_type) {
    // The default annotation is kept as text because it mentions pd.DataFrame. Another one, such
    // as "Dict[str, Any]", is given as an expression; as_pandas defaults to true in either case.
    return {"results",
            impl,
            {self_(), arg("as_pandas", Ann::bool_()).def(true)},
            ret == results_type ? Ann::text_ref(ret) : Ann::expr(ret),
            results_doc};
}

// Works for classes that have already been bound, which fixes the order of the blocks in
// bind_parsers.
nb::object cls_of(Module& m, const char* name) {
    return m.globals()[name];
}

} // namespace

// Bases come before the classes that use them. Each compiled() call also fills the slot that
// foreign_pattern later compares with, so a class attribute set without it would be treated as
// foreign.
void bind_parsers(Module& m) {
    {
        ClassBuilder cls(m, "OutputFileParser", {},
                         "Parser of a brondel output file (.fod): constructing it gives the parser "
                         "of the file's version, model and main calculation type.");
        cls.attr("_VERSION_PATTERN", compiled(m, Pat::Version, version_pattern));
        cls.attr("_MODEL_PATTERN", compiled(m, Pat::Model, model_pattern));
        cls.attr("_CALCULATION_TYPE_PATTERN",
                 compiled(m, Pat::CalculationType, calculation_type_pattern));
        // DOTALL lets the dump span lines. The three header patterns are compiled without it, so
        // their groups do not run past a \n.
        cls.attr("_OUTPUT_PATTERN", compiled(m, Pat::Output, output_pattern, "DOTALL"));
        // In Python, __new__ is a static method that receives the class explicitly, hence the cls_
        // parameter.
        cls.static_method(
            {"__new__", parser_new, {cls_(), arg("fod_file", Ann::expr("StringIO"))}});
        cls.method(init_def(parser_init));
        cls.property({"raw_results",
                      get_raw_results,
                      {self_()},
                      Ann::str(),
                      "The text of the output file's dump block."});
        cls.abstract_property(parameters_def(returns_none));
        cls.abstract_method(results_def(returns_none));
        cls.finish_and_bind();
    }
    {
        // A mixin without a base: it supplies the table pattern and _parse_tables to the
        // version-19 parsers, which take their construction from the other base.
        ClassBuilder cls(m, "_ParserV19");
        cls.attr("_DATAFRAME_PATTERN", compiled(m, Pat::Dataframe, dataframe_pattern, "DOTALL"));
        cls.class_method(
            {"_parse_tables",
             parse_tables,
             {cls_(), arg("string", Ann::str()), arg("as_pandas", Ann::bool_()).def(true)},
             Ann::text_ref(results_type)});
        cls.finish_and_bind();
    }
    nb::object base = cls_of(m, "OutputFileParser");
    nb::object v19 = cls_of(m, "_ParserV19");
    {
        ClassBuilder cls(m, "_PreliminaryBearingParserV17", {base});
        cls.attr("_CALCULATION_PARAMETERS_PATTERN",
                 compiled(m, Pat::BearingParameters, bearing_parameters_pattern, "DOTALL"));
        cls.property(parameters_def(bearing_parameters));
        cls.method(results_def(refuse_results_v17));
        cls.finish_and_bind();
    }
    {
        ClassBuilder cls(m, "_PreliminaryTensionParserV17", {base});
        cls.attr("_CALCULATION_PARAMETERS_PATTERN",
                 compiled(m, Pat::TensionParameters, tension_parameters_pattern, "DOTALL"));
        // MULTILINE makes ^ match at each line start, which the pattern relies on to count whole
        // lines.
        cls.attr("_DATA_PATTERN", compiled(m, Pat::Data, data_pattern, "MULTILINE"));
        // A result block is one or more tables between a title line and its matching end marker. A
        // repeated group keeps just its last repetition, so the individual tables are found by a
        // second search with _DATA_PATTERN over the data group.
        std::string results = "^\\[(?P<name>.+)\\](?:\\r\\n|\\n|\\r)(?P<data>(";
        results += data_pattern;
        results += ")+)^\\[END OF (?P=name)\\]";
        cls.attr("_RESULTS_PATTERN", compiled(m, Pat::Results, results.c_str(), "MULTILINE"));
        cls.property(parameters_def(tension_parameters));
        cls.method(results_def(tension_results, "Dict[str, Any]"));
        cls.finish_and_bind();
    }
    {
        // Construction raises, so the two empty dicts mainly fill in the abstract members of the
        // base class.
        ClassBuilder cls(m, "_VerificationParserV17", {base});
        cls.method(init_def(refuse_verification_v17));
        cls.property(parameters_def(empty_dict));
        cls.method(results_def(empty_dict));
        cls.finish_and_bind();
    }
    {
        ClassBuilder cls(m, "_PreliminaryBearingParserV19", {base, v19});
        cls.method(init_def(refuse_preliminary_bearing_v19));
        cls.property(parameters_def(refuse_parameters_v19));
        cls.method(results_def(v19_results));
        cls.finish_and_bind();
    }
    {
        // Inherits the calculation parameters, with their pattern, and the initialiser from the
        // version-17 parser. The results are read from titled tables instead, so the inherited
        // _DATA_PATTERN and _RESULTS_PATTERN play no part in them.
        ClassBuilder cls(m, "_PreliminaryTensionParserV19",
                         {cls_of(m, "_PreliminaryTensionParserV17"), v19});
        cls.method(results_def(v19_results));
        cls.finish_and_bind();
    }
    {
        // Has no __init__ of its own, so parser_init stores the dump text that both members below
        // read.
        ClassBuilder cls(m, "_VerificationParserV19", {base, v19});
        cls.attr(
            "_CALCULATION_PARAMETERS_PATTERN",
            compiled(m, Pat::VerificationParameters, verification_parameters_pattern, "DOTALL"));
        cls.property(parameters_def(verification_parameters));
        cls.method(results_def(v19_results));
        cls.finish_and_bind();
    }
}

} // namespace tarnel::brondel
