#include "assembly_kernels.h"

#include <cmath>
#include <cstdint>
#include <unordered_map>

namespace tarnel::geometry::kernels {

namespace {

// The grid: cells of side `size` per axis. Two coordinates that are close differ by at most
// max(rtol * max(|a|, |b|), atol), which is at most half a side, so equal points lie in the
// same or in neighbouring cells.
struct Grid {
    double size[3];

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
        for (int a = 0; a < 3; ++a) {
            // Doubled, and enlarged by a margin for the rounding of the closeness test's terms.
            const double reach = std::fmax(tol.rtol * largest[a], tol.atol);
            size[a] = 2.0 * reach * (1.0 + 0x1p-20);
            if (!(size[a] > 0.0) || !std::isfinite(size[a]) || largest[a] / size[a] > most_cells)
                return false;
        }
        return true;
    }

    std::array<int64_t, 3> cell(const Vec3& p) const {
        return {static_cast<int64_t>(std::floor(p.x / size[0])),
                static_cast<int64_t>(std::floor(p.y / size[1])),
                static_cast<int64_t>(std::floor(p.z / size[2]))};
    }
};

struct CellHash {
    size_t operator()(const std::array<int64_t, 3>& k) const {
        uint64_t h = static_cast<uint64_t>(k[0]) * 0x9E3779B97F4A7C15ULL;
        h ^= static_cast<uint64_t>(k[1]) * 0xC2B2AE3D27D4EB4FULL + (h << 6) + (h >> 2);
        h ^= static_cast<uint64_t>(k[2]) * 0x165667B19E3779F9ULL + (h << 6) + (h >> 2);
        return static_cast<size_t>(h ^ (h >> 29));
    }
};

// Collected vertex slots per cell, in slot order.
using Cells = std::unordered_map<std::array<int64_t, 3>, std::vector<int>, CellHash>;

// The slot the scan would give point j of the triangle `p`: the last collected vertex equal to
// it and to none of the triangle's points before it.
int last_match(const Cells& cells, const Grid& grid, const std::vector<Vec3>& points,
               const std::vector<int>& vertices, const Vec3* p, int j, Tol tol) {
    const auto centre = grid.cell(p[j]);
    int found = -1;
    for (int64_t dx = -1; dx <= 1; ++dx)
        for (int64_t dy = -1; dy <= 1; ++dy)
            for (int64_t dz = -1; dz <= 1; ++dz) {
                auto it = cells.find({centre[0] + dx, centre[1] + dy, centre[2] + dz});
                if (it == cells.end())
                    continue;
                // Slots only grow within a cell: the last match there is the first from the end.
                const std::vector<int>& slots = it->second;
                for (auto k = slots.rbegin(); k != slots.rend() && *k > found; ++k) {
                    const Vec3& v = points[static_cast<size_t>(vertices[static_cast<size_t>(*k)])];
                    bool earlier = false;
                    for (int i = 0; i < j && !earlier; ++i)
                        earlier = equal(v, p[i], tol);
                    if (!earlier && equal(v, p[j], tol)) {
                        found = *k;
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
    Cells cells;
    cells.reserve(3 * triangles);
    for (size_t t = 0; t < triangles; ++t) {
        const Vec3* p = &points[3 * t];
        std::array<int, 3> face;
        for (int j = 0; j < 3; ++j)
            face[static_cast<size_t>(j)] = last_match(cells, grid, points, vertices, p, j, tol);
        // Stored after the scan, so a triangle's points never merge with one another.
        for (size_t j = 0; j < 3; ++j)
            if (face[j] < 0) {
                face[j] = static_cast<int>(vertices.size());
                cells[grid.cell(p[j])].push_back(face[j]);
                vertices.push_back(static_cast<int>(3 * t + j));
            }
        faces.push_back(face);
    }
}

} // namespace tarnel::geometry::kernels
