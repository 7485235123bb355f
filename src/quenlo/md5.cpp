// MD5 after RFC 1321: 64-byte blocks, four rounds of sixteen steps, little-endian words.
#include "md5.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace tarnel::quenlo {

namespace {

// Rotates left; `n` must be 1 to 31, since 0 would shift right by 32, which is undefined for a
// 32-bit word. The step table uses 4 to 23. For example, rotate(0x80000001, 4) is 0x10 | 0x8 =
// 0x18.
uint32_t rotate(uint32_t x, int n) {
    return (x << n) | (x >> (32 - n));
}

// The four rounds' functions and one step, unrolled as the RFC writes them.
#define F(x, y, z) (((x) & (y)) | (~(x) & (z)))
// A bitwise choice with z as the selector: x where z has a 1, y where it has a 0. F does the same
// with x selecting between y and z.
#define G(x, y, z) (((x) & (z)) | ((y) & ~(z)))
// Each result bit is 1 when an odd number of the three input bits are 1.
#define H(x, y, z) ((x) ^ (y) ^ (z))
#define I(x, y, z) ((y) ^ ((x) | ~(z)))
// Assigns only to `a`, so the table shifts the four words by one place per step and the word just
// written comes in as `b` of the next. The sums wrap modulo 2^32, as MD5 requires, because the
// words are unsigned. The arguments for the words must be plain variable names.
#define STEP(f, a, b, c, d, x, k, s) a = b + rotate(a + f(b, c, d) + (x) + (k), s)

// The 64 steps: round function, the four words in their turn, message word, constant, shift.
#define MD5_STEPS(X)                                                                               \
    X(F, a, b, c, d, 0, 0xd76aa478, 7)                                                             \
    X(F, d, a, b, c, 1, 0xe8c7b756, 12)                                                            \
    X(F, c, d, a, b, 2, 0x242070db, 17)                                                            \
    X(F, b, c, d, a, 3, 0xc1bdceee, 22)                                                            \
    X(F, a, b, c, d, 4, 0xf57c0faf, 7)                                                             \
    X(F, d, a, b, c, 5, 0x4787c62a, 12)                                                            \
    X(F, c, d, a, b, 6, 0xa8304613, 17)                                                            \
    X(F, b, c, d, a, 7, 0xfd469501, 22)                                                            \
    X(F, a, b, c, d, 8, 0x698098d8, 7)                                                             \
    X(F, d, a, b, c, 9, 0x8b44f7af, 12)                                                            \
    X(F, c, d, a, b, 10, 0xffff5bb1, 17)                                                           \
    X(F, b, c, d, a, 11, 0x895cd7be, 22)                                                           \
    X(F, a, b, c, d, 12, 0x6b901122, 7)                                                            \
    X(F, d, a, b, c, 13, 0xfd987193, 12)                                                           \
    X(F, c, d, a, b, 14, 0xa679438e, 17)                                                           \
    X(F, b, c, d, a, 15, 0x49b40821, 22)                                                           \
    X(G, a, b, c, d, 1, 0xf61e2562, 5)                                                             \
    X(G, d, a, b, c, 6, 0xc040b340, 9)                                                             \
    X(G, c, d, a, b, 11, 0x265e5a51, 14)                                                           \
    X(G, b, c, d, a, 0, 0xe9b6c7aa, 20)                                                            \
    X(G, a, b, c, d, 5, 0xd62f105d, 5)                                                             \
    X(G, d, a, b, c, 10, 0x02441453, 9)                                                            \
    X(G, c, d, a, b, 15, 0xd8a1e681, 14)                                                           \
    X(G, b, c, d, a, 4, 0xe7d3fbc8, 20)                                                            \
    X(G, a, b, c, d, 9, 0x21e1cde6, 5)                                                             \
    X(G, d, a, b, c, 14, 0xc33707d6, 9)                                                            \
    X(G, c, d, a, b, 3, 0xf4d50d87, 14)                                                            \
    X(G, b, c, d, a, 8, 0x455a14ed, 20)                                                            \
    X(G, a, b, c, d, 13, 0xa9e3e905, 5)                                                            \
    X(G, d, a, b, c, 2, 0xfcefa3f8, 9)                                                             \
    X(G, c, d, a, b, 7, 0x676f02d9, 14)                                                            \
    X(G, b, c, d, a, 12, 0x8d2a4c8a, 20)                                                           \
    X(H, a, b, c, d, 5, 0xfffa3942, 4)                                                             \
    X(H, d, a, b, c, 8, 0x8771f681, 11)                                                            \
    X(H, c, d, a, b, 11, 0x6d9d6122, 16)                                                           \
    X(H, b, c, d, a, 14, 0xfde5380c, 23)                                                           \
    X(H, a, b, c, d, 1, 0xa4beea44, 4)                                                             \
    X(H, d, a, b, c, 4, 0x4bdecfa9, 11)                                                            \
    X(H, c, d, a, b, 7, 0xf6bb4b60, 16)                                                            \
    X(H, b, c, d, a, 10, 0xbebfbc70, 23)                                                           \
    X(H, a, b, c, d, 13, 0x289b7ec6, 4)                                                            \
    X(H, d, a, b, c, 0, 0xeaa127fa, 11)                                                            \
    X(H, c, d, a, b, 3, 0xd4ef3085, 16)                                                            \
    X(H, b, c, d, a, 6, 0x04881d05, 23)                                                            \
    X(H, a, b, c, d, 9, 0xd9d4d039, 4)                                                             \
    X(H, d, a, b, c, 12, 0xe6db99e5, 11)                                                           \
    X(H, c, d, a, b, 15, 0x1fa27cf8, 16)                                                           \
    X(H, b, c, d, a, 2, 0xc4ac5665, 23)                                                            \
    X(I, a, b, c, d, 0, 0xf4292244, 6)                                                             \
    X(I, d, a, b, c, 7, 0x432aff97, 10)                                                            \
    X(I, c, d, a, b, 14, 0xab9423a7, 15)                                                           \
    X(I, b, c, d, a, 5, 0xfc93a039, 21)                                                            \
    X(I, a, b, c, d, 12, 0x655b59c3, 6)                                                            \
    X(I, d, a, b, c, 3, 0x8f0ccc92, 10)                                                            \
    X(I, c, d, a, b, 10, 0xffeff47d, 15)                                                           \
    X(I, b, c, d, a, 1, 0x85845dd1, 21)                                                            \
    X(I, a, b, c, d, 8, 0x6fa87e4f, 6)                                                             \
    X(I, d, a, b, c, 15, 0xfe2ce6e0, 10)                                                           \
    X(I, c, d, a, b, 6, 0xa3014314, 15)                                                            \
    X(I, b, c, d, a, 13, 0x4e0811a1, 21)                                                           \
    X(I, a, b, c, d, 4, 0xf7537e82, 6)                                                             \
    X(I, d, a, b, c, 11, 0xbd3af235, 10)                                                           \
    X(I, c, d, a, b, 2, 0x2ad7d2bb, 15)                                                            \
    X(I, b, c, d, a, 9, 0xeb86d391, 21)

// The message words of a block, little-endian.
void words(const unsigned char* data, uint32_t w[16]) {
    // Building each word from bytes gives the same result on any host byte order and needs no
    // alignment: bytes 01 02 03 04 become 0x04030201. The casts come before the shifts so that a
    // high byte is not shifted into the sign bit of an int.
    for (int i = 0; i < 16; ++i)
        w[i] = uint32_t(data[4 * i]) | uint32_t(data[4 * i + 1]) << 8 |
               uint32_t(data[4 * i + 2]) << 16 | uint32_t(data[4 * i + 3]) << 24;
}

// Reads exactly 64 bytes and updates `state` in place. Blocks must come in message order, because
// each one starts from the state that the last one left.
void block(uint32_t state[4], const unsigned char* data) {
    uint32_t w[16];
    words(data, w);
    // The steps work on copies, as the old state is still needed at the end: MD5 adds it to the
    // result of the 64 steps.
    uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
// Turns the table's message index into a word of this block. The closing semicolon is needed
// because the table lists its steps with nothing between them.
#define ONE(f, a, b, c, d, i, k, s) STEP(f, a, b, c, d, w[i], k, s);
    MD5_STEPS(ONE)
#undef ONE
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
}

// Two blocks of two digests, their steps interleaved: each step waits on the one before it, so
// two independent chains run in about the time of one.
void block_pair(uint32_t s1[4], const unsigned char* data1, uint32_t s2[4],
                const unsigned char* data2) {
    // The two states must be separate arrays: both are read before either is written back, so a
    // shared one would end up with both results added to it.
    uint32_t w1[16], w2[16];
    words(data1, w1);
    words(data2, w2);
    uint32_t a1 = s1[0], b1 = s1[1], c1 = s1[2], d1 = s1[3];
    uint32_t a2 = s2[0], b2 = s2[1], c2 = s2[2], d2 = s2[3];
// Pastes 1 or 2 onto the table's letters, so `a` becomes a1 in the first step and a2 in the
// second. The locals must keep these names, and the table must use the bare letters.
#define TWO(f, a, b, c, d, i, k, s)                                                                \
    STEP(f, a##1, b##1, c##1, d##1, w1[i], k, s);                                                  \
    STEP(f, a##2, b##2, c##2, d##2, w2[i], k, s);
    MD5_STEPS(TWO)
#undef TWO
    s1[0] += a1;
    s1[1] += b1;
    s1[2] += c1;
    s1[3] += d1;
    s2[0] += a2;
    s2[1] += b2;
    s2[2] += c2;
    s2[3] += d2;
}

#undef MD5_STEPS
#undef STEP
#undef I
#undef H
#undef G
#undef F

} // namespace

// Between calls used_ is below 64 and buffer_ holds the bytes that do not yet fill a block, so the
// way a text is split over calls does not change the digest. With 60 bytes buffered and 100 given,
// 4 complete the buffer, 64 are hashed directly and 32 are kept.
void Md5::update(std::string_view data) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(data.data());
    size_t size = data.size();
    // An empty view may have a null pointer, which memcpy must not be given even for zero bytes.
    if (size == 0)
        return;
    // Counted before `size` is reduced below; the padding needs the length of the whole message,
    // not only of what is buffered.
    length_ += size;
    if (used_) {
        const size_t take = std::min(size, 64 - used_);
        std::memcpy(buffer_ + used_, bytes, take);
        used_ += take;
        bytes += take;
        size -= take;
        // The buffer is still not full, so all of `data` went into it and there is nothing to hash
        // yet.
        if (used_ < 64)
            return;
        block(state_, buffer_);
        used_ = 0;
    }
    // Whole blocks are hashed where they lie, without passing through the buffer.
    for (; size >= 64; bytes += 64, size -= 64)
        block(state_, bytes);
    // Fewer than 64 bytes are left, so they fit, and the buffer is free here: it was empty or has
    // just been hashed.
    std::memcpy(buffer_, bytes, size);
    used_ = size;
}

// The string gets its full 32 characters first, because hex_into writes through the pointer and
// cannot make it grow.
std::string Md5::hex() const {
    std::string out(32, '0');
    hex_into(out.data());
    return out;
}

namespace {

// Writes 32 characters and no terminator. Each word goes out lowest byte first and each byte high
// digit first, so 0x67452301 is written as "01234567".
void write_hex(const uint32_t state[4], char* out) {
    static const char digits[] = "0123456789abcdef";
    for (int i = 0; i < 16; ++i) {
        // i / 4 picks the word and i % 4 its byte: for i = 5 that is state[1] shifted right by 8.
        const unsigned char byte = static_cast<unsigned char>(state[i / 4] >> (8 * (i % 4)));
        out[2 * i] = digits[byte >> 4];
        out[2 * i + 1] = digits[byte & 15];
    }
}

} // namespace

// The result lies in `large` if that was allocated, else in `small`. hex_pair tells which by
// whether `large` is set, so it must be passed in empty.
size_t Md5::finish_blocks(std::string_view lead, std::string_view more, unsigned char* small,
                          size_t capacity, std::unique_ptr<unsigned char[]>& large) const {
    // The buffered bytes, `lead` and `more`, a 1 bit, zeros, and the length in bits.
    const size_t size = used_ + lead.size() + more.size();
    // Rounds up to whole blocks with room for the 0x80 byte and the 8 length bytes. A size of 55
    // gives 63 / 64 * 64 + 64 = 64; a size of 56 gives 64 / 64 * 64 + 64 = 128.
    const size_t padded = (size + 8) / 64 * 64 + 64;
    unsigned char* out = small;
    if (padded > capacity) {
        large.reset(new unsigned char[padded]);
        out = large.get();
    }
    std::memcpy(out, buffer_, used_);
    // Skipped when empty, as the view's pointer may then be null; the same holds for `more`.
    if (!lead.empty())
        std::memcpy(out + used_, lead.data(), lead.size());
    if (!more.empty())
        std::memcpy(out + used_ + lead.size(), more.data(), more.size());
    out[size] = 0x80;
    // Neither the caller's array nor the new one is initialised, so the gap has to be cleared
    // here.
    std::memset(out + size + 1, 0, padded - size - 1);
    // Starts from length_ and not used_, because blocks that update has already hashed count
    // towards the message length too.
    const uint64_t bits = (length_ + lead.size() + more.size()) * 8;
    // MD5 stores the length low byte first: a message of 3 bytes has 24 bits, so the first of
    // these bytes is 0x18 and the other seven are 0.
    for (int i = 0; i < 8; ++i)
        out[padded - 8 + i] = static_cast<unsigned char>(bits >> (8 * i));
    return padded / 64;
}

void Md5::hex_into(char* out) const {
    // The padding is hashed into a copy, which leaves the object ready for more text.
    uint32_t state[4] = {state_[0], state_[1], state_[2], state_[3]};
    // The tail, a 1 bit, zeros, and the length in bits: one or two more blocks.
    unsigned char tail[128] = {};
    std::memcpy(tail, buffer_, used_);
    tail[used_] = 0x80;
    // The 0x80 byte and the length take 9 bytes, so 55 buffered bytes just fill one block (55 + 9
    // = 64) and 56 need a second.
    const size_t padded = used_ < 56 ? 64 : 128;
    const uint64_t bits = length_ * 8;
    for (int i = 0; i < 8; ++i)
        tail[padded - 8 + i] = static_cast<unsigned char>(bits >> (8 * i));
    block(state, tail);
    if (padded == 128)
        block(state, tail + 64);
    write_hex(state, out);
}

// Both digests continue from the same stored state, so a common beginning is hashed only once. The
// memo uses this for two keys that differ in one flag: `a` is the text from "false" on, and the
// other is "true" followed by what comes after that word.
void Md5::hex_pair(std::string_view a, std::string_view b_lead, std::string_view b_more,
                   char* out_a, char* out_b) const {
    // Four blocks each, enough for 247 bytes of buffered and added text; from 248 on the padded
    // size is 320 and finish_blocks allocates.
    unsigned char small_a[256], small_b[256];
    std::unique_ptr<unsigned char[]> large_a, large_b;
    const size_t na = finish_blocks(a, {}, small_a, sizeof(small_a), large_a);
    const size_t nb = finish_blocks(b_lead, b_more, small_b, sizeof(small_b), large_b);
    const unsigned char* pa = large_a ? large_a.get() : small_a;
    const unsigned char* pb = large_b ? large_b.get() : small_b;
    // Each chain needs its own copy of the state, as block_pair updates both in place.
    uint32_t sa[4] = {state_[0], state_[1], state_[2], state_[3]};
    uint32_t sb[4] = {state_[0], state_[1], state_[2], state_[3]};
    size_t i = 0;
    // Runs in pairs while both messages have blocks, then the longer one goes on alone. With na =
    // 3 and nb = 2, two pairs are hashed, then the third block of `a`, and the last loop does
    // nothing.
    for (; i < na && i < nb; ++i)
        block_pair(sa, pa + 64 * i, sb, pb + 64 * i);
    for (size_t j = i; j < na; ++j)
        block(sa, pa + 64 * j);
    for (size_t j = i; j < nb; ++j)
        block(sb, pb + 64 * j);
    // Each output needs room for 32 characters; no terminator is added.
    write_hex(sa, out_a);
    write_hex(sb, out_b);
}

// For text that is complete at the start. Empty `data` is allowed: update then changes nothing,
// and hex still hashes one block of padding.
std::string md5_hex(std::string_view data) {
    Md5 digest;
    digest.update(data);
    return digest.hex();
}

} // namespace tarnel::quenlo
