// MelvarAnalysis: the melvar analysis on a worker, with its options CalcSetting and ResultType.
#include "model.h"

#include "analysis/analysis.h"
#include "xml/reader.h"
#include "json/json.h"

#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace tarnel::melvar_model {

namespace names {
// Class names and attribute names as Python sees them. The three exported under ResultType,
// ExecutionError and LicenseError are matched by spelling, so renaming one here without its
// counterpart breaks the lookup.
inline Name File{"File"};
inline Name ResultType{"ResultType"};
inline Name ExecutionError{"ExecutionError"};
inline Name LicenseError{"LicenseError"};
inline Name open_binary{"open_binary"};
inline Name close{"close"};
inline Name write{"write"};
inline Name value{"value"};
inline Name input_file{"input_file"};
inline Name xml_def_file{"xml_def_file"};
inline Name melvar_model{"melvar_model"};
inline Name calculation_setting{"calculation_setting"};
inline Name xml_doc_name{"xml_doc_name"};
inline Name _result_type{"_result_type"};
inline Name _output_document{"_output_document"};
// Looked up on self in write_members. The melvar_analysis table has no member of this name, so the
// lookup relies on inheritance, as it does for _get_result.
inline Name _write_file_content_to_file{"_write_file_content_to_file"};
inline Name base64_encoding{"base64_encoding"};
inline Name _get_result{"_get_result"};
inline Name as_file{"as_file"};
inline Name MODEL{"MODEL"};
inline Name ENGINEERING_REPORT{"ENGINEERING_REPORT"};
} // namespace names

namespace {

using analysis::MessageRow;

// Enumerations ---------------------------------------------------------------------------------

struct TextMember {
    // The attribute of the Python enumeration, as in CalcSetting.LIN.
    const char* name;
    // The text held by the enumeration member, and what write_members puts in the job.
    const char* value;
    // Used for the class documentation alone; changing it does not alter a job.
    const char* meaning;
};

// The value of the chosen row goes into the job as "calculation_setting", so the second column is
// part of the job format, while the third is free text.
constexpr TextMember calc_settings[] = {
    {"NONE", "NONE", "without any recalculations"},
    {"NOC", "NOC", "No calculation"},
    {"LIN", "LIN", "Linear calculation (Delete all calculated results when exists)"},
    {"NEL", "NEL", "Nonlinear calculation"},
    {"EIG", "EIG", "Eigen frequencies calculation"},
    {"STB", "STB", "Stability calculation"},
    {"INF", "INF", "Influence lines calculation"},
    {"MOB", "MOB", "Mobile loads calculation"},
    {"TDA", "TDA", "TDA calculation"},
    {"SLN", "SLN", "Soilin calculation"},
    {"PHA", "PHA", "Phases calculation"},
    {"NPH", "NPH", "Nonlinear phases"},
    {"CSS", "CSS", "Recalculation of cross sections"},
    {"NST", "NST", "Nonlinear stability"},
    {"TID", "TID", "Test of input data - solver link only"},
};

// NONE is the row whose name and value differ: a job made with ResultType.NONE carries
// "result_type": "XML".
constexpr TextMember result_types[] = {
    {"NONE", "XML", "nothing besides the output XML"},
    {"MODEL", "MODEL", "the updated melvar model (.esa) after calculation"},
    {"ENGINEERING_REPORT", "ENGINEERING_REPORT",
     "the engineering report named by `output_document`"},
};

// "<title>\n\n    - NAME: meaning\n ...    "
std::string member_list(const char* title, std::span<const TextMember> members) {
    // For result_types the text starts with " Enumeration of result types:", a blank line, then "
    // - NONE: nothing besides the output XML". The closing four spaces stand where the indented
    // closing quotes of a Python docstring would be.
    std::string doc = std::string(" ") + title + "\n\n";
    for (const TextMember& member : members)
        doc += std::string("    - ") + member.name + ": " + member.meaning + "\n";
    return doc + "    ";
}

// Builds a Python enumeration from a table and binds it in the module under `name`. Members keep
// the order of the table, and their values are Python strings.
void bind_text_enum(Module& m, const char* name, const char* title,
                    std::span<const TextMember> members) {
    EnumSpec definition{name, {}};
    for (const TextMember& member : members)
        definition.members.emplace_back(member.name, nb::str(member.value));
    // definition.doc is a bare pointer into this string, so the string has to live until make_enum
    // returns; a temporary in its place would leave the pointer dangling.
    const std::string doc = member_list(title, members);
    definition.doc = doc.c_str();
    m.bind(name, make_enum(m, definition));
}

// The constructor --------------------------------------------------------------------------------

// self, input_file, xml_def_file, melvar_model, calculation_setting, xml_doc_name, result_type,
// output_document
constexpr size_t result_type_index = 6, output_document_index = 7;

// Refuses an engineering report without a document name, raising ValueError for None and for "".
// With another result type the document is not looked at. The indexes count self as 0, which puts
// result_type at 6 and output_document at 7; they must follow when the constructor's parameters
// are reordered.
nb::object check_report(Call& c) {
    if (!eq(c[result_type_index], getattr(c.global(names::ResultType), names::ENGINEERING_REPORT)))
        return nb::none();
    nb::handle document = c[output_document_index];
    // None is tested first because PyUnicode_GET_LENGTH may only be applied to a str object. A
    // name made of blanks has a length above zero and passes.
    if (document.is_none() || PyUnicode_GET_LENGTH(document.ptr()) == 0)
        raise(nb::handle(PyExc_ValueError), "Engineering Report is selected as result type, but "
                                            "no output document is specified.");
    return nb::none();
}

// The steps run in order: the base constructor with 'melvar' and 2, then check_report, then the
// stores. A refused report therefore raises before an input is stored. The last two arguments are
// keyword-only and are kept under underscored names, which write_members reads back.
constexpr Constructor analysis_init{
    .params = {self_(), arg("input_file", Ann::expr("Union[BytesIO, File]")),
               arg("xml_def_file", Ann::expr("Union[BytesIO, File]")),
               arg("melvar_model", Ann::expr("Union[BytesIO, File]")),
               arg("calculation_setting", Ann::expr("CalcSetting")).def_expr("CalcSetting.LIN"),
               arg("xml_doc_name", Ann::str()).def("output"),
               kwonly("result_type", Ann::expr("ResultType")).def_expr("ResultType.MODEL"),
               kwonly("output_document", Ann::str()).def("")},
    .steps = {{.kind = Step::Kind::Base,
               .base_arguments = {{nullptr, constant("'melvar'")}, {nullptr, constant("2")}}},
              hook(check_report),
              store("input_file", value_of("input_file")),
              store("xml_def_file", value_of("xml_def_file")),
              store("melvar_model", value_of("melvar_model")),
              store("calculation_setting", value_of("calculation_setting")),
              store("xml_doc_name", value_of("xml_doc_name")),
              store("_result_type", value_of("result_type")),
              store("_output_document", value_of("output_document"))},
    .ret = Ann::unannotated(),
    .doc = "\n        :param input_file: MELVAR input XML file.\n"
           "        :param xml_def_file: MELVAR input .def file.\n"
           "        :param melvar_model: MELVAR .esa model.\n"
           "        :param calculation_setting: Available calculation settings according to the "
           "documentation of ESA_XML.exe:\n\n"
           "            - NONE: without any recalculations\n"
           "            - NOC: No calculation\n"
           "            - LIN: Linear calculation (Delete all calculated results when exists)\n"
           "            - NEL: Nonlinear calculation\n"
           "            - EIG: Eigen frequencies calculation\n"
           "            - STB: Stability calculation\n"
           "            - INF: Influence lines calculation\n"
           "            - MOB: Mobile loads calculation\n"
           "            - TDA: TDA calculation\n"
           "            - SLN: Soilin calculation\n"
           "            - PHA: Phases calculation\n"
           "            - NPH: Nonlinear phases\n"
           "            - CSS: Recalculation of cross sections\n"
           "            - NST: Nonlinear stability\n"
           "            - TID: Test of input data - solver link only\n\n"
           "        :param xml_doc_name: Name of XML IO document for export.\n"
           "        :param result_type: The extra result wanted besides the output XML: the "
           "updated .esa model (MODEL),\n"
           "            an engineering report (ENGINEERING_REPORT) or nothing (NONE).\n"
           "        :param output_document: Name of the report to return; must match the name "
           "of a report defined in the\n"
           "            .esa model.\n        ",
};

// The def name -----------------------------------------------------------------------------------

// The uri of the last def element of melvar's namespace to end; an element without one gives
// None. Nested def elements end innermost first.
struct DefSearch final : xml::Handler {
    // Compared with the whole element name, so a def element of another namespace is not taken.
    std::string tag = std::string(output_namespace) + "}def";
    // One entry for each def element started and not yet ended, innermost last; an empty optional
    // marks one without a uri attribute.
    std::vector<std::optional<std::string>> open;
    // Separates a document with no def element from one whose def has no uri, since `uri` is empty
    // in both cases.
    bool found = false;
    std::optional<std::string> uri;

    bool start(const char* name, const xml::Attributes& attributes) override {
        if (tag == name) {
            const char* value = attributes.find("uri");
            open.push_back(value ? std::optional<std::string>(value) : std::nullopt);
        }
        return true;
    }
    // Each def that ends overwrites the previous result. For <def uri="a"><def uri="b"/></def> the
    // inner one sets "b" first and the outer one then sets "a", which stays. With siblings, the
    // later one wins.
    bool end(const char* name) override {
        if (tag == name) {
            found = true;
            // The top entry belongs to the element now ending, because start pushed one for each
            // def and XML elements nest properly. It is moved out before pop_back destroys it.
            uri = std::move(open.back());
            open.pop_back();
        }
        return true;
    }
};

// Reads the whole stream from its beginning, whatever its position, and then puts the position
// back, so the stream must be seekable. Gives "" when there is no def element, None when the last
// one to end has no uri, and otherwise the uri.
nb::object def_name(const Call& c, nb::handle stream) {
    nb::object position = call_method(stream, names::tell);
    call_method(stream, names::seek, {nb::int_(0)});
    DefSearch search;
    // Passes ElementTree's ParseError as the exception class for the reader to use, so Python
    // callers meet a familiar type.
    xml::read(stream, search, getattr(c.state().object(Kept::ElementTree), names::ParseError));
    // The same stream is read again when write_members sends its content, so it is handed back at
    // the position the caller left it.
    call_method(stream, names::seek, {position});
    if (!search.found)
        return nb::str("");
    if (!search.uri)
        return nb::none();
    return make_str(*search.uri);
}

// Registered as a static method, so the single argument is the stream and there is no self.
nb::object get_xml_def_name(Call& c) {
    auto [input_file] = c.args<1>();
    return def_name(c, input_file);
}

// The job content -------------------------------------------------------------------------------

void write(nb::handle w, nb::handle text) {
    call_method(w, names::write, {text});
}
// Makes a Python string of the text and passes it to the overload above, so the writer `w` only
// receives str objects.
void write(nb::handle w, std::string_view text) {
    write(w, make_str(text));
}

// The standard JSON encoding of `value`.
std::string dumps(nb::handle value) {
    // The result is a complete JSON value, with the quotes included for a string: LIN becomes
    // "LIN" and an empty text becomes "". Callers add no quotes of their own.
    std::string out;
    json::write(value, out);
    return out;
}

// The three input streams; those opened from Files are closed in order, input first.
struct Inputs {
    // Order matters: input XML, definition file, model. write_members pairs each index with the
    // file entry it writes.
    nb::object streams[3];
    // True only for a stream this code opened from a File. A BytesIO given by the user stays
    // unmarked and is left open for its owner.
    bool opened[3] = {false, false, false};

    void close() {
        for (size_t i = 0; i < 3; ++i)
            if (opened[i]) {
                // Cleared before the call, so a stream whose close raises is not closed a second
                // time.
                opened[i] = false;
                call_method(streams[i], names::close);
            }
    }
};

// Writes a run of JSON object members without the surrounding braces and without a comma at either
// end; the caller's text has to supply those. The three files come first, then the settings.
void write_members(const Call& c, nb::handle self, nb::handle w, const Inputs& inputs) {
    // Has to come before the contents are written, because the second file entry is named after
    // the uri found in the first stream.
    nb::object name = def_name(c, inputs.streams[0]);
    std::string def_file;
    // With None the name stays empty, so a def without a uri and a document without a def both
    // send "filename": "".
    if (!name.is_none()) {
        Py_ssize_t size = 0;
        const char* data = PyUnicode_AsUTF8AndSize(name.ptr(), &size);
        // A null result means Python has already set an exception, for instance for a lone
        // surrogate that UTF-8 cannot hold; that exception is passed on.
        if (!data)
            throw_pending();
        // The name comes from the user's XML and lands inside a JSON string, so a quote in it must
        // be escaped: a"b is written as a\"b. The surrounding quotes come from the entry's head.
        json::write_escaped({data, size_t(size)}, def_file);
    }
    // Each head ends inside the open "body" string; the loop below adds the content and then
    // closes both string and object. The XML and model names are fixed, and only the definition
    // file takes its name from the input.
    const std::string heads[3] = {
        "{\"filename\": \"melvar_input.xml\", \"type\": \"xml\", \"body\": \"",
        "{\"filename\": \"" + def_file + "\", \"type\": \"def\", \"body\": \"",
        "{\"filename\": \"melvar_model.esa\", \"type\": \"esa\", \"body\": \"",
    };
    write(w, "\"files\": [");
    for (size_t i = 0; i < 3; ++i) {
        write(w, i == 0 ? heads[i] : ", " + heads[i]);
        // The content goes straight to the writer inside the open JSON string, so a file is not
        // first gathered in a string here. Base64 has no quotes, backslashes or control
        // characters, which is why it needs no escaping; without base64_encoding the JSON could
        // break.
        call_method_kw(self, names::_write_file_content_to_file, {w, inputs.streams[i]},
                       {{names::base64_encoding, nb::bool_(true)}});
        write(w, "\"}");
    }
    write(w, "]");

    nb::handle result_types = c.global(names::ResultType);
    nb::object result_type = getattr(self, names::_result_type);
    // MODEL gives esa, ENGINEERING_REPORT gives pdf, and anything else, NONE included, gives xml.
    // A new result type falls into the xml case until it gets a branch here. Each text starts with
    // its own comma.
    const char* extension = eq(result_type, getattr(result_types, names::MODEL))
                                ? ", \"result_extension\": \"esa\""
                            : eq(result_type, getattr(result_types, names::ENGINEERING_REPORT))
                                ? ", \"result_extension\": \"pdf\""
                                : ", \"result_extension\": \"xml\"";
    // The member's value is encoded, not the member itself, giving for the default ,
    // "calculation_setting": "LIN".
    write(w, ", \"calculation_setting\": " +
                 dumps(getattr(getattr(self, names::calculation_setting), names::value)));
    write(w, ", \"xml_doc_name\": " + dumps(getattr(self, names::xml_doc_name)));
    write(w, ", \"result_type\": " + dumps(getattr(result_type, names::value)));
    write(w, extension);
    write(w, ", \"output_document\": " + dumps(getattr(self, names::_output_document)));
}

// Works in three stages: test the types of the inputs, open those given as File, then write. The
// attributes are read at the time of the call, so an input replaced on the object after
// construction is the one sent.
nb::object write_job_content(Call& c) {
    auto [self, w] = c.args<2>();
    nb::handle file = c.global(names::File), bytes_io = c.state().object(Kept::BytesIO);
    nb::object inputs[3] = {getattr(self, names::input_file), getattr(self, names::xml_def_file),
                            getattr(self, names::melvar_model)};
    // Every input is tested before any is opened: a bad one leaves nothing open.
    bool is_file[3];
    for (size_t i = 0; i < 3; ++i) {
        // The answer is kept because the opening loop needs it again: a File is opened, while a
        // BytesIO is used as it stands.
        is_file[i] = is_instance(inputs[i], file);
        if (!is_file[i] && !is_instance(inputs[i], bytes_io))
            raise(nb::handle(PyExc_NotImplementedError));
    }
    Inputs streams;
    try {
        for (size_t i = 0; i < 3; ++i) {
            if (is_file[i]) {
                streams.streams[i] = call_method(inputs[i], names::open_binary);
                // Set only after open_binary has returned. If the second input fails to open,
                // close() then closes the first and does not touch the other two.
                streams.opened[i] = true;
            } else {
                streams.streams[i] = inputs[i];
            }
        }
        write_members(c, self, w, streams);
    } catch (...) {
        // A failing close goes on in place of the first failure, as in a finally clause.
        streams.close();
        // Reached when the closes succeeded; the original exception goes on unchanged.
        throw;
    }
    // Stands outside the try, so an exception from a close here goes to the caller without
    // entering the catch block and starting another round of closing.
    streams.close();
    return nb::none();
}

// Worker messages and results -------------------------------------------------------------------

constexpr const char* running = "Error running MELVAR analysis";
// Pairs a worker message with the exception class and the text to raise. Only status 6 leads to
// LicenseError; statuses 2 and 3 share the general text.
constexpr MessageRow exit_statuses[] = {
    {"Melvar execution error: exit status 1", names::ExecutionError,
     "Error running MELVAR analysis, unable to initialize MFC"},
    {"Melvar execution error: exit status 2", names::ExecutionError, running},
    {"Melvar execution error: exit status 3", names::ExecutionError, running},
    {"Melvar execution error: exit status 4", names::ExecutionError,
     "Error running MELVAR analysis, cannot open project file"},
    {"Melvar execution error: exit status 5", names::ExecutionError,
     "Error running MELVAR analysis, cannot perform calculation with current settings and input"},
    {"Melvar execution error: exit status 6", names::LicenseError,
     "Error running MELVAR analysis, no license available"},
    {"Melvar execution error: exit status 7", names::ExecutionError,
     "Error running MELVAR analysis, cannot update the project file with the given input XML "
     "file"},
    {"Melvar execution error: exit status 8", names::ExecutionError,
     "Error running MELVAR analysis, cannot generate exports"},
    {"Melvar execution error: exit status 9", names::ExecutionError,
     "Error running MELVAR analysis, cannot create output XML file"},
};

// raise_mapped does the raising from the table; None is returned only when it comes back without
// having raised.
nb::object handle_execution_error(Call& c) {
    auto [self, message] = c.args<2>();
    analysis::raise_mapped(c, message, exit_statuses);
    return nb::none();
}

// One body for the three result getters. The key is a template argument, so each instantiation is
// a plain function that fits Member::impl, and as_file is passed on by keyword to _get_result.
template <const char* key> nb::object result_getter(Call& c) {
    auto [self, as_file] = c.args<2>();
    return call_method_kw(self, names::_get_result, {nb::str(key)}, {{names::as_file, as_file}});
}
// Named arrays with static storage, because a string literal cannot itself be a template argument.
// The text is the key under which _get_result is asked for the result.
constexpr char output_xml[] = "output_xml";
constexpr char esa_model[] = "esa_model";
constexpr char engineering_report[] = "engineering_report";

// Shared by the three getters, so their default stays the same: False, documented as giving a
// BytesIO.
constexpr Param as_file = arg("as_file", Ann::bool_()).def(false);
constexpr Ann output = Ann::expr("Optional[Union[BytesIO, File]]");

// The three getters differ only in their key and documentation. get_xml_def_name needs no
// instance, so a definition name can be looked up before an analysis is constructed.
constexpr RecordTable melvar_analysis{
    .name = "MelvarAnalysis",
    .bases = {"ExternalProgram"},
    .doc = " Performs an analysis with MELVAR on a worker.\n\n"
           "    Start the analysis with `execute` and an appropriate time-out in seconds; the "
           "output file is\n"
           "    then given by `get_xml_output_file`.\n\n"
           "    Exceptions which can be raised during calculation:\n\n"
           "        - :class:`tarnel.errors.LicenseError`: no license available\n"
           "        - :class:`tarnel.errors.ExecutionError`: generic error. Error message "
           "provides more information\n    ",
    .init = &analysis_init,
    .members =
        {{.kind = Member::Kind::Method,
          .name = "_write_job_content",
          .impl = write_job_content,
          .params = {self_(), arg("w", Ann::expr("TextIO"))},
          .ret = Ann::returns_none()},
         {.kind = Member::Kind::Method,
          .name = "_handle_execution_error",
          .impl = handle_execution_error,
          .params = {self_(), arg("message", Ann::str())},
          .ret = Ann::returns_none()},
         {.kind = Member::Kind::Method,
          .name = "get_xml_output_file",
          .impl = result_getter<output_xml>,
          .params = {self_(), as_file},
          .ret = output,
          .doc = " Returns the output XML file generated by MELVAR. Call `execute` first.\n\n"
                 "        :param as_file: Return as BytesIO (default) or File\n        "},
         {.kind = Member::Kind::Method,
          .name = "get_updated_esa_model",
          .impl = result_getter<esa_model>,
          .params = {self_(), as_file},
          .ret = output,
          .doc = " Returns the updated .esa model, which holds the data that was read into "
                 "the model while\n"
                 "        ESA_XML.exe was called. Only present when the analysis was made with "
                 "ResultType.MODEL.\n\n"
                 "        :param as_file: Return as BytesIO (default) or File\n        "},
         {.kind = Member::Kind::Method,
          .name = "get_engineering_report",
          .impl = result_getter<engineering_report>,
          .params = {self_(), as_file},
          .ret = output,
          .doc = " Returns the engineering report (.pdf). Only present when the analysis was "
                 "made with\n"
                 "        ResultType.ENGINEERING_REPORT.\n\n"
                 "        :param as_file: Return as BytesIO (default) or File\n        "},
         {.kind = Member::Kind::StaticMethod,
          .name = "get_xml_def_name",
          .impl = get_xml_def_name,
          .params = {arg("input_file", Ann::expr("BinaryIO"))},
          .ret = Ann::str(),
          .doc = " The name of the definition file (.def) that an input XML refers to. "}},
};

} // namespace

// The enumerations are bound before the class because its constructor's defaults are the
// expressions CalcSetting.LIN and ResultType.MODEL, which need both names to exist.
void bind_analysis(Module& m) {
    bind_text_enum(m, "CalcSetting", "Enumeration of calculation settings:", calc_settings);
    bind_text_enum(m, "ResultType", "Enumeration of result types:", result_types);
    make_record(m, melvar_analysis);
}

} // namespace tarnel::melvar_model
