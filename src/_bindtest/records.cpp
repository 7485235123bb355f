// Test-only module: synthetic record classes, one table per engine kind.
#include "binding/binding.h"
#include "binding/record.h"

namespace tarnel::bindtest_records {

using namespace tarnel::binding;
using namespace tarnel::binding::record;

namespace {

namespace names {
// `dimensions` holds the upper-case attribute name and must match the class attribute declared in
// the Coord table. The others are read or written by the hook functions below.
inline Name _counter{"_counter"}, dunder_next{"__next__"}, x{"x"}, y{"y"}, z{"z"}, _made{"_made"},
    dimensions{"DIMENSIONS"};
} // namespace names

// Test-only checks, plugged in as a module's own checks are: a parameter below zero, shown; an
// empty one (a value without a length raises the interpreter's TypeError).
void below_zero(Call& c, const CheckRow& row) {
    // The parameters are tested in row order against one shared zero. A Layer weight of -2 is
    // refused, while a weight of exactly 0 passes because the test is strictly less than.
    nb::object zero = checked(PyLong_FromLong(0));
    for (size_t i = 0; i < row.params.size(); ++i)
        if (compare(row.param(c, i), zero, Py_LT))
            refuse_with(c, row, row.param(c, i));
}

// An empty list is refused and a list of one item passes. For Selection the row names only
// `objects`.
void no_items(Call& c, const CheckRow& row) {
    for (size_t i = 0; i < row.params.size(); ++i)
        if (length(row.param(c, i)) == 0)
            refuse_with(c, row, row.param(c, i));
}

// Each value_of() refers to a parameter by its text, so renaming a parameter means changing its
// step too. There is no Base step here, while the classes derived from Item run one to get these
// two attributes set.
constexpr Constructor item_init{
    .params = {self_(), arg("object_id", Ann::int_()), arg("name", Ann::str())},
    .steps = {store("_object_id", value_of("object_id")), store("_name", value_of("name"))},
};
// Each key pairs an output name with the instance attribute it is read from. The hook names the
// method through which a subclass adds its own data, the one Item declares abstract and Layer,
// Marked and Selection implement.
constexpr Serializer item_wire{
    .frame = Serializer::Frame::Wrapped,
    .keys = {{"object_id", "_object_id"}, {"name", "_name"}},
    .hook = "_serialize_properties",
};
// Base classes are given by name, so ABC has to be imported into the module before this table is
// made. The abstract method keeps Item itself from being instantiated.
constexpr RecordTable item{
    .name = "Item",
    .bases = {"ABC"},
    .init = &item_init,
    .members = {stored_property("object_id", "_object_id", Ann::int_(), " ID of the item. "),
                stored_property("name", "_name", Ann::str(), " Name of the item. "),
                {.kind = Member::Kind::Method,
                 .name = "_serialize_properties",
                 .impl = abstract_body,
                 .params = {self_()},
                 .ret = Ann::dict(),
                 .abstract = true},
                serializer("_serialize", item_wire)},
};

// PALE shares the value 1 with LIGHT and is therefore an alias of it, not a third member.
constexpr Enumeration shade{"Shade", {{"LIGHT", 1}, {"DARK", 2}, {"PALE", 1}}, "Shades."};

// Six fields of every kind: a tested text, a flag, converted and unconverted floats, an
// enumeration member default and a list made fresh for None.
constexpr Constructor layer_init{
    .params = {self_(), arg("object_id", Ann::int_()), arg("name", Ann::str()),
               arg("comment", Ann::str()).def_none(), arg("flag").def_none(),
               arg("weight", Ann::float_()).def(1), arg("scale", Ann::float_()).def_none(),
               arg("shade", Ann::expr("Shade")).def_expr("Shade.DARK"),
               kwonly("items", Ann::expr("List[int]")).def_none()},
    .steps = {{.kind = Step::Kind::Base,
               .base_arguments = {{nullptr, value_of("object_id")}, {"name", value_of("name")}}},
              {.kind = Step::Kind::Check,
               .check = below_zero,
               .params = {"weight"},
               .exception = "ValueError",
               .prefix = "weight must not be negative, not ",
               .suffix = "."},
              store("_comment", value_of("comment")),
              store("_flag", value_of("flag")),
              store("_weight", value_of("weight")),
              store("_scale", value_of("scale")),
              store("_shade", value_of("shade")),
              store("_items", value_of("items"), Transform::ListOrNew)},
    .doc = "A layer of six fields.",
};
// For a Layer made with defaults only weight and shade are written: comment, flag and scale are
// None, and items is a fresh empty list that fails the Truthy test. Shade is written as its value,
// 2 for DARK. A flag of False is still written, since only None is left out.
constexpr Serializer layer_wire{
    .keys = {{"comment", "_comment", Wire::AsStored, Container::None, When::NotNone},
             {"flag", "_flag", Wire::AsStored, Container::None, When::NotNone},
             {"weight", "_weight"},
             {"scale", "_scale", Wire::AsStored, Container::None, When::NotNone},
             {"shade", "_shade", Wire::EnumValue},
             {"items", "_items", Wire::AsStored, Container::List, When::Truthy}},
};
// The nested Shade has to exist before the constructor is made, because the shade parameter
// defaults to Shade.DARK. Implementing `_serialize_properties` is what makes this class concrete.
constexpr RecordTable layer{
    .name = "Layer",
    .bases = {"Item"},
    .enums = {&shade},
    .init = &layer_init,
    .members = {stored_property("shade", "_shade", Ann::expr("Shade")),
                serializer("_serialize_properties", layer_wire)},
};

// The base's keys first, then the class's own.
constexpr Serializer marked_wire{
    .frame = Serializer::Frame::BaseFirst,
    .keys = {{"shades", "_shades", Wire::EnumValue, Container::Tuple}},
};
// A null name in base_arguments passes the value by position, where Layer passes `name` by
// keyword. Only the ID and the name go up, so the Layer part keeps its defaults, such as weight 1
// and shade DARK.
constexpr Constructor marked_init{
    .params = {self_(), arg("object_id", Ann::int_()), arg("name", Ann::str()),
               arg("shades", Ann::expr("List[Layer.Shade]"))},
    .steps = {{.kind = Step::Kind::Base,
               .base_arguments = {{nullptr, value_of("object_id")}, {nullptr, value_of("name")}}},
              store("_shades", value_of("shades"))},
};
// Marked(1, "m", [Layer.Shade.LIGHT]) serialises weight and shade from Layer first, then its own
// shades, each as the enumeration value.
constexpr RecordTable marked{
    .name = "Marked",
    .bases = {"Layer"},
    .init = &marked_init,
    .members = {serializer("_serialize_properties", marked_wire)},
};

// Steps run in the order listed: the base constructor comes first, then the check, and `_objects`
// is stored only once the list is known not to be empty.
constexpr Constructor selection_init{
    .params = {self_(), arg("object_id", Ann::int_()), arg("name", Ann::str()),
               arg("objects", Ann::expr("List[dict]"))},
    .steps = {{.kind = Step::Kind::Base,
               .base_arguments = {{nullptr, value_of("object_id")}, {nullptr, value_of("name")}}},
              {.kind = Step::Kind::Check,
               .check = no_items,
               .params = {"objects"},
               .exception = "ValueError",
               .prefix = "Selection must have at least 1 object"},
              store("_objects", value_of("objects"))},
};
constexpr Serializer selection_wire{.keys = {{"objects", "_objects"}}};
// Since each class gets its own enumeration, Layer.Shade.DARK and Selection.Shade.DARK are
// different members and do not compare equal, even though both have the value 2.
constexpr RecordTable selection{
    .name = "Selection",
    .bases = {"Item"},
    .enums = {&shade}, // the same template as Layer's: a class of its own
    .init = &selection_init,
    .members = {serializer("_serialize_properties", selection_wire)},
};

// The constructor only forwards to Item but is itself marked abstract, so a subclass must supply
// its own __init__ besides `_serialize_properties`.
constexpr Constructor abstract_init{
    .params = {self_(), arg("object_id", Ann::int_()), arg("name", Ann::str())},
    .steps = {{.kind = Step::Kind::Base,
               .base_arguments = {{nullptr, value_of("object_id")}, {nullptr, value_of("name")}}}},
    .abstract = true,
};
constexpr RecordTable abstract_item{
    .name = "AbstractItem",
    .bases = {"Item"},
    .doc = "An abstract intermediate class.",
    .init = &abstract_init,
};

// Advances the module's shared counter, which starts at 1: the first Coord gets serial 1, the next
// 2. The None check comes before this step in coord_init, so a refused call uses up no number.
nb::object serial_number(Call& c) {
    return call_method(c.global(names::_counter), names::dunder_next);
}

// Adds from left to right through the public properties, so a subclass that overrides x, y or z
// changes the total. Coord(1, 2, 3) gives 6.0, because the stored coordinates were converted to
// float.
nb::object coord_sum(Call& c) {
    nb::handle self = c.self();
    return add(add(getattr(self, names::x), getattr(self, names::y)), getattr(self, names::z));
}

// Runs as the last constructor step, so `_made` appears only after the other attributes have been
// stored.
nb::object mark_made(Call& c) {
    setattr(c.self(), names::_made, nb::bool_(true));
    return nb::none();
}

nb::object origin(Call&) {
    return make_str("origin");
}

// Looks the constant up on the class it was called on, so a subclass with its own DIMENSIONS gets
// that value.
nb::object dimensions_of(Call& c) {
    auto [cls] = c.args<1>();
    return getattr(cls, names::dimensions);
}

// A plain class: refusal of None in any coordinate before conversion, computed and constant
// values, a hook step, decorators, constant and hook properties, a class attribute, a flat
// serialiser, a static and a class method.
constexpr Constructor coord_init{
    .params = {self_(), arg("x", Ann::builtin("float")), arg("y", Ann::builtin("float")),
               arg("z", Ann::builtin("float")).def(0.0), kwonly("old").def_none(),
               kwonly("new").def_none()},
    .steps = {{.kind = Step::Kind::Check,
               .check = refuse_none,
               .params = {"x", "y", "z"},
               .exception = "TypeError",
               .prefix = "Cannot instantiate a Coord with None."},
              store("_serial", computed(serial_number)),
              store("_x", value_of("x"), Transform::Float),
              store("_y", value_of("y"), Transform::Float),
              store("_z", value_of("z"), Transform::Float),
              store("_unit", constant("'m'")),
              store("_tags", new_list()),
              store("_new", value_of("new")),
              hook(mark_made)},
    .ret = Ann::returns_none(),
    .decorators = {"_renamed_argument_deprecation('old', 'new', 87)"},
};
// x, y and z are read through the properties, while unit comes from the private attribute, which
// has no property. Coord(1, 2) gives x 1.0, y 2.0, z 0.0 and unit "m".
constexpr Serializer coord_wire{.keys = {{"x", "x"}, {"y", "y"}, {"z", "z"}, {"unit", "_unit"}}};
// Constant values are written as Python expressions in text, which is why 'coord' carries its own
// inner quotes and 3 does not. Designated initialisers must follow the declaration order of the
// struct, so .doc stays ahead of .init.
constexpr RecordTable coord{
    .name = "Coord",
    .doc = "A coordinate triple.",
    .init = &coord_init,
    .members = {class_attribute("DIMENSIONS", "3"),
                stored_property("x", "_x", Ann::float_(), "X."),
                stored_property("y", "_y", Ann::float_(), "Y."),
                stored_property("z", "_z", Ann::float_(), "Z."),
                constant_property("_label", "'coord'", Ann::str()),
                hook_property("total", coord_sum, Ann::float_(), "x + y + z."),
                serializer("to_dict", coord_wire),
                {.kind = Member::Kind::StaticMethod, .name = "origin", .impl = origin},
                {.kind = Member::Kind::ClassMethod,
                 .name = "dimensions",
                 .impl = dimensions_of,
                 .params = {cls_()},
                 .ret = Ann::int_()}},
};

// A copied list: a new list of the given items, a new empty one for None.
constexpr Constructor bag_init{
    .params = {self_(), arg("items", Ann::expr("List[int]")).def_none()},
    .steps = {store("_items", value_of("items"), Transform::ListCopyOrNew)},
};
constexpr Serializer bag_wire{.keys = {{"items", "_items"}}};
// The bag copies the list it is given, so later changes to the caller's list do not reach it.
// Layer instead uses ListOrNew, which makes a new list only for None.
constexpr RecordTable bag{
    .name = "Bag",
    .init = &bag_init,
    .members = {serializer("_serialize", bag_wire)},
};

void body(Module& m) {
    // The tables refer to these imports by name in their bases, annotations and decorators, so all
    // of them must be in place before the first make_record call.
    m.from_import("abc", {"ABC", "abstractmethod"});
    m.from_import("typing", {"List"});
    m.from_import("itertools", {"count"});
    // Level 1 makes this a relative import, so core is looked up in the package that holds this
    // module.
    m.from_import("core", {"_renamed_argument_deprecation"}, 1);
    // Binds the iterator that serial_number advances. It belongs to the module and is shared by
    // all Coord instances.
    m.bind("_counter", m.globals()["count"](1));
    // Bases come before the classes that name them: Item first, then Layer ahead of Marked.
    for (const RecordTable* table :
         {&item, &layer, &marked, &selection, &abstract_item, &coord, &bag})
        make_record(m, *table);
}

// Unlike the other test module, this one passes text_style to its definition.
const ModuleSpec definition{"tarnel._bindtest_records", body, text_style};

} // namespace

} // namespace tarnel::bindtest_records

TARNEL_MODULE(_bindtest_records, tarnel::bindtest_records::definition)
