#include "codec.h"

#include <zlib.h>

#include <array>
#include <cstring>

namespace tarnel::ostrel {

namespace {

constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr std::array<uint8_t, 256> make_decode_table() {
    std::array<uint8_t, 256> table{};
    for (auto& v : table)
        v = 0xff;
    for (int i = 0; i < 64; ++i)
        table[static_cast<uint8_t>(alphabet[i])] = static_cast<uint8_t>(i);
    return table;
}
constexpr auto decode_table = make_decode_table();

} // namespace

void base64_encode(std::string_view data, std::string& out) {
    const auto* p = reinterpret_cast<const uint8_t*>(data.data());
    const size_t n = data.size();
    const size_t start = out.size();
    out.resize(start + (n + 2) / 3 * 4);
    char* o = out.data() + start;
    size_t i = 0;
    for (; i + 3 <= n; i += 3) {
        const uint32_t v = (uint32_t(p[i]) << 16) | (uint32_t(p[i + 1]) << 8) | p[i + 2];
        *o++ = alphabet[(v >> 18) & 63];
        *o++ = alphabet[(v >> 12) & 63];
        *o++ = alphabet[(v >> 6) & 63];
        *o++ = alphabet[v & 63];
    }
    if (i < n) {
        const uint32_t v = (uint32_t(p[i]) << 16) | (i + 1 < n ? uint32_t(p[i + 1]) << 8 : 0);
        *o++ = alphabet[(v >> 18) & 63];
        *o++ = alphabet[(v >> 12) & 63];
        *o++ = i + 1 < n ? alphabet[(v >> 6) & 63] : '=';
        *o++ = '=';
    }
}

Base64Result base64_decode(std::string_view text, std::string& out) {
    const size_t start = out.size();
    out.resize(start + (text.size() + 3) / 4 * 3);
    char* o = out.data() + start;
    char* const o_start = o;
    int quad_pos = 0;
    int pads = 0;
    uint8_t left = 0;
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const size_t n = text.size();
    for (size_t i = 0; i < n; ++i) {
        // Fast path: a whole quantum of alphabet characters.
        if (quad_pos == 0 && i + 4 <= n) {
            const uint8_t a = decode_table[p[i]], b = decode_table[p[i + 1]],
                          c2 = decode_table[p[i + 2]], d = decode_table[p[i + 3]];
            if ((a | b | c2 | d) < 64) {
                *o++ = static_cast<char>((a << 2) | (b >> 4));
                *o++ = static_cast<char>((b << 4) | (c2 >> 2));
                *o++ = static_cast<char>((c2 << 6) | d);
                pads = 0;
                i += 3;
                continue;
            }
        }
        const unsigned char c = p[i];
        if (c == '=') {
            if (quad_pos >= 2 && quad_pos + ++pads >= 4) {
                quad_pos = 0; // complete padding: the rest of the input is not parsed
                break;
            }
            continue;
        }
        const uint8_t v = decode_table[c];
        if (v == 0xff)
            continue;
        pads = 0;
        switch (quad_pos) {
        case 0:
            quad_pos = 1;
            left = v;
            break;
        case 1:
            quad_pos = 2;
            *o++ = static_cast<char>((left << 2) | (v >> 4));
            left = v & 0x0f;
            break;
        case 2:
            quad_pos = 3;
            *o++ = static_cast<char>((left << 4) | (v >> 2));
            left = v & 0x03;
            break;
        default:
            quad_pos = 0;
            *o++ = static_cast<char>((left << 6) | v);
            left = 0;
            break;
        }
    }
    const size_t written = static_cast<size_t>(o - o_start);
    out.resize(start + written);
    if (quad_pos == 1)
        return {Base64Status::OneExtraCharacter, written / 3 * 4 + 1};
    if (quad_pos != 0)
        return {Base64Status::IncorrectPadding, 0};
    return {Base64Status::Ok, 0};
}

std::string base64_error_text(const Base64Result& result) {
    if (result.status == Base64Status::OneExtraCharacter)
        return "Invalid base64-encoded string: number of data characters (" +
               std::to_string(result.data_characters) + ") cannot be 1 more than a multiple of 4";
    return "Incorrect padding";
}

struct GzipDecoder::State {
    z_stream zs{};
    std::array<unsigned char, 1 << 18> out{};
};

GzipDecoder::GzipDecoder() : state_(std::make_unique<State>()) {
    // 16 + MAX_WBITS: only the gzip wrapper is accepted.
    if (inflateInit2(&state_->zs, 16 + MAX_WBITS) != Z_OK)
        throw std::bad_alloc();
}

GzipDecoder::~GzipDecoder() {
    inflateEnd(&state_->zs);
}

bool GzipDecoder::feed_impl(std::string_view input, void (*sink)(void*, const char*, size_t),
                            void* ctx, Error& error) {
    if (finished_)
        return true;
    z_stream& zs = state_->zs;
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input.data()));
    zs.avail_in = static_cast<uInt>(input.size());
    do {
        zs.next_out = state_->out.data();
        zs.avail_out = static_cast<uInt>(state_->out.size());
        const int err = inflate(&zs, Z_SYNC_FLUSH);
        const size_t produced = state_->out.size() - zs.avail_out;
        if (produced)
            sink(ctx, reinterpret_cast<const char*>(state_->out.data()), produced);
        if (err == Z_STREAM_END) {
            finished_ = true;
            return true;
        }
        if (err == Z_BUF_ERROR && zs.avail_out != 0)
            return true; // all input taken
        if (err != Z_OK && err != Z_BUF_ERROR) {
            const char* msg = zs.msg;
            if (!msg) {
                switch (err) {
                case Z_STREAM_ERROR:
                    msg = "inconsistent stream state";
                    break;
                case Z_DATA_ERROR:
                    msg = "invalid input data";
                    break;
                default:
                    break;
                }
            }
            error.code = err;
            error.message = "Error " + std::to_string(err) + " while decompressing data";
            if (msg)
                error.message += std::string(": ") + std::string(msg).substr(0, 200);
            return false;
        }
    } while (zs.avail_in != 0 || zs.avail_out == 0);
    return true;
}

size_t find_bytes(std::string_view buffer, std::string_view word) {
    if (word.empty())
        return 0;
    if (word.size() > buffer.size())
        return std::string_view::npos;
    const void* hit = memmem(buffer.data(), buffer.size(), word.data(), word.size());
    return hit ? static_cast<size_t>(static_cast<const char*>(hit) - buffer.data())
               : std::string_view::npos;
}

} // namespace tarnel::ostrel
