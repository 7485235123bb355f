"""The scale runs in one go: each bench times the kit at sizes growing by 10x beside its plain
yardstick, checks that both give the same results and prints the growth per 10x.

- scale_profiles_bench.py: the lowest or highest profile of two polylines (the envelope, and
  which profile is the envelope), to 100,000 points;
- scale_forms_kestrum_bench.py: multi-select validation, kestrum's named creations and nodal
  supports relative to their member, to 100,000;
- scale_sedrona_bench.py: Model2D's non-uniform loads and verticals to 100,000 calls, layers to
  16,000 and the document of the layered model;
- polygon_scale_bench.py: polygons and their cross-sectional area to 1,000,000 vertices.

Each runs in a process of its own, with the running interpreter. Run with the package installed:
python bench/scale_run.py [names of the benches to run, all by default]
"""

import subprocess
import sys
import time
from pathlib import Path

HERE = Path(__file__).resolve().parent
RUNS = {
    "scale_profiles_bench.py": ["100000"],
    "scale_forms_kestrum_bench.py": ["100000"],
    "scale_sedrona_bench.py": ["100000", "16000"],
    "polygon_scale_bench.py": ["1000000"],
}


def main():
    chosen = sys.argv[1:] or list(RUNS)
    unknown = [name for name in chosen if name not in RUNS]
    if unknown:
        sys.exit(f"unknown bench {', '.join(unknown)}; the scale benches: {', '.join(RUNS)}")
    failed, spent = [], {}
    for name in chosen:
        print(f"=== {name} {' '.join(RUNS[name])}", flush=True)
        start = time.perf_counter()
        if subprocess.run([sys.executable, str(HERE / name), *RUNS[name]]).returncode:
            failed.append(name)
        spent[name] = time.perf_counter() - start
    print("=== wall time: " + ", ".join(f"{name} {t:.0f} s" for name, t in spent.items()))
    if failed:
        sys.exit(f"failed: {', '.join(failed)}")


if __name__ == "__main__":
    main()
