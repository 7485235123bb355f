// The value classes, the instruction list, the object and reference classes and the handles.
#include "kestrum.h"

namespace tarnel::kestrum {

namespace {

// The module's own point class, unchanged since it was made: its records are then written
// directly.
struct PointRoute : ModuleState::Native {
    // Taken in bind_values when the class is made and asked by own_point_class before a record is
    // written without calling the class.
    TypeStamp stamp;
};

// Both tests must pass: the state still holds its point class, and that class still matches its
// stamp. When either fails, point_record and reference_data_serialize call the class itself, so a
// replaced class or method has its effect.
bool own_point_class(const Call& c) {
    ModuleState& state = c.state();
    // The shifted one is 64 bits wide because own_point is a bit position in a 64-bit mask; a
    // plain int would not reach the upper positions. This test comes before the class pointer is
    // fetched and its stamp compared.
    if (!state.holds(uint64_t{1} << own_point))
        return false;
    auto* cls = reinterpret_cast<PyTypeObject*>(state.object(own_point));
    return state.native<PointRoute>().stamp.holds(cls);
}

// value as a float parameter converts it.
nb::object coordinate(nb::handle value) {
    // An exact float goes back as the same object with one more reference. An instance of a float
    // subclass does not stop here: it is converted below and comes out as a plain float.
    if (PyFloat_CheckExact(value.ptr()))
        return nb::borrow(value);
    // An exact int takes the direct conversion, so 3 becomes 3.0, and one too large for a double
    // raises OverflowError. Other objects go through PyFloat_AsDouble, which uses their __float__
    // or __index__ and raises TypeError when they have neither.
    double d = PyLong_CheckExact(value.ptr()) ? PyLong_AsDouble(value.ptr())
                                              : PyFloat_AsDouble(value.ptr());
    // The value -1.0 is both a proper coordinate and the C API's error mark, so the pending error
    // is looked at as well. Without that second test a coordinate of -1 would be taken for a
    // failure.
    if (d == -1.0 && PyErr_Occurred())
        throw_pending();
    return make_float(d);
}

// What <point class>(x, y, z).serialize() gives.
nb::object record_of(nb::handle x, nb::handle y, nb::handle z) {
    // The three conversions run in the order x, y, z and are finished before the dict is made.
    // With two bad coordinates the error raised is therefore the one of the first.
    nb::object fx = coordinate(x), fy = coordinate(y), fz = coordinate(z);
    return new_dict({{names::x, fx}, {names::y, fy}, {names::z, fz}});
}

} // namespace

// Gives the record of a tuple in one of two ways with the same result. The direct way must keep
// reading the indexes 0 to 2 as point_from_tuple does, so that elements past the third are ignored
// on both.
nb::object point_record(const Call& c, nb::handle xyz) {
    if (own_point_class(c)) {
        nb::object x = item(xyz, 0), y = item(xyz, 1), z = item(xyz, 2);
        return record_of(x, y, z);
    }
    // Here the class is fetched by its global name and its from_tuple and serialize are called as
    // attributes, which lets a subclass or a patched method put in its place decide the record.
    nb::object point = call_method(c.global(names::Point3D), names::from_tuple, {xyz});
    return call_method(point, names::serialize);
}

namespace {

constexpr Ann point_ann = Ann::expr("Tuple[float, float, float]");
constexpr Param id_param = arg("id_", Ann::int_());
// Hands the constructor's id_ to the base constructor, which ends in Object storing it as _id. It
// stands first in the step lists below, so the id is set before the attributes of the derived
// class.
constexpr Step id_call{.kind = Step::Kind::Base, .base_arguments = {{nullptr, value_of("id_")}}};

// Value classes ---------------------------------------------------------------------------------

nb::object point_from_tuple(Call& c) {
    // The class called is the one from_tuple was invoked on, so a subclass gets instances of
    // itself. A tuple (1, 2, 3) becomes cls(1, 2, 3).
    auto [cls, xyz] = c.args<2>();
    return call(cls, {item(xyz, 0), item(xyz, 1), item(xyz, 2)});
}

constexpr Constructor point_init{
    .params = {self_(), arg("x", Ann::float_()), arg("y", Ann::float_()), arg("z", Ann::float_())},
    .steps = {store("x", value_of("x")), store("y", value_of("y")), store("z", value_of("z"))}};
// In each pair the first text is the key written and the second the attribute read. record_of
// writes the same three keys in the same order in place of this serializer, so a change here has
// to be made there too.
constexpr Serializer point_wire{.keys = {{"x", "x"}, {"y", "y"}, {"z", "z"}}};
// The constructor, from_tuple and serialize described here are bypassed by point_record while the
// class is unchanged. What they do to a value must therefore stay equal to what coordinate and
// record_of do.
constexpr RecordTable point{
    .name = point_class,
    .init = &point_init,
    .members = {{.kind = Member::Kind::ClassMethod,
                 .name = "from_tuple",
                 .impl = point_from_tuple,
                 .params = {cls_(), arg("xyz", point_ann)},
                 .ret = Ann::text_ref(point_class)},
                serializer("serialize", point_wire)},
};

// The point records are the module's own wire form: no engine kind writes them.
nb::object circle_arc_serialize(Call& c) {
    // Called through the _serialize attribute by the CircleArc leaf of a line's geometry. The keys
    // must stay those of zero_arc, the record sent for a straight line, so that both shapes of
    // line have the same fields.
    nb::handle self = c.self();
    nb::object a = point_record(c, getattr(self, names::center));
    nb::object b = point_record(c, getattr(self, names::normal_vector));
    // The angle goes into the record as the object stored, with no conversion at this point; the
    // two tuples are turned into point records above.
    nb::object angle = getattr(self, names::alpha);
    return new_dict({{names::Center, a}, {names::NormalVector, b}, {names::Alfa, angle}});
}

// The centre and the normal vector are kept as the tuples given. They become point records in
// circle_arc_serialize, so each serialization reads their elements afresh.
constexpr Constructor circle_arc_init{.params = {self_(), arg("center", point_ann),
                                                 arg("normal_vector", point_ann),
                                                 arg("alpha", Ann::float_())},
                                      .steps = {store("center", value_of("center")),
                                                store("normal_vector", value_of("normal_vector")),
                                                store("alpha", value_of("alpha"))}};
constexpr RecordTable circle_arc{
    .name = "CircleArc",
    .init = &circle_arc_init,
    .members = {hook_method("_serialize", circle_arc_serialize, Ann::dict())},
};

// The instruction list --------------------------------------------------------------------------

nb::object append_pair(Call& c, Name& list) {
    // Argument 0 is the list object itself, so the pair is made of the two arguments after it.
    // add_function("Add", params) appends the tuple ("Add", params).
    nb::object pair = nb::make_tuple(c[1], c[2]);
    // PyList_Append reports failure by its return status, which is turned into an exception here.
    // It takes its own reference to the pair, so the local one may go when the function ends.
    checked_status(PyList_Append(getattr(c.self(), list).ptr(), pair.ptr()));
    return nb::none();
}
nb::object add_function(Call& c) {
    return append_pair(c, names::_functions);
}
nb::object add_property(Call& c) {
    return append_pair(c, names::_properties);
}

// Both lists come from steps run at construction, so two instruction lists never share their
// contents.
constexpr Constructor instructions_init{
    .params = {self_()},
    .steps = {store("_functions", new_list()), store("_properties", new_list())},
    .ret = Ann::returns_none()};
// Functions and properties go out as two separate lists. Order is kept inside each of them, but
// whether a property was added before or after some function cannot be seen in the record.
constexpr Serializer instructions_wire{
    .keys = {{"Functions", "_functions"}, {"Properties", "_properties"}}};
constexpr RecordTable instructions{
    .name = "_InstructionList",
    .init = &instructions_init,
    .members = {{.kind = Member::Kind::Method,
                 .name = "add_function",
                 .impl = add_function,
                 .params = {self_(), arg("name", Ann::str()), arg("parameters", Ann::dict())},
                 .ret = Ann::returns_none()},
                {.kind = Member::Kind::Method,
                 .name = "add_property",
                 .impl = add_property,
                 .params = {self_(), arg("name", Ann::str()), arg("value", Ann::expr("Any"))},
                 .ret = Ann::returns_none()},
                serializer("serialize", instructions_wire)},
};

// Objects and references ------------------------------------------------------------------------

constexpr Constructor object_init{.params = {self_(), id_param},
                                  .steps = {store("_id", value_of("id_"))}};
// The id property reads _id, which the constructors of the derived classes fill by way of id_call.
// Member is the exception in how it finds the value: it passes the id of its line.
constexpr RecordTable object{
    .name = "Object",
    .bases = {"ABC"},
    .doc = KESTRUM_DOC("Abstract base class of all Kestrum objects. Do not use this __init__ "
                       "directly."),
    .init = &object_init,
    .members = {stored_property("id", "_id", Ann::int_(), "Object id.")},
};

// The number reaches the record through the ReferenceType leaf of reference_item. A new kind needs
// a member here, a class with a matching _type, a parameter in reference_data_init and an entry in
// reference_data_serialize.
constexpr Enumeration reference_type{
    "_Type", {{"POINT", 1}, {"VECTOR", 2}, {"AXIS", 3}, {"PLANE", 4}, {"ANGLE", 5}}};
// The two abstract members are filled in by the kinds below, _type by a class attribute and
// _serialize by reference_wire. Object has to stand before ABC in the bases: Object itself derives
// from ABC, and Python finds no method order for the reverse.
constexpr RecordTable reference{
    .name = "Reference",
    .bases = {"Object", "ABC"},
    .doc = KESTRUM_HANDLE_DOC,
    .enums = {&reference_type},
    .members = {{.kind = Member::Kind::HookProperty,
                 .name = "_type",
                 .impl = abstract_body,
                 .ret = Ann::text_ref("_Type"),
                 .abstract = true},
                {.kind = Member::Kind::Method,
                 .name = "_serialize",
                 .impl = abstract_body,
                 .params = {self_()},
                 .ret = Ann::dict(),
                 .abstract = true}},
};

// _ReferenceData(<kind>=self).serialize(), the kind's keyword the member's data.
nb::object reference_serialize(Call& c) {
    // The member's data pointer is an untyped const pointer, so it is cast back to the Name that
    // reference_wire put there. A member using this body with any other kind of data would break
    // the cast.
    Name& kind = *static_cast<Name*>(const_cast<void*>(c.native()));
    // For a point this is _ReferenceData(point=self). The four kinds not named are left at None
    // and replaced by zero references in the constructor, so the record is complete whichever kind
    // asks for it.
    nb::object data = call_kw(c.global(names::ReferenceData), {}, {{kind, c.self()}});
    return call_method(data, names::serialize);
}

// The `_serialize` member of a reference kind.
constexpr Member reference_wire(Name& kind) {
    // Stores the address of the name and not a copy, so the name must live as long as the member
    // table. It must also be one of the parameter names of reference_data_init, as it is used for
    // the keyword.
    return {.kind = Member::Kind::Method,
            .name = "_serialize",
            .impl = reference_serialize,
            .params = self_only,
            .ret = Ann::dict(),
            .native = &kind};
}

constexpr Constructor reference_point_init{
    .params = {self_(), id_param, arg("x", Ann::float_()), arg("y", Ann::float_()),
               arg("z", Ann::float_())},
    .steps = {id_call, store("x", value_of("x")), store("y", value_of("y")),
              store("z", value_of("z"))}};
// The class attribute _type replaces the abstract property of Reference, and with _serialize also
// defined the class can be instantiated. The other four kinds are built in the same way.
constexpr RecordTable reference_point{
    .name = "_ReferencePoint",
    .bases = {"Reference"},
    .init = &reference_point_init,
    .members = {class_attribute("_type", "Reference._Type.POINT"), reference_wire(names::point)},
};

// Vector and axis share this constructor because both consist of two points. The attribute names
// point_1 and point_2 are the ones the helper in reference_data_serialize reads for either of
// them.
constexpr Constructor two_point_init{
    .params = {self_(), id_param, arg("point_1", point_ann), arg("point_2", point_ann)},
    .steps = {id_call, store("point_1", value_of("point_1")),
              store("point_2", value_of("point_2"))}};
constexpr RecordTable reference_vector{
    .name = "_ReferenceVector",
    .bases = {"Reference"},
    .init = &two_point_init,
    .members = {class_attribute("_type", "Reference._Type.VECTOR"), reference_wire(names::vector)},
};
constexpr RecordTable reference_axis{
    .name = "_ReferenceAxis",
    .bases = {"Reference"},
    .init = &two_point_init,
    .members = {class_attribute("_type", "Reference._Type.AXIS"), reference_wire(names::axis)},
};

// A plane has a third point, so it needs a constructor of its own, and its record is written out
// separately and not by the two-point helper.
constexpr Constructor reference_plane_init{
    .params = {self_(), id_param, arg("point_1", point_ann), arg("point_2", point_ann),
               arg("point_3", point_ann)},
    .steps = {id_call, store("point_1", value_of("point_1")), store("point_2", value_of("point_2")),
              store("point_3", value_of("point_3"))}};
constexpr RecordTable reference_plane{
    .name = "_ReferencePlane",
    .bases = {"Reference"},
    .init = &reference_plane_init,
    .members = {class_attribute("_type", "Reference._Type.PLANE"), reference_wire(names::plane)},
};

// The number is stored under the name angle, the same word under which _ReferenceData stores the
// whole reference. Reading the number from the data object therefore takes two lookups of angle.
constexpr Constructor reference_angle_init{
    .params = {self_(), id_param, arg("angle", Ann::float_())},
    .steps = {id_call, store("angle", value_of("angle"))}};
constexpr RecordTable reference_angle{
    .name = "_ReferenceAngle",
    .bases = {"Reference"},
    .init = &reference_angle_init,
    .members = {class_attribute("_type", "Reference._Type.ANGLE"), reference_wire(names::angle)},
};

// The reference record: every kind, the stored ones and zero ones alike.
nb::object reference_data_serialize(Call& c) {
    nb::handle self = c.self();
    // A point reference holds x, y and z as separate attributes and not as a tuple, so
    // point_record cannot be used for it. The choice between the two ways is repeated here with
    // the three values.
    nb::object p = getattr(self, names::point);
    nb::object px = getattr(p, names::x), py = getattr(p, names::y), pz = getattr(p, names::z);
    nb::object position =
        own_point_class(c)
            ? record_of(px, py, pz)
            : call_method(call(c.global(names::Point3D), {px, py, pz}), names::serialize);
    nb::object point_entry = new_dict({{names::P, position}});
    // Reads the reference stored under the given kind and writes its two points as P1 and P2. It
    // serves vector and axis; the plane below adds a P3.
    auto two = [&](Name& kind) {
        nb::object r = getattr(self, kind);
        nb::object a = point_record(c, getattr(r, names::point_1));
        nb::object b = point_record(c, getattr(r, names::point_2));
        return new_dict({{names::P1, a}, {names::P2, b}});
    };
    nb::object vector_entry = two(names::vector);
    nb::object axis_entry = two(names::axis);
    nb::object held = getattr(self, names::plane);
    nb::object a = point_record(c, getattr(held, names::point_1));
    nb::object b = point_record(c, getattr(held, names::point_2));
    nb::object d = point_record(c, getattr(held, names::point_3));
    nb::object plane_entry = new_dict({{names::P1, a}, {names::P2, b}, {names::P3, d}});
    // The outer angle is the _ReferenceAngle and the inner one its number. The result is a dict
    // with one entry, placed under the same key Beta in the full record, so that key appears at
    // two levels.
    nb::object beta_entry =
        new_dict({{names::Beta, getattr(getattr(self, names::angle), names::angle)}});
    // All five entries are present in every record. For a vector reference the point, axis, plane
    // and angle entries hold the zero values from the constructor's defaults.
    return new_dict({{names::Point, point_entry},
                     {names::Vector, vector_entry},
                     {names::Axis, axis_entry},
                     {names::Plane, plane_entry},
                     {names::Beta, beta_entry}});
}

// An argument that is None or otherwise false is replaced by a new reference with id 0 and zero
// values. The id 0 stays apart from those given by create_reference, which start at 1.
constexpr Constructor reference_data_init{
    .params = {self_(), arg("point", Ann::expr("_ReferencePoint")).def_none(),
               arg("vector", Ann::expr("_ReferenceVector")).def_none(),
               arg("axis", Ann::expr("_ReferenceAxis")).def_none(),
               arg("plane", Ann::expr("_ReferencePlane")).def_none(),
               arg("angle", Ann::expr("_ReferenceAngle")).def_none()},
    .steps = {store("point", truthy_or_new("point", "_ReferencePoint", "(0, 0.0, 0.0, 0.0)")),
              store("vector", truthy_or_new("vector", "_ReferenceVector",
                                            "(0, (0.0, 0.0, 0.0), (0.0, 0.0, 0.0))")),
              store("axis", truthy_or_new("axis", "_ReferenceAxis",
                                          "(0, (0.0, 0.0, 0.0), (0.0, 0.0, 0.0))")),
              store("plane", truthy_or_new("plane", "_ReferencePlane",
                                           "(0, (0.0, 0.0, 0.0), (0.0, 0.0, 0.0), "
                                           "(0.0, 0.0, 0.0))")),
              store("angle", truthy_or_new("angle", "_ReferenceAngle", "(0, 0.0)"))}};
constexpr RecordTable reference_data{
    .name = "_ReferenceData",
    .init = &reference_data_init,
    .members = {hook_method("serialize", reference_data_serialize, Ann::dict())},
};

// Handles ---------------------------------------------------------------------------------------

constexpr Constructor named_init{.params = {self_(), id_param, arg("name", Ann::str())},
                                 .steps = {id_call, store("_name", value_of("name"))}};

// The numbers are written out because they do not run on without a gap: ROMANIAN_STAS is 4 while
// nothing here has 3. add_from_catalog sends the number and not the name, so a renumbering changes
// the instruction.
constexpr Enumeration design_code{"DesignCode",
                                  {{"OTHER", 0},
                                   {"HUNGARIAN_MSZ", 1},
                                   {"EURO_CODE", 2},
                                   {"ROMANIAN_STAS", 4},
                                   {"DUTCH_NEN", 5},
                                   {"GERMAN_DIN1045_1", 6},
                                   {"SWISS_SIA26X", 7},
                                   {"EURO_CODE_GER", 8},
                                   {"ITALIAN", 9},
                                   {"EURO_CODE_AUSTRIAN", 10},
                                   {"EURO_CODE_UK", 11},
                                   {"EURO_CODE_NL", 12},
                                   {"EURO_CODE_FIN", 13},
                                   {"EURO_CODE_RO", 14},
                                   {"EURO_CODE_HU", 15},
                                   {"EURO_CODE_CZ", 16},
                                   {"EURO_CODE_B", 17},
                                   {"EURO_CODE_PL", 18},
                                   {"EURO_CODE_DK", 19},
                                   {"EURO_CODE_S", 20},
                                   {"US", 21},
                                   {"CA_NBCC", 22},
                                   {"CA_ONTARIO", 23},
                                   {"CA_BRIDGE", 24},
                                   {"EURO_CODE_SK", 25}},
                                  " National design code. "};
// Its constructor, named_init, is shared with CrossSection, LoadCase and LoadCombination. These
// take an id and a name in that order, which the handle arguments of their recordings have to
// follow.
constexpr RecordTable material{
    .name = "Material",
    .bases = {"Object"},
    .doc = KESTRUM_HANDLE_DOC,
    .enums = {&design_code},
    .init = &named_init,
    .members = {stored_property("name", "_name", Ann::str(), " Name of the material. ")},
};

// The coordinates are stored under names with an underscore and read through the properties x, y
// and z. create_node passes the same values to this constructor and to the recorded instruction.
constexpr Constructor node_init{.params = {self_(), id_param, arg("x", Ann::float_()),
                                           arg("y", Ann::float_()), arg("z", Ann::float_())},
                                .steps = {id_call, store("_x", value_of("x")),
                                          store("_y", value_of("y")), store("_z", value_of("z"))}};
// No equality is defined here, so two nodes at the same position are still different nodes. The
// quick searches behind _find_node_member compare by identity and depend on this.
constexpr RecordTable node{
    .name = "Node",
    .bases = {"Object"},
    .doc = KESTRUM_HANDLE_DOC,
    .init = &node_init,
    .members = {stored_property("x", "_x", Ann::float_(), " X-coordinate. "),
                stored_property("y", "_y", Ann::float_(), " Y-coordinate. "),
                stored_property("z", "_z", Ann::float_(), " Z-coordinate. ")},
};

constexpr Enumeration process{"Process",
                              {{"OTHER", 0}, {"ROLLED", 1}, {"WELDED", 2}, {"COLD_FORMED", 3}},
                              " Manufacturing process. "};
constexpr RecordTable cross_section{
    .name = "CrossSection",
    .bases = {"Object"},
    .doc = KESTRUM_HANDLE_DOC,
    .enums = {&process},
    .init = &named_init,
    .members = {stored_property("name", "_name", Ann::str(), " Name of the cross-section. ")},
};

// self._interface.define_as_beam(self, material, css_start, css_end, local_z_reference=...)
nb::object line_define_as_beam(Call& c) {
    // The unpacking order must follow the parameter list of the method: self, material, the two
    // cross-sections, then the reference. Values left out arrive as None and are passed on, so the
    // interface applies its own fallback, such as css_start for css_end.
    auto [self, material, css_start, css_end, reference] = c.args<5>();
    return call_method_kw(getattr(self, names::_interface), names::define_as_beam,
                          {self, material, css_start, css_end},
                          {{names::local_z_reference, reference}});
}
// The work is done by the interface that created the line, and its result is dropped. The Line
// object itself is left as it was, with the same two nodes.
nb::object line_split_by_number(Call& c) {
    auto [self, n] = c.args<2>();
    call_method(getattr(self, names::_interface), names::split_by_number, {self, n});
    return nb::none();
}

constexpr Enumeration geom_type{"_GeomType", {{"STRAIGHT_LINE", 0}, {"CIRCLE_ARC", 1}}};
// The attributes _line of a member and _node1 and _node2 of a line are also read by name in the
// node search of the interfaces. Renaming one of them here means changing MemberEnds,
// count_own_ends and find_node_member as well.
constexpr Constructor line_init{
    .params = {self_(), id_param, arg("interface", Ann::text_ref("LineInterface")),
               arg("node1", Ann::expr("Node")), arg("node2", Ann::expr("Node"))},
    .steps = {id_call, store("_interface", value_of("interface")),
              store("_node1", value_of("node1")), store("_node2", value_of("node2"))}};
constexpr RecordTable line{
    .name = "Line",
    .bases = {"Object"},
    .doc = KESTRUM_HANDLE_DOC,
    .enums = {&geom_type},
    .init = &line_init,
    .members = {stored_property("start_node", "_node1", Ann::expr("Node"),
                                " Start node of the line. "),
                stored_property("end_node", "_node2", Ann::expr("Node"), " End node of the line. "),
                {.kind = Member::Kind::Method,
                 .name = "define_as_beam",
                 .impl = line_define_as_beam,
                 .params = {self_(), arg("material", Ann::expr("Material")),
                            arg("css_start", Ann::expr("CrossSection")),
                            arg("css_end", Ann::expr("CrossSection")).def_none(),
                            kwonly("local_z_reference", Ann::expr("Reference")).def_none()},
                 .ret = Ann::text_ref("Member"),
                 .doc = DEFINE_AS_BEAM_DOC("Define this line as a beam.", "")},
                {.kind = Member::Kind::Method,
                 .name = "split_by_number",
                 .impl = line_split_by_number,
                 .params = {self_(), arg("n", Ann::int_())},
                 .ret = Ann::returns_none(),
                 .doc = SPLIT_BY_NUMBER_DOC("Split this line into n equal parts.", "")}},
};

nb::object id_of_line(Call& c) {
    return getattr(c[1], names::id);
}
constexpr Enumeration member_type{"_Type", {{"BEAM", 1}, {"RIB", 2}}};
constexpr Constructor member_init{
    .params = {self_(), arg("line", Ann::expr("Line")), arg("type_", Ann::expr("_Type"))},
    .steps = {{.kind = Step::Kind::Base, .base_arguments = {{nullptr, computed(id_of_line)}}},
              store("_line", value_of("line")),
              store("_type", value_of("type_"))}};
// The class adds no public members. The line and the type are kept in _line and _type, which the
// support interfaces read to find a member and to test its type.
constexpr RecordTable member{
    .name = "Member",
    .bases = {"Object"},
    .doc = KESTRUM_HANDLE_DOC,
    .enums = {&member_type},
    .init = &member_init,
};

// self._interface.generate_mesh_on_domains([self], mesh_geometry, mesh_size, **options)
nb::object domain_generate_mesh(Call& c) {
    auto [self, geometry, size, type, p, l, s, q] = c.args<8>();
    // A new list of size 1 starts with an empty slot, which must be filled before any other code
    // can see the list.
    nb::object domains = checked(PyList_New(1));
    // PyList_SET_ITEM takes over the reference it is given. The borrowed self is therefore turned
    // into an owned reference first and released into the list; otherwise the list would later
    // give up a reference it never had.
    PyList_SET_ITEM(domains.ptr(), 0, nb::borrow(self).release().ptr());
    call_method_kw(getattr(self, names::_interface), names::generate_mesh_on_domains,
                   {domains, geometry, size},
                   {{names::mesh_type, type},
                    {names::fit_to_point_loads, p},
                    {names::fit_to_line_loads, l},
                    {names::fit_to_surface_loads, s},
                    {names::quad_mesh_quality, q}});
    return nb::none();
}
// self._interface.set_eccentricity(self, eccentricity_type, **values)
nb::object domain_set_eccentricity(Call& c) {
    auto [self, type, e1, q1, e2, q2, e3, q3] = c.args<8>();
    call_method_kw(getattr(self, names::_interface), names::set_eccentricity, {self, type},
                   {{names::ecc_1, e1},
                    {names::p1, q1},
                    {names::ecc_2, e2},
                    {names::p2, q2},
                    {names::ecc_3, e3},
                    {names::p3, q3}});
    return nb::none();
}

constexpr Enumeration surface_type{
    "SurfaceType",
    {{"HOLE", 0}, {"MEMBRANE_STRESS", 1}, {"MEMBRANE_STRAIN", 2}, {"PLATE", 3}, {"SHELL", 4}},
    " Finite element type. "};
constexpr Enumeration mesh_type{
    "MeshType", {{"ADAPTIVE", 0}, {"UNIFORM", 1}}, " Contour division method. "};
constexpr Enumeration mesh_geometry{
    "MeshGeometry", {{"TRIANGLE", 0}, {"QUAD", 1}, {"MIXED", 2}}, " Mesh geometry type. "};
// The first three types need values, which eccentricity_given tests before anything is recorded.
// The two aligned types pass that test without any value.
constexpr Enumeration eccentricity_type{
    "EccentricityType",
    {{"CONSTANT", 1}, {"ONE_WAY", 2}, {"TWO_WAY", 3}, {"TOP_ALIGNED", 4}, {"BOTTOM_ALIGNED", 5}},
    " Type of eccentricity. "};
constexpr Constructor domain_init{
    .params = {self_(), id_param, arg("interface", Ann::text_ref("DomainInterface"))},
    .steps = {id_call, store("_interface", value_of("interface"))}};
// Both methods pass every option on explicitly, so the defaults that count for them are the ones
// written here. They repeat those of DomainInterface, for example quality 2 and uniform division,
// and should be changed in both places.
constexpr RecordTable domain{
    .name = "Domain",
    .bases = {"Object"},
    .doc = KESTRUM_HANDLE_DOC,
    .enums = {&surface_type, &mesh_type, &mesh_geometry, &eccentricity_type},
    .init = &domain_init,
    .members =
        {{.kind = Member::Kind::Method,
          .name = "generate_mesh",
          .impl = domain_generate_mesh,
          .params = {self_(), arg("mesh_geometry", Ann::expr("MeshGeometry")),
                     arg("mesh_size", Ann::float_()),
                     kwonly("mesh_type", Ann::expr("MeshType")).def_expr("MeshType.UNIFORM"),
                     kwonly("fit_to_point_loads", Ann::float_()).def_none(),
                     kwonly("fit_to_line_loads", Ann::float_()).def_none(),
                     kwonly("fit_to_surface_loads", Ann::float_()).def_none(),
                     kwonly("quad_mesh_quality", Ann::int_()).def(2)},
          .ret = Ann::returns_none(),
          .doc = GENERATE_MESH_DOC("Generate the mesh on this domain.", "")},
         {.kind = Member::Kind::Method,
          .name = "set_eccentricity",
          .impl = domain_set_eccentricity,
          .params = {self_(), arg("eccentricity_type", Ann::expr("EccentricityType")),
                     kwonly("ecc_1", Ann::float_()).def_none(), kwonly("p1", point_ann).def_none(),
                     kwonly("ecc_2", Ann::float_()).def_none(), kwonly("p2", point_ann).def_none(),
                     kwonly("ecc_3", Ann::float_()).def_none(), kwonly("p3", point_ann).def_none()},
          .ret = Ann::returns_none(),
          .doc = SET_ECCENTRICITY_DOC("Set the eccentricity of this domain.", "")}},
};

// Without a constructor of its own the class uses Object's, which takes the id alone. The
// recording that makes it passes exactly that one argument; LineSupport and Load work alike.
constexpr RecordTable node_support{
    .name = "NodeSupport", .bases = {"Object"}, .doc = KESTRUM_HANDLE_DOC};

constexpr Enumeration non_linearity{"NonLinearity",
                                    {{"LINEAR", 0}, {"TENSION_ONLY", 1}, {"COMPRESSION_ONLY", 2}},
                                    " Type of non-linear behavior. "};
constexpr RecordTable line_support{.name = "LineSupport",
                                   .bases = {"Object"},
                                   .doc = KESTRUM_HANDLE_DOC,
                                   .enums = {&non_linearity}};

constexpr Enumeration load_case_type{"_Type", {{"STANDARD", 0}}};
constexpr RecordTable load_case{
    .name = "LoadCase",
    .bases = {"Object"},
    .doc = KESTRUM_HANDLE_DOC,
    .enums = {&load_case_type},
    .init = &named_init,
    .members = {stored_property("name", "_name", Ann::str(), " Name of the load case. ")},
};

constexpr Enumeration distribution_type{"DistributionType",
                                        {{"GLOBAL", 0}, {"LOCAL", 1}, {"PROJECTED", 2}}};
// PROJECTED is 1 here but 2 in DistributionType, so the two enumerations cannot stand in for one
// another. Surface loads use this one and linear loads the other.
constexpr Enumeration surface_distribution_type{"SurfaceDistributionType",
                                                {{"SURFACE", 0}, {"PROJECTED", 1}}};
constexpr Enumeration load_system{"System", {{"GLOBAL", 0}, {"LOCAL", 1}, {"REFERENCE", 2}}};
constexpr Enumeration load_distribution_type{"_LoadDistributionType",
                                             {{"CONSTANT", 0}, {"LINEAR", 1}}};
constexpr Enumeration load_axis{"Axis",
                                {{"X", 0}, {"Y", 1}, {"Z", 2}, {"XX", 3}, {"YY", 4}, {"ZZ", 5}}};
constexpr RecordTable load{.name = "Load",
                           .bases = {"Object"},
                           .doc = KESTRUM_HANDLE_DOC,
                           .enums = {&distribution_type, &surface_distribution_type, &load_system,
                                     &load_distribution_type, &load_axis}};

// Several names share a number: SLS_1 and SLS_CHAR are both 1, ULS_1 and ULS both 4. The recorded
// instruction carries the number, so it does not show which of the two names the caller used.
constexpr Enumeration combination_type{
    "Type",
    {{"OTHER", 0},       {"SLS_1", 1},     {"SLS_CHAR", 1},        {"SLS_2", 2},   {"SLS_FREQ", 2},
     {"SLS_3", 3},       {"SLS_QUASI", 3}, {"ULS_1", 4},           {"ULS", 4},     {"ULS_2", 5},
     {"ULS_SEISMIC", 5}, {"ULS_3", 6},     {"ULS_EXCEPTIONAL", 6}, {"ULS_ALL", 7}, {"ULS_AB", 8},
     {"ULS_A", 9},       {"ULS_B", 10},    {"ULS_ALL_AB", 11},     {"ULS_A1", 12}, {"ULS_A2", 13},
     {"ULS_A3", 14},     {"ULS_A4", 15},   {"ULS_A5", 16},         {"ULS_A6", 17}, {"ULS_A7", 18},
     {"ULS_A8", 19}}};
constexpr RecordTable load_combination{
    .name = "LoadCombination",
    .bases = {"Object"},
    .doc = KESTRUM_HANDLE_DOC,
    .enums = {&combination_type},
    .init = &named_init,
    .members = {stored_property("name", "_name", Ann::str())},
};

constexpr Enumeration user_interaction{"UserInteraction",
                                       {{"USER_INTERACTION", 0},
                                        {"AUTO_CORRECT", 1},
                                        {"NO_AUTO_CORRECT", 2},
                                        {"AUTO_CORRECT_NO_SHOW", 3},
                                        {"NO_AUTO_CORRECT_NO_SHOW", 4}}};
constexpr RecordTable calculation{.name = "_Calculation",
                                  .bases = {"Object"},
                                  .doc = KESTRUM_HANDLE_DOC,
                                  .enums = {&user_interaction}};

constexpr Enumeration section_type{"_Type", {{"PLANE", 0}, {"SEGMENT", 1}}};
// The arguments come in the order id, interface, name, as in the handle arguments of
// create_section. Exchanging two of them here without the other would store the interface as the
// name.
constexpr Constructor section_init{.params = {self_(), id_param,
                                              arg("interface", Ann::text_ref("SectionInterface")),
                                              arg("name", Ann::str())},
                                   .steps = {id_call, store("_interface", value_of("interface")),
                                             store("_name", value_of("name"))}};
constexpr RecordTable section{
    .name = "Section",
    .bases = {"Object"},
    .doc = KESTRUM_HANDLE_DOC,
    .enums = {&section_type},
    .init = &section_init,
    .members = {stored_property("name", "_name", Ann::str(), " Name of the section. ")},
};

} // namespace

void bind_values(Module& m) {
    nb::object point_class = make_record(m, point);
    m.state().keep(own_point, point_class, &names::Point3D);
    // The stamp is taken right after the class is made, before other code can change it. Taken
    // later, it would accept an already altered class as the module's own, and point_record would
    // pass over the alteration.
    m.state().native<PointRoute>().stamp.take(reinterpret_cast<PyTypeObject*>(point_class.ptr()));
    make_record(m, circle_arc);
    nb::object list_class = make_record(m, instructions);
    m.state().keep(own_instructions, list_class, &names::InstructionList);
    // The method is read from the class's __dict__ and not as an attribute, which gives the stored
    // object itself with no descriptor binding in between. It is kept to be compared with or
    // called later.
    m.state().keep(own_add_function, list_class.attr("__dict__")["add_function"]);
    m.state().keep(own_add_property, list_class.attr("__dict__")["add_property"]);
    // The tables are ordered by inheritance: Object before Reference, and Reference before its
    // five kinds. A class made before its base would not find it by name.
    for (const RecordTable* table :
         {&object, &reference, &reference_point, &reference_vector, &reference_axis,
          &reference_plane, &reference_angle, &reference_data})
        make_record(m, *table);
}

// Runs after bind_values, since the classes made here name Object as their base. Among themselves
// they do not inherit from one another.
void bind_handles(Module& m) {
    for (const RecordTable* table :
         {&material, &node, &cross_section, &line, &member, &domain, &node_support, &line_support,
          &load_case, &load, &load_combination, &calculation, &section})
        make_record(m, *table);
}

} // namespace tarnel::kestrum
