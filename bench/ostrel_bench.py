"""Throughput and peak memory of the job framework's streamed paths, against plain Python.

    python bench/ostrel_bench.py [--sizes-mb 64 256] [--cases find-end decode ...]

Each side of each case runs in a fresh process so that its peak RSS growth can be read from
/proc. Cases, each over an input of the given size:
  find-end, find-absent  _find_word_position of a key at the end of a file, and of an absent one
  decode                 get_value_as_file of the base64 of random bytes
  gunzip-stored          get_value_as_file(decompress=True) of a stored (level 0) gzip
  gunzip-text            get_value_as_file(decompress=True) of a text-like gzip that inflates ~1.5x
  write                  _write_file_content_to_file(base64_encoding=True) into a File
"""

import argparse
import base64
import json
import os
import subprocess
import sys
import tempfile
import time
import zlib

MB = 1 << 20


# Plain-Python versions of the same behaviour ----------------------------------------------------

def py_write_file_content_to_file(file_to, file_from, encoding="utf-8", base64_encoding=False):
    position = file_from.tell()
    file_from.seek(0)
    while chunk := file_from.read(59049):
        if base64_encoding:
            chunk = base64.b64encode(chunk)
        file_to.write(chunk.decode(encoding))
    file_from.seek(position)


def py_find_word_position(file, word, start=0, buffer_size=65536):
    file_size = file.seek(0, os.SEEK_END)
    file.seek(start)
    overlap = len(word) - 1
    while True:
        if overlap <= file.tell() < file_size:
            file.seek(file.tell() - overlap)
        buffer = file.read(buffer_size)
        if not buffer:
            return -1
        pos = buffer.find(word)
        if pos != -1:
            return file.tell() - (len(buffer) - pos)


def py_stream_value(file, key, buffer_size=65536):
    key_string = f'"{key}":'.encode()
    start = py_find_word_position(file, key_string) + len(key_string)
    pos_start = py_find_word_position(file, b'"', start) + 1
    pos_end = py_find_word_position(file, b'"', pos_start)
    file.seek(pos_start)
    while size := min(pos_end - file.tell(), buffer_size):
        yield file.read(size).decode()


def py_get_value_as_file(path, key, out_path, decompress):
    piece = 4 ** 8
    decompressor = zlib.decompressobj(16 + zlib.MAX_WBITS)
    convert = decompressor.decompress if decompress else bytes
    with open(path, "rb") as source, open(out_path, "wb") as w:
        pending = ""
        for chunk in py_stream_value(source, key):
            pending += chunk
            while len(pending) >= piece:
                s, pending = pending[:piece], pending[piece:]
                w.write(convert(base64.b64decode(s)))
        while piece >= 4:
            while len(pending) >= piece:
                s, pending = pending[:piece], pending[piece:]
                w.write(convert(base64.b64decode(s)))
            piece //= 4


# Cases ------------------------------------------------------------------------------------------

def case_find(impl, path, word):
    from tarnel.external.ostrel import _StreamedDict

    find = _StreamedDict._find_word_position if impl == "kit" else py_find_word_position
    with open(path, "rb") as f:
        start = time.perf_counter()
        find(f, word)
        return time.perf_counter() - start


def case_value(impl, path, decompress):
    from tarnel.core import File
    from tarnel.external.ostrel import _StreamedDict

    start = time.perf_counter()
    if impl == "kit":
        out = _StreamedDict(File.from_path(path)).get_value_as_file("output", decompress=decompress)
        assert out is not None
    else:
        with tempfile.NamedTemporaryFile(delete=False) as out:
            pass
        py_get_value_as_file(path, "output", out.name, decompress)
        os.unlink(out.name)
    return time.perf_counter() - start


def case_write(impl, path):
    from tarnel.core import File
    from tarnel.external.ostrel import ExternalProgram

    copy = (ExternalProgram._write_file_content_to_file if impl == "kit"
            else py_write_file_content_to_file)
    target = File()
    start = time.perf_counter()
    with open(path, "rb") as source, target.open(encoding="utf-8") as w:
        w.write('{"input_file": "')
        copy(w, source, base64_encoding=True)
        w.write('"')
    return time.perf_counter() - start


CASES = {
    "find-end": ("keyed", lambda impl, path: case_find(impl, path, b'"output":')),
    "find-absent": ("keyed", lambda impl, path: case_find(impl, path, b'"absent":')),
    "decode": ("encoded", lambda impl, path: case_value(impl, path, False)),
    "gunzip-stored": ("stored", lambda impl, path: case_value(impl, path, True)),
    "gunzip-text": ("text", lambda impl, path: case_value(impl, path, True)),
    "write": ("random", case_write),
}


def memory_kb(field):
    with open("/proc/self/status") as status:
        for line in status:
            if line.startswith(field + ":"):
                return int(line.split()[1])
    raise RuntimeError(field)


def run_case(name, impl, path):
    import tarnel.core  # noqa: F401  (imported before the measurement starts)
    import tarnel.external.ostrel  # noqa: F401

    with open("/proc/self/clear_refs", "w") as clear:
        clear.write("5")  # resets the peak RSS to the current RSS
    before = memory_kb("VmRSS")
    seconds = CASES[name][1](impl, path)
    growth = memory_kb("VmHWM") - before
    print(json.dumps({"seconds": seconds, "rss_growth_mb": growth / 1024}))


# Inputs -----------------------------------------------------------------------------------------

def write_random(path, size_mb):
    with open(path, "wb") as f:
        for _ in range(size_mb):
            f.write(os.urandom(MB))


def write_keyed(path, size_mb):
    # Random bytes without quotes, so that the word is only found at the end.
    with open(path, "wb") as f:
        for _ in range(size_mb):
            f.write(os.urandom(MB).replace(b'"', b"q"))
        f.write(b'"output": ""}')


def write_value(path, size_mb, raw_blocks):
    """A result whose last member is the base64 of what raw_blocks yields, about size_mb large."""
    with open(path, "wb") as f:
        f.write(b'{"log": "' + b"x" * 1000 + b'", "output": "')
        tail = b""
        for data in raw_blocks(size_mb * 3 // 4):
            data = tail + data
            cut = len(data) // 3 * 3
            f.write(base64.b64encode(data[:cut]))
            tail = data[cut:]
        f.write(base64.b64encode(tail) + b'"}')


def random_blocks(count_mb):
    for _ in range(count_mb):
        yield os.urandom(MB)


def gzip_blocks(level, source):
    def blocks(count_mb):
        compressor = zlib.compressobj(level, zlib.DEFLATED, 16 + zlib.MAX_WBITS)
        produced = 0
        while produced < count_mb * MB:
            data = compressor.compress(source())
            produced += len(data)
            yield data
        yield compressor.flush()
    return blocks


def text_like():
    # Base32 text of random bytes: five bits a character, so deflate keeps about two thirds.
    return base64.b32encode(os.urandom(MB // 8 * 5))


def make_inputs(directory, size_mb):
    paths = {}
    for kind, write in (
        ("random", lambda p: write_random(p, size_mb)),
        ("keyed", lambda p: write_keyed(p, size_mb)),
        ("encoded", lambda p: write_value(p, size_mb, random_blocks)),
        ("stored", lambda p: write_value(p, size_mb, gzip_blocks(0, lambda: os.urandom(MB)))),
        ("text", lambda p: write_value(p, size_mb, gzip_blocks(6, text_like))),
    ):
        paths[kind] = os.path.join(directory, f"{kind}-{size_mb}.bin")
        write(paths[kind])
    return paths


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--sizes-mb", type=int, nargs="+", default=[64, 256])
    parser.add_argument("--cases", nargs="+", choices=list(CASES), default=list(CASES))
    parser.add_argument("--case", nargs=3, help=argparse.SUPPRESS)
    args = parser.parse_args()
    if args.case:
        run_case(*args.case)
        return
    print(f"{'case':14} {'MiB':>4} {'kit GB/s':>9} {'py GB/s':>8} {'ratio':>6} "
          f"{'kit RSS+ MB':>12} {'py RSS+ MB':>11}")
    for size_mb in args.sizes_mb:
        with tempfile.TemporaryDirectory() as directory:
            paths = make_inputs(directory, size_mb)
            for name in args.cases:
                path = paths[CASES[name][0]]
                figures = {}
                for impl in ("kit", "python"):
                    out = subprocess.run([sys.executable, __file__, "--case", name, impl, path],
                                         capture_output=True, text=True, check=True)
                    figures[impl] = json.loads(out.stdout)
                gigabytes = os.path.getsize(path) / 1e9
                kit, py = (gigabytes / figures[i]["seconds"] for i in ("kit", "python"))
                print(f"{name:14} {size_mb:4} {kit:9.2f} {py:8.2f} {kit / py:6.2f} "
                      f"{figures['kit']['rss_growth_mb']:12.1f} "
                      f"{figures['python']['rss_growth_mb']:11.1f}", flush=True)


if __name__ == "__main__":
    main()
