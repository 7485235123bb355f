"""Benchmark of Polygon against a straightforward pure-Python implementation.

Polygon construction (validation) + cross_sectional_area + moment_of_inertia + _triangles() for
comb-shaped polygons. The Python twin works on coordinate tuples with the same formulas and the
same bookkeeping as the kit: each unordered pair of vertices and of edges is tested once (both
orders give the same answer), and the ear clipping keeps each vertex's ear status between clips
(a vertex is tested again only when a neighbour was clipped or the first point found blocking
it was, and the scan stops at that point), so that it finishes in reasonable time; the moments use one triangulation for the centroid and
the sums, as the kit does.

Run with the package installed:  python bench/polygon_bench.py
"""

import math

import tarnel.geometry as kit
from tarnel.core import ISCLOSE_ATOL, ISCLOSE_RTOL
from timing import best

# --- The reference: the same behaviour written plainly in Python -----------------------------


def close(a, b):
    return math.isclose(a, b, rel_tol=ISCLOSE_RTOL, abs_tol=ISCLOSE_ATOL)


def same(p, q):
    return close(p[0], q[0]) and close(p[1], q[1]) and close(p[2], q[2])


def difference(to, start):
    return (to[0] - start[0], to[1] - start[1], to[2] - start[2])


def magnitude(v):
    return math.sqrt(v[0] ** 2 + v[1] ** 2 + v[2] ** 2)


def unit(v):
    m = magnitude(v)
    return (v[0] / m, v[1] / m, v[2] / m)


def line_parameters(s, e):
    if close(e[0] - s[0], 0):
        return math.nan, math.nan
    a = (e[1] - s[1]) / (e[0] - s[0])
    return a, s[1] - a * s[0]


def vertical(s, e):
    return close(s[0], e[0]) and not close(s[1], e[1])


def horizontal(s, e):
    return close(s[1], e[1]) and not close(s[0], e[0])


def between(x, x1, x2):
    if math.isclose(x, x1, abs_tol=ISCLOSE_ATOL) or math.isclose(x, x2, abs_tol=ISCLOSE_ATOL):
        return True
    return x1 < x < x2 or x2 < x < x1


def extended_lines(l1, l2):
    if vertical(*l1) and vertical(*l2):
        return None
    if vertical(*l1):
        a, b = line_parameters(*l2)
        x = l1[0][0]
        return (x, a * x + b, 0.0)
    if vertical(*l2):
        a, b = line_parameters(*l1)
        x = l2[0][0]
        return (x, a * x + b, 0.0)
    a1, b1 = line_parameters(*l1)
    a2, b2 = line_parameters(*l2)
    if math.isclose(a1, a2, abs_tol=ISCLOSE_ATOL):
        return None
    x = (b1 - b2) / (a2 - a1)
    return (x, a1 * x + b1, 0.0)


def bounded_extended(bounded, extended):
    p = extended_lines(bounded, extended)
    if p is None:
        return None
    s, e = bounded
    if horizontal(s, e) and between(p[0], s[0], e[0]):
        return p
    if vertical(s, e) and between(p[1], s[1], e[1]):
        return p
    if between(p[0], s[0], e[0]) and between(p[1], s[1], e[1]):
        return p
    if same(p, s) or same(p, e):
        return p
    return None


def meet(l1, l2):
    (s1, e1), (s2, e2) = l1, l2
    if (max(s1[0], e1[0]) < min(s2[0], e2[0]) or min(s1[0], e1[0]) > max(s2[0], e2[0])
            or max(s1[1], e1[1]) < min(s2[1], e2[1]) or min(s1[1], e1[1]) > max(s2[1], e2[1])):
        return None
    i1, i2 = bounded_extended(l1, l2), bounded_extended(l2, l1)
    if i1 is None or i2 is None:
        return None
    if same(i1, i2):
        return i1
    raise ValueError


def on_segment(p, s, e):
    if same(p, s) or same(p, e):
        return True
    v = difference(p, s)
    if not same(unit(v), unit(difference(e, s))):
        return False
    return magnitude(v) < magnitude(difference(e, s))


def collinear(s, e, p):
    start = s if not same(s, p) else e
    u, d = unit(difference(p, start)), unit(difference(e, s))
    return same(u, d) or same(u, (-d[0], -d[1], -d[2]))


def clockwise(ring):
    total = 0.0
    for a, b in zip(ring, ring[1:]):
        total += (b[0] - a[0]) * (b[1] + a[1])
    return total >= 0


def convex(p1, p2, p3):
    return (p2[0] - p1[0]) * (p3[1] - p1[1]) - (p2[1] - p1[1]) * (p3[0] - p1[0]) >= 0


def inside(p1, p2, p3, p):
    denominator = (p2[1] - p3[1]) * (p1[0] - p3[0]) + (p3[0] - p2[0]) * (p1[1] - p3[1])
    alpha = ((p2[1] - p3[1]) * (p[0] - p3[0]) + (p3[0] - p2[0]) * (p[1] - p3[1])) / (
        denominator + 1e-7)
    beta = ((p3[1] - p1[1]) * (p[0] - p3[0]) + (p1[0] - p3[0]) * (p[1] - p3[1])) / (
        denominator + 1e-7)
    gamma = 1 - alpha - beta
    return 0 < alpha < 1 and 0 < beta < 1 and 0 < gamma < 1


def blocks(p1, p2, p3, p):
    if same(p, p1) or same(p, p2) or same(p, p3):
        return False
    return (inside(p1, p2, p3, p) or on_segment(p, p1, p2) or on_segment(p, p2, p3)
            or on_segment(p, p3, p1))


UNKNOWN, EAR, REFLEX, BLOCKED = range(4)


class Polygon:
    def __init__(self, points):
        self.points = [(float(x), float(y), float(z)) for x, y, z in points]
        pts = self.points
        for i in range(len(pts)):
            for j in range(i + 1, len(pts)):
                if same(pts[i], pts[j]):
                    raise ValueError(f"Duplicate points are not supported ({pts[i]})")
        edges = [(pts[k], pts[(k + 1) % len(pts)]) for k in range(len(pts))]
        for k in range(len(edges)):
            for m in range(k + 1, len(edges)):
                if meet(edges[k], edges[m]) is None:
                    continue
                if not same(edges[k][1], edges[m][0]) and not same(edges[m][1], edges[k][0]):
                    raise ValueError("Constructed polygon has self-intersecting lines, which is "
                                     "not supported.")
        if all(collinear(pts[0], pts[1], p) for p in pts[2:]):
            raise ValueError("All points of the polygon are collinear.")

    def triangles(self):
        ring = list(self.points)
        if clockwise(ring + ring[:1]):
            ring.reverse()
        status = {p: UNKNOWN for p in ring}
        witness = {}
        out = []
        while len(ring) >= 3:
            if clockwise(ring + ring[:1]):
                raise ValueError("Circumference should be counter clockwise")
            size = len(ring)
            if size == 3:
                out.append(tuple(ring))
                break
            for i in range(size):
                p1, p2, p3 = ring[i - 1], ring[i], ring[(i + 1) % size]
                if status[p2] == UNKNOWN:
                    if not convex(p1, p2, p3):
                        status[p2] = REFLEX
                    else:
                        witness[p2] = next((p for p in ring if blocks(p1, p2, p3, p)), None)
                        status[p2] = EAR if witness[p2] is None else BLOCKED
                if status[p2] == EAR:
                    break
            else:
                raise ValueError("No ear found, unexpected error")
            out.append((p1, p2, p3))
            del ring[i]
            status[ring[i - 1]] = status[ring[i % len(ring)]] = UNKNOWN
            for p in ring:
                if status[p] == BLOCKED and witness[p] == p2:
                    status[p] = UNKNOWN
        return out

    @staticmethod
    def measures(triangle):
        (x0, y0, z0), (x1, y1, z1), (x2, y2, z2) = triangle
        u, v = (x1 - x0, y1 - y0, z1 - z0), (x2 - x0, y2 - y0, z2 - z0)
        product = (u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0])
        area = magnitude(product) / 2
        cx, cy = (x0 + x1 + x2) / 3.0, (y0 + y1 + y2) / 3.0

        def about(a, b, c):
            centre = (a + b + c) / 3.0
            da, db, dc = a - centre, b - centre, c - centre
            return area * (da * da + db * db + dc * dc) / 12.0

        return area, cx, cy, about(y0, y1, y2), about(x0, x1, x2)

    @property
    def cross_sectional_area(self):
        total = 0
        for triangle in self.triangles():
            total += self.measures(triangle)[0]
        return total

    @property
    def moment_of_inertia(self):
        rows = [self.measures(t) for t in self.triangles()]
        area = centroid_x = centroid_y = 0.0
        for a, cx, cy, _, _ in rows:
            centroid_x += cx * a
            centroid_y += cy * a
            area += a
        centroid_x /= area
        centroid_y /= area
        about_x = about_y = 0.0
        for a, cx, cy, ix, iy in rows:
            about_x += (cy - centroid_y) ** 2 * a + ix
            about_y += (cx - centroid_x) ** 2 * a + iy
        return about_x, about_y


# --- The benchmark ---------------------------------------------------------------------------


def comb(teeth):
    """A comb of 4 * teeth vertices, counter-clockwise: a base with teeth over gaps."""
    ring = [(0.0, 0.0), (2.0 * teeth - 1, 0.0)]
    for k in range(teeth - 1, -1, -1):
        ring += [(2.0 * k + 1, 10.0), (2.0 * k, 10.0)]
        if k:
            ring += [(2.0 * k, 1.0), (2.0 * k - 1, 1.0)]
    return [(x, y, 0.0) for x, y in ring]


def run_kit(coordinates):
    polygon = kit.Polygon([kit.Point(*c) for c in coordinates])
    triangles = polygon._triangles()
    return (polygon.cross_sectional_area, polygon.moment_of_inertia,
            [tuple((p.x, p.y, p.z) for p in t.profile) for t in triangles])


def run_reference(coordinates):
    polygon = Polygon(coordinates)
    return polygon.cross_sectional_area, polygon.moment_of_inertia, polygon.triangles()


def main():
    kit_times = {}
    for vertices in (200, 1000, 2000):
        coordinates = comb(vertices // 4)
        assert run_kit(coordinates) == run_reference(coordinates)
        kit_times[vertices] = t_kit = best(lambda: run_kit(coordinates), 3)
        t_ref = best(lambda: run_reference(coordinates), 1)
        print(f"{f'comb of {vertices:,} vertices: construction + area + moments + triangles':66s}"
              f" kit {t_kit * 1e3:9.1f} ms   reference {t_ref * 1e3:9.1f} ms   "
              f"speed-up {t_ref / t_kit:6.1f}x (goal: at least 50x)")
    print(f"{'growth: 2,000 against 200 vertices':66s} kit {kit_times[2000] / kit_times[200]:6.1f}x"
          f" (goal: at most 150x)")


if __name__ == "__main__":
    main()
