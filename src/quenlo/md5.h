// MD5 of a byte string (RFC 1321), as lower-case hexadecimal: the memo's key digest.
#pragma once

#include <string>
#include <string_view>

namespace tarnel::quenlo {

// The 32 lower-case hexadecimal digits of the MD5 digest of `data`.
std::string md5_hex(std::string_view data);

} // namespace tarnel::quenlo
