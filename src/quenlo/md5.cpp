// MD5 after RFC 1321: 64-byte blocks, four rounds of sixteen steps, little-endian words.
#include "md5.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace tarnel::quenlo {

namespace {

constexpr uint32_t sines[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};

constexpr int shifts[64] = {7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22,
                            5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20,
                            4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23,
                            6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21};

uint32_t rotate(uint32_t x, int n) {
    return (x << n) | (x >> (32 - n));
}

void block(uint32_t state[4], const unsigned char* data) {
    uint32_t w[16];
    for (int i = 0; i < 16; ++i)
        w[i] = uint32_t(data[4 * i]) | uint32_t(data[4 * i + 1]) << 8 |
               uint32_t(data[4 * i + 2]) << 16 | uint32_t(data[4 * i + 3]) << 24;
    uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
    // One step: the round's function of b, c and d, then the rotation of the sum; the registers
    // move one place.
    auto step = [&](int i, uint32_t f, int g) {
        const uint32_t next = d;
        d = c;
        c = b;
        b = b + rotate(a + f + sines[i] + w[g], shifts[i]);
        a = next;
    };
    for (int i = 0; i < 16; ++i)
        step(i, (b & c) | (~b & d), i);
    for (int i = 16; i < 32; ++i)
        step(i, (d & b) | (~d & c), (5 * i + 1) & 15);
    for (int i = 32; i < 48; ++i)
        step(i, b ^ c ^ d, (3 * i + 5) & 15);
    for (int i = 48; i < 64; ++i)
        step(i, c ^ (b | ~d), (7 * i) & 15);
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
}

} // namespace

void Md5::update(std::string_view data) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(data.data());
    size_t size = data.size();
    length_ += size;
    if (used_) {
        const size_t take = std::min(size, 64 - used_);
        std::memcpy(buffer_ + used_, bytes, take);
        used_ += take;
        bytes += take;
        size -= take;
        if (used_ < 64)
            return;
        block(state_, buffer_);
        used_ = 0;
    }
    for (; size >= 64; bytes += 64, size -= 64)
        block(state_, bytes);
    std::memcpy(buffer_, bytes, size);
    used_ = size;
}

std::string Md5::hex() const {
    uint32_t state[4] = {state_[0], state_[1], state_[2], state_[3]};
    // The tail, a 1 bit, zeros, and the length in bits: one or two more blocks.
    unsigned char tail[128] = {};
    std::memcpy(tail, buffer_, used_);
    tail[used_] = 0x80;
    const size_t padded = used_ < 56 ? 64 : 128;
    const uint64_t bits = length_ * 8;
    for (int i = 0; i < 8; ++i)
        tail[padded - 8 + i] = static_cast<unsigned char>(bits >> (8 * i));
    block(state, tail);
    if (padded == 128)
        block(state, tail + 64);
    static const char digits[] = "0123456789abcdef";
    std::string out(32, '0');
    for (int i = 0; i < 16; ++i) {
        const unsigned char byte = static_cast<unsigned char>(state[i / 4] >> (8 * (i % 4)));
        out[2 * i] = digits[byte >> 4];
        out[2 * i + 1] = digits[byte & 15];
    }
    return out;
}

std::string md5_hex(std::string_view data) {
    Md5 digest;
    digest.update(data);
    return digest.hex();
}

} // namespace tarnel::quenlo
