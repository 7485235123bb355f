// Test-only module: synthetic record classes for the engine's object-model kinds, one table per
// kind.
#include "binding/binding.h"
#include "binding/record.h"

namespace tarnel::bindtest_kinds {

using namespace tarnel::binding;
using namespace tarnel::binding::record;

namespace {

// The test-only check, plugged in as a module's own check is: {subject, required} is refused when
// subject equals the source (or, with members, one of the source's members; a None subject is
// matched as `other` when the row gives one) and required is None; subject is shown.
void required_with(Call& c, const CheckRow& row) {
    nb::handle subject = row.param(c, 0);
    nb::object v = row.has_other && subject.is_none() ? other_value(c, row) : nb::borrow(subject);
    nb::object source = source_value(c, row);
    bool matched = row.members.empty() && eq(v, source);
    for (const nb::object& member : row.members)
        matched = matched || eq(v, checked(PyObject_GetAttr(source.ptr(), member.ptr())));
    if (matched && row.param(c, 1).is_none())
        refuse_with(c, row, subject);
}

constexpr Constructor item_init{
    .params = {self_(), arg("object_id", Ann::int_()), arg("name", Ann::str())},
    .steps = {store("_object_id", value_of("object_id")), store("_name", value_of("name"))},
};
// A hook result of None is refused as a call's `**None` is.
constexpr Serializer item_wire{
    .frame = Serializer::Frame::Wrapped,
    .keys = {{"object_id", "_object_id"}, {"name", "_name"}},
    .hook = "_serialize_properties",
    .call_style_refusal = true,
};
constexpr RecordTable item{
    .name = "Item",
    .bases = {"ABC"},
    .init = &item_init,
    .members = {stored_property("object_id", "_object_id", Ann::int_()),
                stored_property("name", "_name", Ann::str()),
                {.kind = Member::Kind::Method,
                 .name = "_serialize_properties",
                 .impl = abstract_body,
                 .params = {self_()},
                 .ret = Ann::dict(),
                 .abstract = true},
                serializer("_serialize", item_wire)},
};

// Operands found when the body runs: a check against a member reached from the module namespace,
// a member reached through self; list copies and fallbacks; ids on the wire.
constexpr Enumeration mode{"Mode", {{"LINE", 0}, {"CURVE", 1}}};
constexpr Constructor gauge_init{
    .params = {self_(), arg("object_id", Ann::int_()), arg("name", Ann::str()),
               arg("mode", Ann::expr("Mode")).def_none(), arg("function").def_none(),
               arg("points").def_none(), arg("offset").def_none(), arg("owner").def_none()},
    .steps = {{.kind = Step::Kind::Check,
               .check = required_with,
               .source = path("Gauge.Mode.CURVE"),
               .params = {"mode", "function"},
               .exception = "ValueError",
               .prefix = "function must be set with mode = ",
               .suffix = ""},
              {.kind = Step::Kind::Base,
               .base_arguments = {{nullptr, value_of("object_id")}, {nullptr, value_of("name")}}},
              store("_mode", value_of("mode")),
              store("_function", value_of("function")),
              store("_points", value_of("points"), Transform::ListOrNew),
              store("_offset", value_of("offset")),
              store("_owner", value_of("owner")),
              store("_line", path("self.Mode.LINE"))},
};
constexpr Serializer gauge_wire{
    .keys = {{"function", "_function", Wire::Id, Container::None, When::NotNone},
             {"points", "points"},
             {"offset", "offset"},
             {"owners", "_owner", Wire::Id, Container::List, When::NotNone}},
};
constexpr RecordTable gauge{
    .name = "Gauge",
    .bases = {"Item"},
    .enums = {&mode},
    .init = &gauge_init,
    .members = {list_property("points", "_points", Ann::expr("List[int]")),
                or_property("offset", "_offset", "0.0", Ann::float_()),
                serializer("_serialize_properties", gauge_wire)},
};

// Positions: packed lists, tuple and path properties; nullable-value and several-attribute keys.
constexpr Enumeration kind{"Kind", {{"ABSOLUTE", 0}, {"RELATIVE", 1}}};
constexpr Constructor edge_init{
    .params = {self_(), arg("edge"), arg("c_def").def_none(), arg("x1").def_none(),
               arg("x2").def_none(), arg("node").def_none()},
    .steps = {store("_edge", value_of("edge")),
              store("_c_def", value_of("c_def")),
              {.kind = Step::Kind::Store,
               .attribute = "_xs",
               .transform = Transform::Packed,
               .params = {"x1", "x2"}},
              store("_nodes", value_of("node"), Transform::ListOrNewWhenEmpty)},
};
constexpr Serializer edge_wire{
    .keys = {{"c_def", "_c_def", Wire::ValueOrNull},
             {.key = "xs", .source = "_xs", .when = When::AnyNotNone},
             {.key = "pair",
              .source = nullptr,
              .wire = Wire::ValueOrNull,
              .container = Container::Tuple,
              .when = When::AnyNotNone,
              .sources = {"_c_def", "_c_def"}}},
};
constexpr RecordTable edged{
    .name = "Edged",
    .enums = {&kind},
    .init = &edge_init,
    .members = {tuple_property("xs", "_xs", Ann::expr("tuple")),
                path_property("absolute", "Kind.ABSOLUTE", Ann::text_ref("Edged.Kind")),
                serializer("to_dict", edge_wire)},
};

// Members of an enumeration reached through self: required values for several kinds, a tuple of
// attributes with a member for the false ones.
constexpr Enumeration level{"Level", {{"LOW", 0}, {"MID", 1}, {"HIGH", 2}, {"ODD", 3}}};
constexpr Constructor axes_init{
    .params = {self_(), arg("a").def_none(), arg("b").def_none(), arg("size").def_none()},
    .steps = {{.kind = Step::Kind::Check,
               .check = required_with,
               .source = path("self.Level"),
               .params = {"b", "size"},
               .exception = "ValueError",
               .prefix = "size needed for ",
               .suffix = "",
               .members = {"MID", "HIGH"}},
              store("_a", value_of("a")),
              store("_b", value_of("b"))},
};
constexpr RecordTable axes{
    .name = "Axes",
    .enums = {&level},
    .init = &axes_init,
    .members = {{.kind = Member::Kind::TupleProperty,
                 .name = "levels",
                 .fallback = "Level.HIGH",
                 .sources = {"_a", "_b"}},
                {.kind = Member::Kind::TupleProperty, .name = "raw", .sources = {"_a", "_b"}}},
};

// Weighted sets: a wire form of the module's own over the objects, copied dicts; a check against a
// constant, raising a built-in other than ValueError.

// The test-only wire form, plugged in as a module's own form is: [id, type name] of an object.
nb::object id_and_type(nb::handle v, const ObjectIds& id_of) {
    nb::object pair = checked(PyList_New(2));
    PyList_SET_ITEM(pair.ptr(), 0, id_of(v).release().ptr());
    PyList_SET_ITEM(pair.ptr(), 1, checked(PyType_GetName(Py_TYPE(v.ptr()))).release().ptr());
    return pair;
}

constexpr Constructor tally_init{
    .params = {self_(), arg("weights"), arg("left").def_none(), arg("right").def_none(),
               kwonly("mode").def_none()},
    .steps = {{.kind = Step::Kind::Check,
               .check = required_with,
               .source = constant("('a', 'b')"),
               .params = {"mode", "right"},
               .exception = "LookupError",
               .prefix = "right needed with mode ",
               .suffix = "!"},
              store("_weights", value_of("weights")),
              store("_left", value_of("left"))},
};
constexpr Serializer tally_wire{.keys = {{.key = "weights",
                                          .source = "_weights",
                                          .wire = Wire::Native,
                                          .container = Container::Tuple,
                                          .form = id_and_type}}};
constexpr RecordTable tally{
    .name = "Tally",
    .init = &tally_init,
    .members = {dict_property("weights", "_weights", Ann::expr("dict")),
                serializer("to_dict", tally_wire)},
};

// Choices and stand-ins: stored values chosen by an argument's truth or by its being set, a
// required value matched with a stand-in for None; list copies with None as empty, None-or-path
// and choice properties.
constexpr Enumeration shape{"Shape", {{"FLAT", 0}, {"SLOPE", 1}, {"CORNERS", 2}}};
constexpr Enumeration frame{"Frame", {{"WORLD", 0}, {"OWN", 1}}};
constexpr Constructor patch_init{
    .params = {self_(), arg("corners").def_none(), arg("shape").def_none(),
               arg("second").def_none(), arg("frame").def_none(), arg("along").def_none(),
               arg("picked").def_none()},
    .steps = {store("_mode", path_when_truthy("picked", "Patch.Frame.OWN", "self.Frame.WORLD")),
              store("_kind", path_when_set("second", "self.Shape.SLOPE", "Patch.Shape.FLAT")),
              store("_corners", value_of("corners")),
              store("_shape", value_of("shape")),
              store("_second", value_of("second")),
              store("_picked", value_of("picked")),
              store("_frame", value_of("frame")),
              {.kind = Step::Kind::Check,
               .check = required_with,
               .source = path("Patch.Shape"),
               .params = {"shape", "second"},
               .exception = "ValueError",
               .prefix = "second needed with ",
               .suffix = ".",
               .members = {"SLOPE", "CORNERS"},
               .other = path("Patch.Shape.CORNERS")}},
};
constexpr RecordTable patch{
    .name = "Patch",
    .enums = {&shape, &frame},
    .init = &patch_init,
    .members = {list_or_empty_property("corners", "_corners", Ann::expr("List[int]")),
                list_or_empty_property("picked", "_picked", Ann::expr("list")),
                none_or_property("shape", "_shape", "Patch.Shape.CORNERS",
                                 Ann::text_ref("Patch.Shape")),
                none_or_property("frame", "_frame", "self.Frame.WORLD", Ann::text_ref("Frame")),
                choice_property("form", "_second", "self.Shape.FLAT", "Patch.Shape.SLOPE",
                                Ann::text_ref("Patch.Shape"))},
};

// New objects made with constant arguments: a false argument becomes a new Anchor called with
// the row's tuple, made once.
constexpr Constructor anchor_init{
    .params = {self_(), arg("number"), arg("where")},
    .steps = {store("number", value_of("number")), store("where", value_of("where"))}};
constexpr RecordTable anchor{.name = "Anchor", .init = &anchor_init};
constexpr Constructor mooring_init{
    .params = {self_(), arg("bow").def_none(), arg("stern").def_none()},
    .steps = {store("bow", truthy_or_new("bow", "Anchor", "(0, (0.0, 0.0))")),
              store("stern", truthy_or_new("stern", "Anchor", "(1, 'aft')"))}};
constexpr RecordTable mooring{.name = "Mooring", .init = &mooring_init};

// A mapping of further keyword arguments written after the fixed keys.
constexpr Constructor bag_init{
    .params = {self_(), arg("size", Ann::float_()), starstar("extra")},
    .steps = {store("size", value_of("size")), store("_extra", value_of("extra"))}};
constexpr Serializer bag_wire{.keys = {{"size", "size"}}, .leading = "name", .rest = "_extra"};
constexpr Serializer bag_plain_wire{.keys = {{"size", "size"}}, .rest = "_extra"};
// Keys that read nothing: constants, evaluated once when the class is made.
constexpr Serializer bag_tagged_wire{
    .keys = {{.key = "kind", .source = nullptr, .substitute = "'bag'"},
             {"size", "size"},
             {.key = "made", .source = nullptr, .substitute = "(1, 'x')"}}};
// A base constructor step that reaches object.__init__.
constexpr Constructor plain_init{
    .params = {self_(), arg("size")},
    .steps = {{.kind = Step::Kind::Base}, store("size", value_of("size"))}};
constexpr RecordTable plain{.name = "Plain", .init = &plain_init};
constexpr RecordTable bag{
    .name = "Bag",
    .init = &bag_init,
    .members = {serializer("_serialize", bag_wire), serializer("_plain", bag_plain_wire),
                serializer("_tagged", bag_tagged_wire)},
};

void body(Module& m) {
    m.from_import("abc", {"ABC", "abstractmethod"});
    m.from_import("typing", {"List"});
    for (const RecordTable* table :
         {&item, &gauge, &edged, &axes, &tally, &patch, &anchor, &mooring, &bag, &plain})
        make_record(m, *table);
}

const ModuleSpec definition{"tarnel._bindtest_kinds", body, text_style};

} // namespace

} // namespace tarnel::bindtest_kinds

TARNEL_MODULE(_bindtest_kinds, tarnel::bindtest_kinds::definition)
