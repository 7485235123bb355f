// Hashing of the geometry keys: by the bits of the coordinates, -0.0 taken as 0.0 so that equal
// keys hash alike.
#include "geometry2d.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace tarnel::sedrona::geometry {

namespace {

uint64_t bits(double v) {
    if (v == 0.0)
        v = 0.0;
    uint64_t out;
    std::memcpy(&out, &v, sizeof out);
    return out;
}

uint64_t mix(uint64_t h, uint64_t v) {
    h ^= v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
    return h;
}

} // namespace

size_t KeyHash::operator()(const PointKey& k) const {
    return static_cast<size_t>(mix(mix(0, bits(k.x)), bits(k.y)));
}

size_t KeyHash::operator()(const CurveKey& k) const {
    return static_cast<size_t>(
        mix(mix(mix(mix(0, bits(k.p1.x)), bits(k.p1.y)), bits(k.p2.x)), bits(k.p2.y)));
}

size_t KeyHash::operator()(const CurveKeys& k) const {
    uint64_t h = k.size();
    for (const CurveKey& curve : k)
        h = mix(mix(mix(mix(h, bits(curve.p1.x)), bits(curve.p1.y)), bits(curve.p2.x)),
                bits(curve.p2.y));
    return static_cast<size_t>(h);
}

bool keyable(double x, double y) {
    return !std::isnan(x) && !std::isnan(y);
}

} // namespace tarnel::sedrona::geometry
