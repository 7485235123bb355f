"""Benchmarks of tarnel.geometry against a straightforward pure-Python implementation.

Run with the package installed:  python bench/geometry_bench.py
"""

import math
import random
import uuid
import warnings

import numpy as np

import tarnel.geometry as kit
from tarnel._vendor import trimesh
from tarnel.core import ISCLOSE_ATOL, ISCLOSE_RTOL, Color
from timing import best, compare

# --- The reference: the same behaviour written plainly in Python -----------------------------


class Vector:
    def __init__(self, x, y, z=0.0):
        self.x, self.y, self.z = float(x), float(y), float(z)

    @property
    def squared_magnitude(self):
        return self.x**2 + self.y**2 + self.z**2

    @property
    def magnitude(self):
        return math.sqrt(self.squared_magnitude)

    @property
    def coordinates(self):
        return self.x, self.y, self.z


class Point:
    def __init__(self, x, y, z=0.0):
        if x is None or y is None or z is None:
            raise TypeError("Cannot instantiate a Point with None.")
        self._x, self._y, self._z = float(x), float(y), float(z)

    x = property(lambda self: self._x)
    y = property(lambda self: self._y)
    z = property(lambda self: self._z)

    def __iter__(self):
        yield self._x
        yield self._y
        yield self._z

    def __getitem__(self, index):
        return (self._x, self._y, self._z)[index]

    def __eq__(self, other):
        if not isinstance(other, Point):
            return NotImplemented
        return (math.isclose(self._x, other._x, rel_tol=ISCLOSE_RTOL, abs_tol=ISCLOSE_ATOL)
                and math.isclose(self._y, other._y, rel_tol=ISCLOSE_RTOL, abs_tol=ISCLOSE_ATOL)
                and math.isclose(self._z, other._z, rel_tol=ISCLOSE_RTOL, abs_tol=ISCLOSE_ATOL))

    def vector_to(self, point):
        return Vector(point[0] - self.x, point[1] - self.y, point[2] - self.z)


def unit_vector(data):
    data = np.array(data, dtype=np.float64, copy=True)
    data /= math.sqrt(np.dot(data, data))
    return data


def translation_matrix(direction):
    if isinstance(direction, Vector):
        direction = direction.coordinates
    matrix = np.identity(4)
    matrix[0:3, 3] = direction
    return matrix


def rotation_matrix(angle, direction, point=None):
    if isinstance(direction, Vector):
        direction = direction.coordinates
    sina, cosa = math.sin(angle), math.cos(angle)
    direction = unit_vector(direction[:3])
    r = np.diag([cosa, cosa, cosa])
    r += np.outer(direction, direction) * (1.0 - cosa)
    direction *= sina
    r += np.array([[0.0, -direction[2], direction[1]], [direction[2], 0.0, -direction[0]],
                   [-direction[1], direction[0], 0.0]])
    matrix = np.identity(4)
    matrix[:3, :3] = r
    if point is not None:
        point = np.array(tuple(point), dtype=np.float64)
        matrix[:3, 3] = point - np.dot(r, point)
    return matrix


class Line:
    def __init__(self, start_point, end_point, *, color=Color.black()):
        self._transformation = translation_matrix((0, 0, 0))
        start_point, end_point = Point(*start_point), Point(*end_point)
        if start_point == end_point:
            raise ValueError("Start and end point may not coincide")
        self._orig_start_point, self._orig_end_point, self.color = start_point, end_point, color

    def _placed(self, p):
        return Point(*np.dot(self._transformation, [p.x, p.y, p.z, 1])[0:3])

    @property
    def start_point(self):
        return self._placed(self._orig_start_point)

    @property
    def end_point(self):
        return self._placed(self._orig_end_point)

    def direction(self, normalize=True):
        vector = self.start_point.vector_to(self.end_point)
        return vector.normalize() if normalize else vector

    @property
    def length(self):
        return self.direction(normalize=False).magnitude

    @property
    def horizontal(self):
        s, e = self.start_point, self.end_point
        return (math.isclose(s.y, e.y, rel_tol=ISCLOSE_RTOL, abs_tol=ISCLOSE_ATOL)
                and not math.isclose(s.x, e.x, rel_tol=ISCLOSE_RTOL, abs_tol=ISCLOSE_ATOL))

    @property
    def vertical(self):
        s, e = self.start_point, self.end_point
        return (math.isclose(s.x, e.x, rel_tol=ISCLOSE_RTOL, abs_tol=ISCLOSE_ATOL)
                and not math.isclose(s.y, e.y, rel_tol=ISCLOSE_RTOL, abs_tol=ISCLOSE_ATOL))

    def get_line_function_parameters(self):
        s, e = self.start_point, self.end_point
        if math.isclose(e.x - s.x, 0, rel_tol=ISCLOSE_RTOL, abs_tol=ISCLOSE_ATOL):
            return np.nan, np.nan
        a = (e.y - s.y) / (e.x - s.x)
        return a, s.y - a * s.x


def _between_bounds(x, x1, x2, inclusive=True):
    if math.isclose(x, x1, abs_tol=ISCLOSE_ATOL) or math.isclose(x, x2, abs_tol=ISCLOSE_ATOL):
        return inclusive
    return x1 < x < x2 or x2 < x < x1


def calculate_intersection_extended_line_with_x(line, x):
    a, b = line.get_line_function_parameters()
    return Point(x, a * x + b)


def calculate_intersection_extended_lines(line1, line2):
    if line1.vertical and line2.vertical:
        return None
    if line1.vertical:
        return calculate_intersection_extended_line_with_x(line2, line1.start_point.x)
    if line2.vertical:
        return calculate_intersection_extended_line_with_x(line1, line2.start_point.x)
    a1, b1 = line1.get_line_function_parameters()
    a2, b2 = line2.get_line_function_parameters()
    if math.isclose(a1, a2, abs_tol=ISCLOSE_ATOL):
        return None
    x = (b1 - b2) / (a2 - a1)
    return Point(x, a1 * x + b1)


def calculate_intersection_bounded_line_extended_line(bounded_line, extended_line, inclusive=True):
    p = calculate_intersection_extended_lines(bounded_line, extended_line)
    if p is None:
        return None
    s, e = bounded_line.start_point, bounded_line.end_point
    if bounded_line.horizontal and _between_bounds(p.x, s.x, e.x, inclusive):
        return p
    if bounded_line.vertical and _between_bounds(p.y, s.y, e.y, inclusive):
        return p
    if _between_bounds(p.x, s.x, e.x, inclusive) and _between_bounds(p.y, s.y, e.y, inclusive):
        return p
    if inclusive and (p == s or p == e):
        return p
    return None


def calculate_intersection_bounded_lines(line1, line2, inclusive=True):
    x1 = [line1.start_point.x, line1.end_point.x]
    y1 = [line1.start_point.y, line1.end_point.y]
    x2 = [line2.start_point.x, line2.end_point.x]
    y2 = [line2.start_point.y, line2.end_point.y]
    if inclusive:
        if max(x1) < min(x2) or min(x1) > max(x2) or max(y1) < min(y2) or min(y1) > max(y2):
            return None
    elif max(x1) <= min(x2) or min(x1) >= max(x2) or max(y1) <= min(y2) or min(y1) >= max(y2):
        return None
    i1 = calculate_intersection_bounded_line_extended_line(line1, line2, inclusive)
    i2 = calculate_intersection_bounded_line_extended_line(line2, line1, inclusive)
    if i1 is None or i2 is None:
        return None
    if i1 == i2:
        return i1
    raise ValueError


class RDWGSConverter:
    X0, Y0, phi0, lam0 = 155000, 463000, 52.1551744, 5.38720621
    Kp = [0, 2, 0, 2, 0, 2, 1, 4, 2, 4, 1]
    Kq = [1, 0, 2, 1, 3, 2, 0, 0, 3, 1, 1]
    Kpq = [3235.65389, -32.58297, -0.2475, -0.84978, -0.0655, -0.01709, -0.00738, 0.0053,
           -0.00039, 0.00033, -0.00012]
    Lp = [1, 1, 1, 3, 1, 3, 0, 3, 1, 0, 2, 5]
    Lq = [0, 1, 2, 0, 3, 1, 1, 2, 4, 2, 0, 0]
    Lpq = [5260.52916, 105.94684, 2.45656, -0.81885, 0.05594, -0.05607, 0.01199, -0.00256,
           0.00128, 0.00022, -0.00022, 0.00026]

    @staticmethod
    def from_rd_to_wgs(coords):
        if coords[0] < -7000 or coords[0] > 300000:
            warnings.warn("The given x-coordinate lies outside of the RD coordinate system bounds.")
        if coords[1] < 289000 or coords[1] > 629000:
            warnings.warn("The given y-coordinate lies outside of the RD coordinate system bounds.")
        c = RDWGSConverter
        dX = 1e-5 * (coords[0] - c.X0)
        dY = 1e-5 * (coords[1] - c.Y0)
        latitude = 0.0
        for p, q, k in zip(c.Kp, c.Kq, c.Kpq):
            latitude += k * dX**p * dY**q
        longitude = 0.0
        for p, q, k in zip(c.Lp, c.Lq, c.Lpq):
            longitude += k * dX**p * dY**q
        return [c.phi0 + latitude / 3600.0, c.lam0 + longitude / 3600.0]


def direct_export(segments, group_matrix):
    """The same node tree built with trimesh directly: a group node with one path per line."""
    scene = trimesh.Scene(base_frame=uuid.uuid4().hex)
    group = uuid.uuid4().hex
    scene.graph.update(frame_to=group, matrix=group_matrix, metadata={"tarnel-name": "group"})
    for start, end in segments:
        path = trimesh.load_path([start, end], colors=[(0, 0, 0, 255)])
        name = uuid.uuid4().hex
        scene.add_geometry(path, node_name=name, geom_name=name, parent_node_name=group,
                           transform=np.identity(4), metadata={"tarnel-name": "line"})
    return trimesh.exchange.gltf.export_glb(scene)


def main():
    rng = random.Random(2024)
    n = 100_000
    ends = [((rng.uniform(-9, 9), rng.uniform(-9, 9), rng.uniform(-9, 9)),
             (rng.uniform(-9, 9), rng.uniform(-9, 9), rng.uniform(-9, 9))) for _ in range(n)]

    # Constructions keep their results, with the garbage collector on, as an application does.
    triples = [a for a, _ in ends]

    def values(cls):
        def run():
            made = []
            for x, y, z in triples:
                made.append(cls(x, y, z))
            return made
        return run

    for kit_cls, ref_cls in ((kit.Vector, Vector), (kit.Point, Point)):
        assert [tuple(v) for v in values(kit_cls)()[:1000]] == [
            (v.x, v.y, v.z) for v in values(ref_cls)()[:1000]]
        compare(f"100,000 {kit_cls.__name__}(x, y, z)", values(kit_cls), values(ref_cls),
                repeat=7, goal=1.2)

    def lines(cls):
        def run():
            made = []
            for a, b in ends:
                line = cls(a, b)
                made.append((line, line.start_point, line.end_point, line.length))
            return made
        return run

    kit_lines, ref_lines = lines(kit.Line)()[:1000], lines(Line)()[:1000]
    assert all(tuple(k[1]) == (r[1].x, r[1].y, r[1].z) and k[3] == r[3]
               for k, r in zip(kit_lines, ref_lines))
    compare("100,000 Line constructions + start_point, end_point, length", lines(kit.Line),
            lines(Line), repeat=3, goal=5)

    segments = [[(rng.uniform(0, 10), rng.uniform(0, 10)) for _ in range(4)] for _ in range(n)]
    kit_pairs = [(kit.Line(s[0], s[1]), kit.Line(s[2], s[3])) for s in segments]
    ref_pairs = [(Line(s[0], s[1]), Line(s[2], s[3])) for s in segments]
    mismatches = 0
    for (a, b), (c, d) in zip(kit_pairs[:2000], ref_pairs[:2000]):
        p, q = kit.calculate_intersection_bounded_lines(a, b), calculate_intersection_bounded_lines(c, d)
        mismatches += (p is None) != (q is None) or (p is not None and tuple(p) != tuple(q))
    assert mismatches == 0, mismatches

    def intersections(function, pairs):
        def run():
            for a, b in pairs:
                function(a, b)
        return run

    compare("100,000 calculate_intersection_bounded_lines",
            intersections(kit.calculate_intersection_bounded_lines, kit_pairs),
            intersections(calculate_intersection_bounded_lines, ref_pairs), repeat=3, goal=3)

    vectors = [(rng.uniform(-5, 5), rng.uniform(-5, 5), rng.uniform(-5, 5)) for _ in range(n)]
    angles = [rng.uniform(-3, 3) for _ in range(n)]
    assert all((kit.rotation_matrix(a, v) == rotation_matrix(a, v)).all()
               for a, v in zip(angles[:1000], vectors[:1000]))

    def matrices(translation, rotation):
        def run():
            for a, v in zip(angles, vectors):
                translation(v)
                rotation(a, v)
        return run

    compare("100,000 translation_matrix + rotation_matrix",
            matrices(kit.translation_matrix, kit.rotation_matrix),
            matrices(translation_matrix, rotation_matrix), repeat=3, goal=3)

    rd_points = [(rng.uniform(-7000, 300000), rng.uniform(289000, 629000)) for _ in range(n)]
    assert all(kit.RDWGSConverter.from_rd_to_wgs(p) == RDWGSConverter.from_rd_to_wgs(p)
               for p in rd_points)

    def rd_to_wgs(convert):
        def run():
            for p in rd_points:
                convert(p)
        return run

    compare("100,000 RDWGSConverter.from_rd_to_wgs", rd_to_wgs(kit.RDWGSConverter.from_rd_to_wgs),
            rd_to_wgs(RDWGSConverter.from_rd_to_wgs), repeat=3, goal=3)

    count = 5000
    segment_ends = [((rng.uniform(0, 9), rng.uniform(0, 9), 0.0), (rng.uniform(0, 9), rng.uniform(0, 9), 1.0))
                    for _ in range(count)]
    group = kit.Group([kit.Line(a, b) for a, b in segment_ends]).translate((1, 2, 3))
    t_kit = best(lambda: kit._GLTF.to_gltf(group), 3)
    t_direct = best(lambda: direct_export(segment_ends, group._transformation), 3)
    print(f"{'_GLTF.to_gltf of a Group of 5,000 lines':58s} kit {t_kit * 1e3:9.1f} ms   "
          f"direct trimesh {t_direct * 1e3:6.1f} ms   ratio {t_kit / t_direct:5.2f} (goal: at most 1.2)")


if __name__ == "__main__":
    main()
