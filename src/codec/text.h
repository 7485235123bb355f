// Characters, runs, lazy blocks, the standard library's ways of splitting a text and the plain
// number grammar, on UTF-8: what the scanners of the output parsers share. Positions are byte
// offsets.
#pragma once

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

namespace tarnel::codec::text {

using Text = std::string_view;
constexpr size_t npos = std::string_view::npos;

struct Span {
    size_t begin = npos;
    size_t end = npos;
    bool found() const { return begin != npos; }
    Text of(Text text) const { return text.substr(begin, end - begin); }
};

// The Unicode decimal digits beyond ASCII (what `\d` matches in a text pattern).
using DigitTest = bool (*)(char32_t);

// --- characters and runs ---

// The code point at `i` of valid UTF-8 and its length in bytes.
size_t decode(Text s, size_t i, char32_t& cp);
// White space as `\s` and str.split() see it.
bool is_space(char32_t cp);
// The end of the longest run of white space (`\s*`) or of digits (`\d*`) from `i`.
size_t space_run(Text s, size_t i);
size_t digit_run(Text s, size_t i, DigitTest digit);
inline bool starts(Text s, size_t i, Text literal) {
    return i <= s.size() && s.substr(i).starts_with(literal);
}
// The length of the first alternative of (?:\r\n|\n|\r) at `i`, 0 when none matches.
inline size_t line_break(Text s, size_t i) {
    if (i >= s.size())
        return 0;
    if (s[i] == '\r')
        return i + 1 < s.size() && s[i + 1] == '\n' ? 2 : 1;
    return s[i] == '\n' ? 1 : 0;
}

// The first `word` in `s` from `from`, or npos.
size_t find_from(Text s, Text word, size_t from);

// --- lazy blocks ---

// The closing lines of a lazy group under DOTALL, `(?P<data>.*?)(?:\r\n|\n|\r)<closing>`: the
// places of `key` that a line break precedes, each with the end of the match that `close(place)`
// gives (npos where it closes nothing), indexed once.
class Closings {
  public:
    template <typename Close> Closings(Text s, Text key, Close close) : s_(s) {
        for (size_t c = find_from(s, key, 0); c != npos; c = find_from(s, key, c + 1)) {
            if (c == 0 || (s[c - 1] != '\n' && s[c - 1] != '\r'))
                continue;
            const size_t e = close(c);
            if (e != npos)
                at_.push_back({c, e});
        }
    }

    // The smallest q >= d at which (?:\r\n|\n|\r) and a closing line follow, and the match's end.
    size_t lazy_end(size_t d, size_t* end) const {
        auto it = std::lower_bound(at_.begin(), at_.end(), d + 1,
                                   [](const auto& a, size_t v) { return a.first < v; });
        if (it == at_.end())
            return npos;
        *end = it->second;
        const size_t c = it->first;
        return c >= d + 2 && s_[c - 2] == '\r' && s_[c - 1] == '\n' ? c - 2 : c - 1;
    }

    // (?:\r\n|\n|\r)(?P<data>.*?) and the closing line, for an opening that ends at `o`: the
    // data, trying the two-character line break first. `exhausted` is set when no closing line
    // follows, so none follows a later opening either.
    Span block(size_t o, size_t* end, bool* exhausted) const {
        const size_t n = line_break(s_, o);
        if (!n)
            return {};
        size_t match_end = 0;
        size_t q = lazy_end(o + n, &match_end);
        size_t d = o + n;
        if (q == npos && n == 2) {
            q = lazy_end(o + 1, &match_end);
            d = o + 1;
        }
        if (q == npos) {
            *exhausted = true;
            return {};
        }
        if (end)
            *end = match_end;
        return {d, q};
    }

  private:
    Text s_;
    std::vector<std::pair<size_t, size_t>> at_;
};

// The matches, left to right and without overlap (all, or the first), of
//   <open>(?:\r\n|\n|\r)(?P<data>.*?)(?:\r\n|\n|\r)<close>
// under DOTALL, `open` and `close` literals, with one more line break after <close> when
// `break_after` is set.
struct BlockMatch {
    size_t begin, end;
    Span data;
};
std::vector<BlockMatch> find_blocks(Text s, Text open, Text close, bool break_after = false,
                                    bool first = false);

// --- the standard library's splitting ---

// The length of the line boundary of str.splitlines() at `i` of `s`, 0 when there is none.
size_t line_boundary(Text s, size_t i);
// f(line) for every line of str.splitlines(), without its line boundary.
template <typename F> void for_each_line(Text s, Span within, F&& f) {
    const Text part = s.substr(0, within.end);
    size_t start = within.begin;
    size_t i = within.begin;
    while (i < within.end) {
        const size_t n = line_boundary(part, i);
        if (n == 0) {
            ++i;
            continue;
        }
        f(Span{start, i});
        i += n;
        start = i;
    }
    if (start < within.end)
        f(Span{start, within.end});
}
// str.splitlines(): the lines without their line boundaries.
std::vector<Span> split_lines(Text s, Span within);
// str.split(): the words between runs of white space.
void split_words(Text s, Span within, std::vector<Span>& out);

// --- numbers ---

// The plain grammar of a number: sign, digits, point, exponent, nothing around.
struct PlainNumber {
    Text text; // without a plus sign, which from_chars refuses
    bool negative = false;
    size_t digits = 0;      // before and after the point
    size_t significant = 0; // the digits after the leading zeros
    bool decimal = false;   // written with a point or an exponent
    long exponent = 0;      // the power of ten of the last digit, its written part capped at 1000
};
inline bool is_ascii_digit(char c) {
    return c >= '0' && c <= '9';
}
// False for a text outside the grammar. Forced inline with its value reader: the table readers
// call them per value, and a call per value costs about a tenth of the read.
[[gnu::always_inline]] inline bool plain_number(Text t, PlainNumber& n) {
    size_t i = 0;
    n.negative = false;
    if (i < t.size() && (t[i] == '+' || t[i] == '-'))
        n.negative = t[i++] == '-';
    n.text = n.negative ? t : t.substr(i);
    size_t significant = 0;
    bool leading = true;
    auto digit_run = [&]() {
        const size_t start = i;
        for (; i < t.size() && is_ascii_digit(t[i]); ++i) {
            if (leading && t[i] == '0')
                continue;
            leading = false;
            ++significant;
        }
        return i - start;
    };
    const size_t whole = digit_run();
    size_t fraction = 0;
    bool decimal = false;
    if (i < t.size() && t[i] == '.') {
        decimal = true;
        ++i;
        fraction = digit_run();
    }
    if (whole + fraction == 0)
        return false;
    long exponent = 0;
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        decimal = true;
        ++i;
        bool below = false;
        if (i < t.size() && (t[i] == '+' || t[i] == '-'))
            below = t[i++] == '-';
        const size_t start = i;
        for (; i < t.size() && is_ascii_digit(t[i]); ++i)
            if (exponent < 1000)
                exponent = exponent * 10 + (t[i] - '0');
        if (i == start)
            return false;
        if (below)
            exponent = -exponent;
    }
    n.digits = whole + fraction;
    n.significant = significant;
    n.decimal = decimal;
    n.exponent = exponent - static_cast<long>(fraction);
    return i == t.size();
}
// The value of a number of the plain grammar: false where it is out of range.
template <typename T>
[[gnu::always_inline]] inline bool plain_value(const PlainNumber& n, T& value) {
    auto [end, error] = std::from_chars(n.text.data(), n.text.data() + n.text.size(), value);
    return error == std::errc() && end == n.text.data() + n.text.size();
}

// float() and int() of a text on the plain grammar with ASCII blanks around; false for anything
// else (other blanks and digits, underscores, names, a value out of range), which the
// interpreter's own conversion then reads.
bool python_float(Text t, double& value);
bool python_int(Text t, long long& value);

// A column value as pandas' numeric conversion reads it, on the plain grammar alone and where it
// is exact: an integer within int64 (`number` its decimal value, -0.0 for "-0"), or a decimal of
// at most 15 significant digits times a power of ten up to 22. Other values are left to pandas.
enum class ColumnNumber { Int, Float, Other };
[[gnu::always_inline]] inline ColumnNumber column_number(Text t, int64_t& integer, double& number) {
    PlainNumber n;
    if (!plain_number(t, n))
        return ColumnNumber::Other;
    if (!n.decimal) {
        if (!plain_value(n, integer))
            return ColumnNumber::Other;
        number = integer == 0 && n.negative ? -0.0 : static_cast<double>(integer);
        return ColumnNumber::Int;
    }
    if (n.significant > 15 || n.exponent < -22 || n.exponent > 22)
        return ColumnNumber::Other;
    return plain_value(n, number) ? ColumnNumber::Float : ColumnNumber::Other;
}

} // namespace tarnel::codec::text
