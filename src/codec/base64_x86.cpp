// Vector kernels for x86 after Muła and Lemire's base64 with SIMD instructions: characters are
// classified and translated by nibble lookups with pshufb, 6-bit values are packed with
// multiply-adds, and encoding unpacks by multiply-shifts and translates by one offset lookup.
// Each kernel carries its instruction set as a function attribute and runs only where detect_isa
// found it.
#include "kernels.h"

#if defined(__x86_64__) || defined(__i386__)

#include <immintrin.h>

#include <bit>

#define TARNEL_SSE41 __attribute__((target("sse4.1")))
#define TARNEL_AVX2 __attribute__((target("avx2")))

namespace tarnel::codec {

namespace {

using Table = std::array<uint8_t, 16>;

// Validity by nibbles: each high nibble has one class bit, and invalid_low[low] holds the class
// bits of the high nibbles with which `low` makes no alphabet character. Bytes from 0x80 up have
// the class of the control characters, whose every low nibble is invalid.
constexpr Table high_class = {0x10, 0x10, 0x01, 0x02, 0x04, 0x08, 0x04, 0x08,
                              0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10};
constexpr Table invalid_low = {0x15, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11,
                               0x11, 0x11, 0x13, 0x1a, 0x1b, 0x1b, 0x1b, 0x1a};

// Added to a valid character to give its value, by high nibble; '/' shares the nibble of '+' and
// is looked up one entry lower.
constexpr Table value_shift = {0, 16, 19, 4, 191, 191, 185, 185, 0, 0, 0, 0, 0, 0, 0, 0};

constexpr bool decode_tables_agree() {
    for (int ch = 0; ch < 256; ++ch) {
        const int high = ch >> 4;
        const bool valid = (invalid_low[ch & 15] & high_class[high]) == 0;
        if (valid != (base64_values[ch] < 64))
            return false;
        const int shift = value_shift[ch == '/' ? high - 1 : high];
        if (valid && static_cast<uint8_t>(ch + shift) != base64_values[ch])
            return false;
    }
    return true;
}
static_assert(decode_tables_agree());

// Encoding translates a value v by adding char_offset[encoding_class(v)]: the class is computed
// with a saturating subtraction and one comparison, as the kernels do.
constexpr int encoding_class(int value) {
    return value < 26 ? 13 : value > 51 ? value - 51 : 0;
}

constexpr Table char_offset = [] {
    Table table{};
    for (int value = 0; value < 64; ++value)
        table[encoding_class(value)] = static_cast<uint8_t>(base64_alphabet[value] - value);
    return table;
}();

constexpr bool encode_table_agrees() {
    for (int value = 0; value < 64; ++value)
        if (static_cast<char>(value + char_offset[encoding_class(value)]) != base64_alphabet[value])
            return false;
    return true;
}
static_assert(encode_table_agrees());

// Within each 16-byte lane: four 3-byte groups s0 s1 s2 spread to 32-bit words s1 s0 s2 s1, so
// the first 16-bit half holds s0 s1 and the second s1 s2 in the order the shifts need.
constexpr uint8_t group_spread[16] = {1, 0, 2, 1, 4, 3, 5, 4, 7, 6, 8, 7, 10, 9, 11, 10};

// Within each 16-byte lane: the three bytes of every packed 24-bit word, most significant first,
// into the lane's first 12 bytes.
constexpr uint8_t packed_bytes[16] = {2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, 128, 128, 128, 128};

TARNEL_SSE41 __m128i load_table(const uint8_t* table) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(table));
}

TARNEL_AVX2 __m256i load_table_twice(const uint8_t* table) {
    return _mm256_broadcastsi128_si256(load_table(table));
}

// 6-bit values to characters.
TARNEL_SSE41 __m128i translate(__m128i values, __m128i offsets) {
    __m128i classes = _mm_subs_epu8(values, _mm_set1_epi8(51));
    const __m128i letters = _mm_cmpgt_epi8(_mm_set1_epi8(26), values);
    classes = _mm_or_si128(classes, _mm_and_si128(letters, _mm_set1_epi8(13)));
    return _mm_add_epi8(values, _mm_shuffle_epi8(offsets, classes));
}

TARNEL_AVX2 __m256i translate(__m256i values, __m256i offsets) {
    __m256i classes = _mm256_subs_epu8(values, _mm256_set1_epi8(51));
    const __m256i letters = _mm256_cmpgt_epi8(_mm256_set1_epi8(26), values);
    classes = _mm256_or_si256(classes, _mm256_and_si256(letters, _mm256_set1_epi8(13)));
    return _mm256_add_epi8(values, _mm256_shuffle_epi8(offsets, classes));
}

// Spread groups (words s1 s0 s2 s1) to their four 6-bit values, one a byte: multiplying the
// masked halves shifts each value into place.
TARNEL_SSE41 __m128i unpack(__m128i words) {
    const __m128i first_third = _mm_and_si128(words, _mm_set1_epi32(0x0fc0fc00));
    const __m128i second_fourth = _mm_and_si128(words, _mm_set1_epi32(0x003f03f0));
    return _mm_or_si128(_mm_mulhi_epu16(first_third, _mm_set1_epi32(0x04000040)),
                        _mm_mullo_epi16(second_fourth, _mm_set1_epi32(0x01000010)));
}

TARNEL_AVX2 __m256i unpack(__m256i words) {
    const __m256i first_third = _mm256_and_si256(words, _mm256_set1_epi32(0x0fc0fc00));
    const __m256i second_fourth = _mm256_and_si256(words, _mm256_set1_epi32(0x003f03f0));
    return _mm256_or_si256(_mm256_mulhi_epu16(first_third, _mm256_set1_epi32(0x04000040)),
                           _mm256_mullo_epi16(second_fourth, _mm256_set1_epi32(0x01000010)));
}

// Four values a b c d a 32-bit word to the 24-bit a << 18 | b << 12 | c << 6 | d.
TARNEL_SSE41 __m128i pack(__m128i values) {
    const __m128i pairs = _mm_maddubs_epi16(values, _mm_set1_epi16(0x0140));
    return _mm_madd_epi16(pairs, _mm_set1_epi32(0x00011000));
}

TARNEL_AVX2 __m256i pack(__m256i values) {
    const __m256i pairs = _mm256_maddubs_epi16(values, _mm256_set1_epi16(0x0140));
    return _mm256_madd_epi16(pairs, _mm256_set1_epi32(0x00011000));
}

TARNEL_SSE41 CleanRun decode_clean_sse41(const uint8_t* text, size_t size, uint8_t* out,
                                         size_t space) {
    const __m128i nibble = _mm_set1_epi8(0x0f);
    const __m128i classes = load_table(high_class.data());
    const __m128i invalid = load_table(invalid_low.data());
    const __m128i shifts = load_table(value_shift.data());
    const __m128i bytes = load_table(packed_bytes);
    size_t done = 0;
    // A block of 16 characters gives 12 bytes in a 16-byte store.
    while (size - done >= 16 && space - done / 4 * 3 >= 16) {
        const __m128i chars = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + done));
        const __m128i high = _mm_and_si128(_mm_srli_epi32(chars, 4), nibble);
        const __m128i bad = _mm_and_si128(_mm_shuffle_epi8(invalid, _mm_and_si128(chars, nibble)),
                                          _mm_shuffle_epi8(classes, high));
        if (!_mm_testz_si128(bad, bad)) {
            const auto good = _mm_movemask_epi8(_mm_cmpeq_epi8(bad, _mm_setzero_si128()));
            return {done, done + std::bit_width(~static_cast<uint32_t>(good) & 0xffff)};
        }
        const __m128i index = _mm_add_epi8(high, _mm_cmpeq_epi8(chars, _mm_set1_epi8('/')));
        const __m128i values = _mm_add_epi8(chars, _mm_shuffle_epi8(shifts, index));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + done / 4 * 3),
                         _mm_shuffle_epi8(pack(values), bytes));
        done += 16;
    }
    return {done, size};
}

TARNEL_AVX2 CleanRun decode_clean_avx2(const uint8_t* text, size_t size, uint8_t* out,
                                       size_t space) {
    const __m256i nibble = _mm256_set1_epi8(0x0f);
    const __m256i classes = load_table_twice(high_class.data());
    const __m256i invalid = load_table_twice(invalid_low.data());
    const __m256i shifts = load_table_twice(value_shift.data());
    const __m256i bytes = load_table_twice(packed_bytes);
    const __m256i lanes_joined = _mm256_setr_epi32(0, 1, 2, 4, 5, 6, 3, 7);
    size_t done = 0;
    // A block of 32 characters gives 24 bytes in a 32-byte store.
    while (size - done >= 32 && space - done / 4 * 3 >= 32) {
        const __m256i chars = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(text + done));
        const __m256i high = _mm256_and_si256(_mm256_srli_epi32(chars, 4), nibble);
        const __m256i bad =
            _mm256_and_si256(_mm256_shuffle_epi8(invalid, _mm256_and_si256(chars, nibble)),
                             _mm256_shuffle_epi8(classes, high));
        if (!_mm256_testz_si256(bad, bad)) {
            const auto good = _mm256_movemask_epi8(_mm256_cmpeq_epi8(bad, _mm256_setzero_si256()));
            return {done, done + std::bit_width(~static_cast<uint32_t>(good))};
        }
        const __m256i index =
            _mm256_add_epi8(high, _mm256_cmpeq_epi8(chars, _mm256_set1_epi8('/')));
        const __m256i values = _mm256_add_epi8(chars, _mm256_shuffle_epi8(shifts, index));
        const __m256i packed = _mm256_shuffle_epi8(pack(values), bytes);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + done / 4 * 3),
                            _mm256_permutevar8x32_epi32(packed, lanes_joined));
        done += 32;
    }
    return {done, size};
}

TARNEL_SSE41 size_t encode_groups_sse41(const uint8_t* data, size_t size, char* out) {
    const __m128i spread = load_table(group_spread);
    const __m128i offsets = load_table(char_offset.data());
    size_t done = 0;
    // A step reads 16 bytes and encodes the first 12; its 16 characters fit the room of 16 bytes.
    while (size - done >= 16) {
        const __m128i groups = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + done));
        const __m128i chars = translate(unpack(_mm_shuffle_epi8(groups, spread)), offsets);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + done / 3 * 4), chars);
        done += 12;
    }
    return done;
}

TARNEL_AVX2 size_t encode_groups_avx2(const uint8_t* data, size_t size, char* out) {
    const __m256i spread = load_table_twice(group_spread);
    const __m256i offsets = load_table_twice(char_offset.data());
    size_t done = 0;
    // A step encodes 24 bytes, 12 from each of two overlapping 16-byte loads.
    while (size - done >= 28) {
        const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + done));
        const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + done + 12));
        const __m256i groups = _mm256_inserti128_si256(_mm256_castsi128_si256(low), high, 1);
        const __m256i chars = translate(unpack(_mm256_shuffle_epi8(groups, spread)), offsets);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + done / 3 * 4), chars);
        done += 24;
    }
    return done;
}

} // namespace

Isa detect_isa() {
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx2"))
        return Isa::Avx2;
    if (__builtin_cpu_supports("sse4.1"))
        return Isa::Sse41;
    return Isa::Scalar;
}

CleanDecoder clean_decoder(Isa isa) {
    switch (isa) {
    case Isa::Avx2:
        return decode_clean_avx2;
    case Isa::Sse41:
        return decode_clean_sse41;
    default:
        return nullptr;
    }
}

GroupEncoder group_encoder(Isa isa) {
    switch (isa) {
    case Isa::Avx2:
        return encode_groups_avx2;
    case Isa::Sse41:
        return encode_groups_sse41;
    default:
        return nullptr;
    }
}

} // namespace tarnel::codec

#else

namespace tarnel::codec {

Isa detect_isa() {
    return Isa::Scalar;
}

CleanDecoder clean_decoder(Isa) {
    return nullptr;
}

GroupEncoder group_encoder(Isa) {
    return nullptr;
}

} // namespace tarnel::codec

#endif
