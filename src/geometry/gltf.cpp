// _GLTF: the export of transformable objects as one binary glTF scene, through trimesh.
#include "geometry.h"

namespace tarnel::geometry {

namespace {

Name Scene{"Scene"}, base_frame{"base_frame"}, uuid4{"uuid4"}, hex{"hex"}, geometry{"geometry"},
    graph{"graph"}, update{"update"}, from_edgelist{"from_edgelist"}, to_edgelist{"to_edgelist"},
    frame_to{"frame_to"}, matrix{"matrix"}, metadata{"metadata"}, add_geometry{"add_geometry"},
    node_name{"node_name"}, geom_name{"geom_name"}, transform{"transform"}, name_kw{"name"},
    exchange{"exchange"}, gltf{"gltf"}, export_glb{"export_glb"}, disabled{"disabled"},
    open_binary{"open_binary"}, write{"write"}, func{"__func__"};

// The node label travels as node metadata, which trimesh writes as the glTF node's extras.
nb::object add_geometry_to_scene(Call& c) {
    auto [scene, geom, name, matrix_value] = c.args<4>();
    nb::object scene_cls = getattr(c.global(names::trimesh), Scene);
    nb::object result;
    if (is_instance(geom, scene_cls)) {
        call_method(getattr(scene, geometry), update, {getattr(geom, geometry)});
        nb::object sub_graph = getattr(geom, graph);
        nb::object scene_graph = getattr(scene, graph);
        call_method(scene_graph, from_edgelist, {call_method(sub_graph, to_edgelist, {})});
        result = getattr(sub_graph, base_frame);
        call_kw(getattr(scene_graph, update), {},
                {{frame_to, result}, {matrix, matrix_value}, {metadata, node_extras(name)}});
    } else {
        result = fresh_name(c);
        call_kw(getattr(scene, add_geometry), {geom},
                {{node_name, result},
                 {geom_name, result},
                 {transform, matrix_value},
                 {metadata, node_extras(name)}});
    }
    if (!result.is_none() && !PyUnicode_CheckExact(result.ptr()))
        raise_format(PyExc_TypeError, "Expected %.16s, got %.200s", "str",
                     Py_TYPE(result.ptr())->tp_name);
    return result;
}

nb::object to_gltf(Call& c) {
    auto [cls, objects] = c.args<2>();
    nb::object logger = c.global(names::trimesh_logger);
    nb::object previous = getattr(logger, disabled);
    setattr(logger, disabled, nb::bool_(true));
    nb::object file;
    try {
        nb::object scene = new_scene(c);
        const Py_ssize_t n = PyTuple_GET_SIZE(objects.ptr());
        for (Py_ssize_t i = 0; i < n; ++i)
            add_to_scene(cls, scene, PyTuple_GET_ITEM(objects.ptr(), i));
        file = call(c.global(names::File), {});
        nb::object exporter =
            getattr(getattr(getattr(c.global(names::trimesh), exchange), gltf), export_glb);
        nb::object data = call(exporter, {scene});
        with_context(call_method(file, open_binary, {}),
                     [&](nb::handle stream) { return call_method(stream, write, {data}); });
    } catch (...) {
        // The logger gets its state back whatever failed; the export's error is what propagates.
        if (PyObject_SetAttr(logger.ptr(), disabled.ptr(), previous.ptr()) < 0)
            PyErr_Clear();
        throw;
    }
    setattr(logger, disabled, previous);
    return file;
}

} // namespace

nb::object fresh_name(Call& c) {
    return getattr(call_method(c.global(names::uuid), uuid4, {}), hex);
}

nb::object node_extras(nb::handle name) {
    nb::dict extras;
    extras["tarnel-name"] = name;
    return extras;
}

nb::object new_scene(Call& c, nb::handle metadata_value) {
    nb::object scene_cls = getattr(c.global(names::trimesh), Scene);
    if (metadata_value.is_valid())
        return call_kw(scene_cls, {}, {{base_frame, fresh_name(c)}, {metadata, metadata_value}});
    return call_kw(scene_cls, {}, {{base_frame, fresh_name(c)}});
}

void add_to_scene(nb::handle gltf_cls, nb::handle scene, nb::handle obj) {
    nb::object geom = call_method(obj, names::to_trimesh, {});
    nb::object matrix_value = getattr(obj, names::transformation);
    nb::object name = getattr(obj, names::name);
    call_kw(getattr(gltf_cls, names::add_geometry_to_scene), {scene, geom},
            {{transform, matrix_value}, {name_kw, name}});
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
    m.state().keep(Own::gltf_add_geometry,
                   getattr(get_item(cls.ns(), names::add_geometry_to_scene), func));
    cls.finish_and_bind();
}

bool adds_scenes_as_own(Call& c, nb::handle gltf) {
    nb::object current = find_attr(gltf, names::add_geometry_to_scene);
    return current.is_valid() && current.ptr() == c.state().object(Own::gltf_add_geometry);
}

} // namespace tarnel::geometry
