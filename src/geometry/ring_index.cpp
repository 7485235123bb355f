#include "ring_index.h"

#include <algorithm>
#include <cmath>

namespace tarnel::geometry::kernels {

RingIndex::RingIndex(const std::vector<Vec3>& pts) : removed_(pts.size(), false) {
    const size_t leaves = std::max<size_t>(1, (pts.size() + leaf - 1) / leaf);
    while (base_ < leaves)
        base_ *= 2;
    const double inf = HUGE_VAL;
    lo_.assign(2 * base_, {inf, inf});
    hi_.assign(2 * base_, {-inf, -inf});
    alive_.assign(2 * base_, 0);
    for (size_t i = 0; i < pts.size(); ++i) {
        const size_t node = base_ + i / leaf;
        lo_[node] = {std::min(lo_[node].x, pts[i].x), std::min(lo_[node].y, pts[i].y)};
        hi_[node] = {std::max(hi_[node].x, pts[i].x), std::max(hi_[node].y, pts[i].y)};
        ++alive_[node];
    }
    for (size_t node = base_ - 1; node >= 1; --node) {
        const size_t l = 2 * node, r = l + 1;
        lo_[node] = {std::min(lo_[l].x, lo_[r].x), std::min(lo_[l].y, lo_[r].y)};
        hi_[node] = {std::max(hi_[l].x, hi_[r].x), std::max(hi_[l].y, hi_[r].y)};
        alive_[node] = alive_[l] + alive_[r];
    }
}

void RingIndex::remove(size_t i) {
    if (removed_[i])
        return;
    removed_[i] = true;
    for (size_t node = base_ + i / leaf; node >= 1; node /= 2)
        --alive_[node];
}

namespace {

// Whether the box lo-hi may meet the region. Along each axis the region's extent and the box's
// are compared with room for the rounding of the projections.
bool may_meet(const Vec2& lo, const Vec2& hi, const Region& g) {
    if (hi.x < g.lo.x || lo.x > g.hi.x || hi.y < g.lo.y || lo.y > g.hi.y)
        return false;
    const Vec2 box[4] = {{lo.x, lo.y}, {hi.x, lo.y}, {lo.x, hi.y}, {hi.x, hi.y}};
    double size = 0.0;
    for (const Vec2& c : box)
        size = std::max({size, std::fabs(c.x), std::fabs(c.y)});
    for (int k = 0; k < g.count; ++k)
        size = std::max({size, std::fabs(g.v[k].x), std::fabs(g.v[k].y)});
    for (int k = 0; k < g.count; ++k) {
        const Vec2& s = g.v[k];
        const Vec2& e = g.v[(k + 1) % g.count];
        const Vec2 n{s.y - e.y, e.x - s.x};
        const double norm = std::fabs(n.x) + std::fabs(n.y);
        if (norm == 0.0)
            continue;
        const double room = g.grow * norm + 1e-12 * norm * size;
        double rlo = HUGE_VAL, rhi = -HUGE_VAL, blo = HUGE_VAL, bhi = -HUGE_VAL;
        for (int j = 0; j < g.count; ++j) {
            const double t = n.x * (g.v[j].x - s.x) + n.y * (g.v[j].y - s.y);
            rlo = std::min(rlo, t);
            rhi = std::max(rhi, t);
        }
        for (const Vec2& c : box) {
            const double t = n.x * (c.x - s.x) + n.y * (c.y - s.y);
            blo = std::min(blo, t);
            bhi = std::max(bhi, t);
        }
        if (bhi < rlo - room || blo > rhi + room)
            return false;
        // A segment has one axis.
        if (g.count == 2)
            break;
    }
    return true;
}

} // namespace

bool RingIndex::meets(size_t node, const Region* regions, int count) const {
    for (int k = 0; k < count; ++k)
        if (may_meet(lo_[node], hi_[node], regions[k]))
            return true;
    return false;
}

} // namespace tarnel::geometry::kernels
