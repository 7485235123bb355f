// The header sections, the dump block and the parameter blocks.
#include "scan.h"

#include <string>

namespace tarnel::brondel::scan {

namespace {

// The group of `(?P<g>.*)(?:\r\n|\n|\r)<close>` from `v`, `.` not matching a line feed: the
// longest one. `last` remembers, per line, the last "\r<close>" of that line.
struct GreedyLine {
    Text close;
    size_t line_end = npos;
    size_t last = npos;

    size_t end_from(Text s, size_t v) {
        size_t e = s.find('\n', v);
        if (e == npos)
            e = s.size();
        if (e < s.size() && starts(s, e + 1, close))
            return e;
        if (e != line_end) {
            line_end = e;
            last = npos;
            // Only this line is searched, from `v` (every later `v` of the line is greater).
            const Text line = s.substr(v, e - v);
            for (size_t c = line.rfind(close); c != npos && c > 0; c = line.rfind(close, c - 1)) {
                if (line[c - 1] == '\r') {
                    last = v + c - 1;
                    break;
                }
            }
        }
        return last != npos && last >= v ? last : npos;
    }
};

bool ends_with_dll(Text name) {
    if (name.size() < 5)
        return false;
    Text tail = name.substr(name.size() - 4);
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c + 32) : c; };
    return tail[0] == '.' && lower(tail[1]) == 'd' && lower(tail[2]) == 'l' &&
           lower(tail[3]) == 'l';
}

// The position after the first line break of `open` at `at`, when the line it opens is not empty.
size_t after_break(Text s, size_t at) {
    const size_t n = line_break(s, at);
    return n ? at + n : npos;
}

Span find_version(Text s) {
    constexpr Text open = "[VERSION EXTERNALS]";
    GreedyLine rest{"[END OF VERSION EXTERNALS]"};
    for (size_t a = s.find(open); a != npos; a = s.find(open, a + 1)) {
        const size_t p = after_break(s, a + open.size());
        if (p == npos)
            continue;
        // [^=\r\n]+ up to the "=" that closes a name ending in ".dll"
        size_t e = p;
        while (e < s.size() && s[e] != '=' && s[e] != '\r' && s[e] != '\n')
            ++e;
        if (e >= s.size() || s[e] != '=' || !ends_with_dll(s.substr(p, e - p)))
            continue;
        const size_t end = rest.end_from(s, e + 1);
        if (end != npos)
            return {e + 1, end};
    }
    return {};
}

struct Model {
    Span type, name;
};

Model find_model(Text s, DigitTest digit) {
    constexpr Text open = "[MODEL]";
    constexpr Text middle = " : Model = ";
    GreedyLine rest{"[END OF MODEL]"};
    for (size_t a = s.find(open); a != npos; a = s.find(open, a + 1)) {
        const size_t p = after_break(s, a + open.size());
        if (p == npos || p >= s.size())
            continue;
        char32_t cp;
        const size_t n = decode(s, p, cp);
        if (digit_run(s, p, digit) == p || !starts(s, p + n, middle))
            continue;
        const size_t v = p + n + middle.size();
        const size_t end = rest.end_from(s, v);
        if (end != npos)
            return {{p, p + n}, {v, end}};
    }
    return {};
}

// \s+(?P<digit>\d) <label>( = )?(?:\r\n|\n|\r), from the line break before it at `p`: the
// position after, and the digit.
size_t calculation_line(Text s, size_t p, Text label, DigitTest digit, Span& found) {
    if (p >= s.size() || (s[p] != '\r' && s[p] != '\n'))
        return npos;
    const size_t d = space_run(s, p);
    // The line break takes one or two of the blanks; \s+ needs one more.
    if (d - p < 2 || d >= s.size())
        return npos;
    char32_t cp;
    const size_t n = decode(s, d, cp);
    if (digit_run(s, d, digit) == d || !starts(s, d + n, label))
        return npos;
    size_t q = d + n + label.size();
    if (starts(s, q, " = ") && line_break(s, q + 3))
        q += 3;
    found = {d, d + n};
    return q;
}

Span find_calculation_type(Text s, DigitTest digit) {
    constexpr Text open = "[CALCULATIONTYPE]";
    constexpr Text close = "[END OF CALCULATIONTYPE]";
    for (size_t a = s.find(open); a != npos; a = s.find(open, a + 1)) {
        Span main, sub;
        const size_t q =
            calculation_line(s, a + open.size(), " : Main calculationtype", digit, main);
        if (q == npos)
            continue;
        const size_t r = calculation_line(s, q, " : Sub calculationtype", digit, sub);
        if (r == npos)
            continue;
        const size_t n = line_break(s, r);
        if (n && starts(s, r + n, close))
            return main;
    }
    return {};
}

} // namespace

Header find_header(Text s, DigitTest digit) {
    Header h;
    h.version = find_version(s);
    const Model model = find_model(s, digit);
    h.model_type = model.type;
    h.model_type_name = model.name;
    h.main_calculation_type = find_calculation_type(s, digit);
    return h;
}

Span find_dump(Text s) {
    constexpr Text open = "[END OF INPUT DATA]";
    static constexpr Text key = "[END OF DUMPFILE";
    auto close = [s](size_t c) -> size_t {
        size_t e = c + key.size();
        if (starts(s, e, " OUTPUT]"))
            return e + 8;
        return starts(s, e, "]") ? e + 1 : npos;
    };
    const Closings closings(s, key, close);
    for (size_t a = s.find(open); a != npos; a = s.find(open, a + 1)) {
        const size_t p = after_break(s, a + open.size());
        if (p == npos || !starts(s, p, "[DUMPFILE"))
            continue;
        size_t o = p + 9;
        if (starts(s, o, " OUTPUT]"))
            o += 8;
        else if (starts(s, o, "]"))
            o += 1;
        else
            continue;
        bool exhausted = false;
        const Span data = closings.block(o, nullptr, &exhausted);
        if (data.found())
            return data;
        if (exhausted)
            return {};
    }
    return {};
}

std::vector<BlockMatch> find_sections(Text s, Text open, Text close, bool first) {
    const std::string opening = "[" + std::string(open) + "]";
    const std::string closing = "[END OF " + std::string(close) + "]";
    return find_blocks(s, opening, closing, false, first);
}

Span find_block(Text s, Text open, Text close) {
    const std::vector<BlockMatch> blocks = find_sections(s, open, close, true);
    return blocks.empty() ? Span{} : blocks[0].data;
}

} // namespace tarnel::brondel::scan
