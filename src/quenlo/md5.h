// MD5 (RFC 1321), streamed: the memo's key digest, whose leading text repeats from call to call.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tarnel::quenlo {

class Md5 {
  public:
    void update(std::string_view data);
    // The 32 lower-case hexadecimal digits of the digest of everything given so far; the state
    // is left as it was, so more text may follow.
    std::string hex() const;
    // The same digits written to out[0..31].
    void hex_into(char* out) const;

  private:
    uint32_t state_[4] = {0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476};
    uint64_t length_ = 0;
    unsigned char buffer_[64] = {};
    size_t used_ = 0;
};

// The 32 lower-case hexadecimal digits of the MD5 digest of `data`.
std::string md5_hex(std::string_view data);

} // namespace tarnel::quenlo
