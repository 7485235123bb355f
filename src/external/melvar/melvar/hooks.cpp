// The rim node of a circular plane, worked out with the geometry module's Vector (looked up when
// the method runs, so its arithmetic is the one the vertex gets) and registered through
// self.create_node; dropped again when the plane itself is refused. And what an edge argument
// refers to.
#include "planes.h"

namespace tarnel::melvar_model::names {
inline Name Vector{"Vector"}, cross{"cross"}, normalize{"normalize"}, x{"x"}, y{"y"}, z{"z"},
    create_node{"create_node"}, _nodes{"_nodes"};
} // namespace tarnel::melvar_model::names

namespace tarnel::melvar_model::rows {

namespace {

constexpr size_t center_at = param_index(create_circular_plane.params, "center_node");
constexpr size_t diameter_at = param_index(create_circular_plane.params, "diameter");
constexpr size_t axis_at = param_index(create_circular_plane.params, "axis");

nb::object small_int(long value) {
    return checked(PyLong_FromLong(value));
}

nb::object vector_of(nb::handle vector, long x, long y, long z) {
    return call(vector, {small_int(x), small_int(y), small_int(z)});
}

// center.<axis> + offset.<axis> for x, y and z.
void offset(nb::handle center, nb::handle by, nb::object* out) {
    Name* axes[] = {&names::x, &names::y, &names::z};
    for (int i = 0; i < 3; ++i)
        out[i] = add(getattr(center, *axes[i]), getattr(by, *axes[i]));
}

} // namespace

nb::object circular_plane_vertex(Call& c) {
    nb::handle center = c[center_at], axis = c[axis_at];
    nb::object vector = c.global(names::Vector);
    nb::object a;
    if (axis.is_none())
        a = vector_of(vector, 0, 0, 1);
    else if (PyTuple_Check(axis.ptr()))
        a = call_star(vector, axis);
    else
        a = nb::borrow(axis);
    nb::object d = call_method(a, names::cross, {vector_of(vector, 1, 0, 0)});
    if (truth(rich_compare(d, vector_of(vector, 0, 0, 0), Py_EQ)))
        d = vector_of(vector, 0, 1, 0);
    nb::object r =
        multiply(call_method(d, names::normalize), make_float(float_value(c[diameter_at]) * 0.5));
    nb::object axis_point[3], vertex[3];
    offset(center, a, axis_point);
    offset(center, r, vertex);
    nb::object name = getattr(center, names::name);
    if (!name.is_none())
        name = add(name, make_str("_vertex"));
    nb::object node =
        call_method(c.self(), names::create_node, {name, vertex[0], vertex[1], vertex[2]});
    nb::object point =
        checked(PyTuple_Pack(3, axis_point[0].ptr(), axis_point[1].ptr(), axis_point[2].ptr()));
    return checked(PyTuple_Pack(2, node.ptr(), point.ptr()));
}

nb::object edge_reference(nb::handle edge, bool& internal) {
    internal = !PyTuple_Check(edge.ptr());
    return internal ? nb::borrow(edge) : item(edge, 0);
}

void circular_plane_drop_vertex(Call& c, nb::handle prepared) {
    nb::handle node = PyTuple_GET_ITEM(prepared.ptr(), 0);
    nb::object nodes = find_attr(c.self(), names::_nodes);
    if (!nodes.is_valid() || !PyList_Check(nodes.ptr()))
        return;
    Py_ssize_t last = PyList_GET_SIZE(nodes.ptr()) - 1;
    if (last >= 0 && PyList_GET_ITEM(nodes.ptr(), last) == node.ptr())
        checked_status(PyList_SetSlice(nodes.ptr(), last, last + 1, nullptr));
}

} // namespace tarnel::melvar_model::rows
