// _Interface and the interfaces of references, materials, nodes, cross sections, lines and
// domains: record tables for the classes, recording tables for their methods.
#include "recorder.h"

namespace tarnel::kestrum {

namespace {

using recorder::HandleArg;
using recorder::Leaf;
using recorder::Recording;
using recorder::Template;
using LK = Leaf::Kind;

Name n_objects{"_objects"}, n_instructions{"_instructions"}, n_instruction_list{"_InstructionList"},
    n_add_reference{"_add_reference"}, n_set_reference{"_set_reference"}, n_members{"_members"},
    n_id{"id"}, n_name{"name"}, n_model_error{"ModelError"}, n_reference_vector{"_ReferenceVector"},
    n_member{"Member"}, n_type{"_Type"}, n_beam{"BEAM"}, n_domain{"Domain"},
    n_eccentricity_type{"EccentricityType"};

constexpr HandleArg id_arg{HandleArg::Kind::Id};
constexpr HandleArg self_arg{HandleArg::Kind::Self};
constexpr HandleArg name_arg{HandleArg::Kind::Name};
constexpr HandleArg param_arg(const char* name) {
    return {HandleArg::Kind::Param, name};
}

// The container protocol over self._objects, shared by every interface.
nb::object objects_len(Call& c) {
    return nb::int_(length(getattr(c.self(), n_objects)));
}
nb::object objects_iter(Call& c) {
    return iterate(getattr(c.self(), n_objects));
}
nb::object objects_item(Call& c) {
    return get_item(getattr(c.self(), n_objects), c[1]);
}
nb::object objects_contains(Call& c) {
    return nb::bool_(contains(getattr(c.self(), n_objects), c[1]));
}

#define KESTRUM_CONTAINER(body, handle, iterator)                                                  \
    {.kind = Member::Kind::Method,                                                                 \
     .name = "__contains__",                                                                       \
     .impl = objects_contains,                                                                     \
     .params = {self_(), arg("o", Ann::builtin("object"))},                                        \
     .ret = Ann::bool_(),                                                                          \
     .abstract = body},                                                                            \
        {.kind = Member::Kind::Method,                                                             \
         .name = "__getitem__",                                                                    \
         .impl = objects_item,                                                                     \
         .params = {self_(), arg("i", Ann::int_())},                                               \
         .ret = handle,                                                                            \
         .abstract = body},                                                                        \
        {.kind = Member::Kind::Method,                                                             \
         .name = "__iter__",                                                                       \
         .impl = objects_iter,                                                                     \
         .params = {self_()},                                                                      \
         .ret = iterator,                                                                          \
         .abstract = body},                                                                        \
    {                                                                                              \
        .kind = Member::Kind::Method, .name = "__len__", .impl = objects_len, .params = {self_()}, \
        .ret = Ann::int_(), .abstract = body                                                       \
    }

// The base -------------------------------------------------------------------------------------

nb::object new_instruction_list(Call& c) {
    return call(c.global(n_instruction_list));
}
nb::object interface_serialize(Call& c) {
    static Name serialize{"serialize"};
    return call_method(getattr(c.self(), n_instructions), serialize);
}

constexpr Constructor interface_init{
    .params = {self_()},
    .steps = {store("_instructions", computed(new_instruction_list)),
              store("_objects", new_list())},
    .ret = Ann::returns_none()};
constexpr RecordTable interface{
    .name = "_Interface",
    .bases = {"ABC"},
    .init = &interface_init,
    .members = {{.kind = Member::Kind::Method,
                 .name = "__contains__",
                 .impl = abstract_body,
                 .params = {self_(), arg("o", Ann::builtin("object"))},
                 .ret = Ann::bool_(),
                 .abstract = true},
                {.kind = Member::Kind::Method,
                 .name = "__getitem__",
                 .impl = abstract_body,
                 .params = {self_(), arg("i", Ann::int_())},
                 .abstract = true},
                {.kind = Member::Kind::Method,
                 .name = "__iter__",
                 .impl = abstract_body,
                 .params = {self_()},
                 .abstract = true},
                {.kind = Member::Kind::Method,
                 .name = "__len__",
                 .impl = abstract_body,
                 .params = {self_()},
                 .ret = Ann::int_(),
                 .abstract = true},
                {.kind = Member::Kind::Method,
                 .name = "_serialize",
                 .impl = interface_serialize,
                 .params = {self_()},
                 .ret = Ann::dict()}},
};

// Zero records ---------------------------------------------------------------------------------

constexpr Leaf zero_point(const char* key) {
    return {key, LK::Point};
}
constexpr Leaf constant(const char* key, const char* expr) {
    return {key, LK::Constant, nullptr, expr};
}
constexpr Leaf arg_leaf(const char* key, const char* param, const char* otherwise = nullptr) {
    return {key, LK::Arg, param, nullptr, otherwise};
}
constexpr Leaf id_leaf(const char* key, const char* param, const char* otherwise = nullptr) {
    return {key, LK::Id, param, nullptr, otherwise};
}
constexpr Leaf value_leaf(const char* key, const char* param) {
    return {key, LK::Value, param};
}
constexpr Leaf nested(const char* key, const Template& t) {
    return {.key = key, .kind = LK::Nested, .nested = &t};
}
constexpr Leaf truthy_or_zero(const char* key, const char* param) {
    return {key, LK::TruthyOr, param, "0.0"};
}

// References -----------------------------------------------------------------------------------

// cls(len(self._objects) + 1, *arguments), given to self._add_reference and returned.
nb::object create_reference(Call& c, const char* cls) {
    static Name point{"_ReferencePoint"}, vector{"_ReferenceVector"}, axis{"_ReferenceAxis"},
        plane{"_ReferencePlane"}, angle{"_ReferenceAngle"};
    Name* names[] = {&point, &vector, &axis, &plane, &angle};
    Name* kind = nullptr;
    for (Name* n : names)
        if (std::string_view(n->text()) == cls)
            kind = n;
    nb::handle self = c.self();
    nb::object id = nb::int_(length(getattr(self, n_objects)) + 1);
    PyObject* stack[4] = {id.ptr()};
    for (size_t i = 1; i < c.size(); ++i)
        stack[i] = c[i].ptr();
    nb::object cls_object = nb::borrow(c.global(*kind));
    nb::object reference = checked(PyObject_Vectorcall(cls_object.ptr(), stack, c.size(), nullptr));
    call_method(self, n_add_reference, {reference});
    return reference;
}
nb::object create_point(Call& c) {
    return create_reference(c, "_ReferencePoint");
}
nb::object create_vector(Call& c) {
    return create_reference(c, "_ReferenceVector");
}
nb::object create_axis(Call& c) {
    return create_reference(c, "_ReferenceAxis");
}
nb::object create_plane(Call& c) {
    return create_reference(c, "_ReferencePlane");
}
nb::object create_angle(Call& c) {
    return create_reference(c, "_ReferenceAngle");
}

constexpr Ann point_ann = Ann::expr("Tuple[float, float, float]");
constexpr Ann reference_ann = Ann::expr("Reference");

constexpr Template reference_item{{{"ReferenceType", LK::Value, "reference", "_type"},
                                   {"ReferenceData", LK::Method, "reference", "_serialize"}}};
constexpr Template reference_add{{nested("Item", reference_item)}};
constexpr Recording add_reference{
    .name = "_add_reference",
    .params = {self_(), arg("reference", reference_ann)},
    .ret = Ann::returns_none(),
    .parameters = &reference_add,
    .call = "Add",
    .keep = "reference",
};
recorder::Slot add_reference_slot{&add_reference};

constexpr RecordTable reference_interface{
    .name = "ReferenceInterface",
    .bases = {"_Interface"},
    .doc = KESTRUM_INTERFACE_DOC("references"),
    .members = {KESTRUM_CONTAINER(false, reference_ann, Ann::expr("Iterator[Reference]")),
                {.kind = Member::Kind::Method,
                 .name = "create_point",
                 .impl = create_point,
                 .params = {self_(), arg("x", Ann::float_()), arg("y", Ann::float_()),
                            arg("z", Ann::float_())},
                 .ret = reference_ann},
                {.kind = Member::Kind::Method,
                 .name = "create_vector",
                 .impl = create_vector,
                 .params = {self_(), arg("point_1", point_ann), arg("point_2", point_ann)},
                 .ret = reference_ann},
                {.kind = Member::Kind::Method,
                 .name = "create_axis",
                 .impl = create_axis,
                 .params = {self_(), arg("point_1", point_ann), arg("point_2", point_ann)},
                 .ret = reference_ann},
                {.kind = Member::Kind::Method,
                 .name = "create_plane",
                 .impl = create_plane,
                 .params = {self_(), arg("point_1", point_ann), arg("point_2", point_ann),
                            arg("point_3", point_ann)},
                 .ret = reference_ann},
                {.kind = Member::Kind::Method,
                 .name = "create_angle",
                 .impl = create_angle,
                 .params = {self_(), arg("angle", Ann::float_())},
                 .ret = reference_ann},
                recorder::method(add_reference, add_reference_slot)},
};

// Materials ------------------------------------------------------------------------------------

constexpr Template concrete_wire{{constant("NationalDesignName", "''"),
                                  {"MaterialDesignName", LK::TruthyOr, "material_code", "''"},
                                  {"Name", LK::Name},
                                  constant("FillColour", "0"),
                                  constant("ContourColour", "0"),
                                  arg_leaf("Ex", "e_x"),
                                  arg_leaf("Ey", "e_y", "e_x"),
                                  arg_leaf("Ez", "e_z", "e_x"),
                                  arg_leaf("Nux", "nu_x"),
                                  arg_leaf("Nuy", "nu_y", "nu_x"),
                                  arg_leaf("Nuz", "nu_z", "nu_x"),
                                  arg_leaf("Alfax", "alpha_x"),
                                  arg_leaf("Alfay", "alpha_y", "alpha_x"),
                                  arg_leaf("Alfaz", "alpha_z", "alpha_x"),
                                  arg_leaf("Rho", "rho"),
                                  arg_leaf("Fck", "f_ck"),
                                  arg_leaf("GammaC", "gamma_c"),
                                  arg_leaf("Alfacc", "alpha_cc"),
                                  arg_leaf("Fit", "phi_t")}};
constexpr Recording create_concrete{
    .name = "create_concrete_eurocode",
    .params = {self_(), kwonly("e_x", Ann::float_()), kwonly("e_y", Ann::float_()).def_none(),
               kwonly("e_z", Ann::float_()).def_none(), kwonly("nu_x", Ann::float_()),
               kwonly("nu_y", Ann::float_()).def_none(), kwonly("nu_z", Ann::float_()).def_none(),
               kwonly("alpha_x", Ann::float_()).def(0.0),
               kwonly("alpha_y", Ann::float_()).def_none(),
               kwonly("alpha_z", Ann::float_()).def_none(), kwonly("rho", Ann::float_()),
               kwonly("f_ck", Ann::float_()), kwonly("gamma_c", Ann::float_()),
               kwonly("alpha_cc", Ann::float_()), kwonly("phi_t", Ann::float_()).def(0.0),
               kwonly("material_code", Ann::str()).def_none(),
               kwonly("name", Ann::str()).def_none()},
    .ret = Ann::expr("Material"),
    .duplicate = "Material with name '",
    .parameters = &concrete_wire,
    .call = "AddConcrete_EuroCode",
    .handle = "Material",
    .handle_args = {id_arg, name_arg},
};
recorder::Slot create_concrete_slot{&create_concrete};

constexpr Template catalog_wire{
    {value_leaf("NationalDesignCode", "national_design_code"), arg_leaf("MaterialName", "name")}};
constexpr Recording add_from_catalog{
    .name = "add_from_catalog",
    .params = {self_(), arg("name", Ann::str()),
               arg("national_design_code", Ann::expr("Material.DesignCode"))},
    .ret = Ann::expr("Material"),
    .parameters = &catalog_wire,
    .call = "AddFromCatalog",
    .handle = "Material",
    .handle_args = {id_arg, param_arg("name")},
};
recorder::Slot add_from_catalog_slot{&add_from_catalog};

constexpr RecordTable material_interface{
    .name = "MaterialInterface",
    .bases = {"_Interface"},
    .doc = KESTRUM_INTERFACE_DOC("materials"),
    .members = {KESTRUM_CONTAINER(false, Ann::expr("Material"), Ann::expr("Iterator[Material]")),
                recorder::method(create_concrete, create_concrete_slot),
                recorder::method(add_from_catalog, add_from_catalog_slot)},
};

// Nodes and cross sections ---------------------------------------------------------------------

constexpr Template node_wire{{arg_leaf("x", "x"), arg_leaf("y", "y"), arg_leaf("z", "z")}};
constexpr Recording create_node{
    .name = "create",
    .params = {self_(), arg("x", Ann::float_()), arg("y", Ann::float_()), arg("z", Ann::float_())},
    .ret = Ann::expr("Node"),
    .parameters = &node_wire,
    .call = "Add",
    .handle = "Node",
    .handle_args = {id_arg, param_arg("x"), param_arg("y"), param_arg("z")},
};
recorder::Slot create_node_slot{&create_node};
constexpr RecordTable node_interface{
    .name = "NodeInterface",
    .bases = {"_Interface"},
    .doc = KESTRUM_INTERFACE_DOC("nodes"),
    .members = {KESTRUM_CONTAINER(false, Ann::expr("Node"), Ann::expr("Iterator[Node]")),
                recorder::method(create_node, create_node_slot)},
};

constexpr Template circular_wire{{{"Name", LK::Name}, arg_leaf("d", "diameter")}};
constexpr Recording create_circular{
    .name = "create_circular",
    .params = {self_(), arg("diameter", Ann::float_()), kwonly("name", Ann::str()).def_none()},
    .ret = Ann::expr("CrossSection"),
    .duplicate = "Cross-section with name '",
    .parameters = &circular_wire,
    .call = "AddCircle",
    .handle = "CrossSection",
    .handle_args = {id_arg, name_arg},
};
recorder::Slot create_circular_slot{&create_circular};
constexpr Template rectangular_wire{{{"Name", LK::Name},
                                     arg_leaf("b", "width"),
                                     arg_leaf("h", "height"),
                                     value_leaf("Process", "process")}};
constexpr Recording create_rectangular{
    .name = "create_rectangular",
    .params = {self_(), arg("width", Ann::float_()), arg("height", Ann::float_()),
               kwonly("process", Ann::expr("CrossSection.Process"))
                   .def_expr("CrossSection.Process.OTHER"),
               kwonly("name", Ann::str()).def_none()},
    .ret = Ann::expr("CrossSection"),
    .duplicate = "Cross-section with name '",
    .parameters = &rectangular_wire,
    .call = "AddRectangular",
    .handle = "CrossSection",
    .handle_args = {id_arg, name_arg},
};
recorder::Slot create_rectangular_slot{&create_rectangular};
constexpr RecordTable cross_section_interface{
    .name = "CrossSectionInterface",
    .bases = {"_Interface"},
    .doc = KESTRUM_INTERFACE_DOC("cross_sections"),
    .members = {KESTRUM_CONTAINER(false, Ann::expr("CrossSection"),
                                  Ann::expr("Iterator[CrossSection]")),
                recorder::method(create_circular, create_circular_slot),
                recorder::method(create_rectangular, create_rectangular_slot)},
};

// Lines ----------------------------------------------------------------------------------------

constexpr Template zero_arc{
    {zero_point("Center"), zero_point("NormalVector"), constant("Alfa", "0.0")}};
constexpr Template zero_ellipse{{zero_point("Center"), zero_point("NormalVector"),
                                 constant("Alfa", "0.0"), constant("Ratio", "0.0"),
                                 constant("StartAlfa", "0.0"), constant("EndAlfa", "0.0")}};
constexpr Template geom_data{
    {{"CircleArc", LK::Method, "circle_arc", "_serialize", nullptr, &zero_arc},
     nested("EllipseArc", zero_ellipse)}};
constexpr Template line_wire{{id_leaf("StartNode", "start_node"),
                              id_leaf("EndNode", "end_node"),
                              {"GeomType", LK::PathValue, "circle_arc", "Line._GeomType.CIRCLE_ARC",
                               "Line._GeomType.STRAIGHT_LINE"},
                              nested("GeomData", geom_data)}};
constexpr Recording create_line{
    .name = "create",
    .params = {self_(), arg("start_node", Ann::expr("Node")), arg("end_node", Ann::expr("Node")),
               arg("circle_arc", Ann::expr("CircleArc")).def_none()},
    .ret = Ann::expr("Line"),
    .parameters = &line_wire,
    .call = "Add",
    .handle = "Line",
    .handle_args = {id_arg, self_arg, param_arg("start_node"), param_arg("end_node")},
};
recorder::Slot create_line_slot{&create_line};

// With a local z-reference, self._set_reference(line, reference) first.
nb::object beam_reference(Call& c) {
    nb::handle reference = c[5];
    if (truth(reference))
        call_method(c.self(), n_set_reference, {c[1], reference});
    return {};
}
// Member(line, Member._Type.BEAM), kept in self._members under the line's id.
nb::object beam_member(Call& c) {
    nb::handle line = c[1];
    nb::object member_cls = nb::borrow(c.global(n_member));
    nb::object beam = getattr(getattr(member_cls, n_type), n_beam);
    nb::object member = call(member_cls, {line, beam});
    set_item(getattr(c.self(), n_members), getattr(line, n_id), member);
    return member;
}
constexpr Template beam_wire{
    {id_leaf("MaterialIndex", "material"), id_leaf("StartCrossSectionIndex", "css_start"),
     id_leaf("EndCrossSectionIndex", "css_end", "css_start"), zero_point("StartEccentricity"),
     zero_point("EndEccentricity"), id_leaf("LineIndex", "line")}};
constexpr Recording define_as_beam{
    .name = "define_as_beam",
    .params = {self_(), arg("line", Ann::expr("Line")), arg("material", Ann::expr("Material")),
               arg("css_start", Ann::expr("CrossSection")),
               arg("css_end", Ann::expr("CrossSection")).def_none(),
               kwonly("local_z_reference", reference_ann).def_none()},
    .ret = Ann::expr("Member"),
    .parameters = &beam_wire,
    .before_record = beam_reference,
    .call = "DefineAsBeam",
    .finish = beam_member,
};
recorder::Slot define_as_beam_slot{&define_as_beam};

constexpr Template split_wire{{arg_leaf("N", "n"), id_leaf("LineIndex", "line")}};
constexpr Recording split_by_number{
    .name = "split_by_number",
    .params = {self_(), arg("line", Ann::expr("Line")), arg("n", Ann::int_())},
    .ret = Ann::returns_none(),
    .parameters = &split_wire,
    .call = "SplitByN",
};
recorder::Slot split_by_number_slot{&split_by_number};

nb::object vector_only(Call& c) {
    if (!is_instance(c[2], c.global(n_reference_vector)))
        raise(c.global(n_model_error), "reference must be of type 'vector'");
    return {};
}
constexpr Template reference_wire{
    {id_leaf("ReferenceIndex", "reference"), id_leaf("LineIndex", "line")}};
constexpr Recording set_reference{
    .name = "_set_reference",
    .params = {self_(), arg("line", Ann::expr("Line")), arg("reference", reference_ann)},
    .ret = Ann::returns_none(),
    .check = vector_only,
    .parameters = &reference_wire,
    .call = "Reference",
    .property = true,
};
recorder::Slot set_reference_slot{&set_reference};

constexpr Constructor line_interface_init{
    .params = {self_()},
    .steps = {{.kind = Step::Kind::Base}, store("_members", new_dict())},
    .ret = Ann::returns_none()};
constexpr RecordTable line_interface{
    .name = "LineInterface",
    .bases = {"_Interface"},
    .doc = KESTRUM_INTERFACE_DOC("lines"),
    .init = &line_interface_init,
    .members = {KESTRUM_CONTAINER(false, Ann::expr("Line"), Ann::expr("Iterator[Line]")),
                recorder::method(create_line, create_line_slot),
                recorder::method(define_as_beam, define_as_beam_slot),
                recorder::method(split_by_number, split_by_number_slot),
                recorder::method(set_reference, set_reference_slot)},
};

// Domains --------------------------------------------------------------------------------------

constexpr Template non_linearity{{constant("x", "0"), constant("y", "0"), constant("z", "0")}};
constexpr Template surface_attr{
    {arg_leaf("Thickness", "thickness"), value_leaf("SurfaceType", "surface_type"),
     constant("RefZId", "0"), constant("RefXId", "0"), id_leaf("MaterialId", "material"),
     zero_point("ElasticFoundation"), nested("NonLinearity", non_linearity),
     zero_point("Resistance"), constant("Characteristics", "0")}};
constexpr Template domain_wire{
    {{"LineIds", LK::Ids, "lines"}, nested("SurfaceAttr", surface_attr)}};
constexpr Recording create_domain{
    .name = "create",
    .params = {self_(), arg("lines", Ann::expr("List[Line]")),
               kwonly("surface_type", Ann::expr("Domain.SurfaceType")),
               kwonly("thickness", Ann::float_()), kwonly("material", Ann::expr("Material"))},
    .ret = Ann::expr("Domain"),
    .parameters = &domain_wire,
    .call = "Add",
    .handle = "Domain",
    .handle_args = {id_arg, self_arg},
};
recorder::Slot create_domain_slot{&create_domain};

nb::object quality_in_range(Call& c) {
    nb::handle quality = c[8];
    if (!(compare(nb::int_(1), quality, Py_LE) && compare(quality, nb::int_(6), Py_LE)))
        raise(c.global(n_model_error), "'quad_mesh_quality' must be in range 1-6");
    return {};
}
constexpr Template mesh_parameters{{arg_leaf("MeshSize", "mesh_size"),
                                    value_leaf("MeshType", "mesh_type"),
                                    {"IsFitToPointLoad", LK::SetFlag, "fit_to_point_loads"},
                                    truthy_or_zero("FitToPointLoadValue", "fit_to_point_loads"),
                                    {"IsFitToLineLoad", LK::SetFlag, "fit_to_line_loads"},
                                    truthy_or_zero("FitToLineLoadValue", "fit_to_line_loads"),
                                    {"IsFitToSurfaceLoad", LK::SetFlag, "fit_to_surface_loads"},
                                    truthy_or_zero("FitToSurfaceLoadValue", "fit_to_surface_loads"),
                                    value_leaf("MeshGeometryType", "mesh_geometry"),
                                    arg_leaf("QuadMeshQuality", "quad_mesh_quality")}};
constexpr Template mesh_wire{
    {nested("MeshParameters", mesh_parameters), {"DomainIds", LK::Ids, "domains"}}};
constexpr Recording generate_mesh{
    .name = "generate_mesh_on_domains",
    .params =
        {self_(), arg("domains", Ann::expr("List[Domain]")),
         arg("mesh_geometry", Ann::expr("Domain.MeshGeometry")), arg("mesh_size", Ann::float_()),
         kwonly("mesh_type", Ann::expr("Domain.MeshType")).def_expr("Domain.MeshType.UNIFORM"),
         kwonly("fit_to_point_loads", Ann::float_()).def_none(),
         kwonly("fit_to_line_loads", Ann::float_()).def_none(),
         kwonly("fit_to_surface_loads", Ann::float_()).def_none(),
         kwonly("quad_mesh_quality", Ann::int_()).def(2)},
    .ret = Ann::returns_none(),
    .check = quality_in_range,
    .parameters = &mesh_wire,
    .call = "GenerateMeshOnSelectedDomains",
};
recorder::Slot generate_mesh_slot{&generate_mesh};

// The values each eccentricity type needs, in the order they are tested.
nb::object eccentricity_given(Call& c) {
    static Name constant{"CONSTANT"}, one_way{"ONE_WAY"}, two_way{"TWO_WAY"};
    nb::handle type = c[2];
    nb::object types = getattr(c.global(n_domain), n_eccentricity_type);
    const bool is_constant = eq(type, getattr(types, constant));
    const bool is_one_way = eq(type, getattr(types, one_way));
    const bool is_two_way = eq(type, getattr(types, two_way));
    auto need = [&](size_t index, const char* text) {
        if (c[index].is_none())
            raise(c.global(n_model_error),
                  std::string(text) +
                      " must be set for eccentricity_type = " + to_string(getattr(type, n_name)));
    };
    if (is_constant || is_one_way || is_two_way)
        need(3, "'ecc_1'");
    if (is_one_way || is_two_way) {
        need(5, "'ecc_2'");
        need(4, "'p1'");
        need(6, "'p2'");
    }
    if (is_two_way) {
        need(7, "'ecc_3'");
        need(8, "'p3'");
    }
    return {};
}
constexpr Template domain_eccentricity{{value_leaf("ExcentricityType", "eccentricity_type"),
                                        truthy_or_zero("exc1", "ecc_1"),
                                        truthy_or_zero("exc2", "ecc_2"),
                                        truthy_or_zero("exc3", "ecc_3"),
                                        {"P1", LK::Point, "p1"},
                                        {"P2", LK::Point, "p2"},
                                        {"P3", LK::Point, "p3"},
                                        constant("GroupID", "0")}};
constexpr Template eccentricity_wire{
    {id_leaf("Index", "domain"), nested("DomainExcentricity", domain_eccentricity)}};
constexpr Recording set_eccentricity{
    .name = "set_eccentricity",
    .params = {self_(), arg("domain", Ann::expr("Domain")),
               arg("eccentricity_type", Ann::expr("Domain.EccentricityType")),
               kwonly("ecc_1", Ann::float_()).def_none(), kwonly("p1", point_ann).def_none(),
               kwonly("ecc_2", Ann::float_()).def_none(), kwonly("p2", point_ann).def_none(),
               kwonly("ecc_3", Ann::float_()).def_none(), kwonly("p3", point_ann).def_none()},
    .ret = Ann::returns_none(),
    .check = eccentricity_given,
    .parameters = &eccentricity_wire,
    .call = "SetExcentricity",
};
recorder::Slot set_eccentricity_slot{&set_eccentricity};

constexpr RecordTable domain_interface{
    .name = "DomainInterface",
    .bases = {"_Interface"},
    .doc = KESTRUM_INTERFACE_DOC("domains"),
    .members = {KESTRUM_CONTAINER(false, Ann::expr("Domain"), Ann::expr("Iterator[Domain]")),
                recorder::method(create_domain, create_domain_slot),
                recorder::method(generate_mesh, generate_mesh_slot),
                recorder::method(set_eccentricity, set_eccentricity_slot)},
};

} // namespace

void bind_interfaces(Module& m) {
    nb::object enum_class = m.import_name("enum", "Enum");
    m.state().keep(enum_value_slot, enum_class.attr("__dict__")["value"]);
    recorder::prepare(m, {&add_reference_slot, &create_concrete_slot, &add_from_catalog_slot,
                          &create_node_slot, &create_circular_slot, &create_rectangular_slot,
                          &create_line_slot, &define_as_beam_slot, &split_by_number_slot,
                          &set_reference_slot, &create_domain_slot, &generate_mesh_slot,
                          &set_eccentricity_slot});
    for (const RecordTable* table :
         {&interface, &reference_interface, &material_interface, &node_interface,
          &cross_section_interface, &line_interface, &domain_interface})
        make_record(m, *table);
}

} // namespace tarnel::kestrum
