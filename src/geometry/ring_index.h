// A spatial index over the vertices of a ring in their own order, for the ear test's point scans:
// the bounding boxes of runs of consecutive vertices, which lie close together along a ring, in a
// balanced tree over the vertex indices. A query visits the vertices that may lie in a region in
// index order, so that the first one found is the lowest.
#pragma once

#include "kernels.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tarnel::geometry::kernels {

// A convex polygon of two or three vertices grown by `grow`, inside the closed box `lo`-`hi`.
// Every point of the region lies in it; points outside are left out only when they are clearly
// outside, so rounding in the test never drops a point of the region.
struct Region {
    Vec2 v[3];
    int count = 0;
    double grow = 0.0;
    Vec2 lo{}, hi{};
};

class RingIndex {
  public:
    // `pts` outlives the index.
    explicit RingIndex(const std::vector<Vec3>& pts);

    // Takes vertex i out of the answers.
    void remove(size_t i);

    // Calls visit(i) for each remaining vertex i that may lie in one of `regions` (at most
    // four), lowest index first, until visit answers true. Every coordinate is finite.
    template <class Visit> void query(const Region* regions, int count, Visit&& visit) const {
        if (nodes_[1].alive == 0)
            return;
        Sieve sieve[4];
        // A box that holds a region's box meets that region: the smallest of them is checked
        // before the separating axes.
        Vec2 held_lo{}, held_hi{};
        for (int k = 0; k < count; ++k) {
            sieve[k] = prepare(regions[k]);
            const Sieve& g = sieve[k];
            if (k == 0 || g.hi.x - g.lo.x + (g.hi.y - g.lo.y) <
                              held_hi.x - held_lo.x + (held_hi.y - held_lo.y)) {
                held_lo = g.lo;
                held_hi = g.hi;
            }
        }
        size_t stack[64];
        int top = 0;
        stack[top++] = 1;
        while (top > 0) {
            const size_t node = stack[--top];
            const Node& box = nodes_[node];
            if (box.alive == 0)
                continue;
            const bool holds = box.lo.x <= held_lo.x && box.lo.y <= held_lo.y &&
                               box.hi.x >= held_hi.x && box.hi.y >= held_hi.y;
            if (!holds && !meets(node, sieve, count))
                continue;
            if (node >= base_) {
                const size_t first = (node - base_) * leaf;
                const size_t last = std::min(first + leaf, removed_.size());
                for (size_t i = first; i < last; ++i)
                    if (!removed_[i] && meets(point(i), sieve, count) && visit(i))
                        return;
                continue;
            }
            stack[top++] = 2 * node + 1;
            stack[top++] = 2 * node;
        }
    }

  private:
    static constexpr size_t leaf = 8;
    // A region's box and its separating axes with the extent of the region along each, widened
    // by its growth and room for rounding.
    struct Sieve {
        Vec2 lo, hi;
        int axes;
        Vec2 n[3], s[3];
        double from[3], to[3];
    };
    Sieve prepare(const Region& g) const;
    bool meets(size_t node, const Sieve* sieve, int count) const {
        return meets(nodes_[node].lo, nodes_[node].hi, sieve, count);
    }
    bool meets(const Vec2& p, const Sieve* sieve, int count) const {
        return meets(p, p, sieve, count);
    }
    bool meets(const Vec2& lo, const Vec2& hi, const Sieve* sieve, int count) const;
    Vec2 point(size_t i) const { return {(*pts_)[i].x, (*pts_)[i].y}; }

    // A run's box and its remaining vertices, together for the descent.
    struct Node {
        Vec2 lo, hi;
        int alive;
    };

    const std::vector<Vec3>* pts_;
    size_t base_ = 1;
    std::vector<Node> nodes_;
    std::vector<uint8_t> removed_;
};

} // namespace tarnel::geometry::kernels
