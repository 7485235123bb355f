// Polygon validation, orientation, ear clipping and measures on plain doubles. Every expression
// keeps the operation order of the interpreter-level definition, so that results agree bit for
// bit with float arithmetic.
#pragma once

#include "kernels.h"

#include <array>
#include <optional>
#include <vector>

namespace tarnel::geometry::kernels {

// The direction of a closed ring in the x-y plane, or why it has none.
enum class Ring { Clockwise, CounterClockwise, Open, OffPlane };

// circumference_is_clockwise of pts[order[0]], ..., pts[order[n - 1]], followed by
// pts[order[0]] again when `close` is set. `order` holds at least one index.
Ring orientation(const std::vector<Vec3>& pts, const std::vector<int>& order, bool close, Tol tol);

// The lowest index whose point equals some other point, or -1.
int first_duplicate(const std::vector<Vec3>& pts, Tol tol);

// Whether the ring of edges pts[k] -> pts[k + 1] (the last back to the first) is simple: edges
// that meet share an end point. `placed` are the edges' end points as the lines place them.
// Nullopt when two consecutive points coincide, so that an edge cannot be made.
std::optional<bool> ring_is_simple(const std::vector<Vec3>& placed, Tol tol, Fault& fault);

// Whether every point from the third on is collinear with the line from the first to the
// second, `line` being that line's placed end points.
bool all_collinear(const Seg& line, const std::vector<Vec3>& pts, Tol tol, Fault& fault);

bool convex_when_ccw(const Vec3& p1, const Vec3& p2, const Vec3& p3);
// Whether p lies strictly inside by its barycentric coefficients; ZeroDivision when the
// enlarged denominator vanishes.
bool in_triangle(const Vec3& p1, const Vec3& p2, const Vec3& p3, const Vec3& p, Fault& fault);

// The points placed by the identity, as the lines made from them place them.
std::vector<Vec3> placed_by_identity(const std::vector<Vec3>& pts);

// A point of a triangulation: its coordinates, and the same point placed twice by the
// identity, as the segment test holds the end points of a Line made from a Line's placed ends.
struct Corner {
    Vec3 raw, twice;
};

// Whether p lies on an edge of the triangle, end points included; nullopt when an edge's end
// points coincide, so that its line cannot be made.
std::optional<bool> on_triangle(const Corner& p1, const Corner& p2, const Corner& p3,
                                const Corner& p, Tol tol, Fault& fault);

// The lowest position of a vertex of the ring that is an ear by exact orientation tests: strictly
// convex, with no other vertex inside or on its closed triangle. -1 when there is none, or when a
// coordinate is beyond exact judgement.
int exact_ear(const std::vector<Vec3>& ring);

// Why a triangulation stopped.
enum class Clip { Done, NotCounterClockwise, Open, OffPlane, NoEar, Coincide, Fault };

// Ear clipping of the counter-clockwise circumference `pts`: the triangles as index triples
// into pts, in clipping order, each the lowest-index ear of its pass. Ear status is kept
// between passes: an ear stays an ear (removing a point cannot block it), a reflex vertex stays
// reflex while its neighbours stay, and a blocked vertex stays blocked while the first point
// found blocking it remains; only the two neighbours of a clipped vertex and the vertices whose
// blocking point was clipped are tested again. A pass in which no vertex passes the ear test
// clips the lowest vertex that is an ear by exact orientation tests (strictly convex, no other
// vertex in its closed triangle); NoEar when there is none, or when a later pass fails, as the
// pass without an ear would have failed.
Clip ear_clip(const std::vector<Vec3>& pts, Tol tol, std::vector<std::array<int, 3>>& out,
              Fault& fault);

// The sums of the polygon measures over ear triangles, in clipping order.
struct Measures {
    double area, centroid_x, centroid_y;
};
// area, sum(cx * a), sum(cy * a) each from 0.0, the area and centroid as Triangle computes them.
Measures triangle_sums(const std::vector<Vec3>& pts, const std::vector<std::array<int, 3>>& tris,
                       Fault& fault);
// The parallel-axis sums about (cx, cy).
Vec2 polygon_moments(const std::vector<Vec3>& pts, const std::vector<std::array<int, 3>>& tris,
                     double cx, double cy, Fault& fault);

} // namespace tarnel::geometry::kernels
