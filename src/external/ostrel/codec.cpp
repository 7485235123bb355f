/*
 * Decompresses a gzip stream that arrives in pieces. The zlib state lives across calls, so pieces
 * must be fed in stream order, and a sink receives the output through one fixed 256 KiB buffer.
 */
#include "codec.h"

#include <zlib.h>

#include <array>

namespace tarnel::ostrel {

struct GzipDecoder::State {
    // Zeroed because inflateInit2 reads the allocator and input fields; null allocators select
    // zlib's defaults.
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
    // Runs again while the output buffer comes back full, even with no input left, since zlib may
    // still hold output: 600 KiB leaves as 256, 256 and 88. The sink must use its data at once, as
    // the next round overwrites it.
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
    // True here means no error so far; finished() tells whether the stream's end was reached.
    return true;
}

} // namespace tarnel::ostrel
