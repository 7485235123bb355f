// The triangle measures on plain doubles, in the operation order of the interpreter-level
// definitions, so that results agree bit for bit with float arithmetic.
#pragma once

#include "kernels.h"

namespace tarnel::geometry::kernels {

// Half the magnitude of (p1 - p0) x (p2 - p0), as Point.vector_to, Vector.cross and
// Vector.magnitude compute it; Overflow when a square of the product overflows.
double triangle_area(const Vec3 (&p)[3], Fault& fault);

// ((x1 + x2 + x3) / 3.0, ...), each sum added from the left.
Vec3 triangle_centroid(const Vec3 (&v)[3]);

// Second moments of area about the centroidal axes parallel to x (first) and y: for a
// triangle, area * (d1 * d1 + d2 * d2 + d3 * d3) / 12.0 with d the vertices' offsets from the
// centroid across the axis. Exact for the projection on the x-y plane when `area` is its area;
// z is ignored.
Vec2 triangle_moments(const Vec3 (&v)[3], double area);

} // namespace tarnel::geometry::kernels
