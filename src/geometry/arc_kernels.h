// The arc's angle algebra on plain doubles: its angular extent, the spherical offsets of its
// points and the azimuths of its discretisation. Every expression keeps the operation order of
// the interpreter-level definition, so that results agree bit for bit with float arithmetic.
#pragma once

#include "kernels.h"

#include <cstddef>
#include <vector>

namespace tarnel::geometry::kernels {

// The angular extent from the end point's angle theta1 and the start point's angle theta2: the
// smaller of the two angles between the directions for a short arc, the larger for a long one.
double arc_angle(double theta1, double theta2, bool short_arc);

// The `num` azimuths of the discretisation, evenly spaced from the start azimuth to the end
// azimuth the short or the long way round, each in (-pi, pi]; `num` is at least 2.
std::vector<double> arc_azimuths(double phi_start, double phi_end, bool short_arc, size_t num);

// The discretisation of the arc with placed centre, start and end point: the start point's
// spherical offset from the centre swept through arc_azimuths. False, with `out` unspecified,
// where the array arithmetic of the definition would warn (a non-finite value or a point at the
// centre), which only that definition reproduces.
bool discretize_arc(const Vec3& centre, const Vec3& start, const Vec3& end, bool short_arc,
                    size_t num, std::vector<Vec3>& out);

} // namespace tarnel::geometry::kernels
