/*
 * Builds a binary tree of x-y boxes over runs of consecutive vertices, stored in one array where
 * node k has children 2k and 2k + 1. Removal only lowers the live counts on the path to the root;
 * boxes never shrink, so they still cover what remains. A query turns each region into a sieve
 * with prepare, then uses meets to discard subtrees and single points. Rounding margins lean
 * towards keeping a candidate, so the visitor must make the exact decision.
 */
#include "ring_index.h"

#include <algorithm>
#include <cmath>

namespace tarnel::geometry::kernels {

RingIndex::RingIndex(const std::vector<Vec3>& pts) : pts_(&pts), removed_(pts.size(), 0) {
    // At least one leaf, so that the root at index 1 exists even for an empty ring. Twenty points
    // need 3 leaves, base_ becomes 4, and points 16 to 19 fall in node 6.
    const size_t leaves = std::max<size_t>(1, (pts.size() + leaf - 1) / leaf);
    while (base_ < leaves)
        base_ *= 2;
    const double inf = HUGE_VAL;
    // The inverted infinite box is neutral under min and max, so unused leaves don't widen their
    // parents.
    nodes_.assign(2 * base_, Node{{inf, inf}, {-inf, -inf}, 0});
    for (size_t i = 0; i < pts.size(); ++i) {
        Node& node = nodes_[base_ + i / leaf];
        node.lo = {std::min(node.lo.x, pts[i].x), std::min(node.lo.y, pts[i].y)};
        node.hi = {std::max(node.hi.x, pts[i].x), std::max(node.hi.y, pts[i].y)};
        ++node.alive;
    }
    // Runs downwards so that both children are final before their parent reads them.
    for (size_t k = base_ - 1; k >= 1; --k) {
        const Node &l = nodes_[2 * k], &r = nodes_[2 * k + 1];
        nodes_[k] = {{std::min(l.lo.x, r.lo.x), std::min(l.lo.y, r.lo.y)},
                     {std::max(l.hi.x, r.hi.x), std::max(l.hi.y, r.hi.y)},
                     l.alive + r.alive};
    }
}

void RingIndex::remove(size_t i) {
    // A second removal would lower the counts again, and queries would skip subtrees that still
    // hold vertices.
    if (removed_[i])
        return;
    removed_[i] = 1;
    for (size_t node = base_ + i / leaf; node >= 1; node /= 2)
        --nodes_[node].alive;
}

// The room for rounding takes the largest coordinate of the region and of every point, so that
// it holds for any node's box.
RingIndex::Sieve RingIndex::prepare(const Region& g) const {
    Sieve out;
    out.lo = g.lo;
    out.hi = g.hi;
    out.axes = 0;
    const Node& root = nodes_[1];
    double size = std::max(
        {std::fabs(root.lo.x), std::fabs(root.lo.y), std::fabs(root.hi.x), std::fabs(root.hi.y)});
    for (int k = 0; k < g.count; ++k)
        size = std::max({size, std::fabs(g.v[k].x), std::fabs(g.v[k].y)});
    // A segment has one axis.
    const int axes = g.count == 2 ? 1 : g.count;
    for (int k = 0; k < axes; ++k) {
        const Vec2& s = g.v[k];
        const Vec2& e = g.v[(k + 1) % g.count];
        const Vec2 n{s.y - e.y, e.x - s.x};
        const double norm = std::fabs(n.x) + std::fabs(n.y);
        // Coinciding vertices give no direction; dropping the axis only makes the sieve coarser.
        if (norm == 0.0)
            continue;
        // The normal isn't unit length, so the growth is scaled by |n.x| + |n.y|, which is never
        // below its true length: 7 rather than 5 for (3, 4).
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

// Whether a box (a node's, or a point's own) may meet one of the regions: it meets the region's
// box, and along each axis its extent (from the box's corners) meets the region's.
bool RingIndex::meets(const Vec2& lo, const Vec2& hi, const Sieve* sieve, int count) const {
    for (int k = 0; k < count; ++k) {
        const Sieve& g = sieve[k];
        // Strict comparisons let boxes that merely touch count as meeting.
        if (hi.x < g.lo.x || lo.x > g.hi.x || hi.y < g.lo.y || lo.y > g.hi.y)
            continue;
        bool apart = false;
        for (int a = 0; a < g.axes && !apart; ++a) {
            const Vec2& n = g.n[a];
            const double x0 = lo.x - g.s[a].x, x1 = hi.x - g.s[a].x;
            const double y0 = lo.y - g.s[a].y, y1 = hi.y - g.s[a].y;
            // Each term takes its own extreme, which finds the extreme corners without trying all
            // four. Offsets start from the same s that prepare used, or the ranges wouldn't
            // compare.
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
