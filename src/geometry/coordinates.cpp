/*
 * Turns points from one coordinate system into another and answers whether the result may be used.
 * The four Cartesian, cylindrical and spherical conversions are closed formulas, while the two
 * grid conversions scale the offset from a reference point, raise it to powers once and sum two
 * coefficient tables. Results are written to out before they are checked, so a caller may read out
 * only after true. The arrays in and out must not overlap, because some conversions write out[0]
 * before their last read of in[0].
 */
#include "coordinates.h"

#include "kernels.h"

#include <cmath>

namespace tarnel::geometry::coordinates {

namespace {

using kernels::Fault;

// NaN and both infinities fail; a count of 0 passes.
bool finite(const double* values, int count) {
    for (int i = 0; i < count; ++i)
        if (!std::isfinite(values[i]))
            return false;
    return true;
}

// A conversion's result stands when nothing failed and everything is finite.
bool accepted(const double* in, int in_count, const double* out, int out_count, Fault fault) {
    // Inputs are tested too, because atan2 can turn an infinite argument into a finite angle.
    return fault == Fault::None && finite(in, in_count) && finite(out, out_count);
}

// The tables hold no term with p and q both 0, so a zero offset sums to 0 and the reference point
// maps onto its counterpart. Exponents must stay within 0 to 5, the size of Powers::of.
constexpr Term latitude_terms[] = {
    {0, 1, 3235.65389}, {2, 0, -32.58297}, {0, 2, -0.2475},  {2, 1, -0.84978},
    {0, 3, -0.0655},    {2, 2, -0.01709},  {1, 0, -0.00738}, {4, 0, 0.0053},
    {2, 3, -0.00039},   {4, 1, 0.00033},   {1, 1, -0.00012},
};
constexpr Term longitude_terms[] = {
    {1, 0, 5260.52916}, {1, 1, 105.94684}, {1, 2, 2.45656},  {3, 0, -0.81885},
    {1, 3, 0.05594},    {3, 1, -0.05607},  {0, 1, 0.01199},  {3, 2, -0.00256},
    {1, 4, 0.00128},    {0, 2, 0.00022},   {2, 0, -0.00022}, {5, 0, 0.00026},
};
constexpr Term x_terms[] = {
    {0, 1, 190094.945}, {1, 1, -11832.228}, {2, 1, -114.221}, {0, 3, -32.391}, {1, 0, -0.705},
    {3, 1, -2.34},      {1, 3, -0.608},     {0, 2, -0.008},   {2, 3, 0.148},
};
constexpr Term y_terms[] = {
    {1, 0, 309056.544}, {0, 2, 3638.893}, {2, 0, 73.077}, {1, 2, -157.984}, {3, 0, 59.788},
    {0, 1, 0.433},      {2, 2, -6.439},   {1, 1, -0.032}, {0, 4, 0.092},    {1, 4, -0.054},
};

// The powers 0 to 5 of an offset, the exponents the series use. The interpreter computes each
// term's powers afresh; pow is a function of its arguments, so computing them once is the same.
struct Powers {
    double of[6];
    Powers(double base, Fault& fault) {
        for (int exponent = 0; exponent < 6; ++exponent)
            of[exponent] = kernels::power(base, exponent, fault);
    }
};

// The terms added one by one from 0.0, each as (coefficient * first ** p) * second ** q.
double sum(std::span<const Term> terms, const Powers& first, const Powers& second) {
    double total = 0.0;
    for (const Term& term : terms)
        total += term.coefficient * first.of[term.p] * second.of[term.q];
    return total;
}

} // namespace

// A namespace-level const is local to its source file by default; the extern declaration in the
// header is what makes these visible elsewhere.
const std::span<const Term> latitude_series{latitude_terms}, longitude_series{longitude_terms},
    x_series{x_terms}, y_series{y_terms};

bool cartesian_to_cylindrical(const double in[3], double out[3]) {
    Fault fault = Fault::None;
    const double sq = kernels::square(in[0], fault) + kernels::square(in[1], fault);
    out[0] = std::sqrt(sq);
    out[1] = std::atan2(in[1], in[0]);
    out[2] = in[2];
    return accepted(in, 3, out, 3, fault);
}

bool cylindrical_to_cartesian(const double in[3], double out[3]) {
    out[0] = in[0] * std::cos(in[1]);
    out[1] = in[0] * std::sin(in[1]);
    out[2] = in[2];
    return accepted(in, 3, out, 3, Fault::None);
}

bool cartesian_to_spherical(const double in[3], double out[3]) {
    Fault fault = Fault::None;
    const double sq = (kernels::square(in[0], fault) + kernels::square(in[1], fault)) +
                      kernels::square(in[2], fault);
    // Squares of tiny coordinates such as 1e-200 underflow, so r can be 0 away from the origin
    // too.
    const double r = std::sqrt(sq);
    // The polar angle of the origin is a division by zero.
    if (r == 0.0)
        return false;
    out[0] = r;
    // Should rounding carry the quotient past 1, acos gives NaN and accepted answers false.
    out[1] = std::acos(in[2] / r);
    out[2] = std::atan2(in[1], in[0]);
    return accepted(in, 3, out, 3, fault);
}

bool spherical_to_cartesian(const double in[3], double out[3]) {
    const double r = in[0], theta = in[1], phi = in[2];
    out[0] = (r * std::sin(theta)) * std::cos(phi);
    out[1] = (r * std::sin(theta)) * std::sin(phi);
    out[2] = r * std::cos(theta);
    return accepted(in, 3, out, 3, Fault::None);
}

bool rd_to_wgs(const double rd[2], const Reference& ref, double out[2]) {
    Fault fault = Fault::None;
    // An offset of 100000 becomes 1, which keeps the powers small.
    const double dx = 1e-5 * (rd[0] - ref.x0);
    const double dy = 1e-5 * (rd[1] - ref.y0);
    const Powers first(dx, fault), second(dy, fault);
    // The series yields arcseconds: with dx = 0 and dy = 1 the leading term gives 3235.65389 /
    // 3600, about 0.8988 degrees.
    out[0] = ref.phi0 + sum(latitude_series, first, second) / 3600.0;
    out[1] = ref.lam0 + sum(longitude_series, first, second) / 3600.0;
    return accepted(rd, 2, out, 2, fault);
}

bool wgs_to_rd(const double wgs[2], const Reference& ref, double out[2]) {
    Fault fault = Fault::None;
    // One degree becomes 0.36, that is 3600 arcseconds in units of 10000; the leading y term then
    // gives about 111260.
    const double dphi = 0.36 * (wgs[0] - ref.phi0);
    const double dlam = 0.36 * (wgs[1] - ref.lam0);
    const Powers first(dphi, fault), second(dlam, fault);
    out[0] = sum(x_series, first, second) + ref.x0;
    out[1] = sum(y_series, first, second) + ref.y0;
    return accepted(wgs, 2, out, 2, fault);
}

} // namespace tarnel::geometry::coordinates
