// Byte searches in memory.
#pragma once

#include "base64.h"

#include <cstddef>
#include <string_view>

namespace tarnel::codec {

// Position of the first occurrence of `word` in `buffer`, or npos; an empty word is found at 0.
size_t find_bytes(std::string_view buffer, std::string_view word);
// The same with the kernels of `isa`, which this processor must run (isa <= best_isa()).
size_t find_bytes(std::string_view buffer, std::string_view word, Isa isa);

} // namespace tarnel::codec
