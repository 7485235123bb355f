// The scanner of the sedrona ".sld" output text: the blocks that the parser's patterns describe,
// found with the patterns' own rules (leftmost match, greedy and lazy choices in their order) in
// linear time. Texts are UTF-8; positions are byte offsets.
#pragma once

#include "codec/text.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tarnel::sedrona::sld {

using namespace codec::text;

// One match of a pattern: its whole extent and its groups in pattern order.
struct Match {
    size_t begin = npos, end = npos;
    Span groups[3];
    bool found() const { return begin != npos; }
    Span whole() const { return {begin, end}; }
};

enum class Block {
    Results,        // group: the lines between the markers
    Vertical,       // group: the lines between the markers
    TimeSettlement, // groups: time step count, load step count; data rows: data_group
    Depths,         // group: data; likewise the next two
    Leakages,
    DrainedLayers,
    Stresses,      // groups: headers, data
    TimeDependent, // groups: headers, data
    TimeBlock,     // groups: time, data
    Residual,      // groups: headers, data
};

// The first match of `block` in `s`.
Match search(Text s, Block block, DigitTest digit);
// Every match of `block` in `s`, left to right and without overlap.
std::vector<Match> find_all(Text s, Block block, DigitTest digit);
// The group that holds a block's data rows.
Span data_group(const Match& m, Block block);

// A coordinate line: groups `coordinate` and `axes`.
struct Coordinate {
    Span value, axis;
};
std::vector<Coordinate> find_coordinates(Text s);
// The group `path` of the first FILENAME line.
Span find_file_name(Text s);

} // namespace tarnel::sedrona::sld
