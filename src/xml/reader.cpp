// expat set up as ElementTree's parser sets it up (namespace mode with "}", references to entities
// that expat leaves unexpanded refused, unknown encodings taken from the codecs), fed from the
// stream in iterparse's pieces, bytes or text.
#include "xml/reader.h"

#include "binding/binding.h"

#include <expat.h>

#include <algorithm>
#include <cstring>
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

// The parser's position; expat 2.9 gives it in 64 bits and deprecates the older forms.
#if XML_MAJOR_VERSION > 2 || (XML_MAJOR_VERSION == 2 && XML_MINOR_VERSION >= 9)
using Position = uint64_t;
using ByteIndex = int64_t;
Position line_of(XML_Parser p) {
    return XML_GetCurrentLineNumber64(p);
}
Position column_of(XML_Parser p) {
    return XML_GetCurrentColumnNumber64(p);
}
ByteIndex byte_index_of(XML_Parser p) {
    return XML_GetCurrentByteIndex64(p);
}
#else
using Position = XML_Size;
using ByteIndex = XML_Index;
Position line_of(XML_Parser p) {
    return XML_GetCurrentLineNumber(p);
}
Position column_of(XML_Parser p) {
    return XML_GetCurrentColumnNumber(p);
}
ByteIndex byte_index_of(XML_Parser p) {
    return XML_GetCurrentByteIndex(p);
}
#endif

// iterparse reads its source in pieces of this size; a document whose tokens fit in it is fed
// in the same pieces, so errors surface with the stream where iterparse leaves it.
constexpr Py_ssize_t piece_size = 16 << 10;
// XML_Parse takes an int length.
constexpr Py_ssize_t max_feed = 1 << 30;

// The text and place of a refused entity reference.
struct EntityError {
    std::string text;
    Position line;
    Position column;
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
    r.entity = EntityError{"undefined entity " + std::string(s, size_t(std::min(len, 100))),
                           line_of(r.parser), column_of(r.parser)};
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
                                    Position line, Position column) {
    nb::object message = checked(PyUnicode_FromFormat(
        "%s: line %llu, column %llu", text, (unsigned long long)line, (unsigned long long)column));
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
    // What the next step reads up to, counted from the start of iterparse's current piece: a
    // piece, or as many as expat holds of an open token (step).
    Py_ssize_t reach = piece_size;
    // The start of iterparse's current piece when a read ended inside it, fed once the piece is
    // whole; `phase` is its length.
    nb::object carry;
    Py_ssize_t phase = 0;
    // A read that ended the carry's piece, taken by the next step.
    nb::object pending;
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
#if XML_MAJOR_VERSION > 2 || (XML_MAJOR_VERSION == 2 && XML_MINOR_VERSION >= 6)
        // The feeds bound the rescanning themselves (step); expat's own deferral would hold back
        // the events of a token that a short feed completes.
        XML_SetReparseDeferralEnabled(handle.parser, XML_FALSE);
#endif
    }

    // expat rescans an unfinished token on every call, so a token longer than a piece would
    // take quadratic time; while one is open, the next feed is as long as what expat holds of it
    // (in characters from a text stream, which gives at least as many bytes), which bounds the
    // rescanning by the token's length. Releases from 2.6 would defer the rescan until the held
    // bytes have doubled, which a feed that a short read ends early does not reach; their
    // deferral is off, so a piece that completes a token reports its events, as in earlier
    // releases. A feed is whole pieces of iterparse's (next_piece), so that a piece's events, and
    // its codec error (read_text), come where iterparse's do.
    const Ending* step() {
        if (codec_failure)
            std::rethrow_exception(std::exchange(codec_failure, nullptr));
        bool last = false;
        const Pieces read = next_pieces(last);
        nb::object readable; // the part of a text piece fed, when not all of it is
        std::optional<BufferView> buffer;
        const char* data = "";
        Py_ssize_t left = 0;
        if (last) {
            // The end of the document: nothing more to feed.
        } else if (PyUnicode_Check(read.chunk.ptr())) {
            // A text piece is fed as the standard parser feeds one, empty or not: its UTF-8,
            // declared UTF-8 to expat, which then passes over the document's own encoding
            // declaration. Once parsing has begun expat refuses the call, as it does there.
            data = utf8_of(read, readable, left);
            XML_SetEncoding(handle.parser, "utf-8");
        } else {
            buffer.emplace(read.chunk);
            data = static_cast<const char*>(buffer->view.buf);
            left = read.length;
        }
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
            raise_parse_error(parse_error, XML_ErrorString(code), code, line_of(handle.parser),
                              column_of(handle.parser));
        }
        handler.fed();
        if (last)
            return &(ending = Ending::Document);
        const ByteIndex at = byte_index_of(handle.parser);
        const ByteIndex held = at < 0 ? 0 : fed - at;
        const ByteIndex pieces = (held + piece_size - 1) / piece_size;
        reach = pieces > 1 ? Py_ssize_t(std::min<ByteIndex>(pieces * piece_size, max_feed))
                           : piece_size;
        return nullptr;
    }

    // Whole pieces of iterparse's: the first `length` characters or bytes of `chunk`, the rest
    // of which is the carry.
    struct Pieces {
        nb::object chunk;
        Py_ssize_t length = 0;
    };

    // The next whole pieces of iterparse's, however many characters or bytes each read gives; or,
    // with `last` set, the end of the document. iterparse's piece is what a read of piece_size
    // gives: a read from a piece's start that gives fewer than a piece (and than asked) is taken
    // as such a piece, a stream that does so giving at most that much a read; otherwise the
    // pieces are piece_size long, the stream's reads counted across, and the start of a piece
    // that a read leaves unfinished waits in `carry` for the rest. A piece that is not true, or
    // one of the other kind (text after bytes or the reverse), finishes the carry's piece as it
    // is.
    Pieces next_pieces(bool& last) {
        for (;;) {
            nb::object chunk = pending.is_valid()
                                   ? std::exchange(pending, nb::object())
                                   : call_method(stream, names::read, {nb::int_(reach - phase)});
            // iterparse takes a piece's truth first, whatever its type.
            const bool more = truth(chunk);
            const bool text = more && PyUnicode_Check(chunk.ptr());
            if (carry.is_valid() && (!more || text != bool(PyUnicode_Check(carry.ptr())))) {
                pending = std::move(chunk);
                const Py_ssize_t length = std::exchange(phase, 0);
                return {std::exchange(carry, nb::object()), length};
            }
            if (!more) {
                last = true;
                return {std::move(chunk)};
            }
            const Py_ssize_t got = text ? PyUnicode_GET_LENGTH(chunk.ptr())
                                   : PyBytes_CheckExact(chunk.ptr()) ? PyBytes_GET_SIZE(chunk.ptr())
                                                                     : BufferView(chunk).view.len;
            const Py_ssize_t total = phase + got;
            const Py_ssize_t whole =
                phase == 0 && got < piece_size ? total : total - total % piece_size;
            if (phase)
                chunk = joined(chunk, text);
            phase = total - whole;
            if (whole == 0 && phase) {
                carry = std::move(chunk);
                continue;
            }
            carry = phase ? part(chunk, whole, total, text) : nb::object();
            return {std::move(chunk), whole};
        }
    }

    // The carry and then `chunk`, as one str or bytes.
    nb::object joined(nb::handle chunk, bool text) const {
        if (text)
            return checked(PyUnicode_Concat(carry.ptr(), chunk.ptr()));
        BufferView view(chunk);
        nb::object bytes = checked(PyBytes_FromStringAndSize(nullptr, phase + view.view.len));
        char* to = PyBytes_AS_STRING(bytes.ptr());
        std::memcpy(to, PyBytes_AS_STRING(carry.ptr()), size_t(phase));
        std::memcpy(to + phase, view.view.buf, size_t(view.view.len));
        return bytes;
    }

    static nb::object part(nb::handle chunk, Py_ssize_t from, Py_ssize_t to, bool text) {
        if (text)
            return checked(PyUnicode_Substring(chunk.ptr(), from, to));
        BufferView view(chunk);
        return checked(
            PyBytes_FromStringAndSize(static_cast<const char*>(view.view.buf) + from, to - from));
    }

    // The UTF-8 of a text's whole pieces: that of the chunk less the carry's, which a chunk that
    // has UTF-8 has too; or, for a character without UTF-8, read_text's.
    const char* utf8_of(const Pieces& pieces, nb::object& readable, Py_ssize_t& size) {
        nb::handle text = pieces.chunk;
        const bool whole = pieces.length == PyUnicode_GET_LENGTH(text.ptr());
        if (const char* data = PyUnicode_AsUTF8AndSize(text.ptr(), &size)) {
            Py_ssize_t rest = 0;
            if (!whole && !PyUnicode_AsUTF8AndSize(carry.ptr(), &rest))
                throw_pending();
            size -= rest;
            return data;
        }
        if (whole)
            return read_text(text, readable, size);
        PyErr_Clear();
        nb::object start = checked(PyUnicode_Substring(text.ptr(), 0, pieces.length));
        if (const char* data = PyUnicode_AsUTF8AndSize(start.ptr(), &size)) {
            readable = std::move(start);
            return data;
        }
        return read_text(start, readable, size);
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
