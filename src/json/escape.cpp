// The JSON string escapes of the standard writer: '"', '\\' and the short control escapes, other
// controls as \u00XX; with ensure_ascii every character outside ' '..'~' as \uXXXX, those past
// the Basic Multilingual Plane as their UTF-16 surrogate pair.
#include "json/json.h"
#include "json/text.h"

#include <algorithm>
#include <cstdint>

namespace tarnel::json {

namespace {

constexpr char hex[] = "0123456789abcdef";
// Characters escaped at a time.
constexpr size_t piece = 256;

// The short escape of an ASCII character, 'u' for \u00XX, or 0 where it stands as it is
// (ensure_ascii escapes 0x7f as well; see plain_ascii).
constexpr auto escapes = [] {
    struct Table {
        char of[128] = {};
    } t;
    for (int c = 0; c < 0x20; ++c)
        t.of[c] = 'u';
    t.of['"'] = '"';
    t.of['\\'] = '\\';
    t.of['\b'] = 'b';
    t.of['\f'] = 'f';
    t.of['\n'] = 'n';
    t.of['\r'] = 'r';
    t.of['\t'] = 't';
    return t;
}();

char* put_u(char* out, uint32_t u) {
    out[0] = '\\';
    out[1] = 'u';
    out[2] = hex[(u >> 12) & 15];
    out[3] = hex[(u >> 8) & 15];
    out[4] = hex[(u >> 4) & 15];
    out[5] = hex[u & 15];
    return out + 6;
}

// The escape of an ASCII character that needs one.
char* put_ascii_escape(char* out, uint32_t c) {
    const char e = escapes.of[c];
    if (e == 'u')
        return put_u(out, c);
    out[0] = '\\';
    out[1] = e;
    return out + 2;
}

// ensure_ascii's escape of a character outside the printable ASCII range, or of '"' and '\\'.
char* put_escape(char* out, uint32_t c) {
    if (c < 0x7f)
        return put_ascii_escape(out, c);
    if (c < 0x10000)
        return put_u(out, c);
    c -= 0x10000;
    out = put_u(out, 0xd800 | (c >> 10));
    return put_u(out, 0xdc00 | (c & 0x3ff));
}

inline bool plain_ascii(uint32_t c) {
    return c >= ' ' && c <= '~' && c != '"' && c != '\\';
}

// True when none of the eight bytes in `x` needs an escape under ensure_ascii.
inline bool plain_word(uint64_t x) {
    constexpr uint64_t ones = 0x0101010101010101, highs = 0x8080808080808080;
    auto has_zero = [](uint64_t v) { return (v - ones) & ~v & highs; };
    const uint64_t below_space = (x - 0x20 * ones) & ~x & highs;
    return !((x & highs) | below_space | has_zero(x ^ (0x7f * ones)) | has_zero(x ^ ('"' * ones)) |
             has_zero(x ^ ('\\' * ones)));
}

// The characters s[0..n) of one kind, escaped; `out` has room for 12 characters each.
template <typename Char> char* escape_run(const Char* s, size_t n, char* out) {
    size_t i = 0;
    if constexpr (sizeof(Char) == 1) {
        for (; i + 8 <= n; i += 8) {
            uint64_t x;
            std::memcpy(&x, s + i, 8);
            if (!plain_word(x))
                break;
            std::memcpy(out, s + i, 8);
            out += 8;
        }
    }
    for (; i < n; ++i) {
        const uint32_t c = s[i];
        if (plain_ascii(c))
            *out++ = static_cast<char>(c);
        else
            out = put_escape(out, c);
    }
    return out;
}

// The characters of `text`, escaped in pieces, so that the room asked of `out` (room(n) gives n
// writable characters, wrote(end) takes them) stays small.
template <typename Out, typename Char> void escape_chars(Out& out, const Char* s, size_t n) {
    for (size_t at = 0; at < n; at += piece) {
        const size_t k = std::min(piece, n - at);
        out.wrote(escape_run(s + at, k, out.room(k * 12)));
    }
}

template <typename Out> void quote(Out& out, PyObject* text) {
    const size_t n = size_t(PyUnicode_GET_LENGTH(text));
    const void* data = PyUnicode_DATA(text);
    out.put('"');
    switch (PyUnicode_KIND(text)) {
    case PyUnicode_1BYTE_KIND:
        escape_chars(out, static_cast<const Py_UCS1*>(data), n);
        break;
    case PyUnicode_2BYTE_KIND:
        escape_chars(out, static_cast<const Py_UCS2*>(data), n);
        break;
    default:
        escape_chars(out, static_cast<const Py_UCS4*>(data), n);
    }
    out.put('"');
}

// A std::string appended to through a buffer of one piece.
class Appender {
  public:
    explicit Appender(std::string& s) : s_(s) {}
    char* room(size_t) { return buffer_; }
    void wrote(const char* end) { s_.append(buffer_, size_t(end - buffer_)); }
    void put(char c) { s_ += c; }

  private:
    std::string& s_;
    char buffer_[piece * 12];
};

} // namespace

void put_string(Text& out, PyObject* text) {
    // Most texts are ASCII without anything to escape: they are copied and checked in one pass,
    // and written again with their escapes where the check fails.
    if (PyUnicode_IS_ASCII(text)) {
        const auto* s = static_cast<const char*>(PyUnicode_DATA(text));
        const auto n = static_cast<size_t>(PyUnicode_GET_LENGTH(text));
        char* at = out.room(n + 2);
        char* to = at + 1;
        bool plain = true;
        size_t i = 0;
        for (; i + 8 <= n; i += 8) {
            uint64_t x;
            std::memcpy(&x, s + i, 8);
            plain &= plain_word(x);
            std::memcpy(to + i, &x, 8);
        }
        for (; i < n; ++i) {
            plain &= !escapes.of[static_cast<unsigned char>(s[i])] && s[i] != 0x7f;
            to[i] = s[i];
        }
        if (plain) {
            at[0] = '"';
            to[n] = '"';
            out.wrote(to + n + 1);
            return;
        }
    }
    quote(out, text);
}

void write_string(PyObject* text, std::string& out) {
    Appender appender(out);
    quote(appender, text);
}

void write_escaped(std::string_view text, std::string& out) {
    size_t plain = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x80 || !escapes.of[c])
            continue;
        out.append(text.data() + plain, i - plain);
        char escape[6];
        out.append(escape, put_ascii_escape(escape, c));
        plain = i + 1;
    }
    out.append(text.data() + plain, text.size() - plain);
}

} // namespace tarnel::json
