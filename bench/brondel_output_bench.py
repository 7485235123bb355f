"""Benchmark of the brondel output parsers and the job content of BrondelAnalysis against a
plain-Python twin: the patterns (as the parser classes keep them), `shlex`, the DataFrame built
from the rows and converted column by column with pd.to_numeric.

Files come from devplatform.brondel: a version-19 file of tables and a version-17 file of
tension results, each of about --mb megabytes (CR LF). Both sides must give equal results. The
peak memory of the kit's parse and of the streamed job content of a --input-mb input are taken
in child processes, against the tables' own memory.

Run:  python bench/brondel_output_bench.py [--mb 100] [--input-mb 256] [--repeat 1]
"""

import argparse
import base64
import io
import os
import shlex
import subprocess
import sys
import tempfile
import time
import warnings
from pathlib import Path

import pandas as pd

sys.path.insert(0, str(Path(__file__).resolve().parent.parent))

import tarnel.external.brondel as br  # noqa: E402
from devplatform import brondel  # noqa: E402
from timing import compare  # noqa: E402

T17 = br._PreliminaryTensionParserV17


# --- The twin ---------------------------------------------------------------------------------


def convert(column):
    try:
        return pd.to_numeric(column)
    except (ValueError, TypeError):
        return column


def frame(rows, columns, as_pandas):
    longest = max(map(len, rows), default=0)
    padded = [row + [None] * (longest - len(row)) for row in rows]
    df = pd.DataFrame(padded, columns=columns).apply(convert)
    return df if as_pandas else df.to_dict()


def twin_tables(raw, as_pandas=True):
    result = {}
    for m in br._ParserV19._DATAFRAME_PATTERN.finditer(raw):
        rows = [shlex.split(line, posix=False) for line in m["data"].splitlines()]
        result[m["name"]] = frame(rows, m["columns"].splitlines(), as_pandas)
    return result


def twin_tension(raw, as_pandas=True):
    result = {"pile_groups": [], "data": {}}
    text = T17._CALCULATION_PARAMETERS_PATTERN.sub("", raw)
    for block in T17._RESULTS_PATTERN.finditer(text):
        tables = {}
        for m in T17._DATA_PATTERN.finditer(block["data"]):
            piles = [int(line) for line in m["piles"].splitlines()]
            n = int(m["pile_group"])
            groups = result["pile_groups"]
            groups.extend([] for _ in range(n - len(groups)))
            groups[n - 1] = piles
            rows = [line.split() for line in m["frame"].splitlines()]
            table = frame(rows, m["columns"].split(), as_pandas)
            place = tables if m["cpt_name"] is None else tables.setdefault(m["cpt_name"], {})
            place.setdefault(m["pile_type"], []).append(table)
        if tables:
            result["data"][block["name"]] = tables
    return result


def twin_job_content(data):
    return '"body": "' + base64.b64encode(data).decode() + '"'


# --- Checks and files ---------------------------------------------------------------------------


def same(a, b):
    if isinstance(a, pd.DataFrame):
        pd.testing.assert_frame_equal(a, b, check_exact=True)
    elif isinstance(a, dict):
        assert list(a) == list(b)
        for key in a:
            same(a[key], b[key])
    elif isinstance(a, list):
        assert len(a) == len(b)
        for x, y in zip(a, b):
            same(x, y)
    else:
        assert a == b or (a != a and b != b), (a, b)


def document(model_type, main, piles):
    doc = dict.fromkeys(brondel.DOCUMENT_MEMBERS)
    doc.update(model_type=model_type, profiles=[{"name": "CPT 1"}],
               pile_types=[{"name": "Type A"}, {"name": "Type B"}],
               piles=[{"name": str(k)} for k in range(1, piles + 1)],
               calculation_options={"main_calculation_type": main, "calculation_type": 2})
    return doc


def dump_of(path):
    with open(path, encoding="utf-8", newline="") as f:
        text = f.read()
    return text, br.OutputFileParser(io.StringIO(text))


def table_memory(result):
    if isinstance(result, pd.DataFrame):
        return int(result.memory_usage(deep=True).sum())
    if isinstance(result, dict):
        return sum(table_memory(v) for v in result.values())
    if isinstance(result, list):
        return sum(table_memory(v) for v in result)
    return 0


CHILD = r"""
import io, sys
sys.path.insert(0, sys.argv[3])
def rss(field):
    for line in open("/proc/self/status"):
        if line.startswith(field):
            return int(line.split()[1]) * 1024
import tarnel.external.brondel as br, tarnel.core
if sys.argv[1] == "parse":
    with open(sys.argv[2], encoding="utf-8", newline="") as f:
        text = f.read()
    parser = br.OutputFileParser(io.StringIO(text))
    del text
    open("/proc/self/clear_refs", "w").write("5")
    before = rss("VmRSS")
    result = parser.results()
    from brondel_output_bench import table_memory
    print(rss("VmHWM") - before, table_memory(result))
else:
    analysis = br.BrondelAnalysis(tarnel.core.File.from_path(sys.argv[2]))
    open("/proc/self/clear_refs", "w").write("5")
    before = rss("VmRSS")
    with open(sys.argv[4], "w", encoding="utf-8") as w:
        analysis._write_job_content(w)
    print(rss("VmHWM") - before, 0)
"""


def child(kind, path, *extra):
    here = str(Path(__file__).resolve().parent)
    done = subprocess.run([sys.executable, "-c", CHILD, kind, str(path), here, *extra],
                          capture_output=True, text=True,
                          env={**os.environ, "PYTHONPATH": here})
    if done.returncode:
        raise RuntimeError(done.stderr)
    growth, tables = map(int, done.stdout.split())
    return growth, tables


def pathological(mb):
    size = int(mb * 1_000_000)
    rows = [f"{k} {k}.5" for k in range(size // 1000)]
    block = "\n".join(["[{}]", "[TABLE]", "[COLUMN INDICATION]", "A", "B",
                       "[END OF COLUMN INDICATION]", "[DATA]", *rows, "[END OF DATA]",
                       "[END OF TABLE]", "[END OF {}]"])
    tables = "[SECTION]\n" + "\n".join(block.format(f"T{k}", f"T{k}") for k in range(100))
    start = time.perf_counter()
    br._ParserV19._parse_tables(tables)
    t3 = time.perf_counter() - start
    lines = ["[RESULTS]", "Type A", "  PILE GROUP 1", "  1 : Number of piles in group", "  1",
             f"  {size // 14} : Number of data rows", "  Level  Force",
             *[f"  {k}.0  {k}" for k in range(size // 14)], "", "[END OF OTHER]"]
    parser = object.__new__(T17)
    parser._raw_results = "\r\n".join(lines)
    start = time.perf_counter()
    parser.results()
    t4 = time.perf_counter() - start
    print(f"{'pathological, one section before tables (1 MB)':58s} kit {t3 * 1e3:9.1f} ms"
          f"   (goal: under 50 ms)")
    print(f"{'pathological, CR LF block without its closing (1 MB)':58s} kit {t4 * 1e3:9.1f} ms"
          f"   (goal: under 50 ms)")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--mb", type=float, default=100)
    parser.add_argument("--input-mb", type=float, default=256)
    parser.add_argument("--repeat", type=int, default=1)
    args = parser.parse_args()
    target = int(args.mb * 1_000_000)
    warnings.simplefilter("ignore")
    with tempfile.TemporaryDirectory() as tmp:
        v19 = Path(tmp, "tables.fod")
        v17 = Path(tmp, "tension.fod")
        brondel.write_fod(v19, document(1, 0, 4), 19, 5, target=target)
        brondel.write_fod(v17, document(1, 0, 4), 17, 5, target=target)
        print(f"files: {v19.stat().st_size / 1e6:.0f} MB of version-19 tables, "
              f"{v17.stat().st_size / 1e6:.0f} MB of version-17 tension results")

        _, p19 = dump_of(v19)
        raw19 = p19.raw_results
        for as_pandas in (True, False):
            same(p19.results(as_pandas), twin_tables(raw19, as_pandas))
            compare(f"version-19 tables, results({as_pandas})", lambda: p19.results(as_pandas),
                    lambda: twin_tables(raw19, as_pandas), args.repeat, goal=10, keep=True)
        _, p17 = dump_of(v17)
        raw17 = p17.raw_results
        same(p17.results(), twin_tension(raw17))
        compare("version-17 tension results, results()", p17.results,
                lambda: twin_tension(raw17), args.repeat, goal=3, keep=True)
        del p19, p17, raw19, raw17

        for name, path in (("version-19 tables", v19), ("version-17 tension results", v17)):
            growth, tables = child("parse", path)
            limit = 1.5 * tables + 32e6
            print(f"{'peak memory, ' + name:58s} {growth / 1e6:7.0f} MB for {tables / 1e6:.0f} MB"
                  f" of tables   (goal: at most {limit / 1e6:.0f} MB)")

        pathological(1)

        data = Path(tmp, "input.foi")
        with open(data, "wb") as f:
            block = os.urandom(1 << 20)
            for _ in range(int(args.input_mb)):
                f.write(block)
        growth, _ = child("job", data, str(Path(tmp, "job.json")))
        print(f"{'job content of a ' + str(int(args.input_mb)) + ' MB input, memory':58s} "
              f"{growth / 1e6:7.1f} MB   (goal: under 32 MB)")
        stream = io.BytesIO(data.read_bytes())
        analysis = br.BrondelAnalysis(stream)

        def kit():
            with open(Path(tmp, "job.json"), "w", encoding="utf-8") as w:
                analysis._write_job_content(w)

        def twin():
            with open(Path(tmp, "twin.json"), "w", encoding="utf-8") as w:
                w.write(twin_job_content(stream.getvalue()))

        kit()
        twin()
        assert Path(tmp, "job.json").read_bytes() == Path(tmp, "twin.json").read_bytes()
        compare(f"job content of a {int(args.input_mb)} MB BytesIO", kit, twin, args.repeat)


if __name__ == "__main__":
    main()
