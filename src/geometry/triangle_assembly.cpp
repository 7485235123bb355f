// TriangleAssembly: an indexed triangle mesh from a list of Triangles with one material, and the
// module's two mesh helpers.
//
// The vertex collection runs on doubles when the assembly is an instance of the module's own
// class holding a list of the module's own Triangles of the module's own Points (holding floats)
// and the tolerances are plain floats; otherwise it goes through the objects' own members and
// equality, as the definition reads.
#include "geometry.h"

#include "assembly_kernels.h"

namespace tarnel::geometry {

namespace {

// Turns one index triple into a list of Python ints. With f = {4, 5, 6}, reverse gives [6, 5, 4],
// which flips the winding and so, by the right-hand rule, the side the surface faces.
nb::list face(const std::array<int, 3>& f, bool reverse) {
    nb::list out;
    for (int j = 0; j < 3; ++j)
        out.append(nb::int_(f[static_cast<size_t>(reverse ? 2 - j : j)]));
    return out;
}

// The corners of the triangles as doubles, three per triangle.
bool read_corners(Call& c, nb::handle self, std::vector<Vec3>& corners, size_t& count) {
    // The type must match exactly. A subclass may redefine what is read below, so it returns false
    // here and takes the object path.
    if (!type_of(self).is(c.state().object(Own::TriangleAssembly)) ||
        !c.state().holds({Own::Point}))
        return false;
    // This local reference keeps the sequence alive while the loop uses items borrowed from it.
    nb::object triangles = getattr(self, names::triangles_name);
    PyObject* seq = triangles.ptr();
    if (!PyList_CheckExact(seq) && !PyTuple_CheckExact(seq))
        return false;
    count = static_cast<size_t>(PySequence_Fast_GET_SIZE(seq));
    // Sized up front so that corner j of triangle t sits at 3 * t + j; corner 1 of triangle 2 is
    // at index 7. A false return further down leaves the vector partly filled, so callers may use
    // corners and count only after a true result.
    corners.resize(3 * count);
    nb::handle own_triangle = c.state().object(Own::Triangle);
    for (size_t t = 0; t < count; ++t) {
        nb::handle triangle = PySequence_Fast_GET_ITEM(seq, static_cast<Py_ssize_t>(t));
        if (!type_of(triangle).is(own_triangle))
            return false;
        nb::object profile = getattr(triangle, names::profile_name);
        if (!PyList_CheckExact(profile.ptr()) || PyList_GET_SIZE(profile.ptr()) != 3)
            return false;
        for (Py_ssize_t j = 0; j < 3; ++j)
            if (!read_point(c, PyList_GET_ITEM(profile.ptr(), j),
                            corners[3 * t + static_cast<size_t>(j)]))
                return false;
    }
    return true;
}

// The triangles are stored as given, without checking their elements; a wrong element shows up
// only when the vertices are collected.
nb::object init(Call& c) {
    auto [self, triangles, material, skip] = c.args<4>();
    setattr(self, names::triangles_name, triangles);
    // The choice is by truth value, not by a test for None, so a material object that evaluates as
    // false is also replaced by the default one.
    setattr(self, names::material,
            truth(material) ? nb::borrow(material)
                            : call(lookup(c, Own::Material), {make_str("default-material")}));
    setattr(self, names::skip_check, skip);
    init_base(c, self, Own::TriangleAssembly);
    return nb::none();
}

// Slots are scanned before a triangle's own points are stored, and the last equal slot wins.
nb::object get_vertices_and_faces(Call& c) {
    // Returns the vertex rows and the faces that index them. The double path and the object path
    // must agree on numbering, because the input alone decides which one runs.
    auto [self] = c.args<1>();
    std::vector<Vec3> corners;
    size_t count = 0;
    Tol tol;
    if (read_corners(c, self, corners, count) && fast_tolerances(c, tol))
        return mesh_lists(corners, count, truth(getattr(self, names::skip_check)), tol, false);
    // The object path starts afresh from the attribute and uses nothing that a failed read_corners
    // left behind.
    nb::object triangles = getattr(self, names::triangles_name);
    std::vector<nb::object> slots;
    // The reservation covers the largest case, in which no two corners are shared. It also means
    // that the triangles need a length here, not just iteration.
    slots.reserve(3 * static_cast<size_t>(length(triangles)));
    const bool skip = truth(getattr(self, names::skip_check));
    nb::list faces;
    nb::object iterator = iterate(triangles);
    while (nb::object triangle = next_item(iterator)) {
        nb::object p[3];
        unpack(getattr(triangle, names::profile_name), p, 3);
        // -1 marks a corner with no slot yet. When the duplicate check is skipped all three stay
        // -1, so each corner gets a slot of its own.
        std::array<int, 3> f = {-1, -1, -1};
        if (!skip)
            for (size_t k = 0; k < slots.size(); ++k) {
                // A slot is given to one corner at most, the first that equals it. Take two
                // triangles (A, A, B) with A and B unequal: the first fills slots 0, 1 and 2. For
                // the second, slots 0 and 1 both match p[0], leaving f[0] = 1, slot 2 gives f[2] =
                // 2, and p[1] gets the new slot 3, so the face is [1, 3, 2].
                const int slot = static_cast<int>(k);
                if (truth(rich_compare(slots[k], p[0], Py_EQ)))
                    f[0] = slot;
                else if (truth(rich_compare(slots[k], p[1], Py_EQ)))
                    f[1] = slot;
                else if (truth(rich_compare(slots[k], p[2], Py_EQ)))
                    f[2] = slot;
            }
        for (size_t j = 0; j < 3; ++j)
            if (f[j] < 0) {
                // The index is taken before the push, so it names the entry about to be added.
                // Adding only after the scan means that corners of one triangle are never compared
                // with each other.
                f[j] = static_cast<int>(slots.size());
                slots.push_back(p[j]);
            }
        faces.append(face(f, false));
    }
    nb::list vertices;
    for (const nb::object& point : slots) {
        nb::list row;
        // Converting through PyNumber_Float makes an integer coordinate such as 1 come out as 1.0,
        // and a value that cannot be converted raises through checked.
        for (Name* axis : {&names::x, &names::y, &names::z})
            row.append(checked(PyNumber_Float(getattr(point, *axis).ptr())));
        vertices.append(row);
    }
    return nb::make_tuple(vertices, faces);
}

// The lists are fetched by a method call on the object, not by calling get_vertices_and_faces
// directly, so a subclass that overrides the method decides what is meshed.
nb::object to_trimesh(Call& c) {
    auto [self] = c.args<1>();
    return mesh_of(c, self, call_method(self, names::assembly_lists_name));
}

// Builds a temporary assembly to reuse its collection rules. The skip flag is passed as false, so
// equal points share one vertex row.
nb::object get_vertices_faces(Call& c) {
    auto [triangles] = c.args<1>();
    nb::object assembly = call_kw(lookup(c, Own::TriangleAssembly), {triangles},
                                  {{names::skip_keyword, nb::bool_(false)}});
    return call_method(assembly, names::assembly_lists_name);
}

// Unlike the vertex collection, the first equal entry wins.
nb::object add_point(Call& c) {
    // Returns the list together with the index of the point in it. With entries [A, B], adding A
    // gives index 0 and adding a new C gives index 2.
    auto [unique_points, point] = c.args<2>();
    nb::object points = to_list(unique_points);
    // Taken before the append, so the old length is also the index of the new entry.
    const Py_ssize_t count = PyList_GET_SIZE(points.ptr());
    for (Py_ssize_t i = 0; i < count; ++i)
        if (truth(rich_compare(item(points, i), point, Py_EQ)))
            return nb::make_tuple(points, nb::int_(i));
    checked_status(PyList_Append(points.ptr(), point.ptr()));
    return nb::make_tuple(points, nb::int_(count));
}

} // namespace

// Each entry of collected is an index into corners, while the faces index the vertex rows built
// from it. If collected is {0, 1, 2, 4}, row 3 holds corners[4], and a face refers to that corner
// as 3.
nb::object mesh_lists(const std::vector<Vec3>& corners, size_t triangles, bool skip, Tol tol,
                      bool reverse) {
    std::vector<int> collected;
    std::vector<std::array<int, 3>> faces;
    kernels::assemble(corners, triangles, skip, tol, collected, faces);
    // Filled in place: the lists are new and seen by nothing else until they are returned.
    nb::object vertices = checked(PyList_New(static_cast<Py_ssize_t>(collected.size())));
    for (size_t k = 0; k < collected.size(); ++k) {
        const Vec3& p = corners[static_cast<size_t>(collected[k])];
        // PyList_New leaves its slots null. PyList_SET_ITEM takes over the reference it is given,
        // hence the release calls; without them each item would be decremented once too often.
        nb::object row = checked(PyList_New(3));
        const double c[3] = {p.x, p.y, p.z};
        for (Py_ssize_t j = 0; j < 3; ++j)
            PyList_SET_ITEM(row.ptr(), j, make_float(c[j]).release().ptr());
        PyList_SET_ITEM(vertices.ptr(), static_cast<Py_ssize_t>(k), row.release().ptr());
    }
    nb::object face_list = checked(PyList_New(static_cast<Py_ssize_t>(faces.size())));
    for (size_t t = 0; t < faces.size(); ++t) {
        nb::object row = checked(PyList_New(3));
        // Reversal changes only the order within a face; the vertex rows and their numbering stay
        // the same.
        for (size_t j = 0; j < 3; ++j)
            PyList_SET_ITEM(
                row.ptr(), static_cast<Py_ssize_t>(j),
                checked(PyLong_FromLong(faces[t][reverse ? 2 - j : j])).release().ptr());
        PyList_SET_ITEM(face_list.ptr(), static_cast<Py_ssize_t>(t), row.release().ptr());
    }
    return nb::make_tuple(vertices, face_list);
}

// The lists must unpack to vertices first and faces second, the order in which mesh_lists returns
// them.
nb::object mesh_of(Call& c, nb::handle self, nb::handle lists) {
    nb::object parts[2];
    unpack(lists, parts, 2);
    nb::object visual = call_method(getattr(self, names::material), names::to_trimesh);
    // With process off, trimesh does not merge vertices on loading, so duplicates that were kept
    // on purpose survive and the face indices still fit.
    return call_kw(getattr(c.global(names::trimesh), names::trimesh_cls), {},
                   {{names::vertices_kw, parts[0]},
                    {names::faces_kw, parts[1]},
                    {names::visual_name, visual},
                    {names::process_kw, nb::bool_(false)}});
}

// The base class is taken from the module's globals, so TransformableObject has to be there before
// this runs.
void bind_triangle_assembly(Module& m) {
    ClassBuilder assembly(m, "TriangleAssembly", {m.globals()["TransformableObject"]});
    assembly
        .method({"__init__",
                 init,
                 {self_(), arg("triangles", Ann::expr("List[Triangle]")),
                  kwonly("material", Ann::expr("Material")).def_none(),
                  kwonly("skip_duplicate_vertices_check", Ann::bool_()).def(false)},
                 Ann::unannotated(),
                 "The fundamental visualisation geometry, built up from triangles.\n\n"
                 "The right-hand rule on each triangle's circumference determines the "
                 "direction of its surface.\n\n"
                 ":param triangles: the triangles.\n"
                 ":param material: optional material.\n"
                 ":param skip_duplicate_vertices_check: True to keep duplicate vertices when "
                 "the triangles are serialised, which may improve performance.\n"})
        .method({"_get_vertices_and_faces",
                 get_vertices_and_faces,
                 {self_()},
                 Ann::expr("Tuple[List[List[float]], List[List[int]]]"),
                 "The vertices and faces of the triangles."})
        .property(label("assembly"))
        .method({"_to_trimesh", to_trimesh, {self_()}, trimesh_geometry()});
    // This key must be the one that read_corners compares types with and get_vertices_faces looks
    // up.
    finish(assembly, Own::TriangleAssembly);
}

// get_vertices_faces looks up the assembly class when it is called, not when it is registered
// here.
void bind_mesh_helpers(Module& m) {
    m.function({"add_point",
                add_point,
                {arg("unique_points", Ann::expr("List[Point]")), arg("point", Ann::expr("Point"))},
                Ann::expr("Tuple[List[Point], int]"),
                "Adds a point to a list of unique points, only when it is not already in the "
                "list."});
    m.function({"get_vertices_faces",
                get_vertices_faces,
                {posonly("triangles", Ann::expr("List[Triangle]"))},
                Ann::expr("Tuple[list, list]"),
                "The vertices and faces of a list of triangles."});
}

} // namespace tarnel::geometry
