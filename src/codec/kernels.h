// Internal to the codec library: the tables the scalar rules and the vector kernels share, and
// the kernels' interface.
#pragma once

#include "base64.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace tarnel::codec {

inline constexpr char base64_alphabet[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The value of every alphabet character; 0xff for every other byte, padding included.
inline constexpr std::array<uint8_t, 256> base64_values = [] {
    std::array<uint8_t, 256> table{};
    table.fill(0xff);
    for (int i = 0; i < 64; ++i)
        table[static_cast<uint8_t>(base64_alphabet[i])] = static_cast<uint8_t>(i);
    return table;
}();

// What a decoding kernel did with the front of a text.
struct CleanRun {
    size_t characters; // decoded: a multiple of 4, giving characters / 4 * 3 bytes
    size_t resume;     // no block of alphabet characters starts before this offset
};

// Decodes whole blocks of alphabet characters from the front of `text` into `out`, which has room
// for `space` bytes; stops at the first block holding any other byte, or when the next block or
// its store no longer fits (resume is then `size`). After a block with other bytes, resume is just
// past the last of them: text dense with such bytes costs at most one call a block, and the clean
// run after a line break is tried at once.
using CleanDecoder = CleanRun (*)(const uint8_t* text, size_t size, uint8_t* out, size_t space);

// Encodes whole 3-byte groups from the front of `data` into `out`, which has room for
// size / 3 * 4 characters; returns the bytes encoded, a multiple of 3. The rest is the caller's.
using GroupEncoder = size_t (*)(const uint8_t* data, size_t size, char* out);

// The processor's best instruction set.
Isa detect_isa();

// The kernels of `isa`; null for Isa::Scalar, which has none.
CleanDecoder clean_decoder(Isa isa);
GroupEncoder group_encoder(Isa isa);

} // namespace tarnel::codec
