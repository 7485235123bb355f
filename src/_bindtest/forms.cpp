// Test-only module: synthetic record classes for the engine's bound, length and member checks,
// the sources with a called or constant stand-in, the wire forms that read an operand, the
// leading-key and own-first frames, labelled rows, pair-valued enumerations and rebound
// parameters; one table per kind.
#include "binding/binding.h"
#include "binding/record.h"

namespace tarnel::bindtest_forms {

using namespace tarnel::binding;
using namespace tarnel::binding::record;

namespace {

namespace names {
// `iso_date` is the argument handed to `strftime`, not an attribute name. Both are used by
// `date_text` below.
inline Name strftime{"strftime"}, iso_date{"%Y-%m-%d"};
} // namespace names

// Bounds: plain, when set, when a member is given.
constexpr Enumeration grade{"Grade", {{"STANDARD", 0}, {"CUSTOM", 1}, {"OWN", 2}}};
// The checks come before the store, so a refused argument raises before `_factor` is set.
// `grade_factor` and `tip` are only checked and never kept. The limits in `constants` and the
// figures in `prefix` are separate texts, so a changed limit has to be edited in both.
constexpr Constructor bounded_init{
    .params = {self_(), arg("factor"), arg("grade").def_expr("Grade.STANDARD"),
               arg("grade_factor").def_none(), arg("tip").def_none()},
    .steps = {{.kind = Step::Kind::Check,
               .check = in_range,
               .params = {"factor"},
               .exception = "ValueError",
               .prefix = "'factor' must be between 0 and 9 (currently ",
               .suffix = ")",
               .constants = {"0", "9"}},
              {.kind = Step::Kind::Check,
               .check = in_range_when_member,
               .source = path("self.Grade"),
               .params = {"grade_factor", "grade"},
               .exception = "LookupError",
               .prefix = "'grade_factor' must be between 0 and 9 (currently ",
               .suffix = ")",
               .members = {"CUSTOM", "OWN"},
               .constants = {"0", "9"}},
              {.kind = Step::Kind::Check,
               .check = in_range_when_set,
               .params = {"tip"},
               .exception = "ValueError",
               .prefix = "'tip' must be between 0 and 10 (currently ",
               .suffix = ")",
               .constants = {"0", "10.0"}},
              store("_factor", value_of("factor"))},
};
// `grade` has to be listed here because the constructor reaches it by name, as `Grade.STANDARD`
// for a default and as `self.Grade` for the member check.
constexpr RecordTable bounded{.name = "Bounded", .enums = {&grade}, .init = &bounded_init};

// Lengths: the length in the message; the limits in order.
constexpr Constructor titled_init{
    .params = {self_(), arg("title", Ann::str()).def("-"), arg("code", Ann::str()).def("")},
    .steps = {{.kind = Step::Kind::Check,
               .check = at_most_length,
               .params = {"title"},
               .exception = "ValueError",
               .prefix = "Maximum amount of characters for title is 5 (",
               .suffix = ").",
               .constants = {"5"}},
              {.kind = Step::Kind::Check,
               .check = at_most_length,
               .params = {"code"},
               .exception = "ValueError",
               .prefix = "Maximum amount of characters for code is 3 (",
               .suffix = ").",
               .constants = {"3"}},
              store("_title", value_of("title")),
              store("_code", value_of("code"))},
};
// Steps run in order, so a title of 6 characters together with a code of 4 reports the title:
// "Maximum amount of characters for title is 5 (6).". The defaults, of length 1 and 0, pass both
// checks.
constexpr RecordTable titled{.name = "Titled", .init = &titled_init};

// Forbidden members of a module-level enumeration, looked up when the body runs.
constexpr Constructor picked_init{
    .params = {self_(), arg("kind")},
    .steps = {{.kind = Step::Kind::Check,
               .check = forbidden_member,
               .source = path("Tone"),
               .params = {"kind"},
               .exception = "ValueError",
               .prefix = "'",
               .suffix = "' is not a valid 'kind' option",
               .members = {"LOUD", "SHRILL"}}},
};
// The check is the only step, so an accepted `kind` leaves nothing on the instance.
constexpr RecordTable picked{.name = "Picked", .init = &picked_init};

// Ordered pairs, plain and scaled (the first divided, the second multiplied).
constexpr Constructor sized_init{
    .params = {self_(), arg("outer", Ann::float_()), arg("inner", Ann::float_()),
               arg("wall", Ann::float_()).def(1)},
    .steps = {{.kind = Step::Kind::Check,
               .check = ordered_pair,
               .params = {"inner", "outer"},
               .exception = "ValueError",
               .prefix = "'inner' must be smaller than 'outer' (currently ",
               .suffix = ")"},
              {.kind = Step::Kind::Check,
               .check = ordered_pair,
               .params = {"wall", "outer"},
               .exception = "ValueError",
               .prefix = "'wall' must be smaller than half of 'outer' (currently ",
               .suffix = ")",
               .constants = {"1000", "0.5"}},
              store("outer", value_of("outer")),
              store("inner", value_of("inner")),
              store("wall", value_of("wall"))},
};
// A pair-valued nested enumeration.
constexpr Enumeration form{"_Form",
                           {{"ROUND", 0, nullptr, "Round form"},
                            {"SQUARE", 1, nullptr, "Square form"},
                            {"OTHER", 2, nullptr, "Other [m)"}}};
// Each pair names the smaller operand first, whatever the parameter order. In the scaled check,
// `wall` = 6000 and `outer` = 10 compare 6000 / 1000 = 6 with 10 * 0.5 = 5 and are refused, while
// the default `wall` of 1 compares 0.001 with 5 and passes.
constexpr RecordTable sized{
    .name = "Sized",
    .enums = {&form},
    .init = &sized_init,
};

// A colour-like class: a code, and a class method giving a new white one.
nb::object paint_white(Call& c) {
    // Calling the class received, rather than a fixed `Paint`, lets a subclass get an instance of
    // itself, provided its constructor accepts the code as a single positional argument.
    auto [cls] = c.args<1>();
    return call(cls, {nb::int_(16777215)});
}
constexpr Constructor paint_init{
    .params = {self_(), arg("code")},
    .steps = {store("_code", value_of("code"))},
};
// `painted_wire` reads `hollant` by name from the stored colour, so renaming this property means
// changing that row too.
constexpr RecordTable paint{
    .name = "Paint",
    .init = &paint_init,
    .members = {stored_property("hollant", "_code", Ann::int_()),
                {.kind = Member::Kind::ClassMethod,
                 .name = "white",
                 .impl = paint_white,
                 .params = {cls_()}}},
};

// A wire form of the module's own: a date as its text.
nb::object date_text(nb::handle value, const ObjectIds&) {
    // The value must have a `strftime` method. The constructor replaces a false stamp with
    // `datetime(1900, 1, 1)`, which comes out here as "1900-01-01". The ids are part of the form's
    // signature but a date needs none.
    return call_method(value, names::strftime, {names::iso_date});
}

// Stand-ins for false arguments; wire forms that read an operand; a substitute for None.
constexpr Constructor painted_init{
    .params = {self_(), arg("color").def_none(), arg("stamp").def_none(), arg("tone").def_none(),
               arg("parts").def_none(), arg("part").def_none(), arg("note").def_none()},
    .steps = {store("_color", truthy_or_call("color", "Paint.white")),
              store("_stamp", truthy_or_constant("stamp", "datetime(1900, 1, 1)")),
              store("_tone", value_of("tone")),
              store("_parts", value_of("parts"), Transform::ListOrNew),
              store("_part", value_of("part")), store("_note", value_of("note"))},
};
// With no arguments given, `color` is 16777215 through `Paint.white`, `stamp` is "1900-01-01",
// `tone` is null, `parts` is an empty list, `part` is left out and `note` reads "none given". The
// inner quotes of the substitute belong to the Python literal. Objects in `parts` and `part` need
// a `serialize` method of their own.
constexpr Serializer painted_wire{
    .keys =
        {{.key = "color", .source = "_color", .wire = Wire::Attribute, .name = "hollant"},
         {.key = "stamp", .source = "_stamp", .wire = Wire::Native, .form = date_text},
         {.key = "tone", .source = "_tone", .wire = Wire::ValueLabelOrNull, .name = "_TONE_NAMING"},
         {.key = "parts",
          .source = "_parts",
          .wire = Wire::Nested,
          .container = Container::List,
          .name = "serialize"},
         {.key = "part",
          .source = "_part",
          .wire = Wire::Nested,
          .when = When::NotNone,
          .name = "serialize"},
         {.key = "note", .source = "_note", .substitute = "'none given'"}},
};
constexpr RecordTable painted{
    .name = "Painted",
    .init = &painted_init,
    .members = {stored_property("color", "_color", Ann::expr("Paint")),
                serializer("serialize", painted_wire)},
};

// Labels from a module table (no None case) and from a table the object gives; a class attribute
// before the constructor.
constexpr Constructor labelled_init{
    .params = {self_(), arg("tone"), arg("table").def_none()},
    .steps = {store("_tone", value_of("tone")), store("_table", value_of("table"))},
};
// The `own` row has no single source: it takes the value from `_tone` and the table from `naming`,
// which is the property over `_table` and not the stored attribute itself.
constexpr Serializer labelled_wire{
    .keys = {{.key = "tone", .source = "_tone", .wire = Wire::ValueLabel, .name = "_TONE_NAMING"},
             {.key = "own",
              .source = nullptr,
              .wire = Wire::ValueLabelOf,
              .sources = {"_tone", "naming"}}},
};
// This repeats the `own` row without the `tone` row, so its result does not depend on
// `_TONE_NAMING`.
constexpr Serializer own_label_wire{
    .keys = {{.key = "own",
              .source = nullptr,
              .wire = Wire::ValueLabelOf,
              .sources = {"_tone", "naming"}}},
};
// The trailing comma makes `KINDS` a tuple of one member. The text names `Tone`, which `body`
// binds before it makes the records.
constexpr RecordTable labelled{
    .name = "Labelled",
    .init = &labelled_init,
    .members = {dict_property("naming", "_table", Ann::expr("dict")),
                serializer("serialize", labelled_wire), serializer("own_label", own_label_wire)},
    .attributes = {class_attribute("KINDS", "(Tone.SOFT,)")},
};

// Frames: a leading key from a parameter; own keys before the base's.
constexpr Constructor pair_init{
    .params = {self_(), arg("a").def(1), arg("b").def(2)},
    .steps = {store("_a", value_of("a")), store("_b", value_of("b"))},
};
constexpr Serializer named_wire{.keys = {{"a", "_a"}, {"b", "_b"}}, .leading = "name"};
// The keys are the same as in `named_wire`, without the leading one. This is the serializer that
// `Ahead` overrides.
constexpr Serializer base_wire{.keys = {{"a", "_a"}, {"b", "_b"}}};
constexpr RecordTable named{
    .name = "Named",
    .init = &pair_init,
    .members = {serializer("serialize", named_wire), serializer("base_serialize", base_wire)},
};
// The base step sets `_a` and `_b` through `Named`, and the inherited serializer reads them. Both
// are passed on explicitly, so the defaults that count for an `Ahead` are the ones written here.
constexpr Constructor ahead_init{
    .params = {self_(), arg("a").def(1), arg("b").def(2), arg("c").def(3)},
    .steps = {{.kind = Step::Kind::Base,
               .base_arguments = {{nullptr, value_of("a")}, {nullptr, value_of("b")}}},
              store("_c", value_of("c"))},
};
// The key `b` is repeated on purpose of the frame: the own row reads `_c` (3 by default) and the
// base's row reads `_b` (2), so the result shows how the two sets of keys are merged.
constexpr Serializer ahead_wire{
    .frame = Serializer::Frame::OwnFirst,
    .keys = {{"c", "_c"}, {"b", "_c"}},
};
// Only `base_serialize` is overridden. `serialize` is inherited from `Named` and writes `a` and
// `b` but no `c`.
constexpr RecordTable ahead{
    .name = "Ahead",
    .bases = {"Named"},
    .init = &ahead_init,
    .members = {serializer("base_serialize", ahead_wire)},
};

// Rebinding: a parameter replaced for the later steps (checks, stores, the base call).
nb::object items_tuple(Call& c) {
    // Index 1 is `items`, since `self` is argument 0. It must follow any change in the parameter
    // order of `rebound_init`.
    return to_tuple(nb::borrow(c[1]));
}
// The rebind has to come first: an iterator has no length to check and could be read only once.
// Given an iterator over 1 and 2, the check, the base call and the store all see the tuple (1, 2).
// Four items raise "at most 3 items (4)" before the base call, so nothing is stored.
constexpr Constructor rebound_init{
    .params = {self_(), arg("items").def_expr("()"), arg("tag").def_none()},
    .steps = {{.kind = Step::Kind::Rebind, .source = computed(items_tuple), .params = {"items"}},
              {.kind = Step::Kind::Check,
               .check = at_most_length,
               .params = {"items"},
               .exception = "ValueError",
               .prefix = "at most 3 items (",
               .suffix = ")",
               .constants = {"3"}},
              {.kind = Step::Kind::Base,
               .base_arguments = {{nullptr, value_of("items")}, {nullptr, value_of("tag")}}},
              store("_items", value_of("items")),
              store("_tag", value_of("tag"))},
};
// `items` and `tag` arrive as `a` and `b` of `Named`, so the inherited serializers write them
// under those keys. An omitted `tag` is passed as None and does not fall back to the base's
// default of 2.
constexpr RecordTable rebound{.name = "Rebound", .bases = {"Named"}, .init = &rebound_init};

void body(Module& m) {
    m.from_import("datetime", {"datetime"});
    m.from_import("enum", {"Enum"});
    m.from_import("typing", {"List", "Tuple"});
    // `NOISY` repeats the value of `LOUD`, which in a Python Enum makes it an alias of the same
    // member. `Picked` therefore refuses it as well, though its row does not list it.
    m.bind("Tone", make_enum(m, {"Tone",
                                 {{"SOFT", nb::int_(0)},
                                  {"LOUD", nb::int_(1)},
                                  {"SHRILL", nb::int_(2)},
                                  {"NOISY", nb::int_(1)}}}));
    nb::object naming = checked(PyDict_New());
    nb::object tone = m.globals()["Tone"];
    // The keys are the members themselves, not their values, with labels such as "SOFT tone".
    // `NOISY` is left out because, as an alias, it would overwrite the label of `LOUD`.
    for (const char* name : {"SOFT", "LOUD", "SHRILL"})
        checked_status(PyDict_SetItem(naming.ptr(), tone.attr(name).ptr(),
                                      make_str(std::string(name) + " tone").ptr()));
    m.bind("_TONE_NAMING", naming);
    // `Named` must come before `Ahead` and `Rebound`, which name it as their base. A new table has
    // to be added to this list, or its class is not made.
    for (const RecordTable* table : {&bounded, &titled, &picked, &sized, &paint, &painted,
                                     &labelled, &named, &ahead, &rebound})
        make_record(m, *table);
}

const ModuleSpec definition{"tarnel._bindtest_forms", body, text_style};

} // namespace

} // namespace tarnel::bindtest_forms

// The first argument has to match the last part of the name in `definition`, since Python looks up
// an extension module's init function by that part.
TARNEL_MODULE(_bindtest_forms, tarnel::bindtest_forms::definition)
