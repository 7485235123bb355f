/*
 * Moves doubles between C++ buffers and numpy arrays and runs products through numpy. vector and
 * matrix copy data into new arrays, while the read functions check type and shape before walking
 * an existing array by its strides. place joins the two: it reads the matrix to validate it, then
 * multiplies point by point. init has to run first, since the PyArray calls go through the
 * function table it loads.
 */
#include "arrays.h"

#include "binding/call.h"

// Both macros configure the numpy header, so they have to be defined before it is included.
#define NPY_NO_DEPRECATED_API NPY_2_0_API_VERSION
#define PY_ARRAY_UNIQUE_SYMBOL tarnel_geometry_ARRAY_API
#include <numpy/arrayobject.h>

#include <cstring>

namespace tarnel::geometry::arrays {

void init() {
    binding::checked_status(_import_array());
}

namespace {

nb::object make(const double* data, int ndim, npy_intp* dims, npy_intp count) {
    // The new array is uninitialised but C-contiguous, so one memcpy of count doubles fills it.
    nb::object arr = binding::checked(PyArray_SimpleNew(ndim, dims, NPY_DOUBLE));
    std::memcpy(PyArray_DATA(reinterpret_cast<PyArrayObject*>(arr.ptr())), data,
                static_cast<size_t>(count) * sizeof(double));
    return arr;
}

} // namespace

nb::object vector(const double* data, Py_ssize_t n) {
    npy_intp dims[1] = {n};
    return make(data, 1, dims, n);
}

nb::object matrix(const double* data, Py_ssize_t rows, Py_ssize_t cols) {
    npy_intp dims[2] = {rows, cols};
    return make(data, 2, dims, rows * cols);
}

double* data(nb::handle arr) {
    return static_cast<double*>(PyArray_DATA(reinterpret_cast<PyArrayObject*>(arr.ptr())));
}

bool read_vector(nb::handle obj, double* out, Py_ssize_t n, bool longer) {
    if (!PyArray_CheckExact(obj.ptr()))
        return false;
    auto* arr = reinterpret_cast<PyArrayObject*>(obj.ptr());
    // The items are read below by plain pointer access, which needs native byte order and aligned
    // doubles.
    if (PyArray_NDIM(arr) != 1 || PyArray_TYPE(arr) != NPY_DOUBLE || !PyArray_ISNOTSWAPPED(arr) ||
        !PyArray_ISALIGNED(arr))
        return false;
    const npy_intp count = PyArray_DIM(arr, 0);
    if (count < n || (count > n && !longer))
        return false;
    const char* base = static_cast<const char*>(PyArray_DATA(arr));
    const npy_intp stride = PyArray_STRIDE(arr, 0);
    // Strides are in bytes and need not be 8: a view taking every second double has stride 16, so
    // its item 3 lies at byte 48.
    for (Py_ssize_t i = 0; i < n; ++i)
        out[i] = *reinterpret_cast<const double*>(base + i * stride);
    return true;
}

bool read_matrix4(nb::handle obj, double out[16]) {
    // Exact arrays only: a subclass (np.matrix) changes the shape of the products.
    if (!PyArray_CheckExact(obj.ptr()))
        return false;
    auto* arr = reinterpret_cast<PyArrayObject*>(obj.ptr());
    if (PyArray_NDIM(arr) != 2 || PyArray_DIM(arr, 0) != 4 || PyArray_DIM(arr, 1) != 4 ||
        PyArray_TYPE(arr) != NPY_DOUBLE || !PyArray_ISNOTSWAPPED(arr) || !PyArray_ISALIGNED(arr))
        return false;
    const char* base = static_cast<const char*>(PyArray_DATA(arr));
    // Separate strides handle transposed views too. With s0 = 8 and s1 = 32, element (1, 2) is
    // read from byte 72 and stored in out[6].
    const npy_intp s0 = PyArray_STRIDE(arr, 0), s1 = PyArray_STRIDE(arr, 1);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            out[4 * i + j] = *reinterpret_cast<const double*>(base + i * s0 + j * s1);
    return true;
}

namespace {

// matrix . vector through numpy's matrix product, the function behind np.dot.
void product(PyObject* matrix, const double* v, Py_ssize_t n, double* out, Py_ssize_t rows) {
    // The vector is copied into a temporary array and the result is copied out again, so nothing
    // in out depends on either array after the return. rows may be smaller than the length of the
    // result.
    nb::object column = vector(v, n);
    nb::object result = binding::checked(PyArray_MatrixProduct2(matrix, column.ptr(), nullptr));
    auto* arr = reinterpret_cast<PyArrayObject*>(result.ptr());
    const char* base = static_cast<const char*>(PyArray_DATA(arr));
    const npy_intp stride = PyArray_STRIDE(arr, 0);
    for (Py_ssize_t i = 0; i < rows; ++i)
        out[i] = *reinterpret_cast<const double*>(base + i * stride);
}

} // namespace

bool place(nb::handle matrix, const kernels::Vec3* points, kernels::Vec3* out, int count) {
    double m[16];
    if (!read_matrix4(matrix, m))
        return false;
    // Only the 3 by 3 block matters here: the translation in m[3], m[7] and m[11] may be anything.
    const bool linear_identity = m[0] == 1.0 && m[1] == 0.0 && m[2] == 0.0 && m[4] == 0.0 &&
                                 m[5] == 1.0 && m[6] == 0.0 && m[8] == 0.0 && m[9] == 0.0 &&
                                 m[10] == 1.0;
    for (int i = 0; i < count; ++i) {
        if (linear_identity) {
            out[i] = kernels::place(m, points[i]);
            continue;
        }
        // The trailing 1.0 brings in the translation column of the matrix.
        const double column[4] = {points[i].x, points[i].y, points[i].z, 1.0};
        double r[4];
        // The caller's array is passed, not the row-major copy m, so numpy sees its real memory
        // layout. Three of the four result rows are kept.
        product(matrix.ptr(), column, 4, r, 3);
        out[i] = {r[0], r[1], r[2]};
    }
    return true;
}

double dot(const double* a, const double* b, int n) {
    // The function pointer is looked up at the first call and kept for later ones. Its stride
    // arguments are in bytes, hence sizeof(double).
    static PyArray_DotFunc* const inner =
        PyDataType_GetArrFuncs(PyArray_DescrFromType(NPY_DOUBLE))->dotfunc;
    double result;
    inner(const_cast<double*>(a), sizeof(double), const_cast<double*>(b), sizeof(double), &result,
          n, nullptr);
    return result;
}

void dot3(const double r[9], const double p[3], double out[3]) {
    nb::object block = matrix(r, 3, 3);
    product(block.ptr(), p, 3, out, 3);
}

} // namespace tarnel::geometry::arrays
