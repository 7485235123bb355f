// numpy float arrays made and read through numpy's C interface.
#pragma once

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

// Reads a float64 array of shape (4, 4), in any memory layout; false for anything else.
bool read_matrix4(nb::handle obj, double out[16]);

} // namespace tarnel::geometry::arrays
