// Pieces of OBJ and MTL lines: splitting as str.split() does for ASCII text, and the numbers
// whose plain decimal forms convert here exactly as float() and int() convert them.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace tarnel::geometry::obj {

// The pieces of an ASCII line between runs of whitespace (str.isspace of ASCII), in order.
void split(std::string_view line, std::vector<std::string_view>& pieces);

// A decimal number [+-](digits[.digits]|.digits)[(e|E)[+-]digits], correctly rounded as float()
// rounds it; false for any other text (the caller asks float() then).
bool parse_float(std::string_view text, double& out);

// [+-]digits of at most 18 digits; false for any other text (the caller asks int() then).
bool parse_int(std::string_view text, long long& out);

// The part of a vertex reference before its first "/".
inline std::string_view vertex_part(std::string_view ref) {
    const size_t slash = ref.find('/');
    return slash == std::string_view::npos ? ref : ref.substr(0, slash);
}

// A 1-based or relative (negative) reference resolved against `count` vertices read so far:
// a zero-based index, or -1 when it is 0 or out of range.
inline long long resolve(long long ref, long long count) {
    if (ref > 0)
        return ref <= count ? ref - 1 : -1;
    if (ref < 0)
        return count + ref >= 0 ? count + ref : -1;
    return -1;
}

} // namespace tarnel::geometry::obj
