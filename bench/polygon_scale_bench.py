"""Polygon at survey scale: construction (validation), cross_sectional_area (ear clipping) and
extrude for a circle, a star r = 1 + 0.3 sin 7t, a comb of 10-high teeth and a thick spiral band
of vertices 1 cm apart, from 1,000 to 100,000 vertices.

At 1,000 vertices the kit runs beside the plain Python twin of polygon_bench.py (pairwise
validation, the ear clipping with its status bookkeeping and a scan of every point), and both
must give the same area and triangles. The growth from 10,000 to 100,000 vertices is printed
against the goal of at most 15 times. Where they are installed, shapely's is_valid and
mapbox_earcut on the same points are printed as outside yardsticks; neither is a dependency of
the kit.

Run with the package installed:  python bench/polygon_scale_bench.py [largest size]
"""

import math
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


SHAPES = {"circle": circle, "star": star, "comb": comb, "spiral": spiral}
LINE = kit.Line((0, 0, 0), (0, 0, 2))


def kit_times(ring, repeat):
    points = [kit.Point(x, y) for x, y in ring]
    construct = best(lambda: kit.Polygon(points), repeat)
    area = best(lambda: kit.Polygon(points).cross_sectional_area, repeat) - construct
    clockwise = kit.Polygon(points[::-1])
    extrude = best(lambda: clockwise.extrude(LINE), repeat)
    return construct, max(area, 0.0), extrude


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


def main():
    largest = int(sys.argv[1]) if len(sys.argv) > 1 else 100_000
    sizes = [n for n in (1_000, 10_000, 100_000) if n <= largest]
    for name, make in SHAPES.items():
        check_twin(name, make(1_000))
    print(f"{'shape, vertices':22s} {'Polygon(points)':>16s} {'area':>12s} {'extrude':>12s}")
    for name, make in SHAPES.items():
        rows = {}
        for n in sizes:
            ring = make(n)
            # Best of three at every size, so that the growth compares warm runs alike.
            rows[n] = kit_times(ring, 3)
            construct, area, extrude = rows[n]
            print(f"{name + f' {n:,}':22s} {construct * 1e3:13.1f} ms {area * 1e3:9.1f} ms "
                  f"{extrude * 1e3:9.1f} ms   {yardsticks(ring)}")
        if 10_000 in rows and 100_000 in rows:
            growth = [b / a for a, b in zip(rows[10_000], rows[100_000])]
            print(f"{name + ' growth 10,000 to 100,000':34s} "
                  + "  ".join(f"{g:5.1f}x" for g in growth) + "   (goal: at most 15x)")


if __name__ == "__main__":
    main()
