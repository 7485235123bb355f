// The engine's checks of values against bounds, lengths and members, each given its row.
#include "binding/record_compiled.h"

#include "binding/services.h"

#include <algorithm>
#include <iterator>
#include <stdexcept>

namespace tarnel::binding::record {

namespace {

// Whether `v == w` is `v is w` for every w that also compares as object does: no code runs.
bool compares_as_object(nb::handle v) {
    return Py_TYPE(v.ptr())->tp_richcompare == PyBaseObject_Type.tp_richcompare;
}

// The source's members named by the row: read again unless the source is the class they were
// last read from, unchanged since.
const std::vector<nb::object>& member_values(Call& c, const CheckRow& row) {
    const auto& step = static_cast<const engine::CompiledStep&>(row);
    nb::object source = source_value(c, row);
    if (PyType_Check(source.ptr()) &&
        step.member_stamp.holds(reinterpret_cast<PyTypeObject*>(source.ptr())))
        return step.member_values;
    std::vector<nb::object> values;
    for (const nb::object& member : row.members)
        values.push_back(checked(PyObject_GetAttr(source.ptr(), member.ptr())));
    step.members_plain = std::all_of(values.begin(), values.end(), compares_as_object);
    step.member_values = std::move(values);
    step.member_stamp.clear();
    if (PyType_Check(source.ptr()))
        step.member_stamp.take(reinterpret_cast<PyTypeObject*>(source.ptr()));
    return step.member_values;
}

// Whether `v` == one of the members, held apart from the cache: a comparison may run code that
// reads the members again.
[[gnu::noinline]] bool equals_one(const std::vector<nb::object>& cached, nb::handle v) {
    const size_t n = cached.size();
    nb::object small[8];
    std::vector<nb::object> large;
    nb::object* held = small;
    if (n > std::size(small)) {
        large.assign(cached.begin(), cached.end());
        held = large.data();
    } else {
        std::copy(cached.begin(), cached.end(), small);
    }
    for (size_t i = 0; i < n; ++i)
        if (eq(v, held[i]))
            return true;
    return false;
}

// Whether `v` is the source or, with members, one of the source's members (identity or ==).
bool matches(Call& c, const CheckRow& row, nb::handle v) {
    if (row.members.empty())
        return eq(v, source_value(c, row));
    const std::vector<nb::object>& cached = member_values(c, row);
    if (static_cast<const engine::CompiledStep&>(row).members_plain && compares_as_object(v))
        return std::any_of(cached.begin(), cached.end(),
                           [&](const nb::object& m) { return m.ptr() == v.ptr(); });
    return equals_one(cached, v);
}

const nb::object& constant(const CheckRow& row, size_t i) {
    if (row.constants.size() <= i)
        throw std::logic_error("a record check row lacks a constant");
    return row.constants[i];
}

void check_range(Call& c, const CheckRow& row, nb::handle v) {
    const nb::object &low = constant(row, 0), &high = constant(row, 1);
    double x, lo, hi;
    const bool within =
        exact_double(v.ptr(), x) && exact_double(low.ptr(), lo) && exact_double(high.ptr(), hi)
            ? lo <= x && x <= hi
            : compare(low, v, Py_LE) && compare(v, high, Py_LE);
    if (!within)
        refuse_with(c, row, v);
}

} // namespace

void required_when(Call& c, const CheckRow& row) {
    nb::handle first = row.param(c, 0);
    nb::object stand_in =
        row.has_other && first.is_none() ? other_value(c, row) : nb::borrow(first);
    if (matches(c, row, stand_in) && row.param(c, 1).is_none())
        refuse_with(c, row, first);
}

void in_range(Call& c, const CheckRow& row) {
    check_range(c, row, row.param(c, 0));
}

void in_range_when_set(Call& c, const CheckRow& row) {
    nb::handle v = row.param(c, 0);
    if (!v.is_none())
        check_range(c, row, v);
}

void in_range_when_member(Call& c, const CheckRow& row) {
    if (matches(c, row, row.param(c, 1)))
        check_range(c, row, row.param(c, 0));
}

void at_most_length(Call& c, const CheckRow& row) {
    const Py_ssize_t n = length(row.param(c, 0));
    nb::object count = checked(PyLong_FromSsize_t(n));
    if (compare(count, constant(row, 0), Py_GT))
        refuse_with(c, row, count);
}

void forbidden_member(Call& c, const CheckRow& row) {
    nb::handle v = row.param(c, 0);
    if (matches(c, row, v))
        refuse_with(c, row, v);
}

void ordered_pair(Call& c, const CheckRow& row) {
    nb::object a = nb::borrow(row.param(c, 0)), b = nb::borrow(row.param(c, 1));
    if (!row.constants.empty())
        a = checked(PyNumber_TrueDivide(a.ptr(), row.constants[0].ptr()));
    if (row.constants.size() > 1)
        b = checked(PyNumber_Multiply(b.ptr(), row.constants[1].ptr()));
    if (compare(a, b, Py_GE))
        refuse_with(c, row, str_passing(to_text(a) + " >= " + to_text(b)));
}

} // namespace tarnel::binding::record
