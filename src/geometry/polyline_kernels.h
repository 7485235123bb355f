// Polyline operations on placed coordinates: point on polyline, split, concatenation,
// combination, crossings with a vertical line and with another polyline, overlaps, the stretch
// between two points and the lower or upper profile envelope.
//
// A polyline is its list of placed points. A derived polyline is built from new Points and has
// the identity transformation, so the points read back from it are its stored coordinates
// placed by the identity (`placed`), which is what every later step sees. Every expression keeps
// the order of the interpreter-level steps, so results agree bit for bit.
#pragma once

#include "kernels.h"

#include <vector>

namespace tarnel::geometry::kernels {

using Points = std::vector<Vec3>;

// A failure of an operation: the caller lets the object route raise it with its own text.
struct Failure {
    enum class Kind { Value, Other } kind;
};

// A stored point of a derived polyline: its coordinates, and whether it is the point object that
// the operation was given (a split point), which the caller keeps as that object.
struct Item {
    Vec3 p;
    bool given = false;
};
using Items = std::vector<Item>;

// The points of a derived polyline made of `stored`, placed by the identity transformation.
Points placed(const Points& stored);
Points placed(const Items& stored);
Vec3 placed(const Vec3& p);

// The segments between consecutive points that do not coincide, as the polyline's `lines` holds
// them: each end placed by the new Line's identity transformation.
std::vector<Seg> segments(const Points& points, Tol tol);

bool point_on_polyline(const Points& points, const Vec3& point, Tol tol);

struct Parts {
    Items before, after;
};
Parts split(const Points& points, const Vec3& point, Tol tol);

Points concatenate(const Points& first, const Points& second, Tol tol);

std::vector<Points> find_overlaps(const Points& self, const Points& other, Tol tol);

// The stored points of self.combine_with(other).
Points combine(const Points& self, const Points& other, Tol tol);

// intersections_with_x_location; with `first_only`, the first item alone (the steps after it
// cannot fail).
Points crossings_with_x(const Points& points, double x, Tol tol, bool first_only = false);

Points crossings(const Points& self, const Points& other, Tol tol);

// The stored points of get_polyline_between; the part after the start point is split at the
// end point, whose object a given item stands for.
Items polyline_between(const Points& points, const Vec3& start, const Vec3& end, bool inclusive,
                       Tol tol);

// Whether _find_lowest_or_highest_profile answers its second argument.
bool second_is_envelope(const Points& p1, const Points& p2, bool lowest, Tol tol);

// Whether the x values ascend, equal or close neighbours allowed.
bool ascending_x(const Points& points);

// get_lowest_or_highest_profile_x for two ascending profiles. `combined` tells whether any
// piece was combined (else the result is the class's own empty polyline); `empty_input` whether
// either profile was empty (then the result is an empty Polyline).
struct Envelope {
    Points stored;
    bool combined = false;
    bool empty_input = false;
};
Envelope profile_envelope(const Points& profile_1, const Points& profile_2, bool lowest, Tol tol);

} // namespace tarnel::geometry::kernels
