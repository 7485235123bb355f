"""Throughput and peak memory of the job framework's streamed paths, against plain Python.

    python bench/ostrel_bench.py [--size-mb 256]

Each case runs in a fresh process so that its peak RSS growth can be read from getrusage.
Cases: the streamed job-content writing (a large input file base64-copied into a File), and
get_value_as_file(decompress=True) of a gzip+base64 value at the end of a large result JSON.
"""

import argparse
import base64
import gzip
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


def py_get_value_as_file(path, key, out_path):
    piece = 4 ** 8
    decompressor = zlib.decompressobj(16 + zlib.MAX_WBITS)
    with open(path, "rb") as source, open(out_path, "wb") as w:
        pending = ""
        for chunk in py_stream_value(source, key):
            pending += chunk
            while len(pending) >= piece:
                s, pending = pending[:piece], pending[piece:]
                w.write(decompressor.decompress(base64.b64decode(s)))
        while piece >= 4:
            while len(pending) >= piece:
                s, pending = pending[:piece], pending[piece:]
                w.write(decompressor.decompress(base64.b64decode(s)))
            piece //= 4


# Cases ------------------------------------------------------------------------------------------

def case_write(impl, input_path):
    from tarnel.core import File
    from tarnel.external.ostrel import ExternalProgram

    copy = (ExternalProgram._write_file_content_to_file if impl == "kit"
            else py_write_file_content_to_file)
    target = File()
    start = time.perf_counter()
    with open(input_path, "rb") as source, target.open(encoding="utf-8") as w:
        w.write('{"input_file": "')
        copy(w, source, base64_encoding=True)
        w.write('"')
    return time.perf_counter() - start


def case_decode(impl, result_path):
    from tarnel.core import File
    from tarnel.external.ostrel import _StreamedDict

    start = time.perf_counter()
    if impl == "kit":
        out = _StreamedDict(File.from_path(result_path)).get_value_as_file("output", decompress=True)
        assert out is not None
    else:
        with tempfile.NamedTemporaryFile(delete=False) as out:
            pass
        py_get_value_as_file(result_path, "output", out.name)
        os.unlink(out.name)
    return time.perf_counter() - start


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
    seconds = {"write": case_write, "decode": case_decode}[name](impl, path)
    growth = memory_kb("VmHWM") - before
    print(json.dumps({"seconds": seconds, "rss_growth_mb": growth / 1024}))


def make_inputs(directory, size_mb):
    input_path = os.path.join(directory, "input.bin")
    with open(input_path, "wb") as f:
        for _ in range(size_mb):
            f.write(os.urandom(MB))
    # A result whose compressed, encoded value (about 200 MB of base64) follows a large member.
    raw_mb = max(1, size_mb * 200 // 256 * 3 // 4)
    result_path = os.path.join(directory, "result.json")
    with open(result_path, "wb") as f:
        f.write(b'{"log": "' + b"x" * ((size_mb - size_mb * 200 // 256) * MB) + b'", "output": "')
        compressor = zlib.compressobj(1, zlib.DEFLATED, 16 + zlib.MAX_WBITS)
        tail = b""
        for _ in range(raw_mb):
            data = tail + compressor.compress(os.urandom(MB))
            cut = len(data) // 3 * 3
            f.write(base64.b64encode(data[:cut]))
            tail = data[cut:]
        f.write(base64.b64encode(tail + compressor.flush()) + b'"}')
    return input_path, result_path


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--size-mb", type=int, default=256)
    parser.add_argument("--case", nargs=3, help=argparse.SUPPRESS)
    args = parser.parse_args()
    if args.case:
        run_case(*args.case)
        return
    with tempfile.TemporaryDirectory() as directory:
        input_path, result_path = make_inputs(directory, args.size_mb)
        value_mb = os.path.getsize(result_path) / MB
        for name, path, megabytes in (("write", input_path, args.size_mb), ("decode", result_path, value_mb)):
            for impl in ("kit", "python"):
                out = subprocess.run([sys.executable, __file__, "--case", name, impl, path],
                                     capture_output=True, text=True, check=True)
                figures = json.loads(out.stdout)
                print(f"{name:6} {impl:6} {megabytes / figures['seconds']:8.1f} MB/s  "
                      f"peak RSS growth {figures['rss_growth_mb']:6.1f} MB")


if __name__ == "__main__":
    main()
