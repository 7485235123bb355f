// Test-only module: a builder class whose creation methods cover every reference kind, id and
// naming rule and both registrations, with the small record classes they build.
#include "binding/binding.h"
#include "binding/record_compiled.h"

namespace tarnel::bindtest_creation {

using namespace tarnel::binding;
using namespace tarnel::binding::record;

namespace {

namespace names {
// `prepare_calls` and `undone` are module globals that body binds; the rest are attributes of the
// builder or of its lists.
inline Name create_node{"create_node"}, prepare_calls{"prepare_calls"}, remove{"remove"},
    _nodes{"_nodes"}, undone{"undone"}, append{"append"};
} // namespace names

// The built classes: each keeps its arguments.
constexpr Constructor node_init{
    .params = {self_(), arg("object_id", Ann::int_()), arg("name", Ann::str()),
               arg("x", Ann::float_()).def(0.0)},
    .steps = {store("object_id", value_of("object_id")), store("name", value_of("name")),
              store("x", value_of("x"))},
};
// A Creation refers to the class by this string in its .cls, so the two have to change together.
// The same holds for the tables below.
constexpr RecordTable node{.name = "Node", .init = &node_init};

constexpr Constructor layer_init{
    .params = {self_(), arg("object_id", Ann::int_()), arg("name", Ann::str()),
               arg("comment", Ann::str()).def_none()},
    .steps = {store("object_id", value_of("object_id")), store("name", value_of("name")),
              store("comment", value_of("comment"))},
};
constexpr RecordTable layer{.name = "Layer", .init = &layer_init};

// create_beam passes the first four values after self by position, so their order here is fixed by
// its .build list.
constexpr Constructor beam_init{
    .params = {self_(), arg("object_id", Ann::int_()), arg("name", Ann::str()), arg("begin"),
               arg("end"), arg("layer").def_none()},
    .steps = {store("object_id", value_of("object_id")), store("name", value_of("name")),
              store("begin", value_of("begin")), store("end", value_of("end")),
              store("layer", value_of("layer"))},
};
constexpr RecordTable beam{.name = "Beam", .init = &beam_init};

// Takes neither an id nor a name, which is why create_span turns both off.
constexpr Constructor span_init{
    .params = {self_(), arg("length", Ann::float_()), arg("start"), arg("end")},
    .steps = {store("length", value_of("length")), store("start", value_of("start")),
              store("end", value_of("end"))},
};
constexpr RecordTable span{.name = "Span", .init = &span_init};

// Built by both create_profile and create_bundle, so a change to these parameters affects the two
// .build lists.
constexpr Constructor profile_init{
    .params = {self_(), arg("object_id", Ann::int_()), arg("name", Ann::str()), arg("beam"),
               arg("spans")},
    .steps = {store("object_id", value_of("object_id")), store("name", value_of("name")),
              store("beam", value_of("beam")), store("spans", value_of("spans"))},
};
constexpr RecordTable profile{.name = "Profile", .init = &profile_init};

// `fck` is keyword-only, so update_material has to give it under its name in .build.
constexpr Constructor material_init{
    .params = {self_(), arg("object_id", Ann::int_()), arg("name", Ann::str()), arg("part"),
               kwonly("fck", Ann::float_()).def_none()},
    .steps = {store("object_id", value_of("object_id")), store("name", value_of("name")),
              store("part", value_of("part")), store("fck", value_of("fck"))},
};
constexpr RecordTable material{.name = "Material", .init = &material_init};

constexpr Constructor strip_init{
    .params = {self_(), arg("object_id", Ann::int_()), arg("name", Ann::str()), arg("edge")},
    .steps = {store("object_id", value_of("object_id")), store("name", value_of("name")),
              store("edge", value_of("edge"))},
};
constexpr RecordTable strip{.name = "Strip", .init = &strip_init};

// A true `fail` is refused, after the builder's prepare hook has run.
void refuse_true(Call& c, const CheckRow& row) {
    // Parameter 0 is the first name in the step's own .params, here "fail", not the constructor's
    // first parameter. Truthiness decides, so 1 is refused like True. The exception type and the
    // text around the value come from the row.
    if (truth(row.param(c, 0)))
        refuse_with(c, row, row.param(c, 0));
}
// The check is listed ahead of the stores, so a refused marker gets no attributes. `fail` itself
// is not stored.
constexpr Constructor marker_init{
    .params = {self_(), arg("object_id", Ann::int_()), arg("name", Ann::str()), arg("anchor"),
               arg("fail").def(false)},
    .steps = {{.kind = Step::Kind::Check,
               .check = refuse_true,
               .params = {"fail"},
               .exception = "RuntimeError",
               .prefix = "marker refused: ",
               .suffix = ""},
              store("object_id", value_of("object_id")),
              store("name", value_of("name")),
              store("anchor", value_of("anchor"))},
};
constexpr RecordTable marker{.name = "Marker", .init = &marker_init};

// Has no constructor table; model_init names this class in the fallback for its `setup` argument.
constexpr RecordTable setup{.name = "Setup"};

// The builder.
constexpr Constructor model_init{
    .params = {self_(), kwonly("setup").def_none()},
    .steps = {store("_layers", new_dict()), store("_nodes", new_list()),
              store("_beams", new_list()), store("_spans", new_list()),
              store("_profiles", new_list()), store("_materials", new_list()),
              store("_strips", new_list()), store("_markers", new_list()),
              store("_setup", truthy_or_new("setup", "Setup"))},
    .ret = Ann::returns_none(),
};

// In .build a null key passes the value by position and a string key passes it as that keyword, so
// the null entries must follow the parameter order of node_init after self. `name` defaults to
// None, the case for which the prefix is given.
constexpr Creation create_node{
    .cls = "Node",
    .registry = "_nodes",
    .params = {self_(), arg("name", Ann::str()).def_none(), arg("x", Ann::float_()).def(0.0)},
    .naming = Creation::Naming::DefaultPrefix,
    .prefix = "N",
    .build = {{nullptr, the_id()}, {nullptr, the_name()}, {nullptr, value_of("x")}},
    .ret = Ann::expr("Node"),
    .doc = "Creates a node.",
};

// Registering by name needs a dict, and `_layers` is the one registry that model_init makes with
// new_dict(); the others are lists. The two duplicate texts enclose the name: a second layer "A"
// is reported as "Layer 'A' already exists in current model."
constexpr Creation create_layer{
    .cls = "Layer",
    .registry = "_layers",
    .params = {self_(), arg("name", Ann::str()).def_none(),
               kwonly("comment", Ann::str()).def_none()},
    .naming = Creation::Naming::DefaultPrefix,
    .prefix = "Layer",
    .build = {{nullptr, the_id()}, {nullptr, the_name()}, {"comment", value_of("comment")}},
    .reg = Creation::Register::ByName,
    .duplicate_prefix = "Layer '",
    .duplicate_suffix = "' already exists in current model.",
    .ret = Ann::expr("Layer"),
};

// The method takes begin and end before name, while beam_init wants id and name first; .build does
// the reordering. `begin` and `end` must be in `_nodes`, each with its own message. A `layer` of
// None is not looked up and reaches the Beam as None.
constexpr Creation create_beam{
    .cls = "Beam",
    .registry = "_beams",
    .params = {self_(), arg("begin", Ann::expr("Node")), arg("end", Ann::expr("Node")),
               arg("name", Ann::str()).def_none(), arg("layer", Ann::expr("Layer")).def_none()},
    .references =
        {{Reference::Kind::Required, "begin", "_nodes", "Begin node not defined in current model"},
         {Reference::Kind::Required, "end", "_nodes", "End node not defined in current model"},
         {Reference::Kind::WhenTruthy, "layer", "_layers", "Layer not defined in current model"}},
    .naming = Creation::Naming::DefaultPrefix,
    .prefix = "B",
    .build = {{nullptr, the_id()},
              {nullptr, the_name()},
              {nullptr, value_of("begin")},
              {nullptr, value_of("end")},
              {"layer", value_of("layer")}},
    .ret = Ann::expr("Beam"),
};

// With no id and no name, .build holds just the three arguments in the order of span_init. Both
// ends are still checked against `_nodes`.
constexpr Creation create_span{
    .cls = "Span",
    .registry = "_spans",
    .params = {self_(), arg("length", Ann::float_()), arg("start"), arg("end")},
    .references = {{Reference::Kind::Required, "start", "_nodes",
                    "Start node not defined in current model"},
                   {Reference::Kind::Required, "end", "_nodes",
                    "End node not defined in current model"}},
    .id = Creation::Id::None,
    .naming = Creation::Naming::None,
    .build = {{nullptr, value_of("length")},
              {nullptr, value_of("start")},
              {nullptr, value_of("end")}},
};

// `name` has no default, so no prefix is given. Each element of `spans` is looked up in `_spans`,
// and one message serves for them all, without telling which element was unknown.
constexpr Creation create_profile{
    .cls = "Profile",
    .registry = "_profiles",
    .params = {self_(), arg("name", Ann::str()), arg("beam"), arg("spans", Ann::expr("List"))},
    .references = {{Reference::Kind::Required, "beam", "_beams",
                    "Beam not defined in current model"},
                   {Reference::Kind::EachItem, "spans", "_spans",
                    "One or more spans not defined in current model"}},
    .build = {{nullptr, the_id()},
              {nullptr, the_name()},
              {nullptr, value_of("beam")},
              {nullptr, value_of("spans")}},
};

// The same with spans optional: checked only when the argument is true.
constexpr Creation create_bundle{
    .cls = "Profile",
    .registry = "_profiles",
    .params = {self_(), arg("name", Ann::str()), arg("beam"), arg("spans").def_none()},
    .references = {{Reference::Kind::Required, "beam", "_beams",
                    "Beam not defined in current model"},
                   {Reference::Kind::EachItemWhenTruthy, "spans", "_spans",
                    "One or more spans not defined in current model"}},
    .build = {{nullptr, the_id()},
              {nullptr, the_name()},
              {nullptr, value_of("beam")},
              {nullptr, value_of("spans")}},
};

constexpr Creation update_material{
    .cls = "Material",
    .registry = "_materials",
    .params = {self_(), arg("object_id", Ann::int_()), arg("name", Ann::str()), arg("part"),
               kwonly("fck", Ann::float_()).def_none()},
    .id = Creation::Id::Caller,
    .build = {{nullptr, the_id()},
              {nullptr, the_name()},
              {nullptr, value_of("part")},
              {"fck", value_of("fck")}},
};

// A strip's anchor: a dict's "node" is a node, anything else a beam.
nb::object anchor_of(nb::handle anchor, bool& beam) {
    // Tells the caller which registry applies: {"node": n} yields n with false, to be looked up in
    // `_nodes`, while a plain b yields b itself with true, for `_beams`.
    beam = !PyDict_Check(anchor.ptr());
    // Both arms return an owned reference: PyObject_GetItem already gives a new one, while the
    // argument needs a borrow. A dict without "node" fails here with a KeyError.
    return beam ? nb::borrow(anchor)
                : checked(PyObject_GetItem(anchor.ptr(), make_str("node").ptr()));
}

// The method has no `name` parameter, so the name must come from the prefix. The Either reference
// carries two registries with a message for each, and anchor_of chooses between them.
constexpr Creation create_strip{
    .cls = "Strip",
    .registry = "_strips",
    .params = {self_(), arg("edge")},
    .references = {{.kind = Reference::Kind::Either,
                    .param = "edge",
                    .registry = "_nodes",
                    .message = "Node not defined in current model",
                    .other_registry = "_beams",
                    .other_message = "Beam not defined in current model",
                    .pick = anchor_of}},
    .naming = Creation::Naming::AlwaysPrefix,
    .prefix = "S",
    .build = {{nullptr, the_id()}, {nullptr, the_name()}, {nullptr, value_of("edge")}},
};

// The marker's anchor: a node made by the builder before the marker's id is counted, taken away
// again when the marker is not made.
nb::object make_anchor(Call& c) {
    // Goes through the builder's own method, so the anchor is registered in `_nodes` like any
    // other node, which is where drop_anchor looks for it.
    nb::object anchor = call_method(c.self(), names::create_node, {make_str("anchor")});
    // Integers are immutable, so the count is read, increased and stored back in the module's
    // dict. It counts the attempts that got this far and is not lowered by an undo.
    set_item(PyModule_GetDict(c.home().ptr()), names::prepare_calls,
             add(c.global(names::prepare_calls), nb::int_(1)));
    // Slot 0 feeds prepared(0) in create_marker and is what drop_anchor removes; slot 1 is a token
    // that drop_anchor records.
    return nb::make_tuple(anchor, nb::int_(7));
}
// Receives the tuple that make_anchor returned. Each undo appends its 7 to `undone`, so the length
// of that list is the number of undos.
void drop_anchor(Call& c, nb::handle prepared) {
    call_method(getattr(c.self(), names::_nodes), names::remove, {item(prepared, 0)});
    call_method(c.global(names::undone), names::append, {item(prepared, 1)});
}

// With fail=True, make_anchor adds a node and raises `prepare_calls` by one, then the Marker
// constructor refuses with a RuntimeError and drop_anchor takes the node out again. `_nodes` ends
// as it began and `undone` has one more 7.
constexpr Creation create_marker{
    .cls = "Marker",
    .registry = "_markers",
    .params = {self_(), arg("name", Ann::str()).def_none(), arg("fail").def(false)},
    .naming = Creation::Naming::DefaultPrefix,
    .prefix = "M",
    .build = {{nullptr, the_id()},
              {nullptr, the_name()},
              {nullptr, prepared(0)},
              {"fail", value_of("fail")}},
    .prepare = make_anchor,
    .undo = drop_anchor,
};

// `layers` needs the property over values because `_layers` is a dict; `nodes` and `beams` read
// lists. The remaining registries have no property and are reached through their underscored
// attributes.
constexpr RecordTable model{
    .name = "Model",
    .doc = "A builder of nodes, beams and layers.",
    .init = &model_init,
    .members = {values_tuple_property("layers", "_layers", Ann::expr("Tuple[Layer, ...]"),
                                      "The layers."),
                tuple_property("nodes", "_nodes", Ann::expr("Tuple[Node, ...]")),
                tuple_property("beams", "_beams", Ann::expr("Tuple[Beam, ...]")),
                stored_property("setup", "_setup", Ann::expr("Setup")),
                creation("create_node", create_node), creation("create_layer", create_layer),
                creation("create_beam", create_beam), creation("create_span", create_span),
                creation("create_profile", create_profile),
                creation("create_bundle", create_bundle),
                creation("update_material", update_material),
                creation("create_strip", create_strip), creation("create_marker", create_marker)},
};

// (builders tracked, objects known) of the module's identity index.
nb::object index_size(Call& c) {
    // The index is kept in the module's state, so the counts cover the whole module and not a
    // single builder.
    auto [builders, objects] = engine::index_size(c.state());
    return nb::make_tuple(builders, objects);
}

void body(Module& m) {
    m.function({"index_size", index_size});
    // The annotations above use List and Tuple as text, so both names have to exist in the module.
    m.from_import("typing", {"List", "Tuple"});
    // Starting values for the two globals that make_anchor and drop_anchor read; without them
    // create_marker would fail in its hooks.
    m.bind("prepare_calls", nb::int_(0));
    m.bind("undone", nb::list());
    // Model comes last, after the classes its creation tables and constructor name.
    for (const RecordTable* table :
         {&node, &layer, &beam, &span, &profile, &material, &strip, &marker, &setup, &model})
        make_record(m, *table);
}

const ModuleSpec definition{"tarnel._bindtest_creation", body};

} // namespace

} // namespace tarnel::bindtest_creation

// Python finds the init function by the last part of the module's dotted name, so this name must
// match the one in `definition`.
TARNEL_MODULE(_bindtest_creation, tarnel::bindtest_creation::definition)
