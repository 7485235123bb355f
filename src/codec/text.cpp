// Characters, runs, the standard library's ways of splitting a text and the plain number grammar.
#include "text.h"

#include "search.h"

namespace tarnel::codec::text {

// The lead byte gives the length n, and the mask 0x3F >> (n - 1) keeps its payload bits: 0x1F,
// 0x0F or 0x07 for 2, 3 or 4 bytes. E2 80 A8 starts with 2, becomes 0x80 and ends as 0x2028. `i`
// must lie inside `s` on the first byte of a character, and `s` must end on a character boundary,
// since n is returned in full even when the loop stops at the end.
size_t decode(Text s, size_t i, char32_t& cp) {
    const auto b = static_cast<unsigned char>(s[i]);
    if (b < 0x80) {
        cp = b;
        return 1;
    }
    const size_t n = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : 2;
    char32_t value = b & (0x3F >> (n - 1));
    for (size_t k = 1; k < n && i + k < s.size(); ++k)
        value = value << 6 | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    cp = value;
    return n;
}

bool is_space(char32_t c) {
    if (c < 0x80)
        return (c >= 0x09 && c <= 0x0D) || (c >= 0x1C && c <= 0x20);
    return c == 0x85 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 ||
           c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

size_t space_run(Text s, size_t i) {
    while (i < s.size()) {
        char32_t cp;
        const size_t n = decode(s, i, cp);
        if (!is_space(cp))
            break;
        i += n;
    }
    return i;
}

// ASCII is settled without decoding, so `digit` is asked only about code points from 0x80 up.
size_t digit_run(Text s, size_t i, DigitTest digit) {
    while (i < s.size()) {
        const char c = s[i];
        if (c >= '0' && c <= '9') {
            ++i;
            continue;
        }
        if (static_cast<unsigned char>(c) < 0x80)
            break;
        char32_t cp;
        const size_t n = decode(s, i, cp);
        if (!digit(cp))
            break;
        i += n;
    }
    return i;
}

// The test comes first because substr throws when `from` is past the end; `from` equal to the size
// is allowed. The hit is relative to the cut view, so `from` is added back.
size_t find_from(Text s, Text word, size_t from) {
    if (from > s.size())
        return npos;
    const size_t at = find_bytes(s.substr(from), word);
    return at == npos ? npos : from + at;
}

// With open "<a>" and close "</a>", "<a>\nx\n</a>" gives begin 0, end 10 and data 4 to 5.
std::vector<BlockMatch> find_blocks(Text s, Text open, Text close, bool break_after, bool first) {
    const Closings closings(s, close, [&](size_t c) {
        const size_t e = c + close.size();
        if (!break_after)
            return e;
        // A closing word without a line break after it yields npos, so Closings drops it and the
        // data runs on to a later one.
        const size_t n = line_break(s, e);
        return n ? e + n : npos;
    });
    std::vector<BlockMatch> blocks;
    for (size_t a = find_from(s, open, 0); a != npos;) {
        bool exhausted = false;
        size_t end = 0;
        const Span data = closings.block(a + open.size(), &end, &exhausted);
        if (exhausted)
            break;
        // This opening has no line break after it. The search resumes one byte on, not past the
        // word, so an overlapping occurrence is still tried.
        if (!data.found()) {
            a = find_from(s, open, a + 1);
            continue;
        }
        blocks.push_back({a, end, data});
        if (first)
            break;
        a = find_from(s, open, end);
    }
    return blocks;
}

// Continuation bytes return 0, which lets for_each_line advance byte by byte without decoding. C2
// 85 is U+0085; E2 80 A8 and E2 80 A9 are U+2028 and U+2029.
size_t line_boundary(Text s, size_t i) {
    const auto b = static_cast<unsigned char>(s[i]);
    if (b == '\r')
        return i + 1 < s.size() && s[i + 1] == '\n' ? 2 : 1;
    if (b == '\n' || b == 0x0B || b == 0x0C || (b >= 0x1C && b <= 0x1E))
        return 1;
    if (b == 0xC2 && i + 1 < s.size() && static_cast<unsigned char>(s[i + 1]) == 0x85)
        return 2;
    if (b == 0xE2 && i + 2 < s.size() && static_cast<unsigned char>(s[i + 1]) == 0x80) {
        const auto c = static_cast<unsigned char>(s[i + 2]);
        if (c == 0xA8 || c == 0xA9)
            return 3;
    }
    return 0;
}

std::vector<Span> split_lines(Text s, Span within) {
    std::vector<Span> lines;
    for_each_line(s, within, [&](Span line) { lines.push_back(line); });
    return lines;
}

// The view is cut at the end but still starts at 0, so positions remain offsets into `s`. Skipping
// white space before each word means that no empty word is stored.
void split_words(Text s, Span within, std::vector<Span>& out) {
    Text part = s.substr(0, within.end);
    size_t i = within.begin;
    while (true) {
        i = space_run(part, i);
        if (i >= within.end)
            return;
        const size_t start = i;
        while (i < within.end) {
            char32_t cp;
            const size_t n = decode(part, i, cp);
            if (is_space(cp))
                break;
            i += n;
        }
        out.push_back({start, i});
    }
}

namespace {

// The blanks that float() and int() strip within ASCII: not the separators 0x1C to 0x1F, which
// str.isspace() counts.
bool ascii_blank(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

Text trimmed(Text t) {
    while (!t.empty() && ascii_blank(t.front()))
        t.remove_prefix(1);
    while (!t.empty() && ascii_blank(t.back()))
        t.remove_suffix(1);
    return t;
}

} // namespace

bool python_float(Text t, double& value) {
    PlainNumber n;
    return plain_number(trimmed(t), n) && plain_value(n, value);
}

// A point or exponent is refused even for a whole value such as "1e3", as int() does. Leading
// zeros count towards the 18 digits.
bool python_int(Text t, long long& value) {
    PlainNumber n;
    // Up to 18 digits a long long holds every value.
    return plain_number(trimmed(t), n) && !n.decimal && n.digits <= 18 && plain_value(n, value);
}

} // namespace tarnel::codec::text
