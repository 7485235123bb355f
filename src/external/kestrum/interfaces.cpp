// _Interface and the twelve object interfaces, the result and calculation interfaces: record
// tables for the classes, recording and request tables for their methods.
#include "recorder.h"

#include "binding/instance.h"

#include <unordered_map>
#include <vector>

namespace tarnel::kestrum {

namespace {

using recorder::Leaf;
using recorder::Recording;
using recorder::Template;
using LK = Leaf::Kind;

// These sources are shared by the handle_args lists below. Their order there must match the
// constructor of the handle class: the id first, then the interface for lines, domains and
// sections, then the name where there is one.
constexpr Source id_arg = the_id();
constexpr Source self_arg = value_of("self");
constexpr Source name_arg = the_name();

// The container protocol over self._objects, shared by every interface.
nb::object objects_len(Call& c) {
    // The length is that of the _objects list, so it counts the handles kept so far.
    // create_reference uses the same length to number the next reference.
    return nb::int_(length(getattr(c.self(), names::_objects)));
}
nb::object objects_iter(Call& c) {
    return iterate(getattr(c.self(), names::_objects));
}
// The index is handed to the list unchanged, so list rules apply: 0 is the first object kept, -1
// the latest, and a position past the end raises IndexError.
nb::object objects_item(Call& c) {
    return get_item(getattr(c.self(), names::_objects), c[1]);
}
// Membership is tested with the list's own rule, identity first and then ==. Handles define no
// equality in their tables, so in practice an object belongs to the interface that kept it.
nb::object objects_contains(Call& c) {
    return nb::bool_(contains(getattr(c.self(), names::_objects), c[1]));
}

// Expands to four member entries, of which the last has no comma after it, so the place of use
// adds its own. The first argument becomes the abstract flag and the other two the return
// annotations of __getitem__ and __iter__.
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
    // The class is looked up when a constructor runs, and each call gives a new list. That keeps
    // the instructions of one interface apart from those of another.
    return call(c.global(names::InstructionList));
}
// self.<list>.serialize(), the attribute holding the list the member's data: a result passed on
// unchanged, which no serialiser row gives.
nb::object instructions_serialize(Call& c) {
    // The cast relies on instructions_wire having stored a Name. The attribute may be
    // _instructions, as in the object interfaces, or instructions, as in the calculation
    // interface.
    Name& list = *static_cast<Name*>(const_cast<void*>(c.native()));
    return call_method(getattr(c.self(), list), names::serialize);
}
// The name is kept by address, so it has to outlive the table; the ones used are defined outside
// any function.
constexpr Member instructions_wire(Name& list) {
    return {.kind = Member::Kind::Method,
            .name = "_serialize",
            .impl = instructions_serialize,
            .params = self_only,
            .ret = Ann::dict(),
            .native = &list};
}

// Recordings need both attributes, one to add instructions to and one to keep handles in. An
// interface with a constructor of its own must run this one first through a Base step, as
// LineInterface and NodeSupportInterface do.
constexpr Constructor interface_init{
    .params = {self_()},
    .steps = {store("_instructions", computed(new_instruction_list)),
              store("_objects", new_list())},
    .ret = Ann::returns_none()};
// The four container methods are abstract here and get their bodies from KESTRUM_CONTAINER in the
// derived classes. _serialize is not abstract and is inherited by them as it stands.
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
                instructions_wire(names::_instructions)},
};

// Zero records ---------------------------------------------------------------------------------

constexpr Leaf zero_point(const char* key) {
    // No parameter is named, which sets it apart from the P1 to P3 leaves of the domain
    // eccentricity. It serves fields of a record for which the method has no argument.
    return {key, LK::Point};
}
constexpr Leaf constant(const char* key, const char* expr) {
    // The second text is a Python expression and not a finished value. That is why a text constant
    // carries its own quotes, and why an enumeration member can be written as
    // LoadCase._Type.STANDARD.value.
    return {key, LK::Constant, nullptr, expr};
}
constexpr Leaf arg_leaf(const char* key, const char* param, const char* otherwise = nullptr) {
    // The last text names another parameter to use when the first is not given. For a concrete
    // material Ey is taken from e_y and otherwise from e_x.
    return {key, LK::Arg, param, nullptr, otherwise};
}
constexpr Leaf id_leaf(const char* key, const char* param, const char* otherwise = nullptr) {
    // Sends the id of the object passed and not the object. The fallback works as for arg_leaf:
    // without css_end a beam gets the id of css_start at both ends.
    return {key, LK::Id, param, nullptr, otherwise};
}
constexpr Leaf value_leaf(const char* key, const char* param) {
    // Meant for enumeration parameters, whose number goes into the record in place of the member.
    return {key, LK::Value, param};
}
constexpr Leaf nested(const char* key, const Template& t) {
    // The inner template is held by address, so it must be a constant at namespace level and be
    // defined before the template that uses it.
    return {.key = key, .kind = LK::Nested, .nested = &t};
}
constexpr Leaf truthy_or_zero(const char* key, const char* param) {
    // None and 0 both come out as 0.0, so the field does not tell whether a value was given. Where
    // that matters the template adds a separate flag, as the mesh parameters do.
    return {key, LK::TruthyOr, param, "0.0"};
}

// References -----------------------------------------------------------------------------------

// cls(len(self._objects) + 1, *arguments), given to self._add_reference and returned; the
// class's module name is the member's data.
nb::object create_reference(Call& c) {
    // One body serves the five create methods. The class to make comes from the member's data,
    // which must be the Name of a reference class in this module.
    Name& kind = *static_cast<Name*>(const_cast<void*>(c.native()));
    nb::handle self = c.self();
    // The id is worked out before the reference is kept, so it equals the position the reference
    // will have, counted from 1. With two references present the next one gets 3.
    nb::object id = nb::int_(length(getattr(self, names::_objects)) + 1);
    // Four places hold the id and up to three arguments, as many as create_point and create_plane
    // pass. A kind with a fourth argument would need a larger array.
    PyObject* stack[4] = {id.ptr()};
    // Counting starts at 1 because argument 0 is self, whose place the id has taken. The pointers
    // are borrowed: the call keeps the arguments alive and the local object keeps the id.
    for (size_t i = 1; i < c.size(); ++i)
        stack[i] = c[i].ptr();
    // The class is held by a reference of its own during the call, as its constructor can run
    // Python code that rebinds the global name.
    nb::object cls_object = nb::borrow(c.global(kind));
    // The argument count of the method fits without correction, since the id stands where self
    // was. create_angle has two arguments and calls the class with (id, angle).
    nb::object reference = checked(PyObject_Vectorcall(cls_object.ptr(), stack, c.size(), nullptr));
    // Recording goes through the attribute, so an override in a subclass is respected. If it
    // raises, the reference is not returned and the caller is left with nothing half registered by
    // this function.
    call_method(self, names::_add_reference, {reference});
    return reference;
}

constexpr Ann point_ann = Ann::expr("Tuple[float, float, float]");
constexpr Ann reference_ann = Ann::expr("Reference");

// The kind is read as the value of the reference's _type, and the data by calling its _serialize.
// That is why each reference class has to supply both.
constexpr Template reference_item{{{"ReferenceType", LK::Value, "reference", "_type"},
                                   {"ReferenceData", LK::Method, "reference", "_serialize"}}};
constexpr Template reference_add{{nested("Item", reference_item)}};
// The object already exists when it gets here, so no handle class is given. The entry .keep names
// the parameter that is kept, and the method returns None; create_reference hands the object back
// itself.
constexpr Recording add_reference{
    .name = "_add_reference",
    .params = {self_(), arg("reference", reference_ann)},
    .ret = Ann::returns_none(),
    .parameters = &reference_add,
    .call = "Add",
    .keep = "reference",
};
// A slot belongs to one recording and is passed along with it to recorder::method. It must also be
// in the list given to recorder::prepare at the end of the file.
recorder::Slot add_reference_slot{&add_reference};

// The create methods share one body and differ in parameters, documentation and the class named in
// .native. The parameters must match the class's constructor without its id, in number and order,
// as they are passed on by position.
constexpr RecordTable reference_interface{
    .name = "ReferenceInterface",
    .bases = {"_Interface"},
    .doc = KESTRUM_INTERFACE_DOC("references"),
    .members = {KESTRUM_CONTAINER(false, reference_ann, Ann::expr("Iterator[Reference]")),
                {.kind = Member::Kind::Method,
                 .name = "create_point",
                 .impl = create_reference,
                 .params = {self_(), arg("x", Ann::float_()), arg("y", Ann::float_()),
                            arg("z", Ann::float_())},
                 .ret = reference_ann,
                 .doc = "Create a reference point.\n\n"
                        "        :param x: x-position [m].\n"
                        "        :param y: y-position [m].\n"
                        "        :param z: z-position [m].\n"
                        "        ",
                 .native = &names::ReferencePoint},
                {.kind = Member::Kind::Method,
                 .name = "create_vector",
                 .impl = create_reference,
                 .params = {self_(), arg("point_1", point_ann), arg("point_2", point_ann)},
                 .ret = reference_ann,
                 .doc = "Create a reference vector.\n\n"
                        "        :param point_1: position (x, y, z) of the start point [m].\n"
                        "        :param point_2: position (x, y, z) of the end point [m].\n"
                        "        ",
                 .native = &names::ReferenceVector},
                {.kind = Member::Kind::Method,
                 .name = "create_axis",
                 .impl = create_reference,
                 .params = {self_(), arg("point_1", point_ann), arg("point_2", point_ann)},
                 .ret = reference_ann,
                 .doc = "Create a reference axis.\n\n"
                        "        :param point_1: position (x, y, z) of the start point [m].\n"
                        "        :param point_2: position (x, y, z) of the end point [m].\n"
                        "        ",
                 .native = &names::ReferenceAxis},
                {.kind = Member::Kind::Method,
                 .name = "create_plane",
                 .impl = create_reference,
                 .params = {self_(), arg("point_1", point_ann), arg("point_2", point_ann),
                            arg("point_3", point_ann)},
                 .ret = reference_ann,
                 .doc = "Create a reference plane.\n\n"
                        "        :param point_1: position (x, y, z) of point 1 [m].\n"
                        "        :param point_2: position (x, y, z) of point 2 [m].\n"
                        "        :param point_3: position (x, y, z) of point 3 [m].\n"
                        "        ",
                 .native = &names::ReferencePlane},
                {.kind = Member::Kind::Method,
                 .name = "create_angle",
                 .impl = create_reference,
                 .params = {self_(), arg("angle", Ann::float_())},
                 .ret = reference_ann,
                 .doc = "Create a reference angle.\n\n"
                        "        :param angle: angle [rad].\n"
                        "        ",
                 .native = &names::ReferenceAngle},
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
// All parameters are keyword-only, so their order here does not matter to callers. The y and z
// values left at None are filled from the x value by the template, while name and duplicate text
// serve the rule that a material's name is unique.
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
    .doc =
        "Create a concrete material according to the Eurocode.\n\n"
        "        :param e_x: Young's modulus of elasticity in the local x-direction [kN/m2].\n"
        "        :param e_y: Young's modulus in the local y-direction [kN/m2] (default: e_x).\n"
        "        :param e_z: Young's modulus in the local z-direction [kN/m2] (default: e_x).\n"
        "        :param nu_x: Poisson's ratio in the local x-direction, 0 <= nu <= 0.5 [-].\n"
        "        :param nu_y: Poisson's ratio in the local y-direction [-] (default: nu_x).\n"
        "        :param nu_z: Poisson's ratio in the local z-direction [-] (default: nu_x).\n"
        "        :param alpha_x: thermal expansion coefficient in the local x-direction [1/C].\n"
        "        :param alpha_y: thermal expansion coefficient in the local y-direction [1/C] "
        "(default: alpha_x).\n"
        "        :param alpha_z: thermal expansion coefficient in the local z-direction [1/C] "
        "(default: alpha_x).\n"
        "        :param rho: density [kg/m3].\n"
        "        :param f_ck: characteristic compressive cylinder strength at 28 days [kN/m2].\n"
        "        :param gamma_c: safety factor [-].\n"
        "        :param alpha_cc: concrete strength-reduction factor for sustained loading [-].\n"
        "        :param phi_t: creep factor [-].\n"
        "        :param material_code: material code name (default: auto).\n"
        "        :param name: name of the material, unique in the model (default: auto).\n"
        "        ",
    .duplicate = "Material with name '",
    .parameters = &concrete_wire,
    .call = "AddConcrete_EuroCode",
    .handle = &names::Material,
    .handle_args = {id_arg, name_arg},
};
recorder::Slot create_concrete_slot{&create_concrete};

// The design code goes out as its number, so the enumeration in Material decides what is sent. The
// name is passed as it was given.
constexpr Template catalog_wire{
    {value_leaf("NationalDesignCode", "national_design_code"), arg_leaf("MaterialName", "name")}};
// The handle gets the name parameter itself, where create_concrete uses the shared name source. No
// duplicate text is given here either, because the name selects a catalogue entry and is not
// chosen freely.
constexpr Recording add_from_catalog{
    .name = "add_from_catalog",
    .params = {self_(), arg("name", Ann::str()),
               arg("national_design_code", Ann::expr("Material.DesignCode"))},
    .ret = Ann::expr("Material"),
    .doc = "Add a material from the catalogue of a national design code.\n\n"
           "        :param name: name of the material in the catalogue.\n"
           "        :param national_design_code: national design code whose catalogue holds the "
           "material.\n"
           "        ",
    .parameters = &catalog_wire,
    .call = "AddFromCatalog",
    .handle = &names::Material,
    .handle_args = {id_arg, value_of("name")},
};
recorder::Slot add_from_catalog_slot{&add_from_catalog};

// The container methods come first and the two recordings after them. The base constructor is
// enough for this interface, so no .init is given, and the same holds for most of those below.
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
// The coordinates are used twice: in the record through node_wire and as arguments to Node. No
// check or duplicate text is set, so a second call with the same position makes a second node with
// its own id.
constexpr Recording create_node{
    .name = "create",
    .params = {self_(), arg("x", Ann::float_()), arg("y", Ann::float_()), arg("z", Ann::float_())},
    .ret = Ann::expr("Node"),
    .doc = "Create a node.\n\n"
           "        :param x: x-position [m].\n"
           "        :param y: y-position [m].\n"
           "        :param z: z-position [m].\n"
           "        ",
    .parameters = &node_wire,
    .call = "Add",
    .handle = &names::Node,
    .handle_args = {id_arg, value_of("x"), value_of("y"), value_of("z")},
};
recorder::Slot create_node_slot{&create_node};
constexpr RecordTable node_interface{
    .name = "NodeInterface",
    .bases = {"_Interface"},
    .doc = KESTRUM_INTERFACE_DOC("nodes"),
    .members = {KESTRUM_CONTAINER(false, Ann::expr("Node"), Ann::expr("Iterator[Node]")),
                recorder::method(create_node, create_node_slot)},
};

// The record key d takes the parameter diameter. The name is a leaf of its own kind because it may
// be left out by the caller.
constexpr Template circular_wire{{{"Name", LK::Name}, arg_leaf("d", "diameter")}};
// The duplicate text is the same as for the rectangular section, as both kinds share the names of
// one interface.
constexpr Recording create_circular{
    .name = "create_circular",
    .params = {self_(), arg("diameter", Ann::float_()), kwonly("name", Ann::str()).def_none()},
    .ret = Ann::expr("CrossSection"),
    .doc = "Create a circular cross-section.\n\n"
           "        :param diameter: diameter [m].\n"
           "        :param name: name of the cross-section, unique in the model (default: auto).\n"
           "        ",
    .duplicate = "Cross-section with name '",
    .parameters = &circular_wire,
    .call = "AddCircle",
    .handle = &names::CrossSection,
    .handle_args = {id_arg, name_arg},
};
recorder::Slot create_circular_slot{&create_circular};
// Width and height go out as b and h, and the manufacturing process as its number.
constexpr Template rectangular_wire{{{"Name", LK::Name},
                                     arg_leaf("b", "width"),
                                     arg_leaf("h", "height"),
                                     value_leaf("Process", "process")}};
// The default for process is given as an expression, because the enumeration is a Python object
// that does not exist when this table is built by the compiler.
constexpr Recording create_rectangular{
    .name = "create_rectangular",
    .params = {self_(), arg("width", Ann::float_()), arg("height", Ann::float_()),
               kwonly("process", Ann::expr("CrossSection.Process"))
                   .def_expr("CrossSection.Process.OTHER"),
               kwonly("name", Ann::str()).def_none()},
    .ret = Ann::expr("CrossSection"),
    .doc = "Create a rectangular cross-section.\n\n"
           "        :param width: width [m].\n"
           "        :param height: height [m].\n"
           "        :param process: manufacturing process (default: OTHER).\n"
           "        :param name: name of the cross-section, unique in the model (default: auto).\n"
           "        ",
    .duplicate = "Cross-section with name '",
    .parameters = &rectangular_wire,
    .call = "AddRectangular",
    .handle = &names::CrossSection,
    .handle_args = {id_arg, name_arg},
};
recorder::Slot create_rectangular_slot{&create_rectangular};
// Both create methods give the same handle class, so a CrossSection does not show afterwards
// whether it is round or rectangular. That is held in the recorded instruction alone.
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
// No method here takes an ellipse, but the geometry record has a place for one. It is filled with
// these zeros for straight and circular lines alike.
constexpr Template zero_ellipse{{zero_point("Center"), zero_point("NormalVector"),
                                 constant("Alfa", "0.0"), constant("Ratio", "0.0"),
                                 constant("StartAlfa", "0.0"), constant("EndAlfa", "0.0")}};
// With a circle_arc given, its _serialize supplies the entry; without one zero_arc does. Both must
// have the keys Center, NormalVector and Alfa.
constexpr Template geom_data{
    {{"CircleArc", LK::Method, "circle_arc", "_serialize", nullptr, &zero_arc},
     nested("EllipseArc", zero_ellipse)}};
// The geometry type follows from the same parameter as the arc's data: CIRCLE_ARC when circle_arc
// is given, STRAIGHT_LINE when it is not. Type and data therefore cannot disagree.
constexpr Template line_wire{{id_leaf("StartNode", "start_node"),
                              id_leaf("EndNode", "end_node"),
                              {"GeomType", LK::PathValue, "circle_arc", "Line._GeomType.CIRCLE_ARC",
                               "Line._GeomType.STRAIGHT_LINE"},
                              nested("GeomData", geom_data)}};
// The handle receives the interface, which is what lets define_as_beam and split_by_number be
// called on the line itself. The arc goes into the instruction but not into the Line object.
constexpr Recording create_line{
    .name = "create",
    .params = {self_(), arg("start_node", Ann::expr("Node")), arg("end_node", Ann::expr("Node")),
               arg("circle_arc", Ann::expr("CircleArc")).def_none()},
    .ret = Ann::expr("Line"),
    .doc = "Create a line between two nodes.\n\n"
           "        :param start_node: start node of the line.\n"
           "        :param end_node: end node of the line.\n"
           "        :param circle_arc: circular arc of the line (default: None: straight line).\n"
           "        ",
    .parameters = &line_wire,
    .call = "Add",
    .handle = &names::Line,
    .handle_args = {id_arg, self_arg, value_of("start_node"), value_of("end_node")},
};
recorder::Slot create_line_slot{&create_line};

// With a local z-reference, self._set_reference(line, reference) first.
nb::object beam_reference(Call& c) {
    nb::handle reference = c[5];
    // This runs before the beam is recorded. A reference of the wrong kind makes _set_reference
    // raise, and then no beam instruction has been added.
    if (truth(reference))
        call_method(c.self(), names::_set_reference, {c[1], reference});
    return {};
}
// The end nodes of the members of one registry, the one last searched: for each node, how many
// ends of members are that node and the first member that ends there. Kept while the registry is
// unchanged since it was read, as its stamp tells, or changed only by define_as_beam adding a
// member of its own classes at its end; a line's ends and a member's line never change once made.
// Nodes and members are not held: the unchanged registry holds them.
struct MemberEnds : ModuleState::Native {
    // Ends are counted and not members. A line that starts and ends at one node therefore adds 2
    // to that node's count.
    struct Ends {
        size_t count = 0;
        // Set when the count leaves 0 and not changed after that. The search uses it when the
        // count is 1, where the first member is also the only one.
        PyObject* first = nullptr;
    };
    // Null means that nothing is indexed. The pointer serves for comparison and is not an owned
    // reference.
    PyObject* registry = nullptr;
    // The value 0 stands for no stamp, and current refuses it whatever the dict reports.
    uint64_t stamp = 0;
    // These are the classes the ends were read through. If a global name is later bound to another
    // class, the pointers differ and the index is not used.
    PyTypeObject *member_tp = nullptr, *line_tp = nullptr, *node_tp = nullptr;
    // Each slot holds the place of one attribute in an instance's values together with the version
    // of the class it was found for: _line on the member, _node1 and _node2 on the line.
    AttributeSlot line_slot, end1_slot, end2_slot;
    // Keyed by the node's address, which fits the identity comparison of nodes. A node that no
    // member touches has no entry.
    std::unordered_map<PyObject*, Ends> ends;

    // The classes and slots are left alone, since a null registry is enough to make current fail
    // and build sets them again.
    void clear() {
        registry = nullptr;
        stamp = 0;
        ends.clear();
    }
    // Whether the ends are those of `dict` as it is now, read through the same classes.
    bool current(PyObject* dict, nb::handle member_cls, nb::handle line_cls,
                 nb::handle node_cls) const {
        // The address is compared first, so a different dict is turned away before its stamp is
        // read. After that the stamp shows whether the contents changed, and the last tests
        // whether classes and attribute places are still those used for reading.
        return dict == registry && stamp != 0 && dict_stamp(dict) == stamp &&
               member_cls.ptr() == reinterpret_cast<PyObject*>(member_tp) &&
               line_cls.ptr() == reinterpret_cast<PyObject*>(line_tp) &&
               node_cls.ptr() == reinterpret_cast<PyObject*>(node_tp) &&
               line_slot.holds(member_tp) && end1_slot.holds(line_tp) && end2_slot.holds(line_tp);
    }
    // Counts the ends of `member` when it, its line and the line's ends are of the classes read
    // and hold their values in place; false (nothing counted) otherwise.
    bool add(PyObject* member) {
        // A null result means that the object is not exactly of the class or does not hold the
        // value in place. No Python code is run to find out, so the dict being walked by build
        // cannot change meanwhile.
        PyObject* line = value_at(member, member_tp, line_slot.version, line_slot.index);
        if (!line)
            return false;
        PyObject* start = value_at(line, line_tp, end1_slot.version, end1_slot.index);
        PyObject* end = value_at(line, line_tp, end2_slot.version, end2_slot.index);
        // All conditions are tested before the loop below counts anything, so a refusal leaves the
        // index as it was. A node of a subclass is refused too, because it could define its own
        // equality.
        if (!start || !end || Py_TYPE(start) != node_tp || Py_TYPE(end) != node_tp)
            return false;
        for (PyObject* node : {start, end}) {
            // The lookup makes an entry with count 0 for a node not seen before.
            Ends& e = ends[node];
            // The old count is tested, so the member is noted at the first end alone. With start
            // and end the same node the loop passes here twice, the count becomes 2 and the member
            // is set once.
            if (e.count++ == 0)
                e.first = member;
        }
        return true;
    }
    // Reads every member of `dict`; false (nothing kept) where the exact pass must decide.
    bool build(PyObject* dict, nb::handle member_cls, nb::handle line_cls, nb::handle node_cls) {
        // The old index is dropped before anything can fail. Every early return below then leaves
        // a null registry, which current does not accept.
        clear();
        member_tp = reinterpret_cast<PyTypeObject*>(member_cls.ptr());
        line_tp = reinterpret_cast<PyTypeObject*>(line_cls.ptr());
        node_tp = reinterpret_cast<PyTypeObject*>(node_cls.ptr());
        // The places of the three attributes are found once for the classes, so reading a member
        // afterwards needs no lookup by name. If one cannot be found, the index cannot be built.
        if (!find_slot(member_tp, names::_line.ptr(), true, line_slot) ||
            !find_slot(line_tp, names::_node1.ptr(), true, end1_slot) ||
            !find_slot(line_tp, names::_node2.ptr(), true, end2_slot))
            return false;
        // Each member has two ends, so 10 members give at most 20 different nodes. Reserving for
        // that many avoids rehashing while the map fills.
        ends.reserve(size_t(2 * PyDict_GET_SIZE(dict)));
        PyObject *key = nullptr, *value = nullptr;
        Py_ssize_t pos = 0;
        // PyDict_Next gives borrowed objects and requires that the dict does not change during the
        // walk. add keeps to that, as it only reads values in place.
        while (PyDict_Next(dict, &pos, &key, &value))
            if (!add(value)) {
                // The members before this one have been counted already, and part of a count would
                // give wrong answers. The registry has not been set yet, so clearing the map is
                // enough.
                ends.clear();
                return false;
            }
        // The stamp is taken after all members were read and describes the contents just counted.
        // From here a change to the dict shows up as a different stamp.
        stamp = watch_dict(dict);
        registry = dict;
        // Applies the same test as later searches before the index is relied on. It also catches a
        // stamp of 0, in which case nothing is kept and the caller goes on to another pass.
        if (!current(dict, member_cls, line_cls, node_cls)) {
            clear();
            return false;
        }
        return true;
    }
};

// Member(line, Member._Type.BEAM), kept in self._members under the line's id.
nb::object beam_member(Call& c) {
    // Runs as the finish step of define_as_beam, after the instruction was recorded. Its result is
    // what the method returns.
    nb::handle line = c[1];
    // Held by an owned reference because calling the class below can run code that rebinds the
    // name, and the class is needed again when the index is compared.
    nb::object member_cls = nb::borrow(c.global(names::Member));
    nb::object beam = getattr(getattr(member_cls, names::Type), names::BEAM);
    nb::object member = call(member_cls, {line, beam});
    MemberEnds& index = c.state().native<MemberEnds>();
    // The ends searched last follow a member added at the registry's end.
    auto store = [&](nb::handle registry, nb::handle key, nb::handle value) {
        PyObject* dict = registry.ptr();
        // Decided before the write, since the write itself changes the stamp. The key must be an
        // exact int so that storing it runs no foreign hash or comparison. The tests go from cheap
        // to dear, and a registry that is not the indexed one stops at the first.
        const bool followed =
            dict == index.registry && PyDict_CheckExact(dict) && PyLong_CheckExact(key.ptr()) &&
            index.current(dict, member_cls, c.global(names::Line), c.global(names::Node));
        // The size is needed to tell an added key from a replaced one after the write.
        const Py_ssize_t before = followed ? PyDict_GET_SIZE(dict) : 0;
        // The general item assignment is used, so a registry that is not a plain dict is served as
        // well. In that case the index is simply not followed.
        set_item(registry, key, value);
        if (!followed)
            return;
        // A new key raises the size from, say, 3 to 4, and the member's ends are added. Defining
        // the same line again leaves it at 3: the old member's ends are still counted, so the
        // index is dropped and the next search builds it anew.
        if (PyDict_GET_SIZE(dict) == before + 1 && index.add(value.ptr()))
            index.stamp = dict_stamp(dict);
        else
            index.clear();
    };
    // The key is the id of the line, so defining a line as a beam a second time replaces its
    // member in the registry instead of adding another.
    store(getattr(c.self(), names::_members), getattr(line, names::id), member);
    return member;
}
// The method has no parameters for the eccentricities at the two ends, so they are sent as zero
// points. The end cross-section falls back to the start one.
constexpr Template beam_wire{
    {id_leaf("MaterialIndex", "material"), id_leaf("StartCrossSectionIndex", "css_start"),
     id_leaf("EndCrossSectionIndex", "css_end", "css_start"), zero_point("StartEccentricity"),
     zero_point("EndEccentricity"), id_leaf("LineIndex", "line")}};
// The order is before_record, then the instruction, then finish. No handle class is given, because
// members are not kept in _objects: iterating over the interface gives its lines, and the members
// are in _members.
constexpr Recording define_as_beam{
    .name = "define_as_beam",
    .params = {self_(), arg("line", Ann::expr("Line")), arg("material", Ann::expr("Material")),
               arg("css_start", Ann::expr("CrossSection")),
               arg("css_end", Ann::expr("CrossSection")).def_none(),
               kwonly("local_z_reference", reference_ann).def_none()},
    .ret = Ann::expr("Member"),
    .doc = DEFINE_AS_BEAM_DOC("Define a line as a beam.", KESTRUM_PARAM("line: line to define.")),
    .parameters = &beam_wire,
    .before_record = beam_reference,
    .call = "DefineAsBeam",
    .finish = beam_member,
};
recorder::Slot define_as_beam_slot{&define_as_beam};

constexpr Template split_wire{{arg_leaf("N", "n"), id_leaf("LineIndex", "line")}};
// The instruction carries the count and the line's id, and None is returned. No handles are made
// for the parts, so the interface still lists the line as one object.
constexpr Recording split_by_number{
    .name = "split_by_number",
    .params = {self_(), arg("line", Ann::expr("Line")), arg("n", Ann::int_())},
    .ret = Ann::returns_none(),
    .doc = SPLIT_BY_NUMBER_DOC("Split a line into n equal parts.",
                               KESTRUM_PARAM("line: line to split.")),
    .parameters = &split_wire,
    .call = "SplitByN",
};
recorder::Slot split_by_number_slot{&split_by_number};

nb::object vector_only(Call& c) {
    // Argument 2 is the reference. An instance of a subclass of the vector class passes, while a
    // point, axis, plane or angle reference raises ModelError before anything is recorded.
    if (!is_instance(c[2], c.global(names::ReferenceVector)))
        raise(c.global(names::ModelError), "reference must be of type 'vector'");
    return {};
}
constexpr Template reference_wire{
    {id_leaf("ReferenceIndex", "reference"), id_leaf("LineIndex", "line")}};
// Of the recordings here this one alone sets .property, so it goes out as a property of the line
// and not as a function call. Users reach it through the local_z_reference argument of
// define_as_beam.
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

// The Base step sets up _instructions and _objects and has to stay in front. _members is added for
// the beams and is also read from outside, by the node support interface.
constexpr Constructor line_interface_init{
    .params = {self_()},
    .steps = {{.kind = Step::Kind::Base}, store("_members", new_dict())},
    .ret = Ann::returns_none()};
// Lines are the objects of this interface, as the annotations of the container methods say.
// _set_reference is an ordinary method so that the beam step can call it on self.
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
// Thickness, surface type and material come from the caller. The fields around them have no
// parameter and are sent with fixed values, so supporting one means adding both a parameter and a
// leaf.
constexpr Template surface_attr{
    {arg_leaf("Thickness", "thickness"), value_leaf("SurfaceType", "surface_type"),
     constant("RefZId", "0"), constant("RefXId", "0"), id_leaf("MaterialId", "material"),
     zero_point("ElasticFoundation"), nested("NonLinearity", non_linearity),
     zero_point("Resistance"), constant("Characteristics", "0")}};
// The lines are sent as a list of their ids, while the surface data is a record of its own beside
// it.
constexpr Template domain_wire{
    {{"LineIds", LK::Ids, "lines"}, nested("SurfaceAttr", surface_attr)}};
// That the lines form a closed loop is a condition on the caller; the recording has no step that
// tests it. The handle gets the interface as well, for the methods that Domain passes on.
constexpr Recording create_domain{
    .name = "create",
    .params = {self_(), arg("lines", Ann::expr("List[Line]")),
               kwonly("surface_type", Ann::expr("Domain.SurfaceType")),
               kwonly("thickness", Ann::float_()), kwonly("material", Ann::expr("Material"))},
    .ret = Ann::expr("Domain"),
    .doc = "Create a domain.\n\n"
           "        :param lines: lines that form a closed loop.\n"
           "        :param surface_type: finite element type.\n"
           "        :param thickness: thickness [m].\n"
           "        :param material: material of the domain.\n"
           "        ",
    .parameters = &domain_wire,
    .call = "Add",
    .handle = &names::Domain,
    .handle_args = {id_arg, self_arg},
};
recorder::Slot create_domain_slot{&create_domain};

// Each fitting option gives two fields from one parameter, a flag and a value. With
// fit_to_point_loads=0.5 the value field holds 0.5; left at None it holds 0.0, and the flag field
// tells the reader of the record to disregard it.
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
// The domains go out as ids next to the parameters, so one instruction covers the whole list.
// Domain.generate_mesh uses this with a list of one.
constexpr Template mesh_wire{
    {nested("MeshParameters", mesh_parameters), {"DomainIds", LK::Ids, "domains"}}};
// The range test for the quality runs before recording and raises ModelError. Its bounds stand in
// .constants and once more in the message text, so the two have to be changed together; the
// default 2 lies within them.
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
    .doc = GENERATE_MESH_DOC("Generate the mesh on domains.",
                             KESTRUM_PARAM("domains: domains to generate the mesh on.")),
    .checks = {{.kind = Step::Kind::Check,
                .check = in_range,
                .params = {"quad_mesh_quality"},
                .exception = "ModelError",
                .prefix = "'quad_mesh_quality' must be in range 1-6",
                .constants = {"1", "6"}}},
    .parameters = &mesh_wire,
    .call = "GenerateMeshOnSelectedDomains",
};
recorder::Slot generate_mesh_slot{&generate_mesh};

// The values each eccentricity type needs, in the order they are tested.
nb::object eccentricity_given(Call& c) {
    // Position 2 is the type, after self and the domain. The values follow in pairs from position
    // 3: ecc_1 and p1 at 3 and 4, ecc_2 and p2 at 5 and 6, ecc_3 and p3 at 7 and 8.
    nb::handle type = c[2];
    nb::object types = getattr(c.global(names::Domain), names::EccentricityType);
    // The type is compared with == against the members of the class found at call time.
    // TOP_ALIGNED and BOTTOM_ALIGNED match none of the three, so nothing is demanded for them.
    const bool is_constant = eq(type, getattr(types, names::CONSTANT));
    const bool is_one_way = eq(type, getattr(types, names::ONE_WAY));
    const bool is_two_way = eq(type, getattr(types, names::TWO_WAY));
    auto need = [&](size_t index, const char* text) {
        // None alone counts as missing, so an eccentricity of 0.0 is accepted. For a constant type
        // without a value the message reads: 'ecc_1' must be set for eccentricity_type = CONSTANT.
        if (c[index].is_none())
            raise(c.global(names::ModelError), std::string(text) +
                                                   " must be set for eccentricity_type = " +
                                                   to_text(getattr(type, names::name)));
    };
    if (is_constant || is_one_way || is_two_way)
        need(3, "'ecc_1'");
    // The order of these tests decides which message the caller sees. A one-way type given ecc_1
    // and nothing else reports ecc_2, although p1 is missing as well.
    if (is_one_way || is_two_way) {
        need(5, "'ecc_2'");
        need(4, "'p1'");
        need(6, "'p2'");
    }
    // A two-way type passes through all three groups and so needs all six values. The one-way type
    // stops after the second group, with two eccentricities and two points.
    if (is_two_way) {
        need(7, "'ecc_3'");
        need(8, "'p3'");
    }
    return {};
}
// Values that the type does not need are still sent, the eccentricities as 0.0. The point leaves
// name their parameters, unlike zero_point, so a given tuple is used.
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
// The parameter order is fixed by eccentricity_given, which reads the values by position. The
// keyword-only ones keep their place in that count.
constexpr Recording set_eccentricity{
    .name = "set_eccentricity",
    .params = {self_(), arg("domain", Ann::expr("Domain")),
               arg("eccentricity_type", Ann::expr("Domain.EccentricityType")),
               kwonly("ecc_1", Ann::float_()).def_none(), kwonly("p1", point_ann).def_none(),
               kwonly("ecc_2", Ann::float_()).def_none(), kwonly("p2", point_ann).def_none(),
               kwonly("ecc_3", Ann::float_()).def_none(), kwonly("p3", point_ann).def_none()},
    .ret = Ann::returns_none(),
    .doc = SET_ECCENTRICITY_DOC("Set the eccentricity of a domain.",
                                KESTRUM_PARAM("domain: domain to set the eccentricity of.")),
    .check = eccentricity_given,
    .parameters = &eccentricity_wire,
    .call = "SetExcentricity",
};
recorder::Slot set_eccentricity_slot{&set_eccentricity};

// All three methods are recordings. The last two are the ones that Domain.generate_mesh and
// Domain.set_eccentricity call with the domain in first place.
constexpr RecordTable domain_interface{
    .name = "DomainInterface",
    .bases = {"_Interface"},
    .doc = KESTRUM_INTERFACE_DOC("domains"),
    .members = {KESTRUM_CONTAINER(false, Ann::expr("Domain"), Ann::expr("Iterator[Domain]")),
                recorder::method(create_domain, create_domain_slot),
                recorder::method(generate_mesh, generate_mesh_slot),
                recorder::method(set_eccentricity, set_eccentricity_slot)},
};

// Node supports --------------------------------------------------------------------------------

// The pass of find_node_member over a registry of the module's own members, lines and nodes,
// with every value held in its instance's values, as the member and line readers would read
// them: the registry's members listed first (no code runs), then read in a pipeline, each stage
// a few members ahead of the next, that loads a member, finds its values, its line, the line's
// values and the ends while nearer members are compared. Gives false where a value is not so
// held, or some object is of another class: nothing was run then, and the caller's pass decides.
bool count_own_ends(PyObject* registry, nb::handle node, const AttributeReader& member_reader,
                    const AttributeReader& line_reader, nb::handle member_cls, nb::handle line_cls,
                    nb::handle node_cls, size_t& count, PyObject*& found) {
    auto* member_tp = reinterpret_cast<PyTypeObject*>(member_cls.ptr());
    auto* line_tp = reinterpret_cast<PyTypeObject*>(line_cls.ptr());
    auto* node_tp = reinterpret_cast<PyTypeObject*>(node_cls.ptr());
    AttributeSlot line_slot, end1_slot, end2_slot;
    // Everything that can rule out this pass for the classes as a whole is tested first, before
    // any member is touched. A false here costs the caller next to nothing.
    if (!member_reader.reads_values() || !line_reader.reads_values() ||
        !find_slot(member_tp, names::_line.ptr(), true, line_slot) ||
        !find_slot(line_tp, names::_node1.ptr(), true, end1_slot) ||
        !find_slot(line_tp, names::_node2.ptr(), true, end2_slot))
        return false;
    // Copied into constants of their own because the stages read them for each member.
    const Py_ssize_t at_line = line_slot.index, at_end1 = end1_slot.index,
                     at_end2 = end2_slot.index;
    // Holds borrowed pointers, which stay good since no Python code runs before the function
    // returns. A list with positions is needed because the stages reach several members ahead,
    // which walking the dict cannot do.
    std::vector<PyObject*> members;
    members.reserve(size_t(PyDict_GET_SIZE(registry)));
    PyObject *key = nullptr, *value = nullptr;
    Py_ssize_t pos = 0;
    while (PyDict_Next(registry, &pos, &key, &value))
        members.push_back(value);
    const size_t n = members.size();
    // What each member's stages found, kept until the member is compared.
    struct Found {
        PyObject** member_values = nullptr;
        PyObject* line = nullptr;
        PyObject** line_values = nullptr;
    };
    // The ring must be larger than the greatest distance ahead. With 32 places and at most 24
    // members ahead, the notes on a member are not overwritten before it is compared. The
    // distances fall from stage to stage, so each stage runs after the one it builds on.
    constexpr size_t ring = 32, load_member = 24, find_values = 18, find_line = 12,
                     find_line_values = 6, load_ends = 3;
    Found found_at[ring];
    // Accepts null and gives null for it, so a stage that found nothing passes that on without a
    // test of its own. The exact type is compared before the values are asked for.
    auto values_of = [](PyObject* obj, PyTypeObject* tp) -> PyObject** {
        return obj && Py_TYPE(obj) == tp ? instance_values(obj) : nullptr;
    };
    auto load = [](PyObject* obj) {
        // On CPython some of an object's bookkeeping lies in front of its address, so the words
        // before it are fetched too. A prefetch is a hint and does not fault on a bad address.
        __builtin_prefetch(reinterpret_cast<char*>(obj) - 4 * sizeof(PyObject*));
        __builtin_prefetch(obj);
    };
    // Stage k of the member at position i; the first members go through every stage at once.
    auto stage = [&](size_t k, size_t i) {
        // Positions wrap around, so member 35 uses the place that member 3 had.
        Found& f = found_at[i % ring];
        switch (k) {
        case 0:
            load(members[i]);
            break;
        case 1:
            // The place still holds what an earlier member left. Without the reset a member whose
            // values cannot be read would keep the line of that earlier one and be compared with
            // it.
            f = {};
            if ((f.member_values = values_of(members[i], member_tp)))
                __builtin_prefetch(f.member_values + at_line);
            break;
        case 2:
            // The assignment in the condition is intended: the line is stored for the later stages
            // and fetched when it is not null.
            if (f.member_values && (f.line = f.member_values[at_line]))
                load(f.line);
            break;
        case 3:
            // When the line is null or of another class the result is null, and the comparison
            // below then gives up the whole pass.
            if ((f.line_values = values_of(f.line, line_tp)))
                __builtin_prefetch(f.line_values + at_end1);
            break;
        default:
            // The nodes are fetched because the comparison reads their type, not just their
            // address.
            if (f.line_values) {
                if (PyObject* end = f.line_values[at_end1])
                    __builtin_prefetch(end);
                if (PyObject* end = f.line_values[at_end2])
                    __builtin_prefetch(end);
            }
        }
    };
    constexpr size_t ahead[] = {load_member, find_values, find_line, find_line_values, load_ends};
    // The main loop starts stage k at member ahead[k], so the members before that are handled
    // here. Member 4 gets the stages with distances 24, 18, 12 and 6 now, and the one with
    // distance 3 when the main loop is at member 1.
    for (size_t i = 0; i < n && i < ahead[0]; ++i)
        for (size_t k = 0; k < 5; ++k)
            if (i < ahead[k])
                stage(k, i);
    // Set here and then changed as members are compared. After a false they may hold part of a
    // count, so the caller has to reset them.
    count = 0;
    found = nullptr;
    for (size_t i = 0; i < n; ++i) {
        // Near the end of the list the positions ahead run out, so fewer stages start. Those
        // members have already been through the earlier stages.
        for (size_t k = 0; k < 5; ++k)
            if (i + ahead[k] < n)
                stage(k, i + ahead[k]);
        const Found& f = found_at[i % ring];
        // The reads of the readers: an object of exactly the class, the value in its values.
        if (!f.member_values || !f.line || !f.line_values)
            return false;
        PyObject* start = f.line_values[at_end1];
        PyObject* end = f.line_values[at_end2];
        // The types must be exact, because identity is a full answer for the module's own nodes
        // only. One foreign end makes the pass give up, even when matches were found before it.
        if (!start || !end || Py_TYPE(start) != node_tp || Py_TYPE(end) != node_tp)
            return false;
        // Gives 0, 1 or 2, the last for a line whose two ends are the same node. MemberEnds counts
        // in the same way.
        const size_t hits = size_t(start == node.ptr()) + size_t(end == node.ptr());
        // Keeps the first match in the order of the registry, as the list-based pass does.
        if (hits && !found)
            found = members[i];
        count += hits;
    }
    // An empty registry also ends here, with a count of 0, which the caller turns into its error
    // message.
    return true;
}

// The one member whose line starts or ends at the node: the end nodes of the registry's members
// listed in order, counted as list.count counts (identity, then ==).
nb::object find_node_member(Call& c) {
    nb::handle node = c[1];
    // The members are read from the line interface at each call, so beams defined after this
    // interface was made are found.
    nb::object registry = getattr(getattr(c.self(), names::_lines), names::_members);
    nb::handle node_cls = c.global(names::Node);
    // Used by every way of searching, so the errors are the same whichever is taken. It returns
    // only when the count is 1, and the code after it relies on that.
    auto refuse_count = [&](size_t count) {
        if (count == 0)
            raise(c.global(names::ModelError), "node is not part of a member (line)");
        if (count > 1)
            raise(c.global(names::ModelError),
                  "cannot create a nodal support on a node that is part of 2 or more members");
    };
    // A node of the module's own class: the module's nodes compare by identity, so the ends are
    // read and compared in one pass over the registry; any other end is compared with ==.
    // The module's own members, lines and nodes (no equality of their own, no code run to read
    // them): read and compared by identity in one pass over the registry. Anything else goes
    // through the list of end nodes, counted with == and then indexed.
    nb::handle member_cls = c.global(names::Member), line_cls = c.global(names::Line);
    // The dict must be exact because a subclass could give other values through values() than
    // PyDict_Next sees. A node of a subclass goes to the general pass, where its own equality is
    // used.
    if (type_of(node).is(node_cls) && PyDict_CheckExact(registry.ptr())) {
        AttributeReader member_reader(member_cls, {&names::_line});
        AttributeReader line_reader(line_cls, {&names::_node1, &names::_node2});
        MemberEnds& index = c.state().native<MemberEnds>();
        // The index is tried first and built when it does not match. Repeated searches with an
        // unchanged registry then cost one map lookup in place of a walk over all members.
        if (member_reader.reads_values() && line_reader.reads_values() &&
            (index.current(registry.ptr(), member_cls, line_cls, node_cls) ||
             index.build(registry.ptr(), member_cls, line_cls, node_cls))) {
            auto at = index.ends.find(node.ptr());
            // A node without an entry counts as 0, and refuse_count raises for it. The entry is
            // therefore not read below unless it exists.
            refuse_count(at == index.ends.end() ? 0 : at->second.count);
            return nb::borrow(at->second.first);
        }
        PyObject *key = nullptr, *value = nullptr, *found = nullptr;
        Py_ssize_t pos = 0;
        size_t count = 0;
        // Reached when the index could not be used or built. It answers from the same values
        // without keeping anything for the next search.
        if (count_own_ends(registry.ptr(), node, member_reader, line_reader, member_cls, line_cls,
                           node_cls, count, found)) {
            refuse_count(count);
            return nb::borrow(found);
        }
        // The failed pass may have counted some members, so counting starts again from nothing.
        count = 0;
        found = nullptr;
        // Turns false at the first object of another class. What was counted by then is dropped,
        // and the general pass below starts over.
        bool own = true;
        // Borrowed while nothing runs: what the instances hold, else a lookup kept in `held`.
        auto read = [](const AttributeReader& reader, nb::handle obj, int i, nb::object& held) {
            // A value found in place is returned borrowed, without touching the holder. Otherwise
            // the full lookup is made and its result stored in the holder, since nothing else
            // might keep it alive.
            if (PyObject* v = reader.peek(obj, i))
                return v;
            held = reader.get(obj, i);
            return held.ptr();
        };
        // One holder each for the line, its start and its end, so that looking up one does not
        // release another still in use.
        nb::object held[3];
        while (own && PyDict_Next(registry.ptr(), &pos, &key, &value)) {
            if (!type_of(value).is(member_cls)) {
                own = false;
                break;
            }
            nb::handle line = read(member_reader, value, 0, held[0]);
            if (!type_of(line).is(line_cls)) {
                own = false;
                break;
            }
            nb::handle start = read(line_reader, line, 0, held[1]);
            nb::handle end = read(line_reader, line, 1, held[2]);
            // Both ends must be of the node class for the identity test to count. The loop
            // condition looks at this flag before going to the next member.
            own = type_of(start).is(node_cls) && type_of(end).is(node_cls);
            const size_t hits = size_t(start.is(node)) + size_t(end.is(node));
            if (own && hits && !found)
                found = value;
            count += hits;
        }
        // A result is given only when the walk reached the end of the registry with nothing
        // foreign in it.
        if (own) {
            refuse_count(count);
            return nb::borrow(found);
        }
    }
    // A list is made first because the attribute reads and comparisons below can run Python code,
    // which might change the registry while it is being walked.
    nb::object members = to_list(call_method(registry, names::values));
    const Py_ssize_t n = PyList_GET_SIZE(members.ptr());
    // Owned references are kept, as an end could come from a property and have no other owner. The
    // comparisons take place after all ends are read.
    std::vector<nb::object> ends;
    ends.reserve(size_t(2 * n));
    for (Py_ssize_t i = 0; i < n; ++i) {
        nb::object line = getattr(PyList_GET_ITEM(members.ptr(), i), names::_line);
        // Two entries per member, start then end, give member i the positions 2i and 2i + 1. The
        // division at the end of the function depends on that.
        ends.push_back(getattr(line, names::_node1));
        ends.push_back(getattr(line, names::_node2));
    }
    size_t count = 0;
    // Every end is compared before anything is decided, so a second match is seen and refused.
    for (const nb::object& end : ends)
        count += eq(end, node) ? 1 : 0;
    refuse_count(count);
    size_t position = 0;
    // One end has compared equal by now, which is what ends this search. It repeats the comparison
    // to find the place that the count does not give.
    while (!eq(ends[position], node))
        ++position;
    // Halving the position gives the member: position 5 is the end of the third member, index 2.
    return nb::borrow(PyList_GET_ITEM(members.ptr(), Py_ssize_t(position / 2)));
}

// self._find_node_member(node), of type beam or rib.
nb::object beam_or_rib_at_node(Call& c) {
    // Called through self, so an override of _find_node_member is used. Its errors, for no member
    // or for several, come before the type is looked at.
    nb::object member = call_method(c.self(), names::_find_node_member, {c[1]});
    nb::object types = getattr(c.global(names::Member), names::Type);
    nb::object type = getattr(member, names::_type);
    // The type must differ from both members to be refused. For a beam the first comparison is
    // false and the second is not made.
    if (truth(rich_compare(type, getattr(types, names::BEAM), Py_NE)) &&
        truth(rich_compare(type, getattr(types, names::RIB), Py_NE)))
        raise(c.global(names::ModelError),
              "node is not part of a member of one of following types: (beam, rib)");
    // The member found is handed back to the recording, where the BeamId leaf takes its id. The
    // other checks return an empty object because they only refuse.
    return member;
}

// Expression text for the keyword defaults of both support methods, which is resolved against the
// LineSupport class. Node supports use that enumeration too, as they have none of their own.
constexpr const char* linear = "LineSupport.NonLinearity.LINEAR";
constexpr Ann non_linearity_ann = Ann::expr("LineSupport.NonLinearity");

// Each leaf pairs a short key with a parameter ending in the same letters. The two templates after
// it repeat the six directions for non-linearity and resistance.
constexpr Template node_stiffnesses{{arg_leaf("x", "stiffness_x"), arg_leaf("y", "stiffness_y"),
                                     arg_leaf("z", "stiffness_z"), arg_leaf("xx", "stiffness_xx"),
                                     arg_leaf("yy", "stiffness_yy"),
                                     arg_leaf("zz", "stiffness_zz")}};
constexpr Template node_non_linearity{
    {value_leaf("x", "non_linearity_x"), value_leaf("y", "non_linearity_y"),
     value_leaf("z", "non_linearity_z"), value_leaf("xx", "non_linearity_xx"),
     value_leaf("yy", "non_linearity_yy"), value_leaf("zz", "non_linearity_zz")}};
constexpr Template node_resistances{{arg_leaf("x", "resistance_x"), arg_leaf("y", "resistance_y"),
                                     arg_leaf("z", "resistance_z"), arg_leaf("xx", "resistance_xx"),
                                     arg_leaf("yy", "resistance_yy"),
                                     arg_leaf("zz", "resistance_zz")}};
// NodeId comes from the argument, but BeamId has no parameter: it is the id of the member that the
// check found at the node.
constexpr Template node_support_wire{{nested("Stiffnesses", node_stiffnesses),
                                      nested("NonLinearity", node_non_linearity),
                                      nested("Resistances", node_resistances),
                                      id_leaf("NodeId", "node"),
                                      {"BeamId", LK::FoundId}}};
// The check runs first and both refuses and supplies, so it cannot be dropped without losing
// BeamId. All stiffnesses default to 0.0, and a caller names the directions that are to be
// supported.
constexpr Recording create_node_support{
    .name = "create_relative_to_member",
    .params = {self_(),
               arg("node", Ann::expr("Node")),
               kwonly("stiffness_x", Ann::float_()).def(0.0),
               kwonly("stiffness_y", Ann::float_()).def(0.0),
               kwonly("stiffness_z", Ann::float_()).def(0.0),
               kwonly("stiffness_xx", Ann::float_()).def(0.0),
               kwonly("stiffness_yy", Ann::float_()).def(0.0),
               kwonly("stiffness_zz", Ann::float_()).def(0.0),
               kwonly("resistance_x", Ann::float_()).def(0.0),
               kwonly("resistance_y", Ann::float_()).def(0.0),
               kwonly("resistance_z", Ann::float_()).def(0.0),
               kwonly("resistance_xx", Ann::float_()).def(0.0),
               kwonly("resistance_yy", Ann::float_()).def(0.0),
               kwonly("resistance_zz", Ann::float_()).def(0.0),
               kwonly("non_linearity_x", non_linearity_ann).def_expr(linear),
               kwonly("non_linearity_y", non_linearity_ann).def_expr(linear),
               kwonly("non_linearity_z", non_linearity_ann).def_expr(linear),
               kwonly("non_linearity_xx", non_linearity_ann).def_expr(linear),
               kwonly("non_linearity_yy", non_linearity_ann).def_expr(linear),
               kwonly("non_linearity_zz", non_linearity_ann).def_expr(linear)},
    .ret = Ann::expr("NodeSupport"),
    .doc = "Create a nodal support, relative to the member's local coordinate system.",
    .check = beam_or_rib_at_node,
    .parameters = &node_support_wire,
    .call = "AddNodalBeamRelative",
    .handle = &names::NodeSupport,
    .handle_args = {id_arg},
};
recorder::Slot create_node_support_slot{&create_node_support};

// The line interface is stored because the search for a member goes through its _members. This
// interface must therefore be made after that one.
constexpr Constructor node_support_interface_init{
    .params = {self_(), arg("lines", Ann::expr("LineInterface"))},
    .steps = {{.kind = Step::Kind::Base}, store("_lines", value_of("lines"))}};
// _find_node_member is listed as a plain method and not a recording: it looks something up and
// adds no instruction.
constexpr RecordTable node_support_interface{
    .name = "NodeSupportInterface",
    .bases = {"_Interface"},
    .doc = KESTRUM_INTERFACE_DOC("node_supports"),
    .init = &node_support_interface_init,
    .members = {KESTRUM_CONTAINER(false, Ann::expr("NodeSupport"),
                                  Ann::expr("Iterator[NodeSupport]")),
                recorder::method(create_node_support, create_node_support_slot),
                {.kind = Member::Kind::Method,
                 .name = "_find_node_member",
                 .impl = find_node_member,
                 .params = {self_(), arg("node", Ann::expr("Node"))},
                 .ret = Ann::expr("Member")}},
};

// Line supports --------------------------------------------------------------------------------

nb::object beam_only(Call& c) {
    // Argument 1 is the member. The test asks for equality with BEAM, so a rib is refused here
    // although a nodal support accepts one.
    nb::object beam = getattr(getattr(c.global(names::Member), names::Type), names::BEAM);
    if (!truth(rich_compare(getattr(c[1], names::_type), beam, Py_EQ)))
        raise(c.global(names::ModelError), "member must be of type 'beam'");
    return {};
}
constexpr Template line_stiffnesses{
    {arg_leaf("x", "k_x"), arg_leaf("y", "k_y"), arg_leaf("z", "k_z")}};
constexpr Template line_non_linearity{{value_leaf("x", "non_linearity_x"),
                                       value_leaf("y", "non_linearity_y"),
                                       value_leaf("z", "non_linearity_z")}};
constexpr Template line_resistances{{arg_leaf("x", "resistance_fx"), arg_leaf("y", "resistance_fy"),
                                     arg_leaf("z", "resistance_fz")}};
// BeamId is the member's id, which is that of its line. The other three entries hold one value for
// each of x, y and z.
constexpr Template line_support_wire{
    {id_leaf("BeamId", "member"), nested("StiffnessesXYZ", line_stiffnesses),
     nested("NonLinearityXYZ", line_non_linearity), nested("ResistancesXYZ", line_resistances)}};
// The three stiffnesses are required, in contrast to the nodal support, where all of them have a
// default. Non-linearity and resistance can be left out.
constexpr Recording create_line_support{
    .name = "create_on_member",
    .params = {self_(), arg("member", Ann::expr("Member")), arg("k_x", Ann::float_()),
               arg("k_y", Ann::float_()), arg("k_z", Ann::float_()),
               kwonly("non_linearity_x", non_linearity_ann).def_expr(linear),
               kwonly("non_linearity_y", non_linearity_ann).def_expr(linear),
               kwonly("non_linearity_z", non_linearity_ann).def_expr(linear),
               kwonly("resistance_fx", Ann::float_()).def(0.0),
               kwonly("resistance_fy", Ann::float_()).def(0.0),
               kwonly("resistance_fz", Ann::float_()).def(0.0)},
    .ret = Ann::expr("LineSupport"),
    .doc = "Create a line support on a member (beam), in the member's coordinate system.",
    .check = beam_only,
    .parameters = &line_support_wire,
    .call = "AddBeamElasticFoundation",
    .handle = &names::LineSupport,
    .handle_args = {id_arg},
};
recorder::Slot create_line_support_slot{&create_line_support};
constexpr RecordTable line_support_interface{
    .name = "LineSupportInterface",
    .bases = {"_Interface"},
    .doc = KESTRUM_INTERFACE_DOC("line_supports"),
    .members = {KESTRUM_CONTAINER(false, Ann::expr("LineSupport"),
                                  Ann::expr("Iterator[LineSupport]")),
                recorder::method(create_line_support, create_line_support_slot)},
};

// Load cases and load combinations -------------------------------------------------------------

constexpr Template load_case_wire{
    {{"Name", LK::Name}, constant("LoadCaseType", "LoadCase._Type.STANDARD.value")}};
// The name may be given by position and defaults to None. The type is not a parameter: the
// template sends STANDARD, the one member the enumeration has.
constexpr Recording create_load_case{
    .name = "create",
    .params = {self_(), arg("name", Ann::str()).def_none()},
    .ret = Ann::expr("LoadCase"),
    .doc = "Create a load case.\n\n"
           "        :param name: name of the load case (default: auto).\n        ",
    .duplicate = "Load case with name '",
    .parameters = &load_case_wire,
    .call = "Add",
    .handle = &names::LoadCase,
    .handle_args = {id_arg, name_arg},
};
recorder::Slot create_load_case_slot{&create_load_case};
constexpr RecordTable load_case_interface{
    .name = "LoadCaseInterface",
    .bases = {"_Interface"},
    .doc = KESTRUM_INTERFACE_DOC("load_cases"),
    .members = {KESTRUM_CONTAINER(false, Ann::expr("LoadCase"), Ann::expr("Iterator[LoadCase]")),
                recorder::method(create_load_case, create_load_case_slot)},
};

// Factors and ids are drawn from the same dict, as its values and its keys. A dict gives both in
// one order, so {a: 1.2, b: 1.5} yields 1.2 and 1.5 beside the ids of a and b.
constexpr Template load_combination_wire{{{"Name", LK::Name},
                                          value_leaf("CombinationType", "combination_type"),
                                          {"Factors", LK::Listed, "load_case_factors", "values"},
                                          {"LoadCaseIds", LK::Ids, "load_case_factors", "keys"}}};
// The keys of the dict have to be load case objects, as their ids are read. The dict itself is not
// passed on to the handle, which gets the id and the name.
constexpr Recording create_load_combination{
    .name = "create",
    .params = {self_(), arg("combination_type", Ann::expr("LoadCombination.Type")),
               arg("load_case_factors", Ann::expr("Dict[LoadCase, float]")),
               kwonly("name", Ann::str()).def_none()},
    .ret = Ann::expr("LoadCombination"),
    .doc = "Create a load combination from given load cases and factors.\n\n"
           "        :param combination_type: load combination type.\n"
           "        :param load_case_factors: factorized load cases {load_case: factor}.\n"
           "        :param name: name of the load combination (default: auto).\n        ",
    .duplicate = "Load combination with name '",
    .parameters = &load_combination_wire,
    .call = "Add",
    .handle = &names::LoadCombination,
    .handle_args = {id_arg, name_arg},
};
recorder::Slot create_load_combination_slot{&create_load_combination};
constexpr RecordTable load_combination_interface{
    .name = "LoadCombinationInterface",
    .bases = {"_Interface"},
    .doc = KESTRUM_INTERFACE_DOC("load_combinations"),
    .members = {KESTRUM_CONTAINER(false, Ann::expr("LoadCombination"),
                                  Ann::expr("Iterator[LoadCombination]")),
                recorder::method(create_load_combination, create_load_combination_slot)},
};

// Loads ----------------------------------------------------------------------------------------

constexpr Leaf item(const char* key, const char* param, const char* index) {
    // The index is given as text, like other expressions in these templates: item("P1", "load",
    // "0") takes load[0].
    return {key, LK::Item, param, index};
}
constexpr Ann load_case_ann = Ann::expr("LoadCase");
constexpr Ann domain_ann = Ann::expr("Domain");

nb::object component_xyz(Call& c) {
    nb::object axes = getattr(c.global(names::Load), names::Axis);
    // Position 4 is the component, after self, load case, domain and load. Keyword-only parameters
    // still stand at their place in the list.
    nb::handle component = c[4];
    // A component that does not differ from one of the three axes is accepted at once. XX, YY and
    // ZZ differ from all of them and reach the error below.
    for (Name* n : {&names::X, &names::Y, &names::Z})
        if (!truth(rich_compare(component, getattr(axes, *n), Py_NE)))
            return {};
    raise(c.global(names::ModelError), "'component' must be one of (X, Y, Z)");
}
// P1 to P3 are the load's magnitudes at the three points, while the points themselves are spread
// over x1 to z3. WindowLoad is the opposite of load_on_hole, so the default False is sent as true.
constexpr Template linear_data{
    {id_leaf("LoadCaseId", "load_case"),
     id_leaf("DomainId", "domain"),
     value_leaf("DistributionType", "distribution_type"),
     constant("LoadDistributionType", "Load._LoadDistributionType.LINEAR.value"),
     value_leaf("Component", "component"),
     item("P1", "load", "0"),
     item("P2", "load", "1"),
     item("P3", "load", "2"),
     item("x1", "point_1", "0"),
     item("y1", "point_1", "1"),
     item("z1", "point_1", "2"),
     item("x2", "point_2", "0"),
     item("y2", "point_2", "1"),
     item("z2", "point_2", "2"),
     item("x3", "point_3", "0"),
     item("y3", "point_3", "1"),
     item("z3", "point_3", "2"),
     {"WindowLoad", LK::NotFlag, "load_on_hole"}}};
constexpr Template linear_wire{{nested("Data", linear_data)}};
// The check reads the component by position, so the parameters before it must keep their order.
// The load and the three points are all tuples of three, but the first holds magnitudes and the
// others positions.
constexpr Recording create_domain_linear{
    .name = "create_domain_linear",
    .params = {self_(), arg("load_case", load_case_ann), arg("domain", domain_ann),
               arg("load", point_ann), kwonly("component", Ann::expr("Load.Axis")),
               kwonly("point_1", point_ann), kwonly("point_2", point_ann),
               kwonly("point_3", point_ann),
               kwonly("distribution_type", Ann::expr("Load.DistributionType"))
                   .def_expr("Load.DistributionType.GLOBAL"),
               kwonly("load_on_hole", Ann::bool_()).def(false)},
    .ret = Ann::expr("Load"),
    .doc = "Create a linear distributed load on a domain.\n\n"
           "        :param load_case: load case to add the load to.\n"
           "        :param domain: domain to put the load on.\n"
           "        :param load: magnitudes of the load at point_1, point_2 and point_3 [kN].\n"
           "        :param component: direction of the load (X, Y, Z only).\n"
           "        :param point_1: position (x, y, z) of the first point [m].\n"
           "        :param point_2: position (x, y, z) of the second point [m].\n"
           "        :param point_3: position (x, y, z) of the third point [m].\n"
           "        :param distribution_type: distribution type (default: GLOBAL).\n"
           "        :param load_on_hole: apply the load on holes (default: False: the load "
           "disappears on holes).\n        ",
    .check = component_xyz,
    .parameters = &linear_wire,
    .call = "AddDomainLinear",
    .handle = &names::Load,
    .handle_args = {id_arg},
};
recorder::Slot create_domain_linear_slot{&create_domain_linear};

// Here the three numbers of the load are its x, y and z components at every point of the domain.
// In the linear load the same parameter holds one magnitude for each of three points.
constexpr Template constant_data{
    {id_leaf("LoadCaseId", "load_case"), id_leaf("DomainId", "domain"), item("qx", "load", "0"),
     item("qy", "load", "1"), item("qz", "load", "2"),
     value_leaf("DistributionType", "distribution_type"), value_leaf("SystemGLR", "system")}};
constexpr Template constant_wire{{nested("Data", constant_data)}};
// The distribution type is taken from SurfaceDistributionType, whose numbers differ from those of
// the linear load. Neither default needs a check, as any member of the enumerations can be sent.
constexpr Recording create_domain_constant{
    .name = "create_domain_constant",
    .params = {self_(), arg("load_case", load_case_ann), arg("domain", domain_ann),
               arg("load", point_ann),
               kwonly("distribution_type", Ann::expr("Load.SurfaceDistributionType"))
                   .def_expr("Load.SurfaceDistributionType.SURFACE"),
               kwonly("system", Ann::expr("Load.System")).def_expr("Load.System.GLOBAL")},
    .ret = Ann::expr("Load"),
    .doc = "Create a constant distributed load on a domain.\n\n"
           "        :param load_case: load case to add the load to.\n"
           "        :param domain: domain to put the load on.\n"
           "        :param load: magnitude of the load (x, y, z) [kN].\n"
           "        :param distribution_type: distribution type (default: SURFACE).\n"
           "        :param system: coordinate system (default: GLOBAL).\n        ",
    .parameters = &constant_wire,
    .call = "AddDomainConstant",
    .handle = &names::Load,
    .handle_args = {id_arg},
};
recorder::Slot create_domain_constant_slot{&create_domain_constant};

constexpr Template domain_weight_wire{
    {id_leaf("DomainId", "domain"), id_leaf("LoadCaseId", "load_case")}};
// No magnitude is passed, since the record names the domain and the load case and nothing else.
constexpr Recording create_domain_self_weight{
    .name = "create_domain_self_weight",
    .params = {self_(), arg("load_case", load_case_ann), arg("domain", domain_ann)},
    .ret = Ann::expr("Load"),
    .doc = "Create a self-weight load on a domain.\n\n"
           "        :param load_case: load case to add the load to.\n"
           "        :param domain: domain to put the load on.\n        ",
    .parameters = &domain_weight_wire,
    .call = "AddDomainSelfWeight",
    .handle = &names::Load,
    .handle_args = {id_arg},
};
recorder::Slot create_domain_self_weight_slot{&create_domain_self_weight};

// The field is called LineId but is filled with the member's id. That is right because a member
// takes its id from the line it was made of.
constexpr Template beam_weight_wire{
    {id_leaf("LineId", "member"), id_leaf("LoadCaseId", "load_case")}};
constexpr Recording create_beam_self_weight{
    .name = "create_beam_self_weight",
    .params = {self_(), arg("load_case", load_case_ann), arg("member", Ann::expr("Member"))},
    .ret = Ann::expr("Load"),
    .doc = "Create a self-weight load on a member (beam).\n\n"
           "        :param load_case: load case to add the load to.\n"
           "        :param member: member to put the load on.\n        ",
    .parameters = &beam_weight_wire,
    .call = "AddBeamSelfWeight",
    .handle = &names::Load,
    .handle_args = {id_arg},
};
recorder::Slot create_beam_self_weight_slot{&create_beam_self_weight};

// The four methods all return the same Load class, which holds an id alone. What kind of load it
// is can be read from the instruction but not from the handle.
constexpr RecordTable load_interface{
    .name = "LoadInterface",
    .bases = {"_Interface"},
    .doc = KESTRUM_INTERFACE_DOC("loads"),
    .members = {KESTRUM_CONTAINER(false, Ann::expr("Load"), Ann::expr("Iterator[Load]")),
                recorder::method(create_domain_linear, create_domain_linear_slot),
                recorder::method(create_domain_constant, create_domain_constant_slot),
                recorder::method(create_domain_self_weight, create_domain_self_weight_slot),
                recorder::method(create_beam_self_weight, create_beam_self_weight_slot)},
};

// Sections -------------------------------------------------------------------------------------

constexpr Template result_block{{constant("AnalysisType", "0"), constant("CombinationType", "0"),
                                 constant("EnvelopeUID", "0"), constant("LoadCaseId", "1"),
                                 constant("LoadCombinationId", "1"), constant("LoadLevel", "1"),
                                 constant("MinMaxType", "2"), constant("ResultType", "1")}};
// The caller supplies the name and three tuples: start point, normal vector and end point. The
// remaining fields are fixed, among them the type, which is always SEGMENT.
constexpr Template section_record{{constant("SectionType", "Section._Type.SEGMENT.value"),
                                   {"Name", LK::Name},
                                   constant("Visible", "0"),
                                   {"P", LK::PointOf, "start_point"},
                                   {"N", LK::PointOf, "normal_vector"},
                                   {"SegmentEndP", LK::PointOf, "end_point"},
                                   constant("InAllResultBlocks", "1"),
                                   nested("ResultBlock", result_block),
                                   constant("ForAllResultComponents", "1"),
                                   constant("ResultComponent", "0"),
                                   constant("DisplayMode", "0"),
                                   constant("L", "0"),
                                   constant("R", "0"),
                                   constant("DiagOnBothSide", "0"),
                                   constant("DiagInPlane", "0")}};
constexpr Template section_wire{{nested("Section", section_record)}};
// The end point comes before the normal vector in the parameters but after it in the record. The
// leaves go by name, so the two orders need not agree.
constexpr Recording create_section{
    .name = "create",
    .params = {self_(), arg("start_point", point_ann), arg("end_point", point_ann),
               arg("normal_vector", point_ann), kwonly("name", Ann::str()).def_none()},
    .ret = Ann::expr("Section"),
    .doc = "Create a section (segment) from coordinates, to obtain results from.\n\n"
           "        :param start_point: position (x, y, z) of the start point [m].\n"
           "        :param end_point: position (x, y, z) of the end point [m].\n"
           "        :param normal_vector: components (x, y, z) of the normal vector [m].\n"
           "        :param name: name of the section (default: auto).\n        ",
    .duplicate = "Section with name '",
    .parameters = &section_wire,
    .call = "Add",
    .handle = &names::Section,
    .handle_args = {id_arg, self_arg, name_arg},
};
recorder::Slot create_section_slot{&create_section};
constexpr RecordTable section_interface{
    .name = "SectionInterface",
    .bases = {"_Interface"},
    .doc = KESTRUM_INTERFACE_DOC("sections"),
    .members = {KESTRUM_CONTAINER(false, Ann::expr("Section"), Ann::expr("Iterator[Section]")),
                recorder::method(create_section, create_section_slot)},
};

// Result requests and the calculation ----------------------------------------------------------

using recorder::Request;
using RK = Request::Kind;

// Opens an initializer that the place of use continues, so it ends without a comma. The remaining
// entries must follow in the order in which Request declares them. The default None for the
// objects stands for all of them, and by_load_case chooses between .by_case and .by_combination.
#define KESTRUM_OBJECT_REQUEST(method, objects_name, ann, summary, what)                           \
    .name = method,                                                                                \
    .params = {self_(), arg(objects_name, Ann::expr(ann)).def_none(),                              \
               kwonly("by_load_case", Ann::bool_()).def(true)},                                    \
    .doc = summary "\n\n        :param " objects_name ": " what                                    \
                   "\n        :param by_load_case: True for the results on all load cases, "       \
                   "False for the results on all load combinations.\n        ",                    \
    .kind = RK::PerObject

// The target is the displacement list, which results_wire writes under Displacements. The two
// force requests below go to the other list.
constexpr Request nodal_displacements{
    KESTRUM_OBJECT_REQUEST("nodal_displacements", "nodes", "List[Node]",
                           "Request nodal displacements for all load cases or combinations.",
                           "nodes to request the results for (default: all nodes)."),
    .objects = "_nodes",
    .target = "_displacement_instructions",
    .key = "NodeId",
    .by_case = "NodalDisplacementByLoadCaseId",
    .by_combination = "NodalDisplacementByLoadCombinationId"};
constexpr Request nodal_support_forces{
    KESTRUM_OBJECT_REQUEST("nodal_support_forces", "node_supports", "List[NodeSupport]",
                           "Request nodal support forces for all load cases or combinations.",
                           "node supports to request the results for (default: all node "
                           "supports)."),
    .objects = "_node_supports",
    .target = "_force_instructions",
    .key = "NodalSupportId",
    .by_case = "NodalSupportForceByLoadCaseId",
    .by_combination = "NodalSupportForceByLoadCombinationId"};
// With .members set, the objects are the members held by the line interface and not its lines.
// Their ids serve as LineId because both are the same number.
constexpr Request line_forces{
    KESTRUM_OBJECT_REQUEST("line_forces", "members", "List[Member]",
                           "Request line forces for all load cases or combinations.",
                           "members to request the results for (default: all members)."),
    .objects = "_lines",
    .members = true,
    .target = "_force_instructions",
    .key = "LineId",
    .by_case = "LineForcesByLoadCaseId",
    .by_combination = "LineForcesByLoadCombinationId"};

// Also fills in .objects, as both section requests read _sections. The load combinations have to
// be given here, since cases has no default, and chain_index starts at 1.
#define KESTRUM_SECTION_REQUEST(method, summary)                                                   \
    .name = method,                                                                                \
    .params = {self_(), arg("sections", Ann::expr("List[Section]")),                               \
               arg("cases", Ann::expr("List[LoadCombination]")),                                   \
               arg("chain_index", Ann::int_()).def(1)},                                            \
    .doc = summary "\n\n        :param sections: sections to request the results for (default: "   \
                   "all sections).\n        :param cases: load combinations to request the "       \
                   "results for.\n        :param chain_index: index of the segment chain to "      \
                   "request the results for.\n        ",                                           \
    .kind = RK::PerSection, .objects = "_sections"

// No key for combinations is set, because these requests have no by_load_case choice. The
// instruction named under .by_case is the one for load combinations.
constexpr Request section_surface_forces{
    KESTRUM_SECTION_REQUEST("section_surface_forces",
                            "Request section chain's surface forces for given load combinations."),
    .by_case = "GetSegmentChainSurfaceForcesByLoadCombinationId"};
constexpr Request section_surface_stresses{
    KESTRUM_SECTION_REQUEST(
        "section_surface_stresses",
        "Request section chain's surface stresses for given load combinations."),
    .by_case = "GetSegmentChainSurfaceStressesByLoadCombinationId"};

// Forces and displacements are serialized from this object's own lists. The entry for sections
// goes one step further, to the instruction list inside the section interface, so the sections
// created there are part of the result record.
constexpr Serializer results_wire{.keys = {{.key = "Forces",
                                            .source = "_force_instructions",
                                            .wire = Wire::Nested,
                                            .name = "serialize"},
                                           {.key = "Displacements",
                                            .source = "_displacement_instructions",
                                            .wire = Wire::Nested,
                                            .name = "serialize"},
                                           {.key = "Sections",
                                            .source = "_sections",
                                            .wire = Wire::Nested,
                                            .name = "_instructions.serialize"}}};

// The class has no base, so there is no Base step and both lists are made here. The four
// interfaces are stored and not copied, and objects added to them later can still be requested.
constexpr Constructor result_interface_init{
    .params = {self_(), arg("nodes", Ann::expr("NodeInterface")),
               arg("node_supports", Ann::expr("NodeSupportInterface")),
               arg("lines", Ann::expr("LineInterface")),
               arg("sections", Ann::expr("SectionInterface"))},
    .steps = {store("_nodes", value_of("nodes")),
              store("_node_supports", value_of("node_supports")),
              store("_lines", value_of("lines")), store("_sections", value_of("sections")),
              store("_force_instructions", computed(new_instruction_list)),
              store("_displacement_instructions", computed(new_instruction_list))},
    .ret = Ann::returns_none()};
// The methods come from recorder::request and need no slot, so they do not appear in the list
// given to recorder::prepare.
constexpr RecordTable result_interface{
    .name = "ResultInterface",
    .init = &result_interface_init,
    .members = {recorder::request(nodal_displacements), recorder::request(nodal_support_forces),
                recorder::request(line_forces), recorder::request(section_surface_forces),
                recorder::request(section_surface_stresses),
                serializer("_serialize", results_wire)},
};

constexpr Template linear_analysis_wire{
    {constant("UserInteraction", "_Calculation.UserInteraction.AUTO_CORRECT.value")}};
// The list is named explicitly, because this interface keeps its instructions under the public
// name instructions and not _instructions. Without it the recording would look for an attribute
// the class does not set.
constexpr Recording create_linear_analysis{
    .name = "create_linear_analysis",
    .params = {self_()},
    .ret = Ann::returns_none(),
    .parameters = &linear_analysis_wire,
    .call = "LinearAnalysis",
    .list = "instructions",
};
recorder::Slot create_linear_analysis_slot{&create_linear_analysis};

constexpr Constructor calculation_interface_init{
    .params = {self_()},
    .steps = {store("instructions", computed(new_instruction_list))},
    .ret = Ann::returns_none()};
// Has neither base nor container methods, as an analysis leaves no handle behind. Its _serialize
// uses the same body as the other interfaces with another attribute name.
constexpr RecordTable calculation_interface{
    .name = "_CalculationInterface",
    .init = &calculation_interface_init,
    .members = {recorder::method(create_linear_analysis, create_linear_analysis_slot),
                instructions_wire(names::instructions)},
};

} // namespace

void bind_interfaces(Module& m) {
    // Each slot defined above has to be in this list, and a new recording needs its slot added. It
    // is done before the classes are made, as their methods refer to these slots.
    recorder::prepare(m, {&add_reference_slot,
                          &create_concrete_slot,
                          &add_from_catalog_slot,
                          &create_node_slot,
                          &create_circular_slot,
                          &create_rectangular_slot,
                          &create_line_slot,
                          &define_as_beam_slot,
                          &split_by_number_slot,
                          &set_reference_slot,
                          &create_domain_slot,
                          &generate_mesh_slot,
                          &set_eccentricity_slot,
                          &create_node_support_slot,
                          &create_line_support_slot,
                          &create_load_case_slot,
                          &create_load_combination_slot,
                          &create_domain_linear_slot,
                          &create_domain_constant_slot,
                          &create_domain_self_weight_slot,
                          &create_beam_self_weight_slot,
                          &create_section_slot,
                          &create_linear_analysis_slot});
    // The base _Interface is first because most of the others inherit from it and find it by name.
    // The order of the rest is free, since none of them derives from another.
    for (const RecordTable* table :
         {&interface, &reference_interface, &material_interface, &node_interface,
          &cross_section_interface, &line_interface, &domain_interface, &node_support_interface,
          &line_support_interface, &load_case_interface, &load_interface,
          &load_combination_interface, &section_interface, &result_interface,
          &calculation_interface})
        make_record(m, *table);
}

} // namespace tarnel::kestrum
