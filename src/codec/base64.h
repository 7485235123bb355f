// Base64 with the standard alphabet: an encoder, and a decoder with the standard library's
// lenient rules and error texts. Clean runs go through vector kernels where the processor has
// them; every path gives the same bytes and the same status.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tarnel::codec {

// The instruction sets the kernels are written for, in increasing order.
enum class Isa { Scalar, Sse41, Avx2 };

// The best instruction set this processor runs, detected once.
Isa best_isa();

// The length of the standard base64 text of `size` bytes.
constexpr size_t base64_encoded_size(size_t size) {
    return (size + 2) / 3 * 4;
}

// Standard base64 of `data`, appended to `out`.
void base64_encode(std::string_view data, std::string& out);
// The same with the kernels of `isa`, which this processor must run (isa <= best_isa()).
void base64_encode(std::string_view data, std::string& out, Isa isa);
// Standard base64 of `data` written to `out`, which has room for base64_encoded_size(data.size())
// characters.
void base64_encode(std::string_view data, char* out);
void base64_encode(std::string_view data, char* out, Isa isa);

enum class Base64Status { Ok, OneExtraCharacter, IncorrectPadding };

struct Base64Result {
    Base64Status status;
    size_t data_characters; // for OneExtraCharacter: the count the error text reports
};

// What a complete padding sequence does before the end of the text: the standard decoder of
// older interpreters ends the input there; newer ones skip every "=" that more alphabet characters
// follow, so only the padding at the end counts.
enum class PadRule { EndsInput, Trailing };

constexpr PadRule pad_rule_of(bool padding_ends_input) {
    return padding_ends_input ? PadRule::EndsInput : PadRule::Trailing;
}

// Decodes like the lenient standard decoder: characters outside the alphabet are skipped, and
// padding is taken by `rule`. Decoded bytes are appended to `out`.
Base64Result base64_decode(std::string_view text, std::string& out, PadRule rule);
// The same with the kernels of `isa`, which this processor must run (isa <= best_isa()).
Base64Result base64_decode(std::string_view text, std::string& out, PadRule rule, Isa isa);

// The standard library's error text for a decoding that did not end well.
std::string base64_error_text(const Base64Result& result);

} // namespace tarnel::codec
