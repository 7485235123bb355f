// The coordinate conversions on plain doubles: Cartesian, cylindrical and spherical triples, and
// the polynomial series between the RD grid and WGS84. Each keeps the operation order of the
// interpreter-level formulas so that results agree bit for bit with float arithmetic.
//
// A conversion answers false when an input or a result is not finite, or when the interpreter
// would raise (a zero radius, an overflowing power): the caller then takes the route through
// Python objects, which gives the interpreter's own result, warning or error.
#pragma once

#include <span>

namespace tarnel::geometry::coordinates {

// (x, y, z) to (rho, phi, z), (rho, phi, z) to (x, y, z), and so on.
bool cartesian_to_cylindrical(const double in[3], double out[3]);
bool cylindrical_to_cartesian(const double in[3], double out[3]);
bool cartesian_to_spherical(const double in[3], double out[3]);
bool spherical_to_cartesian(const double in[3], double out[3]);

// One term of a series: coefficient * first ** p * second ** q.
struct Term {
    int p, q;
    double coefficient;
};

// The four series, in the order in which their terms are summed (it decides the last bits).
extern const std::span<const Term> latitude_series, longitude_series, x_series, y_series;

// The reference point of both directions, read from the converter class at each call.
struct Reference {
    double x0, y0, phi0, lam0;
};

// RD (x, y) to [latitude, longitude] and WGS84 (latitude, longitude) to [x, y].
bool rd_to_wgs(const double rd[2], const Reference& ref, double out[2]);
bool wgs_to_rd(const double wgs[2], const Reference& ref, double out[2]);

} // namespace tarnel::geometry::coordinates
