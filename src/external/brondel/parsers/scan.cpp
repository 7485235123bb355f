// The text hashes' base, the standard library's splitting at a separator and shlex's.
#include "scan.h"

#include <random>

namespace tarnel::brondel::scan {

uint64_t TextHash::base() {
    static const uint64_t drawn = [] {
        std::random_device device;
        // Two draws are joined into 64 bits; the remainder plus 257 lies in 257..modulus - 1, so
        // the base exceeds any byte value and is already reduced, as `mul` and `add` expect.
        const uint64_t b = (uint64_t{device()} << 32 | device()) % (modulus - 257);
        return b + 257;
    }();
    return drawn;
}

std::vector<Span> split_at(Text s, Span within, Text separator) {
    std::vector<Span> parts;
    // Cut only at the end, so that positions found in `part` are still offsets in `s` and no
    // separator reaching past `within` matches.
    Text part = s.substr(0, within.end);
    size_t start = within.begin;
    while (true) {
        const size_t at = part.find(separator, start);
        // The rest is kept even when empty: "a,,b," at "," gives "a", "", "b" and "".
        if (at == npos) {
            parts.push_back({start, within.end});
            return parts;
        }
        parts.push_back({start, at});
        start = at + separator.size();
    }
}

// Spans are appended to `out`, and those found before an unclosed quotation stay there.
bool shlex_split(Text s, Span line, std::vector<Span>& out) {
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    size_t i = line.begin;
    while (true) {
        while (i < line.end && blank(s[i]))
            ++i;
        if (i >= line.end)
            return true;
        const size_t start = i;
        const char quote = s[i];
        // A quote counts only at the start of a value: `a"b c"` gives `a"b` and `c"`, while `"a"b`
        // gives `"a"` and `b`.
        if (quote == '"' || quote == '\'') {
            // A quoted value ends at its closing quote, quotes kept.
            const size_t close = s.substr(0, line.end).find(quote, i + 1);
            if (close == npos)
                return false;
            i = close + 1;
        } else {
            while (i < line.end && !blank(s[i]))
                ++i;
        }
        out.push_back({start, i});
    }
}

} // namespace tarnel::brondel::scan
