#include "polygon_kernels.h"

#include "triangle_kernels.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <numeric>

namespace tarnel::geometry::kernels {

namespace {

constexpr double identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// The interpreter's default closeness, which against 0 admits only 0.
bool zero(double z) {
    return close(z, 0.0, 1e-9, 0.0);
}

} // namespace

Ring orientation(const std::vector<Vec3>& pts, const std::vector<int>& order, bool close, Tol tol) {
    const Vec3& first = pts[static_cast<size_t>(order.front())];
    const Vec3& last = close ? first : pts[static_cast<size_t>(order.back())];
    if (!equal(first, last, tol))
        return Ring::Open;
    for (int i : order)
        if (!zero(pts[static_cast<size_t>(i)].z))
            return Ring::OffPlane;
    double total = 0.0;
    const size_t count = order.size();
    for (size_t k = 0; k + 1 < count + (close ? 1 : 0); ++k) {
        const Vec3& current = pts[static_cast<size_t>(order[k])];
        const Vec3& next = pts[static_cast<size_t>(order[(k + 1) % count])];
        total += (next.x - current.x) * (next.y + current.y);
    }
    return total >= 0 ? Ring::Clockwise : Ring::CounterClockwise;
}

// Closeness is symmetric, so a point equal to an earlier one was already reported there.
int first_duplicate(const std::vector<Vec3>& pts, Tol tol) {
    for (size_t i = 0; i < pts.size(); ++i)
        for (size_t j = i + 1; j < pts.size(); ++j)
            if (equal(pts[i], pts[j], tol))
                return static_cast<int>(i);
    return -1;
}

std::vector<Vec3> placed_by_identity(const std::vector<Vec3>& pts) {
    std::vector<Vec3> out;
    out.reserve(pts.size());
    for (const Vec3& p : pts)
        out.push_back(place(identity, p));
    return out;
}

// Both orders of a pair compute the same two one-sided intersections and compare them with a
// symmetric test, so each unordered pair is tested once, in the order that meets it first.
std::optional<bool> ring_is_simple(const std::vector<Vec3>& placed, Tol tol, Fault& fault) {
    const size_t n = placed.size();
    std::vector<Seg> edges(n);
    for (size_t k = 0; k < n; ++k) {
        edges[k] = {placed[k], placed[(k + 1) % n]};
        if (equal(edges[k].s, edges[k].e, tol))
            return std::nullopt;
    }
    for (size_t k = 0; k < n; ++k)
        for (size_t l = k + 1; l < n; ++l) {
            const std::optional<Vec2> meet = bounded_lines(edges[k], edges[l], true, tol, fault);
            if (fault != Fault::None)
                return false;
            if (!meet)
                continue;
            const bool k_then_l = equal(edges[k].e, edges[l].s, tol);
            const bool l_then_k = equal(edges[l].e, edges[k].s, tol);
            if (!k_then_l && !l_then_k)
                return false;
        }
    return true;
}

bool all_collinear(const Seg& line, const std::vector<Vec3>& pts, Tol tol, Fault& fault) {
    for (size_t i = 2; i < pts.size(); ++i) {
        const bool on_line = collinear(line, pts[i], tol, fault);
        if (fault != Fault::None || !on_line)
            return false;
    }
    return true;
}

bool convex_when_ccw(const Vec3& p1, const Vec3& p2, const Vec3& p3) {
    const double crossp = (p2.x - p1.x) * (p3.y - p1.y) - (p2.y - p1.y) * (p3.x - p1.x);
    return crossp >= 0;
}

namespace {

// The barycentric test of one triangle, its own terms computed once for many points.
class Inside {
  public:
    Inside(const Vec3& p1, const Vec3& p2, const Vec3& p3)
        : p3_(p3), a1_(p2.y - p3.y), a2_(p3.x - p2.x), b1_(p3.y - p1.y), b2_(p1.x - p3.x),
          d_(a1_ * (p1.x - p3.x) + a2_ * (p1.y - p3.y) + 1e-7) {}

    bool divides() const { return d_ != 0.0; }

    bool test(const Vec3& p, Fault& fault) const {
        if (d_ == 0.0) {
            fault = Fault::ZeroDivision;
            return false;
        }
        const double alpha = (a1_ * (p.x - p3_.x) + a2_ * (p.y - p3_.y)) / d_;
        const double beta = (b1_ * (p.x - p3_.x) + b2_ * (p.y - p3_.y)) / d_;
        const double gamma = 1 - alpha - beta;
        for (double coefficient : {alpha, beta, gamma})
            if (coefficient >= 1 || coefficient <= 0)
                return false;
        return true;
    }

  private:
    Vec3 p3_;
    // The factors of the two numerators; the denominator enlarged by eps against a vanishing
    // one.
    double a1_, a2_, b1_, b2_, d_;
};

} // namespace

bool in_triangle(const Vec3& p1, const Vec3& p2, const Vec3& p3, const Vec3& p, Fault& fault) {
    return Inside(p1, p2, p3).test(p, fault);
}

namespace {

constexpr double safe = 1e150;

// A bound on the magnitude of every coordinate, or NaN when one of them is not finite or so
// large that the segment test could overflow.
double coordinate_scale(std::initializer_list<const Corner*> corners) {
    double scale = 0.0;
    for (const Corner* c : corners)
        for (double v : {c->raw.x, c->raw.y, c->raw.z, c->twice.x, c->twice.y, c->twice.z}) {
            if (!(std::fabs(v) < safe))
                return std::nan("");
            scale = std::max(scale, std::fabs(v));
        }
    return scale;
}

// The region around a segment outside which the segment test answers false for a point whose
// coordinates are within `scale`: equal to an end point, the point is within the closeness
// tolerances of it; in the segment's direction and nearer than its length, it is within the
// length times the tolerance of a unit vector of a point of the segment. The region is the
// segment's box and a band about its line, both widened to twice these bounds (with the norms
// taken generously) plus room for rounding.
struct Reach {
    Vec3 s, d;
    double lo[3], hi[3], length, band, scale;
    bool judged;

    Reach(const Vec3& start, const Vec3& end, Tol tol, double coordinate_scale)
        : s(start), d{end.x - start.x, end.y - start.y, end.z - start.z}, lo(), hi(),
          length(std::fabs(d.x) + std::fabs(d.y) + std::fabs(d.z)), band(0.0),
          scale(coordinate_scale), judged(coordinate_scale >= 0) {
        if (!judged)
            return;
        const double reach = (tol.rtol * scale + tol.atol) + length * (tol.rtol + tol.atol);
        const double margin = 2.0 * reach + 1e-12 * (length + scale);
        band = 4.0 * reach;
        const double cs[3] = {start.x, start.y, start.z}, ce[3] = {end.x, end.y, end.z};
        for (int i = 0; i < 3; ++i) {
            lo[i] = std::min(cs[i], ce[i]) - margin;
            hi[i] = std::max(cs[i], ce[i]) + margin;
        }
    }
    // |d x w| over |d| is the distance from the line; the largest component and the sum of
    // magnitudes bound the two norms from the safe side.
    bool outside(const Vec3& p) const {
        if (!judged)
            return false;
        if (p.x < lo[0] || p.x > hi[0] || p.y < lo[1] || p.y > hi[1] || p.z < lo[2] || p.z > hi[2])
            return true;
        const Vec3 w = {p.x - s.x, p.y - s.y, p.z - s.z};
        const double c =
            std::max({std::fabs(d.y * w.z - d.z * w.y), std::fabs(d.z * w.x - d.x * w.z),
                      std::fabs(d.x * w.y - d.y * w.x)});
        const double spread = std::fabs(w.x) + std::fabs(w.y) + std::fabs(w.z);
        return c > length * (band + 1e-12 * (spread + scale));
    }
};

// The edge test of one triangle, its three regions made once for many points.
class Edges {
  public:
    Edges(const Corner& p1, const Corner& p2, const Corner& p3, Tol tol, double scale)
        : corners_{&p1, &p2, &p3}, tol_(tol),
          coincide_{equal(p1.raw, p2.raw, tol), equal(p2.raw, p3.raw, tol),
                    equal(p3.raw, p1.raw, tol)},
          reach_{Reach(p1.twice, p2.twice, tol, scale), Reach(p2.twice, p3.twice, tol, scale),
                 Reach(p3.twice, p1.twice, tol, scale)} {}

    bool makes_lines() const { return !coincide_[0] && !coincide_[1] && !coincide_[2]; }

    std::optional<bool> on(const Corner& p, Fault& fault) const {
        for (int k = 0; k < 3; ++k) {
            const Corner& s = *corners_[k];
            const Corner& e = *corners_[(k + 1) % 3];
            // The edge's line cannot be made.
            if (coincide_[k])
                return std::nullopt;
            if (reach_[k].outside(p.raw))
                continue;
            const std::optional<bool> on = point_on_segment(p.raw, {s.twice, e.twice}, tol_, fault);
            if (fault != Fault::None)
                return false;
            // On an end point the segment test answers `inclusive`, which is true here.
            if (!on || *on)
                return true;
        }
        return false;
    }

  private:
    const Corner* corners_[3];
    Tol tol_;
    bool coincide_[3];
    Reach reach_[3];
};

} // namespace

std::optional<bool> on_triangle(const Corner& p1, const Corner& p2, const Corner& p3,
                                const Corner& p, Tol tol, Fault& fault) {
    return Edges(p1, p2, p3, tol, coordinate_scale({&p1, &p2, &p3, &p})).on(p, fault);
}

namespace {

enum class Status : uint8_t { Unknown, Ear, Reflex, Blocked };

class EarClipper {
  public:
    EarClipper(const std::vector<Vec3>& pts, Tol tol)
        : pts_(pts), tol_(tol), ring_(pts.size()), status_(pts.size(), Status::Unknown),
          witness_(pts.size(), -1) {
        std::iota(ring_.begin(), ring_.end(), 0);
        const std::vector<Vec3> once = placed_by_identity(pts);
        const std::vector<Vec3> twice = placed_by_identity(once);
        corners_.reserve(pts.size());
        for (size_t i = 0; i < pts.size(); ++i) {
            corners_.push_back({pts[i], twice[i]});
            const double scale = coordinate_scale({&corners_.back()});
            scale_ = std::isnan(scale) ? scale : std::max(scale_, scale);
        }
    }

    Clip run(std::vector<std::array<int, 3>>& out, Fault& fault) {
        while (ring_.size() >= 3) {
            switch (orientation(pts_, ring_, true, tol_)) {
            case Ring::Open:
                return Clip::Open;
            case Ring::OffPlane:
                return Clip::OffPlane;
            case Ring::Clockwise:
                return Clip::NotCounterClockwise;
            case Ring::CounterClockwise:
                break;
            }
            const size_t size = ring_.size();
            if (size == 3) {
                out.push_back({ring_[0], ring_[1], ring_[2]});
                ring_.clear();
                break;
            }
            size_t chosen = size;
            for (size_t i = 0; i < size && chosen == size; ++i) {
                const int v = ring_[i];
                if (status_[static_cast<size_t>(v)] == Status::Unknown) {
                    const Clip clip = evaluate(i, fault);
                    if (clip != Clip::Done)
                        return clip;
                }
                if (status_[static_cast<size_t>(v)] == Status::Ear)
                    chosen = i;
            }
            if (chosen == size)
                return Clip::NoEar;
            const int removed = ring_[chosen];
            out.push_back({ring_[(chosen + size - 1) % size], removed, ring_[(chosen + 1) % size]});
            ring_.erase(ring_.begin() + static_cast<std::ptrdiff_t>(chosen));
            const size_t left = ring_.size();
            status_[static_cast<size_t>(ring_[(chosen + left - 1) % left])] = Status::Unknown;
            status_[static_cast<size_t>(ring_[chosen % left])] = Status::Unknown;
            for (int v : ring_)
                if (status_[static_cast<size_t>(v)] == Status::Blocked &&
                    witness_[static_cast<size_t>(v)] == removed)
                    status_[static_cast<size_t>(v)] = Status::Unknown;
        }
        return Clip::Done;
    }

  private:
    // The ear test of the vertex at ring position i; every other point is tested, as the
    // definition does, so that a failure on any of them surfaces.
    Clip evaluate(size_t i, Fault& fault) {
        const size_t size = ring_.size();
        const size_t a = static_cast<size_t>(ring_[(i + size - 1) % size]);
        const size_t v = static_cast<size_t>(ring_[i]);
        const size_t b = static_cast<size_t>(ring_[(i + 1) % size]);
        if (!convex_when_ccw(pts_[a], pts_[v], pts_[b])) {
            status_[v] = Status::Reflex;
            return Clip::Done;
        }
        const Inside inside(pts_[a], pts_[v], pts_[b]);
        const Edges edges(corners_[a], corners_[v], corners_[b], tol_, scale_);
        // No point can make the tests fail when the triangle divides and makes its lines, the
        // coordinates are far from overflow and the absolute tolerance merges any two points
        // whose difference would vanish when squared; the scan then stops at the first point
        // that counts, as it is the one remembered.
        const bool quiet =
            inside.divides() && edges.makes_lines() && scale_ >= 0 && tol_.atol >= 1e-100;
        int witness = -1;
        for (int k : ring_) {
            const Corner& p = corners_[static_cast<size_t>(k)];
            // The tests are pure, so the exclusion of the triangle's own corners is asked only
            // of a point that would count.
            Clip outcome = Clip::Done;
            bool hit = inside.test(p.raw, fault);
            if (fault != Fault::None) {
                outcome = Clip::Fault;
            } else if (!hit) {
                const std::optional<bool> on = edges.on(p, fault);
                outcome = !on ? Clip::Coincide : fault != Fault::None ? Clip::Fault : Clip::Done;
                hit = on.value_or(false);
            }
            if (outcome == Clip::Done && !hit)
                continue;
            if (equal(p.raw, pts_[a], tol_) || equal(p.raw, pts_[v], tol_) ||
                equal(p.raw, pts_[b], tol_)) {
                fault = Fault::None;
                continue;
            }
            if (outcome != Clip::Done)
                return outcome;
            if (witness < 0)
                witness = k;
            if (quiet)
                break;
        }
        status_[v] = witness < 0 ? Status::Ear : Status::Blocked;
        witness_[v] = witness;
        return Clip::Done;
    }

    const std::vector<Vec3>& pts_;
    Tol tol_;
    std::vector<Corner> corners_;
    // NaN once any coordinate is beyond judging; std::max keeps a NaN first argument.
    double scale_ = 0.0;
    std::vector<int> ring_;
    std::vector<Status> status_;
    std::vector<int> witness_;
};

} // namespace

Clip ear_clip(const std::vector<Vec3>& pts, Tol tol, std::vector<std::array<int, 3>>& out,
              Fault& fault) {
    return EarClipper(pts, tol).run(out, fault);
}

namespace {

// The area, centroid and corners of one ear triangle, as Triangle computes them.
struct Ear {
    Vec3 v[3];
    double area;
    Vec3 centre;

    Ear(const std::vector<Vec3>& pts, const std::array<int, 3>& t, Fault& fault)
        : v{pts[static_cast<size_t>(t[0])], pts[static_cast<size_t>(t[1])],
            pts[static_cast<size_t>(t[2])]},
          area(triangle_area(v, fault)), centre(triangle_centroid(v)) {}
};

} // namespace

Measures triangle_sums(const std::vector<Vec3>& pts, const std::vector<std::array<int, 3>>& tris,
                       Fault& fault) {
    Measures m{0.0, 0.0, 0.0};
    for (const auto& t : tris) {
        const Ear ear(pts, t, fault);
        if (fault != Fault::None)
            return m;
        m.centroid_x += ear.centre.x * ear.area;
        m.centroid_y += ear.centre.y * ear.area;
        m.area += ear.area;
    }
    return m;
}

Vec2 polygon_moments(const std::vector<Vec3>& pts, const std::vector<std::array<int, 3>>& tris,
                     double cx, double cy, Fault& fault) {
    Vec2 total{0.0, 0.0};
    for (const auto& t : tris) {
        const Ear ear(pts, t, fault);
        if (fault != Fault::None)
            return total;
        const Vec2 own = triangle_moments(ear.v, ear.area);
        const double dy = square(ear.centre.y - cy, fault);
        const double dx = square(ear.centre.x - cx, fault);
        if (fault != Fault::None)
            return total;
        total.x += dy * ear.area + own.x;
        total.y += dx * ear.area + own.y;
    }
    return total;
}

} // namespace tarnel::geometry::kernels
