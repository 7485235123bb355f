#include "polyline_kernels.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <numeric>
#include <optional>
#include <utility>

namespace tarnel::geometry::kernels {

namespace {

constexpr double default_rtol = 1e-09;

constexpr double identity[16] = {1.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0,
                                 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 0.0, 1.0};

[[noreturn]] void fail(Failure::Kind kind) {
    throw Failure{kind};
}

void fail_on(Fault fault) {
    if (fault == Fault::None)
        return;
    const bool value = fault == Fault::NullVector || fault == Fault::Unequal;
    fail(value ? Failure::Kind::Value : Failure::Kind::Other);
}

// from.vector_to(to).squared_magnitude
double squared_distance(const Vec3& from, const Vec3& to) {
    Fault fault = Fault::None;
    const double x = square(to.x - from.x, fault);
    const double y = square(to.y - from.y, fault);
    const double z = square(to.z - from.z, fault);
    fail_on(fault);
    return x + y + z;
}

// The order of a stable sort on `keys`, as sorted() with a key gives it.
std::vector<size_t> stable_order(const std::vector<double>& keys) {
    std::vector<size_t> order(keys.size());
    std::iota(order.begin(), order.end(), size_t{0});
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return keys[a] < keys[b]; });
    return order;
}

double low(double a, double b) {
    return b < a ? b : a;
}
double high(double a, double b) {
    return b > a ? b : a;
}

// The segments whose x extent meets a given range, in their own order: segments sorted by their
// lower bound, with a tree of the largest upper bound over that order, so that a query visits
// only the segments it reports and the branches leading to them.
class XIndex {
  public:
    explicit XIndex(const std::vector<Seg>& segs) {
        const size_t n = segs.size();
        order_.resize(n);
        std::iota(order_.begin(), order_.end(), size_t{0});
        std::vector<double> lo(n), hi(n);
        for (size_t i = 0; i < n; ++i) {
            lo[i] = low(segs[i].s.x, segs[i].e.x);
            hi[i] = high(segs[i].s.x, segs[i].e.x);
        }
        std::stable_sort(order_.begin(), order_.end(),
                         [&](size_t a, size_t b) { return lo[a] < lo[b]; });
        lo_.resize(n);
        for (size_t i = 0; i < n; ++i)
            lo_[i] = lo[order_[i]];
        size_ = 1;
        while (size_ < n)
            size_ *= 2;
        tree_.assign(2 * size_, -std::numeric_limits<double>::infinity());
        for (size_t i = 0; i < n; ++i)
            tree_[size_ + i] = hi[order_[i]];
        for (size_t node = size_ - 1; node > 0; --node)
            tree_[node] = std::max(tree_[2 * node], tree_[2 * node + 1]);
    }

    // The indices, ascending, of the segments with lower bound <= hi and upper bound >= lo.
    void query(double lo, double hi, std::vector<size_t>& out) const {
        out.clear();
        const size_t end =
            static_cast<size_t>(std::upper_bound(lo_.begin(), lo_.end(), hi) - lo_.begin());
        if (end > 0)
            visit(1, 0, size_, end, lo, out);
        std::sort(out.begin(), out.end());
    }

  private:
    void visit(size_t node, size_t first, size_t last, size_t end, double lo,
               std::vector<size_t>& out) const {
        if (first >= end || tree_[node] < lo)
            return;
        if (node >= size_) {
            out.push_back(order_[node - size_]);
            return;
        }
        const size_t mid = first + (last - first) / 2;
        visit(2 * node, first, mid, end, lo, out);
        visit(2 * node + 1, mid, last, end, lo, out);
    }

    std::vector<size_t> order_;
    std::vector<double> lo_;
    std::vector<double> tree_;
    size_t size_ = 1;
};

Points points_of(const Items& items) {
    Points out;
    out.reserve(items.size());
    for (const Item& i : items)
        out.push_back(i.p);
    return out;
}

Items items_of(const Points& points) {
    Items out;
    out.reserve(points.size());
    for (const Vec3& p : points)
        out.push_back({p});
    return out;
}

Points reversed(const Points& points) {
    return placed(Points(points.rbegin(), points.rend()));
}

// Whether every coordinate and the absolute tolerance keep the squares of point_on_segment away
// from overflow and underflow, so that out_of_reach may answer for it.
bool moderate_values(const Points& points, const Vec3& point, Tol tol) {
    constexpr double large = 1e100, small = 1e-100;
    auto moderate = [&](const Vec3& p) {
        return std::fabs(p.x) <= large && std::fabs(p.y) <= large && std::fabs(p.z) <= large;
    };
    if (!(tol.atol >= small) || !moderate(point))
        return false;
    return std::all_of(points.begin(), points.end(), moderate);
}

// Whether point_on_segment would answer false for certain: the point is apart from both ends and
// further from the start, along some axis, than twice the segment's extent summed over the axes,
// so further than the segment is long; or it lies outside the segment's widened box.
bool out_of_reach(const Vec3& p, const Seg& l, Tol tol) {
    const double reach =
        2.0 * (std::fabs(l.e.x - l.s.x) + std::fabs(l.e.y - l.s.y) + std::fabs(l.e.z - l.s.z));
    const bool far = std::fabs(p.x - l.s.x) > reach || std::fabs(p.y - l.s.y) > reach ||
                     std::fabs(p.z - l.s.z) > reach;
    if (far && !equal(p, l.s, tol) && !equal(p, l.e, tol))
        return true;
    // The point equals an end, or its direction from the start matches the segment's within
    // the tolerances and it is nearer than the end: in both cases it lies in the segment's box
    // widened by the tolerances and by their share of the segment's length.
    const double extent = reach / 2.0;
    const double slant = std::max(tol.rtol, tol.atol) * 1.01;
    auto outside = [&](double v, double a, double b) {
        const double scale = std::max({std::fabs(v), std::fabs(a), std::fabs(b)});
        const double widen = 2.0 * (std::max(tol.rtol * scale, tol.atol) + extent * slant) +
                             1e-12 * (scale + extent);
        return v < low(a, b) - widen || v > high(a, b) + widen;
    };
    return outside(p.x, l.s.x, l.e.x) || outside(p.y, l.s.y, l.e.y) || outside(p.z, l.s.z, l.e.z);
}

double x_extreme(const Points& points, bool lowest) {
    double best = points[0].x;
    for (const Vec3& p : points)
        if (lowest ? p.x < best : p.x > best)
            best = p.x;
    return best;
}

// The vertical line at x that intersections_with_x_location meets the segments with.
Seg vertical_at(double x, Tol tol) {
    const Vec3 bottom{x, 0.0, 0.0}, top{x, 1.0, 0.0};
    if (equal(bottom, top, tol))
        fail(Failure::Kind::Value);
    return {placed(bottom), placed(top)};
}

// The points that the segment from start to end adds to the crossings at x, in order: its
// crossing with the vertical line, or both ends when it lies at x.
int crossing_on(const Vec3& start, const Vec3& end, double x, const Seg& x_line, Tol tol,
                Vec3 found[2]) {
    // A crossing lies at x, within the closeness of the tests, from the segment's x range: a
    // segment further away gives nothing.
    const double scale = std::max({std::fabs(x), std::fabs(start.x), std::fabs(end.x)});
    const double margin = 2.0 * std::max((tol.rtol + default_rtol) * scale, tol.atol);
    if (x < low(start.x, end.x) - margin || x > high(start.x, end.x) + margin)
        return 0;
    if (!equal(start, end, tol)) {
        Fault fault = Fault::None;
        const std::optional<Vec2> p =
            bounded_line_extended_line({placed(start), placed(end)}, x_line, true, tol, fault);
        fail_on(fault);
        if (p) {
            found[0] = {p->x, p->y, 0.0};
            return 1;
        }
    }
    if (close(start.x, x, default_rtol, tol.atol) && close(end.x, x, default_rtol, tol.atol)) {
        found[0] = start;
        found[1] = end;
        return 2;
    }
    return 0;
}

// Intervals by their position, with the smallest lower and the largest upper bound over each
// branch, so that a search visits, in position order, only the intervals that meet a range and
// the branches leading to them. Intervals may be appended.
class OrderTree {
  public:
    OrderTree() = default;
    OrderTree(const std::vector<double>& lo, const std::vector<double>& hi) { assign(lo, hi); }

    void assign(const std::vector<double>& lo, const std::vector<double>& hi) {
        count_ = lo.size();
        size_ = 1;
        while (size_ < count_)
            size_ *= 2;
        lo_.assign(2 * size_, inf);
        hi_.assign(2 * size_, -inf);
        std::copy(lo.begin(), lo.end(), lo_.begin() + static_cast<std::ptrdiff_t>(size_));
        std::copy(hi.begin(), hi.end(), hi_.begin() + static_cast<std::ptrdiff_t>(size_));
        for (size_t node = size_ - 1; node > 0; --node)
            pull(node);
    }

    void push(double lo, double hi) {
        if (count_ == size_) {
            std::vector<double> los(lo_.begin() + static_cast<std::ptrdiff_t>(size_),
                                    lo_.begin() + static_cast<std::ptrdiff_t>(size_ + count_));
            std::vector<double> his(hi_.begin() + static_cast<std::ptrdiff_t>(size_),
                                    hi_.begin() + static_cast<std::ptrdiff_t>(size_ + count_));
            los.reserve(2 * size_);
            his.reserve(2 * size_);
            los.push_back(lo);
            his.push_back(hi);
            assign(los, his);
            return;
        }
        size_t node = size_ + count_++;
        lo_[node] = lo;
        hi_[node] = hi;
        for (node /= 2; node > 0; node /= 2)
            pull(node);
    }

    // Calls visit(k) for each interval k, ascending, with lower bound <= hi and upper bound >=
    // lo, until it answers true; answers whether one did.
    template <typename F> bool search(double lo, double hi, F&& visit) const {
        return count_ > 0 && walk(1, lo, hi, visit);
    }

  private:
    static constexpr double inf = std::numeric_limits<double>::infinity();

    void pull(size_t node) {
        lo_[node] = std::min(lo_[2 * node], lo_[2 * node + 1]);
        hi_[node] = std::max(hi_[2 * node], hi_[2 * node + 1]);
    }

    template <typename F> bool walk(size_t node, double lo, double hi, F& visit) const {
        if (lo_[node] > hi || hi_[node] < lo)
            return false;
        // Unbounded or NaN ranges reach the empty leaves past the last interval too.
        if (node >= size_)
            return node - size_ < count_ && visit(node - size_);
        return walk(2 * node, lo, hi, visit) || walk(2 * node + 1, lo, hi, visit);
    }

    std::vector<double> lo_, hi_;
    size_t count_ = 0, size_ = 1;
};

} // namespace

Vec3 placed(const Vec3& p) {
    return place(identity, p);
}

Points placed(const Points& stored) {
    Points out;
    out.reserve(stored.size());
    for (const Vec3& p : stored)
        out.push_back(placed(p));
    return out;
}

Points placed(const Items& stored) {
    Points out;
    out.reserve(stored.size());
    for (const Item& i : stored)
        out.push_back(placed(i.p));
    return out;
}

std::vector<Seg> segments(const Points& points, Tol tol) {
    std::vector<Seg> out;
    for (size_t k = 0; k + 1 < points.size(); ++k)
        if (!equal(points[k], points[k + 1], tol))
            out.push_back({placed(points[k]), placed(points[k + 1])});
    return out;
}

bool point_on_polyline(const Points& points, const Vec3& point, Tol tol) {
    const bool moderate = moderate_values(points, point, tol);
    for (size_t k = 0; k + 1 < points.size(); ++k) {
        if (equal(points[k], points[k + 1], tol))
            continue;
        const Seg seg{placed(points[k]), placed(points[k + 1])};
        if (moderate && out_of_reach(point, seg, tol))
            continue;
        Fault fault = Fault::None;
        const std::optional<bool> on = point_on_segment(point, seg, tol, fault);
        fail_on(fault);
        if (!on || *on)
            return true;
    }
    return false;
}

Parts split(const Points& points, const Vec3& point, Tol tol) {
    if (!point_on_polyline(points, point, tol))
        fail(Failure::Kind::Value);
    Parts parts;
    bool found = false;
    const bool moderate = moderate_values(points, point, tol);
    for (size_t i = 0; i + 1 < points.size(); ++i) {
        const Vec3& start = points[i];
        const Vec3& end = points[i + 1];
        if (i == 0)
            parts.before.push_back({start});
        bool on;
        if (equal(start, end, tol)) {
            on = equal(start, point, tol);
        } else {
            const Seg seg{placed(start), placed(end)};
            if (moderate && out_of_reach(point, seg, tol)) {
                on = false;
            } else {
                Fault fault = Fault::None;
                const std::optional<bool> r = point_on_segment(point, seg, tol, fault);
                fail_on(fault);
                on = !r || *r;
            }
        }
        if (on) {
            const bool at_start = equal(point, start, tol);
            const bool at_end = equal(point, end, tol);
            if (at_start && at_end)
                continue;
            if (!(at_end || at_start)) {
                parts.before.push_back({point, true});
                parts.after.push_back({point, true});
                found = true;
            } else if (at_start && !at_end) {
                parts.after.push_back({point, true});
                found = true;
            }
        }
        (found ? parts.after : parts.before).push_back({end});
    }
    return parts;
}

Points concatenate(const Points& first, const Points& second, Tol tol) {
    if (!first.empty() && !second.empty() && !equal(first.back(), second.front(), tol))
        fail(Failure::Kind::Value);
    if (first.empty())
        return second;
    Points out = first;
    if (second.size() > 1)
        out.insert(out.end(), second.begin() + 1, second.end());
    return out;
}

std::vector<Points> find_overlaps(const Points& self, const Points& other, Tol tol) {
    const std::vector<Seg> theirs = segments(other, tol);
    std::vector<Points> overlaps;
    if (theirs.empty())
        return overlaps;
    // Vertical segments overlap when their x values are close, so the x ranges searched are
    // widened by more than any closeness test of them allows.
    double largest = 0.0;
    for (const Vec3& p : self)
        largest = std::max(largest, std::fabs(p.x));
    for (const Seg& s : theirs)
        largest = std::max({largest, std::fabs(s.s.x), std::fabs(s.e.x)});
    const double margin = 2.0 * std::max(tol.atol, default_rtol * largest);
    const XIndex index(theirs);
    double their_low = theirs[0].s.x, their_high = theirs[0].s.x;
    for (const Seg& s : theirs)
        for (double x : {s.s.x, s.e.x}) {
            their_low = std::min(their_low, x);
            their_high = std::max(their_high, x);
        }

    using Pair = std::pair<Vec3, Vec3>;
    std::vector<Pair> chain;
    auto close_chain = [&] {
        Points points{chain.front().first};
        for (const Pair& pair : chain)
            points.push_back(pair.second);
        overlaps.push_back(std::move(points));
        chain.clear();
    };
    std::vector<size_t> candidates;
    std::vector<Pair> local;
    std::vector<double> keys;
    for (size_t k = 0; k + 1 < self.size(); ++k) {
        const Vec3& own_start = self[k];
        if (equal(own_start, self[k + 1], tol))
            continue;
        const Seg own{placed(own_start), placed(self[k + 1])};
        index.query(low(own.s.x, own.e.x) - margin, high(own.s.x, own.e.x) + margin, candidates);
        local.clear();
        for (size_t j : candidates) {
            const std::optional<Overlap> o = line_overlap(own, theirs[j], false, tol);
            if (!o)
                continue;
            const Vec3 first{o->x1, o->y1, 0.0}, second{o->x2, o->y2, 0.0};
            if (equal(first, second, tol))
                local.push_back({first, first});
            else
                local.push_back({placed(first), placed(second)});
        }
        if (local.empty())
            continue;
        keys.clear();
        for (const Pair& pair : local)
            keys.push_back(squared_distance(own_start, pair.second));
        // Every stretch, also one on the same segment, continues the chain only where the
        // previous one ends: an overlap is a stretch that both polylines share.
        for (size_t i : stable_order(keys)) {
            if (!chain.empty() && !equal(local[i].first, chain.back().second, tol))
                close_chain();
            chain.push_back(local[i]);
        }
    }
    if (!chain.empty())
        close_chain();
    return overlaps;
}

Points combine(const Points& self, const Points& other, Tol tol) {
    const std::vector<Points> overlaps = find_overlaps(self, other, tol);
    if (overlaps.size() != 1) {
        if (self.empty() || other.empty() || equal(self.back(), other.front(), tol))
            return concatenate(self, other, tol);
        if (equal(self.back(), other.back(), tol))
            return concatenate(self, reversed(other), tol);
        if (equal(self.front(), other.back(), tol))
            return concatenate(other, self, tol);
        if (equal(self.front(), other.front(), tol))
            return concatenate(reversed(other), self, tol);
        fail(Failure::Kind::Value);
    }
    const Points overlap = placed(overlaps[0]);
    const Vec3& first = overlap.front();
    const Vec3& last = overlap.back();
    Points combined;
    auto append = [&](const Points& part) { combined = concatenate(placed(combined), part, tol); };
    auto before = [&](const Points& of, const Vec3& at) {
        return placed(split(of, at, tol).before);
    };
    auto after = [&](const Points& of, const Vec3& at) { return placed(split(of, at, tol).after); };
    auto eq = [&](const Vec3& a, const Vec3& b) { return equal(a, b, tol); };
    if (eq(last, self.back()) && !eq(first, self.front())) {
        append(before(self, first));
        append(overlap);
        if (eq(first, other.front()))
            append(after(other, last));
        else if (eq(first, other.back()))
            append(after(reversed(other), last));
        else
            fail(Failure::Kind::Value);
    } else if (eq(first, self.front()) && !eq(last, self.back())) {
        if (eq(last, other.back()))
            append(before(other, first));
        else if (eq(last, other.front()))
            append(before(reversed(other), first));
        else
            fail(Failure::Kind::Value);
        append(overlap);
        append(after(self, last));
    } else if ((eq(first, other.front()) && eq(last, other.back())) ||
               (eq(first, other.back()) && eq(last, other.front()))) {
        append(before(self, first));
        append(overlap);
        append(after(self, last));
    } else if (eq(first, self.front()) && eq(last, self.back())) {
        const std::vector<Points> along_other = find_overlaps(other, overlap, tol);
        if (along_other.empty())
            fail(Failure::Kind::Other);
        const Points found = placed(along_other[0]);
        bool same = found.size() == overlap.size();
        for (size_t i = 0; same && i < found.size(); ++i)
            same = eq(found[i], overlap[i]);
        const Points base = same ? other : reversed(other);
        append(before(base, first));
        append(overlap);
        append(after(base, last));
    } else {
        fail(Failure::Kind::Value);
    }
    return combined;
}

Points crossings_with_x(const Points& points, double x, Tol tol, bool first_only) {
    const Seg x_line = vertical_at(x, tol);
    Points out;
    auto add = [&](const Vec3& p) {
        if (out.empty() || !equal(p, out.back(), tol))
            out.push_back(p);
    };
    Vec3 found[2];
    for (size_t k = 0; k + 1 < points.size() && !(first_only && !out.empty()); ++k)
        for (int i = 0, n = crossing_on(points[k], points[k + 1], x, x_line, tol, found); i < n;
             ++i)
            add(found[i]);
    return out;
}

Points crossings(const Points& self, const Points& other, Tol tol) {
    const std::vector<Seg> mine = segments(self, tol);
    const std::vector<Seg> theirs = segments(other, tol);
    Points out;
    if (mine.empty() || theirs.empty())
        return out;
    // Segments whose x-y boxes do not meet have no crossing; only the others are computed.
    const XIndex index(theirs);
    std::vector<size_t> candidates;
    Points local;
    std::vector<double> keys;
    for (const Seg& line : mine) {
        index.query(low(line.s.x, line.e.x), high(line.s.x, line.e.x), candidates);
        const double y_lo = low(line.s.y, line.e.y), y_hi = high(line.s.y, line.e.y);
        local.clear();
        for (size_t j : candidates) {
            const Seg& seg = theirs[j];
            if (high(seg.s.y, seg.e.y) < y_lo || low(seg.s.y, seg.e.y) > y_hi)
                continue;
            Fault fault = Fault::None;
            const std::optional<Vec2> p = bounded_lines(line, seg, true, tol, fault);
            fail_on(fault);
            if (!p)
                continue;
            const Vec3 crossing{p->x, p->y, 0.0};
            if ((out.empty() || !equal(crossing, out.back(), tol)) &&
                (local.empty() || !equal(crossing, local.back(), tol)))
                local.push_back(crossing);
        }
        if (local.empty())
            continue;
        keys.clear();
        for (const Vec3& p : local)
            keys.push_back(squared_distance(line.s, p));
        for (size_t i : stable_order(keys))
            out.push_back(local[i]);
    }
    return out;
}

Items polyline_between(const Points& points, const Vec3& start, const Vec3& end, bool inclusive,
                       Tol tol) {
    if (!point_on_polyline(points, start, tol) || !point_on_polyline(points, end, tol))
        fail(Failure::Kind::Value);
    const Points after_start = placed(split(points, start, tol).after);
    Items between;
    try {
        between = split(after_start, end, tol).before;
    } catch (const Failure& failure) {
        if (failure.kind == Failure::Kind::Value)
            return {};
        throw;
    }
    if (inclusive)
        return between;
    const Points inner = placed(between);
    if (inner.size() < 3)
        return {};
    return items_of(Points(inner.begin() + 1, inner.end() - 1));
}

namespace {

double largest_x(const Points& points, double largest = 0.0) {
    for (const Vec3& p : points)
        largest = std::max(largest, std::fabs(p.x));
    return largest;
}

// The x extents of the segments between consecutive points, degenerate ones included.
OrderTree segment_tree(const Points& points) {
    const size_t n = points.empty() ? 0 : points.size() - 1;
    std::vector<double> lo(n), hi(n);
    for (size_t k = 0; k < n; ++k) {
        lo[k] = low(points[k].x, points[k + 1].x);
        hi[k] = high(points[k].x, points[k + 1].x);
    }
    return OrderTree(lo, hi);
}

// The heights of a profile at given x: the first crossing of crossings_with_x, found among the
// segments whose x range, widened by more than any margin of its test, holds x.
class Heights {
  public:
    Heights(const Points& points, double largest, Tol tol)
        : points_(points), tol_(tol), tree_(segment_tree(points)) {
        const double margin = 2.0 * std::max((tol.rtol + default_rtol) * largest, tol.atol);
        reach_ = margin * 1.000001 + largest * 1e-12;
    }

    // The first crossing at x, or false when there is none.
    bool at(double x, Vec3& crossing) const {
        const Seg x_line = vertical_at(x, tol_);
        Vec3 found[2];
        return tree_.search(x - reach_, x + reach_, [&](size_t k) {
            if (crossing_on(points_[k], points_[k + 1], x, x_line, tol_, found) == 0)
                return false;
            crossing = found[0];
            return true;
        });
    }

  private:
    const Points& points_;
    Tol tol_;
    OrderTree tree_;
    double reach_ = 0.0;
};

} // namespace

bool second_is_envelope(const Points& p1, const Points& p2, bool lowest, Tol tol) {
    // Short profiles are scanned; longer ones searched through an index of their segments.
    constexpr size_t scanned = 16;
    const double largest = largest_x(p2, largest_x(p1));
    auto height = [&](const Points& other, std::optional<Heights>& index, double x) {
        if (other.size() <= scanned) {
            const Points at = crossings_with_x(other, x, tol, true);
            if (at.empty())
                fail(Failure::Kind::Other);
            return at.front().y;
        }
        if (!index)
            index.emplace(other, largest, tol);
        Vec3 crossing;
        if (!index->at(x, crossing))
            fail(Failure::Kind::Other);
        return crossing.y;
    };
    std::optional<Heights> index_1, index_2;
    // The answer at the first vertex of `one` whose height differs from that of `other`.
    auto decide = [&](const Points& one, const Points& other, std::optional<Heights>& index,
                      bool& second) {
        for (const Vec3& point : one) {
            const double y = height(other, index, point.x);
            if (close(point.y, y, default_rtol, tol.atol))
                continue;
            const bool below = point.y<y, above = point.y> y;
            if (lowest ? below : above) {
                second = &one == &p2;
                return true;
            }
            if (lowest ? above : below) {
                second = &one == &p1;
                return true;
            }
        }
        return false;
    };
    bool second = false;
    if (decide(p1, p2, index_2, second) || decide(p2, p1, index_1, second))
        return second;
    return false;
}

bool ascending_x(const Points& points) {
    for (size_t i = 1; i < points.size(); ++i) {
        const double v = points[i].x, previous = points[i - 1].x;
        if (!close(v, previous, default_rtol, 0.0) && v < previous)
            return false;
    }
    return true;
}

namespace {

bool moderate(const Vec3& p) {
    constexpr double large = 1e100;
    return std::fabs(p.x) <= large && std::fabs(p.y) <= large && std::fabs(p.z) <= large;
}

// The stretch of a cut profile between two section ends, found on the few segments that either
// end may lie on. polyline_between reads a segment only to ask whether an end lies on it (or, for
// coinciding ends, equals it), so on the points from the segment before the first such segment to
// the one after the last it gives what it gives on the whole profile.
class Cut {
  public:
    Cut(const Points& points, double largest, Tol tol) : points_(points), tol_(tol) {
        // An end lies on a segment when it equals one of its ends, or when its direction from
        // the start matches the segment's within the tolerances and it is nearer than the end:
        // then it lies within the segment's x range widened by the tolerances times its length.
        const double equal_reach = std::max(tol.rtol * largest, tol.atol);
        const double slant = (tol.rtol + tol.atol) * 1.01;
        const size_t n = points.empty() ? 0 : points.size() - 1;
        std::vector<double> lo(n), hi(n);
        for (size_t k = 0; k < n; ++k) {
            const Vec3& s = points[k];
            const Vec3& e = points[k + 1];
            const double extent =
                std::fabs(e.x - s.x) + std::fabs(e.y - s.y) + std::fabs(e.z - s.z);
            const double reach = 2.0 * (equal_reach + extent * slant) + 1e-12 * (largest + extent);
            lo[k] = low(s.x, e.x) - reach;
            hi[k] = high(s.x, e.x) + reach;
        }
        tree_.assign(lo, hi);
    }

    // placed(polyline_between(points, start, end, true, tol)).
    Points between(const Vec3& start, const Vec3& end) const {
        size_t first = points_.size(), last = 0;
        auto note = [&](const Vec3& p) {
            bool any = false;
            tree_.search(p.x, p.x, [&](size_t k) {
                first = std::min(first, k);
                last = std::max(last, k);
                any = true;
                return false;
            });
            return any;
        };
        if (!note(start) || !note(end))
            fail(Failure::Kind::Value);
        const size_t from = first > 0 ? first - 1 : 0;
        const size_t to = std::min(last + 2, points_.size() - 1);
        const Points window(points_.begin() + static_cast<std::ptrdiff_t>(from),
                            points_.begin() + static_cast<std::ptrdiff_t>(to) + 1);
        return placed(polyline_between(window, start, end, true, tol_));
    }

  private:
    const Points& points_;
    Tol tol_;
    OrderTree tree_;
};

// The envelope built so far, with its segments' x extents, and combine() of it with each piece.
// A piece that shares no single stretch with the envelope and starts (or ends) where the
// envelope ends is appended; any other piece is left to combine() over the whole envelope.
class Combined {
  public:
    Combined(double largest, Tol tol) : tol_(tol) {
        // Segments that overlap lie apart in x by no more than the closeness of vertical ones.
        reach_ =
            4.0 * (std::max(tol.rtol, default_rtol) * largest + tol.atol) * 1.01 + 1e-12 * largest;
    }

    void add(const Points& piece) {
        if (overlaps(piece) != 1) {
            if (stored_.empty()) {
                stored_ = piece;
                index();
                return;
            }
            if (piece.empty() || equal(stored_.back(), piece.front(), tol_)) {
                append(piece);
                return;
            }
            if (equal(stored_.back(), piece.back(), tol_)) {
                append(reversed(piece));
                return;
            }
        }
        stored_ = combine(stored_, piece, tol_);
        index();
    }

    Points take() { return std::move(stored_); }

  private:
    void index() { tree_ = segment_tree(stored_); }

    void append(const Points& piece) {
        for (size_t i = 1; i < piece.size(); ++i) {
            const Vec3& previous = stored_.back();
            tree_.push(low(previous.x, piece[i].x), high(previous.x, piece[i].x));
            stored_.push_back(piece[i]);
        }
    }

    // The number of overlaps find_overlaps(stored, piece) finds: the segments of the envelope
    // whose x extent meets the piece's are paired, in order, with the piece's segments whose x
    // extent meets theirs, and the stretches chained as find_overlaps chains them.
    size_t overlaps(const Points& piece) const {
        const std::vector<Seg> theirs = segments(piece, tol_);
        if (theirs.empty() || stored_.size() < 2)
            return 0;
        std::vector<double> lo(theirs.size()), hi(theirs.size());
        double their_low = std::numeric_limits<double>::infinity(), their_high = -their_low;
        for (size_t j = 0; j < theirs.size(); ++j) {
            lo[j] = low(theirs[j].s.x, theirs[j].e.x);
            hi[j] = high(theirs[j].s.x, theirs[j].e.x);
            their_low = std::min(their_low, lo[j]);
            their_high = std::max(their_high, hi[j]);
        }
        const OrderTree their_tree(lo, hi);
        using Pair = std::pair<Vec3, Vec3>;
        size_t count = 0;
        bool open = false;
        Vec3 chain_end{};
        std::vector<Pair> local;
        std::vector<double> keys;
        tree_.search(their_low - reach_, their_high + reach_, [&](size_t k) {
            const Vec3& own_start = stored_[k];
            if (equal(own_start, stored_[k + 1], tol_))
                return false;
            const Seg own{placed(own_start), placed(stored_[k + 1])};
            local.clear();
            their_tree.search(
                low(own.s.x, own.e.x) - reach_, high(own.s.x, own.e.x) + reach_, [&](size_t j) {
                    const std::optional<Overlap> o = line_overlap(own, theirs[j], false, tol_);
                    if (!o)
                        return false;
                    const Vec3 first{o->x1, o->y1, 0.0}, second{o->x2, o->y2, 0.0};
                    if (equal(first, second, tol_))
                        local.push_back({first, first});
                    else
                        local.push_back({placed(first), placed(second)});
                    return false;
                });
            if (local.empty())
                return false;
            keys.clear();
            for (const Pair& pair : local)
                keys.push_back(squared_distance(own_start, pair.second));
            for (size_t i : stable_order(keys)) {
                if (open && !equal(local[i].first, chain_end, tol_))
                    ++count;
                open = true;
                chain_end = local[i].second;
            }
            return false;
        });
        return count + (open ? 1 : 0);
    }

    Tol tol_;
    double reach_ = 0.0;
    Points stored_;
    OrderTree tree_;
};

// profile_envelope's sections, each piece cut from the whole profile and combined with the whole
// envelope: the steps as they read, for inputs outside the range the sweep's reaches hold for.
void envelope_steps(const Points& cut_1, const Points& cut_2, const Points& ends_1,
                    const Points& ends_2, bool lowest, Tol tol, Envelope& result) {
    for (size_t k = 0; k + 1 < ends_1.size(); ++k) {
        const bool has_1 = !equal(ends_1[k], ends_1[k + 1], tol);
        Points part_1, part_2;
        if (has_1)
            part_1 = placed(polyline_between(cut_1, ends_1[k], ends_1[k + 1], true, tol));
        const bool has_2 = !equal(ends_2[k], ends_2[k + 1], tol);
        if (has_2)
            part_2 = placed(polyline_between(cut_2, ends_2[k], ends_2[k + 1], true, tol));
        if (!has_1 || !has_2)
            continue;
        const bool second = second_is_envelope(part_1, part_2, lowest, tol);
        result.stored = combine(placed(result.stored), second ? part_2 : part_1, tol);
        result.combined = true;
    }
}

} // namespace

Envelope profile_envelope(const Points& profile_1, const Points& profile_2, bool lowest, Tol tol) {
    if (!ascending_x(profile_1) || !ascending_x(profile_2))
        fail(Failure::Kind::Value);
    Envelope result;
    if (profile_1.empty() || profile_2.empty()) {
        result.empty_input = true;
        return result;
    }
    const double x_min = high(x_extreme(profile_1, true), x_extreme(profile_2, true));
    const double x_max = low(x_extreme(profile_1, false), x_extreme(profile_2, false));
    auto end_at = [&](const Points& profile, double x, bool last) {
        const Points at = crossings_with_x(profile, x, tol);
        if (at.empty())
            fail(Failure::Kind::Other);
        return last ? at.back() : at.front();
    };
    const Vec3 p1_start = end_at(profile_1, x_min, true), p1_end = end_at(profile_1, x_max, false);
    const Vec3 p2_start = end_at(profile_2, x_min, true), p2_end = end_at(profile_2, x_max, false);
    const Points cut_1 = placed(polyline_between(profile_1, p1_start, p1_end, true, tol));
    const Points cut_2 = placed(polyline_between(profile_2, p2_start, p2_end, true, tol));
    const Points intersections = crossings(cut_1, cut_2, tol);
    auto section_ends = [&](const Vec3& start, const Vec3& end) {
        Points ends{start};
        ends.insert(ends.end(), intersections.begin(), intersections.end());
        ends.push_back(end);
        return ends;
    };
    const Points ends_1 = section_ends(p1_start, p1_end);
    const Points ends_2 = section_ends(p2_start, p2_end);

    // The sweep's reaches hold for moderate coordinates and tolerances.
    const bool sweep = tol.atol >= 1e-100 && tol.atol <= 1e-2 && tol.rtol >= 0.0 &&
                       tol.rtol <= 1e-2 && std::all_of(cut_1.begin(), cut_1.end(), moderate) &&
                       std::all_of(cut_2.begin(), cut_2.end(), moderate) &&
                       std::all_of(ends_1.begin(), ends_1.end(), moderate) &&
                       std::all_of(ends_2.begin(), ends_2.end(), moderate);
    if (!sweep) {
        envelope_steps(cut_1, cut_2, ends_1, ends_2, lowest, tol, result);
        return result;
    }
    const double largest = largest_x(ends_2, largest_x(ends_1, largest_x(cut_2, largest_x(cut_1))));
    const Cut on_1(cut_1, largest, tol), on_2(cut_2, largest, tol);
    Combined combined(largest, tol);
    for (size_t k = 0; k + 1 < ends_1.size(); ++k) {
        const bool has_1 = !equal(ends_1[k], ends_1[k + 1], tol);
        Points part_1, part_2;
        if (has_1)
            part_1 = on_1.between(ends_1[k], ends_1[k + 1]);
        const bool has_2 = !equal(ends_2[k], ends_2[k + 1], tol);
        if (has_2)
            part_2 = on_2.between(ends_2[k], ends_2[k + 1]);
        if (!has_1 || !has_2)
            continue;
        const bool second = second_is_envelope(part_1, part_2, lowest, tol);
        combined.add(second ? part_2 : part_1);
        result.combined = true;
    }
    result.stored = combined.take();
    return result;
}

} // namespace tarnel::geometry::kernels
