// _GLTF: the export of transformable objects as one binary glTF scene, through trimesh.
#include "geometry.h"

namespace tarnel::geometry {

namespace {

// The node label travels as node metadata, which trimesh writes as the glTF node's extras.
nb::object add_geometry_to_scene(Call& c) {
    // A trimesh scene is merged into the target by its graph, while other geometry is added as a
    // single node. Either way the name of the node that carries the transform is returned.
    auto [scene, geom, name, matrix_value] = c.args<4>();
    nb::object scene_cls = getattr(c.global(names::trimesh), names::Scene);
    nb::object result;
    if (is_instance(geom, scene_cls)) {
        // Geometries are merged by key, so an entry under a key that the target already holds
        // would be replaced. Plain geometry avoids this by getting a fresh name below.
        call_method(getattr(scene, names::geometry_name), names::update,
                    {getattr(geom, names::geometry_name)});
        nb::object sub_graph = getattr(geom, names::graph);
        nb::object scene_graph = getattr(scene, names::graph);
        // The sub-scene's edges come over first; the update below then hangs its base frame in the
        // target graph. That one edge carries the matrix, so the whole sub-scene moves together
        // and its inner transforms stay as they were.
        call_method(scene_graph, names::from_edgelist,
                    {call_method(sub_graph, names::to_edgelist, {})});
        result = getattr(sub_graph, names::base_frame);
        call_kw(getattr(scene_graph, names::update), {},
                {{names::frame_to, result},
                 {names::matrix, matrix_value},
                 {names::metadata, node_extras(name)}});
    } else {
        // One fresh name serves as both node and geometry key, so two objects with the same label
        // do not collide. The label itself goes into the metadata.
        result = fresh_name(c);
        call_kw(getattr(scene, names::add_geometry), {geom},
                {{names::node_name, result},
                 {names::geom_name, result},
                 {names::transform_kw, matrix_value},
                 {names::metadata, node_extras(name)}});
    }
    // None and exact str pass, while a str subclass is refused. The test comes last, so the scene
    // has already been changed when it raises.
    if (!result.is_none() && !PyUnicode_CheckExact(result.ptr()))
        raise_format(PyExc_TypeError, "Expected %.16s, got %.200s", "str",
                     Py_TYPE(result.ptr())->tp_name);
    return result;
}

nb::object to_gltf(Call& c) {
    auto [cls, objects] = c.args<2>();
    nb::object logger = c.global(names::trimesh_logger);
    // The earlier state is saved rather than assumed to be enabled, so a logger that was disabled
    // before the export stays disabled after it.
    nb::object previous = getattr(logger, names::disabled);
    setattr(logger, names::disabled, nb::bool_(true));
    nb::object file;
    try {
        nb::object scene = new_scene(c);
        const Py_ssize_t n = PyTuple_GET_SIZE(objects.ptr());
        // The tuple keeps its items alive, so borrowed references are enough here. Passing `cls`
        // on lets a subclass's add_geometry_to_scene take effect.
        for (Py_ssize_t i = 0; i < n; ++i)
            add_to_scene(cls, scene, PyTuple_GET_ITEM(objects.ptr(), i));
        file = call(c.global(names::File), {});
        nb::object exporter =
            getattr(getattr(getattr(c.global(names::trimesh), names::exchange), names::gltf),
                    names::export_glb);
        // The bytes are complete before the file is opened, so an exporter error arises before
        // anything is written.
        nb::object data = call(exporter, {scene});
        with_context(call_method(file, names::open_binary, {}),
                     [&](nb::handle stream) { return call_method(stream, names::write, {data}); });
    } catch (...) {
        // The logger gets its state back whatever failed; the export's error is what propagates.
        if (PyObject_SetAttr(logger.ptr(), names::disabled.ptr(), previous.ptr()) < 0)
            PyErr_Clear();
        throw;
    }
    setattr(logger, names::disabled, previous);
    return file;
}

} // namespace

nb::object fresh_name(Call& c) {
    return getattr(call_method(c.global(names::uuid), names::uuid4, {}), names::hex);
}

nb::object node_extras(nb::handle name) {
    nb::dict extras;
    extras["tarnel-name"] = name;
    return extras;
}

nb::object new_scene(Call& c, nb::handle metadata_value) {
    nb::object scene_cls = getattr(c.global(names::trimesh), names::Scene);
    // Without a valid handle the metadata keyword is left out altogether, so trimesh applies its
    // own default. The fresh base frame matters for nesting: two scenes with trimesh's default
    // frame name would share a node once merged.
    if (metadata_value.is_valid())
        return call_kw(scene_cls, {},
                       {{names::base_frame, fresh_name(c)}, {names::metadata, metadata_value}});
    return call_kw(scene_cls, {}, {{names::base_frame, fresh_name(c)}});
}

void add_to_scene(nb::handle gltf_cls, nb::handle scene, nb::handle obj) {
    nb::object geom = call_method(obj, names::to_trimesh, {});
    nb::object matrix_value = getattr(obj, names::transformation);
    nb::object name = getattr(obj, names::name);
    call_kw(getattr(gltf_cls, names::add_geometry_to_scene), {scene, geom},
            {{names::transform_kw, matrix_value}, {names::name_kw, name}});
}

void bind_gltf(Module& m) {
    ClassBuilder cls(m, "_GLTF");
    cls.static_method(
           {"add_geometry_to_scene",
            add_geometry_to_scene,
            {arg("scene", Ann::expr("trimesh.Scene")),
             arg("geometry", Ann::expr("trimesh.parent.Geometry3D")), kwonly("name", Ann::str()),
             kwonly("transform", Ann::expr("np.ndarray")).def_none()},
            Ann::str(),
            "Method to add geometry to an existing scene.\n"})
        .class_method({"to_gltf",
                       to_gltf,
                       {cls_(), star("objects", Ann::text_ref("TransformableObject"))},
                       Ann::expr("File"),
                       "Exports the objects as one binary glTF scene.\n"});
    // This has to precede finish_and_bind, while the class namespace still belongs to the builder.
    // The function inside the staticmethod is kept, since that is what attribute access on the
    // class returns later.
    m.state().keep(Own::gltf_add_geometry,
                   getattr(get_item(cls.ns(), names::add_geometry_to_scene), names::func));
    cls.finish_and_bind();
}

bool adds_scenes_as_own(Call& c, nb::handle gltf) {
    nb::object current = find_attr(gltf, names::add_geometry_to_scene);
    // Identity is the test, so an override or a replaced function gives false, as does a missing
    // attribute.
    return current.is_valid() && current.ptr() == c.state().object(Own::gltf_add_geometry);
}

} // namespace tarnel::geometry
