"""Polygon at survey scale: construction (validation), cross_sectional_area (ear clipping) and
extrude for a circle, a star r = 1 + 0.3 sin 7t, a comb of 10-high teeth, a thick spiral band of
vertices 1 cm apart, the outline of a rectilinear tree (unit-wide stems on bars, branching in
two) and that of an H-tree (each stem ending in two branches at right angles, 17 levels deep at
a million vertices), from 1,000 to 1,000,000 vertices.

At 1,000 vertices the kit runs beside the plain Python twin of polygon_bench.py (pairwise
validation, the ear clipping with its status bookkeeping and a scan of every point), and both
must give the same area and triangles. Each larger size runs in a fresh process, which prints
its times, the memory the points take and the peak memory of the kit's work beyond them; the
growth per 10x is printed against the goal of at most 15 times. Where they are installed,
shapely's is_valid and mapbox_earcut on the same points are printed as outside yardsticks;
neither is a dependency of the kit.

`--hashes [largest]` prints, for each shape and size, a hash of the triangles as lists of vertex
indices in clipping order, so that two builds can be compared line by line.

Run with the package installed:  python bench/polygon_scale_bench.py [largest size]
"""

import gc
import hashlib
import json
import math
import resource
import subprocess
import sys

import tarnel.geometry as kit
from polygon_bench import Polygon as Twin
from timing import best

try:
    import shapely
except ImportError:
    shapely = None
try:
    import mapbox_earcut
    import numpy as np
except ImportError:
    mapbox_earcut = None

SIZES = (1_000, 10_000, 100_000, 1_000_000)


def circle(n, r=100.0):
    return [(r * math.cos(2 * math.pi * k / n), r * math.sin(2 * math.pi * k / n)) for k in range(n)]


def star(n, r=100.0):
    ring = []
    for k in range(n):
        t = 2 * math.pi * k / n
        s = r * (1 + 0.3 * math.sin(7 * t))
        ring.append((s * math.cos(t), s * math.sin(t)))
    return ring


def comb(n):
    teeth = n // 4
    ring = [(0.0, 0.0), (2.0 * teeth - 1, 0.0)]
    for k in range(teeth - 1, -1, -1):
        ring += [(2.0 * k + 1, 10.0), (2.0 * k, 10.0)]
        if k:
            ring += [(2.0 * k, 1.0), (2.0 * k - 1, 1.0)]
    return ring


def spiral(n, pitch=0.4, width=0.3, step=0.01):
    """A band wound about the origin, out along its outer rim and back along its inner one."""
    b, half = pitch / (2 * math.pi), n // 2
    outer, theta = [], 0.0
    for _ in range(half):
        r = 0.3 + width + b * theta
        outer.append((r * math.cos(theta), r * math.sin(theta)))
        theta += step / math.hypot(r, b)
    inner = [((0.3 + b * t) * math.cos(t), (0.3 + b * t) * math.sin(t))
             for t in (theta - theta * k / (n - half) for k in range(n - half))]
    return outer + inner


def tree(n, width=1.0, length=3.0, gap=1.0):
    """The outline of a binary tree of stems `width` wide and `length` long, each but the leaves
    carrying a bar with two subtrees on it: 8 * leaves - 4 vertices, counter-clockwise from the
    trunk's foot; the rest of n lies along the trunk's foot."""
    h = width / 2

    def build(leaves):
        # From the stem's bottom right to its bottom left, the stem's foot at (0, 0); and how far
        # the subtree reaches left and right of the stem's centre line.
        if leaves == 1:
            return [(h, 0.0), (h, length), (-h, length), (-h, 0.0)], h, h
        right, right_left, right_right = build((leaves + 1) // 2)
        left, left_left, left_right = build(leaves // 2)
        to_right, to_left = right_left + gap, left_right + gap
        top = length + width
        out = [(h, 0.0), (h, length), (to_right + h, length)]
        out += [(to_right + x, top + y) for x, y in right[1:]]
        out += [(x - to_left, top + y) for x, y in left[:-1]]
        out += [(-to_left - h, length), (-h, length), (-h, 0.0)]
        return out, to_left + left_left, to_right + right_right

    ring = build(max(1, (n + 4) // 8))[0]
    extra = max(0, n - len(ring))
    return ring + [(-h + width * (k + 1) / (extra + 1), 0.0) for k in range(extra)]


def htree(n, width=1.0, gap=1.0, leaf=2.0):
    """The outline of an H-tree of stems `width` wide, each but the leaves ending in two branches
    at right angles to it, on a grid of width / 2: 6 * 2**depth - 2 vertices, counter-clockwise
    from the trunk's foot; the rest of n lies on the leaves' tips. Each stem is just long enough
    that its branches' branches keep `gap` from it."""
    h = width / 2
    depth = max(0, int(math.log2(max(1.0, (n + 2) / 6))))
    # By height above the leaves: the stem's length, and the subtree's reach to either side of
    # and along its stem.
    length, side, ahead = [leaf], [h], [leaf]
    for t in range(1, depth + 1):
        length.append(max(leaf, side[t - 1] - h + gap))
        side.append(h + ahead[t - 1])
        ahead.append(length[t] + h + max(h, side[t - 1]))
    ring, leaves = [], 2**depth
    extra = max(0, n - (6 * leaves - 2))

    def build(t, ox, oy, ux, uy):
        # The stem's foot at (ox, oy), pointing along (ux, uy); a is to its right, b along it.
        def at(a, b):
            return (ox + a * uy + b * ux, oy - a * ux + b * uy)

        ring.append(at(h, 0.0))
        if t == 0:
            tip = extra // leaves + (1 if build.leaf < extra % leaves else 0)
            build.leaf += 1
            ring.extend(at(h - width * k / (tip + 1), length[0]) for k in range(tip + 2))
        else:
            build(t - 1, *at(h, length[t] + h), uy, -ux)
            build(t - 1, *at(-h, length[t] + h), -uy, ux)
        ring.append(at(-h, 0.0))

    build.leaf = 0
    build(depth, 0.0, 0.0, 0.0, 1.0)
    return ring


SHAPES = {"circle": circle, "star": star, "comb": comb, "spiral": spiral, "tree": tree,
          "htree": htree}
LINE = kit.Line((0, 0, 0), (0, 0, 2))


def peak_mb():
    """The peak memory since the last reset_peak (Linux), else since the process began."""
    try:
        with open("/proc/self/status") as status:
            for line in status:
                if line.startswith("VmHWM:"):
                    return int(line.split()[1]) / 1024
    except OSError:
        pass
    return resource.getrusage(resource.RUSAGE_SELF).ru_maxrss / 1024


def reset_peak():
    try:
        with open("/proc/self/clear_refs", "w") as clear:
            clear.write("5")
    except OSError:
        pass


def resident_mb():
    """The memory in use now (Linux), else the peak so far."""
    try:
        with open("/proc/self/statm") as statm:
            return int(statm.read().split()[1]) * resource.getpagesize() / 2**20
    except OSError:
        return peak_mb()


def one(name, n):
    """One shape and size in this process: times, the points' memory and the work's peak."""
    start = resident_mb()
    points = [kit.Point(x, y) for x, y in SHAPES[name](n)]
    # The points' own collection is not the kit's work.
    gc.collect()
    held = resident_mb()
    reset_peak()
    repeat = 3 if n <= 100_000 else 1
    construct = best(lambda: kit.Polygon(points), repeat)
    area = best(lambda: kit.Polygon(points).cross_sectional_area, repeat) - construct
    work = peak_mb()
    gc.collect()
    clockwise = kit.Polygon(points[::-1])
    extrude = best(lambda: clockwise.extrude(LINE), repeat)
    return {"construct": construct, "area": max(area, 0.0), "extrude": extrude,
            "points_mb": held - start, "work_mb": work - held}


def in_fresh_process(*args):
    out = subprocess.run([sys.executable, __file__, *map(str, args)], check=True,
                         capture_output=True, text=True).stdout
    return json.loads(out.splitlines()[-1])


def triangle_hash(name, n):
    """A hash of the triangles as vertex index triples, in clipping order."""
    ring = SHAPES[name](n)
    where = {(x, y): k for k, (x, y) in enumerate(ring)}
    vertices, faces = kit.Polygon([kit.Point(x, y) for x, y in ring])._triangle_vertices_and_faces()
    index = [where[(v[0], v[1])] for v in vertices]
    digest = hashlib.sha256()
    for face in faces:
        digest.update(b"%d,%d,%d;" % tuple(index[i] for i in face))
    return {"triangles": len(faces), "sha256": digest.hexdigest()}


def yardsticks(ring):
    out = []
    if shapely is not None:
        shape = shapely.Polygon(ring)
        out.append(f"shapely is_valid {best(lambda: shapely.is_valid(shape), 3) * 1e3:8.1f} ms")
    if mapbox_earcut is not None:
        vertices, rings = np.array(ring, dtype=np.float64), np.array([len(ring)], dtype=np.uint32)
        out.append(f"earcut {best(lambda: mapbox_earcut.triangulate_float64(vertices, rings), 1) * 1e3:8.1f} ms")
    return "   ".join(out)


def check_twin(name, ring):
    coordinates = [(x, y, 0.0) for x, y in ring]
    polygon = kit.Polygon([kit.Point(*c) for c in coordinates])
    twin = Twin(coordinates)
    triangles = [tuple((p.x, p.y, p.z) for p in t.profile) for t in polygon._triangles()]
    assert triangles == twin.triangles(), name
    assert polygon.cross_sectional_area == twin.cross_sectional_area, name
    t_kit = best(lambda: kit.Polygon([kit.Point(*c) for c in coordinates]).cross_sectional_area, 3)
    t_twin = best(lambda: Twin(coordinates).cross_sectional_area, 1)
    print(f"{name} of 1,000: construction + area  kit {t_kit * 1e3:8.1f} ms   twin "
          f"{t_twin * 1e3:8.1f} ms   speed-up {t_twin / t_kit:6.1f}x (same triangles and area)")


def hashes(largest):
    for name in SHAPES:
        for n in (s for s in SIZES if s <= largest):
            found = in_fresh_process("--hash", name, n)
            print(f"{name:8s} {n:>9,}  {found['triangles']:>9,} triangles  {found['sha256']}")


def main():
    largest = int(sys.argv[1]) if len(sys.argv) > 1 else SIZES[-1]
    sizes = [n for n in SIZES if n <= largest]
    for name, make in SHAPES.items():
        check_twin(name, make(1_000))
    print(f"{'shape, vertices':22s} {'Polygon(points)':>16s} {'area':>12s} {'extrude':>12s}"
          f" {'points':>9s} {'peak beyond':>12s}")
    for name, make in SHAPES.items():
        rows = {}
        for n in sizes:
            rows[n] = row = in_fresh_process("--one", name, n)
            print(f"{name + f' {n:,}':22s} {row['construct'] * 1e3:13.1f} ms "
                  f"{row['area'] * 1e3:9.1f} ms {row['extrude'] * 1e3:9.1f} ms "
                  f"{row['points_mb']:6.0f} MB {row['work_mb']:9.0f} MB   "
                  f"{yardsticks(make(n)) if n <= 100_000 else ''}")
        for small, large in zip(sizes, sizes[1:]):
            if small < 10_000:
                continue
            growth = [rows[large][k] / rows[small][k] for k in ("construct", "area", "extrude")]
            print(f"{name + f' growth {small:,} to {large:,}':40s} "
                  + "  ".join(f"{g:5.1f}x" for g in growth) + "   (goal: at most 15x)")


if __name__ == "__main__":
    if sys.argv[1:2] == ["--one"]:
        print(json.dumps(one(sys.argv[2], int(sys.argv[3]))))
    elif sys.argv[1:2] == ["--hash"]:
        print(json.dumps(triangle_hash(sys.argv[2], int(sys.argv[3]))))
    elif sys.argv[1:2] == ["--hashes"]:
        hashes(int(sys.argv[2]) if len(sys.argv) > 2 else SIZES[-1])
    else:
        main()
