#include "search.h"

#include <cstdint>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define TARNEL_AVX2_SEARCH 1
#endif

namespace tarnel::codec {

namespace {

constexpr size_t npos = std::string_view::npos;

size_t find_scalar(const char* s, size_t n, const char* w, size_t k) {
    const void* hit = memmem(s, n, w, k);
    return hit ? static_cast<size_t>(static_cast<const char*>(hit) - s) : npos;
}

#ifdef TARNEL_AVX2_SEARCH
// 32 candidate positions at a time: those whose first and last bytes match the word's are
// compared in full, in position order, so the first hit is the first occurrence. Words of one
// byte and long words (whose candidates would cost long compares) are left to the scalar search.
__attribute__((target("avx2"))) size_t find_avx2(const char* s, size_t n, const char* w, size_t k) {
    const __m256i first = _mm256_set1_epi8(w[0]);
    const __m256i last = _mm256_set1_epi8(w[k - 1]);
    size_t i = 0;
    for (; i + k - 1 + 32 <= n; i += 32) {
        const __m256i front = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i));
        const __m256i back = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i + k - 1));
        auto mask = static_cast<uint32_t>(_mm256_movemask_epi8(
            _mm256_and_si256(_mm256_cmpeq_epi8(front, first), _mm256_cmpeq_epi8(back, last))));
        while (mask) {
            const size_t at = i + static_cast<size_t>(__builtin_ctz(mask));
            if (std::memcmp(s + at + 1, w + 1, k - 2) == 0)
                return at;
            mask &= mask - 1;
        }
    }
    const size_t rest = find_scalar(s + i, n - i, w, k);
    return rest == npos ? npos : i + rest;
}
#endif

} // namespace

size_t find_bytes(std::string_view buffer, std::string_view word) {
    return find_bytes(buffer, word, best_isa());
}

size_t find_bytes(std::string_view buffer, std::string_view word, Isa isa) {
    if (word.empty())
        return 0;
    if (word.size() > buffer.size())
        return npos;
#ifdef TARNEL_AVX2_SEARCH
    if (isa >= Isa::Avx2 && word.size() >= 2 && word.size() <= 64)
        return find_avx2(buffer.data(), buffer.size(), word.data(), word.size());
#endif
    (void)isa;
    return find_scalar(buffer.data(), buffer.size(), word.data(), word.size());
}

} // namespace tarnel::codec
