/*
 * Encodes bytes to base64 and decodes leniently, using a vector kernel for the bulk where one
 * exists and scalar code for the rest. The string overloads of the encoder size the output and
 * hand over to the pointer one, which does the work. The decoder moves between whole quanta and a
 * character-by-character state machine that handles skipped characters, padding and the tail.
 */
#include "base64.h"

#include "kernels.h"

namespace tarnel::codec {

Isa best_isa() {
    static const Isa best = detect_isa();
    return best;
}

void base64_encode(std::string_view data, std::string& out) {
    base64_encode(data, out, best_isa());
}

void base64_encode(std::string_view data, std::string& out, Isa isa) {
    // The old length is kept as an offset, since resize() may move the buffer.
    const size_t start = out.size();
    out.resize(start + base64_encoded_size(data.size()));
    base64_encode(data, out.data() + start, isa);
}

void base64_encode(std::string_view data, char* out) {
    base64_encode(data, out, best_isa());
}

void base64_encode(std::string_view data, char* o, Isa isa) {
    const auto* p = reinterpret_cast<const uint8_t*>(data.data());
    const size_t n = data.size();
    size_t i = 0;
    if (const GroupEncoder groups = group_encoder(isa)) {
        i = groups(p, n, o);
        // The kernel reports input bytes taken, in whole groups of three: 24 bytes taken means 32
        // characters written.
        o += i / 3 * 4;
    }
    for (; i + 3 <= n; i += 3) {
        const uint32_t v = (uint32_t(p[i]) << 16) | (uint32_t(p[i + 1]) << 8) | p[i + 2];
        *o++ = base64_alphabet[(v >> 18) & 63];
        *o++ = base64_alphabet[(v >> 12) & 63];
        *o++ = base64_alphabet[(v >> 6) & 63];
        *o++ = base64_alphabet[v & 63];
    }
    // One or two bytes remain, with missing bits read as zero: "M" gives "TQ==" and "Ma" gives
    // "TWE=".
    if (i < n) {
        const uint32_t v = (uint32_t(p[i]) << 16) | (i + 1 < n ? uint32_t(p[i + 1]) << 8 : 0);
        *o++ = base64_alphabet[(v >> 18) & 63];
        *o++ = base64_alphabet[(v >> 12) & 63];
        *o++ = i + 1 < n ? base64_alphabet[(v >> 6) & 63] : '=';
        *o++ = '=';
    }
}

Base64Result base64_decode(std::string_view text, std::string& out, PadRule rule) {
    return base64_decode(text, out, rule, best_isa());
}

Base64Result base64_decode(std::string_view text, std::string& out, PadRule rule, Isa isa) {
    const size_t start = out.size();
    // Room for the most the text can decode to, rounded up to whole quanta (5 characters reserve 6
    // bytes); the excess is cut off at the end.
    out.resize(start + (text.size() + 3) / 4 * 3);
    auto* const o_start = reinterpret_cast<uint8_t*>(out.data() + start);
    uint8_t* const o_end = o_start + (out.size() - start);
    uint8_t* o = o_start;
    // quad_pos counts the alphabet characters taken in the current quantum, and left holds the
    // bits of the last one not yet written out.
    int quad_pos = 0;
    int pads = 0;
    uint8_t left = 0;
    const auto* p = reinterpret_cast<const uint8_t*>(text.data());
    const size_t n = text.size();
    const CleanDecoder clean = clean_decoder(isa);
    size_t next_clean = clean ? 0 : n; // where the vector kernel may be tried again
    size_t i = 0;
    while (i < n) {
        if (quad_pos == 0) {
            // Between quanta pads is 0 (every alphabet character resets it), so a run of whole
            // quanta of alphabet characters decodes alike on any path.
            if (i >= next_clean) {
                const CleanRun run = clean(p + i, n - i, o, static_cast<size_t>(o_end - o));
                o += run.characters / 4 * 3;
                // resume counts from the start of this run, so it must be added before i moves on.
                next_clean = i + run.resume;
                i += run.characters;
                if (i == n)
                    break;
            }
            if (i + 4 <= n) {
                const uint8_t a = base64_values[p[i]], b = base64_values[p[i + 1]],
                              c = base64_values[p[i + 2]], d = base64_values[p[i + 3]];
                // A character outside the alphabet has the value 0xff, so one such among the four
                // lifts the OR to 64 or more and sends the quantum to the slow path.
                if ((a | b | c | d) < 64) {
                    *o++ = static_cast<uint8_t>((a << 2) | (b >> 4));
                    *o++ = static_cast<uint8_t>((b << 4) | (c >> 2));
                    *o++ = static_cast<uint8_t>((c << 6) | d);
                    i += 4;
                    continue;
                }
            }
        }
        const uint8_t ch = p[i++];
        if (ch == '=') {
            // Pads count only once two characters of the quantum are in, so a stray "=" earlier is
            // skipped. "TQ==" completes at its second pad (2 + 2), "TWE=" at its first (3 + 1).
            if (quad_pos >= 2 && quad_pos + ++pads >= 4 && rule == PadRule::EndsInput) {
                quad_pos = 0; // complete padding: the rest of the input is not parsed
                break;
            }
            continue;
        }
        const uint8_t v = base64_values[ch];
        if (v == 0xff)
            continue;
        // An alphabet character after padding voids the pads seen so far, and the quantum goes on
        // from where it stood.
        pads = 0;
        // For "TWE=", T (19) is held, W (22) completes the byte 77 and leaves 6, and E (4)
        // completes the byte 97.
        switch (quad_pos) {
        case 0:
            quad_pos = 1;
            left = v;
            break;
        case 1:
            quad_pos = 2;
            *o++ = static_cast<uint8_t>((left << 2) | (v >> 4));
            left = v & 0x0f;
            break;
        case 2:
            quad_pos = 3;
            *o++ = static_cast<uint8_t>((left << 4) | (v >> 2));
            left = v & 0x03;
            break;
        default:
            quad_pos = 0;
            *o++ = static_cast<uint8_t>((left << 6) | v);
            left = 0;
            break;
        }
    }
    // Under either rule, padding after the last alphabet character that completes the quantum.
    if (quad_pos >= 2 && quad_pos + pads >= 4)
        quad_pos = 0;
    const size_t written = static_cast<size_t>(o - o_start);
    // Bytes decoded before a failure stay in out, whatever the status returned.
    out.resize(start + written);
    // A lone character yields no byte, so written is a multiple of 3 here: 5 alphabet characters
    // wrote 3 bytes, and 3 / 3 * 4 + 1 gives back 5.
    if (quad_pos == 1)
        return {Base64Status::OneExtraCharacter, written / 3 * 4 + 1};
    if (quad_pos != 0)
        return {Base64Status::IncorrectPadding, 0};
    return {Base64Status::Ok, 0};
}

// Any status but OneExtraCharacter gets the padding text, Ok included, so the status has to be
// tested first.
std::string base64_error_text(const Base64Result& result) {
    if (result.status == Base64Status::OneExtraCharacter)
        return "Invalid base64-encoded string: number of data characters (" +
               std::to_string(result.data_characters) + ") cannot be 1 more than a multiple of 4";
    return "Incorrect padding";
}

} // namespace tarnel::codec
