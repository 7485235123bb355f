// MD5 (RFC 1321), streamed: the memo's key digest, whose leading text repeats from call to call.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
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
    // The digits of everything given so far followed by `a`, and followed by `b_lead` and
    // `b_more` instead, computed side by side; the state is left as it was.
    void hex_pair(std::string_view a, std::string_view b_lead, std::string_view b_more, char* out_a,
                  char* out_b) const;

  private:
    // The final blocks after `lead` and `more`: the buffered bytes, the two and the padding,
    // written to `small` when they fit in `capacity` bytes, else to `large`; their count.
    size_t finish_blocks(std::string_view lead, std::string_view more, unsigned char* small,
                         size_t capacity, std::unique_ptr<unsigned char[]>& large) const;

    uint32_t state_[4] = {0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476};
    uint64_t length_ = 0;
    unsigned char buffer_[64] = {};
    size_t used_ = 0;
};

// The 32 lower-case hexadecimal digits of the MD5 digest of `data`.
std::string md5_hex(std::string_view data);

} // namespace tarnel::quenlo
