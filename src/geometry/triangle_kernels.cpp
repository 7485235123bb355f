/*
 * Computes the area, centroid and centroidal second moments of a triangle from three vertices held
 * as doubles, without touching interpreter objects. The centroid and the moments share one mean,
 * so both refer to the same centre, and the caller supplies the area that weights the moments.
 */
#include "triangle_kernels.h"

namespace tarnel::geometry::kernels {

namespace {

Vec3 difference(const Vec3& to, const Vec3& from) {
    return {to.x - from.x, to.y - from.y, to.z - from.z};
}

double mean(double a, double b, double c) {
    return (a + b + c) / 3.0;
}

// For 1, 2 and 6 the mean is 3, and the offsets -2, -1 and 3 give 4 + 1 + 9 = 14.
double squares_about_mean(double a, double b, double c) {
    const double m = mean(a, b, c);
    const double da = a - m, db = b - m, dc = c - m;
    return da * da + db * db + dc * dc;
}

} // namespace

double triangle_area(const Vec3 (&p)[3], Fault& fault) {
    const Vec3 u = difference(p[1], p[0]);
    const Vec3 v = difference(p[2], p[0]);
    const Vec3 product = {u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x};
    return magnitude(product, fault) / 2.0;
}

Vec3 triangle_centroid(const Vec3 (&v)[3]) {
    return {mean(v[0].x, v[1].x, v[2].x), mean(v[0].y, v[1].y, v[2].y),
            mean(v[0].z, v[1].z, v[2].z)};
}

Vec2 triangle_moments(const Vec3 (&v)[3], double area) {
    return {area * squares_about_mean(v[0].y, v[1].y, v[2].y) / 12.0,
            area * squares_about_mean(v[0].x, v[1].x, v[2].x) / 12.0};
}

} // namespace tarnel::geometry::kernels
