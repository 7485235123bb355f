"""Throughput of the codec library's base64 on each instruction set, against binascii.

    python bench/codec_bench.py [--size-mb 64] [--repeat 5]

Decoding reads the base64 text of random bytes, `--size-mb` MiB of text; encoding writes it. Each
figure is the best of `--repeat` runs, in MB/s of base64 text.
"""

import argparse
import binascii
import os
import time

import tarnel._bindtest_codec as codec

MB = 1 << 20


def best_seconds(run, repeat):
    best = float("inf")
    for _ in range(repeat):
        start = time.perf_counter()
        run()
        best = min(best, time.perf_counter() - start)
    return best


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--size-mb", type=int, default=64)
    parser.add_argument("--repeat", type=int, default=5)
    args = parser.parse_args()
    data = os.urandom(args.size_mb * MB * 3 // 4)
    text = binascii.b2a_base64(data, newline=False)
    cases = [("binascii", lambda: binascii.a2b_base64(text),
              lambda: binascii.b2a_base64(data, newline=False))]
    for level in codec.base64_levels():
        cases.append((level, lambda level=level: codec.base64_decode(text, level),
                      lambda level=level: codec.base64_encode(data, level)))
    print(f"{len(text) / MB:.0f} MiB of base64 text, MB/s of text (best of {args.repeat})")
    print(f"{'':10} {'decode':>8} {'encode':>8}")
    for name, decode, encode in cases:
        assert decode() == data and encode() == text
        rates = [len(text) / 1e6 / best_seconds(run, args.repeat) for run in (decode, encode)]
        print(f"{name:10} {rates[0]:8.0f} {rates[1]:8.0f}")


if __name__ == "__main__":
    main()
