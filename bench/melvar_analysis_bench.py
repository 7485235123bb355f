"""Benchmark of tarnel.external.melvar.melvar's analysis and output, against plain-Python twins.

    python bench/melvar_analysis_bench.py [--sections get_result] [--sizes 10 100] [--repeat 3]
                                          [--quick] [--cpu N]

Sections (each a function of SECTIONS, run in the order given):

  get_result  OutputFileParser.get_result on output XML of each size (MB): many tables of the
              shape melvar writes (an obj of result elements, each a header of h cells and rows
              of p cells), the table sought last, without and with a parent; against iterparse
              with clear() and the plain loops of the reader. Every run is a fresh process, so
              its peak RSS growth is its own; both sides' results are checked equal before any
              time is printed.

  get_xml_def_name
              MelvarAnalysis.get_xml_def_name on input XML of each size (MB), against iterparse
              over a tree that keeps every element, as the steps read it.
  _write_job_content
              the job content of an input XML of a fifth of the largest size, and a .def and an
              .esa of the largest size, written into a text file, against a chunked base64 loop
              over the same files (the def name found as above, and given: the bare loop, which
              the goal is measured against); the files' SHA-256 are compared.

The ratios are twin time / kit time. --quick runs 2 MB and 10 MB once each.
"""

import argparse
import base64
import hashlib
import json
import os
import subprocess
import sys
import tempfile
import time
import xml.etree.ElementTree as ET

WIDTH = 58
NS = "urn:tarnel:melvar:io"


def memory_kb(field):
    with open("/proc/self/status") as status:
        for line in status:
            if line.startswith(field + ":"):
                return int(line.split()[1])
    raise RuntimeError(field)


def in_child(*args):
    """The JSON line that this script prints when run as `--child args...` in a fresh process."""
    out = subprocess.run([sys.executable, __file__, "--child", *args], capture_output=True,
                         text=True, check=True)
    return json.loads(out.stdout.strip().splitlines()[-1])


def measured(run):
    """Time and peak RSS growth of `run()` in this (fresh) process, with its result."""
    with open("/proc/self/clear_refs", "w") as clear:
        clear.write("5")
    before = memory_kb("VmRSS")
    start = time.perf_counter()
    value = run()
    seconds = time.perf_counter() - start
    return {"value": value, "seconds": seconds,
            "rss_growth_mb": (memory_kb("VmHWM") - before) / 1024}


def report(title, runs, goal_ratio, goal_rss_mb):
    """Prints the best times, the speed-up and the worst RSS growth of both sides, after checking
    that every run of both gave the same result; returns the speed-up."""
    values = [json.dumps(run["value"], sort_keys=True) for side in runs.values() for run in side]
    assert len(set(values)) == 1, f"{title}: the kit and the twin disagree"
    kit = min(run["seconds"] for run in runs["kit"])
    twin = min(run["seconds"] for run in runs["twin"])
    kit_rss = max(run["rss_growth_mb"] for run in runs["kit"])
    twin_rss = max(run["rss_growth_mb"] for run in runs["twin"])
    print(f"{title:{WIDTH}s} kit {kit * 1e3:9.1f} ms   twin {twin * 1e3:9.1f} ms   "
          f"speed-up {twin / kit:5.2f}x (goal: at least {goal_ratio:.1f}x)")
    print(f"{'':4s}peak RSS growth: kit {kit_rss:6.1f} MB (goal: under {goal_rss_mb} MB), "
          f"twin {twin_rss:6.1f} MB")
    return twin / kit


# --- get_result -------------------------------------------------------------------------------


class TwinParser:
    """OutputFileParser as plain Python: iterparse's end events, clear() on each table passed over,
    and the reader's loops."""

    _NS = {"melvar": NS}

    @classmethod
    def get_result(cls, file, table_name, *, parent=None):
        pos = file.tell()
        file.seek(0)
        result = {}
        table = cls._get_table_element(file, table_name, parent)
        obj = table.find("melvar:obj", cls._NS)
        if obj is None:
            raise ValueError(f"No results were found in XML table '{table_name}'.")
        for child in obj:
            converted = cls._result_element_to_dict(child)
            try:
                name = child.attrib["h"]
            except KeyError:
                name = cls._tag_without_ns(child)
            result[name] = converted
        if not result:
            raise ValueError(f"No results were found in XML table '{table_name}'.")
        file.seek(pos)
        return result

    @classmethod
    def _get_table_element(cls, file, table_name, parent=None):
        parent_found = False
        for _, elem in ET.iterparse(file, events=("end",)):
            if cls._tag_without_ns(elem) != "table":
                continue
            name = elem.get("name")
            if parent:
                if name == parent:
                    parent_found = True
                    elem.clear()
                    continue
                if parent_found and name == table_name:
                    return elem
            elif name == table_name:
                return elem
            elem.clear()
        raise ValueError(f"Cannot find table '{table_name}' in output XML")

    @classmethod
    def _result_element_to_dict(cls, element):
        h = element.find("melvar:h", cls._NS)
        if h is None:
            raise ValueError("No result headers were found in the provided XML table.")
        headers = {}
        for cell in h:
            headers[cls._tag_without_ns(cell).replace("h", "p")] = cell.get("t")
        result = {}
        for cell in h:
            result[cell.get("t")] = []
        for row in element.findall("melvar:row", cls._NS):
            row_dict = {key: None for key in headers}
            for cell in row:
                row_dict[cls._tag_without_ns(cell)] = cell.get("v")
            for key, value in row_dict.items():
                result[headers[key]].append(value)
        return result

    @staticmethod
    def _tag_without_ns(elem):
        return elem.tag.rpartition("}")[2]


TITLES = ["Name", "Case", "Position", "N", "Vy", "Vz", "Mx", "My", "Mz"]
KINDS = ["Reactions", "Displacement of nodes", "Internal forces on beam", "2D internal forces",
         "Deformations on member", "Stresses on member"]


def output_table(name, seed, results=3, rows=40):
    """One table as melvar writes it: an obj of result elements, each a header and its rows."""
    out = [f'<table name="{name}" type="Result">\n  <m:obj>\n']
    for r in range(results):
        out.append(f'    <m:res h="Result {r}">\n      <m:h>')
        out.extend(f'<m:h{i} t="{title}"/>' for i, title in enumerate(TITLES))
        out.append("</m:h>\n")
        for k in range(rows):
            value = (seed * 7919 + r * 104729 + k * 31) % 100003
            out.append(f'      <m:row id="{k}"><m:p0 v="N{k + 1}"/><m:p1 v="CO{r + 1}"/>'
                       f'<m:p2 v="{k * 0.125:.3f}"/>')
            out.extend(f'<m:p{i} v="{(value * i) % 9973 / 7.0:.4f}"/>' for i in range(3, 9))
            out.append("</m:row>\n")
        out.append("    </m:res>\n")
    out.append("  </m:obj>\n</table>\n")
    return "".join(out)


def write_output_xml(path, megabytes):
    """About `megabytes` MB of tables, child tables indented under result-class parent tables as
    melvar writes them, then a parent "Result classes - UGT" and the table sought, "Internal
    forces on plane", last."""
    blocks = [output_table(KINDS[i % len(KINDS)], i) for i in range(24)]
    blocks[6] = '<table name="Result classes - SLS"/>\n' + blocks[6]
    block = "".join(blocks).encode()
    with open(path, "wb") as f:
        f.write(f'<?xml version="1.0" encoding="UTF-8"?>\n<m:project xmlns:m="{NS}">\n'.encode())
        for _ in range(max(1, megabytes * 1_000_000 // len(block))):
            f.write(block)
        f.write(b'<table name="Result classes - UGT" type="Parent"/>\n')
        f.write(output_table("Internal forces on plane", 99).encode())
        f.write(b"</m:project>\n")


def child_get_result(impl, path, parent):
    if impl == "kit":
        from tarnel.external.melvar.melvar import OutputFileParser as parser
    else:
        parser = TwinParser
    parent = parent or None
    with open(path, "rb") as f:
        return measured(lambda: parser.get_result(f, "Internal forces on plane", parent=parent))


def section_get_result(directory, sizes, repeat):
    for megabytes in sizes:
        path = os.path.join(directory, f"output-{megabytes}.xml")
        write_output_xml(path, megabytes)
        size = os.path.getsize(path)
        for parent in ("", "Result classes - UGT"):
            runs = {impl: [in_child("get_result", impl, path, parent) for _ in range(repeat)]
                    for impl in ("kit", "twin")}
            with_parent = ", with a parent" if parent else ""
            report(f"get_result, {size / 1e6:.0f} MB, table last{with_parent}", runs, 3.0, 32)
        os.remove(path)


# --- get_xml_def_name -------------------------------------------------------------------------

DEF = "{%s}def" % NS


def write_input_xml(path, megabytes):
    """An input XML as the template service writes it: one object element per entry with its
    values, a def element first and another last (the last one wins)."""
    row = ('<object member="beams" class="Beam" id="{0}" name="B{0}"><value>[1.25, -2.5, {0}]'
           '</value><value>"CS1"</value></object>\n')
    block = "".join(row.format(i) for i in range(1000)).encode()
    with open(path, "wb") as f:
        f.write(f'<?xml version="1.0" encoding="UTF-8"?>\n<model xmlns="{NS}" version="8">\n'
                '<def uri="first.def"/>\n'.encode())
        for _ in range(max(1, megabytes * 1_000_000 // len(block))):
            f.write(block)
        f.write(b'<def uri="melvar_model.def"/>\n</model>\n')


def twin_def_name(stream):
    """The steps as plain Python: iterparse's end events over a tree that keeps every element."""
    position = stream.tell()
    stream.seek(0)
    name = ""
    for _, element in ET.iterparse(stream, events=("end",)):
        if element.tag == DEF:
            name = element.get("uri")
    stream.seek(position)
    return name


def child_def_name(impl, path):
    if impl == "kit":
        from tarnel.external.melvar.melvar import MelvarAnalysis
        read = MelvarAnalysis.get_xml_def_name
    else:
        read = twin_def_name
    with open(path, "rb") as f:
        return measured(lambda: read(f))


def section_def_name(directory, sizes, repeat):
    for megabytes in sizes:
        path = os.path.join(directory, f"input-{megabytes}.xml")
        write_input_xml(path, megabytes)
        runs = {impl: [in_child("get_xml_def_name", impl, path) for _ in range(repeat)]
                for impl in ("kit", "twin")}
        report(f"get_xml_def_name, {os.path.getsize(path) / 1e6:.0f} MB", runs, 3.0, 32)
        os.remove(path)


# --- _write_job_content -----------------------------------------------------------------------


def twin_job_content(w, paths, name=None):
    """The job members as a chunked base64 loop writes them, the def name found as above, or
    given (the bare loop)."""
    if name is None:
        with open(paths[0], "rb") as xml:
            name = twin_def_name(xml)
    heads = [("melvar_input.xml", "xml"), (json.dumps(name, ensure_ascii=False)[1:-1], "def"),
             ("melvar_model.esa", "esa")]
    w.write('"files": [')
    for i, (path, (filename, kind)) in enumerate(zip(paths, heads)):
        w.write(("" if i == 0 else ", ") +
                f'{{"filename": "{filename}", "type": "{kind}", "body": "')
        with open(path, "rb") as source:
            while chunk := source.read(59049):
                w.write(base64.b64encode(chunk).decode())
        w.write('"}')
    w.write('], "calculation_setting": "LIN", "xml_doc_name": "output", "result_type": "MODEL", '
            '"result_extension": "esa", "output_document": ""')


def child_job_content(impl, out, *paths):
    with open(out, "w", encoding="utf-8") as w:
        if impl == "kit":
            from tarnel.core import File
            from tarnel.external.melvar.melvar import MelvarAnalysis
            analysis = MelvarAnalysis(*(File.from_path(p) for p in paths))
            result = measured(lambda: analysis._write_job_content(w))
        elif impl == "twin":
            result = measured(lambda: twin_job_content(w, paths))
        else:
            result = measured(lambda: twin_job_content(w, paths, "melvar_model.def"))
    with open(out, "rb") as f:
        result["value"] = hashlib.sha256(f.read()).hexdigest()
    os.remove(out)
    return result


def section_job_content(directory, sizes, repeat):
    large = max(sizes)
    paths = [os.path.join(directory, name) for name in ("input.xml", "model.def", "model.esa")]
    write_input_xml(paths[0], max(1, large // 5))
    block = os.urandom(1 << 20)
    for path in paths[1:]:
        with open(path, "wb") as f:
            for _ in range(large):
                f.write(block)
    out = os.path.join(directory, "content.json")
    runs = {impl: [in_child("_write_job_content", impl, out, *paths) for _ in range(repeat)]
            for impl in ("kit", "twin", "loop")}
    sizes_mb = "/".join(f"{os.path.getsize(p) / 1e6:.0f}" for p in paths)
    report(f"_write_job_content, {sizes_mb} MB", {"kit": runs["kit"], "twin": runs["twin"]},
           1.0, 32)
    report("  against the bare base64 loop (the def name given)",
           {"kit": runs["kit"], "twin": runs["loop"]}, 1.0, 32)
    for path in paths:
        os.remove(path)


# --- the sections -----------------------------------------------------------------------------

SECTIONS = {"get_result": section_get_result, "get_xml_def_name": section_def_name,
            "_write_job_content": section_job_content}
CHILDREN = {"get_result": child_get_result, "get_xml_def_name": child_def_name,
            "_write_job_content": child_job_content}


def main():
    if sys.argv[1:2] == ["--child"]:
        print(json.dumps(CHILDREN[sys.argv[2]](*sys.argv[3:])))
        return
    parser = argparse.ArgumentParser()
    parser.add_argument("--sections", nargs="*", choices=list(SECTIONS), default=list(SECTIONS))
    parser.add_argument("--sizes", nargs="*", type=int, default=[10, 100], help="sizes in MB")
    parser.add_argument("--repeat", type=int, default=3)
    parser.add_argument("--quick", action="store_true", help="2 MB and 10 MB, one run each")
    parser.add_argument("--cpu", type=int, help="pin this process and its children to one CPU")
    args = parser.parse_args()
    if args.quick:
        args.sizes, args.repeat = [2, 10], 1
    if args.cpu is not None:
        os.sched_setaffinity(0, {args.cpu})
    with tempfile.TemporaryDirectory() as directory:
        for name in args.sections:
            SECTIONS[name](directory, args.sizes, args.repeat)


if __name__ == "__main__":
    main()
