// DrumletAnalysis, CaldrineAnalysis, WandrelAnalysis, MerrowinAnalysis, BrondelAnalysis and
// SedronaAnalysis: one input file as base64 under "body", one output file back.
#include "analysis.h"

namespace tarnel::analysis {

namespace {

// The row behind the running method, taken from the native pointer that bind_single_file_analysis
// registers with it. A method that calls this must be registered with that pointer.
const SingleFileProgram& spec_of(const Call& c) {
    return *static_cast<const SingleFileProgram*>(c.native());
}

nb::object init(Call& c) {
    auto [self, input_file] = c.args<2>();
    setattr(self, names::input_file, input_file);
    // The base initialiser is fetched from the class, not from the instance, so `self` has to be
    // passed explicitly.
    nb::object base_init = getattr(c.global(names::ExternalProgram), names::init);
    call_kw(base_init, {self, nb::str(spec_of(c).queue)}, {{names::version, nb::int_(1)}});
    return nb::none();
}

// The StreamedRendal variant of init: the base initialiser runs before input_file is stored, so
// when it raises the instance gets no input_file from here, and a value it stored under that name
// would be replaced.
nb::object init_base_first(Call& c) {
    auto [self, input_file] = c.args<2>();
    nb::object base_init = getattr(c.global(names::ExternalProgram), names::init);
    call_kw(base_init, {self, nb::str(spec_of(c).queue)}, {{names::version, nb::int_(1)}});
    setattr(self, names::input_file, input_file);
    return nb::none();
}

// Holds the whole input and its base64 text in memory at once; the two writers below hand the text
// to `w` instead.
nb::object generate_job_content(Call& c) {
    auto [self] = c.args<1>();
    nb::bytes data = input_bytes(c, getattr(self, names::input_file));
    return call_kw(c.global(names::JobContent), {}, {{names::body, base64_text(data)}});
}

nb::object write_job_content(Call& c) {
    auto [self, w] = c.args<2>();
    nb::object stream = call_method(getattr(self, names::input_file), names::open_binary);
    return with_context(stream, [&](nb::handle source) {
        // The key and both quotes are written by hand around the encoded data, giving "body":
        // "..." without braces. Base64 text holds no quote or backslash, so it needs no escaping
        // inside the string.
        call_method(w, names::write, {nb::str("\"body\": \"")});
        call_method_kw(self, names::write_file_content, {w, source},
                       {{names::base64_encoding, nb::bool_(true)}});
        call_method(w, names::write, {nb::str("\"")});
        return nb::none();
    });
}

// A File is read through a new binary stream, a BytesIO as it is; the stream opened here is closed
// afterwards, also when writing fails, unless it is itself a BytesIO.
nb::object write_streamed_job_content(Call& c) {
    auto [self, w] = c.args<2>();
    nb::object input = getattr(self, names::input_file);
    nb::object source;
    // The input's type is settled before the first write, so an unsupported input raises with
    // nothing written to `w`.
    if (is_instance(input, c.global(names::File)))
        source = call_method(input, names::open_binary);
    else if (is_instance(input, c.global(names::BytesIO)))
        source = input;
    else
        raise(PyExc_NotImplementedError);
    // For a BytesIO input, `source` is the caller's own object, so this is false and the buffer
    // stays open for them.
    const bool owned = !is_instance(source, c.global(names::BytesIO));
    try {
        call_method(w, names::write, {nb::str("\"body\": \"")});
        call_method_kw(self, names::write_file_content, {w, source},
                       {{names::base64_encoding, nb::bool_(true)}});
        call_method(w, names::write, {nb::str("\"")});
    } catch (...) {
        // Should close raise here, its exception leaves in place of the one being handled.
        if (owned)
            call_method(source, names::close);
        throw;
    }
    if (owned)
        call_method(source, names::close);
    return nb::none();
}

// A row refers to the Name of its exception, not to the class, which raise_mapped looks up only on
// a match.
constexpr MessageRow drumlet_messages[] = {
    {"DRUMLET analysis error", names::ExecutionError,
     "Cannot complete DRUMLET analysis, please check generated input file"},
};

// Only Drumlet uses the fixed rows; the other kinds, Merrowin included, go through the module's
// rendal map. Returning None means the message was not recognised.
nb::object handle_execution_error(Call& c) {
    auto [self, message] = c.args<2>();
    if (spec_of(c).kind == SingleFileProgram::Kind::Drumlet)
        raise_mapped(c, message, drumlet_messages);
    else
        raise_from_map(c.global(names::rendal_exception_map), message);
    return nb::none();
}

nb::object drumlet_output(Call& c) {
    auto [self, as_file] = c.args<2>();
    nb::object result = result_content(self);
    nb::object body = call(c.global(names::get_file_body), {get_item(result, names::body)});
    return output_value(c, body, truth(as_file));
}

// Arguments are read by position because Merrowin registers this method without `as_file`. For it,
// `merrowin ||` stops the evaluation before c[2], which does not exist there, and the output is a
// File.
nb::object rendal_output(Call& c) {
    nb::handle self = c[0];
    nb::handle extension = c[1];
    const bool merrowin = spec_of(c).kind == SingleFileProgram::Kind::Merrowin;
    nb::object result = result_content(self);
    nb::object body = call(c.global(names::get_rendal_file_body), {result, extension});
    return output_value(c, body, merrowin || truth(c[2]));
}

// The default output decoded as UTF-8 into a StringIO, or the File itself with `as_file`.
nb::object text_output(Call& c) {
    auto [self, as_file] = c.args<2>();
    const SingleFileProgram& definition = spec_of(c);
    // Called through `self`, so an override of get_output_file in a subclass takes effect. Both
    // arguments go by keyword, as `as_file` is keyword-only.
    nb::object file = call_method_kw(self, names::get_output_file, {},
                                     {{names::extension, nb::str(definition.default_extension)},
                                      {names::as_file, nb::borrow(as_file)}});
    // Tested before `as_file` is looked at, so a missing output raises ValueError in both forms
    // instead of returning None as get_output_file may.
    if (!truth(file))
        raise(PyExc_ValueError, definition.text_missing);
    if (truth(as_file))
        return file;
    nb::object data = call_method(file, names::getvalue);
    char* bytes = nullptr;
    Py_ssize_t size = 0;
    checked_status(PyBytes_AsStringAndSize(data.ptr(), &bytes, &size));
    // Strict decoding raises UnicodeDecodeError on invalid bytes instead of replacing them.
    nb::object text = checked(PyUnicode_DecodeUTF8(bytes, size, "strict"));
    return call(c.global(names::StringIO), {text});
}

} // namespace

// Registers the methods in a fixed order that depends on the kind. The address of `definition` is
// stored with each method and read at every call, so the row must live as long as the class.
void bind_single_file_analysis(Module& m, const SingleFileProgram& definition) {
    using Kind = SingleFileProgram::Kind;
    // The base class is read from the module namespace now, so ExternalProgram must already be
    // there; init looks the name up again at each call.
    ClassBuilder cls(m, definition.class_name, {m.globals()["ExternalProgram"]}, definition.doc);
    // The cast only fits the untyped pointer; spec_of turns it back into a const reference.
    void* native = const_cast<SingleFileProgram*>(&definition);
    // Merrowin's writer calls open_binary on the input with no branch for a BytesIO, hence the
    // narrower annotation.
    const Ann input =
        definition.kind == Kind::Merrowin ? Ann::expr("File") : Ann::expr("Union[BytesIO, File]");
    cls.method({"__init__",
                definition.kind == Kind::StreamedRendal ? init_base_first : init,
                {self_(), arg("input_file", input)},
                Ann::unannotated(),
                nullptr,
                {},
                native});
    // Built once and added at one of two places below, under opposite conditions, so each class
    // gets it exactly once. Sedrona's order is __init__, _handle_execution_error,
    // _generate_job_content, get_output_file and the text getter; Drumlet has the hook after
    // _generate_job_content.
    const FunctionDef error_hook{"_handle_execution_error",
                                 handle_execution_error,
                                 {self_(), arg("message", Ann::str())},
                                 Ann::returns_none(),
                                 nullptr,
                                 {},
                                 native};
    if (definition.kind == Kind::Sedrona)
        cls.method(error_hook);
    // A class gets either a writer that streams to `w` or a generator that returns a _JobContent,
    // never both. Drumlet, Rendal and Sedrona take the generator.
    if (definition.kind == Kind::Merrowin)
        cls.method({"_write_job_content",
                    write_job_content,
                    {self_(), arg("w")},
                    Ann::returns_none(),
                    nullptr,
                    {},
                    native});
    else if (definition.kind == Kind::StreamedRendal)
        cls.method({"_write_job_content",
                    write_streamed_job_content,
                    {self_(), arg("w", Ann::expr("TextIO"))},
                    Ann::returns_none(),
                    nullptr,
                    {},
                    native});
    else
        cls.method({"_generate_job_content",
                    generate_job_content,
                    {self_()},
                    Ann::expr("_JobContent"),
                    nullptr,
                    {},
                    native});
    if (definition.kind != Kind::Sedrona)
        cls.method(error_hook);
    // There is no default branch: a kind added to the enum needs a case here, or its class defines
    // no get_output_file of its own.
    switch (definition.kind) {
    case Kind::Drumlet:
        cls.method({"get_output_file",
                    drumlet_output,
                    {self_(), kwonly("as_file", Ann::bool_()).def(false)},
                    Ann::expr("Optional[Union[BytesIO, File]]"),
                    definition.output_doc,
                    {},
                    native});
        break;
    case Kind::Rendal:
    case Kind::StreamedRendal:
    case Kind::Sedrona:
        cls.method({"get_output_file",
                    rendal_output,
                    {self_(), arg("extension", Ann::str()).def(definition.default_extension),
                     kwonly("as_file", Ann::bool_()).def(false)},
                    Ann::expr("Optional[Union[BytesIO, File]]"),
                    definition.output_doc,
                    {},
                    native});
        break;
    // Two parameters only; rendal_output relies on the kind to know that the third is absent.
    case Kind::Merrowin:
        cls.method({"get_output_file",
                    rendal_output,
                    {self_(), arg("extension", Ann::str()).def(definition.default_extension)},
                    Ann::expr("Optional[File]"),
                    definition.output_doc,
                    {},
                    native});
        break;
    }
    // The text fields of a row are used for this kind alone and may stay null in the others.
    if (definition.kind == Kind::Sedrona)
        cls.method({definition.text_getter,
                    text_output,
                    {self_(), kwonly("as_file", Ann::bool_()).def(false)},
                    Ann::expr("Union[StringIO, File]"),
                    definition.text_doc,
                    {},
                    native});
    cls.finish_and_bind();
}

} // namespace tarnel::analysis
