// Test-only module: synthetic record classes for the engine's object-model kinds, one table per
// kind.
#include "binding/binding.h"

namespace tarnel::bindtest_kinds {

using namespace tarnel::binding;
using namespace tarnel::binding::record;

namespace {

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

// Operands found when the body runs: a refused combination against a member reached from the
// module namespace, a member reached through self; list copies and fallbacks; ids on the wire.
constexpr Enumeration mode{"Mode", {{"LINE", 0}, {"CURVE", 1}}};
constexpr Constructor gauge_init{
    .params = {self_(), arg("object_id", Ann::int_()), arg("name", Ann::str()),
               arg("mode", Ann::expr("Mode")).def_none(), arg("function").def_none(),
               arg("points").def_none(), arg("offset").def_none(), arg("owner").def_none()},
    .steps = {{.kind = Step::Kind::Rule,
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

void body(Module& m) {
    m.from_import("abc", {"ABC", "abstractmethod"});
    m.from_import("typing", {"List"});
    for (const RecordTable* table : {&item, &gauge})
        make_record(m, *table);
}

const ModuleSpec definition{"tarnel._bindtest_kinds", body, text_style};

} // namespace

} // namespace tarnel::bindtest_kinds

TARNEL_MODULE(_bindtest_kinds, tarnel::bindtest_kinds::definition)
