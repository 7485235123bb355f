#include "polygon_kernels.h"

#include "ring_index.h"
#include "triangle_kernels.h"

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <numeric>
#include <utility>

// glibc 2.35 gave hypot a new symbol version (the same values, without the old SVID error
// handling); binding the first keeps the release wheels at glibc 2.34's floor (manylinux_2_34).
#if defined(__GLIBC__) && defined(__x86_64__)
__asm__(".symver hypot, hypot@GLIBC_2.2.5");
#endif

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

namespace {

// The reach of closeness from x: no value further from it is close to it. Nothing bounds it when
// the relative tolerance reaches 1/2.
double closeness_reach(double x, Tol tol) {
    return 1.01 * (tol.rtol * std::fabs(x) + tol.atol) / (1.0 - tol.rtol) +
           4 * DBL_EPSILON * std::fabs(x);
}

bool windowed(Tol tol) {
    return tol.rtol >= 0.0 && tol.rtol < 0.5 && tol.atol >= 0.0 && std::isfinite(tol.atol);
}

} // namespace

namespace {

// Sorts `keys` into increasing order, `payload` moved alongside; ties in any order. A radix sort
// over the bits in which the keys differ.
void radix_sort(std::vector<uint64_t>& keys, std::vector<uint32_t>& payload) {
    const size_t n = keys.size();
    uint64_t differ = 0;
    for (uint64_t k : keys)
        differ |= k ^ keys[0];
    if (differ == 0)
        return;
    constexpr int width = 11;
    constexpr size_t buckets = size_t{1} << width;
    const int passes = (64 - std::countl_zero(differ) + width - 1) / width;
    std::vector<uint32_t> counts(static_cast<size_t>(passes) * buckets, 0);
    for (uint64_t k : keys)
        for (int p = 0; p < passes; ++p)
            ++counts[static_cast<size_t>(p) * buckets + ((k >> (p * width)) & (buckets - 1))];
    std::vector<uint64_t> keys_out(n);
    std::vector<uint32_t> payload_out(n);
    for (int p = 0; p < passes; ++p) {
        uint32_t* count = counts.data() + static_cast<size_t>(p) * buckets;
        const int shift = p * width;
        // A digit shared by every key leaves the order as it is.
        if (count[(keys[0] >> shift) & (buckets - 1)] == n)
            continue;
        uint32_t start = 0;
        for (size_t b = 0; b < buckets; ++b)
            start += std::exchange(count[b], start);
        for (size_t i = 0; i < n; ++i) {
            const uint32_t at = count[(keys[i] >> shift) & (buckets - 1)]++;
            keys_out[at] = keys[i];
            payload_out[at] = payload[i];
        }
        keys.swap(keys_out);
        payload.swap(payload_out);
    }
}

// The indices 0..n-1 in increasing order of their keys, which are finite; ties in any order. For
// large rings the keys go first into as many buckets as keys by value, which keeps their order,
// and each bucket is then sorted alone: coordinates along a curve defeat a comparison sort's
// pivots, but spread over the buckets.
std::vector<uint32_t> increasing(const std::vector<double>& keys) {
    const size_t n = keys.size();
    std::vector<uint32_t> order(n);
    auto by_key = [&](uint32_t a, uint32_t b) { return keys[a] < keys[b]; };
    const auto [lo, hi] = std::minmax_element(keys.begin(), keys.end());
    const double range = n ? *hi - *lo : 0.0;
    if (n < 512 || !(range > 0.0) || !std::isfinite(range)) {
        std::iota(order.begin(), order.end(), 0u);
        std::sort(order.begin(), order.end(), by_key);
        return order;
    }
    const double x0 = *lo, scale = static_cast<double>(n) / range;
    std::vector<uint32_t> bucket(n), start(n + 1, 0);
    for (size_t i = 0; i < n; ++i) {
        bucket[i] =
            static_cast<uint32_t>(std::min(n - 1, static_cast<size_t>((keys[i] - x0) * scale)));
        ++start[bucket[i] + 1];
    }
    for (size_t b = 0; b < n; ++b)
        start[b + 1] += start[b];
    std::vector<uint32_t> fill(start.begin(), start.end() - 1);
    for (size_t i = 0; i < n; ++i)
        order[fill[bucket[i]]++] = static_cast<uint32_t>(i);
    for (size_t b = 0; b < n; ++b)
        if (start[b + 1] - start[b] > 1)
            std::sort(order.begin() + start[b], order.begin() + start[b + 1], by_key);
    return order;
}

} // namespace

// Closeness is symmetric, so the lowest index with an equal point is the lowest of the two
// indices of some equal pair. Pairs are formed within the closeness reach along x.
int first_duplicate(const std::vector<Vec3>& pts, Tol tol) {
    const size_t n = pts.size();
    if (!windowed(tol)) {
        for (size_t i = 0; i < n; ++i)
            for (size_t j = i + 1; j < n; ++j)
                if (equal(pts[i], pts[j], tol))
                    return static_cast<int>(i);
        return -1;
    }
    // A coordinate that is NaN is close to nothing, an infinite one only to the same infinity:
    // finite points are paired within the window, the infinite ones among themselves.
    std::vector<uint32_t> finite_points, infinite;
    finite_points.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        const Vec3& p = pts[i];
        if (finite(p))
            finite_points.push_back(static_cast<uint32_t>(i));
        else if (!std::isnan(p.x) && !std::isnan(p.y) && !std::isnan(p.z))
            infinite.push_back(static_cast<uint32_t>(i));
    }
    int found = -1;
    for (size_t a = 0; a < infinite.size() && found < 0; ++a)
        for (size_t b = a + 1; b < infinite.size(); ++b)
            if (equal(pts[infinite[a]], pts[infinite[b]], tol)) {
                found = static_cast<int>(infinite[a]);
                break;
            }
    const size_t m = finite_points.size();
    std::vector<double> xs(m);
    for (size_t a = 0; a < m; ++a)
        xs[a] = pts[finite_points[a]].x;
    std::vector<uint32_t> order = increasing(xs);
    // The points in that order, so that the window reads them in sequence.
    std::vector<Vec3> sorted(m);
    for (size_t a = 0; a < m; ++a) {
        order[a] = finite_points[order[a]];
        sorted[a] = pts[order[a]];
    }
    for (size_t a = 0; a < m; ++a) {
        const Vec3& p = sorted[a];
        const double reach = p.x + closeness_reach(p.x, tol);
        for (size_t b = a + 1; b < m && sorted[b].x <= reach; ++b) {
            const int low = static_cast<int>(std::min(order[a], order[b]));
            if ((found < 0 || low < found) && equal(p, sorted[b], tol))
                found = low;
        }
    }
    return found;
}

std::vector<Vec3> placed_by_identity(const std::vector<Vec3>& pts) {
    std::vector<Vec3> out;
    out.reserve(pts.size());
    for (const Vec3& p : pts)
        out.push_back(place(identity, p));
    return out;
}

namespace {

// An edge's closed box and its index.
struct Box {
    double lo_x, hi_x, lo_y, hi_y;
    size_t k;
};

// The cell (column, row), each below 2**31, as its place on a Z-order curve: cells near in the
// order are near in the plane, and so are the edges read from them.
uint64_t z_order(double column, double row) {
    auto spread = [](uint64_t v) {
        v = (v | (v << 16)) & 0x0000FFFF0000FFFFull;
        v = (v | (v << 8)) & 0x00FF00FF00FF00FFull;
        v = (v | (v << 4)) & 0x0F0F0F0F0F0F0F0Full;
        v = (v | (v << 2)) & 0x3333333333333333ull;
        return (v | (v << 1)) & 0x5555555555555555ull;
    };
    return spread(static_cast<uint64_t>(column)) | spread(static_cast<uint64_t>(row)) << 1;
}

bool meet(const Box& p, const Box& q) {
    return !(p.hi_x < q.lo_x || p.lo_x > q.hi_x || p.hi_y < q.lo_y || p.lo_y > q.hi_y);
}

// pair(k, l) for the boxes that meet, each pair once, from a uniform grid of cells about twice the
// median size of a box: a pair is met in the cell of the lower corner of the two boxes' common
// part, which both boxes cover. False, with nothing called, when the grid would hold too many
// cells or too many pairs in a cell for the edges (long edges among short ones, dense clusters).
template <class Pair> bool grid_pairs(const std::vector<Box>& boxes, Pair&& pair) {
    const size_t n = boxes.size();
    std::vector<double> sizes(n);
    double x0 = HUGE_VAL, y0 = HUGE_VAL, x1 = -HUGE_VAL, y1 = -HUGE_VAL;
    for (size_t k = 0; k < n; ++k) {
        const Box& b = boxes[k];
        sizes[k] = std::max(b.hi_x - b.lo_x, b.hi_y - b.lo_y);
        x0 = std::min(x0, b.lo_x), y0 = std::min(y0, b.lo_y);
        x1 = std::max(x1, b.hi_x), y1 = std::max(y1, b.hi_y);
    }
    std::nth_element(sizes.begin(), sizes.begin() + static_cast<long>(n / 2), sizes.end());
    const double inverse = 1.0 / (2.0 * sizes[n / 2]);
    if (!std::isfinite(inverse) || !std::isfinite((x1 - x0) * inverse) ||
        !std::isfinite((y1 - y0) * inverse))
        return false;
    const double columns = std::floor((x1 - x0) * inverse) + 1;
    const double rows = std::floor((y1 - y0) * inverse) + 1;
    if (columns > 0x1p31 || rows > 0x1p31)
        return false;
    // Each box in the cells it covers, by the same monotone map of both ends.
    auto column = [&](double x) { return std::floor((x - x0) * inverse); };
    auto row = [&](double y) { return std::floor((y - y0) * inverse); };
    const double budget = 8.0 * static_cast<double>(n) + 1024;
    double cells = 0;
    for (const Box& b : boxes) {
        cells += (column(b.hi_x) - column(b.lo_x) + 1) * (row(b.hi_y) - row(b.lo_y) + 1);
        if (cells > budget)
            return false;
    }
    std::vector<uint64_t> keys;
    std::vector<uint32_t> owners;
    keys.reserve(static_cast<size_t>(cells));
    owners.reserve(static_cast<size_t>(cells));
    auto cell_of = [&](double x, double y) { return z_order(column(x), row(y)); };
    for (size_t k = 0; k < n; ++k) {
        const Box& b = boxes[k];
        for (double cx = column(b.lo_x); cx <= column(b.hi_x); ++cx)
            for (double cy = row(b.lo_y); cy <= row(b.hi_y); ++cy) {
                keys.push_back(z_order(cx, cy));
                owners.push_back(static_cast<uint32_t>(k));
            }
    }
    radix_sort(keys, owners);
    const size_t m = keys.size();
    double work = 0;
    for (size_t a = 0, b = 0; a < m; a = b) {
        for (b = a + 1; b < m && keys[b] == keys[a]; ++b)
            ;
        work += static_cast<double>(b - a) * static_cast<double>(b - a - 1) / 2;
    }
    if (work > budget)
        return false;
    // The boxes in cell order, so that the pairs read them in turn.
    std::vector<Box> in_cells(m);
    for (size_t i = 0; i < m; ++i)
        in_cells[i] = boxes[owners[i]];
    for (size_t a = 0, b = 0; a < m; a = b) {
        for (b = a + 1; b < m && keys[b] == keys[a]; ++b)
            ;
        for (size_t i = a; i < b; ++i)
            for (size_t j = i + 1; j < b; ++j) {
                const Box& p = in_cells[i];
                const Box& q = in_cells[j];
                if (meet(p, q) &&
                    cell_of(std::max(p.lo_x, q.lo_x), std::max(p.lo_y, q.lo_y)) == keys[a])
                    pair(std::min(p.k, q.k), std::max(p.k, q.k));
            }
    }
    return true;
}

// About the number of pairs a sweep along x looks at: for each box, the boxes that start within its
// x extent, counted on a histogram of the starts.
double sweep_estimate(const std::vector<Box>& boxes) {
    constexpr size_t buckets = 4096;
    double x0 = HUGE_VAL, x1 = -HUGE_VAL;
    for (const Box& b : boxes)
        x0 = std::min(x0, b.lo_x), x1 = std::max(x1, b.lo_x);
    const double scale = static_cast<double>(buckets) / (x1 - x0);
    if (!std::isfinite(scale))
        return HUGE_VAL;
    // Starts up to a position along the histogram, its buckets taken as evenly filled.
    std::vector<double> below(buckets + 2, 0.0);
    for (const Box& b : boxes)
        below[std::min(buckets, static_cast<size_t>((b.lo_x - x0) * scale)) + 1] += 1;
    for (size_t i = 1; i < below.size(); ++i)
        below[i] += below[i - 1];
    auto starts = [&](double x) {
        const double at = std::clamp((x - x0) * scale, 0.0, static_cast<double>(buckets));
        const auto i = static_cast<size_t>(at);
        return below[i] + (below[i + 1] - below[i]) * (at - static_cast<double>(i));
    };
    double work = 0;
    for (const Box& b : boxes)
        work += starts(b.hi_x) - starts(b.lo_x);
    return work;
}

// pair(k, l) for the boxes that meet, from a sweep along x over `sorted` (in increasing order of
// their lower x) from the box at `from` on; stops after the first box at which it has looked at
// more than `budget` pairs, and returns where to go on (the size of `sorted` when it is done).
template <class Pair>
size_t swept_pairs(const std::vector<Box>& sorted, Pair&& pair, size_t from, double budget) {
    const size_t n = sorted.size();
    double work = 0;
    for (size_t a = from; a < n; ++a) {
        const Box& p = sorted[a];
        size_t b = a + 1;
        for (; b < n && sorted[b].lo_x <= p.hi_x; ++b) {
            const Box& q = sorted[b];
            if (!(p.hi_y < q.lo_y || p.lo_y > q.hi_y))
                pair(std::min(p.k, q.k), std::max(p.k, q.k));
        }
        work += static_cast<double>(b - a);
        if (work > budget)
            return a + 1;
    }
    return n;
}

} // namespace

// Both orders of a pair compute the same two one-sided intersections and compare them with a
// symmetric test, so each unordered pair is tested once, in the order that meets it first.
std::optional<bool> ring_is_simple(const std::vector<Vec3>& placed, Tol tol, Fault& fault) {
    const size_t n = placed.size();
    auto edge = [&](size_t k) { return Seg{placed[k], placed[k + 1 < n ? k + 1 : 0]}; };
    std::vector<LineForm> forms(n);
    for (size_t k = 0; k < n; ++k) {
        const Seg e = edge(k);
        if (equal(e.s, e.e, tol))
            return std::nullopt;
        forms[k] = line_form(e, tol);
    }
    // 0: no meeting, 1: a meeting that is not a shared end, 2: a fault.
    auto test = [&](size_t k, size_t l, Fault& f) {
        const Seg a = edge(k), b = edge(l);
        const std::optional<Vec2> meet = bounded_lines(a, forms[k], b, forms[l], true, tol, f);
        if (f != Fault::None)
            return 2;
        if (!meet)
            return 0;
        const bool k_then_l = equal(a.e, b.s, tol);
        const bool l_then_k = equal(b.e, a.s, tol);
        return !k_then_l && !l_then_k ? 1 : 0;
    };
    // Edges whose boxes are apart never meet and never fault, as the test compares the boxes
    // first; of the pairs whose boxes meet, the first in the order of the full scan decides. An
    // edge with a coordinate that is not finite has no box: it is paired with every other edge.
    auto boxed = [&](size_t k) {
        const Seg e = edge(k);
        return std::isfinite(e.s.x) && std::isfinite(e.s.y) && std::isfinite(e.e.x) &&
               std::isfinite(e.e.y);
    };
    std::vector<size_t> loose;
    for (size_t k = 0; k < n; ++k)
        if (!boxed(k))
            loose.push_back(k);
    if (loose.size() > n / 16) {
        for (size_t k = 0; k < n; ++k)
            for (size_t l = k + 1; l < n; ++l)
                if (test(k, l, fault) != 0)
                    return false;
        return true;
    }
    std::vector<Box> boxes;
    {
        std::vector<uint32_t> held;
        std::vector<double> lo_x;
        held.reserve(n - loose.size());
        lo_x.reserve(n - loose.size());
        for (size_t k = 0, next = 0; k < n; ++k) {
            if (next < loose.size() && loose[next] == k) {
                ++next;
                continue;
            }
            held.push_back(static_cast<uint32_t>(k));
            const Seg e = edge(k);
            lo_x.push_back(std::min(e.s.x, e.e.x));
        }
        const std::vector<uint32_t> order = increasing(lo_x);
        boxes.resize(held.size());
        for (size_t a = 0; a < held.size(); ++a) {
            const size_t k = held[order[a]];
            const Seg e = edge(k);
            boxes[a] = {lo_x[order[a]], std::max(e.s.x, e.e.x), std::min(e.s.y, e.e.y),
                        std::max(e.s.y, e.e.y), k};
        }
    }
    size_t first_k = n, first_l = n;
    Fault first_fault = Fault::None;
    auto pair = [&](size_t k, size_t l) {
        if (k > first_k || (k == first_k && l > first_l))
            return;
        Fault f = Fault::None;
        if (test(k, l, f) != 0) {
            first_k = k;
            first_l = l;
            first_fault = f;
        }
    };
    // A sweep along x over the boxes in the order of their lower x, and a grid once the sweep
    // looks at many more pairs than there are edges, as along a spiral. A pair tested twice gives
    // the same answer, so either may take over from the other.
    for (size_t k : loose)
        for (size_t l = 0; l < n; ++l)
            if (l != k && (boxed(l) || l > k))
                pair(std::min(k, l), std::max(k, l));
    const size_t count = boxes.size();
    const double budget = 8.0 * static_cast<double>(count) + 1024;
    if (count < 256 || !(sweep_estimate(boxes) > budget && grid_pairs(boxes, pair))) {
        const size_t swept = swept_pairs(boxes, pair, 0, 2 * budget);
        if (swept < count && !grid_pairs(boxes, pair))
            swept_pairs(boxes, pair, swept, HUGE_VAL);
    }
    fault = first_fault;
    return first_k == n;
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

    // A triangle that holds, grown by its margin, every point the test can pass. The test
    // passes where both numerators lie between 0 and the enlarged denominator and so does their
    // sum, with room for their rounding; that triangle of numerators is mapped back by the
    // inverse of their linear map, whose determinant must be clear of its rounding. False when
    // the triangle is too thin for that bound.
    bool region(Region& out, double extent) const {
        const double eps = DBL_EPSILON;
        const double det = a1_ * b2_ - a2_ * b1_;
        const double err = 4 * eps * (std::fabs(a1_ * b2_) + std::fabs(a2_ * b1_));
        const double k = std::max({std::fabs(a1_), std::fabs(a2_), std::fabs(b1_), std::fabs(b2_)});
        const double det_lo = std::fabs(det) - err;
        const double thin = 25 * eps * k * k / det_lo;
        if (!(std::fabs(det) > 100 * err) || !(thin < 0.5))
            return strip(out, extent);
        const double dd = std::fabs(d_);
        // A bound on a passing point's offsets from p3, and on the numerators' rounding there.
        const double reach = 2 * k * dd * (1 + 1e-12) / (det_lo * (1 - thin));
        const double e = 4.02 * eps * k * reach;
        const double s = dd * (1 + 1e-12) + 2 * e;
        const double sign = d_ > 0 ? 1.0 : -1.0;
        const double corners[3][2] = {{-e, -e}, {s + e, -e}, {-e, s + e}};
        double size = 0.0;
        for (int j = 0; j < 3; ++j) {
            const double na = sign * corners[j][0], nb = sign * corners[j][1];
            const double u = (b2_ * na - a2_ * nb) / det, w = (a1_ * nb - b1_ * na) / det;
            out.v[j] = {p3_.x + u, p3_.y + w};
            size = std::max({size, std::fabs(u), std::fabs(w)});
        }
        out.count = 3;
        const double at = std::fabs(p3_.x) + std::fabs(p3_.y);
        out.grow = (2 * err / det_lo + 1e-12) * (size + reach) + 1e-12 * at + 1e-300;
        const double room = out.grow + 1e-12 * (at + size);
        out.lo = {std::min({out.v[0].x, out.v[1].x, out.v[2].x}) - room,
                  std::min({out.v[0].y, out.v[1].y, out.v[2].y}) - room};
        out.hi = {std::max({out.v[0].x, out.v[1].x, out.v[2].x}) + room,
                  std::max({out.v[0].y, out.v[1].y, out.v[2].y}) + room};
        return std::isfinite(out.lo.x) && std::isfinite(out.lo.y) && std::isfinite(out.hi.x) &&
               std::isfinite(out.hi.y) && std::isfinite(out.grow);
    }

  private:
    // For a triangle too thin to invert: the first numerator alone passes only within a band
    // about a line, whose rounding is bounded by `extent`, the largest offset of any point from
    // p3; the band is cut to a segment that spans every point.
    bool strip(Region& out, double extent) const {
        const double norm = std::hypot(a1_, a2_);
        if (!(norm > 0.0) || !std::isfinite(extent))
            return false;
        const double e = 4.02 * DBL_EPSILON * std::max(std::fabs(a1_), std::fabs(a2_)) * extent;
        const double half = std::fabs(d_) / 2;
        const double sign = d_ > 0 ? 1.0 : -1.0;
        const Vec2 normal{a1_ / norm, a2_ / norm};
        const Vec2 centre{p3_.x + sign * half / norm * normal.x,
                          p3_.y + sign * half / norm * normal.y};
        const double length = 2 * extent + std::fabs(half / norm);
        out.count = 2;
        out.v[0] = {centre.x - normal.y * length, centre.y + normal.x * length};
        out.v[1] = {centre.x + normal.y * length, centre.y - normal.x * length};
        const double at = std::fabs(p3_.x) + std::fabs(p3_.y);
        out.grow = (half + e) / norm * (1 + 1e-9) + 1e-12 * (at + length) + 1e-300;
        const double room = out.grow + 1e-12 * (at + length);
        out.lo = {std::min(out.v[0].x, out.v[1].x) - room, std::min(out.v[0].y, out.v[1].y) - room};
        out.hi = {std::max(out.v[0].x, out.v[1].x) + room, std::max(out.v[0].y, out.v[1].y) + room};
        // Along an axis the numerator has one term, whose sign is exact: points on p3's line
        // never pass.
        const double side = sign * (a1_ == 0.0 ? a2_ : a1_);
        double& bound =
            side > 0 ? (a1_ == 0.0 ? out.lo.y : out.lo.x) : (a1_ == 0.0 ? out.hi.y : out.hi.x);
        const double line = a1_ == 0.0 ? p3_.y : p3_.x;
        if (a1_ == 0.0 || a2_ == 0.0)
            bound = side > 0 ? std::max(bound, std::nextafter(line, HUGE_VAL))
                             : std::min(bound, std::nextafter(line, -HUGE_VAL));
        return std::isfinite(out.grow) && std::isfinite(out.lo.x) && std::isfinite(out.lo.y) &&
               std::isfinite(out.hi.x) && std::isfinite(out.hi.y);
    }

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

    // Lets on() pass over points that are clearly off an edge without the segment test, for
    // rings where no point can make that test fail, and regions() bound long edges by the cone
    // of directions that test passes, whose slope is cone_slope(tol).
    void sift(double slope) {
        sift_ = tol_.rtol + tol_.atol < 0.1;
        slope_ = slope;
    }

    // The tangent of the half-angle of the cone of directions the segment test passes; NaN when
    // the cone is too wide to bound an edge's region.
    static double cone_slope(Tol tol) {
        const double chord = 1.4143 * (tol.rtol + tol.atol) * (1 + 1e-9) + 16 * DBL_EPSILON;
        const double half_angle = 2 * std::asin(std::min(1.0, chord / 2));
        return half_angle < 0.5 ? std::tan(half_angle) * (1 + 1e-9) : std::nan("");
    }

    std::optional<bool> on(const Corner& p, Fault& fault) const {
        for (int k = 0; k < 3; ++k) {
            const Corner& s = *corners_[k];
            const Corner& e = *corners_[(k + 1) % 3];
            // The edge's line cannot be made.
            if (coincide_[k])
                return std::nullopt;
            if (reach_[k].outside(p.raw) || (sift_ && aside(s.twice, e.twice, p.raw)))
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

    // The regions outside which no point is on an edge: for a long edge where the tolerances are
    // small (as for the sift), the edge grown by the reach of the segment test's cone and of its
    // end points' closeness; otherwise each edge's box, and the band about its line that the
    // distance test allows. Both are widened for the norms' bounds and rounding.
    bool regions(Region* out) const {
        for (int k = 0; k < 3; ++k) {
            const Reach& r = reach_[k];
            if (!r.judged)
                return false;
            const Vec3& s = corners_[k]->twice;
            const Vec3& e = corners_[(k + 1) % 3]->twice;
            Region& g = out[k];
            // The cone is the narrower where the edge's length adds more to the band than the
            // closeness of its ends.
            const double r_end = tol_.rtol * r.scale + tol_.atol;
            if (sift_ && r.length * (tol_.rtol + tol_.atol) > r_end && cone(s, e, r.scale, g))
                continue;
            g.count = 2;
            g.v[0] = {s.x, s.y};
            g.v[1] = {e.x, e.y};
            g.lo = {r.lo[0], r.lo[1]};
            g.hi = {r.hi[0], r.hi[1]};
            const double spread = (r.hi[0] - r.lo[0]) + (r.hi[1] - r.lo[1]);
            g.grow = 2 * (r.band + 1e-12 * (spread + r.scale)) + 1e-12 * spread;
        }
        return true;
    }

  private:
    // The segment test passes a point equal to an end point, each coordinate within the
    // closeness of it (within r = rtol * scale + atol), or one whose unit vector from s has each
    // component within the closeness of the edge's, so within a chord of sqrt(2) times rtol +
    // atol, at a distance below the edge's length. That cone of half-angle a, cut off at the
    // edge's length, lies in the triangle from s to the points tan(a) times that length to either
    // side of e, which holds e; the end points' boxes lie within sqrt(2) r of it: the region is
    // that triangle grown by sqrt(2) r. Its width at s is the closeness alone, so that a long edge
    // does not take in the many points near its ends.
    bool cone(const Vec3& s, const Vec3& e, double scale, Region& g) const {
        const double dx = e.x - s.x, dy = e.y - s.y;
        const double length = std::sqrt(dx * dx + dy * dy);
        if (!(length > 1e-150) || !std::isfinite(length) || std::isnan(slope_))
            return false;
        const double reach = length * (1 + 1e-9);
        const double side = reach * slope_;
        const double ux = dx / length, uy = dy / length;
        const Vec2 far{s.x + reach * ux, s.y + reach * uy};
        g.count = 3;
        g.v[0] = {s.x, s.y};
        g.v[1] = {far.x - side * uy, far.y + side * ux};
        g.v[2] = {far.x + side * uy, far.y - side * ux};
        const double r = tol_.rtol * scale + tol_.atol;
        const double at = std::fabs(s.x) + std::fabs(s.y) + reach + side;
        g.grow = 1.4143 * r * (1 + 1e-9) + 1e-12 * (at + side) + 1e-300;
        const double room = g.grow + 1e-12 * at;
        g.lo = {std::min({g.v[0].x, g.v[1].x, g.v[2].x}) - room,
                std::min({g.v[0].y, g.v[1].y, g.v[2].y}) - room};
        g.hi = {std::max({g.v[0].x, g.v[1].x, g.v[2].x}) + room,
                std::max({g.v[0].y, g.v[1].y, g.v[2].y}) + room};
        return std::isfinite(g.grow) && std::isfinite(g.lo.x) && std::isfinite(g.lo.y) &&
               std::isfinite(g.hi.x) && std::isfinite(g.hi.y);
    }

    // The segment test needs its point's unit vector from s within the tolerances of each
    // component of the edge's, so within an angle whose sine is at most sqrt(2) times their
    // sum, in front of s, and nearer than e; or the point equal to an end point. A point clearly
    // outside that, with room for the rounding of both sides, is off the edge.
    bool aside(const Vec3& s, const Vec3& e, const Vec3& p) const {
        if (equal(p, s, tol_) || equal(p, e, tol_))
            return false;
        const double wx = p.x - s.x, wy = p.y - s.y, dx = e.x - s.x, dy = e.y - s.y;
        if (wx * dx + wy * dy <= 0.0)
            return true;
        const double w2 = wx * wx + wy * wy, d2 = dx * dx + dy * dy;
        if (w2 > d2 * (1 + 1e-9))
            return true;
        const double sine =
            1.4143 * ((tol_.rtol * 1.0000001 + tol_.atol) * (1 + 1e-15) + 8 * DBL_EPSILON) +
            4 * DBL_EPSILON;
        const double cross = wx * dy - wy * dx;
        return cross * cross > sine * sine * w2 * d2 * (1 + 1e-9);
    }

    const Corner* corners_[3];
    Tol tol_;
    bool sift_ = false;
    double slope_ = std::nan("");
    bool coincide_[3];
    Reach reach_[3];
};

} // namespace

std::optional<bool> on_triangle(const Corner& p1, const Corner& p2, const Corner& p3,
                                const Corner& p, Tol tol, Fault& fault) {
    return Edges(p1, p2, p3, tol, coordinate_scale({&p1, &p2, &p3, &p})).on(p, fault);
}

namespace {

// A set of vertex indices that answers its lowest member: a bitmap with a summary bitmap above
// each level.
class IndexSet {
  public:
    explicit IndexSet(size_t n) {
        size_t words = n;
        do {
            words = std::max<size_t>(1, (words + 63) / 64);
            levels_.emplace_back(words, 0);
        } while (words > 1);
    }
    void insert(size_t i) {
        for (auto& level : levels_) {
            const bool had = level[i / 64] != 0;
            level[i / 64] |= uint64_t{1} << (i % 64);
            if (had)
                return;
            i /= 64;
        }
    }
    void erase(size_t i) {
        for (auto& level : levels_) {
            level[i / 64] &= ~(uint64_t{1} << (i % 64));
            if (level[i / 64] != 0)
                return;
            i /= 64;
        }
    }
    // The lowest member, or -1.
    long first() const {
        if (levels_.back()[0] == 0)
            return -1;
        size_t i = 0;
        for (size_t l = levels_.size(); l-- > 0;)
            i = i * 64 + static_cast<size_t>(std::countr_zero(levels_[l][i]));
        return static_cast<long>(i);
    }

  private:
    std::vector<std::vector<uint64_t>> levels_;
};

// x * y as an exact sum of two doubles, away from overflow and underflow.
void two_product(double x, double y, double& hi, double& lo) {
    hi = x * y;
    lo = std::fma(x, y, -hi);
}

// The exact sign of the orientation of a, b, c: positive when counter-clockwise. The
// determinant's six products are summed exactly into a nonoverlapping expansion, whose largest
// component carries the sign.
int exact_orientation(const Vec3& a, const Vec3& b, const Vec3& c) {
    const double f[6][2] = {{a.x, b.y}, {-a.x, c.y}, {-a.y, b.x},
                            {a.y, c.x}, {b.x, c.y},  {-b.y, c.x}};
    double e[13];
    int size = 0;
    for (const auto& pair : f) {
        double parts[2];
        two_product(pair[0], pair[1], parts[0], parts[1]);
        for (double q : parts) {
            int out = 0;
            for (int i = 0; i < size; ++i) {
                const double sum = q + e[i];
                const double bv = sum - q;
                const double tail = (q - (sum - bv)) + (e[i] - bv);
                q = sum;
                if (tail != 0.0)
                    e[out++] = tail;
            }
            if (q != 0.0)
                e[out++] = q;
            size = out;
        }
    }
    return size == 0 ? 0 : e[size - 1] > 0 ? 1 : -1;
}

// Whether the exact predicates hold for these coordinates: no product overflows, and none is so
// small that its rounding error is lost below the normal range.
bool exactly_judged(const Vec3& p) {
    for (double v : {p.x, p.y})
        if (!(std::fabs(v) <= 1e150) || (v != 0.0 && std::fabs(v) < 1e-140))
            return false;
    return true;
}

} // namespace

int exact_ear(const std::vector<Vec3>& ring) {
    const size_t n = ring.size();
    if (!std::all_of(ring.begin(), ring.end(), exactly_judged))
        return -1;
    for (size_t i = 0; i < n; ++i) {
        const size_t a = (i + n - 1) % n, b = (i + 1) % n;
        const Vec3 &p1 = ring[a], &p2 = ring[i], &p3 = ring[b];
        if (exact_orientation(p1, p2, p3) <= 0)
            continue;
        bool blocked = false;
        for (size_t k = 0; k < n && !blocked; ++k)
            blocked = k != a && k != i && k != b && exact_orientation(p1, p2, ring[k]) >= 0 &&
                      exact_orientation(p2, p3, ring[k]) >= 0 &&
                      exact_orientation(p3, p1, ring[k]) >= 0;
        if (!blocked)
            return static_cast<int>(i);
    }
    return -1;
}

namespace {

enum class Status : uint8_t { Unknown, Ear, Reflex, Blocked, Clipped };

// A term of the clockwise sum, for the edge from c to n.
double ring_term(const Vec3& c, const Vec3& n) {
    return (n.x - c.x) * (n.y + c.y);
}

// The ear status of each vertex under one ear test: the unknown and the ear vertices as ordered
// sets, and the vertices each point blocks as lists through the blocked vertices, so that a clip
// sends back to unknown exactly the vertices whose status it can change.
class Book {
  public:
    // Every vertex unknown, or none of them until added.
    Book(size_t n, bool all)
        : status_(n, all ? Status::Unknown : Status::Clipped), witness_(n, -1),
          blocked_first_(n, -1), blocked_next_(n, -1), blocked_prev_(n, -1), unknown_(n), ears_(n) {
        for (size_t i = 0; all && i < n; ++i)
            unknown_.insert(i);
    }

    void add(size_t v) { set(v, Status::Unknown); }

    long first_unknown() const { return unknown_.first(); }
    long first_ear() const { return ears_.first(); }

    // v found reflex, an ear (witness -1) or blocked by the point `witness`.
    void judge(size_t v, bool convex, int witness) {
        witness_[v] = witness;
        set(v, !convex ? Status::Reflex : witness < 0 ? Status::Ear : Status::Blocked);
    }

    // v clipped between a and b: their status and that of the vertices v blocked are unknown.
    void clip(size_t v, size_t a, size_t b) {
        set(v, Status::Clipped);
        set(a, Status::Unknown);
        set(b, Status::Unknown);
        while (blocked_first_[v] >= 0)
            set(static_cast<size_t>(blocked_first_[v]), Status::Unknown);
    }

  private:
    void set(size_t v, Status s) {
        const Status old = status_[v];
        if (old == s)
            return;
        if (old == Status::Unknown)
            unknown_.erase(v);
        else if (old == Status::Ear)
            ears_.erase(v);
        else if (old == Status::Blocked)
            unlink_blocked(v);
        status_[v] = s;
        if (s == Status::Unknown)
            unknown_.insert(v);
        else if (s == Status::Ear)
            ears_.insert(v);
        else if (s == Status::Blocked)
            link_blocked(v);
    }

    void link_blocked(size_t v) {
        const size_t w = static_cast<size_t>(witness_[v]);
        blocked_prev_[v] = -1;
        blocked_next_[v] = blocked_first_[w];
        if (blocked_first_[w] >= 0)
            blocked_prev_[static_cast<size_t>(blocked_first_[w])] = static_cast<int>(v);
        blocked_first_[w] = static_cast<int>(v);
    }
    void unlink_blocked(size_t v) {
        const int before = blocked_prev_[v], after = blocked_next_[v];
        if (before >= 0)
            blocked_next_[static_cast<size_t>(before)] = after;
        else
            blocked_first_[static_cast<size_t>(witness_[v])] = after;
        if (after >= 0)
            blocked_prev_[static_cast<size_t>(after)] = before;
    }

    std::vector<Status> status_;
    std::vector<int> witness_;
    std::vector<int> blocked_first_, blocked_next_, blocked_prev_;
    IndexSet unknown_, ears_;
};

class EarClipper {
  public:
    EarClipper(const std::vector<Vec3>& pts, Tol tol)
        : pts_(pts), tol_(tol), next_(pts.size()), prev_(pts.size()), book_(pts.size(), true) {
        if (pts.size() > indexed)
            index_.emplace(pts);
        const size_t n = pts.size();
        for (size_t i = 0; i < n; ++i) {
            next_[i] = static_cast<int>((i + 1) % n);
            prev_[i] = static_cast<int>((i + n - 1) % n);
        }
        size_ = n;
        const std::vector<Vec3> once = placed_by_identity(pts);
        const std::vector<Vec3> twice = placed_by_identity(once);
        corners_.reserve(n);
        for (size_t i = 0; i < n; ++i) {
            corners_.push_back({pts[i], twice[i]});
            const double scale = coordinate_scale({&corners_.back()});
            scale_ = std::isnan(scale) ? scale : std::max(scale_, scale);
            off_plane_ += zero(pts[i].z) ? 0 : 1;
            exact_ = exact_ && exactly_judged(pts[i]);
        }
        slope_ = Edges::cone_slope(tol);
        tracked_ = std::all_of(pts.begin(), pts.end(), [](const Vec3& p) { return finite(p); });
        if (tracked_ && n > 0) {
            const auto [x_lo, x_hi] = std::minmax_element(
                pts.begin(), pts.end(), [](const Vec3& p, const Vec3& q) { return p.x < q.x; });
            const auto [y_lo, y_hi] = std::minmax_element(
                pts.begin(), pts.end(), [](const Vec3& p, const Vec3& q) { return p.y < q.y; });
            extent_ = std::max(x_hi->x - x_lo->x, y_hi->y - y_lo->y) * (1 + 1e-12);
        }
        if (tracked_)
            recount();
    }

    // A clipping that fails after a pass clipped an exact ear fails as that pass would have
    // without it.
    Clip run(std::vector<std::array<int, 3>>& out, Fault& fault) {
        const Clip clip = clip_all(out, fault);
        if (clip == Clip::Done || !fell_back_)
            return clip;
        fault = Fault::None;
        return Clip::NoEar;
    }

  private:
    Clip clip_all(std::vector<std::array<int, 3>>& out, Fault& fault) {
        while (size_ >= 3) {
            switch (orientation()) {
            case Ring::Open:
                return Clip::Open;
            case Ring::OffPlane:
                return Clip::OffPlane;
            case Ring::Clockwise:
                return Clip::NotCounterClockwise;
            case Ring::CounterClockwise:
                break;
            }
            if (size_ == 3) {
                const int h = static_cast<int>(head_);
                out.push_back({h, next_[head_], next_[static_cast<size_t>(next_[head_])]});
                size_ = 0;
                break;
            }
            long chosen = -1;
            for (;;) {
                const long unknown = book_.first_unknown(), ear = book_.first_ear();
                if (ear >= 0 && (unknown < 0 || ear < unknown)) {
                    chosen = ear;
                    break;
                }
                if (unknown < 0)
                    break;
                const Clip clip = evaluate(static_cast<size_t>(unknown), fault);
                if (clip != Clip::Done)
                    return clip;
            }
            if (chosen < 0) {
                chosen = exact_ear();
                fell_back_ = true;
            }
            if (chosen < 0)
                return Clip::NoEar;
            clip(static_cast<size_t>(chosen), out);
        }
        return Clip::Done;
    }

    // The ring's vertices are its indices in increasing order from the head, so a vertex's
    // position is its index's rank and the lowest ear is the lowest index.
    void clip(size_t v, std::vector<std::array<int, 3>>& out) {
        const size_t a = static_cast<size_t>(prev_[v]), b = static_cast<size_t>(next_[v]);
        out.push_back({static_cast<int>(a), static_cast<int>(v), static_cast<int>(b)});
        if (tracked_) {
            const double t1 = ring_term(pts_[a], pts_[v]), t2 = ring_term(pts_[v], pts_[b]);
            const double t3 = ring_term(pts_[a], pts_[b]);
            const double s1 = total_ - t1, s2 = s1 - t2;
            total_ = s2 + t3;
            magnitude_ += std::fabs(t3);
            drift_ += DBL_EPSILON * (std::fabs(s1) + std::fabs(s2) + std::fabs(total_));
        }
        next_[a] = static_cast<int>(b);
        prev_[b] = static_cast<int>(a);
        if (head_ == v)
            head_ = b;
        --size_;
        off_plane_ -= zero(pts_[v].z) ? 0 : 1;
        if (index_)
            index_->remove(v);
        book_.clip(v, a, b);
        if (exact_book_)
            exact_book_->clip(v, a, b);
    }

    // The clockwise sum in ring order from the head, as the definition adds it; its size bound
    // and drift start again from it.
    double recount() {
        double total = 0.0, magnitude = 0.0;
        size_t c = head_;
        for (size_t k = 0; k < size_; ++k) {
            const size_t n = static_cast<size_t>(next_[c]);
            const double t = ring_term(pts_[c], pts_[n]);
            total += t;
            magnitude += std::fabs(t);
            c = n;
        }
        total_ = total;
        magnitude_ = magnitude * (1 + 2 * DBL_EPSILON * static_cast<double>(size_ + 2));
        drift_ = static_cast<double>(size_ + 2) * DBL_EPSILON * magnitude_;
        return total;
    }

    // The direction of the ring, as orientation() finds it. The sum is kept across clips; its
    // sign decides when it clearly exceeds the rounding of both the kept sum and the definition's
    // own, and the sum is added again in the definition's order otherwise.
    Ring orientation() {
        const Vec3& first = pts_[head_];
        if (!equal(first, first, tol_))
            return Ring::Open;
        if (off_plane_ > 0)
            return Ring::OffPlane;
        double total = 0.0;
        if (tracked_) {
            const double m = static_cast<double>(size_);
            const double doubt = 2 * ((m + 8) * DBL_EPSILON * magnitude_ + drift_) + 1e-300;
            if (total_ > doubt)
                return Ring::Clockwise;
            if (total_ < -doubt)
                return Ring::CounterClockwise;
            total = recount();
        } else {
            size_t c = head_;
            for (size_t k = 0; k < size_; ++k) {
                const size_t n = static_cast<size_t>(next_[c]);
                total += ring_term(pts_[c], pts_[n]);
                c = n;
            }
        }
        return total >= 0 ? Ring::Clockwise : Ring::CounterClockwise;
    }

    // The ear test of vertex v; every other point is tested, as the definition does, so that a
    // failure on any of them surfaces.
    Clip evaluate(size_t v, Fault& fault) {
        const size_t a = static_cast<size_t>(prev_[v]);
        const size_t b = static_cast<size_t>(next_[v]);
        if (!convex_when_ccw(pts_[a], pts_[v], pts_[b])) {
            book_.judge(v, false, -1);
            return Clip::Done;
        }
        const Inside inside(pts_[a], pts_[v], pts_[b]);
        Edges edges(corners_[a], corners_[v], corners_[b], tol_, scale_);
        // No point can make the tests fail when the triangle divides and makes its lines, the
        // coordinates are far from overflow and the absolute tolerance merges any two points
        // whose difference would vanish when squared; the scan then stops at the first point
        // that counts, as it is the one remembered, and needs only the points near the triangle.
        const bool quiet =
            inside.divides() && edges.makes_lines() && scale_ >= 0 && tol_.atol >= 1e-100;
        if (quiet)
            edges.sift(slope_);
        int witness = -1;
        Clip outcome = Clip::Done;
        auto visit = [&](size_t k) {
            const Corner& p = corners_[k];
            // The tests are pure, so the exclusion of the triangle's own corners is asked only
            // of a point that would count.
            Clip found = Clip::Done;
            bool hit = inside.test(p.raw, fault);
            if (fault != Fault::None) {
                found = Clip::Fault;
            } else if (!hit) {
                const std::optional<bool> on = edges.on(p, fault);
                found = !on ? Clip::Coincide : fault != Fault::None ? Clip::Fault : Clip::Done;
                hit = on.value_or(false);
            }
            if (found == Clip::Done && !hit)
                return false;
            if (equal(p.raw, pts_[a], tol_) || equal(p.raw, pts_[v], tol_) ||
                equal(p.raw, pts_[b], tol_)) {
                fault = Fault::None;
                return false;
            }
            if (found != Clip::Done) {
                outcome = found;
                return true;
            }
            if (witness < 0)
                witness = static_cast<int>(k);
            return quiet;
        };
        Region regions[4];
        if (quiet && index_ && inside.region(regions[0], extent_) && edges.regions(regions + 1))
            index_->query(regions, 4, visit);
        else
            scan(visit);
        if (outcome != Clip::Done)
            return outcome;
        book_.judge(v, true, witness);
        return Clip::Done;
    }

    // visit(k) for the ring's vertices in order until it answers true.
    template <class Visit> void scan(Visit&& visit) const {
        size_t k = head_;
        for (size_t step = 0; step < size_ && !visit(k); ++step)
            k = static_cast<size_t>(next_[k]);
    }

    // When the definition's test finds no ear, the lowest vertex that is an ear by exact
    // predicates: strictly convex, with no other vertex inside or on its closed triangle. A
    // simple ring always has one; -1 when none is found or the coordinates are beyond exact
    // judgement. The exact status is kept between passes as the tolerant one is.
    long exact_ear() {
        if (!exact_)
            return -1;
        if (!exact_book_) {
            exact_book_.emplace(pts_.size(), false);
            size_t v = head_;
            for (size_t step = 0; step < size_; ++step, v = static_cast<size_t>(next_[v]))
                exact_book_->add(v);
        }
        for (;;) {
            const long unknown = exact_book_->first_unknown(), ear = exact_book_->first_ear();
            if (ear >= 0 && (unknown < 0 || ear < unknown))
                return ear;
            if (unknown < 0)
                return -1;
            judge_exactly(static_cast<size_t>(unknown));
        }
    }

    void judge_exactly(size_t v) {
        const size_t a = static_cast<size_t>(prev_[v]), b = static_cast<size_t>(next_[v]);
        const Vec3 &p1 = pts_[a], &p2 = pts_[v], &p3 = pts_[b];
        if (exact_orientation(p1, p2, p3) <= 0) {
            exact_book_->judge(v, false, -1);
            return;
        }
        Region box;
        box.count = 3;
        box.v[0] = {p1.x, p1.y};
        box.v[1] = {p2.x, p2.y};
        box.v[2] = {p3.x, p3.y};
        box.lo = {std::min({p1.x, p2.x, p3.x}), std::min({p1.y, p2.y, p3.y})};
        box.hi = {std::max({p1.x, p2.x, p3.x}), std::max({p1.y, p2.y, p3.y})};
        int witness = -1;
        auto visit = [&](size_t k) {
            if (k == a || k == v || k == b)
                return false;
            const Vec3& q = pts_[k];
            if (exact_orientation(p1, p2, q) >= 0 && exact_orientation(p2, p3, q) >= 0 &&
                exact_orientation(p3, p1, q) >= 0)
                witness = static_cast<int>(k);
            return witness >= 0;
        };
        if (index_)
            index_->query(&box, 1, visit);
        else
            scan(visit);
        exact_book_->judge(v, true, witness);
    }

    const std::vector<Vec3>& pts_;
    Tol tol_;
    std::vector<Corner> corners_;
    // NaN once any coordinate is beyond judging; std::max keeps a NaN first argument.
    double scale_ = 0.0;
    std::vector<int> next_, prev_;
    size_t head_ = 0, size_ = 0;
    Book book_;
    // The status under the exact test, kept from the first pass that needs it.
    std::optional<Book> exact_book_;
    bool fell_back_ = false;
    // Below this size a scan of every point costs less than the index's regions.
    static constexpr size_t indexed = 64;
    std::optional<RingIndex> index_;
    size_t off_plane_ = 0;
    bool exact_ = true;
    // The kept clockwise sum (finite coordinates only): its value, a bound on the sum of its
    // terms' magnitudes, and a bound on its distance from the sum of the ring's terms.
    bool tracked_ = false;
    // The largest offset between two points along x or y, NaN unless every coordinate is finite.
    double extent_ = std::nan("");
    // The tangent of the half-angle of the segment test's cone of directions.
    double slope_ = std::nan("");
    double total_ = 0.0, magnitude_ = 0.0, drift_ = 0.0;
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
