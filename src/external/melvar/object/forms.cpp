// The wire forms and the property of the module's own: plane edges, given as a (plane, number)
// tuple or as an internal edge, and factors by load case.
#include "object.h"

namespace tarnel::melvar_object {

namespace names {
inline Name _edge{"_edge"}, plane{"plane"}, items{"items"};
} // namespace names

nb::object form::edge(nb::handle edge, const ObjectIds& id_of) {
    if (!PyTuple_Check(edge.ptr()))
        return id_of(edge);
    return nb::make_tuple(id_of(item(edge, 0)), item(edge, 1));
}

nb::object form::id_factors(nb::handle factors, const ObjectIds& id_of) {
    nb::object pairs = checked(PyList_New(0));
    nb::object it = iterate(call_method(factors, names::items));
    for (nb::object entry = next_item(it); entry.is_valid(); entry = next_item(it)) {
        nb::object pair[2];
        unpack(entry, pair, 2);
        nb::object out = nb::make_tuple(id_of(pair[0]), pair[1]);
        checked_status(PyList_Append(pairs.ptr(), out.ptr()));
    }
    return pairs;
}

nb::object form::edge_plane(Call& c) {
    nb::object edge = getattr(c.self(), names::_edge);
    return PyTuple_Check(edge.ptr()) ? item(edge, 0) : getattr(edge, names::plane);
}

} // namespace tarnel::melvar_object
