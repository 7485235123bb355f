// The first slot of a hash in an open-addressed table of `mask` + 1 slots (a power of two): the
// hash's bits mixed, so that the runs of consecutive hashes that ints have do not crowd one
// stretch of the table.
#pragma once

#include <Python.h>

#include <cstddef>
#include <cstdint>

namespace tarnel::binding {

inline size_t first_slot(Py_hash_t h, size_t mask) {
    uint64_t x = static_cast<uint64_t>(h);
    x ^= x >> 33;
    x *= 0xff51afd7ed558ccdULL;
    x ^= x >> 33;
    return static_cast<size_t>(x) & mask;
}

} // namespace tarnel::binding
