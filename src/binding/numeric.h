// Numeric kernels shared by the binding services and the modules' pure C++ code.
#pragma once

#include <cmath>

namespace tarnel::binding {

// math.isclose for tolerances already known to be non-negative.
inline bool close_values(double a, double b, double rel_tol, double abs_tol) {
    if (a == b)
        return true;
    if (std::isinf(a) || std::isinf(b))
        return false;
    const double diff = std::fabs(b - a);
    return diff <= std::fabs(rel_tol * b) || diff <= std::fabs(rel_tol * a) || diff <= abs_tol;
}

} // namespace tarnel::binding
