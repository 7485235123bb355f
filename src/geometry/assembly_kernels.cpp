#include "assembly_kernels.h"

#include <cmath>
#include <cstdint>
#include <unordered_map>

namespace tarnel::geometry::kernels {

namespace {

using Cell = std::array<int64_t, 3>;

// The grid: cells of side `size` per axis. Two close coordinates differ by at most
// max(rtol * max(|a|, |b|), atol) (up to the rounding of the closeness test), which stays
// within `reach` of each other, so every vertex equal to a point lies in a cell between those of
// the point moved by -reach and by +reach on each axis: two cells per axis at most.
struct Grid {
    double size[3], reach[3];

    // False where no grid is exact or useful: a coordinate that is not finite, a side that is
    // zero or not finite, or cell numbers too large for exact integers.
    bool make(const std::vector<Vec3>& points, Tol tol) {
        double largest[3] = {0.0, 0.0, 0.0};
        for (const Vec3& p : points) {
            const double c[3] = {p.x, p.y, p.z};
            for (int a = 0; a < 3; ++a) {
                if (!std::isfinite(c[a]))
                    return false;
                largest[a] = std::fmax(largest[a], std::fabs(c[a]));
            }
        }
        constexpr double most_cells = 0x1p40;
        constexpr double eps = 0x1p-52;
        for (int a = 0; a < 3; ++a) {
            const double bound = std::fmax(tol.rtol * largest[a], tol.atol);
            // The margin covers the rounding of the closeness test and of p -/+ reach.
            reach[a] = bound + bound * 0x1p-20 + 8 * eps * largest[a];
            size[a] = 2 * reach[a];
            if (!(size[a] > 0.0) || !std::isfinite(size[a]) || largest[a] / size[a] > most_cells)
                return false;
        }
        return true;
    }

    int64_t index(double v, int axis) const {
        return static_cast<int64_t>(std::floor(v / size[axis]));
    }
    Cell cell(const Vec3& p) const { return {index(p.x, 0), index(p.y, 1), index(p.z, 2)}; }
};

struct CellHash {
    size_t operator()(const Cell& k) const {
        uint64_t h = static_cast<uint64_t>(k[0]) * 0x9E3779B97F4A7C15ULL;
        h ^= static_cast<uint64_t>(k[1]) * 0xC2B2AE3D27D4EB4FULL + (h << 6) + (h >> 2);
        h ^= static_cast<uint64_t>(k[2]) * 0x165667B19E3779F9ULL + (h << 6) + (h >> 2);
        return static_cast<size_t>(h ^ (h >> 29));
    }
};

// The collected vertices by cell: the latest slot of each cell, and for every slot the one
// before it in its cell, so a cell's slots are walked from the last.
struct Index {
    std::unordered_map<Cell, int, CellHash> latest;
    std::vector<int> previous;

    void add(const Cell& cell, int slot) {
        auto [it, fresh] = latest.try_emplace(cell, slot);
        previous.push_back(fresh ? -1 : it->second);
        it->second = slot;
    }
};

// The slot the scan would give point j of the triangle `p`: the last collected vertex equal to
// it and to none of the triangle's points before it.
int last_match(const Index& index, const Grid& grid, const std::vector<Vec3>& points,
               const std::vector<int>& vertices, const Vec3* p, int j, Tol tol) {
    const double c[3] = {p[j].x, p[j].y, p[j].z};
    int64_t lo[3], hi[3];
    for (int a = 0; a < 3; ++a) {
        lo[a] = grid.index(c[a] - grid.reach[a], a);
        hi[a] = grid.index(c[a] + grid.reach[a], a);
    }
    int found = -1;
    for (int64_t x = lo[0]; x <= hi[0]; ++x)
        for (int64_t y = lo[1]; y <= hi[1]; ++y)
            for (int64_t z = lo[2]; z <= hi[2]; ++z) {
                auto it = index.latest.find({x, y, z});
                if (it == index.latest.end())
                    continue;
                for (int k = it->second; k > found; k = index.previous[static_cast<size_t>(k)]) {
                    const Vec3& v = points[static_cast<size_t>(vertices[static_cast<size_t>(k)])];
                    bool earlier = false;
                    for (int i = 0; i < j && !earlier; ++i)
                        earlier = equal(v, p[i], tol);
                    if (!earlier && equal(v, p[j], tol)) {
                        found = k;
                        break;
                    }
                }
            }
    return found;
}

} // namespace

void assemble_by_scan(const std::vector<Vec3>& points, size_t triangles, bool skip, Tol tol,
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

void assemble(const std::vector<Vec3>& points, size_t triangles, bool skip, Tol tol,
              std::vector<int>& vertices, std::vector<std::array<int, 3>>& faces) {
    Grid grid;
    if (skip || !grid.make(points, tol)) {
        assemble_by_scan(points, triangles, skip, tol, vertices, faces);
        return;
    }
    vertices.clear();
    vertices.reserve(3 * triangles);
    faces.clear();
    faces.reserve(triangles);
    Index index;
    index.latest.reserve(3 * triangles);
    index.previous.reserve(3 * triangles);
    for (size_t t = 0; t < triangles; ++t) {
        const Vec3* p = &points[3 * t];
        std::array<int, 3> face;
        for (int j = 0; j < 3; ++j)
            face[static_cast<size_t>(j)] = last_match(index, grid, points, vertices, p, j, tol);
        // Stored after the scan, so a triangle's points never merge with one another.
        for (size_t j = 0; j < 3; ++j)
            if (face[j] < 0) {
                face[j] = static_cast<int>(vertices.size());
                index.add(grid.cell(p[j]), face[j]);
                vertices.push_back(static_cast<int>(3 * t + j));
            }
        faces.push_back(face);
    }
}

} // namespace tarnel::geometry::kernels
