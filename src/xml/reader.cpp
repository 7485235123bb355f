// expat set up as ElementTree's parser sets it up (namespace mode with "}", references to entities
// that expat leaves unexpanded refused, unknown encodings taken from the codecs), fed from the
// stream in iterparse's pieces, bytes or text.
#include "xml/reader.h"

#include "binding/binding.h"

#include <expat.h>

#include <algorithm>
#include <exception>
#include <optional>
#include <string>
#include <utility>

namespace tarnel::xml {

using namespace tarnel::binding;

namespace names {
Name read{"read"}, code{"code"}, position{"position"};
} // namespace names

bool Handler::start(const char*, const Attributes&) {
    return true;
}
bool Handler::end(const char*) {
    return true;
}
bool Handler::text(std::string_view) {
    return true;
}
bool Handler::comment() {
    return true;
}
void Handler::fed() {}
bool Handler::finishing() const {
    return false;
}

namespace {

// iterparse reads its source in pieces of this size; a document whose tokens fit in it is fed
// in the same pieces, so errors surface with the stream where iterparse leaves it.
constexpr Py_ssize_t piece_size = 16 << 10;
// XML_Parse takes an int length.
constexpr Py_ssize_t max_feed = 1 << 30;

// The text and place of a refused entity reference.
struct EntityError {
    std::string text;
    XML_Size line;
    XML_Size column;
};

struct Parse {
    XML_Parser parser;
    Handler& handler;
    // Set once the reading is to end: expat may still report the rest of the current token.
    bool halted = false;
    bool stopped = false;
    std::exception_ptr failure;
    std::optional<EntityError> entity;

    void halt() {
        halted = true;
        XML_StopParser(parser, XML_FALSE);
    }
    // No exception may cross expat's frames: a handler's is kept and thrown after XML_Parse.
    template <typename F> void report(F&& f) {
        if (halted)
            return;
        try {
            if (!f()) {
                stopped = true;
                halt();
            }
        } catch (...) {
            failure = std::current_exception();
            halt();
        }
    }
};

void XMLCALL on_start(void* data, const XML_Char* name, const XML_Char** attributes) {
    auto& r = *static_cast<Parse*>(data);
    r.report([&] { return r.handler.start(name, Attributes(attributes)); });
}

void XMLCALL on_end(void* data, const XML_Char* name) {
    auto& r = *static_cast<Parse*>(data);
    r.report([&] { return r.handler.end(name); });
}

void XMLCALL on_text(void* data, const XML_Char* s, int len) {
    auto& r = *static_cast<Parse*>(data);
    r.report([&] { return r.handler.text({s, size_t(len)}); });
}

void XMLCALL on_comment(void* data, const XML_Char*) {
    auto& r = *static_cast<Parse*>(data);
    r.report([&] { return r.handler.comment(); });
}

// With internal entities expanded, a reference reaches the default handler only when expat does
// not refuse it and cannot expand it: undefined under an external DTD subset, or declared
// external. The standard reader has no entity of its own then and refuses it, naming the text
// (at most 100 bytes) at the reference's place; no external entity is ever read.
void XMLCALL on_default(void* data, const XML_Char* s, int len) {
    auto& r = *static_cast<Parse*>(data);
    if (r.halted || len < 2 || s[0] != '&')
        return;
    r.entity =
        EntityError{"undefined entity " + std::string(s, size_t(std::min(len, 100))),
                    XML_GetCurrentLineNumber(r.parser), XML_GetCurrentColumnNumber(r.parser)};
    r.halt();
}

// An encoding expat does not know is taken from the codecs as the interpreter's expat binding
// takes it: the 256 byte values decoded with "replace", one character each, U+FFFD marking a byte
// that is not valid. A codec's failure is the reading's.
int XMLCALL on_unknown_encoding(void* data, const XML_Char* name, XML_Encoding* info) {
    auto& r = *static_cast<Parse*>(data);
    char bytes[256];
    for (int i = 0; i < 256; ++i)
        bytes[i] = char(i);
    PyObject* decoded = PyUnicode_Decode(bytes, 256, name, "replace");
    if (decoded && PyUnicode_GET_LENGTH(decoded) != 256) {
        Py_DECREF(decoded);
        decoded = nullptr;
        PyErr_SetString(PyExc_ValueError, "multi-byte encodings are not supported");
    }
    if (!decoded) {
        r.failure = std::make_exception_ptr(nb::python_error());
        return XML_STATUS_ERROR;
    }
    for (int i = 0; i < 256; ++i) {
        const Py_UCS4 ch = PyUnicode_READ_CHAR(decoded, i);
        info->map[i] = ch == 0xFFFD ? -1 : int(ch);
    }
    Py_DECREF(decoded);
    info->data = nullptr;
    info->convert = nullptr;
    info->release = nullptr;
    return XML_STATUS_OK;
}

[[noreturn]] void raise_parse_error(nb::handle parse_error, const char* text, int code,
                                    XML_Size line, XML_Size column) {
    nb::object message = checked(PyUnicode_FromFormat("%s: line %lu, column %lu", text,
                                                      (unsigned long)line, (unsigned long)column));
    nb::object error = call(parse_error, {message});
    setattr(error, names::code, nb::int_(code));
    setattr(error, names::position, nb::make_tuple(nb::int_(line), nb::int_(column)));
    PyErr_SetObject(parse_error.ptr(), error.ptr());
    throw_pending();
}

struct ParserHandle {
    XML_Parser parser;
    ~ParserHandle() { XML_ParserFree(parser); }
};

struct BufferView {
    Py_buffer view;
    explicit BufferView(nb::handle object) {
        checked_status(PyObject_GetBuffer(object.ptr(), &view, PyBUF_SIMPLE));
    }
    ~BufferView() { PyBuffer_Release(&view); }
};

} // namespace

struct Reading::State {
    ParserHandle handle;
    Parse r;
    nb::handle stream;
    Handler& handler;
    nb::handle parse_error;
    XML_Index fed = 0;
    Py_ssize_t want = piece_size;
    // A text piece's codec error, raised at the next step (read_text).
    std::exception_ptr codec_failure;
    Ending ending = Ending::Document;

    State(nb::handle stream_, Handler& handler_, nb::handle parse_error_)
        : handle{XML_ParserCreateNS(nullptr, '}')}, r{handle.parser, handler_}, stream(stream_),
          handler(handler_), parse_error(parse_error_) {
        if (!handle.parser)
            throw std::bad_alloc();
        XML_SetUserData(handle.parser, &r);
        XML_SetElementHandler(handle.parser, on_start, on_end);
        XML_SetCharacterDataHandler(handle.parser, on_text);
        XML_SetCommentHandler(handle.parser, on_comment);
        XML_SetDefaultHandlerExpand(handle.parser, on_default);
        XML_SetUnknownEncodingHandler(handle.parser, on_unknown_encoding, &r);
    }

    // expat rescans an unfinished token on every call, so a token longer than a piece would
    // take quadratic time; while one is open, the next read is as long as what expat holds of
    // it (in characters from a text stream, which gives at least as many bytes), which bounds
    // the rescanning by the token's length. Releases from 2.6 defer rescans
    // themselves until the held bytes have doubled, which such a read satisfies, so the reading
    // is the same with or without that deferral. That read is whole pieces long, so that from a
    // stream that gives what is asked each read starts where one of iterparse's would (read_text
    // relies on it).
    const Ending* step() {
        if (codec_failure)
            std::rethrow_exception(std::exchange(codec_failure, nullptr));
        nb::object chunk = call_method(stream, names::read, {nb::int_(want)});
        nb::object readable; // the part of a text piece fed, when not all of it is
        std::optional<BufferView> buffer;
        const char* data = "";
        Py_ssize_t left = 0;
        if (PyUnicode_Check(chunk.ptr())) {
            // A text piece is fed as the standard parser feeds one: its UTF-8, declared UTF-8 to
            // expat, which then passes over the document's own encoding declaration. Once
            // parsing has begun expat refuses the call, as it does there.
            data = PyUnicode_AsUTF8AndSize(chunk.ptr(), &left);
            if (!data)
                data = read_text(chunk, readable, left);
            if (left > 0)
                XML_SetEncoding(handle.parser, "utf-8");
        } else if (PyBytes_CheckExact(chunk.ptr()) || truth(chunk)) {
            buffer.emplace(chunk);
            data = static_cast<const char*>(buffer->view.buf);
            left = buffer->view.len;
        }
        // Any other piece that is not true (None among them) ends the document, as it ends
        // iterparse's loop.
        const bool last = left == 0;
        XML_Status status = XML_STATUS_OK;
        do {
            const int len = int(std::min(left, max_feed));
            status = XML_Parse(handle.parser, data, len, last);
            data += len;
            left -= len;
            fed += len;
        } while (status == XML_STATUS_OK && left > 0);
        if (r.failure)
            std::rethrow_exception(r.failure);
        // The last piece is iterparse's close(), whose error comes before its events.
        const bool failed = status != XML_STATUS_OK || r.entity;
        if (!r.stopped && handler.finishing() && !(last && failed)) {
            handler.fed();
            return &(ending = Ending::Stopped);
        }
        if (r.entity)
            raise_parse_error(parse_error, r.entity->text.c_str(), XML_ERROR_UNDEFINED_ENTITY,
                              r.entity->line, r.entity->column);
        if (r.stopped)
            return &(ending = Ending::Stopped);
        if (status != XML_STATUS_OK) {
            const XML_Error code = XML_GetErrorCode(handle.parser);
            raise_parse_error(parse_error, XML_ErrorString(code), code,
                              XML_GetCurrentLineNumber(handle.parser),
                              XML_GetCurrentColumnNumber(handle.parser));
        }
        handler.fed();
        if (last)
            return &(ending = Ending::Document);
        const XML_Index at = XML_GetCurrentByteIndex(handle.parser);
        const XML_Index held = at < 0 ? 0 : fed - at;
        const XML_Index pieces = (held + piece_size - 1) / piece_size;
        want = pieces > 1 ? Py_ssize_t(std::min<XML_Index>(pieces * piece_size, max_feed))
                          : piece_size;
        return nullptr;
    }

    // A text piece with a character that has no UTF-8 (a lone surrogate): iterparse would have
    // read it as pieces of piece_size, fed those before the one holding the character and failed
    // there. Those are fed now, in `readable`, and that piece's codec error raised at the next
    // step, so that what they complete is reported first; with none before it, the error is
    // raised now.
    const char* read_text(nb::handle chunk, nb::object& readable, Py_ssize_t& size) {
        if (!PyErr_ExceptionMatches(PyExc_UnicodeEncodeError))
            throw_pending();
        Py_ssize_t bad;
        std::exception_ptr failure;
        {
            nb::python_error error;
            checked_status(PyUnicodeEncodeError_GetStart(error.value().ptr(), &bad));
            failure = std::make_exception_ptr(std::move(error));
        }
        const Py_ssize_t cut = bad - bad % piece_size;
        const Py_ssize_t length = PyUnicode_GET_LENGTH(chunk.ptr());
        const Py_ssize_t end = std::min(length, cut + piece_size);
        if (cut > 0 || end < length) {
            // The error as iterparse's piece gives it: its place counted in that piece.
            nb::object piece = checked(PyUnicode_Substring(chunk.ptr(), cut, end));
            if (!PyUnicode_AsUTF8AndSize(piece.ptr(), nullptr))
                failure = std::make_exception_ptr(nb::python_error());
        }
        if (cut == 0)
            std::rethrow_exception(failure);
        codec_failure = failure;
        readable = checked(PyUnicode_Substring(chunk.ptr(), 0, cut));
        const char* data = PyUnicode_AsUTF8AndSize(readable.ptr(), &size);
        if (!data)
            throw_pending();
        return data;
    }
};

Reading::Reading(nb::handle stream, Handler& handler, nb::handle parse_error)
    : state_(new State(stream, handler, parse_error)) {}

Reading::~Reading() {
    delete state_;
}

const Ending* Reading::step() {
    return state_->step();
}

Ending read(nb::handle stream, Handler& handler, nb::handle parse_error) {
    Reading reading(stream, handler, parse_error);
    for (;;)
        if (const Ending* ending = reading.step())
            return *ending;
}

} // namespace tarnel::xml
