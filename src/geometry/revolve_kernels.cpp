/*
 * Evaluates closed-form areas and volumes of segments, arcs, cones and domes turned about the
 * y-axis. Segment and arc formulas are antiderivatives taken at both ends and subtracted, with
 * special shapes split off first. A geometric reason for having no answer goes to `why`, an
 * arithmetic one to `fault` or `domain`, and the 0.0 returned with a reason is only a placeholder.
 * `why` and `domain` are written only on failure, so the caller must clear them beforehand and
 * read them before using the result.
 */
#include "revolve_kernels.h"

#include "binding/numeric.h"

#include <cmath>
#include <numbers>

namespace tarnel::geometry::kernels {

namespace {

constexpr double pi = std::numbers::pi;

bool near(double a, double b) {
    return binding::close_values(a, b, 1e-09, 0.0);
}

// Keeps an earlier fault rather than overwriting it, so the first error survives a chain of calls.
// The 0.0 returned for a zero divisor is no quotient; callers test `fault` before going on.
double divide(double a, double b, Fault& fault) {
    if (b == 0.0) {
        if (fault == Fault::None)
            fault = Fault::ZeroDivision;
        return 0.0;
    }
    return a / b;
}

// The slope and intercept of the segment's line y = a x + b.
Params slope(const Vec2& s, const Vec2& e, Fault& fault) {
    const double a = divide(e.y - s.y, e.x - s.x, fault);
    return {a, s.y - a * s.x};
}

} // namespace

double line_revolve_area(const Vec2& s, const Vec2& e, Undefined& why, Fault& fault) {
    if (near(s.y, e.y)) {
        if (near(s.x, e.x)) {
            why = Undefined::PointRevolve;
            return 0.0;
        }
        // A flat segment sweeps a ring: x from 1 to 3 gives 9 pi - pi = 8 pi, whichever end comes
        // first.
        const double r_max = s.x > e.x ? s.x : e.x;
        const double r_min = s.x < e.x ? s.x : e.x;
        const double outer = pi * square(r_max, fault);
        return outer - pi * square(r_min, fault);
    }
    // A vertical segment has no finite slope, so it must leave as a cylinder before slope()
    // divides by the difference in x.
    if (near(s.x, e.x))
        return 2 * pi * s.x * std::fabs(s.y - e.y);
    // Each step stops at its fault, so the first error the interpreter meets is the one kept.
    const auto [a, b] = slope(s, e, fault);
    // With x = (y - b) / a, the area is 2 pi / a * sqrt(1 + 1 / a^2) times the change in y^2 / 2 -
    // b y. From (1, 0) to (3, 4), a = 2 and b = -2, so it is pi * sqrt(1.25) * 16, about 17.89 pi.
    const double factor = fault == Fault::None ? divide(2 * pi, a, fault) : 0.0;
    const double a2 = fault == Fault::None ? square(a, fault) : 0.0;
    const double root = fault == Fault::None ? std::sqrt(1 + divide(1, a2, fault)) : 0.0;
    auto g = [&](double y) {
        const double y2 = fault == Fault::None ? square(y, fault) : 0.0;
        return 0.5 * y2 - b * y;
    };
    // Separate statements fix which end is evaluated first; inside one subtraction C++ leaves that
    // order open, and with it which fault is kept.
    const double ge = g(e.y);
    const double gs = g(s.y);
    return fault == Fault::None ? factor * root * (ge - gs) : 0.0;
}

double line_revolve_volume(const Vec2& s, const Vec2& e, Undefined& why, Fault& fault) {
    // Tested before the direction, so a nearly level segment that drops slightly reports
    // Horizontal, not InnerOriented.
    if (near(s.y, e.y)) {
        why = Undefined::Horizontal;
        return 0.0;
    }
    if (e.y < s.y) {
        why = Undefined::InnerOriented;
        return 0.0;
    }
    if (near(s.x, e.x)) {
        const double h = std::fabs(e.y - s.y);
        return pi * square(s.x, fault) * h;
    }
    const auto [a, b] = slope(s, e, fault);
    const double a2 = fault == Fault::None ? square(a, fault) : 0.0;
    // Integrates pi x^2 over y, with 1 / a^2 taken outside. From (1, 0) to (3, 4) the factor is pi
    // / 4 and f rises by 69.33, giving about 17.33 pi.
    const double factor = fault == Fault::None ? divide(1, a2, fault) * pi : 0.0;
    // Only overflows can follow, and any one of them is the interpreter's first error.
    auto f = [&](double y) {
        const double cube = 1.0 / 3 * power(y, 3, fault);
        const double middle = b * square(y, fault);
        return cube - middle + square(b, fault) * y;
    };
    if (fault != Fault::None)
        return 0.0;
    const double fe = f(e.y);
    const double fs = f(s.y);
    return factor * (fe - fs);
}

double cone_volume(double r, double h, Fault& fault) {
    return 1.0 / 3 * pi * square(r, fault) * h;
}

// The lateral surface alone, without the base disc: r = 3 and h = 4 give 15 pi.
double cone_side_area(double r, double h, Fault& fault) {
    const double rr = square(r, fault);
    return pi * r * std::sqrt(rr + square(h, fault));
}

// The absolute value makes the order of the angles irrelevant. With R = 0 and r = 1, angles 0 to
// pi / 2 give 2 pi, a hemisphere.
double dome_area(double theta1, double theta2, double r, double R, Undefined& why, bool& domain) {
    if (near(theta1, theta2)) {
        why = Undefined::PointRevolve;
        return 0.0;
    }
    if (std::isinf(theta2) || std::isinf(theta1)) {
        domain = true;
        return 0.0;
    }
    const double end = R * theta2 + r * std::sin(theta2);
    const double start = R * theta1 + r * std::sin(theta1);
    return std::fabs(2 * pi * r * (end - start));
}

Undefined arc_volume_check(const ArcProfile& arc, bool short_arc) {
    const double sx = arc.s.x - arc.m.x, ex = arc.e.x - arc.m.x;
    // An end level with the centre in x makes the product zero and counts as being on either side.
    const bool same_side = sx * ex >= 0;
    const bool outer =
        same_side && ((arc.m.x >= 0 && arc.s.y > arc.e.y) || (arc.m.x < 0 && arc.s.y < arc.e.y));
    if (!short_arc)
        return Undefined::LongArc;
    if (!same_side)
        return Undefined::NotSameSide;
    if (!outer)
        return Undefined::InnerOriented;
    return Undefined::None;
}

// Integrates pi x^2 dy with x = xc + r cos t, one term of f for each power of xc. It doesn't test
// the profile itself; arc_volume_check does that. With xc = 0 and r = 1, angles 0 to pi / 2 give 2
// pi / 3.
double arc_revolve_volume(const ArcProfile& arc, double r, Fault& fault) {
    const Vec2 rs = {arc.s.x - arc.m.x, arc.s.y - arc.m.y};
    const Vec2 re = {arc.e.x - arc.m.x, arc.e.y - arc.m.y};
    const double xc = arc.m.x;
    const double theta1 = std::atan2(re.y, re.x);
    const double theta2 = std::atan2(rs.y, rs.x);
    auto f = [&](double t) {
        const double first = 1.0 / 12 * power(r, 3, fault) * (9 * std::sin(t) + std::sin(3 * t));
        const double second = square(r, fault) * xc * (t + std::sin(t) * std::cos(t));
        return first + second + square(xc, fault) * r * std::sin(t);
    };
    const double f1 = f(theta1);
    return std::fabs(pi * (f1 - f(theta2)));
}

double arc_height(const ArcProfile& arc, double r) {
    const double y1 = arc.s.y - arc.m.y, x1 = arc.s.x - arc.m.x;
    const double y2 = arc.e.y - arc.m.y, x2 = arc.e.x - arc.m.x;
    const double theta1 = std::atan2(y1, x1), theta2 = std::atan2(y2, x2);
    const double top = pi / 2, bottom = -pi / 2;
    const double lower = y2 < y1 ? y2 : y1;
    double y_max, y_min;
    // When pi / 2 lies strictly between the end angles, the highest point is the circle's top, not
    // an end. With r = 2 and ends at 45 and 135 degrees, the height is 2 - 1.414 = 0.586.
    if ((theta1 > top && top > theta2) || (theta1 < top && top < theta2)) {
        y_max = r;
        y_min = lower;
    } else {
        y_max = y2 > y1 ? y2 : y1;
        const bool passes_bottom =
            (theta1 < bottom && bottom < theta2) || (theta1 > bottom && bottom > theta2);
        y_min = passes_bottom ? -r : lower;
    }
    return std::fabs(y_max - y_min);
}

} // namespace tarnel::geometry::kernels
