// Scanners of the brondel output file (".fod"): the sections that the parsers' patterns describe,
// found with the patterns' own matching rules (leftmost match, greedy and lazy choices in their
// order) but in linear time. Texts are UTF-8; positions are byte offsets.
#pragma once

#include "codec/text.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tarnel::brondel::scan {

using namespace codec::text;

// Polynomial hashes of texts, sum of byte * base^k modulo 2^61 - 1, with a base drawn once per
// process: equal texts hash equal; different texts of the same length rarely do.
struct TextHash {
    static constexpr uint64_t modulus = (uint64_t{1} << 61) - 1;
    static uint64_t base();
    static uint64_t mul(uint64_t a, uint64_t b) {
        const unsigned __int128 p = static_cast<unsigned __int128>(a) * b;
        const uint64_t r = static_cast<uint64_t>(p & modulus) + static_cast<uint64_t>(p >> 61);
        return r >= modulus ? r - modulus : r;
    }
    static uint64_t add(uint64_t a, uint64_t b) {
        const uint64_t r = a + b;
        return r >= modulus ? r - modulus : r;
    }
    static uint64_t of(Text t) {
        uint64_t h = 0;
        for (size_t i = t.size(); i-- > 0;)
            h = add(mul(h, base()), static_cast<unsigned char>(t[i]));
        return h;
    }
    // A key for a text of `size` bytes and hash `h`.
    static uint64_t key(uint64_t h, size_t size) { return h ^ (size * 0x9E3779B97F4A7C15ull); }
};

// str.split(separator) with a separator that is not empty.
std::vector<Span> split_at(Text s, Span within, Text separator);
// shlex.split(line, posix=False): false for an unclosed quotation.
bool shlex_split(Text s, Span line, std::vector<Span>& out);

// --- the sections ---

struct Header {
    Span version, model_type, model_type_name, main_calculation_type;
};
// The version, model and calculation-type sections, each its first match; a section not found
// leaves its spans empty.
Header find_header(Text s, DigitTest digit);

// The dump data: the group `data` of the first dump block.
Span find_dump(Text s);
// The matches of
//   \[<open>\](?:\r\n|\n|\r)(?P<data>.*?)(?:\r\n|\n|\r)\[END OF <close>\]
// as find_blocks gives them; `open` and `close` are section names.
std::vector<BlockMatch> find_sections(Text s, Text open, Text close, bool first = false);
// The group `data` of the first match.
Span find_block(Text s, Text open, Text close);

struct Table {
    Span name, columns, data;
};
// Every table block of version 19, in order, as finditer gives them.
std::vector<Table> find_tables(Text s);

struct ResultTable {
    Span cpt_name; // not found when the table has no CPT line
    Span pile_type, pile_group, piles, columns, frame;
};
struct ResultBlock {
    Span name;
    std::vector<ResultTable> tables;
};
// Every version-17 result block of `s` from `from`, each with the tables of its data, in order;
// `from_line_start` tells whether `from` counts as the start of a line.
std::vector<ResultBlock> find_result_blocks(Text s, DigitTest digit, size_t from = 0,
                                            bool from_line_start = true);

} // namespace tarnel::brondel::scan
