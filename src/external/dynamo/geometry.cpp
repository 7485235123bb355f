// convert_geometry_to_glb: packed Dynamo geometry decoded, grouped and turned into numpy arrays
// here; trimesh builds the scene and writes the glb.
#include "dynamo.h"

#include "binding/collector.h"

#include "codec/base64.h"

// Turns a JSON list of objects with base64-packed triangle, line and point buffers into one glb
// file. convert_geometry_to_glb disables the trimesh logger around convert, which parses the file,
// filters the objects by id if asked, and passes their geometry entries to add_mesh, add_path and
// add_points in turn. These share one Conversion, whose scene collects the geometry until it is
// exported at the end. Buffers are decoded to bytes, read as Vectors or Rgba, and copied into new
// numpy arrays, so init_arrays must have run first.
#define NPY_NO_DEPRECATED_API NPY_2_0_API_VERSION
// Names the numpy function table used by this file. The PyArray_ functions are called through it,
// and it is unset until init_arrays fills it.
#define PY_ARRAY_UNIQUE_SYMBOL tarnel_dynamo_ARRAY_API
#include <numpy/arrayobject.h>

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <map>
#include <vector>

namespace tarnel::dynamo {

namespace {

using Rgba = std::array<uint8_t, 4>;

// Decoded little-endian float32 values, read three at a time as vectors; one or two floats over
// at the end form no vector.
struct Vectors {
    std::string bytes;
    // Twelve bytes make a vector of three floats: 40 bytes hold ten floats and give a size of 3.
    size_t size() const { return bytes.size() / 12; }
    // No bounds are checked: i must be below size() and k below 3. The bytes are copied out with
    // memcpy because a string's data need not be aligned for a float, and swapped on big-endian
    // machines.
    double at(size_t i, size_t k) const {
        uint32_t bits;
        std::memcpy(&bits, bytes.data() + (3 * i + k) * 4, 4);
        if constexpr (std::endian::native == std::endian::big)
            bits = __builtin_bswap32(bits);
        float value;
        std::memcpy(&value, &bits, 4);
        return value;
    }
};

// A new numpy array of `rows` x `cols` items of `type`, and its data.
template <typename T> std::pair<nb::object, T*> new_array(int type, size_t rows, size_t cols) {
    // The items start uninitialised, so the caller must fill rows * cols of them. T must match the
    // numpy type, as the cast is unchecked, and the pointer is valid only while the array object
    // is held.
    npy_intp dims[2] = {npy_intp(rows), npy_intp(cols)};
    nb::object arr = checked(PyArray_SimpleNew(2, dims, type));
    return {arr, static_cast<T*>(PyArray_DATA(reinterpret_cast<PyArrayObject*>(arr.ptr())))};
}

// The vectors as a (n, 3) float64 array.
nb::object vectors(const Vectors& v) {
    auto [arr, out] = new_array<double>(NPY_DOUBLE, v.size(), 3);
    for (size_t i = 0; i < v.size(); ++i)
        for (size_t k = 0; k < 3; ++k)
            out[3 * i + k] = v.at(i, k);
    return arr;
}

// The colours as a (n, 4) uint8 array. No colours stay an empty list, which trimesh refuses for
// its shape as it refuses the empty list of unpacked colours; an empty (0, 4) array would pass.
nb::object colours(const std::vector<Rgba>& v) {
    if (v.empty())
        return nb::list();
    auto [arr, out] = new_array<uint8_t>(NPY_UINT8, v.size(), 4);
    // An Rgba is four adjacent bytes, the same layout as an array row, so one copy moves the whole
    // table.
    std::memcpy(out, v.data(), v.size() * 4);
    return arr;
}

// The state shared by the steps of one run. The two error classes are kept so that bad base64 and
// bad buffer lengths raise the Python errors of those modules. The call is held by reference, so a
// Conversion must not outlive it.
struct Conversion {
    const Call& c;
    nb::object trimesh;
    nb::object scene;
    nb::object binascii_error;
    nb::object struct_error;

    // The member's base64 text decoded as the lenient standard decoder does.
    std::string decoded(nb::handle entry, Name& member) {
        nb::object text = get_item(entry, member);
        std::string_view view;
        if (PyUnicode_Check(text.ptr())) {
            if (!PyUnicode_IS_ASCII(text.ptr()))
                raise(nb::handle(PyExc_ValueError),
                      "string argument should contain only ASCII characters");
            // An ASCII string stores one byte per character, so it can be viewed without encoding.
            // The view borrows from `text`, which stays alive until the method returns.
            view = {static_cast<const char*>(PyUnicode_DATA(text.ptr())),
                    size_t(PyUnicode_GET_LENGTH(text.ptr()))};
        } else if (PyBytes_Check(text.ptr())) {
            view = {PyBytes_AS_STRING(text.ptr()), size_t(PyBytes_GET_SIZE(text.ptr()))};
        } else {
            raise_format(PyExc_TypeError,
                         "argument should be a bytes-like object or ASCII string, not '%.100s'",
                         Py_TYPE(text.ptr())->tp_name);
        }
        std::string out;
        // Four characters give three bytes; the extra 3 makes up for the rounded-down division.
        // Ten characters reserve 2 * 3 + 3 = 9 bytes.
        out.reserve(view.size() / 4 * 3 + 3);
        const codec::Base64Result result =
            codec::base64_decode(view, out, codec::pad_rule_of(base64_padding_ends_input()));
        if (result.status != codec::Base64Status::Ok)
            raise(binascii_error, codec::base64_error_text(result));
        return out;
    }

    void whole_values(const std::string& data) {
        // Floats and colours are both four bytes wide. A length of 10 is refused, while an empty
        // buffer passes and yields no items.
        if (data.size() % 4)
            raise(struct_error, "unpack requires a buffer of 4 bytes");
    }

    Vectors unpack_vertices(std::string data) {
        whole_values(data);
        return {std::move(data)};
    }

    // Little-endian uint32 colours: red in the low byte, so the bytes read red, green, blue,
    // alpha in order.
    std::vector<Rgba> unpack_colours(const std::string& data) {
        whole_values(data);
        std::vector<Rgba> out(data.size() / 4);
        // An empty vector may have a null data pointer, which memcpy must not be given even for
        // zero bytes.
        if (!out.empty())
            std::memcpy(out.data(), data.data(), data.size());
        return out;
    }

    void check_entry(nb::handle entry) {
        if (!PyDict_Check(entry.ptr()))
            raise_format(PyExc_TypeError,
                         "Argument 'mesh_' has incorrect type (expected dict, got %.200s)",
                         Py_TYPE(entry.ptr())->tp_name);
    }

    // Follows the attributes one by one from trimesh: path, entities, Line gives
    // trimesh.path.entities.Line.
    nb::object module(std::initializer_list<Name*> path) {
        nb::object o = trimesh;
        for (Name* name : path)
            o = getattr(o, *name);
        return o;
    }

    void add(nb::handle geometry) { call_method(scene, names::add_geometry, {geometry}); }

    // Splits the triangles by face colour and adds one mesh with its own material for each colour.
    // An entry without vertices returns before its normals and colours are looked up, so these may
    // then be absent.
    void add_mesh(nb::handle entry) {
        const Vectors vertices = unpack_vertices(decoded(entry, names::TriangleVertices));
        if (vertices.size() == 0)
            return;
        const Vectors normals = unpack_vertices(decoded(entry, names::TriangleNormals));
        const std::vector<Rgba> vertex_colours =
            unpack_colours(decoded(entry, names::TriangleVertexColors));
        // Three vertices in a row form a face, with no index buffer: 7 vertices give 2 faces and
        // the last vertex is dropped.
        const size_t faces = vertices.size() / 3;
        if (faces == 0)
            return;
        // vertex_to_face_color's errors: no colours are not of its colour shapes, fewer than the
        // faces index fail at the first missing one.
        if (vertex_colours.empty())
            raise(nb::handle(PyExc_ValueError), "Colors not of appropriate shape!");
        // Two faces need 6 colours. With 5, the first missing index is 5, which equals the size,
        // so the message prints the same number twice.
        if (vertex_colours.size() < 3 * faces)
            raise_format(PyExc_IndexError, "index %zu is out of bounds for axis 0 with size %zu",
                         vertex_colours.size(), vertex_colours.size());
        // Checked before the loops because Vectors::at reads without a bounds check.
        if (normals.size() < 3 * faces)
            raise(nb::handle(PyExc_IndexError), "list index out of range");
        // vertex_to_face_color: the mean of the three corners, truncated to a byte.
        std::map<Rgba, std::vector<uint32_t>> groups;
        // The map is ordered by its colour key, so the order of the meshes depends on the colours
        // and not on which face came first. Within a group the faces keep their input order.
        for (size_t f = 0; f < faces; ++f) {
            Rgba colour;
            for (size_t k = 0; k < 4; ++k) {
                // The bytes are widened before they are added, so the largest sum, 765, does not
                // wrap. Corners of 255, 255 and 254 sum to 764 and give 254.
                const unsigned sum = vertex_colours[3 * f][k] + vertex_colours[3 * f + 1][k] +
                                     vertex_colours[3 * f + 2][k];
                colour[k] = uint8_t(sum / 3);
            }
            groups[colour].push_back(uint32_t(f));
        }
        nb::object material_cls = module({&names::visual, &names::material, &names::PBRMaterial});
        nb::object visuals_cls = module({&names::visual, &names::TextureVisuals});
        nb::object mesh_cls = module({&names::Trimesh});
        for (const auto& [colour, members] : groups) {
            // Corners are not shared between faces: a group of 2 faces gets 6 vertex rows, and its
            // face rows are 0, 1, 2 and 3, 4, 5.
            const size_t count = members.size() * 3;
            auto [group_vertices, v] = new_array<double>(NPY_DOUBLE, count, 3);
            auto [group_normals, n] = new_array<double>(NPY_DOUBLE, count, 3);
            auto [group_faces, f] = new_array<int64_t>(NPY_INT64, members.size(), 3);
            size_t next = 0;
            for (size_t face : members)
                for (size_t corner = 0; corner < 3; ++corner, ++next) {
                    // `next` counts corners across the whole group. It is both the flat position
                    // in the face array and the row in the vertex and normal arrays, which is why
                    // the index stored equals its own position.
                    f[next] = int64_t(next);
                    for (size_t k = 0; k < 3; ++k) {
                        v[3 * next + k] = vertices.at(3 * face + corner, k);
                        n[3 * next + k] = normals.at(3 * face + corner, k);
                    }
                }
            nb::list factor;
            // Bytes are scaled to the range 0 to 1; 51 becomes 0.2.
            for (uint8_t channel : colour)
                factor.append(make_float(channel / 255.0));
            // The faces of a group have the same alpha, so the mode can be chosen once per mesh. A
            // mean alpha of 254 is already blended.
            nb::object material =
                call_kw(material_cls, {},
                        {{names::alphaMode, nb::str(colour[3] < 255 ? "BLEND" : "OPAQUE")},
                         {names::doubleSided, nb::bool_(true)},
                         {names::baseColorFactor, factor}});
            nb::object visual = call_kw(visuals_cls, {}, {{names::material, material}});
            add(call_kw(mesh_cls, {},
                        {{names::vertices, group_vertices},
                         {names::faces, group_faces},
                         {names::vertex_normals, group_normals},
                         {names::visual, visual}}));
        }
    }

    void add_path(nb::handle entry) {
        const Vectors vertices = unpack_vertices(decoded(entry, names::LineStripVertices));
        // Vertices pair up as separate segments: 5 vertices give the segments 0-1 and 2-3. The odd
        // one stays in the vertex array without a line pointing to it, so the indices still match
        // the rows.
        const size_t segments = vertices.size() / 2;
        if (segments == 0)
            return;
        const std::vector<Rgba> all = unpack_colours(decoded(entry, names::LineStripColors));
        nb::object line_cls = module({&names::path, &names::entities, &names::Line});
        nb::list lines;
        {
            // One Line per segment makes many objects that live on: collections run while they
            // are made would only walk them again and again.
            CollectorPause pause;
            for (size_t j = 0; j < segments; ++j)
                lines.append(
                    call_kw(line_cls, {},
                            {{names::points, nb::make_tuple(int64_t(2 * j), int64_t(2 * j + 1))}}));
        }
        // Segment j takes the colour of its first end point; fewer colours than segments are
        // refused by the path itself.
        std::vector<Rgba> segment_colours;
        // Segments 0, 1 and 2 take colours 0, 2 and 4. With 4 colours the loop stops after segment
        // 1, so three segments get two colours and nothing is read past the end.
        for (size_t j = 0; j < segments && 2 * j < all.size(); ++j)
            segment_colours.push_back(all[2 * j]);
        add(call_kw(module({&names::path, &names::Path3D}), {},
                    {{names::entities, lines},
                     {names::vertices, vectors(vertices)},
                     {names::colors, colours(segment_colours)}}));
    }

    void add_points(nb::handle entry) {
        const Vectors vertices = unpack_vertices(decoded(entry, names::PointVertices));
        // Returns before the colours are looked up, so an entry without points may lack them.
        if (vertices.size() == 0)
            return;
        const std::vector<Rgba> point_colours =
            unpack_colours(decoded(entry, names::PointVertexColors));
        add(call_kw(
            module({&names::points, &names::PointCloud}), {},
            {{names::vertices, vectors(vertices)}, {names::colors, colours(point_colours)}}));
    }
};

nb::object convert(const Call& c, nb::handle file, nb::handle filter) {
    // The values follow the order of the fields. The scene stays empty here because making it
    // needs run.trimesh; it must be set before the first geometry is added.
    Conversion run{c,
                   c.global(names::trimesh),
                   {},
                   getattr(nb::handle(c.state().object(Kept::Binascii)), names::Error),
                   getattr(nb::handle(c.state().object(Kept::Struct)), names::error)};
    run.scene = call(getattr(run.trimesh, names::Scene), {});
    nb::object data = call_method(file, names::getvalue_binary);
    nb::object document = call_method(c.global(names::json), names::loads, {data});
    if (!PyList_Check(document.ptr()))
        raise_format(PyExc_TypeError, "Expected list, got %.200s",
                     Py_TYPE(document.ptr())->tp_name);
    nb::object wanted;
    // None and an empty filter both leave `wanted` unset, which keeps every object; an empty
    // filter does not mean that nothing is selected.
    if (!filter.is_none() && truth(filter))
        wanted = checked(PySet_New(filter.ptr()));
    nb::object objects = iterate(document);
    for (nb::object object = next_item(objects); object.is_valid(); object = next_item(objects)) {
        if (wanted.is_valid()) {
            nb::object id = get_item(object, names::Id);
            // Dashes are removed from the object's id but not from the filter's items: the id
            // "12-ab" matches the item "12ab", not "12-ab".
            nb::object plain = call_method(id, names::replace, {nb::str("-"), nb::str("")});
            if (!contains(wanted, plain))
                continue;
        }
        nb::object entries = iterate(get_item(object, names::GeometryEntries));
        for (nb::object entry = next_item(entries); entry.is_valid(); entry = next_item(entries)) {
            run.check_entry(entry);
            run.add_mesh(entry);
            run.add_path(entry);
            run.add_points(entry);
        }
    }
    nb::object result = call(c.global(names::File), {});
    // Exported once, after the last entry was added. An error in an entry leaves through the
    // exception, so no partial file is returned.
    nb::object glb =
        call(run.module({&names::exchange, &names::gltf, &names::export_glb}), {run.scene});
    with_context(call_method(result, names::open_binary),
                 [&](nb::handle stream) { return call_method(stream, names::write, {glb}); });
    return result;
}

} // namespace

void init_arrays() {
    // Fills numpy's function table and turns a failed import into an exception.
    checked_status(_import_array());
}

nb::object convert_geometry_to_glb(Call& c) {
    auto [file, filter] = c.args<2>();
    nb::object logger = c.global(names::trimesh_logger);
    // The earlier state is remembered rather than assumed, so a logger that was already disabled
    // stays disabled afterwards.
    nb::object previous = getattr(logger, names::disabled);
    setattr(logger, names::disabled, nb::bool_(true));
    nb::object result;
    try {
        result = convert(c, file, filter);
    } catch (...) {
        // The logger gets its state back whatever failed; the conversion's error propagates.
        if (PyObject_SetAttr(logger.ptr(), names::disabled.ptr(), previous.ptr()) < 0)
            PyErr_Clear();
        // The restore above uses the plain C call and clears its error, so a second failure cannot
        // take the place of the one being rethrown.
        throw;
    }
    setattr(logger, names::disabled, previous);
    return result;
}

} // namespace tarnel::dynamo
