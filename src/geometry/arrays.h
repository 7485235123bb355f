// numpy float arrays made and read through numpy's C interface.
#pragma once

#include "kernels.h"

#include <nanobind/nanobind.h>

namespace tarnel::geometry::arrays {

namespace nb = nanobind;

// Readies numpy's C interface; numpy must have been imported.
void init();

// A new float64 array of `n` items, or of shape (rows, cols), filled from `data` (row-major).
nb::object vector(const double* data, Py_ssize_t n);
nb::object matrix(const double* data, Py_ssize_t rows, Py_ssize_t cols);

// The buffer of a C-contiguous float64 array made by vector() or matrix().
double* data(nb::handle arr);

// The first `n` items of a one-dimensional float64 array that has exactly `n` items, or at least
// `n` when `longer` is true; false for anything else.
bool read_vector(nb::handle obj, double* out, Py_ssize_t n, bool longer);

// Reads a float64 array of shape (4, 4), in any memory layout; false for anything else.
bool read_matrix4(nb::handle obj, double out[16]);

// The points placed by a float64 (4, 4) array, each as np.dot(matrix, (x, y, z, 1))[:3]; false
// when `matrix` is not such an array. Matrix-vector products go through numpy's own product
// (its BLAS kernels fuse and reorder sums by processor), except for a linear part equal to the
// identity, where every order of the sum gives the same result.
bool place(nb::handle matrix, const kernels::Vec3* points, kernels::Vec3* out, int count);

// np.dot(r, p) for a (3, 3) matrix and a vector of three, through numpy's product.
void dot3(const double r[9], const double p[3], double out[3]);

// np.dot(a, b) of two float64 vectors of n items, through numpy's own inner product.
double dot(const double* a, const double* b, int n);

} // namespace tarnel::geometry::arrays
