// Lazy iterators written in C++ that behave like generators: nothing runs before the first
// item is requested, and close() (or the end, a failure, or release) closes them once.
#pragma once

#include "binding/function.h"

#include <memory>

namespace tarnel::binding {

class IteratorState {
  public:
    virtual ~IteratorState() = default;
    // The next item, or an invalid object when exhausted.
    virtual nb::object next() = 0;
    // Releases what the iterator holds; called once, at the end, on failure or on close().
    virtual void close() {}
};

nb::object make_iterator(std::unique_ptr<IteratorState> state);

} // namespace tarnel::binding
