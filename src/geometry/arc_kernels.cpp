/*
 * Turns a circular arc into points on plain doubles. discretize_arc takes the start and end
 * offsets from the centre, converts both to spherical form, and gets from arc_azimuths the angles
 * to step through. It then turns the start offset about the vertical line through the centre, so
 * the end point contributes only its azimuth. arc_angle is separate and gives the extent alone.
 */
#include "arc_kernels.h"

#include <cmath>
#include <numbers>

namespace tarnel::geometry::kernels {

namespace {

constexpr double pi = std::numbers::pi;
constexpr double two_pi = 2 * std::numbers::pi;

// The float remainder of the interpreter's %, for a positive divisor.
double python_mod(double value, double divisor) {
    double mod = std::fmod(value, divisor);
    if (mod != 0.0) {
        if (mod < 0.0)
            mod += divisor;
    } else {
        // A zero remainder takes the divisor's sign, so -0.0 becomes 0.0 for a positive divisor.
        mod = std::copysign(0.0, divisor);
    }
    return mod;
}

// An azimuth in (0, 2 pi]: exactly 0 becomes 2 pi.
double positive_azimuth(double phi) {
    // For example, -pi/2 becomes 3 pi/2, while pi/2 stays as it is.
    return phi > 0 ? phi : two_pi + phi;
}

struct Spherical {
    double r, theta, phi;
};

// cartesian_to_spherical of an offset; false where the array arithmetic would warn.
bool to_spherical(const Vec3& offset, Spherical& out) {
    Fault fault = Fault::None;
    const double r =
        std::sqrt((square(offset.x, fault) + square(offset.y, fault)) + square(offset.z, fault));
    // A zero radius has to stop here, because the division for theta below would be 0/0.
    if (!std::isfinite(r) || r == 0.0)
        return false;
    out = {r, std::acos(offset.z / r), std::atan2(offset.y, offset.x)};
    return true;
}

Vec3 offset(const Vec3& to, const Vec3& from) {
    return {to.x - from.x, to.y - from.y, to.z - from.z};
}

} // namespace

double arc_angle(double theta1, double theta2, bool short_arc) {
    const double diff = std::fabs(theta2 - theta1);
    if (short_arc)
        return diff <= pi ? diff : two_pi - diff;
    return diff > pi ? diff : two_pi - diff;
}

std::vector<double> arc_azimuths(double phi_start, double phi_end, bool short_arc, size_t num) {
    const double s = positive_azimuth(phi_start);
    const double e = positive_azimuth(phi_end);
    double sweep = e - s;
    if (short_arc) {
        // Azimuths pi/4 and 7 pi/4 give a sweep of 3 pi/2, which becomes -pi/2, the short way back
        // through 0.
        if (sweep < -pi)
            sweep += two_pi;
        else if (sweep > pi)
            sweep -= two_pi;
    } else if (-pi < sweep && sweep < 0) {
        // A short sweep is replaced by its complement: pi/2 becomes -3 pi/2. Sweeps of 0 and of
        // exactly pi either way stay unchanged.
        sweep += two_pi;
    } else if (0 < sweep && sweep < pi) {
        sweep -= two_pi;
    }
    const double step = sweep / static_cast<double>(num - 1);
    std::vector<double> azimuths(num);
    for (size_t i = 0; i < num; ++i) {
        double a;
        // The ends are taken directly, free of the rounding in i * step.
        if (i == 0)
            a = s;
        else if (i == num - 1)
            a = e;
        else
            a = python_mod(s + static_cast<double>(i) * step, two_pi);
        // Brings the upper half turn back to atan2's range: 3 pi/2 becomes -pi/2 and 2 pi becomes
        // 0.
        if (pi < a && a <= two_pi)
            a -= two_pi;
        azimuths[i] = a;
    }
    return azimuths;
}

bool discretize_arc(const Vec3& centre, const Vec3& start, const Vec3& end, bool short_arc,
                    size_t num, std::vector<Vec3>& out) {
    if (!finite(centre) || !finite(start) || !finite(end))
        return false;
    const Vec3 from_start = offset(start, centre), from_end = offset(end, centre);
    Spherical s, e;
    if (!finite(from_start) || !finite(from_end) || !to_spherical(from_start, s) ||
        !to_spherical(from_end, e))
        return false;
    // Radius and height come from the start alone and stay fixed, so the points lie on a
    // horizontal circle.
    const double horizontal = s.r * std::sin(s.theta);
    const double height = s.r * std::cos(s.theta);
    out.clear();
    out.reserve(num);
    for (double a : arc_azimuths(s.phi, e.phi, short_arc, num)) {
        const Vec3 p{horizontal * std::cos(a) + centre.x, horizontal * std::sin(a) + centre.y,
                     height + centre.z};
        if (!finite(p))
            return false;
        out.push_back(p);
    }
    return true;
}

} // namespace tarnel::geometry::kernels
