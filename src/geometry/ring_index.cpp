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

// The room for rounding takes the largest coordinate of the region and of every point, so that
// it holds for any node's box.
RingIndex::Sieve RingIndex::prepare(const Region& g) const {
    Sieve out;
    out.lo = g.lo;
    out.hi = g.hi;
    out.axes = 0;
    double size = std::max(
        {std::fabs(lo_[1].x), std::fabs(lo_[1].y), std::fabs(hi_[1].x), std::fabs(hi_[1].y)});
    for (int k = 0; k < g.count; ++k)
        size = std::max({size, std::fabs(g.v[k].x), std::fabs(g.v[k].y)});
    // A segment has one axis.
    const int axes = g.count == 2 ? 1 : g.count;
    for (int k = 0; k < axes; ++k) {
        const Vec2& s = g.v[k];
        const Vec2& e = g.v[(k + 1) % g.count];
        const Vec2 n{s.y - e.y, e.x - s.x};
        const double norm = std::fabs(n.x) + std::fabs(n.y);
        if (norm == 0.0)
            continue;
        const double room = g.grow * norm + 1e-12 * norm * size;
        double lo = HUGE_VAL, hi = -HUGE_VAL;
        for (int j = 0; j < g.count; ++j) {
            const double t = n.x * (g.v[j].x - s.x) + n.y * (g.v[j].y - s.y);
            lo = std::min(lo, t);
            hi = std::max(hi, t);
        }
        const int a = out.axes++;
        out.n[a] = n;
        out.s[a] = s;
        out.from[a] = lo - room;
        out.to[a] = hi + room;
    }
    return out;
}

// Whether a node's box may meet one of the regions: it meets the region's box, and along each
// axis its extent (from the box's corners) meets the region's.
bool RingIndex::meets(size_t node, const Sieve* sieve, int count) const {
    const Vec2& lo = lo_[node];
    const Vec2& hi = hi_[node];
    for (int k = 0; k < count; ++k) {
        const Sieve& g = sieve[k];
        if (hi.x < g.lo.x || lo.x > g.hi.x || hi.y < g.lo.y || lo.y > g.hi.y)
            continue;
        bool apart = false;
        for (int a = 0; a < g.axes && !apart; ++a) {
            const Vec2& n = g.n[a];
            const double x0 = lo.x - g.s[a].x, x1 = hi.x - g.s[a].x;
            const double y0 = lo.y - g.s[a].y, y1 = hi.y - g.s[a].y;
            const double least = std::min(n.x * x0, n.x * x1) + std::min(n.y * y0, n.y * y1);
            const double most = std::max(n.x * x0, n.x * x1) + std::max(n.y * y0, n.y * y1);
            apart = most < g.from[a] || least > g.to[a];
        }
        if (!apart)
            return true;
    }
    return false;
}

} // namespace tarnel::geometry::kernels
