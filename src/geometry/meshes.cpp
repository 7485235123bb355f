// _Mesh and _MeshAssembly, meshes from vertex and face lists, and the readers of OBJ text and its
// MTL material library.
//
// The readers stream: they take the text line by line from the stream's iterator and build the
// result lists as they go, so memory follows the mesh, not the file. Lines that are bytes match
// no keyword. A malformed line raises ValueError naming its number.
#include "geometry.h"

#include "obj_kernels.h"

#include <string>
#include <vector>

namespace tarnel::geometry {

namespace {

Name vertices_attr{"_vertices"}, faces_attr{"_faces"}, vertices_kw{"vertices"}, faces_kw{"faces"},
    meshes_kw{"meshes"}, objects_kw{"objects"}, color_kw{"color"},
    flat_parser{"_parse_vertices_and_faces_from_obj"},
    grouped_parser{"_parse_vertices_and_grouped_faces_from_obj"},
    library_parser{"_parse_obj_material_library"}, kd{"Kd"};

// The lines of a stream, split into pieces. A stream with `read` is read in blocks and cut at
// "\n", as iterating a text stream cuts it; any other is iterated. Non-ASCII lines are split by
// str.split() itself.
class Lines {
  public:
    explicit Lines(nb::handle file) : read_(find_attr(file, read_name)) {
        // A path or the text itself is not a stream: iterating it would read a character a line.
        if (PyUnicode_Check(file.ptr()) || PyBytes_Check(file.ptr()) ||
            PyByteArray_Check(file.ptr()))
            raise_format(PyExc_AttributeError, "'%.200s' object has no attribute 'readlines'",
                         Py_TYPE(file.ptr())->tp_name);
        if (!read_.is_valid())
            iterator_ = iterate(file);
    }

    // The pieces of the next line that is text; false at the end of the stream.
    bool next() {
        std::string_view line;
        while (next_line(line)) {
            if (known_ascii_ || ascii(line)) {
                obj::split(line, pieces_);
            } else {
                pieces_.clear();
                parts_ =
                    call_method(checked(PyUnicode_DecodeUTF8(
                                    line.data(), static_cast<Py_ssize_t>(line.size()), nullptr)),
                                split_name);
                const Py_ssize_t n = PyList_GET_SIZE(parts_.ptr());
                for (Py_ssize_t i = 0; i < n; ++i) {
                    Py_ssize_t size = 0;
                    const char* text =
                        PyUnicode_AsUTF8AndSize(PyList_GET_ITEM(parts_.ptr(), i), &size);
                    if (!text)
                        throw_pending();
                    pieces_.emplace_back(text, static_cast<size_t>(size));
                }
            }
            if (!pieces_.empty())
                return true;
        }
        return false;
    }

    const std::vector<std::string_view>& pieces() const { return pieces_; }
    std::string_view keyword() const { return pieces_[0]; }

    [[noreturn]] void fail(const char* format, const std::string& detail) const {
        raise(nb::handle(PyExc_ValueError),
              std::string(format) + " line " + std::to_string(number_) + ": " + detail);
    }

    // float(piece) with float()'s own rules and its message in the line's error.
    nb::object number(const char* format, size_t i) const {
        double value;
        if (obj::parse_float(pieces_[i], value))
            return make_float(value);
        nb::object text = make_str(pieces_[i]);
        PyObject* result = PyFloat_FromString(text.ptr());
        if (!result)
            fail(format, pending_text());
        return nb::steal(result);
    }

    long long integer(const char* format, std::string_view text) const {
        long long value;
        if (obj::parse_int(text, value))
            return value;
        nb::object parsed = nb::steal(PyLong_FromUnicodeObject(make_str(text).ptr(), 10));
        if (!parsed.is_valid())
            fail(format, pending_text());
        int overflow = 0;
        value = PyLong_AsLongLongAndOverflow(parsed.ptr(), &overflow);
        if (overflow)
            fail(format, "vertex index " + to_string(parsed) + " is out of range");
        return value;
    }

  private:
    static bool ascii(std::string_view line) {
        for (char ch : line)
            if (static_cast<unsigned char>(ch) >= 0x80)
                return false;
        return true;
    }

    // The next line as UTF-8 text, its "\n" included, counted; lines that are no text are
    // counted and passed over, as they match no keyword.
    bool next_line(std::string_view& line) {
        if (!read_.is_valid()) {
            for (;;) {
                nb::object item = next_item(iterator_);
                if (!item.is_valid())
                    return false;
                ++number_;
                if (!PyUnicode_Check(item.ptr()))
                    continue;
                Py_ssize_t size = 0;
                const char* text = PyUnicode_AsUTF8AndSize(item.ptr(), &size);
                if (!text)
                    throw_pending();
                known_ascii_ = PyUnicode_IS_ASCII(item.ptr());
                held_ = std::move(item);
                line = {text, static_cast<size_t>(size)};
                return true;
            }
        }
        for (;;) {
            const size_t end = buffer_.find('\n', start_);
            if (end != std::string::npos) {
                line = std::string_view(buffer_).substr(start_, end + 1 - start_);
                start_ = end + 1;
                ++number_;
                return true;
            }
            if (done_) {
                if (start_ == buffer_.size())
                    return false;
                line = std::string_view(buffer_).substr(start_);
                start_ = buffer_.size();
                ++number_;
                return true;
            }
            buffer_.erase(0, start_);
            if (buffer_.empty())
                known_ascii_ = true;
            start_ = 0;
            nb::object block = call(read_, {nb::int_(block_size)});
            if (!PyUnicode_Check(block.ptr())) {
                // A binary stream: every line is bytes.
                while (truth(block))
                    block = call(read_, {nb::int_(block_size)});
                buffer_.clear();
                done_ = true;
                return false;
            }
            Py_ssize_t size = 0;
            const char* text = PyUnicode_AsUTF8AndSize(block.ptr(), &size);
            if (!text)
                throw_pending();
            if (size == 0)
                done_ = true;
            // Lines of a buffer made only of ASCII blocks need no scan of their own.
            known_ascii_ = known_ascii_ && PyUnicode_IS_ASCII(block.ptr());
            buffer_.append(text, static_cast<size_t>(size));
        }
    }

    static std::string pending_text() {
        PyObject *type, *value, *trace;
        PyErr_Fetch(&type, &value, &trace);
        PyErr_NormalizeException(&type, &value, &trace);
        nb::object error = nb::steal(value);
        Py_XDECREF(type);
        Py_XDECREF(trace);
        return error.is_valid() ? to_string(error) : std::string();
    }

    static constexpr int block_size = 1 << 16;
    static inline Name split_name{"split"}, read_name{"read"};
    nb::object read_, iterator_, held_, parts_;
    std::string buffer_;
    size_t start_ = 0;
    bool done_ = false;
    bool known_ascii_ = true;
    std::vector<std::string_view> pieces_;
    long long number_ = 0;
};

// The readers build only acyclic lists of numbers; collecting while they grow would rescan every
// list made so far, so the cyclic collector waits until the reader is done.
class CollectorPause {
  public:
    CollectorPause() : was_enabled_(PyGC_Disable()) {}
    ~CollectorPause() {
        if (was_enabled_)
            PyGC_Enable();
    }
    CollectorPause(const CollectorPause&) = delete;
    CollectorPause& operator=(const CollectorPause&) = delete;

  private:
    int was_enabled_;
};

constexpr const char* obj_text = "OBJ";
constexpr const char* mtl_text = "MTL";

// What one OBJ line adds: a vertex, the fan of a face, or a group or material change.
struct ObjReader {
    Lines lines;
    nb::list vertices;
    long long count = 0;

    explicit ObjReader(nb::handle file) : lines(file) {}

    void vertex() {
        const auto& p = lines.pieces();
        if (p.size() < 4)
            lines.fail(obj_text, "a vertex needs three coordinates");
        nb::object row = checked(PyList_New(3));
        for (Py_ssize_t i = 0; i < 3; ++i)
            PyList_SET_ITEM(row.ptr(), i,
                            lines.number(obj_text, static_cast<size_t>(i + 1)).release().ptr());
        checked_status(PyList_Append(vertices.ptr(), row.ptr()));
        ++count;
    }

    nb::object index(size_t i) {
        const long long ref = lines.integer(obj_text, obj::vertex_part(lines.pieces()[i]));
        const long long resolved = obj::resolve(ref, count);
        if (resolved < 0) {
            if (ref == 0)
                lines.fail(obj_text, "vertex index 0 is not valid");
            lines.fail(obj_text, "vertex index " + std::to_string(ref) + " is out of range (" +
                                     std::to_string(count) + " vertices)");
        }
        return checked(PyLong_FromLongLong(resolved));
    }

    // The triangles [r0, ri, r(i+1)] of the face, appended to `faces`.
    void face(nb::handle faces) {
        const size_t n = lines.pieces().size() - 1;
        if (n < 3) {
            for (size_t i = 1; i <= n; ++i)
                index(i);
            return;
        }
        nb::object first = index(1), previous = index(2);
        for (size_t i = 3; i <= n; ++i) {
            nb::object current = index(i);
            nb::object triangle = checked(PyList_New(3));
            PyList_SET_ITEM(triangle.ptr(), 0, nb::object(first).release().ptr());
            PyList_SET_ITEM(triangle.ptr(), 1, nb::object(previous).release().ptr());
            PyList_SET_ITEM(triangle.ptr(), 2, nb::object(current).release().ptr());
            checked_status(PyList_Append(faces.ptr(), triangle.ptr()));
            previous = current;
        }
    }
};

nb::object parse_flat(Call& c) {
    auto [file] = c.args<1>();
    CollectorPause pause;
    ObjReader reader(file);
    nb::list faces;
    while (reader.lines.next()) {
        const std::string_view key = reader.lines.keyword();
        if (key == "v")
            reader.vertex();
        else if (key == "f")
            reader.face(faces);
    }
    return nb::make_tuple(reader.vertices, faces);
}

nb::object parse_grouped(Call& c) {
    auto [file] = c.args<1>();
    CollectorPause pause;
    ObjReader reader(file);
    nb::list groups;
    nb::list faces;
    nb::object material = nb::none();
    while (reader.lines.next()) {
        const std::string_view key = reader.lines.keyword();
        if (key == "v") {
            reader.vertex();
        } else if (key == "f") {
            reader.face(faces);
        } else if (key == "g") {
            if (PyList_GET_SIZE(faces.ptr()) > 0) {
                groups.append(nb::make_tuple(faces, material));
                faces = nb::list();
                material = nb::none();
            }
        } else if (key == "usemtl") {
            if (reader.lines.pieces().size() < 2)
                reader.lines.fail(obj_text, "usemtl needs a material name");
            material = make_str(reader.lines.pieces()[1]);
        }
    }
    if (PyList_GET_SIZE(faces.ptr()) > 0)
        groups.append(nb::make_tuple(faces, material));
    return nb::make_tuple(reader.vertices, groups);
}

nb::object parse_library(Call& c) {
    auto [file] = c.args<1>();
    CollectorPause pause;
    Lines lines(file);
    nb::dict materials;
    nb::object properties = nb::dict();
    nb::object name = nb::none();
    while (lines.next()) {
        const auto& p = lines.pieces();
        const std::string_view key = p[0];
        if (key == "newmtl") {
            if (p.size() < 2)
                lines.fail(mtl_text, "newmtl needs a material name");
            if (truth(name) && PyDict_GET_SIZE(properties.ptr()) > 0)
                set_item(materials, name, properties);
            name = make_str(p[1]);
            properties = nb::dict();
        } else if (key == "Ka" || key == "Kd" || key == "Ks") {
            if (p.size() < 4)
                lines.fail(mtl_text, std::string(key) + " needs three values");
            set_item(properties, make_str(key),
                     nb::make_tuple(lines.number(mtl_text, 1), lines.number(mtl_text, 2),
                                    lines.number(mtl_text, 3)));
        } else if (key == "Ns" || key == "d" || key == "Tr" || key == "Ni" || key == "illum") {
            if (p.size() < 2)
                lines.fail(mtl_text, std::string(key) + " needs a value");
            set_item(properties, make_str(key), lines.number(mtl_text, 1));
        }
    }
    set_item(materials, name, properties);
    return materials;
}

// _Mesh and _MeshAssembly -----------------------------------------------------------------------

nb::object mesh_init(Call& c) {
    auto [self, vertices, faces, material] = c.args<4>();
    init_base(c, self, Own::Mesh);
    setattr(self, vertices_attr, vertices);
    setattr(self, faces_attr, faces);
    setattr(self, names::material,
            truth(material) ? nb::borrow(material)
                            : call(lookup(c, Own::Material), {make_str("default-material")}));
    return nb::none();
}

nb::object mesh_from_obj(Call& c) {
    auto [cls, file, material] = c.args<3>();
    nb::object parsed[2];
    unpack(call(c.global(flat_parser), {file}), parsed, 2);
    return call_kw(cls, {},
                   {{vertices_kw, parsed[0]}, {faces_kw, parsed[1]}, {names::material, material}});
}

nb::object mesh_to_trimesh(Call& c) {
    auto [self] = c.args<1>();
    return mesh_of(c, self,
                   nb::make_tuple(getattr(self, vertices_attr), getattr(self, faces_attr)));
}

nb::object assembly_init(Call& c) {
    auto [self, meshes] = c.args<2>();
    call_kw(super_attr(c.state().object(Own::MeshAssembly), self, names::init), {},
            {{objects_kw, meshes}});
    return nb::none();
}

// A group's colour is the library material's diffuse colour, each channel times 255 truncated.
nb::object library_material(Call& c, nb::handle entry) {
    nb::object channels[3];
    unpack(get_item(entry, kd), channels, 3);
    nb::object scale = nb::int_(255);
    nb::object rgb[3];
    for (int i = 0; i < 3; ++i)
        rgb[i] = checked(PyNumber_Long(multiply(channels[i], scale).ptr()));
    nb::object colour = call(c.global(names::Color), {rgb[0], rgb[1], rgb[2]});
    return call_kw(lookup(c, Own::Material), {make_str("mesh_material")}, {{color_kw, colour}});
}

nb::object assembly_from_obj(Call& c) {
    auto [cls, file, library, default_material] = c.args<4>();
    nb::object parsed[2];
    unpack(call(c.global(grouped_parser), {file}), parsed, 2);
    const nb::object& vertices = parsed[0];
    nb::object mesh = lookup(c, Own::Mesh);
    nb::object materials;
    if (truth(library))
        materials = call(c.global(library_parser), {library});
    nb::list meshes;
    nb::object groups = iterate(parsed[1]);
    while (nb::object group = next_item(groups)) {
        nb::object entry[2];
        unpack(group, entry, 2);
        const nb::object& faces = entry[0];
        const nb::object& name = entry[1];
        if (!materials.is_valid())
            meshes.append(call_kw(
                mesh, {},
                {{vertices_kw, vertices}, {faces_kw, faces}, {names::material, default_material}}));
        else if (!name.is_none() && contains(materials, name))
            meshes.append(
                call_kw(mesh, {},
                        {{vertices_kw, vertices},
                         {faces_kw, faces},
                         {names::material, library_material(c, get_item(materials, name))}}));
        else
            meshes.append(call_kw(mesh, {}, {{vertices_kw, vertices}, {faces_kw, faces}}));
    }
    return call_kw(cls, {}, {{meshes_kw, meshes}});
}

} // namespace

void bind_meshes(Module& m) {
    const Ann material_ann = Ann::expr("Material");
    const Ann text = Ann::expr("TextIO");
    ClassBuilder mesh(m, "_Mesh", {m.globals()["TransformableObject"]});
    mesh.method(
            {"__init__",
             mesh_init,
             {self_(), arg("vertices", Ann::expr("List[List[float]]")),
              arg("faces", Ann::expr("List[List[int]]")), arg("material", material_ann).def_none()},
             Ann::unannotated(),
             "Fundamental visualisation geometry made from a list of vertices and a list "
             "of faces.\n"})
        .class_method({"from_obj",
                       mesh_from_obj,
                       {cls_(), arg("file", text), arg("material", material_ann).def_none()},
                       Ann::text_ref("_Mesh"),
                       "Reads an OBJ file, given as a text stream, into one mesh of all its "
                       "vertices and faces; groups in the file are not taken into account "
                       "(_MeshAssembly keeps them apart).\n\n"
                       ":param material: the material given to the mesh.\n"})
        .property(label("mesh"))
        .method({"_to_trimesh", mesh_to_trimesh, {self_()}, trimesh_geometry()});
    finish(mesh, Own::Mesh);

    m.function({"_parse_vertices_and_faces_from_obj",
                parse_flat,
                {posonly("file", text)},
                Ann::expr("Tuple[list, list]"),
                "All vertices and faces of an OBJ file in one list each, the groups of the "
                "file left out of account."});

    ClassBuilder assembly(m, "_MeshAssembly", {m.globals()["Group"]});
    assembly
        .method({"__init__",
                 assembly_init,
                 {self_(), arg("meshes", Ann::expr("List[_Mesh]"))},
                 Ann::unannotated(),
                 "A group of mesh objects.\n"})
        .class_method({"from_obj",
                       assembly_from_obj,
                       {cls_(), arg("file", text), arg("material_library", text).def_none(),
                        arg("default_material", material_ann).def_none()},
                       Ann::text_ref("_MeshAssembly"),
                       "Reads an OBJ file and makes one _Mesh per group defined in it, each "
                       "added as a child of the assembly.\n\n"
                       ":param material_library: the matching material library (MTL file).\n"
                       ":param default_material: the material of a mesh for which the library "
                       "holds none.\n"});
    finish(assembly, Own::MeshAssembly);

    m.function({"_parse_vertices_and_grouped_faces_from_obj",
                parse_grouped,
                {posonly("file", text)},
                Ann::expr("Tuple[List[List[float]], List[Tuple[List[List[int]], Optional[str]]]]"),
                "The vertices of an OBJ file and its faces as separate entries per group, "
                "each entry pairing the group's faces with an optional text."});
    m.function({"_parse_obj_material_library",
                parse_library,
                {posonly("file", text)},
                Ann::dict(),
                "The material library of an OBJ file (the MTL file): the material names as "
                "keys and their properties as values."});
}

} // namespace tarnel::geometry
