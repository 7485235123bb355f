// The 2D geometry's indexes on exact coordinates: the first position of each point and curve of a
// list by value, and a set of points. Pure C++: the model fills them with the coordinates of its
// own objects and falls back to the list searches for anything else.
#pragma once

#include <cstddef>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace tarnel::sedrona::geometry {

// A point by its coordinates, compared as floats are (0.0 equals -0.0); never NaN.
struct PointKey {
    double x, y;
    bool operator==(const PointKey& o) const { return x == o.x && y == o.y; }
};
// A curve by its two end points, in their stored order.
struct CurveKey {
    PointKey p1, p2;
    bool operator==(const CurveKey& o) const { return p1 == o.p1 && p2 == o.p2; }
};

// A curve list by its curves, in order.
using CurveKeys = std::vector<CurveKey>;

struct KeyHash {
    size_t operator()(const PointKey& k) const;
    size_t operator()(const CurveKey& k) const;
    size_t operator()(const CurveKeys& k) const;
};

// Whether two coordinates can key a point (neither is NaN).
bool keyable(double x, double y);

// The first position at which each key was added.
template <typename Key> class FirstPositions {
  public:
    void reserve(size_t n) { first_.reserve(n); }
    // Adds `key` at `position` unless an earlier position holds it.
    void add(const Key& key, size_t position) { first_.emplace(key, position); }
    std::optional<size_t> find(const Key& key) const {
        auto it = first_.find(key);
        if (it == first_.end())
            return std::nullopt;
        return it->second;
    }
    size_t size() const { return first_.size(); }
    void clear() { first_.clear(); }

  private:
    std::unordered_map<Key, size_t, KeyHash> first_;
};

using PointSet = std::unordered_set<PointKey, KeyHash>;

} // namespace tarnel::sedrona::geometry
