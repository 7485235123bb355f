/*
 * Computes with vectors, line segments and 4x4 matrices in plain doubles, following the
 * interpreter's float arithmetic where the last bit matters. A segment is classed as vertical or
 * horizontal and reduced to y = a * x + b; infinite lines are met from those forms, and the result
 * is then bounded by the segments' ends. Intersections and overlaps use x and y, while lengths,
 * projection and collinearity also use z. Errors go into a Fault that is set here but not reset,
 * so callers start from Fault::None and test it before using a value. An empty optional without a
 * fault is an ordinary answer. Matrices are 16 doubles, row after row.
 */
#include "kernels.h"

#include "binding/numeric.h"

#include <cmath>
#include <limits>

namespace tarnel::geometry::kernels {

namespace {

// Marks the slope and intercept of a segment too steep for y = a * x + b. Comparisons with it are
// false, so code that handles vertical segments tests the form before the parameters.
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double default_rtol = 1e-09;

} // namespace

Vec3 place(const double* m, const Vec3& p) {
    const double col[4] = {p.x, p.y, p.z, 1.0};
    double r[3];
    for (int i = 0; i < 3; ++i) {
        // The fourth coordinate is 1, so entries 3, 7 and 11 of the matrix shift the point. The
        // last row is not read, which suits affine matrices.
        const double* row = m + 4 * i;
        r[i] = row[0] * col[0] + row[1] * col[1] + row[2] * col[2] + row[3] * col[3];
    }
    return {r[0], r[1], r[2]};
}

// The C library's pow, which the interpreter's float ** calls. Read through a volatile pointer so
// that the compiler cannot turn pow(x, 2) into x * x, which differs in the last bit for some x.
double (*const volatile libm_pow)(double,
                                  double) = static_cast<double (*)(double, double)>(&std::pow);

double square(double x, Fault& fault) {
    const double r = libm_pow(x, 2.0);
    // Infinity counts as overflow when the input was finite: 1e200 sets the fault, while an
    // infinite input passes through without one.
    if (std::isinf(r) && std::isfinite(x))
        fault = Fault::Overflow;
    return r;
}

double power(double base, int exponent, Fault& fault) {
    if (exponent == 0)
        return 1.0;
    // The interpreter raises the absolute value and restores the sign for an odd exponent.
    const bool negative = base < 0.0;
    // For base -2 and exponent 3, 2 is raised to 8 and the odd exponent then turns it into -8.
    const double absolute = negative ? -base : base;
    double r = absolute == 1.0 ? 1.0 : libm_pow(absolute, static_cast<double>(exponent));
    if (std::isinf(r) && std::isfinite(base))
        fault = Fault::Overflow;
    if (negative && exponent % 2 != 0)
        r = -r;
    return r;
}

double magnitude(const Vec3& v, Fault& fault) {
    const double sq = square(v.x, fault) + square(v.y, fault) + square(v.z, fault);
    return std::sqrt(sq);
}

Vec3 normalize(const Vec3& v, Fault& fault) {
    const double m = magnitude(v, fault);
    // A partial length must not be used as a divisor. A fault left over from an earlier call ends
    // the function here as well.
    if (fault != Fault::None)
        return {};
    // The test is exact, without a tolerance, so a short vector is still normalised as long as its
    // squares do not underflow to zero.
    if (m == 0.0) {
        fault = Fault::NullVector;
        return {};
    }
    return {v.x / m, v.y / m, v.z / m};
}

namespace {

Vec3 diff(const Vec3& to, const Vec3& from) {
    return {to.x - from.x, to.y - from.y, to.z - from.z};
}

double dot(const Vec3& a, const Vec3& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

} // namespace

bool horizontal(const Seg& l, Tol tol) {
    // The x values must also differ, so a segment shrunk to a point is neither horizontal nor
    // vertical.
    return close(l.s.y, l.e.y, tol.rtol, tol.atol) && !close(l.s.x, l.e.x, tol.rtol, tol.atol);
}

bool vertical(const Seg& l, Tol tol) {
    return close(l.s.x, l.e.x, tol.rtol, tol.atol) && !close(l.s.y, l.e.y, tol.rtol, tol.atol);
}

Params line_params(const Seg& l, Tol tol) {
    const double dx = l.e.x - l.s.x;
    if (close(dx, 0.0, tol.rtol, tol.atol))
        return {nan, nan};
    // From (1, 2) to (3, 6) the slope is 4 / 2 = 2 and the intercept 2 - 2 * 1 = 0.
    const double a = (l.e.y - l.s.y) / (l.e.x - l.s.x);
    const double b = l.s.y - a * l.s.x;
    return {a, b};
}

Bound between_bounds(double x, double x1, double x2, double atol) {
    // Closeness to a bound is tested before the strict comparison, so a value just inside a bound
    // counts as on it. The bounds may come in either order: 2 lies inside 3 and 1.
    if (close(x, x1, default_rtol, atol) || close(x, x2, default_rtol, atol))
        return Bound::AtBound;
    return (x1 < x && x < x2) || (x2 < x && x < x1) ? Bound::Inside : Bound::Outside;
}

LineForm line_form(const Seg& l, Tol tol) {
    return {vertical(l, tol), horizontal(l, tol), line_params(l, tol)};
}

Vec2 extended_line_with_x(const Seg& l, double x, Tol tol) {
    const Params p = line_params(l, tol);
    return {x, p.a * x + p.b};
}

double extended_line_with_y(const Seg& l, double y, Tol tol, Fault& fault) {
    const Params p = line_params(l, tol);
    // A horizontal line has no single x for a given y. The fault reports this in place of a
    // division that C++ would carry out silently.
    if (p.a == 0.0) {
        fault = Fault::ZeroDivision;
        return 0.0;
    }
    return (y - p.b) / p.a;
}

std::optional<double> bounded_line_with_y(const Seg& l, double y, Tol tol, Fault& fault) {
    const double x = extended_line_with_y(l, y, tol, fault);
    if (fault != Fault::None)
        return std::nullopt;
    // Both ends count as part of the segment, within the absolute tolerance.
    if (between(x, l.s.x, l.e.x, tol.atol, true))
        return x;
    return std::nullopt;
}

namespace {

// extended_lines(l1, l2) from the segments' forms.
std::optional<Vec2> meet_extended(const Seg& l1, const LineForm& f1, const Seg& l2,
                                  const LineForm& f2, Tol tol, Fault& fault) {
    // Two vertical lines yield no point, even when they coincide.
    if (f1.vertical && f2.vertical)
        return std::nullopt;
    // A vertical line has no usable slope, so its own x goes into the other line's formula.
    if (f1.vertical)
        return Vec2{l1.s.x, f2.params.a * l1.s.x + f2.params.b};
    if (f2.vertical)
        return Vec2{l2.s.x, f1.params.a * l2.s.x + f1.params.b};
    const Params& p1 = f1.params;
    const Params& p2 = f2.params;
    if (close(p1.a, p2.a, default_rtol, tol.atol))
        return std::nullopt;
    const double den = p2.a - p1.a;
    if (den == 0.0) {
        fault = Fault::ZeroDivision;
        return std::nullopt;
    }
    // For y = x and y = -x + 4, den is -2 and x is (0 - 4) / -2 = 2, which gives the point (2, 2).
    const double x = (p1.b - p2.b) / den;
    return Vec2{x, p1.a * x + p1.b};
}

std::optional<Vec2> bounded_line_extended_line(const Seg& bounded, const LineForm& fb,
                                               const Seg& extended, const LineForm& fe,
                                               bool inclusive, Tol tol, Fault& fault) {
    const std::optional<Vec2> p = meet_extended(bounded, fb, extended, fe, tol, fault);
    if (!p)
        return std::nullopt;
    const Vec3& s = bounded.s;
    const Vec3& e = bounded.e;
    // On a horizontal segment the y range has no width, so an exclusive test on y would refuse
    // every point. Testing x alone avoids that, and the vertical case below does the same with y.
    if (fb.horizontal && between(p->x, s.x, e.x, tol.atol, inclusive))
        return p;
    if (fb.vertical && between(p->y, s.y, e.y, tol.atol, inclusive))
        return p;
    if (between(p->x, s.x, e.x, tol.atol, inclusive) &&
        between(p->y, s.y, e.y, tol.atol, inclusive))
        return p;
    const Vec3 point{p->x, p->y, 0.0};
    // A last chance for a point that the range tests refused but that matches an end under the
    // full tolerance, relative part included. The meeting point takes part with z = 0.
    if (inclusive && (equal(point, s, tol) || equal(point, e, tol)))
        return p;
    return std::nullopt;
}

} // namespace

std::optional<Vec2> extended_lines(const Seg& l1, const Seg& l2, Tol tol, Fault& fault) {
    return meet_extended(l1, line_form(l1, tol), l2, line_form(l2, tol), tol, fault);
}

std::optional<Vec2> bounded_line_extended_line(const Seg& bounded, const Seg& extended,
                                               bool inclusive, Tol tol, Fault& fault) {
    return bounded_line_extended_line(bounded, line_form(bounded, tol), extended,
                                      line_form(extended, tol), inclusive, tol, fault);
}

namespace {

// The interpreter's max() and min() of a two-item list.
double max2(double a, double b) {
    // On a tie, or when a comparison involves nan, the first item is kept, as in Python.
    return b > a ? b : a;
}
double min2(double a, double b) {
    return b < a ? b : a;
}

bool apart(double lo1, double hi1, double lo2, double hi2, bool inclusive) {
    // Ranges 0 to 1 and 1 to 2 touch: inclusive, they are not apart; exclusive, they are.
    return inclusive ? (hi1 < lo2 || lo1 > hi2) : (hi1 <= lo2 || lo1 >= hi2);
}

} // namespace

std::optional<Vec2> bounded_lines(const Seg& l1, const Seg& l2, bool inclusive, Tol tol,
                                  Fault& fault) {
    return bounded_lines(l1, line_form(l1, tol), l2, line_form(l2, tol), inclusive, tol, fault);
}

std::optional<Vec2> bounded_lines(const Seg& l1, const LineForm& f1, const Seg& l2,
                                  const LineForm& f2, bool inclusive, Tol tol, Fault& fault) {
    // Bounding ranges that stay apart in x or y rule out a meeting point, so no intersection is
    // computed for them. No tolerance applies at this stage.
    if (apart(min2(l1.s.x, l1.e.x), max2(l1.s.x, l1.e.x), min2(l2.s.x, l2.e.x),
              max2(l2.s.x, l2.e.x), inclusive))
        return std::nullopt;
    if (apart(min2(l1.s.y, l1.e.y), max2(l1.s.y, l1.e.y), min2(l2.s.y, l2.e.y),
              max2(l2.s.y, l2.e.y), inclusive))
        return std::nullopt;
    // The same meeting point is computed twice with the roles swapped, so that each segment does
    // the bounding once. A result needs both to hold.
    const std::optional<Vec2> i1 =
        bounded_line_extended_line(l1, f1, l2, f2, inclusive, tol, fault);
    if (fault != Fault::None)
        return std::nullopt;
    const std::optional<Vec2> i2 =
        bounded_line_extended_line(l2, f2, l1, f1, inclusive, tol, fault);
    if (fault != Fault::None || !i1 || !i2)
        return std::nullopt;
    // Swapping the roles can change the rounding, so the two points are compared with the
    // tolerance. Points that still differ are reported as Fault::Unequal instead of one being
    // picked.
    if (equal({i1->x, i1->y, 0.0}, {i2->x, i2->y, 0.0}, tol))
        return i1;
    fault = Fault::Unequal;
    return std::nullopt;
}

std::optional<bool> point_on_segment(const Vec3& p, const Seg& l, Tol tol, Fault& fault) {
    // The empty optional stands for "at an end", apart from true for strictly between and false
    // for off the segment. It also keeps a point at the start from giving a null vector below.
    if (equal(p, l.s, tol) || equal(p, l.e, tol))
        return std::nullopt;
    const Vec3 v = diff(p, l.s);
    const Vec3 unit = normalize(v, fault);
    if (fault != Fault::None)
        return false;
    const Vec3 direction = normalize(diff(l.e, l.s), fault);
    if (fault != Fault::None)
        return false;
    // The unit vectors must point the same way, which refuses points before the start as well as
    // those beside the line. Points beyond the end fall to the length test: on (0, 0, 0) to (4, 0,
    // 0), x = 1 passes and x = 5 fails.
    if (!equal(unit, direction, tol))
        return false;
    const double length = magnitude(v, fault);
    const double line_length = magnitude(diff(l.e, l.s), fault);
    return length < line_length;
}

std::optional<Range> region_overlap(Range a, Range b, bool inclusive) {
    double start_a = a.a, end_a = a.b, start_b = b.a, end_b = b.b;
    // Ranges may run downwards, so each is put in rising order first: 5 to 1 and 4 to 8 become 1
    // to 5 and 4 to 8, which overlap from 4 to 5.
    if (start_a > end_a) {
        end_a = a.a;
        start_a = a.b;
    }
    if (start_b > end_b) {
        end_b = b.a;
        start_b = b.b;
    }
    const bool touching =
        close(start_a, end_b, default_rtol, 0.0) || close(start_b, end_a, default_rtol, 0.0);
    if (inclusive) {
        // Nearly equal ends count as touching before the strict comparison, so a rounding gap does
        // not make an inclusive overlap vanish.
        if (!touching && (start_a > end_b || start_b > end_a))
            return std::nullopt;
    } else if (touching || start_a >= end_b || start_b >= end_a) {
        return std::nullopt;
    }
    const double start = start_b > start_a ? start_b : start_a;
    const double end = end_b < end_a ? end_b : end_a;
    return Range{start, end};
}

Range overlap_sign(Range overlap, double extent) {
    const bool rising = overlap.b - overlap.a > 0;
    // Restores the direction that region_overlap sorted away: an overlap of 2 to 4 on a segment
    // running from 4 down to 0 becomes 4 to 2.
    if (rising != (extent > 0))
        return {overlap.b, overlap.a};
    return overlap;
}

std::optional<Overlap> line_overlap(const Seg& self, const Seg& other, bool inclusive, Tol tol) {
    const bool self_vertical = vertical(self, tol);
    if (self_vertical && vertical(other, tol)) {
        if (!close(self.s.x, other.s.x, default_rtol, tol.atol))
            return std::nullopt;
        const double x = self.s.x;
        std::optional<Range> overlap =
            region_overlap({self.s.y, self.e.y}, {other.s.y, other.e.y}, inclusive);
        if (!overlap)
            return std::nullopt;
        const Range y = overlap_sign(*overlap, self.e.y - self.s.y);
        return Overlap{x, y.a, x, y.b};
    }
    if (self_vertical || vertical(other, tol))
        return std::nullopt;
    const Params mine = line_params(self, tol);
    const Params theirs = line_params(other, tol);
    // Equal slope and intercept mean that both segments lie on the same infinite line; parallel
    // lines stop here.
    if (!close(mine.a, theirs.a, tol.rtol, tol.atol) ||
        !close(mine.b, theirs.b, tol.rtol, tol.atol))
        return std::nullopt;
    const std::optional<Range> overlap_x =
        region_overlap({self.s.x, self.e.x}, {other.s.x, other.e.x}, inclusive);
    std::optional<Range> overlap_y;
    // Level segments have no height, so an exclusive region_overlap in y would find nothing. The
    // shared height, which is the intercept, is used instead.
    if (close(mine.a, 0.0, tol.rtol, tol.atol))
        overlap_y = Range{mine.b, mine.b};
    else
        overlap_y = region_overlap({self.s.y, self.e.y}, {other.s.y, other.e.y}, inclusive);
    if (!overlap_x || !overlap_y)
        return std::nullopt;
    // Each axis takes its own direction from `self`: (4, 4) to (0, 0) with (2, 2) to (6, 6) gives
    // (4, 4) to (2, 2).
    const Range x = overlap_sign(*overlap_x, self.e.x - self.s.x);
    const Range y = overlap_sign(*overlap_y, self.e.y - self.s.y);
    return Overlap{x.a, y.a, x.b, y.b};
}

bool collinear(const Seg& l, const Vec3& p, Tol tol, Fault& fault) {
    // Measuring from the other end when the point coincides with the start avoids normalising a
    // null vector.
    const Vec3& from = !equal(l.s, p, tol) ? l.s : l.e;
    const Vec3 vec = normalize(diff(p, from), fault);
    if (fault != Fault::None)
        return false;
    const Vec3 direction = normalize(diff(l.e, l.s), fault);
    if (fault != Fault::None)
        return false;
    // Both directions are accepted, so points before, between and beyond the ends are collinear
    // alike.
    return equal(direction, vec, tol) || equal(direction, {-vec.x, -vec.y, -vec.z}, tol);
}

Vec3 project_point(const Seg& l, const Vec3& p, Fault& fault) {
    const Vec3 direction = normalize(diff(l.e, l.s), fault);
    if (fault != Fault::None)
        return {};
    // The signed distance along the line is not limited to the segment: projecting (5, 3, 0) on
    // (0, 0, 0) to (2, 0, 0) gives (5, 0, 0).
    const double length = dot(direction, diff(p, l.s));
    return {direction.x * length + l.s.x, direction.y * length + l.s.y,
            direction.z * length + l.s.z};
}

void translation(const double d[3], double m[16]) {
    for (int i = 0; i < 16; ++i)
        m[i] = i % 5 == 0 ? 1.0 : 0.0;
    m[3] = d[0];
    m[7] = d[1];
    m[11] = d[2];
}

void scaling(const double s[3], double m[16]) {
    for (int i = 0; i < 16; ++i)
        m[i] = 0.0;
    m[0] = s[0];
    m[5] = s[1];
    m[10] = s[2];
    m[15] = 1.0;
}

bool unit3(const double v[3], double squared, double u[3]) {
    for (int i = 0; i < 3; ++i)
        if (!std::isfinite(v[i]))
            return false;
    const double length = std::sqrt(squared);
    // Written as a negation so that a nan length is refused along with zero. On a false return `u`
    // has not been written, so callers must test the result first.
    if (!(length > 0.0) || !std::isfinite(length))
        return false;
    for (int i = 0; i < 3; ++i)
        u[i] = v[i] / length;
    return true;
}

void rotation(double sina, double cosa, const double u[3], double m[16]) {
    // R = diag(cos) + outer(u, u) * (1 - cos) + sin * [u]x, each term added as numpy does.
    double r[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            r[i][j] = i == j ? cosa : 0.0;
            r[i][j] += u[i] * u[j] * (1.0 - cosa);
        }
    const double su[3] = {u[0] * sina, u[1] * sina, u[2] * sina};
    // The cross-product matrix of the axis, already scaled by the sine. For axis (0, 0, 1), sine 1
    // and cosine 0 the sum turns x into y, a counterclockwise quarter turn. The axis must have
    // unit length, which is not checked here.
    const double cross[3][3] = {{0.0, -su[2], su[1]}, {su[2], 0.0, -su[0]}, {-su[1], su[0], 0.0}};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r[i][j] += cross[i][j];
    // The identity supplies the last row and column, and the 3x3 rotation then replaces the rest.
    for (int i = 0; i < 16; ++i)
        m[i] = i % 5 == 0 ? 1.0 : 0.0;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            m[4 * i + j] = r[i][j];
}

// `n` must be a unit normal and `projection` the plane's distance from the origin along it. With n
// = (1, 0, 0) and projection 3, entry 0 becomes -1 and entry 3 becomes 6, so x = 1 maps to 5, its
// mirror image about x = 3.
void reflection(double projection, const double n[3], double m[16]) {
    for (int i = 0; i < 16; ++i)
        m[i] = i % 5 == 0 ? 1.0 : 0.0;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            m[4 * i + j] -= 2.0 * (n[i] * n[j]);
    const double scale = 2.0 * projection;
    for (int i = 0; i < 3; ++i)
        m[4 * i + 3] = scale * n[i];
}

} // namespace tarnel::geometry::kernels
