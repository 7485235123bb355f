// _StreamedDict: a read-only dictionary over a JSON result file, with streamed access to one
// string value.
#include "ostrel.h"

#include "binding/access.h"

#include "codec.h"
#include "stream.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <optional>

namespace tarnel::ostrel {

namespace {

constexpr Py_ssize_t default_buffer = 65536;
constexpr size_t base64_quantum = 4;                     // _BASE64_MIN_DECODE_CHUNK
constexpr size_t base64_piece = 65536;                   // base64_quantum ** 8
constexpr char non_ascii_mark = static_cast<char>(0x80); // stands for one non-ASCII character

[[noreturn]] void raise_not_found(nb::handle what) {
    raise(nb::handle(PyExc_ValueError), "Could not find " + to_text(what) + " in file.");
}

// cls._find_word_position(file, word, start=start, buffer_size=buffer_size), through the class
// so that an override is used.
Py_ssize_t find_through(nb::handle cls, nb::handle file, nb::handle word, nb::handle start,
                        nb::handle buffer_size) {
    return to_index(call_method_kw(cls, names::find_word_position, {file, word},
                                   {{names::start, start}, {names::buffer_size, buffer_size}}));
}

// _stream_between_strings: the bytes between the first `from` at or after `start` and the next
// `to` (or the end of the file). Everything, argument conversions included, waits for the first
// request.
class BetweenIterator final : public IteratorState {
  public:
    BetweenIterator(nb::handle cls, nb::handle file, nb::handle from, nb::handle to,
                    nb::handle start, nb::handle buffer)
        : cls_(nb::borrow(cls)), file_(nb::borrow(file)), from_(nb::borrow(from)),
          to_(nb::borrow(to)), start_(nb::borrow(start)), buffer_(nb::borrow(buffer)) {}

    nb::object next() override {
        ByteStream file(file_);
        if (!started_) {
            started_ = true;
            buffer_size_ = to_index(buffer_);
            Py_ssize_t pos_start = find_through(cls_, file_, from_, start_, buffer_);
            if (pos_start == -1)
                raise_not_found(from_);
            pos_start += length(from_);
            if (!to_.is_none() && length(to_) != 0) {
                end_ = find_through(cls_, file_, to_, nb::int_(pos_start), buffer_);
                if (end_ == -1)
                    raise_not_found(to_);
            } else {
                file.seek(0, 2);
                end_ = file.tell();
            }
            file.seek(pos_start);
        }
        const Py_ssize_t left = end_ - file.tell();
        const Py_ssize_t size = left < buffer_size_ ? left : buffer_size_;
        if (size <= 0) // an end before the start ends the stream at once
            return {};
        return file.read(size);
    }

  private:
    nb::object cls_, file_, from_, to_, start_, buffer_;
    Py_ssize_t buffer_size_ = 0;
    Py_ssize_t end_ = 0;
    bool started_ = false;
};

// stream_dict_value: the text of one string value, found by the key's text "<key>":, decoded
// piece by piece.
class ValueIterator final : public IteratorState {
  public:
    ValueIterator(nb::handle self, nb::handle key, nb::handle buffer)
        : self_(nb::borrow(self)), key_(nb::borrow(key)), buffer_(nb::borrow(buffer)) {}

    nb::object next() override {
        if (!pieces_.is_valid()) {
            encoding_ = getattr(self_, names::private_encoding);
            nb::object key_text = nb::str("\"") + nb::str(key_) + nb::str("\":");
            nb::object key_string = call_method(key_text, names::encode, {encoding_});
            nb::object quotes = call_method(nb::str("\""), names::encode, {encoding_});
            stream_.emplace(call_method(getattr(self_, names::file), names::open_binary));
            nb::handle file = stream_->value();
            const Py_ssize_t pos =
                find_through(self_, file, key_string, nb::int_(0), nb::int_(default_buffer));
            if (pos == -1)
                raise(nb::handle(PyExc_ValueError),
                      "Could not find key " + to_text(key_) + " in file");
            pieces_ =
                iterate(call_method_kw(self_, names::stream_between_strings, {file, quotes, quotes},
                                       {{names::start, nb::int_(pos + length(key_string))},
                                        {names::buffer_size, buffer_}}));
        }
        nb::object piece = next_item(pieces_);
        if (!piece.is_valid())
            return {};
        return call_method(piece, names::decode, {encoding_});
    }

    void close() override {
        if (pieces_.is_valid() && PyObject_HasAttr(pieces_.ptr(), names::close.ptr()))
            call_method(pieces_, names::close);
        pieces_.reset();
        if (stream_) {
            stream_->exit();
            stream_.reset();
        }
    }

  private:
    nb::object self_, key_, buffer_, encoding_, pieces_;
    std::optional<With> stream_;
};

// Appends the characters of `text` to `out`, one byte each (non-ASCII ones marked).
void append_characters(nb::handle text, std::string& out) {
    PyObject* s = text.ptr();
    const Py_ssize_t n = PyUnicode_GET_LENGTH(s);
    if (PyUnicode_IS_ASCII(s)) {
        out.append(static_cast<const char*>(PyUnicode_DATA(s)), static_cast<size_t>(n));
        return;
    }
    const int kind = PyUnicode_KIND(s);
    const void* data = PyUnicode_DATA(s);
    for (Py_ssize_t i = 0; i < n; ++i) {
        Py_UCS4 ch = PyUnicode_READ(kind, data, i);
        out.push_back(ch < 128 ? static_cast<char>(ch) : non_ascii_mark);
    }
}

// Decoded bytes gathered for one write: bytes objects this small come from the heap, not from
// fresh pages of their own.
constexpr size_t output_batch = 96 * 1024;

// Thrown where isal's inflater refused a value: the value is decoded again with zlib, whose error
// and text are the ones to report.
struct IsalRefused {};

// Decodes base64 pieces of a value and writes their bytes, gunzipped when asked, in batches. The
// gzip stream goes through isal's inflater where it is installed and allowed, else zlib's.
class PieceWriter {
  public:
    PieceWriter(const ModuleState& state, nb::handle write, bool decompress, bool isal)
        : state_(state), write_(nb::borrow(write)), decompress_(decompress),
          isal_allowed_(isal && state.object(Kept::IsalZlib) != Py_None) {}

    void piece(std::string_view text) {
        if (text.find(non_ascii_mark) != std::string_view::npos)
            raise(nb::handle(PyExc_ValueError),
                  "string argument should contain only ASCII characters");
        std::string& decoded = decompress_ ? decoded_ : output_;
        decoded_.clear();
        const Base64Result result =
            base64_decode(text, decoded, pad_rule_of(base64_padding_ends_input()));
        if (result.status != Base64Status::Ok)
            raise_base64_error(state_, result);
        if (!decompress_) {
            if (output_.size() >= output_batch)
                flush();
            return;
        }
        if (decoded_.empty())
            return;
        fed_ = true;
        if (!isal_.is_valid() && !gzip_)
            choose_inflater();
        if (isal_.is_valid())
            inflate_with_isal();
        else
            inflate_with_zlib();
    }

    // Writes what is gathered.
    void flush() {
        if (output_.empty())
            return;
        call(write_, {nb::bytes(output_.data(), output_.size())});
        output_.clear();
    }

    // Some compressed bytes arrived but the gzip stream did not end.
    bool gzip_unfinished() const { return fed_ && !(gzip_ ? gzip_->finished() : isal_finished_); }

  private:
    // isal accepts reserved gzip header flags that zlib refuses, and it may wait for more input
    // where zlib already refuses a wrong magic or method: such a stream goes to zlib, so that its
    // error comes at the piece where the steps meet it.
    void choose_inflater() {
        const auto byte = [this](size_t i) { return static_cast<unsigned char>(decoded_[i]); };
        const bool plain_header = decoded_.size() >= 4 && byte(0) == 0x1f && byte(1) == 0x8b &&
                                  byte(2) == 8 && (byte(3) & 0xe0) == 0;
        if (isal_allowed_ && plain_header)
            isal_ = call_method(nb::handle(state_.object(Kept::IsalZlib)), names::decompressobj,
                                {nb::int_(16 + 15)});
        else
            gzip_.emplace();
    }

    void inflate_with_zlib() {
        GzipDecoder::Error error{};
        if (!gzip_->feed(
                decoded_,
                [this](const char* data, size_t size) {
                    output_.append(data, size);
                    if (output_.size() >= output_batch)
                        flush();
                },
                error))
            raise(getattr(nb::handle(state_.object(Kept::Zlib)), names::error), error.message);
    }

    // Inflates in outputs of at most output_batch bytes, each written as isal returns it.
    void inflate_with_isal() {
        if (isal_finished_)
            return; // input after the end of the first gzip member is ignored
        nb::object input = checked(PyMemoryView_FromMemory(
            decoded_.data(), static_cast<Py_ssize_t>(decoded_.size()), PyBUF_READ));
        nb::object limit = nb::int_(output_batch);
        try {
            for (;;) {
                nb::object out = call_method(isal_, names::decompress, {input, limit});
                const Py_ssize_t produced = PyBytes_GET_SIZE(out.ptr());
                if (produced)
                    call(write_, {out});
                isal_finished_ = truth(getattr(isal_, names::eof));
                if (isal_finished_ || static_cast<size_t>(produced) < output_batch)
                    return;
                input = getattr(isal_, names::unconsumed_tail);
            }
        } catch (nb::python_error& e) {
            if (e.matches(getattr(nb::handle(state_.object(Kept::IsalZlib)), names::error)))
                throw IsalRefused{};
            throw;
        }
    }

    const ModuleState& state_;
    nb::object write_;
    bool decompress_;
    bool isal_allowed_;
    std::optional<GzipDecoder> gzip_;
    nb::object isal_;
    bool isal_finished_ = false;
    std::string decoded_;
    std::string output_;
    bool fed_ = false;
};

// Thrown as the cause of a failed decompression, reported through the log.
struct TruncatedGzip {};

// Cuts the characters of a value into the pieces decoded one at a time: whole pieces while the
// value goes on, then what is left in ever smaller multiples of the base64 quantum.
class PieceCutter {
  public:
    explicit PieceCutter(PieceWriter& pieces) : pieces_(pieces) {}

    // The characters of one decoded chunk of the value.
    void characters(nb::handle text) {
        append_characters(text, pending_);
        cut();
    }

    // ASCII bytes of the value, which are its characters: whole pieces decode where they lie.
    void ascii(std::string_view bytes) {
        if (!pending_.empty()) {
            pending_.append(bytes);
            cut();
            return;
        }
        while (bytes.size() >= base64_piece) {
            pieces_.piece(bytes.substr(0, base64_piece));
            bytes.remove_prefix(base64_piece);
        }
        pending_.assign(bytes);
    }

    // The end of the value.
    void finish() {
        size_t offset = 0;
        for (size_t size = base64_piece; size >= base64_quantum; size /= base64_quantum)
            while (pending_.size() - offset >= size) {
                pieces_.piece(std::string_view(pending_).substr(offset, size));
                offset += size;
            }
        if (pending_.size() != offset)
            raise(nb::handle(PyExc_ValueError), "Value could not be decoded with base64 properly");
    }

  private:
    void cut() {
        size_t offset = 0;
        while (pending_.size() - offset >= base64_piece) {
            pieces_.piece(std::string_view(pending_).substr(offset, base64_piece));
            offset += base64_piece;
        }
        pending_.erase(0, offset);
    }

    PieceWriter& pieces_;
    std::string pending_;
};

// Whether stream_dict_value and the methods it reaches through `self` are still the class's own:
// bound by the class as this module made them, and not shadowed by the instance.
bool own_value_methods(const ModuleState& state, nb::handle self) {
    const std::pair<Kept, Name*> methods[] = {
        {Kept::StreamDictValue, &names::stream_dict_value},
        {Kept::StreamBetweenStrings, &names::stream_between_strings},
        {Kept::FindWordPosition, &names::find_word_position},
    };
    PyObject* own = instance_dict(self.ptr());
    for (const auto& [slot, name] : methods) {
        if (type_lookup(Py_TYPE(self.ptr()), name->ptr()) != state.object(slot))
            return false;
        if (own) {
            if (PyDict_GetItemWithError(own, name->ptr()))
                return false;
            if (PyErr_Occurred())
                throw_pending();
        }
    }
    return true;
}

// Encodings whose bytes below 0x80 are the ASCII characters and whose other bytes never decode
// to one: a value's ASCII bytes are its characters and its closing quote is a quote byte.
bool ascii_compatible(nb::handle encoding) {
    if (!PyUnicode_CheckExact(encoding.ptr()) || !PyUnicode_IS_ASCII(encoding.ptr()))
        return false;
    std::string name(static_cast<const char*>(PyUnicode_DATA(encoding.ptr())),
                     static_cast<size_t>(PyUnicode_GET_LENGTH(encoding.ptr())));
    for (char& ch : name)
        ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    static constexpr std::string_view names[] = {"utf-8",    "utf8",     "utf_8",   "ascii",
                                                 "latin-1",  "latin1",   "latin_1", "iso-8859-1",
                                                 "us-ascii", "iso8859-1"};
    return std::find(std::begin(names), std::end(names), name) != std::end(names);
}

bool is_ascii(std::string_view bytes) {
    // Eight bytes at a time: the high bits of all bytes gathered in one word.
    uint64_t any = 0;
    size_t index = 0;
    for (; index + 8 <= bytes.size(); index += 8) {
        uint64_t word;
        std::memcpy(&word, bytes.data() + index, 8);
        any |= word;
    }
    for (; index < bytes.size(); ++index)
        any |= static_cast<unsigned char>(bytes[index]);
    return (any & 0x8080808080808080u) == 0;
}

constexpr size_t value_block = 16 * static_cast<size_t>(default_buffer);

// The own stream_dict_value's text of the value, cut into pieces while the closing quote is
// searched for: one pass over the value. The file is read in blocks of whole chunks of the
// general route's reads, so a chunk holding other than ASCII is decoded as there. As there, no
// error of the decoding counts before the end of the value is found.
void decode_in_one_pass(nb::handle self, nb::handle key, nb::handle encoding, PieceCutter& cutter) {
    nb::object key_string =
        call_method(nb::str("\"") + nb::str(key) + nb::str("\":"), names::encode, {encoding});
    With stream(call_method(getattr(self, names::file), names::open_binary));
    const ByteStream file(stream.value());
    const Py_ssize_t key_position = find_word_position(file, key_string, 0, default_buffer);
    if (key_position == -1)
        raise(nb::handle(PyExc_ValueError), "Could not find key " + to_text(key) + " in file");
    nb::bytes quote("\"", 1);
    const Py_ssize_t opening =
        find_word_position(file, quote, key_position + length(key_string), default_buffer);
    if (opening == -1)
        raise_not_found(quote);
    file.seek(opening + 1);
    BlockReader reader = BlockReader::any(stream.value(), value_block);
    const size_t chunk = static_cast<size_t>(default_buffer);
    std::optional<nb::python_error> failure;
    size_t keep = 0;
    for (;;) {
        const size_t read = reader.refill(keep);
        const std::string_view block = reader.data();
        const void* closing = std::memchr(block.data() + keep, '"', read);
        const size_t end =
            closing ? static_cast<size_t>(static_cast<const char*>(closing) - block.data())
                    : block.size();
        const size_t whole = closing ? end : end / chunk * chunk;
        if (!failure) {
            try {
                for (size_t offset = 0; offset < whole; offset += chunk) {
                    const std::string_view part =
                        block.substr(offset, std::min(chunk, whole - offset));
                    if (is_ascii(part))
                        cutter.ascii(part);
                    else
                        cutter.characters(checked(
                            PyUnicode_Decode(part.data(), static_cast<Py_ssize_t>(part.size()),
                                             PyUnicode_AsUTF8(encoding.ptr()), nullptr)));
                }
            } catch (nb::python_error& e) {
                failure.emplace(std::move(e));
            }
        }
        if (closing)
            break;
        if (read == 0)
            raise_not_found(quote);
        keep = end - whole;
    }
    stream.exit();
    if (failure)
        throw std::move(*failure);
}

// get_value_as_file, with isal's inflater allowed or not.
nb::object value_as_file(Call& c, nb::handle self, nb::handle key, bool decode, bool decompress,
                         bool isal) {
    nb::object file = call(c.global(names::File));
    With writer(call_method(file, names::open_binary));
    try {
        try {
            const bool one_pass = decode && own_value_methods(c.state(), self);
            // isal only where a second run repeats no overridden method.
            PieceWriter pieces(c.state(), getattr(writer.value(), names::write), decompress,
                               isal && one_pass);
            PieceCutter cutter(pieces);
            nb::object chunks;
            if (!one_pass)
                chunks = call_method(self, names::stream_dict_value, {key});
            nb::object text_encoding = getattr(self, names::encoding);
            nb::object encoding = one_pass ? getattr(self, names::private_encoding) : nb::object();
            if (one_pass && ascii_compatible(encoding)) {
                decode_in_one_pass(self, key, encoding, cutter);
            } else {
                if (!chunks.is_valid())
                    chunks = call_method(self, names::stream_dict_value, {key});
                for (nb::handle chunk : chunks) {
                    if (decode)
                        cutter.characters(chunk);
                    else
                        call_method(writer.value(), names::write,
                                    {call_method(chunk, names::encode, {text_encoding})});
                }
            }
            if (decode) {
                cutter.finish();
                pieces.flush();
                if (pieces.gzip_unfinished())
                    throw TruncatedGzip{};
            }
        } catch (nb::python_error& e) {
            writer.exit(e);
            throw;
        }
        writer.exit();
        nb::object file_class = c.global(names::File);
        return call_method(file_class, names::from_path, {getattr(file, names::source)});
    } catch (nb::python_error& e) {
        if (!e.matches(PyExc_ValueError))
            throw;
        log_error(c, result_content_not_present);
        return nb::none();
    } catch (TruncatedGzip&) {
        writer.exit();
        log_error(c, "Value of key " + to_text(key) +
                         " could not be decompressed: the gzip stream is truncated");
        return nb::none();
    } catch (IsalRefused&) {
        writer.exit();
        throw;
    }
}

nb::object get_value_as_file(Call& c) {
    auto [self, key, decode_arg, decompress_arg] = c.args<4>();
    const bool decompress = truth(decompress_arg);
    const bool decode = truth(decode_arg) || decompress;
    try {
        return value_as_file(c, self, key, decode, decompress, true);
    } catch (IsalRefused&) {
        return value_as_file(c, self, key, decode, decompress, false);
    }
}

nb::object init(Call& c) {
    auto [self, file, encoding] = c.args<3>();
    setattr(self, names::file, file);
    setattr(self, names::private_encoding, encoding);
    setattr(self, names::keys_cache, nb::none());
    return nb::none();
}

nb::object from_url(Call& c) {
    auto [cls, url, encoding] = c.args<3>();
    nb::object downloaded = call_method(c.global(names::File), names::from_url, {url});
    return call(cls, {call_method(downloaded, names::copy), encoding});
}

nb::object from_dict(Call& c) {
    auto [cls, dict, encoding] = c.args<3>();
    nb::object text = call_method(c.global(names::json), names::dumps, {dict});
    nb::object file_class = c.global(names::File);
    nb::object file =
        call_method(file_class, names::from_data, {call_method(text, names::encode, {encoding})});
    return call(cls, {file, encoding});
}

nb::object encoding(Call& c) {
    auto [self] = c.args<1>();
    return getattr(self, names::private_encoding);
}

nb::object keys(Call& c) {
    auto [self] = c.args<1>();
    if (getattr(self, names::keys_cache).is_none())
        setattr(self, names::keys_cache,
                call_method(call_method(self, names::to_dict), names::keys));
    return getattr(self, names::keys_cache);
}

nb::object contains_impl(Call& c) {
    auto [self, item] = c.args<2>();
    return nb::bool_(contains(call_method(self, names::keys), item));
}

nb::object getitem(Call& c) {
    auto [self, item] = c.args<2>();
    if (!contains(call_method(self, names::keys), item))
        raise_with(nb::handle(PyExc_KeyError), item);
    return call_method(self, names::to_dict)[item];
}

nb::object get(Call& c) {
    auto [self, key, default_value] = c.args<3>();
    try {
        return get_item(self, key);
    } catch (nb::python_error& e) {
        if (!e.matches(PyExc_KeyError))
            throw;
        return nb::borrow(default_value);
    }
}

nb::object items(Call& c) {
    auto [self] = c.args<1>();
    return call_method(call_method(self, names::to_dict), names::items);
}

nb::object to_dict(Call& c) {
    auto [self] = c.args<1>();
    return with_context(call_method(getattr(self, names::file), names::open_binary),
                        [&](nb::handle stream) {
                            return call_method(c.global(names::json), names::load, {stream});
                        });
}

nb::object stream_dict_value(Call& c) {
    auto [self, key, buffer_size] = c.args<3>();
    return make_iterator(std::make_unique<ValueIterator>(self, key, buffer_size));
}

nb::object stream_between_strings(Call& c) {
    auto [cls, file, string_from, string_to, start, buffer_size] = c.args<6>();
    return make_iterator(
        std::make_unique<BetweenIterator>(cls, file, string_from, string_to, start, buffer_size));
}

nb::object find_word(Call& c) {
    auto [file, word, start, buffer_size] = c.args<4>();
    // buffer_size is converted before start: a call with both wrong reports buffer_size.
    const Py_ssize_t buffer_bytes = to_index(buffer_size);
    const Py_ssize_t start_position = to_index(start);
    return nb::int_(find_word_position(ByteStream(file), word, start_position, buffer_bytes));
}

} // namespace

void bind_streamed_dict(Module& m) {
    ClassBuilder cls(m, "_StreamedDict", {},
                     " Class used by the execute method of ExternalProgram to hold the "
                     "result_content, so that it can be handled both as a dict (backward "
                     "compatibility) and streamed, to cope with large files. ");
    auto encoding_arg = [] { return arg("encoding", Ann::str()).def("utf-8"); };
    cls.method({"__init__", init, {self_(), arg("file", Ann::expr("File")), encoding_arg()}})
        .class_method({"from_url",
                       from_url,
                       {cls_(), arg("url", Ann::str()), encoding_arg()},
                       Ann::text_ref("_StreamedDict")})
        .class_method({"from_dict",
                       from_dict,
                       {cls_(), arg("d", Ann::dict()), encoding_arg()},
                       Ann::text_ref("_StreamedDict")})
        .property({"encoding", encoding, {self_()}, Ann::str()})
        .method({"keys", keys, {self_()}, Ann::expr("KeysView[str]")})
        .method(
            {"__contains__", contains_impl, {self_(), arg("item", Ann::expr("Any"))}, Ann::bool_()})
        .method({"__getitem__", getitem, {self_(), arg("item", Ann::str())}, Ann::expr("Any")})
        .method({"get",
                 get,
                 {self_(), arg("key", Ann::str()), arg("default", Ann::expr("Any")).def_none()},
                 Ann::expr("Any")})
        .method({"items", items, {self_()}, Ann::expr("ItemsView[str, Any]")})
        .method({"to_dict", to_dict, {self_()}, Ann::dict()})
        .method({"stream_dict_value",
                 stream_dict_value,
                 {self_(), arg("key", Ann::str()), kwonly("buffer_size", Ann::int_()).def(65536)},
                 Ann::expr("Iterator[str]"),
                 " Returns the value of the key as an iterator without loading the content in "
                 "memory. Only works for a key and a string value written in double quotes, with "
                 "no double-quote character inside the value.\n\n"
                 "        :param buffer_size: number of characters returned by one step of the "
                 "iterator.\n        "})
        .method({"get_value_as_file",
                 get_value_as_file,
                 {self_(), arg("key", Ann::str()), kwonly("base64_decode", Ann::bool_()).def(true),
                  kwonly("decompress", Ann::bool_()).def(false)},
                 Ann::expr("Optional[File]"),
                 " Returns the value of the key as a file without loading the content in "
                 "memory.\n\n"
                 "        :param base64_decode: decode the value from base64 first.\n"
                 "        :param decompress: decompress and base64-decode the value.\n        "})
        .class_method(
            {"_stream_between_strings",
             stream_between_strings,
             {cls_(), arg("file", Ann::expr("IO")), arg("string_from", Ann::expr("AnyStr")),
              arg("string_to", Ann::expr("AnyStr")).def_none(), kwonly("start", Ann::int_()).def(0),
              kwonly("buffer_size", Ann::int_()).def(65536)},
             Ann::expr("Iterator[AnyStr]")})
        .static_method(
            {"_find_word_position",
             find_word,
             {arg("file", Ann::expr("IO")), arg("word", Ann::expr("AnyStr")),
              kwonly("start", Ann::int_()).def(0), kwonly("buffer_size", Ann::int_()).def(65536)},
             Ann::int_(),
             " Finds the first occurrence of the literal word within the file and "
             "returns its absolute position: the start position is not subtracted "
             "from it. "});
    nb::object klass = cls.finish_and_bind();
    PyObject* members = reinterpret_cast<PyTypeObject*>(klass.ptr())->tp_dict;
    m.state().keep(Kept::StreamDictValue, PyDict_GetItemString(members, "stream_dict_value"));
    m.state().keep(Kept::StreamBetweenStrings,
                   PyDict_GetItemString(members, "_stream_between_strings"));
    m.state().keep(Kept::FindWordPosition, PyDict_GetItemString(members, "_find_word_position"));
}

} // namespace tarnel::ostrel
