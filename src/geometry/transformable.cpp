// TransformableObject, the placement protocol of every placeable object, and Group.
#include "geometry.h"

#include "arrays.h"

namespace tarnel::geometry {

namespace {

// Keeps the placement of an object as a 4 x 4 matrix and changes it by multiplying new matrices on
// from the left, so that steps take effect in the order of the calls. The four operations differ
// in the matrix function they look up; place does the shared work and returns the object, which
// lets calls be chained. Group adds a list of children to a matrix of its own. A constructor must
// set the first matrix, directly or through super, before an operation reads it.
// bind_transformable has to run before bind_group, which takes its base class from the globals.
nb::object init(Call& c) {
    auto [self] = c.args<1>();
    init_transformable(c, self);
    return nb::none();
}

// self._transformation = M @ self._transformation, assigned only once both steps succeeded.
nb::object place(nb::handle self, nb::handle matrix) {
    // The object is changed in place, and the new matrix goes on the left so that it acts after
    // the current one. Shifted by (1, 0, 0) and then turned a quarter about z, an object's origin
    // ends at (0, 1, 0); in the other order it would end at (1, 0, 0).
    nb::object current = getattr(self, names::transformation);
    setattr(self, names::transformation,
            checked(PyNumber_MatrixMultiply(matrix.ptr(), current.ptr())));
    return nb::borrow(self);
}

nb::object translate(Call& c) {
    auto [self, translation_vector] = c.args<2>();
    return place(self, call(lookup(c, Own::translation_matrix), {translation_vector}));
}
// Direction and point are in the outer coordinates, not the object's own, because the matrix acts
// on the object as already placed. A point that was not given is passed on as None.
nb::object rotate(Call& c) {
    auto [self, angle, direction, point] = c.args<4>();
    return place(self, call(lookup(c, Own::rotation_matrix), {angle, direction, point}));
}
nb::object mirror(Call& c) {
    auto [self, point, normal] = c.args<3>();
    return place(self, call(lookup(c, Own::reflection_matrix), {point, normal}));
}
// Earlier shifts are scaled too: an object moved by (1, 0, 0) and then scaled by (2, 2, 2) has its
// origin at (2, 0, 0).
nb::object scale(Call& c) {
    auto [self, scaling_vector] = c.args<2>();
    return place(self, call(lookup(c, Own::scaling_matrix), {scaling_vector}));
}

// Group --------------------------------------------------------------------------------------

nb::object group_init(Call& c) {
    auto [self, objects] = c.args<2>();
    // Sets the group's own matrix; the children keep theirs.
    call(super_attr(c.state().object(Own::Group), self, names::init), {});
    setattr(self, names::children, to_list(objects));
    return nb::none();
}

nb::object group_add(Call& c) {
    auto [self, objects] = c.args<2>();
    nb::object children = getattr(self, names::children);
    // Only a list or tuple is spread out. Anything else, another Group or a generator included,
    // becomes a single child.
    if (PyList_Check(objects.ptr()) || PyTuple_Check(objects.ptr()))
        call_method(children, names::extend_name, {objects});
    else
        call_method(children, names::append_name, {objects});
    return nb::none();
}

nb::object group_children(Call& c) {
    auto [self] = c.args<1>();
    return getattr(self, names::children);
}

nb::object group_duplicate(Call& c) {
    auto [self] = c.args<1>();
    nb::object group = lookup(c, Own::Group);
    nb::list copies;
    // A nested group copies itself through its own method, so the copying goes down level by
    // level. Other children are the same objects in both groups, and moving one shows in both. A
    // Torus counts as a Group here.
    for (nb::handle child : getattr(self, names::children))
        copies.append(is_instance(child, group) ? call_method(child, names::duplicate, {})
                                                : nb::borrow(child));
    // Calls Group rather than the type of self, so duplicating a subclass without its own
    // duplicate method gives a plain Group.
    nb::object duplicate = call(group, {copies});
    // Both groups hold the same matrix object at first. They part at the next operation, since
    // place assigns a new product and does not write into the old matrix.
    setattr(duplicate, names::transformation, getattr(self, names::transformation));
    return duplicate;
}

nb::object group_name(Call&) {
    return make_str("group");
}

nb::object group_to_trimesh(Call& c) {
    auto [self] = c.args<1>();
    nb::object scene = new_scene(c);
    nb::object gltf = c.global(names::GLTF);
    // Children are added one by one, and the group's own matrix is not read here.
    for (nb::handle child : getattr(self, names::children))
        add_to_scene(gltf, scene, child);
    return scene;
}

} // namespace

void init_transformable(Call& c, nb::handle self) {
    nb::object matrix;
    // While the module still holds its own translation_matrix, the matrix is computed directly; a
    // replaced function is called instead, so that its result is used. A shift by (0, 0, 0) is the
    // 4 x 4 identity, which leaves the object where it is.
    if (c.state().holds({Own::translation_matrix})) {
        const double zero[3] = {0.0, 0.0, 0.0};
        double m[16];
        kernels::translation(zero, m);
        matrix = arrays::matrix(m, 4, 4);
    } else {
        matrix = call(lookup(c, Own::translation_matrix),
                      {nb::make_tuple(nb::int_(0), nb::int_(0), nb::int_(0))});
    }
    setattr(self, names::transformation, matrix);
}

// Compares by identity the __init__ now in the class's own dictionary with the one kept at binding
// time. A patched or deleted one gives false.
bool transformable_init_is_own(Call& c) {
    const ModuleState& state = c.state();
    auto* cls = reinterpret_cast<PyTypeObject*>(state.object(Own::TransformableObject));
    PyObject* f = PyDict_GetItemWithError(cls->tp_dict, names::init.ptr());
    return f && f == state.object(Own::transformable_init);
}

void init_base(Call& c, nb::handle self, Own cls) {
    nb::handle own = c.state().object(cls);
    // The short path needs the exact class and an unpatched base constructor. A subclass instance
    // goes through super, because its chain may hold another constructor in between.
    if (type_of(self).is(own) && transformable_init_is_own(c))
        init_transformable(c, self);
    else
        call(super_attr(own, self, names::init), {});
}

void bind_transformable(Module& m) {
    ClassBuilder cls(m, "TransformableObject", {m.globals()["ABC"]});
    const Ann self_ann = Ann::text_ref("TransformableObject");
    const Ann vector_like = Ann::expr("Union[Vector, Tuple[float, float, float]]");
    const Ann point_like = Ann::expr("Union['Point', Tuple[float, float, float]]");
    cls.method({"__init__", init, {self_()}, Ann::returns_none()})
        .method({"translate",
                 translate,
                 {self_(), arg("translation_vector", vector_like)},
                 self_ann,
                 "Translate an object along a translation vector.\n\n"
                 ":param translation_vector: Vector along which translation is to be performed.\n"})
        .method({"rotate",
                 rotate,
                 {self_(), arg("angle", Ann::float_()), arg("direction", vector_like),
                  arg("point", point_like).def_none()},
                 self_ann,
                 "Rotate an object along an axis (direction) by an angle. Direction will follow "
                 "right hand rule.\n\n"
                 ":param angle: Angle of desired rotation in radians.\n"
                 ":param direction: Vector along which rotation is to be performed.\n"
                 ":param point: Point through which the rotation vector runs.\n"})
        .method({"mirror",
                 mirror,
                 {self_(), arg("point", point_like), arg("normal", vector_like)},
                 self_ann,
                 "Mirror an object on a plane defined by a point and normal vector.\n\n"
                 ":param point: Point within the mirror plane.\n"
                 ":param normal: Normal vector of the mirror plane.\n"})
        .method({"scale",
                 scale,
                 {self_(), arg("scaling_vector", vector_like)},
                 self_ann,
                 "Scale an object along a scaling vector.\n\n"
                 ":param scaling_vector: Vector along which scaling is to be performed.\n"})
        .abstract_property({"_name", abstract_body, {self_()}, Ann::str()})
        .abstract_method({"_to_trimesh", abstract_body, {self_()}, trimesh_geometry()});
    // Must follow the registration of __init__ above, since it reads the function out of the class
    // namespace. transformable_init_is_own compares against this object.
    m.state().keep(Own::transformable_init, get_item(cls.ns(), names::init));
    finish(cls, Own::TransformableObject);
}

void bind_group(Module& m) {
    ClassBuilder cls(m, "Group", {m.globals()["TransformableObject"]});
    // Group supplies both members that its base declares abstract, _name and _to_trimesh, and so
    // can be instantiated.
    cls.method({"__init__",
                group_init,
                {self_(), arg("objects", Ann::expr("Sequence[TransformableObject]"))},
                Ann::unannotated(),
                "A transformable group of transformable objects.\n\n"
                ":param objects: the objects that are part of the group.\n"})
        .method({"add",
                 group_add,
                 {self_(), arg("objects", Ann::expr("Union[list, tuple, TransformableObject]"))},
                 Ann::returns_none(),
                 "Adds one object, or the objects of a list or tuple, to the group.\n"})
        .property({"children",
                   group_children,
                   {self_()},
                   Ann::expr("List[TransformableObject]"),
                   "The group's own list of children (not a copy)."})
        .method({"duplicate",
                 group_duplicate,
                 {self_()},
                 Ann::text_ref("Group"),
                 "A new Group with the same placement; nested groups are duplicated, other "
                 "children are shared.\n"})
        .property({"_name", group_name, {self_()}, Ann::str()})
        .method({"_to_trimesh", group_to_trimesh, {self_()}, trimesh_geometry()});
    finish(cls, Own::Group);
}

} // namespace tarnel::geometry
