"""The XML reader library through get_dynamo_result, against a plain iterparse twin.

    python bench/xml_reader_bench.py [--cases result long] [--cpu N]

  result  get_dynamo_result on a 100 MB output file matching last, against iterparse with
          elem.clear() on each end event; time and peak RSS growth of each side, each run in a
          fresh process
  long    get_dynamo_result on a 50 MiB "value" attribute against 50 MiB of small elements
"""

import argparse
import io
import json
import os
import subprocess
import sys
import tempfile
import time
import xml.etree.ElementTree as ET

sys.path.insert(0, os.path.dirname(__file__))
from timing import best  # noqa: E402

MiB = 1 << 20


def py_get_dynamo_result(file, id_):
    position = file.tell()
    file.seek(0)
    for _, element in ET.iterparse(file):
        if element.tag == "Node" and element.get("guid", "").replace("-", "") == id_:
            output = element.find("output0")
            value = None if output is None else output.get("value")
            if value is None:
                break
            file.seek(position)
            return value
        # An output0 is read by its Node, which clears it.
        if element.tag != "output0":
            element.clear()
    raise ValueError(f"Could not find output Node with id '{id_}'")


def small_elements(size):
    """Nodes of a Dynamo output file, about `size` bytes, then the match."""
    block = "".join(f'  <Node guid="{i:08x}-aaaa-bbbb-cccc-{i:012x}" name="n{i}">'
                    f'<output0 value="{i * 0.5}"/><output1 value="x"/></Node>\n'
                    for i in range(1000)).encode()
    head = b'<?xml version="1.0" encoding="utf-8"?>\n<Nodes>\n'
    tail = b'  <Node guid="la-st"><output0 value="found"/></Node>\n</Nodes>\n'
    return head, block, size // len(block), tail


def write_output_xml(path, size):
    head, block, count, tail = small_elements(size)
    with open(path, "wb") as f:
        f.write(head)
        for _ in range(count):
            f.write(block)
        f.write(tail)


def memory_kb(field):
    with open("/proc/self/status") as status:
        for line in status:
            if line.startswith(field + ":"):
                return int(line.split()[1])
    raise RuntimeError(field)


def child(impl, path):
    import tarnel.external.dynamo as dynamo

    find = dynamo.get_dynamo_result if impl == "kit" else py_get_dynamo_result
    with open("/proc/self/clear_refs", "w") as clear:
        clear.write("5")
    before = memory_kb("VmRSS")
    start = time.perf_counter()
    with open(path, "rb") as f:
        value = find(f, "last")
    seconds = time.perf_counter() - start
    print(json.dumps({"value": value, "seconds": seconds,
                      "rss_growth_mb": (memory_kb("VmHWM") - before) / 1024}))


def in_child(impl, path):
    out = subprocess.run([sys.executable, __file__, "--child", impl, path], capture_output=True,
                         text=True, check=True)
    return json.loads(out.stdout.strip().splitlines()[-1])


def case_result(directory, repeat=3):
    path = os.path.join(directory, "output.xml")
    write_output_xml(path, 100 * 1000 * 1000)
    size = os.path.getsize(path)
    runs = {impl: [in_child(impl, path) for _ in range(repeat)] for impl in ("kit", "python")}
    assert {run["value"] for side in runs.values() for run in side} == {"found"}
    kit = min(run["seconds"] for run in runs["kit"])
    twin = min(run["seconds"] for run in runs["python"])
    kit_rss = max(run["rss_growth_mb"] for run in runs["kit"])
    twin_rss = max(run["rss_growth_mb"] for run in runs["python"])
    print(f"{f'get_dynamo_result, {size / 1e6:.0f} MB, match last':58s} kit {kit * 1e3:9.1f} ms"
          f"   reference {twin * 1e3:9.1f} ms   speed-up {twin / kit:5.2f}x (goal: at least 3.0x)")
    print(f"  peak RSS growth: kit {kit_rss:.1f} MB (goal: under 32 MB), iterparse {twin_rss:.1f} MB")


def case_long(repeat=3):
    import tarnel.external.dynamo as dynamo

    value = "v" * (50 * MiB)
    long_value = (b'<?xml version="1.0" encoding="utf-8"?>\n<Nodes><Node guid="last"><output0 value="'
                  + value.encode() + b'"/></Node></Nodes>\n')
    head, block, count, tail = small_elements(50 * MiB)
    small = head + block * count + tail
    assert dynamo.get_dynamo_result(io.BytesIO(long_value), "last") == value
    assert dynamo.get_dynamo_result(io.BytesIO(small), "last") == "found"
    t_long = best(lambda: dynamo.get_dynamo_result(io.BytesIO(long_value), "last"), repeat,
                  keep=True)
    t_small = best(lambda: dynamo.get_dynamo_result(io.BytesIO(small), "last"), repeat)
    ratio = t_long / t_small
    print(f"{'get_dynamo_result, one 50 MiB attribute value':58s} kit {t_long * 1e3:9.1f} ms")
    print(f"{'get_dynamo_result, 50 MiB of small elements':58s} kit {t_small * 1e3:9.1f} ms   "
          f"long / small {ratio:5.2f}x (goal: at most 3.0x)")


def main():
    if sys.argv[1:2] == ["--child"]:
        child(*sys.argv[2:4])
        return
    parser = argparse.ArgumentParser()
    parser.add_argument("--cases", nargs="*", default=["result", "long"])
    parser.add_argument("--cpu", type=int, help="pin this process and its children to one CPU")
    args = parser.parse_args()
    if args.cpu is not None:
        os.sched_setaffinity(0, {args.cpu})
    with tempfile.TemporaryDirectory() as directory:
        for case in args.cases:
            if case == "result":
                case_result(directory)
            elif case == "long":
                case_long()


if __name__ == "__main__":
    main()
