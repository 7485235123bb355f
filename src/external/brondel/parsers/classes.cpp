// OutputFileParser and its subclasses. The patterns are compiled into the class attributes as the
// sections' description; the scanners of scan.h find the same matches.
#include "tables.h"

namespace tarnel::brondel {

namespace {

using scan::Span;
using scan::Text;

Name n_re{"re"};
Name n_compile{"compile"};
Name n_getvalue{"getvalue"};
Name n_raw_results{"_raw_results"};
Name n_parse_tables{"_parse_tables"};
Name n_ParsingError{"ParsingError"};
Name n_OutputFileParser{"OutputFileParser"};
Name n_new{"__new__"};
Name n_setdefault{"setdefault"};
Name n_append{"append"};
Name n_VerificationParserV17{"_VerificationParserV17"};
Name n_PreliminaryBearingParserV17{"_PreliminaryBearingParserV17"};
Name n_PreliminaryTensionParserV17{"_PreliminaryTensionParserV17"};
Name n_VerificationParserV19{"_VerificationParserV19"};
Name n_PreliminaryBearingParserV19{"_PreliminaryBearingParserV19"};
Name n_PreliminaryTensionParserV19{"_PreliminaryTensionParserV19"};

#define LB "(?:\\r\\n|\\n|\\r)"

constexpr const char* version_pattern = "\\[VERSION EXTERNALS\\]" LB "[^=\\r\\n]+\\.(?i:dll)="
                                        "(?P<version>.*)" LB "\\[END OF VERSION EXTERNALS\\]";
constexpr const char* model_pattern = "\\[MODEL\\]" LB "(?P<model_type>\\d) : Model = "
                                      "(?P<model_type_name>.*)" LB "\\[END OF MODEL\\]";
constexpr const char* calculation_type_pattern =
    "\\[CALCULATIONTYPE\\]" LB "\\s+(?P<main_calculation_type>\\d) : Main calculationtype( = )?" LB
    "\\s+(?P<sub_calculation_type>\\d) : Sub calculationtype( = )?" LB
    "\\[END OF CALCULATIONTYPE\\]";
constexpr const char* output_pattern = "\\[END OF INPUT DATA\\]" LB "\\[DUMPFILE( OUTPUT)?\\]" LB
                                       "(?P<data>.*?)" LB "\\[END OF DUMPFILE( OUTPUT)?\\]";
constexpr const char* dataframe_pattern =
    "\\[(?P<name>[^\\r\\n]*?)\\]" LB "\\[TABLE\\]" LB "\\[COLUMN INDICATION\\]" LB
    "(?P<columns>.*?)" LB "\\[END OF COLUMN INDICATION\\]" LB "\\[DATA\\]" LB "(?P<data>.*?)" LB
    "\\[END OF DATA\\]" LB "\\[END OF TABLE\\]" LB "\\[END OF (?P=name)\\](?:\\r\\n|\\n|\\r|\\Z)";
constexpr const char* verification_parameters_pattern =
    "\\[CALCULATION PARAMETERS BEARING PILES EC 7\\]" LB "(?P<data>.*?)" LB
    "\\[END OF CALCULATION PARAMETERS BEARING PILES EC 7\\]";
constexpr const char* bearing_parameters_pattern =
    "\\[CALCULATION PARAMETERS BEARING PILES EC 7 \\]" LB "(?P<data>.*?)" LB
    "\\[END OF CALCULATION PARAMETERS BEARING PILES EC 7\\]";
constexpr const char* tension_parameters_pattern =
    "\\[CALCULATION PARAMETERS TENSION PILES\\]" LB "(?P<data>.*?)" LB
    "\\[END OF CALCULATION PARAMETERS TENSION PILES\\]";
constexpr const char* data_pattern =
    "(^(?P<cpt_name>([^\\r\\n].*))" LB ")?^(?P<pile_type>([^\\r\\n].*))" LB
    "^\\s+PILE GROUP (?P<pile_group>\\d+)" LB "^\\s+\\d+ : Number of piles in group" LB
    "^(?P<piles>(^\\s+\\d+" LB ")*)^\\s+\\d+ : Number of data rows" LB
    "^(?P<columns>([^\\r\\n].*))" LB "(?P<frame>(^([^\\r\\n].*)" LB ")+)^" LB
    "(^(?P<extra_data>([^\\r\\n].*))" LB "^" LB ")?";

#undef LB

constexpr Text verification_block = "CALCULATION PARAMETERS BEARING PILES EC 7";
constexpr Text bearing_block = "CALCULATION PARAMETERS BEARING PILES EC 7 ";
constexpr Text tension_block = "CALCULATION PARAMETERS TENSION PILES";

nb::object compiled(Module& m, const char* pattern, const char* flag = nullptr) {
    nb::object re = m.globals()["re"];
    if (!flag)
        return call(getattr(re, n_compile), {nb::str(pattern)});
    return call(getattr(re, n_compile), {nb::str(pattern), re.attr(flag)});
}

[[noreturn]] void parsing_error(const Call& c, std::string_view message) {
    raise(c.global(n_ParsingError), message);
}

// The UTF-8 of a text that a pattern would search.
Utf8Text utf8_of(nb::handle text) {
    if (!PyUnicode_Check(text.ptr())) {
        if (PyBytes_Check(text.ptr()) || PyByteArray_Check(text.ptr()))
            raise(PyExc_TypeError, "cannot use a string pattern on a bytes-like object");
        raise_format(PyExc_TypeError, "expected string or bytes-like object, got '%.200s'",
                     Py_TYPE(text.ptr())->tp_name);
    }
    return utf8_passing(text);
}

bool is_decimal(char32_t cp) {
    return Py_UNICODE_ISDECIMAL(static_cast<Py_UCS4>(cp));
}

nb::object raw_results(nb::handle self) {
    return getattr(self, n_raw_results);
}

// --- OutputFileParser ---

nb::object bare_instance(nb::handle cls) {
    nb::handle object_type = reinterpret_cast<PyObject*>(&PyBaseObject_Type);
    return call(getattr(object_type, n_new), {cls});
}

nb::object parser_new(Call& c) {
    auto [cls, fod_file] = c.args<2>();
    if (!cls.is(c.global(n_OutputFileParser)))
        return bare_instance(cls);
    nb::object value = call_method(fod_file, n_getvalue);
    const Utf8Text u = utf8_of(value);
    const Text s = u.text;
    const scan::Header h = scan::find_header(s, is_decimal);
    if (!h.version.found())
        parsing_error(c, "Could not extract version number ([VERSION EXTERNALS]) from the output "
                         "file.");
    if (!h.model_type.found())
        parsing_error(c, "Could not extract model-type ([MODEL]) from the output file.");
    if (!h.main_calculation_type.found())
        parsing_error(c, "Could not extract calculation-type ([CALCULATIONTYPE]) from the output "
                         "file.");
    const Text version = h.version.of(s);
    const Text major = version.substr(0, version.find('.'));
    const Text model = h.model_type.of(s);
    const Text main = h.main_calculation_type.of(s);
    Name* chosen = nullptr;
    if (major == "17" || major == "19") {
        const bool v17 = major == "17";
        if (main == "1")
            chosen = v17 ? &n_VerificationParserV17 : &n_VerificationParserV19;
        else if (model == "0")
            chosen = v17 ? &n_PreliminaryBearingParserV17 : &n_PreliminaryBearingParserV19;
        else if (model == "1")
            chosen = v17 ? &n_PreliminaryTensionParserV17 : &n_PreliminaryTensionParserV19;
    }
    if (!chosen) {
        std::string message = "Parser for model type '";
        message.append(model).append(": ").append(h.model_type_name.of(s));
        message.append("' is not (yet) implemented for version ").append(major).append(".");
        parsing_error(c, message);
    }
    return bare_instance(c.global(*chosen));
}

nb::object parser_init(Call& c) {
    auto [self, fod_file] = c.args<2>();
    nb::object value = call_method(fod_file, n_getvalue);
    const Utf8Text u = utf8_of(value);
    const Text s = u.text;
    const Span data = scan::find_dump(s);
    if (!data.found())
        parsing_error(c, "Could not extract output ([DUMPFILE OUTPUT]) from the output file.");
    setattr(self, n_raw_results, text_of(s, data));
    return nb::none();
}

nb::object get_raw_results(Call& c) {
    return raw_results(c.self());
}

nb::object returns_none(Call&) {
    return nb::none();
}

nb::object empty_dict(Call&) {
    return checked(PyDict_New());
}

// --- parameter blocks ---

// The group `data` of a parameter block of the dump data, as lines; `missing` when there is none.
nb::object block_lines(const Call& c, Text block, const char* missing) {
    nb::object raw = raw_results(c.self());
    const Utf8Text u = utf8_of(raw);
    const Text s = u.text;
    const Span data = scan::find_block(s, block, verification_block);
    if (!data.found())
        parsing_error(c, missing);
    nb::object lines = checked(PyList_New(0));
    for (const Span& line : scan::split_lines(s, data))
        checked_status(PyList_Append(lines.ptr(), text_of(s, line).ptr()));
    return lines;
}

nb::object float_of(nb::handle text) {
    return checked(PyFloat_FromString(text.ptr()));
}

nb::object unpacked_split(nb::handle line, const char* separator, nb::object out[2]) {
    nb::object parts = checked(PyUnicode_Split(line.ptr(), nb::str(separator).ptr(), -1));
    unpack(parts, out, 2);
    return parts;
}

nb::object verification_parameters(Call& c) {
    nb::object lines = block_lines(c, verification_block,
                                   "Could not extract calculation parameters ([CALCULATION "
                                   "PARAMETERS BEARING PILES EC 7]) from the output file.");
    nb::object five[5];
    unpack(lines, five, 5);
    nb::object result = checked(PyDict_New());
    for (int k = 0; k < 5; ++k) {
        nb::object pair[2];
        unpacked_split(five[k], " = ", pair);
        nb::object value =
            k < 4 ? float_of(pair[1])
                  : nb::bool_(PyUnicode_CompareWithASCIIString(pair[1].ptr(), "1") == 0);
        checked_status(PyDict_SetItem(result.ptr(), pair[0].ptr(), value.ptr()));
    }
    return result;
}

nb::object bearing_parameters(Call& c) {
    nb::object lines = block_lines(c, bearing_block,
                                   "Could not extract calculation parameters ([CALCULATION "
                                   "PARAMETERS BEARING PILES EC 7 ]) from the output file.");
    nb::object five[5];
    unpack(lines, five, 5);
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

nb::object tension_parameters_of(const Call& c, Text s) {
    const Span data = scan::find_block(s, tension_block, tension_block);
    if (!data.found())
        parsing_error(c, "Could not extract calculation parameters ([CALCULATION PARAMETERS "
                         "TENSION PILES]) from the output file.");
    nb::object result = checked(PyDict_New());
    for (const Span& line : scan::split_lines(s, data)) {
        nb::object pair[2];
        unpacked_split(text_of(s, line), " : ", pair);
        nb::object value = float_of(pair[0]);
        checked_status(PyDict_SetItem(result.ptr(), pair[1].ptr(), value.ptr()));
    }
    return result;
}

nb::object tension_parameters(Call& c) {
    nb::object raw = raw_results(c.self());
    return tension_parameters_of(c, utf8_of(raw).text);
}

// --- tables ---

std::vector<Span> lines_of(Text s, Span span) {
    return scan::split_lines(s, span);
}

nb::object parse_tables_of(const Call& c, Text s, bool as_pandas) {
    nb::object result = checked(PyDict_New());
    for (const scan::Table& t : scan::find_tables(s)) {
        nb::object table =
            make_table(c, s, lines_of(s, t.columns), t.data, RowSplit::Shlex, as_pandas);
        checked_status(PyDict_SetItem(result.ptr(), text_of(s, t.name).ptr(), table.ptr()));
    }
    return result;
}

nb::object parse_tables(Call& c) {
    auto [cls, string, as_pandas] = c.args<3>();
    return parse_tables_of(c, utf8_of(string).text, truth(as_pandas));
}

nb::object v19_results(Call& c) {
    auto [self, as_pandas] = c.args<2>();
    return call_method(self, n_parse_tables, {raw_results(self), as_pandas});
}

nb::object refuse_preliminary_bearing_v19(Call& c) {
    parsing_error(c, "Parser for model type 'Bearing Piles', calculation type 'Preliminary Design' "
                     "is not (yet)implemented for version v19.");
}

nb::object refuse_parameters_v19(Call& c) {
    parsing_error(c, "'calculation_parameters' for parser of model type 'Bearing Piles', "
                     "calculation type 'Preliminary Design' is not (yet) implemented for version "
                     "v19.");
}

nb::object refuse_results_v17(Call& c) {
    parsing_error(c, "'results' for parser of model type 'Bearing Piles', calculation type "
                     "'Preliminary Design'is not (yet) implemented for version v17.");
}

nb::object refuse_verification_v17(Call& c) {
    parsing_error(c, "Parser for calculation type 'Verification' is not (yet) implemented for "
                     "version v17.");
}

// --- version-17 tension results ---

nb::object int_of(Text s, Span span) {
    nb::object text = text_of(s, span);
    return checked(PyLong_FromUnicodeObject(text.ptr(), 10));
}

void place_pile_group(const Call& c, nb::handle groups, nb::handle number, nb::handle piles) {
    int overflow = 0;
    const long long n = PyLong_AsLongLongAndOverflow(number.ptr(), &overflow);
    if (overflow || n < 1 || n > 10000) {
        std::string message = "Pile group number " + to_string(number);
        parsing_error(c, message + " is out of range (1-10000)");
    }
    while (PyList_GET_SIZE(groups.ptr()) < n) {
        nb::object empty = checked(PyList_New(0));
        checked_status(PyList_Append(groups.ptr(), empty.ptr()));
    }
    checked_status(PyList_SetItem(groups.ptr(), static_cast<Py_ssize_t>(n - 1),
                                  nb::object(nb::borrow(piles)).release().ptr()));
}

nb::object tension_results(Call& c) {
    auto [self, as_pandas_arg] = c.args<2>();
    const bool as_pandas = truth(as_pandas_arg);
    nb::object raw = raw_results(self);
    const Utf8Text u = utf8_of(raw);
    const Text full = u.text;
    // The result blocks are searched in the text without its tension parameter blocks. Where no
    // line before the last of them opens a section, that text is searched from the end of the
    // last one in place, without a copy.
    std::string stripped;
    Text s = full;
    size_t from = 0;
    bool from_line_start = true;
    const std::vector<scan::Block> removed = scan::find_blocks(full, tension_block, tension_block);
    if (!removed.empty()) {
        size_t kept = 0;
        for (const scan::Block& b : removed) {
            stripped.append(full.substr(kept, b.begin - kept));
            kept = b.end;
        }
        bool opens = false;
        for (size_t p = 0; p < stripped.size() && !opens; ++p)
            opens = stripped[p] == '[' && (p == 0 || stripped[p - 1] == '\n');
        if (!opens) {
            from = kept;
            from_line_start = stripped.empty() || stripped.back() == '\n';
        } else {
            stripped.append(full.substr(kept));
            s = stripped;
        }
    }
    nb::object groups = checked(PyList_New(0));
    nb::object data = checked(PyDict_New());
    nb::object result = checked(PyDict_New());
    checked_status(PyDict_SetItemString(result.ptr(), "pile_groups", groups.ptr()));
    checked_status(PyDict_SetItemString(result.ptr(), "data", data.ptr()));
    std::vector<Span> columns;
    for (const scan::ResultBlock& block :
         scan::find_result_blocks(s, is_decimal, from, from_line_start)) {
        nb::object tables = checked(PyDict_New());
        for (const scan::ResultTable& t : block.tables) {
            nb::object piles = checked(PyList_New(0));
            for (const Span& line : scan::split_lines(s, t.piles))
                checked_status(PyList_Append(piles.ptr(), int_of(s, line).ptr()));
            place_pile_group(c, groups, int_of(s, t.pile_group), piles);
            columns.clear();
            scan::split_words(s, t.columns, columns);
            nb::object table = make_table(c, s, columns, t.frame, RowSplit::Words, as_pandas);
            nb::object place = tables;
            if (t.cpt_name.found())
                place = call_method(tables, n_setdefault,
                                    {text_of(s, t.cpt_name), checked(PyDict_New())});
            nb::object list =
                call_method(place, n_setdefault, {text_of(s, t.pile_type), checked(PyList_New(0))});
            call_method(list, n_append, {table});
        }
        if (PyDict_GET_SIZE(tables.ptr()) > 0)
            checked_status(PyDict_SetItem(data.ptr(), text_of(s, block.name).ptr(), tables.ptr()));
    }
    return result;
}

// --- the classes ---

constexpr const char* parameters_type = "Dict[str, Union[float, bool]]";
constexpr const char* results_type = "Dict[str, Union[pd.DataFrame, Dict[str, Any]]]";

FunctionDef init_def(Impl impl) {
    return {"__init__", impl, {self_(), arg("fod_file", Ann::expr("StringIO"))}};
}
FunctionDef parameters_def(Impl impl) {
    return {"calculation_parameters", impl, {self_()}, Ann::expr(parameters_type)};
}
// The result annotation names pandas' DataFrame: kept as text, so the module loads whatever
// pandas it finds.
FunctionDef results_def(Impl impl, const char* ret = results_type) {
    return {"results",
            impl,
            {self_(), arg("as_pandas", Ann::bool_()).def(true)},
            ret == results_type ? Ann::text_ref(ret) : Ann::expr(ret)};
}

nb::object cls_of(Module& m, const char* name) {
    return m.globals()[name];
}

} // namespace

void bind_parsers(Module& m) {
    {
        ClassBuilder cls(m, "OutputFileParser");
        cls.attr("_VERSION_PATTERN", compiled(m, version_pattern));
        cls.attr("_MODEL_PATTERN", compiled(m, model_pattern));
        cls.attr("_CALCULATION_TYPE_PATTERN", compiled(m, calculation_type_pattern));
        cls.attr("_OUTPUT_PATTERN", compiled(m, output_pattern, "DOTALL"));
        cls.static_method(
            {"__new__", parser_new, {cls_(), arg("fod_file", Ann::expr("StringIO"))}});
        cls.method(init_def(parser_init));
        cls.property({"raw_results", get_raw_results, {self_()}, Ann::str()});
        cls.abstract_property(parameters_def(returns_none));
        cls.abstract_method(results_def(returns_none));
        cls.finish_and_bind();
    }
    {
        ClassBuilder cls(m, "_ParserV19");
        cls.attr("_DATAFRAME_PATTERN", compiled(m, dataframe_pattern, "DOTALL"));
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
                 compiled(m, bearing_parameters_pattern, "DOTALL"));
        cls.property(parameters_def(bearing_parameters));
        cls.method(results_def(refuse_results_v17));
        cls.finish_and_bind();
    }
    {
        ClassBuilder cls(m, "_PreliminaryTensionParserV17", {base});
        cls.attr("_CALCULATION_PARAMETERS_PATTERN",
                 compiled(m, tension_parameters_pattern, "DOTALL"));
        cls.attr("_DATA_PATTERN", compiled(m, data_pattern, "MULTILINE"));
        const std::string results = std::string("^\\[(?P<name>.+)\\](?:\\r\\n|\\n|\\r)(?P<data>(") +
                                    data_pattern + ")+)^\\[END OF (?P=name)\\]";
        cls.attr("_RESULTS_PATTERN", compiled(m, results.c_str(), "MULTILINE"));
        cls.property(parameters_def(tension_parameters));
        cls.method(results_def(tension_results, "Dict[str, Any]"));
        cls.finish_and_bind();
    }
    {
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
        ClassBuilder cls(m, "_PreliminaryTensionParserV19",
                         {cls_of(m, "_PreliminaryTensionParserV17"), v19});
        cls.method(results_def(v19_results));
        cls.finish_and_bind();
    }
    {
        ClassBuilder cls(m, "_VerificationParserV19", {base, v19});
        cls.attr("_CALCULATION_PARAMETERS_PATTERN",
                 compiled(m, verification_parameters_pattern, "DOTALL"));
        cls.property(parameters_def(verification_parameters));
        cls.method(results_def(v19_results));
        cls.finish_and_bind();
    }
}

} // namespace tarnel::brondel
