#include "polygon_kernels.h"

#include "triangle_kernels.h"

#include <cstdint>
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

bool in_triangle(const Vec3& p1, const Vec3& p2, const Vec3& p3, const Vec3& p, Fault& fault) {
    const double eps = 1e-7;
    const double denominator = (p2.y - p3.y) * (p1.x - p3.x) + (p3.x - p2.x) * (p1.y - p3.y);
    const double d = denominator + eps;
    if (d == 0.0) {
        fault = Fault::ZeroDivision;
        return false;
    }
    const double alpha = ((p2.y - p3.y) * (p.x - p3.x) + (p3.x - p2.x) * (p.y - p3.y)) / d;
    const double beta = ((p3.y - p1.y) * (p.x - p3.x) + (p1.x - p3.x) * (p.y - p3.y)) / d;
    const double gamma = 1 - alpha - beta;
    for (double coefficient : {alpha, beta, gamma})
        if (coefficient >= 1 || coefficient <= 0)
            return false;
    return true;
}

std::optional<bool> on_triangle(const Corner& p1, const Corner& p2, const Corner& p3,
                                const Corner& p, Tol tol, Fault& fault) {
    for (const auto& [s, e] : {std::pair{&p1, &p2}, std::pair{&p2, &p3}, std::pair{&p3, &p1}}) {
        if (equal(s->raw, e->raw, tol))
            return std::nullopt;
        const std::optional<bool> on = point_on_segment(p.raw, {s->twice, e->twice}, tol, fault);
        if (fault != Fault::None)
            return false;
        // On an end point the segment test answers `inclusive`, which is true here.
        if (!on || *on)
            return true;
    }
    return false;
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
        for (size_t i = 0; i < pts.size(); ++i)
            corners_.push_back({pts[i], twice[i]});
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
        int witness = -1;
        for (int k : ring_) {
            const Corner& p = corners_[static_cast<size_t>(k)];
            if (equal(p.raw, pts_[a], tol_) || equal(p.raw, pts_[v], tol_) ||
                equal(p.raw, pts_[b], tol_))
                continue;
            bool hit = in_triangle(pts_[a], pts_[v], pts_[b], p.raw, fault);
            if (fault != Fault::None)
                return Clip::Fault;
            if (!hit) {
                const std::optional<bool> on =
                    on_triangle(corners_[a], corners_[v], corners_[b], p, tol_, fault);
                if (!on)
                    return Clip::Coincide;
                if (fault != Fault::None)
                    return Clip::Fault;
                hit = *on;
            }
            if (hit && witness < 0)
                witness = k;
        }
        status_[v] = witness < 0 ? Status::Ear : Status::Blocked;
        witness_[v] = witness;
        return Clip::Done;
    }

    const std::vector<Vec3>& pts_;
    Tol tol_;
    std::vector<Corner> corners_;
    std::vector<int> ring_;
    std::vector<Status> status_;
    std::vector<int> witness_;
};

} // namespace

Clip ear_clip(const std::vector<Vec3>& pts, Tol tol, std::vector<std::array<int, 3>>& out,
              Fault& fault) {
    return EarClipper(pts, tol).run(out, fault);
}

Measures triangle_sums(const std::vector<Vec3>& pts, const std::vector<std::array<int, 3>>& tris,
                       Fault& fault) {
    Measures m{0.0, 0.0, 0.0};
    for (const auto& t : tris) {
        const Vec3 v[3] = {pts[static_cast<size_t>(t[0])], pts[static_cast<size_t>(t[1])],
                           pts[static_cast<size_t>(t[2])]};
        const double area = triangle_area(v, fault);
        if (fault != Fault::None)
            return m;
        const Vec3 centre = triangle_centroid(v);
        m.centroid_x += centre.x * area;
        m.centroid_y += centre.y * area;
        m.area += area;
    }
    return m;
}

Vec2 polygon_moments(const std::vector<Vec3>& pts, const std::vector<std::array<int, 3>>& tris,
                     double cx, double cy, Fault& fault) {
    Vec2 total{0.0, 0.0};
    for (const auto& t : tris) {
        const Vec3 v[3] = {pts[static_cast<size_t>(t[0])], pts[static_cast<size_t>(t[1])],
                           pts[static_cast<size_t>(t[2])]};
        const double area = triangle_area(v, fault);
        if (fault != Fault::None)
            return total;
        const Vec3 centre = triangle_centroid(v);
        const Vec2 own = triangle_moments(v, area);
        const double dy = square(centre.y - cy, fault);
        const double dx = square(centre.x - cx, fault);
        if (fault != Fault::None)
            return total;
        total.x += dy * area + own.x;
        total.y += dx * area + own.y;
    }
    return total;
}

void assemble(const std::vector<Vec3>& points, size_t triangles, bool skip, Tol tol,
              std::vector<int>& vertices, std::vector<std::array<int, 3>>& faces) {
    vertices.clear();
    vertices.reserve(3 * triangles);
    faces.clear();
    faces.reserve(triangles);
    for (size_t t = 0; t < triangles; ++t) {
        const Vec3* p = &points[3 * t];
        std::array<int, 3> face = {-1, -1, -1};
        if (!skip)
            for (size_t k = 0; k < vertices.size(); ++k) {
                const Vec3& v = points[static_cast<size_t>(vertices[k])];
                const int slot = static_cast<int>(k);
                if (equal(v, p[0], tol))
                    face[0] = slot;
                else if (equal(v, p[1], tol))
                    face[1] = slot;
                else if (equal(v, p[2], tol))
                    face[2] = slot;
            }
        for (size_t j = 0; j < 3; ++j)
            if (face[j] < 0) {
                face[j] = static_cast<int>(vertices.size());
                vertices.push_back(static_cast<int>(3 * t + j));
            }
        faces.push_back(face);
    }
}

} // namespace tarnel::geometry::kernels
