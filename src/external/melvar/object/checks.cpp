// The object model's constructor checks: refused combinations of arguments, each a function
// given its row (object.h lists what each reads).
#include "object.h"

namespace tarnel::melvar_object::names {
inline Name corner_nodes{"corner_nodes"}, internal_nodes{"internal_nodes"};
} // namespace tarnel::melvar_object::names

namespace tarnel::melvar_object::check {

namespace {

// Whether `v` equals the source or, with members, one of the source's members.
bool matches(Call& c, const CheckRow& row, nb::handle v) {
    // The source is worked out once, before any member is read. A row without members compares `v`
    // with the source itself. Otherwise the members are fetched one after another and the search
    // stops at the first match, so attributes after that are not read.
    nb::object source = source_value(c, row);
    if (row.members.empty())
        return eq(v, source);
    for (const nb::object& member : row.members)
        if (eq(v, checked(PyObject_GetAttr(source.ptr(), member.ptr()))))
            return true;
    return false;
}

// The number of an (plane, number) edge against the plane's corner nodes, when `edge` is a
// tuple.
void edge(Call& c, const CheckRow& row, bool skip_without_corners) {
    nb::handle edge = row.param(c, 0);
    if (!PyTuple_Check(edge.ptr()))
        return;
    nb::object plane = item(edge, 0), number = item(edge, 1);
    const Py_ssize_t n = length(getattr(plane, names::corner_nodes));
    // With no corner nodes the range test below becomes 0 < number <= 0, which no number meets.
    // This early return is what lets such a plane through.
    if (skip_without_corners && n == 0)
        return;
    nb::object count = checked(PyLong_FromSsize_t(n)), zero = checked(PyLong_FromLong(0));
    // Edge numbers count from 1: with 4 corner nodes 1 to 4 pass, while 0 and 5 are refused with
    // the count 4 as the reported value.
    if (!(compare(zero, number, Py_LT) && compare(number, count, Py_LE)))
        refuse_with(c, row, count);
}

} // namespace

void member_when_set(Call& c, const CheckRow& row) {
    nb::handle first = row.param(c, 0);
    // None stands for an argument that was not given and passes unchecked.
    if (!first.is_none() && !matches(c, row, first))
        refuse_with(c, row, first);
}

void edge_number(Call& c, const CheckRow& row) {
    edge(c, row, false);
}

void edge_number_with_corners(Call& c, const CheckRow& row) {
    edge(c, row, true);
}

void positions_when_absolute(Call& c, const CheckRow& row) {
    nb::handle first = row.param(c, 0);
    // A position counts as missing when it is None, so 0.0 is accepted. One missing position of
    // the two is enough to refuse.
    if (eq(first, source_value(c, row)) && (row.param(c, 1).is_none() || row.param(c, 2).is_none()))
        refuse_with(c, row, first);
}

void node_of_plane(Call& c, const CheckRow& row) {
    nb::handle plane = row.param(c, 0);
    nb::object nodes =
        add(getattr(plane, names::corner_nodes), getattr(plane, names::internal_nodes));
    // Parameter 0 is the plane, so the nodes start at 1 and the index passed to the refusal is
    // also the node's ordinal: 1 for the first node.
    for (size_t i = 1; i < row.params.size(); ++i)
        if (!contains(nodes, row.param(c, i)))
            refuse_with(c, row, checked(PyLong_FromSize_t(i)));
}

void at_least_when_set(Call& c, const CheckRow& row) {
    nb::handle first = row.param(c, 0);
    // The comparison is strict, so a value equal to the source passes.
    if (!first.is_none() && compare(first, source_value(c, row), Py_LT))
        refuse_with(c, row, first);
}

void required_when_above(Call& c, const CheckRow& row) {
    nb::handle first = row.param(c, 0);
    if (!first.is_none() && compare(first, source_value(c, row), Py_GT) &&
        row.param(c, 1).is_none())
        refuse_with(c, row, first);
}

void all_false(Call& c, const CheckRow& row) {
    // One truthy parameter is enough to pass. None and an empty list both count as false.
    for (size_t i = 0; i < row.params.size(); ++i)
        if (truth(row.param(c, i)))
            return;
    refuse_with(c, row, row.param(c, 0));
}

void in_when_truthy(Call& c, const CheckRow& row) {
    nb::handle first = row.param(c, 0);
    // A falsy value such as None or an empty string skips the membership test.
    if (truth(first) && !contains(source_value(c, row), first))
        refuse_with(c, row, first);
}

void fewer_than(Call& c, const CheckRow& row) {
    nb::handle first = row.param(c, 0);
    // None counts as length 0. Against a source of 3, None and a list of 2 are refused and a list
    // of 3 passes.
    nb::object n = checked(PyLong_FromSsize_t(first.is_none() ? 0 : length(first)));
    if (compare(n, source_value(c, row), Py_LT))
        refuse_with(c, row, first);
}

void equal_when(Call& c, const CheckRow& row) {
    nb::handle first = row.param(c, 0);
    // The second parameter is compared only when the first equals the source, and None there is a
    // mismatch like any other value.
    if (eq(first, source_value(c, row)) && !eq(row.param(c, 1), other_value(c, row)))
        refuse_with(c, row, first);
}

void not_empty(Call& c, const CheckRow& row) {
    for (size_t i = 0; i < row.params.size(); ++i)
        if (length(row.param(c, i)) == 0)
            refuse_with(c, row, row.param(c, i));
}

void unique(Call& c, const CheckRow& row) {
    for (size_t i = 0; i < row.params.size(); ++i) {
        nb::handle v = row.param(c, i);
        const Py_ssize_t n = length(v); // measured first, as len(v) != len(set(v)) does
        // The set drops duplicates: [a, a] has length 2 but a set of 1, so it is refused. The
        // items must be hashable for the set to be built.
        if (n != length(checked(PySet_New(v.ptr()))))
            refuse_with(c, row, v);
    }
}

} // namespace tarnel::melvar_object::check
