// The pile shapes: the abstract base with its pair-valued shape enumeration, and twelve shapes,
// each its dimensions, the checks between them, its shape member and its labelled rows.
#include "binding/record.h"
#include "brondel.h"
#include "docs.h"

namespace tarnel::brondel {

using namespace tarnel::binding::record;

namespace {

// (number, label) of each shape, in declaration order.
constexpr Enumeration shape_kinds{"_Shape",
                                  {{"ROUND", 0, nullptr, "Round pile"},
                                   {"RECT", 1, nullptr, "Rectangular pile"},
                                   {"ROUND_ENL", 2, nullptr, "Round pile with enlarged base"},
                                   {"RECT_ENL", 3, nullptr, "Rectangular pile with enlarged base"},
                                   {"TAPER", 4, nullptr, "Round tapered pile"},
                                   {"HOLLOW", 5, nullptr, "Round hollow pile with closed base"},
                                   {"LOST_TIP", 6, nullptr, "Round pile with lost tip"},
                                   {"DRIVEN", 7, nullptr, "Round pile with in situ formed base"},
                                   {"SECTION", 8, nullptr, "Section"},
                                   {"HOL_OPEN", 9, nullptr, "Round open-ended hollow pile"},
                                   {"H", 10, nullptr, "H-shaped profile"},
                                   {"USER_DEFINED", 11, nullptr, "User defined"}}};

// {"num": number, "name": label, "data": self._data} from the pair of self._shape.
nb::object shape_serialize(Call& c) {
    // The enumeration value is a pair, so RECT unpacks into 1 and "Rectangular pile". Both
    // properties are read through self, which lets a subclass's override decide the result: a
    // SectionPile reports 8 and "Section" with the rows it inherits from RectPile.
    nb::object pair[2];
    unpack(enum_member_value(getattr(c.self(), names::_shape)), pair, 2);
    nb::object rows = getattr(c.self(), names::_data);
    nb::object out = checked(PyDict_New());
    // PyDict_SetItem takes its own reference to the value, so the nb::object handles keep theirs
    // and release them on return.
    checked_status(PyDict_SetItem(out.ptr(), names::num.ptr(), pair[0].ptr()));
    checked_status(PyDict_SetItem(out.ptr(), names::name.ptr(), pair[1].ptr()));
    checked_status(PyDict_SetItem(out.ptr(), names::data.ptr(), rows.ptr()));
    return out;
}

// The labelled rows of a shape's _data: (self.<attribute>, label) each, a value divided by its
// divisor where that is not 0; with `after_base`, after the rows of super()._data (from
// RoundEnlPile, the one class whose rows follow its base's).
struct Rows {
    // An initializer_list points at its elements and does not own them. The tables are
    // namespace-scope constants, so the arrays behind them last as long as the program; a copy of
    // a Rows must not outlive its source.
    std::initializer_list<std::pair<Name*, Name*>> rows; // attribute, label
    // Matched to rows by position. The list may be shorter than rows, and a missing entry counts
    // as 0, meaning the value is left undivided.
    std::initializer_list<int> divisors = {};
    bool after_base = false;
};

// RoundEnlPile, for the super() of its rows.
struct ShapeClasses : ModuleState::Native {
    // Owned reference, empty until bind_shapes has made the class; rows_get reads it for tables
    // with after_base set.
    nb::object round_enl;
    // Reports the held class to Python's cycle collector, since a class and its module state can
    // refer to each other. Py_VISIT skips a null pointer, so a call before the class is stored
    // does no harm.
    int traverse(visitproc visit, void* arg) override {
        Py_VISIT(round_enl.ptr());
        return 0;
    }
};

// v / divisor, as Python divides a value by an int; an exact float divided here.
nb::object divided(nb::handle v, int divisor) {
    // The exact check leaves out float subclasses, which may define their own division. The
    // divisor converts to double, so 10.0 with 1000 gives 0.01. Callers pass a nonzero divisor, as
    // this path does no zero check.
    if (PyFloat_CheckExact(v.ptr()))
        return make_float(PyFloat_AS_DOUBLE(v.ptr()) / divisor);
    // Ints and other numeric types go through Python's true division, so an int 10 with 1000 also
    // gives 0.01 and not 0.
    nb::object d = checked(PyLong_FromLong(divisor));
    return checked(PyNumber_TrueDivide(v.ptr(), d.ptr()));
}

// Shared getter behind each `_data` that ROWS declares. It walks the table in order, reads each
// attribute from self, scales it if asked and returns a new list of (value, label) tuples.
nb::object rows_get(Call& c) {
    // The native pointer is the address that ROWS stored. The cast is unchecked, so this function
    // may be attached only to a member whose native field points at a Rows.
    const Rows& table = *static_cast<const Rows*>(c.native());
    nb::handle self = c.self();
    const auto n = static_cast<Py_ssize_t>(table.rows.size());
    nb::object out;
    if (table.after_base) {
        // The super() lookup starts from RoundEnlPile itself, not from the type of self.
        // DrivenBasePile inherits this getter, and starting from its own type would find the same
        // getter again and recurse without end.
        nb::handle owner = c.state().native<ShapeClasses>().round_enl;
        // PySequence_List makes a new list, so the appends below leave the list returned by the
        // base untouched.
        out = checked(PySequence_List(super_value(self, owner, names::_data).ptr()));
    } else {
        // The list starts with n null slots, and the loop must fill every one before it is
        // returned. If a step fails midway, releasing the partly filled list is still valid.
        out = checked(PyList_New(n));
    }
    Py_ssize_t i = 0;
    for (auto [attribute, label] : table.rows) {
        // Attributes are read at each call, so the rows follow the object's present values, and
        // computed properties such as internal_diameter work like stored ones.
        nb::object v = checked(get_attribute(self.ptr(), attribute->ptr()));
        // For HShapedPile the indexes 0 and 1 give 0 and the indexes 2 and 3 give 1000; a table
        // without divisors gives 0 throughout.
        const int divisor =
            static_cast<size_t>(i) < table.divisors.size() ? table.divisors.begin()[i] : 0;
        if (divisor)
            v = divided(v, divisor);
        nb::object row = checked(PyTuple_Pack(2, v.ptr(), label->ptr()));
        // PyList_Append takes its own reference, while PyList_SET_ITEM steals one, hence the
        // release() in the other branch. Appending to the preallocated list would leave its null
        // slots in place.
        if (table.after_base)
            checked_status(PyList_Append(out.ptr(), row.ptr()));
        else
            PyList_SET_ITEM(out.ptr(), i, row.release().ptr());
        ++i;
    }
    return out;
}

// The base's own statement names its nested enumeration from the class namespace.
constexpr Ann own_shape_ann = Ann::expr("_Shape");
// A subclass body does not see names from its base's body, so the annotation has to go through
// _PileShape.
constexpr Ann shape_ann = Ann::expr("_PileShape._Shape");
constexpr Ann rows_ann = Ann::expr("List[Tuple[float, str]]");

// ABCMeta refuses to instantiate a class until both abstract properties are overridden.
// `_serialize` is concrete and relies on just those two, so a new shape needs no serializer of its
// own.
constexpr RecordTable pile_shape{
    .name = "_PileShape",
    .enums = {&shape_kinds},
    .members = {{.kind = Member::Kind::HookProperty,
                 .name = "_shape",
                 .impl = abstract_body,
                 .ret = own_shape_ann,
                 .abstract = true},
                {.kind = Member::Kind::HookProperty,
                 .name = "_data",
                 .impl = abstract_body,
                 .ret = rows_ann,
                 .abstract = true},
                {.kind = Member::Kind::Method,
                 .name = "_serialize",
                 .impl = shape_serialize,
                 .params = {self_()},
                 .ret = Ann::expr("Dict[str, Any]")}},
    .metaclass = "ABCMeta",
};

// first must be smaller than second (each scaled as the row says), else ModelError.
#define SMALLER(first_, second_, prefix_, ...)                                                     \
    {                                                                                              \
        .kind = Step::Kind::Check, .check = ordered_pair, .params = {first_, second_},             \
        .exception = "ModelError", .prefix = prefix_, .suffix = ")", .constants = {__VA_ARGS__}    \
    }
#define DIMENSION(name) arg(name, Ann::float_())
// Stores a parameter unchanged under an attribute of the same name, which is the name the row
// tables look up.
#define KEEP(name) store(name, value_of(name))
// Takes the address of its argument, so that must be a named object with static storage and not a
// braced list written in place.
#define ROWS(rows_)                                                                                \
    {.kind = Member::Kind::Method,                                                                 \
     .name = "_data",                                                                              \
     .impl = rows_get,                                                                             \
     .params = {self_()},                                                                          \
     .ret = rows_ann,                                                                              \
     .decorators = {"property"},                                                                   \
     .native = &rows_}

// The path is text and must match the spelling in shape_kinds, for example HOL_OPEN for the
// open-ended pile.
constexpr Member shape_of(const char* path) {
    return path_property("_shape", path, shape_ann);
}

// The two sides are independent: no check orders them, so width may exceed length.
constexpr Constructor rect_init{
    .params = {self_(), DIMENSION("width"), DIMENSION("length")},
    .steps = {KEEP("width"), KEEP("length")},
    .ret = Ann::returns_none(),
    .doc = docs::rect_pile_init_doc,
};
constexpr Rows rect_rows{
    {{&names::width, &names::width_label}, {&names::length, &names::length_label}}};
constexpr RecordTable rect{
    .name = "RectPile",
    .bases = {"_PileShape"},
    .init = &rect_init,
    .members = {shape_of("_Shape.RECT"), ROWS(rect_rows)},
};

constexpr Constructor rect_enl_init{
    .params = {self_(), DIMENSION("base_width"), DIMENSION("base_length"), DIMENSION("base_height"),
               DIMENSION("shaft_width"), DIMENSION("shaft_length")},
    .steps = {SMALLER("shaft_width", "base_width",
                      "'shaft_width' must be smaller than 'base_width' (currently "),
              SMALLER("shaft_length", "base_length",
                      "'shaft_length' must be smaller than 'base_length' (currently "),
              KEEP("base_width"), KEEP("base_length"), KEEP("base_height"), KEEP("shaft_width"),
              KEEP("shaft_length")},
    .ret = Ann::returns_none(),
    .doc = docs::rect_enl_pile_init_doc,
};
constexpr Rows rect_enl_rows{{{&names::base_width, &names::base_width_label},
                              {&names::base_length, &names::base_length_label},
                              {&names::base_height, &names::base_height_label},
                              {&names::shaft_width, &names::shaft_width_label},
                              {&names::shaft_length, &names::shaft_length_label}}};
constexpr RecordTable rect_enl{
    .name = "RectEnlPile",
    .bases = {"_PileShape"},
    .init = &rect_enl_init,
    .members = {shape_of("_Shape.RECT_ENL"), ROWS(rect_enl_rows)},
};

// Takes its constructor and rows from RectPile and replaces just the shape member, so it is also
// an instance of RectPile.
constexpr RecordTable section{
    .name = "SectionPile",
    .bases = {"RectPile"},
    .doc = "Section",
    .members = {shape_of("_Shape.SECTION")},
};

constexpr Constructor user_init{
    .params = {self_(), DIMENSION("circumference"), DIMENSION("cross_section")},
    .steps = {KEEP("circumference"), KEEP("cross_section")},
    .ret = Ann::returns_none(),
    .doc = docs::user_pile_init_doc,
};
// The labels come from differently named entries: cross_section is shown under the pile area
// label.
constexpr Rows user_rows{{{&names::circumference, &names::circumference_of_pile_label},
                          {&names::cross_section, &names::pile_area_label}}};
constexpr RecordTable user{
    .name = "UserPile",
    .bases = {"_PileShape"},
    .init = &user_init,
    .members = {shape_of("_Shape.USER_DEFINED"), ROWS(user_rows)},
};

constexpr Constructor round_init{
    .params = {self_(), DIMENSION("diameter")},
    .steps = {KEEP("diameter")},
    .ret = Ann::returns_none(),
    .doc = docs::round_pile_init_doc,
};
constexpr Rows round_rows{{{&names::diameter, &names::diameter_label}}};
constexpr RecordTable round{
    .name = "RoundPile",
    .bases = {"_PileShape"},
    .init = &round_init,
    .members = {shape_of("_Shape.ROUND"), ROWS(round_rows)},
};

constexpr Constructor taper_init{
    .params = {self_(), DIMENSION("diameter_tip"), DIMENSION("increase")},
    .steps = {KEEP("diameter_tip"), KEEP("increase")},
    .ret = Ann::returns_none(),
    .doc = docs::taper_pile_init_doc,
};
// The tip diameter shares its label with RoundPile's diameter. The increase is passed on as given,
// with no divisor.
constexpr Rows taper_rows{{{&names::diameter_tip, &names::diameter_label},
                           {&names::increase, &names::increase_in_diameter_label}}};
constexpr RecordTable taper{
    .name = "TaperPile",
    .bases = {"_PileShape"},
    .init = &taper_init,
    .members = {shape_of("_Shape.TAPER"), ROWS(taper_rows)},
};

// external_diameter - (2 * wall_thickness) / 1000, from the current attributes, read in that
// order; two exact floats are worked out here, as the float operations give it.
nb::object internal_diameter(Call& c) {
    nb::object outer = getattr(c.self(), names::external_diameter);
    nb::object thickness = getattr(c.self(), names::wall_thickness);
    // With 0.5 and 10.0 this gives 0.5 - 20.0 / 1000.0 = 0.48. Multiplying before dividing matches
    // the general path below; a shortcut such as thickness * 0.002 could differ in the last digit.
    if (PyFloat_CheckExact(outer.ptr()) && PyFloat_CheckExact(thickness.ptr()))
        return make_float(float_value(outer) - 2.0 * float_value(thickness) / 1000.0);
    // Other number types take the same steps through Python's operators: an int thickness of 10
    // becomes 20, then 0.02 by true division, which is subtracted from the outer diameter.
    nb::object twice = checked(PyNumber_Multiply(nb::int_(2).ptr(), thickness.ptr()));
    nb::object metres = checked(PyNumber_TrueDivide(twice.ptr(), nb::int_(1000).ptr()));
    return subtract(outer, metres);
}

// The two hollow piles: the same constructor, each its own documentation.
#define HOLLOW_INIT(doc_)                                                                          \
    {                                                                                              \
        .params = {self_(), DIMENSION("external_diameter"), DIMENSION("wall_thickness")},          \
        .steps = {SMALLER("wall_thickness", "external_diameter",                                   \
                          "'wall_thickness' must be smaller than half of 'external_diameter' "     \
                          "(currently ",                                                           \
                          "1000", "0.5"),                                                          \
                  KEEP("external_diameter"), KEEP("wall_thickness")},                              \
        .ret = Ann::returns_none(),                                                                \
        .doc = doc_,                                                                               \
    }
// The constants scale the two sides of the check: a thickness of 10 counts as 0.01 against half of
// a 0.5 diameter, 0.25. A thickness of 250 reaches that limit and is refused, which keeps
// internal_diameter above zero for accepted input.
constexpr Constructor hollow_init HOLLOW_INIT(docs::hollow_pile_init_doc);
constexpr Constructor hollow_open_init HOLLOW_INIT(docs::hollow_open_pile_init_doc);
#undef HOLLOW_INIT
// The second row reads the computed property, already scaled, so no divisor is given. The wall
// thickness itself does not appear in the rows.
constexpr Rows hollow_rows{{{&names::external_diameter, &names::external_diameter_label},
                            {&names::internal_diameter, &names::internal_diameter_label}}};
constexpr RecordTable hollow{
    .name = "HollowPile",
    .bases = {"_PileShape"},
    .init = &hollow_init,
    .members = {shape_of("_Shape.HOLLOW"),
                hook_property("internal_diameter", internal_diameter, Ann::float_()),
                ROWS(hollow_rows)},
};
constexpr Rows hollow_open_rows{{{&names::external_diameter, &names::external_diameter_label},
                                 {&names::internal_diameter, &names::internal_diameter_label}}};
// A sibling of HollowPile and not a subclass, so an isinstance test for one does not match the
// other. They share the diameter calculation but have separate row tables.
constexpr RecordTable hollow_open{
    .name = "HollowOpenPile",
    .bases = {"_PileShape"},
    .init = &hollow_open_init,
    .members = {shape_of("_Shape.HOL_OPEN"),
                hook_property("internal_diameter", internal_diameter, Ann::float_()),
                ROWS(hollow_open_rows)},
};

constexpr Constructor lost_tip_init{
    .params = {self_(), DIMENSION("base_diameter"), DIMENSION("pile_diameter")},
    .steps = {SMALLER("pile_diameter", "base_diameter",
                      "'pile_diameter' must be smaller than 'base_diameter' (currently "),
              KEEP("base_diameter"), KEEP("pile_diameter")},
    .ret = Ann::returns_none(),
    .doc = docs::lost_tip_pile_init_doc,
};
// RoundEnlPile and DrivenBasePile get these two rows as well, through super(), so a change here
// shows in all three shapes.
constexpr Rows lost_tip_rows{{{&names::base_diameter, &names::base_diameter_label},
                              {&names::pile_diameter, &names::pile_diameter_label}}};
constexpr RecordTable lost_tip{
    .name = "LostTipPile",
    .bases = {"_PileShape"},
    .init = &lost_tip_init,
    .members = {shape_of("_Shape.LOST_TIP"), ROWS(lost_tip_rows)},
};

// The lost-tip constructor first (its check and its two stores), then the base height; the rows
// of LostTipPile's _data for the same object, then the base height's.
constexpr Constructor round_enl_init{
    .params = {self_(), DIMENSION("base_diameter"), DIMENSION("pile_diameter"),
               DIMENSION("base_height")},
    .steps = {{.kind = Step::Kind::Base,
               .base_arguments = {{nullptr, value_of("base_diameter")},
                                  {nullptr, value_of("pile_diameter")}}},
              KEEP("base_height")},
    .ret = Ann::returns_none(),
    .doc = docs::round_enl_pile_init_doc,
};
// No divisors, and after_base set: a base of 0.6, a pile of 0.4 and a base height of 0.5 give the
// rows 0.6, 0.4, 0.5 in that order.
constexpr Rows round_enl_rows{{{&names::base_height, &names::base_height_label}}, {}, true};
constexpr RecordTable round_enl{
    .name = "RoundEnlPile",
    .bases = {"LostTipPile"},
    .init = &round_enl_init,
    .members = {shape_of("_Shape.ROUND_ENL"), ROWS(round_enl_rows)},
};

// Inherits the constructor and the three rows of RoundEnlPile; the shape member alone makes it
// serialize as number 7.
constexpr RecordTable driven_base{
    .name = "DrivenBasePile",
    .bases = {"RoundEnlPile"},
    .doc = "Round pile with in situ formed base",
    .members = {shape_of("_Shape.DRIVEN")},
};

// Thicknesses are divided by 1000 before they are compared. With a height of 0.3, a flange of 150
// counts as 0.15, equal to half the height, and is refused; the web is compared with the full
// width.
constexpr Constructor h_shaped_init{
    .params = {self_(), DIMENSION("height"), DIMENSION("width"), DIMENSION("thickness_web"),
               DIMENSION("thickness_flange")},
    .steps = {SMALLER("thickness_web", "width",
                      "'thickness_web' must be smaller than 'width' (currently ", "1000"),
              SMALLER("thickness_flange", "height",
                      "'thickness_flange' must be smaller than half of 'height' (currently ",
                      "1000", "0.5"),
              KEEP("height"), KEEP("width"), KEEP("thickness_web"), KEEP("thickness_flange")},
    .ret = Ann::returns_none(),
    .doc = docs::h_shaped_pile_init_doc,
};
// Thicknesses are stored as given and scaled only when the rows are read, so a web of 10.0 appears
// as 0.01. The divisors line up with the rows by position, so inserting a row means inserting its
// divisor too.
constexpr Rows h_shaped_rows{{{&names::height, &names::height_h_shape_label},
                              {&names::width, &names::width_h_shape_label},
                              {&names::thickness_web, &names::thickness_web_label},
                              {&names::thickness_flange, &names::thickness_flange_label}},
                             {0, 0, 1000, 1000}};
constexpr RecordTable h_shaped{
    .name = "HShapedPile",
    .bases = {"_PileShape"},
    .init = &h_shaped_init,
    .members = {shape_of("_Shape.H"), ROWS(h_shaped_rows)},
};

#undef ROWS
#undef KEEP
#undef DIMENSION
#undef SMALLER

} // namespace

void bind_shapes(Module& m) {
    // Each base stands ahead of its subclasses, because a class can be created only once its base
    // exists: _PileShape first, RectPile before SectionPile, and LostTipPile, RoundEnlPile,
    // DrivenBasePile in that order. A new table must keep to this.
    for (const RecordTable* table :
         {&pile_shape, &rect, &rect_enl, &section, &user, &round, &taper, &hollow, &hollow_open,
          &lost_tip, &round_enl, &driven_base, &h_shaped}) {
        nb::object cls = make_record(m, *table);
        // Tables are told apart by address. The class is kept here because rows_get needs it
        // before the `_data` of an enlarged or driven pile can be read.
        if (table == &round_enl)
            m.state().native<ShapeClasses>().round_enl = cls;
    }
}

} // namespace tarnel::brondel
