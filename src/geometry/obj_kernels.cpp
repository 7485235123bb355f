/*
 * Cuts ASCII lines at whitespace and converts plain decimal numbers without creating Python
 * objects. The pieces are views into the caller's line and last only as long as its text. Both
 * parsers take a narrow grammar and refuse the rest, such as "1_000", so a false result means "not
 * decided here" and not "malformed". No state is kept between calls.
 */
#include "obj_kernels.h"

#include <array>
#include <charconv>

namespace tarnel::geometry::obj {

namespace {

// The ASCII characters that str.isspace() accepts.
constexpr auto spaces = [] {
    std::array<bool, 256> table{};
    for (unsigned char ch : {' ', '\t', '\n', '\v', '\f', '\r', '\x1c', '\x1d', '\x1e', '\x1f'})
        table[ch] = true;
    return table;
}();

bool is_space(char ch) {
    // Where char is signed, a byte above 0x7f would be a negative index without the cast.
    return spaces[static_cast<unsigned char>(ch)];
}

bool is_digit(char ch) {
    return ch >= '0' && ch <= '9';
}

} // namespace

void split(std::string_view line, std::vector<std::string_view>& pieces) {
    pieces.clear();
    size_t i = 0;
    const size_t n = line.size();
    while (i < n) {
        while (i < n && is_space(line[i]))
            ++i;
        const size_t start = i;
        while (i < n && !is_space(line[i]))
            ++i;
        if (i > start)
            pieces.push_back(line.substr(start, i - start));
    }
}

bool parse_float(std::string_view text, double& out) {
    size_t i = 0;
    const size_t n = text.size();
    if (i < n && (text[i] == '+' || text[i] == '-'))
        ++i;
    const size_t mantissa = i;
    size_t digits = 0;
    while (i < n && is_digit(text[i]))
        ++i, ++digits;
    if (i < n && text[i] == '.') {
        ++i;
        while (i < n && is_digit(text[i]))
            ++i, ++digits;
    }
    // Counts digits on both sides of the point, so "5." and ".5" pass while "." and "-" don't.
    if (digits == 0)
        return false;
    if (i < n && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < n && (text[i] == '+' || text[i] == '-'))
            ++i;
        size_t exponent = 0;
        while (i < n && is_digit(text[i]))
            ++i, ++exponent;
        if (exponent == 0)
            return false;
    }
    if (i != n)
        return false;
    // from_chars takes no leading '+'; the sign is applied after the exact conversion.
    const char* first = text.data() + mantissa;
    // The grammar check above keeps out "inf" and "nan", which from_chars would accept. A value
    // out of range, such as "1e999", gives an error code here and is left to the caller.
    const auto [end, ec] = std::from_chars(first, text.data() + n, out);
    if (ec != std::errc() || end != text.data() + n)
        return false;
    // Negating the result keeps the sign of zero: "-0" becomes -0.0.
    if (mantissa > 0 && text[0] == '-')
        out = -out;
    return true;
}

bool parse_int(std::string_view text, long long& out) {
    size_t i = 0;
    const size_t n = text.size();
    bool negative = false;
    if (i < n && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    // Eighteen digits stay below 10^18, which a long long holds, so the loop needs no overflow
    // test. Leading zeros count towards the limit.
    if (i == n || n - i > 18)
        return false;
    long long value = 0;
    for (; i < n; ++i) {
        if (!is_digit(text[i]))
            return false;
        value = value * 10 + (text[i] - '0');
    }
    out = negative ? -value : value;
    return true;
}

} // namespace tarnel::geometry::obj
