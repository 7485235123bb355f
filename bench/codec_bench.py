"""Throughput of the codec library's base64 on each instruction set, against binascii.

    python bench/codec_bench.py [--size-mb 64] [--repeat 5]

Decoding reads the base64 text of random bytes, `--size-mb` MiB of text; encoding writes it. Each
figure is the best of `--repeat` runs, in MB/s of base64 text. Whole, one call makes buffers of the
full size, whose first touch costs as much as the kernels; in pieces, the calls go as the job
framework's do: decoding 65536 characters at a time as the streamed result does, encoding 59049
bytes at a time as the job-content copy does.
"""

import argparse
import binascii
import os

import tarnel._bindtest_codec as codec
from timing import best

MB = 1 << 20


def each(code, pieces):
    """Codes the pieces one after another, dropping each result as a stream writer would."""
    for piece in pieces:
        code(piece)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--size-mb", type=int, default=64)
    parser.add_argument("--repeat", type=int, default=5)
    args = parser.parse_args()
    data = os.urandom(args.size_mb * MB * 3 // 4)
    text = binascii.b2a_base64(data, newline=False)
    text_pieces = [text[i:i + 65536] for i in range(0, len(text), 65536)]
    data_pieces = [data[i:i + 59049] for i in range(0, len(data), 59049)]
    coders = [("binascii", binascii.a2b_base64, lambda data: binascii.b2a_base64(data, newline=False))]
    for level in codec.base64_levels():
        coders.append((level, lambda text, level=level: codec.base64_decode(text, level),
                       lambda data, level=level: codec.base64_encode(data, level)))
    print(f"{len(text) / MB:.0f} MiB of base64 text, MB/s of text (best of {args.repeat})")
    print(f"{'':10} {'decode':>8} {'encode':>8} {'decode':>8} {'encode':>8}")
    print(f"{'':10} {'whole':>8} {'whole':>8} {'pieces':>8} {'pieces':>8}")
    for name, decode, encode in coders:
        assert decode(text) == data and encode(data) == text
        runs = [lambda: decode(text), lambda: encode(data), lambda: each(decode, text_pieces),
                lambda: each(encode, data_pieces)]
        rates = [len(text) / 1e6 / best(run, args.repeat) for run in runs]
        print(f"{name:10}" + "".join(f" {rate:8.0f}" for rate in rates))

if __name__ == "__main__":
    main()
