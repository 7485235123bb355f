// The vertex de-duplication of triangle meshes on plain doubles.
#pragma once

#include "kernels.h"

#include <array>
#include <cstddef>
#include <vector>

namespace tarnel::geometry::kernels {

// The vertex and face lists of triangles: vertices as indices into `points`, faces as indices
// into the vertex list. A point equal to collected vertices takes the last of them (a vertex
// equal to the triangle's first point is not tested against its second, nor one equal to its
// second against its third); the points of one triangle are merged only with earlier ones.
// `skip` collects every point.
void assemble(const std::vector<Vec3>& points, size_t triangles, bool skip, Tol tol,
              std::vector<int>& vertices, std::vector<std::array<int, 3>>& faces);

// The same by scanning every collected vertex: the reference, and the route where no grid can
// be exact.
void assemble_by_scan(const std::vector<Vec3>& points, size_t triangles, bool skip, Tol tol,
                      std::vector<int>& vertices, std::vector<std::array<int, 3>>& faces);

} // namespace tarnel::geometry::kernels
