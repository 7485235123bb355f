// Pattern, LinearPattern and BidirectionalPattern: a base object and translated copies of it.
// On export the base object is converted once and every copy is scene-graph nodes that refer
// to the base's geometry entries with the copy's own placement.
#include "geometry.h"

#include <string>

namespace tarnel::geometry {

namespace {

// The parent constructor receives the base as the sole initial object, which makes it child 0; the
// copies follow in the order of the translations. to_trimesh relies on this when it starts its
// loop at child 1.
nb::object init(Call& c) {
    auto [self, base, translations] = c.args<3>();
    nb::list objects;
    objects.append(base);
    call(super_attr(c.state().object(Own::Pattern), self, names::init), {objects});
    // Set before the loop, because add_base_object_copy reads the base back from self.
    setattr(self, names::base_object, base);
    nb::object vector = lookup(c, Own::Vector);
    nb::object iterator = iterate(translations);
    // Each translation is spread into the arguments of Vector, so [2, 0, 0] becomes Vector(2, 0,
    // 0).
    while (nb::object t = next_item(iterator))
        call_method(self, names::add_copy, {call_star(vector, t)});
    return nb::none();
}

// Copies the base, moves the copy and only then adds it to the pattern. The translation is applied
// to the copy alone, so the base keeps its place and every copy is offset from the base and not
// from the copy before it.
nb::object add_base_object_copy(Call& c) {
    auto [self, translation_vector] = c.args<2>();
    nb::object base = getattr(self, names::base_object);
    // A Group is copied by its own duplicate method; any other object goes through copy.deepcopy.
    nb::object copy = is_instance(base, lookup(c, Own::Group))
                          ? call_method(base, names::duplicate)
                          : call_method(c.global(names::copy), names::deepcopy, {base});
    call_method(copy, names::translate_name, {translation_vector});
    call_method(self, names::add_name, {copy});
    return nb::none();
}

// An iterator over Python's own range, so a count that isn't an integer raises range's TypeError.
// A stop at or below start yields nothing: a LinearPattern with a count of 1 has no copies.
nb::object range_of(Call& c, nb::handle start, nb::handle stop) {
    return iterate(call(c.global(names::range_name), {start, stop}));
}

// The translations spacing * d * i of the copies i = 1 ... number_of_elements - 1.
nb::object linear_init(Call& c) {
    auto [self, base, direction, count, spacing] = c.args<5>();
    nb::list translations;
    nb::object steps = range_of(c, nb::int_(1), count);
    // With direction [1, 0, 0], a count of 3 and spacing 2, the steps 1 and 2 give [2, 0, 0] and
    // [4, 0, 0]; the base is the third element.
    while (nb::object i = next_item(steps)) {
        nb::list t;
        // The direction is iterated afresh for each step, so it has to be a sequence; a one-shot
        // iterator would be used up after the first step.
        nb::object components = iterate(direction);
        while (nb::object d = next_item(components))
            t.append(multiply(multiply(spacing, d), i));
        translations.append(t);
    }
    // Hands over to Pattern's constructor, which makes the copies; this method only works out
    // where they go.
    call(super_attr(c.state().object(Own::LinearPattern), self, names::init), {base, translations});
    return nb::none();
}

// The grid offsets in row order, the base's own place (0, 0) left out; the components pair up
// as zip() pairs the two directions.
nb::object bidirectional_init(Call& c) {
    auto [self, base, direction_1, direction_2, count_1, count_2, spacing_1, spacing_2] =
        c.args<8>();
    nb::list translations;
    nb::object rows = range_of(c, nb::int_(0), count_1);
    while (nb::object i = next_item(rows)) {
        // A new range for each row, since the iterator of the previous row is exhausted.
        nb::object columns = range_of(c, nb::int_(0), count_2);
        while (nb::object j = next_item(columns)) {
            // Counts of 2 and 3 give (0,1), (0,2), (1,0), (1,1) and (1,2): five copies, six
            // elements with the base.
            if (!truth(i) && !truth(j))
                continue;
            nb::list t;
            nb::object first = iterate(direction_1), second = iterate(direction_2);
            // Ends at the shorter direction. For directions [1, 0, 0] and [0, 1, 0] with spacings
            // 10 and 5, the place i = 1, j = 2 gives [10, 10, 0].
            for (;;) {
                nb::object a = next_item(first);
                if (!a.is_valid())
                    break;
                nb::object b = next_item(second);
                if (!b.is_valid())
                    break;
                t.append(
                    add(multiply(multiply(spacing_1, a), i), multiply(multiply(spacing_2, b), j)));
            }
            translations.append(t);
        }
    }
    call(super_attr(c.state().object(Own::BidirectionalPattern), self, names::init),
         {base, translations});
    return nb::none();
}

// The base scene's edges with every node renamed, one new name per node within one copy.
struct Renamed {
    nb::list edges;
    // Left invalid when the base frame occurs in no edge; to_trimesh reports that as an empty
    // group.
    nb::object base_frame;
};

// Edges (w, a) and (a, b) become (n1, n2) and (n2, n3), and base_frame is n1 if the frame is w.
// The table lives for one call, so every copy gets its own set of names and the nodes of two
// copies don't merge in the graph.
Renamed rename(Call& c, nb::handle edges, nb::handle frame) {
    nb::dict table;
    auto renamed = [&](nb::handle node) {
        // Returns a borrowed reference, and null both for a missing key and for a failed lookup,
        // hence the PyErr_Occurred test before a new name is made.
        PyObject* known = PyDict_GetItemWithError(table.ptr(), node.ptr());
        if (known)
            return nb::borrow(known);
        if (PyErr_Occurred())
            throw_pending();
        nb::object name = fresh_name(c);
        set_item(table, node, name);
        return name;
    };
    Renamed out;
    nb::object iterator = iterate(edges);
    while (nb::object edge = next_item(iterator)) {
        nb::object parts[3];
        unpack(edge, parts, 3);
        nb::object parent = renamed(parts[0]);
        nb::object child = renamed(parts[1]);
        // The edge's third part is passed on unchanged, so the copy keeps the base's inner
        // placements and geometry references.
        out.edges.append(nb::make_tuple(parent, child, parts[2]));
    }
    // Looked up without going through renamed, which would invent a name for a frame that has no
    // edges and so hide the empty case.
    PyObject* known = PyDict_GetItemWithError(table.ptr(), frame.ptr());
    if (!known && PyErr_Occurred())
        throw_pending();
    if (known)
        out.base_frame = nb::borrow(known);
    return out;
}

// Converts the base and adds it to the scene once, then gives each further child its placement in
// one of three ways: a single node if the base is one geometry, renamed edges put straight into
// the scene graph if the base is a plain Scene, or a renamed copy of the scene added through the
// exporter in the remaining cases.
nb::object to_trimesh(Call& c) {
    auto [self] = c.args<1>();
    nb::object scene = new_scene(c);
    nb::object base = getattr(self, names::base_object);
    nb::object geometry = call_method(base, names::to_trimesh);
    nb::object gltf = c.global(names::GLTF);
    nb::object base_name = getattr(base, names::name);
    // The returned name is kept because the nodes of the copies refer to the base's geometry by
    // it.
    nb::object base_node = call_kw(
        getattr(gltf, names::add_geometry_to_scene), {scene, geometry},
        {{names::transform_kw, getattr(base, names::transformation)}, {names::name_kw, base_name}});
    nb::object scene_cls = getattr(c.global(names::trimesh), names::Scene);
    const bool is_scene = is_instance(geometry, scene_cls);
    // The shortcut asks for the exact Scene class; a subclass may behave differently when copied
    // or added, so it takes the longer route below.
    const bool merge_edges =
        is_scene && type_of(geometry).is(scene_cls) && adds_scenes_as_own(c, gltf);
    nb::object children = getattr(self, names::children);
    const Py_ssize_t count = length(children);
    nb::object prefix = str_passing(to_text(base_name) + "-");
    // The merge leaves the base scene as it is, so its edges are read once for all copies.
    nb::object base_edges;
    if (merge_edges)
        base_edges = call_method(getattr(geometry, names::graph), names::to_edgelist);
    // Child 0 is the base, already added above. The copies of a base named "beam" are called
    // "beam-1", "beam-2" and so on.
    for (Py_ssize_t k = 1; k < count; ++k) {
        nb::object copy = item(children, k);
        nb::object copy_name = add(prefix, make_str(std::to_string(k)));
        // Of the copy only the transformation is used; its shape is taken to be the base's.
        nb::object matrix = getattr(copy, names::transformation);
        if (is_scene) {
            nb::object base_graph = getattr(geometry, names::graph);
            Renamed r =
                rename(c, merge_edges ? base_edges : call_method(base_graph, names::to_edgelist),
                       getattr(base_graph, names::base_frame));
            if (!r.base_frame.is_valid())
                raise(nb::handle(PyExc_ValueError),
                      "A pattern of an empty group cannot be exported");
            if (merge_edges) {
                // What the merge of a renamed copy of the scene adds: its edges and the link to
                // its base frame; its geometry entries are the base's own already.
                nb::object scene_graph = getattr(scene, names::graph);
                // The edges bring in the nodes of the copy among themselves; the update after it
                // ties their root to the scene with the copy's matrix. Without that link they
                // would hang loose from the scene's base frame.
                call_method(scene_graph, names::from_edgelist, {r.edges});
                call_kw(getattr(scene_graph, names::update), {},
                        {{names::frame_to, r.base_frame},
                         {names::matrix, matrix},
                         {names::metadata, node_extras(copy_name)}});
                continue;
            }
            // Works on a copy of the scene, because clearing the graph of `geometry` itself would
            // leave the next child no edges to rename.
            nb::object copy_scene = call_method(geometry, names::copy);
            nb::object copy_graph = getattr(copy_scene, names::graph);
            call_method(copy_graph, names::clear);
            call_method(copy_graph, names::from_edgelist, {r.edges});
            // The old frame name no longer occurs in the rebuilt graph, so the root has to be
            // named anew before the scene is added.
            setattr(copy_graph, names::base_frame, r.base_frame);
            call_kw(getattr(gltf, names::add_geometry_to_scene), {scene, copy_scene},
                    {{names::transform_kw, matrix}, {names::name_kw, copy_name}});
        } else {
            // One fresh node that points to the base's geometry entry, so the mesh data isn't
            // stored again.
            call_kw(getattr(getattr(scene, names::graph), names::update), {},
                    {{names::frame_to, fresh_name(c)},
                     {names::geometry_name, base_node},
                     {names::matrix, matrix},
                     {names::metadata, node_extras(copy_name)}});
        }
    }
    return scene;
}

} // namespace

void bind_patterns(Module& m) {
    ClassBuilder pattern(m, "Pattern", {m.globals()["Group"]});
    pattern
        .method({"__init__",
                 init,
                 {self_(), arg("base_object", Ann::expr("TransformableObject")),
                  arg("duplicate_translation_list", Ann::expr("List[List[float]]"))},
                 Ann::unannotated(),
                 "A base object and duplicates of it, each translated by one vector.\n\n"
                 ":param base_object: the object to duplicate.\n"
                 ":param duplicate_translation_list: one translation vector per duplicate.\n"})
        .method({"_add_base_object_copy",
                 add_base_object_copy,
                 {self_(), arg("translation_vector", Ann::expr("Vector"))},
                 Ann::returns_none()})
        .property(label("pattern"))
        .method({"_to_trimesh", to_trimesh, {self_()}, trimesh_geometry()});
    // Has to be done before the two classes below, which fetch Pattern from the module's globals
    // as their base.
    finish(pattern, Own::Pattern);

    ClassBuilder linear(m, "LinearPattern", {m.globals()["Pattern"]});
    linear.method({"__init__",
                   linear_init,
                   {self_(), arg("base_object", Ann::expr("TransformableObject")),
                    arg("direction", Ann::expr("List[float]")),
                    arg("number_of_elements", Ann::int_()), arg("spacing", Ann::float_())},
                   Ann::unannotated(),
                   "A linear, evenly spaced pattern along one direction.\n\n"
                   ":param base_object: the object to duplicate.\n"
                   ":param direction: unit vector of the direction.\n"
                   ":param number_of_elements: total number of elements, the base object "
                   "included.\n"
                   ":param spacing: the spacing applied.\n"});
    // linear_init looks its class up under this same key to reach Pattern's constructor, so the
    // two must agree.
    finish(linear, Own::LinearPattern);

    ClassBuilder bidirectional(m, "BidirectionalPattern", {m.globals()["Pattern"]});
    bidirectional.method(
        {"__init__",
         bidirectional_init,
         {self_(), arg("base_object", Ann::expr("TransformableObject")),
          arg("direction_1", Ann::expr("List[float]")),
          arg("direction_2", Ann::expr("List[float]")), arg("number_of_elements_1", Ann::int_()),
          arg("number_of_elements_2", Ann::int_()), arg("spacing_1", Ann::float_()),
          arg("spacing_2", Ann::float_())},
         Ann::unannotated(),
         "A two-dimensional pattern, evenly spaced along two directions.\n\n"
         ":param base_object: the object to duplicate.\n"
         ":param direction_1: unit vector of the first direction.\n"
         ":param direction_2: unit vector of the second direction.\n"
         ":param number_of_elements_1: total number of elements along the first direction.\n"
         ":param number_of_elements_2: total number of elements along the second direction.\n"
         ":param spacing_1: spacing along the first direction.\n"
         ":param spacing_2: spacing along the second direction.\n"});
    finish(bidirectional, Own::BidirectionalPattern);
}

} // namespace tarnel::geometry
