// The geometry algebra on plain doubles: closeness, placed points, the two-dimensional line
// functions, overlaps and the matrix builders. Every expression keeps the operation order of
// the interpreter-level definition, so that results agree bit for bit with float arithmetic.
#pragma once

#include "binding/numeric.h"

#include <cmath>
#include <optional>

namespace tarnel::geometry::kernels {

struct Vec3 {
    double x, y, z;
};

// A segment by its placed end points.
struct Seg {
    Vec3 s, e;
};

struct Tol {
    double rtol, atol;
};

// math.isclose for non-negative tolerances.
inline bool close(double a, double b, double rtol, double atol) {
    return binding::close_values(a, b, rtol, atol);
}
// Point and Vector equality: each coordinate close, x first.
inline bool equal(const Vec3& a, const Vec3& b, Tol tol) {
    return close(a.x, b.x, tol.rtol, tol.atol) && close(a.y, b.y, tol.rtol, tol.atol) &&
           close(a.z, b.z, tol.rtol, tol.atol);
}
inline bool finite(const Vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// matrix (row-major 4x4) times the column (x, y, z, 1), summed in column order; the fourth
// component is dropped.
Vec3 place(const double* m, const Vec3& p);

// A failure the interpreter would raise; the callers turn it into the Python exception.
enum class Fault { None, ZeroDivision, NullVector, Overflow, Unequal };

// x ** 2 as the interpreter's float power computes it; Overflow when a finite x overflows.
double square(double x, Fault& fault);
// base ** exponent for an integer exponent of at least 0, as the interpreter's float power
// computes it; Overflow when a finite base overflows.
double power(double base, int exponent, Fault& fault);
// sqrt(x**2 + y**2 + z**2), added from the left.
double magnitude(const Vec3& v, Fault& fault);
// The vector divided by its magnitude; NullVector for a zero magnitude.
Vec3 normalize(const Vec3& v, Fault& fault);

bool horizontal(const Seg& l, Tol tol);
bool vertical(const Seg& l, Tol tol);

struct Params {
    double a, b;
};
// Slope and intercept of y = a*x + b; (NaN, NaN) when the x extent is close to 0.
Params line_params(const Seg& l, Tol tol);

// _between_bounds: AtBound when x is close to either bound (the caller answers `inclusive`).
enum class Bound { Outside, Inside, AtBound };
Bound between_bounds(double x, double x1, double x2, double atol);
inline bool between(double x, double x1, double x2, double atol, bool inclusive) {
    Bound b = between_bounds(x, x1, x2, atol);
    return b == Bound::Inside || (b == Bound::AtBound && inclusive);
}

struct Vec2 {
    double x, y;
};

// What the line functions ask of one segment under one tolerance, found once for many pairs.
struct LineForm {
    bool vertical, horizontal;
    Params params;
};
LineForm line_form(const Seg& l, Tol tol);

Vec2 extended_line_with_x(const Seg& l, double x, Tol tol);
double extended_line_with_y(const Seg& l, double y, Tol tol, Fault& fault);
std::optional<double> bounded_line_with_y(const Seg& l, double y, Tol tol, Fault& fault);
std::optional<Vec2> extended_lines(const Seg& l1, const Seg& l2, Tol tol, Fault& fault);
std::optional<Vec2> bounded_line_extended_line(const Seg& bounded, const Seg& extended,
                                               bool inclusive, Tol tol, Fault& fault);
// Unequal when the two one-sided intersections disagree.
std::optional<Vec2> bounded_lines(const Seg& l1, const Seg& l2, bool inclusive, Tol tol,
                                  Fault& fault);
// The same with each segment's form, line_form(l, tol).
std::optional<Vec2> bounded_lines(const Seg& l1, const LineForm& f1, const Seg& l2,
                                  const LineForm& f2, bool inclusive, Tol tol, Fault& fault);
// point_is_on_bounded_line after the point and the line are built; nullopt: answer `inclusive`.
std::optional<bool> point_on_segment(const Vec3& p, const Seg& l, Tol tol, Fault& fault);

// The module's find_overlap on two (bound, bound) regions.
struct Range {
    double a, b;
};
std::optional<Range> region_overlap(Range a, Range b, bool inclusive);
// _check_overlap_sign_x/_y: the overlap turned to run like a line whose extent is `extent`.
Range overlap_sign(Range overlap, double extent);

// Line.find_overlap: nothing, or the two end points of the shared stretch (x1, y1, x2, y2);
// the caller makes a Line of them, or a Point when they coincide.
struct Overlap {
    double x1, y1, x2, y2;
};
std::optional<Overlap> line_overlap(const Seg& self, const Seg& other, bool inclusive, Tol tol);

bool collinear(const Seg& l, const Vec3& p, Tol tol, Fault& fault);
Vec3 project_point(const Seg& l, const Vec3& p, Fault& fault);

// Matrix builders, row-major 4x4.
void translation(const double d[3], double m[16]);
void scaling(const double s[3], double m[16]);
// `squared` is v . v as numpy sums it. False when the direction cannot be normalised without a
// floating-point exception (zero, overflowing or non-finite): the caller then leaves the work to
// numpy, which reports it.
bool unit3(const double v[3], double squared, double u[3]);
// The rotation about an axis through the origin; `u` is the normalised axis. A rotation about
// an axis through p adds p - R.p as the translation.
void rotation(double sina, double cosa, const double u[3], double m[16]);
// `projection` is p . n as numpy sums it.
void reflection(double projection, const double n[3], double m[16]);

} // namespace tarnel::geometry::kernels
