// The `with` statement in C++.
#pragma once

#include "binding/function.h"

namespace tarnel::binding {

// The `with` statement: enters a context manager and leaves it once, passing the pending
// exception (if any) to __exit__ as a `with` block does.
class With {
  public:
    explicit With(nb::handle manager);
    ~With();
    With(const With&) = delete;
    With& operator=(const With&) = delete;

    nb::handle value() const { return value_; }
    // Leaves the context after success.
    void exit();
    // Leaves the context with `error` as the exception that ended the block; true when the
    // manager suppresses it.
    bool exit(nb::python_error& error);

  private:
    nb::object exit_;
    nb::object value_;
};

// Runs body(value) inside `with manager as value:` and returns what the body returns (None
// when the manager suppresses the body's exception).
template <typename F> nb::object with_context(nb::handle manager, F&& body) {
    With context(manager);
    nb::object result;
    try {
        result = body(context.value());
    } catch (nb::python_error& e) {
        if (!context.exit(e))
            throw;
        return nb::none();
    }
    context.exit();
    return result;
}

} // namespace tarnel::binding
