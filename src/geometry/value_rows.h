// The table rows of the value classes' indexing and iteration (Vector, Point).
#pragma once

#include "binding/record.h"
#include "common.h"

namespace tarnel::geometry {

// Being inline, the row has a single definition however many source files include this header.
inline constexpr record::Member xyz_item_member{.kind = record::Member::Kind::Method,
                                                .name = "__getitem__",
                                                .impl = xyz_item,
                                                .params = {self_(), arg("index", Ann::int_())},
                                                .ret = Ann::float_()};
// With __iter__ present, Python loops over and unpacks the value through xyz_iter; otherwise it
// would fall back on calling __getitem__ with rising indices until IndexError.
inline constexpr record::Member xyz_iter_member{.kind = record::Member::Kind::Method,
                                                .name = "__iter__",
                                                .impl = xyz_iter,
                                                .params = {self_()},
                                                .ret = Ann::expr("Iterator[float]")};

} // namespace tarnel::geometry
