// _Mesh and _MeshAssembly, meshes from vertex and face lists, and the readers of OBJ text and its
// MTL material library.
//
// The readers stream: they take the lines one by one and build the result lists as they go, so
// memory follows the mesh, not the file. A malformed line raises ValueError naming its number.
#include "geometry.h"

#include "binding/collector.h"

#include "obj_kernels.h"

#include <string>
#include <vector>

namespace tarnel::geometry {

namespace {

// The lines of a stream as its readlines() gives them, split into pieces as str.split() splits
// them. IOBase's own readlines (that of StringIO and open files) extends a list by iterating the
// stream, so such a stream is iterated instead, a line at a time; any other readlines is called
// and its list walked, and an object without one is iterated. Lines that are not str are counted
// and match no keyword.
class Lines {
  public:
    Lines(Call& c, nb::handle file) {
        // A path or the text itself is not a stream: iterating it would read a character a line.
        if (PyUnicode_Check(file.ptr()) || PyBytes_Check(file.ptr()) ||
            PyByteArray_Check(file.ptr()))
            raise_format(PyExc_AttributeError, "'%.200s' object has no attribute 'readlines'",
                         Py_TYPE(file.ptr())->tp_name);
        nb::object readlines = find_attr(file, names::readlines_name);
        if (readlines.is_valid() && !iterates(c, file, readlines))
            iterator_ = iterate(call(readlines));
        else
            iterator_ = iterate(file);
    }

    // The pieces of the next line that is text; false at the end of the stream.
    bool next() {
        for (;;) {
            line_ = next_item(iterator_);
            if (!line_.is_valid())
                return false;
            ++number_;
            if (!PyUnicode_Check(line_.ptr()))
                continue;
            pieces_.clear();
            parts_.reset();
            if (PyUnicode_IS_ASCII(line_.ptr())) {
                Py_ssize_t size = 0;
                const char* text = PyUnicode_AsUTF8AndSize(line_.ptr(), &size);
                if (!text)
                    throw_pending();
                obj::split({text, static_cast<size_t>(size)}, pieces_);
            } else {
                split_text();
            }
            if (!pieces_.empty())
                return true;
        }
    }

    size_t size() const { return pieces_.size(); }
    std::string_view keyword() const { return pieces_[0]; }
    // Piece i as a str.
    nb::object piece_object(size_t i) const {
        if (parts_.is_valid())
            return nb::borrow(PyList_GET_ITEM(parts_.ptr(), static_cast<Py_ssize_t>(i)));
        return make_str(pieces_[i]);
    }

    [[noreturn]] void fail(const char* format, const std::string& detail) const {
        raise(nb::handle(PyExc_ValueError),
              std::string(format) + " line " + std::to_string(number_) + ": " + detail);
    }

    // float(piece) with float()'s own rules and its message in the line's error.
    nb::object number(const char* format, size_t i) const {
        double value;
        if (obj::parse_float(pieces_[i], value))
            return make_float(value);
        PyObject* result = PyFloat_FromString(piece_object(i).ptr());
        if (!result)
            fail_pending(format);
        return nb::steal(result);
    }

    // int() of the part of vertex reference i before its first "/", in `value`; false for a
    // number beyond a long long, which is left in `big`.
    bool reference(const char* format, size_t i, long long& value, nb::object& big) const {
        nb::object text;
        if (!pieces_[i].empty()) {
            const std::string_view part = obj::vertex_part(pieces_[i]);
            if (obj::parse_int(part, value))
                return true;
            text = make_str(part);
        } else {
            text = piece_object(i);
            const Py_ssize_t n = PyUnicode_GET_LENGTH(text.ptr());
            const Py_ssize_t slash = PyUnicode_FindChar(text.ptr(), '/', 0, n, 1);
            if (slash == -2)
                throw_pending();
            if (slash >= 0)
                text = checked(PyUnicode_Substring(text.ptr(), 0, slash));
        }
        big = nb::steal(PyLong_FromUnicodeObject(text.ptr(), 10));
        if (!big.is_valid())
            fail_pending(format);
        int overflow = 0;
        value = PyLong_AsLongLongAndOverflow(big.ptr(), &overflow);
        if (value == -1 && PyErr_Occurred())
            throw_pending();
        return !overflow;
    }

  private:
    // Whether `readlines` is IOBase's own bound to `file`, as `==` of bound methods tests it.
    static bool iterates(Call& c, nb::handle file, nb::handle readlines) {
        if (!PyCFunction_Check(readlines.ptr()) ||
            PyCFunction_GET_SELF(readlines.ptr()) != file.ptr())
            return false;
        PyObject* own = c.state().object(Own::iobase_readlines);
        nb::object bound = nb::steal(Py_TYPE(own)->tp_descr_get(
            own, file.ptr(), reinterpret_cast<PyObject*>(Py_TYPE(file.ptr()))));
        if (!bound.is_valid()) {
            // Not an IOBase: its readlines is its own.
            PyErr_Clear();
            return false;
        }
        return eq(readlines, bound);
    }

    // The pieces of a line that is not ASCII, from str.split() itself.
    void split_text() {
        parts_ = checked(PyUnicode_Split(line_.ptr(), nullptr, -1));
        const Py_ssize_t n = PyList_GET_SIZE(parts_.ptr());
        for (Py_ssize_t i = 0; i < n; ++i) {
            Py_ssize_t size = 0;
            const char* text = PyUnicode_AsUTF8AndSize(PyList_GET_ITEM(parts_.ptr(), i), &size);
            if (text) {
                pieces_.emplace_back(text, static_cast<size_t>(size));
            } else if (PyErr_ExceptionMatches(PyExc_UnicodeEncodeError)) {
                PyErr_Clear();
                pieces_.emplace_back();
            } else {
                throw_pending();
            }
        }
    }

    // The pending ValueError of a conversion as the line's error; any other error passes.
    [[noreturn]] void fail_pending(const char* format) const {
        if (!PyErr_ExceptionMatches(PyExc_ValueError))
            throw_pending();
        PyObject *type, *value, *trace;
        PyErr_Fetch(&type, &value, &trace);
        PyErr_NormalizeException(&type, &value, &trace);
        nb::object error = nb::steal(value);
        Py_XDECREF(type);
        Py_XDECREF(trace);
        nb::object text = checked(PyObject_Str(error.ptr()));
        raise_format(PyExc_ValueError, "%s line %lld: %U", format, number_, text.ptr());
    }

    nb::object iterator_, line_, parts_;
    // The pieces as UTF-8; empty for a piece that has no UTF-8 form (one with a lone surrogate),
    // which matches no keyword and no plain number.
    std::vector<std::string_view> pieces_;
    long long number_ = 0;
};

constexpr const char* obj_text = "OBJ";
constexpr const char* mtl_text = "MTL";

// What one OBJ line adds: a vertex, the fan of a face, or a group or material change.
struct ObjReader {
    Lines lines;
    nb::list vertices;
    long long count = 0;

    explicit ObjReader(Call& c, nb::handle file) : lines(c, file) {}

    void vertex() {
        if (lines.size() < 4)
            lines.fail(obj_text, "a vertex needs three coordinates");
        nb::object row = checked(PyList_New(3));
        for (Py_ssize_t i = 0; i < 3; ++i)
            PyList_SET_ITEM(row.ptr(), i,
                            lines.number(obj_text, static_cast<size_t>(i + 1)).release().ptr());
        checked_status(PyList_Append(vertices.ptr(), row.ptr()));
        ++count;
    }

    nb::object index(size_t i) {
        long long ref;
        nb::object big;
        const bool fits = lines.reference(obj_text, i, ref, big);
        const long long resolved = fits ? obj::resolve(ref, count) : -1;
        if (resolved < 0) {
            if (fits && ref == 0)
                lines.fail(obj_text, "vertex index 0 is not valid");
            lines.fail(obj_text, "vertex index " + (fits ? std::to_string(ref) : to_string(big)) +
                                     " is out of range (" + std::to_string(count) + " vertices)");
        }
        return checked(PyLong_FromLongLong(resolved));
    }

    // The triangles [r0, ri, r(i+1)] of the face, appended to `faces`.
    void face(nb::handle faces) {
        const size_t n = lines.size() - 1;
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
    ObjReader reader(c, file);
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
    ObjReader reader(c, file);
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
            if (reader.lines.size() < 2)
                reader.lines.fail(obj_text, "usemtl needs a material name");
            material = reader.lines.piece_object(1);
        }
    }
    if (PyList_GET_SIZE(faces.ptr()) > 0)
        groups.append(nb::make_tuple(faces, material));
    return nb::make_tuple(reader.vertices, groups);
}

nb::object parse_library(Call& c) {
    auto [file] = c.args<1>();
    CollectorPause pause;
    Lines lines(c, file);
    nb::dict materials;
    nb::object properties = nb::dict();
    nb::object name = nb::none();
    while (lines.next()) {
        const std::string_view key = lines.keyword();
        if (key == "newmtl") {
            if (lines.size() < 2)
                lines.fail(mtl_text, "newmtl needs a material name");
            if (truth(name) && PyDict_GET_SIZE(properties.ptr()) > 0)
                set_item(materials, name, properties);
            name = lines.piece_object(1);
            properties = nb::dict();
        } else if (key == "Ka" || key == "Kd" || key == "Ks") {
            if (lines.size() < 4)
                lines.fail(mtl_text, std::string(key) + " needs three values");
            // In order, so that the first malformed value is the one reported.
            nb::object x = lines.number(mtl_text, 1);
            nb::object y = lines.number(mtl_text, 2);
            nb::object z = lines.number(mtl_text, 3);
            set_item(properties, make_str(key), nb::make_tuple(x, y, z));
        } else if (key == "Ns" || key == "d" || key == "Tr" || key == "Ni" || key == "illum") {
            if (lines.size() < 2)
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
    setattr(self, names::vertices_attr, vertices);
    setattr(self, names::faces_attr, faces);
    setattr(self, names::material,
            truth(material) ? nb::borrow(material)
                            : call(lookup(c, Own::Material), {make_str("default-material")}));
    return nb::none();
}

nb::object mesh_from_obj(Call& c) {
    auto [cls, file, material] = c.args<3>();
    nb::object parsed[2];
    unpack(call(c.global(names::flat_parser), {file}), parsed, 2);
    return call_kw(cls, {},
                   {{names::vertices_kw, parsed[0]},
                    {names::faces_kw, parsed[1]},
                    {names::material, material}});
}

nb::object mesh_to_trimesh(Call& c) {
    auto [self] = c.args<1>();
    return mesh_of(
        c, self,
        nb::make_tuple(getattr(self, names::vertices_attr), getattr(self, names::faces_attr)));
}

nb::object assembly_init(Call& c) {
    auto [self, meshes] = c.args<2>();
    call_kw(super_attr(c.state().object(Own::MeshAssembly), self, names::init), {},
            {{names::objects_kw, meshes}});
    return nb::none();
}

// A group's colour is the library material's diffuse colour, each channel times 255 truncated.
nb::object library_material(Call& c, nb::handle entry) {
    nb::object channels[3];
    unpack(get_item(entry, names::kd), channels, 3);
    nb::object scale = nb::int_(255);
    nb::object rgb[3];
    for (int i = 0; i < 3; ++i)
        rgb[i] = checked(PyNumber_Long(multiply(channels[i], scale).ptr()));
    nb::object colour = call(c.global(names::Color), {rgb[0], rgb[1], rgb[2]});
    return call_kw(lookup(c, Own::Material), {make_str("mesh_material")}, {{names::color, colour}});
}

nb::object assembly_from_obj(Call& c) {
    auto [cls, file, library, default_material] = c.args<4>();
    nb::object parsed[2];
    unpack(call(c.global(names::grouped_parser), {file}), parsed, 2);
    const nb::object& vertices = parsed[0];
    nb::object mesh = lookup(c, Own::Mesh);
    nb::object materials;
    if (truth(library))
        materials = call(c.global(names::library_parser), {library});
    nb::list meshes;
    nb::object groups = iterate(parsed[1]);
    while (nb::object group = next_item(groups)) {
        nb::object entry[2];
        unpack(group, entry, 2);
        const nb::object& faces = entry[0];
        const nb::object& name = entry[1];
        if (!materials.is_valid())
            meshes.append(call_kw(mesh, {},
                                  {{names::vertices_kw, vertices},
                                   {names::faces_kw, faces},
                                   {names::material, default_material}}));
        else if (!name.is_none() && contains(materials, name))
            meshes.append(
                call_kw(mesh, {},
                        {{names::vertices_kw, vertices},
                         {names::faces_kw, faces},
                         {names::material, library_material(c, get_item(materials, name))}}));
        else
            meshes.append(
                call_kw(mesh, {}, {{names::vertices_kw, vertices}, {names::faces_kw, faces}}));
    }
    return call_kw(cls, {}, {{names::meshes_kw, meshes}});
}

} // namespace

void bind_meshes(Module& m) {
    m.state().keep(Own::iobase_readlines,
                   getattr(m.import_name("io", "IOBase"), names::readlines_name));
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
