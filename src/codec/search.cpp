#include "search.h"

#include <cstring>

namespace tarnel::codec {

size_t find_bytes(std::string_view buffer, std::string_view word) {
    if (word.empty())
        return 0;
    if (word.size() > buffer.size())
        return std::string_view::npos;
    const void* hit = memmem(buffer.data(), buffer.size(), word.data(), word.size());
    return hit ? static_cast<size_t>(static_cast<const char*>(hit) - buffer.data())
               : std::string_view::npos;
}

} // namespace tarnel::codec
