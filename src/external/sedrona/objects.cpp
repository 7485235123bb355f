// The objects a settlement model is made of: the drainage schedule, the file metadata, the soil
// material, the 2D geometry (points, curves, curve lists, layers), verticals, the vertical drain,
// the 1D geometry and the loads.
#include "binding/record.h"
#include "sedrona.h"

#include <optional>

namespace tarnel::sedrona {

using namespace tarnel::binding::record;

namespace {

// lo <= v <= hi, as a chained comparison of the objects; an exact float compared directly.
bool within(nb::handle v, double lo, double hi) {
    // Only an exact float takes this shortcut, because a float subclass may define comparisons of
    // its own. Both ends count as inside: 0.001 passes within(v, 0.001, 1000). A NaN fails both
    // tests and so is outside.
    if (PyFloat_CheckExact(v.ptr())) {
        const double d = PyFloat_AS_DOUBLE(v.ptr());
        return lo <= d && d <= hi;
    }
    // Ints and other numeric objects are compared here. As in a chained Python comparison, the
    // upper bound is not looked at once the lower one has failed.
    return compare(make_float(lo), v, Py_LE) && compare(v, make_float(hi), Py_LE);
}

nb::object integer(long v) {
    return checked(PyLong_FromLong(v));
}

// The body of a declared abstract member that does nothing.
nb::object nothing(Call&) {
    // Serves as the body of the abstract _serialize declared on _Load and _OtherLoad, so an
    // override that calls up to it gets None.
    return nb::none();
}

// Where the objects keep the attributes their bodies read.
struct ObjectSites : ModuleState::Native {
    // One set lives in the module state and is shared by the hooks below through sites(). The
    // strings must match the attribute names that the constructors' store steps write, since the
    // two are tied by text alone.
    AttributeSite write_date{"_write_date"}, write_time{"_write_time"};
    AttributeSite metadata_texts[6] = {AttributeSite("_file_name"),  AttributeSite("_company"),
                                       AttributeSite("_created_by"), AttributeSite("_title_1"),
                                       AttributeSite("_title_2"),    AttributeSite("_title_3")};
    // These four are read by the double-precision path of the area calculation. They go to the
    // underscored attributes directly, whereas the general path goes through the x, y, p1 and p2
    // properties.
    AttributeSite x{"_x"}, y{"_y"}, p1{"_p1"}, p2{"_p2"};
    // The names differ in form because the drain's constructor stores range_from, range_to,
    // bottom_position, center_to_center and width_diameter without an underscore and the others
    // with one.
    AttributeSite drain_type{"_drain_type"}, range_from{"range_from"}, range_to{"range_to"},
        bottom{"bottom_position"}, spacing{"center_to_center"}, width{"width_diameter"},
        thickness{"_thickness"}, position{"_position_drain"}, grid{"_grid"}, schedule{"_schedule"},
        start{"_start_of_drainage"}, phreatic{"_phreatic_level_in_drain"};
    // The order matters: non_uniform_serialize writes entry i under
    // names::non_uniform_serialize_keys[i], so this array and that one must be changed together.
    AttributeSite non_uniform[7] = {AttributeSite("_name"),      AttributeSite("_points"),
                                    AttributeSite("_time"),      AttributeSite("_end_time"),
                                    AttributeSite("_gamma_dry"), AttributeSite("_gamma_wet"),
                                    AttributeSite("_temporary")};
};

// The sites belong to the module's state and not to a global, so a hook has to reach them through
// its call.
ObjectSites& sites(const Call& c) {
    return c.state().native<ObjectSites>();
}

// DrainageSimpleMode ----------------------------------------------------------------------------

constexpr Constructor simple_mode_init{
    .params = {self_(), arg("begin_time", Ann::float_()), arg("end_time", Ann::float_()),
               arg("underpressure", Ann::float_()),
               arg("dewatering_head_or_pressure", Ann::float_())},
    .steps = {store("begin_time", value_of("begin_time")), store("end_time", value_of("end_time")),
              store("underpressure", value_of("underpressure")),
              store("dewatering_head_or_pressure", value_of("dewatering_head_or_pressure"))},
    .doc = "\n        Simple drainage schema; to be used in VerticalDrain.\n\n"
           "        :param begin_time: Begin time [days].\n"
           "        :param end_time: End time [days].\n"
           "        :param underpressure: Underpressure [kPa].\n"
           "        :param dewatering_head_or_pressure: Water head [m], or tube pressure [kPa] for "
           "drain type SAND_WALL.\n        ",
};
// The constructor tests no ranges. They are tested in drain_checks, when the object is handed to a
// VerticalDrain as its schedule.
constexpr RecordTable simple_mode{.name = "DrainageSimpleMode", .init = &simple_mode_init};

// Metadata --------------------------------------------------------------------------------------

#define TITLE_LENGTH(param_)                                                                       \
    {.kind = Step::Kind::Check,                                                                    \
     .check = at_most_length,                                                                      \
     .params = {param_},                                                                           \
     .exception = "ModelError",                                                                    \
     .prefix = "Max amount of character of identification title is 50: ",                          \
     .suffix = " present.",                                                                        \
     .constants = {"50"}}

// The three length checks stand before the stores, so a title that is too long is refused before
// an attribute is set, and the first offending title is the one reported. TITLE_LENGTH holds the
// limit twice, as the constant and inside the message, and both must change together.
constexpr Constructor metadata_init{
    .params = {self_(), arg("file_name", Ann::str()).def("-"), arg("company", Ann::str()).def("-"),
               arg("created_by", Ann::str()).def("-"), arg("title_1", Ann::str()).def("-"),
               arg("title_2", Ann::str()).def("-"), arg("title_3", Ann::str()).def("-"),
               arg("write_date", Ann::bool_()).def(false),
               arg("write_time", Ann::bool_()).def(false)},
    .steps = {TITLE_LENGTH("title_1"), TITLE_LENGTH("title_2"), TITLE_LENGTH("title_3"),
              store("_file_name", value_of("file_name")), store("_company", value_of("company")),
              store("_created_by", value_of("created_by")), store("_title_1", value_of("title_1")),
              store("_title_2", value_of("title_2")), store("_title_3", value_of("title_3")),
              store("_write_date", value_of("write_date")),
              store("_write_time", value_of("write_time"))},
    .doc = "\n        Data-class for defining metadata.\n\n"
           "        :param file_name: Name of the input file.\n"
           "        :param company: Company name.\n"
           "        :param created_by: Author.\n"
           "        :param title_1: Identification title 1 (max. 50 characters).\n"
           "        :param title_2: Identification title 2 (max. 50 characters).\n"
           "        :param title_3: Identification title 3 (max. 50 characters).\n"
           "        :param write_date: True to write the current date, else 01/01/1900.\n"
           "        :param write_time: True to write the current time, else 00:00:00.\n"
           "        :raises ModelError: when a title has more than 50 characters.\n        ",
};

#undef TITLE_LENGTH

// The identification record: the clock read once, first; the flags read when it is written.
nb::object metadata_serialize(Call& c) {
    ObjectSites& s = sites(c);
    // The two flags are passed as attribute sites, not as values, which leaves reading them to the
    // callee at the time of writing.
    return clock_stamped_header(c, s.write_date, s.write_time, names::metadata_serialize_keys,
                                s.metadata_texts);
}

constexpr RecordTable metadata{
    .name = "Metadata",
    .init = &metadata_init,
    .members = {hook_method("_serialize", metadata_serialize, Ann::expr("Dict[str, str]"))},
};

// _Material -------------------------------------------------------------------------------------

constexpr Constructor material_init{
    .params = {self_(), arg("gam_dry", Ann::float_()), arg("gam_wet", Ann::float_()),
               arg("color", Ann::expr("Color")).def_none(), starstar("kwargs", Ann::expr("Any"))},
    .steps = {store("gam_dry", value_of("gam_dry")), store("gam_wet", value_of("gam_wet")),
              store("_color", truthy_or_call("color", "Color.random")),
              store("_kwargs", value_of("kwargs"))},
};
// The colour is written as the `hollant` attribute of the object in _color, so an object passed as
// colour needs that attribute. Extra keyword arguments of the constructor are held in _kwargs,
// which is named here as the rest of the record.
constexpr Serializer material_wire{
    .keys = {{.key = "color", .source = "_color", .wire = Wire::Attribute, .name = "hollant"},
             {"gam_dry", "gam_dry"},
             {"gam_wet", "gam_wet"}},
    .leading = "name",
    .rest = "_kwargs",
};
// The colour is settled at construction, where a missing one is replaced by a random one. The
// property and the serializer both read the stored _color, so they agree with each other from then
// on.
constexpr RecordTable material{
    .name = "_Material",
    .init = &material_init,
    .members = {stored_property("color", "_color", Ann::expr("Color")),
                serializer("_serialize", material_wire, Ann::expr("Dict[str, Any]"))},
};

// Content equality, hashing and text ----------------------------------------------------------

// What a content member of a value class reads: its attributes, or the items of its one
// attribute (`items`); the class is the module's own `owner`, kept in the module state.
struct Content {
    Own owner;
    Name* text; // the class's name and "(", which the text starts with (null: no text)
    std::initializer_list<Name*> attributes;
    bool items = false;
};

// The members made by CONTENT_MEMBERS and CONTENT_REPR carry a pointer to their Content row as
// `native`, and the cast relies on that. A member that uses these callbacks with another kind of
// pointer would be misread.
const Content& content_of(const Call& c) {
    return *static_cast<const Content*>(c.native());
}

// The values obj gives for the content: its attributes, or the items of the one attribute.
nb::object content_values(const Content& row, nb::handle obj) {
    // The single attribute is turned into a tuple of its items. This lets a list of curves take
    // part in hashing, which a list itself refuses, and gives a snapshot that later changes to the
    // list do not touch.
    if (row.items)
        return checked(PySequence_Tuple(
            nb::object(checked(get_attribute(obj.ptr(), (*row.attributes.begin())->ptr()))).ptr()));
    const auto n = static_cast<Py_ssize_t>(row.attributes.size());
    nb::object out = checked(PyTuple_New(n));
    Py_ssize_t i = 0;
    // PyTuple_SET_ITEM takes over the reference, hence the release(). If reading an attribute
    // throws halfway, the tuple is dropped with its remaining slots still null, which its
    // deallocation allows for.
    for (Name* name : row.attributes)
        PyTuple_SET_ITEM(out.ptr(), i++,
                         checked(get_attribute(obj.ptr(), name->ptr())).release().ptr());
    return out;
}

// __eq__: NotImplemented unless other is an instance of the class; else the attributes compared
// with == in order, the first false result (or the last) returned.
nb::object content_eq(Call& c) {
    const Content& row = content_of(c);
    nb::handle other = c[1];
    // Instances of subclasses count too. _PlLine and _Boundary inherit this method with CurveList
    // as the owner, so a line and a boundary over equal curves compare equal.
    const int is = PyObject_IsInstance(other.ptr(), c.state().object(row.owner));
    if (is < 0)
        throw_pending();
    // NotImplemented lets Python try the other operand's comparison and then fall back on
    // identity, so comparing a point with a string gives False instead of an error.
    if (!is)
        return nb::borrow(Py_NotImplemented);
    // The items are compared as two tuples, so two separate lists with equal curves are equal.
    // Tuple comparison takes identical items as equal without calling their ==, unlike the
    // attribute loop below.
    if (row.items)
        return checked(PyObject_RichCompare(content_values(row, c.self()).ptr(),
                                            content_values(row, other).ptr(), Py_EQ));
    nb::object result;
    // For points (1, 2) and (0, 2) the x comparison is false and y is never read; for (1, 2) and
    // (1, 3) the result comes from y. There is no identity shortcut, so a point with a NaN
    // coordinate does not equal even itself.
    for (Name* name : row.attributes) {
        nb::object mine = checked(get_attribute(c.self().ptr(), name->ptr()));
        nb::object theirs = checked(get_attribute(other.ptr(), name->ptr()));
        result = checked(PyObject_RichCompare(mine.ptr(), theirs.ptr(), Py_EQ));
        if (!truth(result))
            break;
    }
    // The result is unset only when the row lists no attributes, and then nothing differs.
    return result.is_valid() ? result : nb::borrow(Py_True);
}

// __hash__: the hash of the tuple of the values.
nb::object content_hash(Call& c) {
    // Hashing uses the same values that __eq__ compares, which is what keeps equal objects at
    // equal hashes. The hash follows the current content, so an object changed while it is a
    // dictionary key can no longer be found. A value that cannot be hashed raises here.
    const Py_hash_t h = PyObject_Hash(content_values(content_of(c), c.self()).ptr());
    if (h == -1 && PyErr_Occurred())
        throw_pending();
    return checked(PyLong_FromSsize_t(h));
}

// __repr__: the class's name, "(", the values formatted as f"{v}" does, joined by ", ", ")".
nb::object content_repr(Call& c) {
    const Content& row = content_of(c);
    // A point holding 1.0 and 2.5 ends in "1.0, 2.5)". A curve's values are points, which have no
    // formatting of their own and so come out through their own __repr__, nested inside the
    // curve's text.
    nb::object values = content_values(row, c.self());
    // This string serves twice, as the format specification of the values and as the separator of
    // the final join. The join needs no separator because the ", " pieces are list entries
    // themselves.
    nb::object empty = checked(PyUnicode_FromStringAndSize(nullptr, 0));
    nb::object parts = checked(PyList_New(0));
    // The text is dereferenced without a test, so a row whose text is null must not be given
    // CONTENT_REPR. That is why the curve list takes CONTENT_MEMBERS alone.
    checked_status(PyList_Append(parts.ptr(), row.text->ptr()));
    for (Py_ssize_t i = 0; i < PyTuple_GET_SIZE(values.ptr()); ++i) {
        if (i)
            checked_status(PyList_Append(parts.ptr(), nb::object(make_str(", ")).ptr()));
        nb::object text = checked(PyObject_Format(PyTuple_GET_ITEM(values.ptr(), i), empty.ptr()));
        checked_status(PyList_Append(parts.ptr(), text.ptr()));
    }
    checked_status(PyList_Append(parts.ptr(), nb::object(make_str(")")).ptr()));
    return checked(PyUnicode_Join(empty.ptr(), parts.ptr()));
}

// Equality and hashing come as a pair from one row, so they cannot drift apart. The macro expands
// to two entries of a member list and keeps the address of the row, which therefore has to be an
// object of static lifetime, as the namespace-level constants are.
#define CONTENT_MEMBERS(row_)                                                                      \
    {.kind = Member::Kind::Method,                                                                 \
     .name = "__eq__",                                                                             \
     .impl = content_eq,                                                                           \
     .params = {self_(), arg("other", Ann::expr("Any"))},                                          \
     .ret = Ann::bool_(),                                                                          \
     .native = &row_},                                                                             \
    {                                                                                              \
        .kind = Member::Kind::Method, .name = "__hash__", .impl = content_hash,                    \
        .params = {self_()}, .ret = Ann::int_(), .native = &row_                                   \
    }
// Kept apart from CONTENT_MEMBERS for classes that compare by content but have no text of their
// own.
#define CONTENT_REPR(row_)                                                                         \
    {.kind = Member::Kind::Method,                                                                 \
     .name = "__repr__",                                                                           \
     .impl = content_repr,                                                                         \
     .params = {self_()},                                                                          \
     .ret = Ann::str(),                                                                            \
     .native = &row_}

// _Point, _Curve --------------------------------------------------------------------------------

constexpr Constructor point_init{
    .params = {self_(), arg("x", Ann::float_()), arg("y", Ann::float_())},
    .steps = {store("_x", value_of("x")), store("_y", value_of("y"))},
};
// The order of the attributes is the order of comparison, of the hashed tuple and of the printed
// text.
constexpr Content point_content{Own::Point, &names::point_text, {&names::_x, &names::_y}};
constexpr RecordTable point{
    .name = "_Point",
    .init = &point_init,
    .members = {stored_property("x", "_x", Ann::float_()),
                stored_property("y", "_y", Ann::float_()), CONTENT_MEMBERS(point_content),
                CONTENT_REPR(point_content)},
};

// {p1, p2}: two points that compare equal (`p1 == p2`, by its truth) are refused.
void distinct(Call& c, const CheckRow& row) {
    // For two _Point objects this runs content_eq, so separate objects with the same coordinates
    // are refused as well. Points that share only their x are accepted, which allows a vertical
    // curve.
    if (truth(rich_compare(row.param(c, 0), row.param(c, 1), Py_EQ)))
        refuse_with(c, row, nb::none());
}

// The end points ordered by x, as a stable sort: p2 goes first only when its x is smaller.
nb::object order_points(Call& c) {
    // Position 0 of the call is the new object itself, so the constructor's arguments start at 1.
    nb::handle p1 = c[1], p2 = c[2];
    nb::object x1 = checked(PyObject_GetAttr(p1.ptr(), names::x.ptr()));
    nb::object x2 = checked(PyObject_GetAttr(p2.ptr(), names::x.ptr()));
    // Given x values 5 and 2, the second point becomes _p1; given 3 and 3, the order of the
    // arguments stays. With comparable coordinates p2.x - p1.x is therefore never negative, and
    // area_above_horizontal relies on that for the sign of its terms.
    const bool swap = compare(x2, x1, Py_LT);
    checked_status(PyObject_SetAttr(c.self().ptr(), names::_p1.ptr(), (swap ? p2 : p1).ptr()));
    checked_status(PyObject_SetAttr(c.self().ptr(), names::_p2.ptr(), (swap ? p1 : p2).ptr()));
    return nb::none();
}

// There are no store steps because order_points writes _p1 and _p2 itself. The duplicate check has
// to come first, so that a refused pair leaves nothing stored.
constexpr Constructor curve_init{
    .params = {self_(), arg("p1", Ann::expr("_Point")), arg("p2", Ann::expr("_Point"))},
    .steps = {{.kind = Step::Kind::Check,
               .check = distinct,
               .params = {"p1", "p2"},
               .exception = "ModelError",
               .prefix = "Curve cannot consist of duplicate points"},
              hook(order_points)},
};
// Since the points are ordered at construction, (0, 0) to (1, 1) equals (1, 1) to (0, 0). A
// vertical curve keeps the order given, so its two directions stay different.
constexpr Content curve_content{Own::Curve, &names::curve_text, {&names::_p1, &names::_p2}};
constexpr RecordTable curve{
    .name = "_Curve",
    .init = &curve_init,
    .members = {stored_property("p1", "_p1", Ann::expr("_Point")),
                stored_property("p2", "_p2", Ann::expr("_Point")), CONTENT_MEMBERS(curve_content),
                CONTENT_REPR(curve_content)},
};

// _CurveList, _PlLine, _Boundary ----------------------------------------------------------------

// {curves}: each curve's p2 equals the next one's p1.
void connected(Call& c, const CheckRow& row) {
    nb::handle curves = row.param(c, 0);
    const Py_ssize_t n = length(curves);
    // Three curves give two comparisons, 0 with 1 and 1 with 2. With no curve or a single one
    // there is no pair to test and the check passes.
    for (Py_ssize_t i = 0; i + 1 < n; ++i) {
        nb::object end = checked(PyObject_GetAttr(item(curves, i).ptr(), names::p2.ptr()));
        nb::object start = checked(PyObject_GetAttr(item(curves, i + 1).ptr(), names::p1.ptr()));
        // The joint is tested with ==, so neighbouring curves may hold separate point objects with
        // equal coordinates. As each _Curve runs towards larger or equal x, a connected list of
        // them does too.
        if (!truth(rich_compare(end, start, Py_EQ)))
            refuse_with(c, row, nb::none());
    }
}

// The connection is tested once, here, before the list is stored. The later methods rely on it and
// do not test it again.
constexpr Constructor curve_list_init{
    .params = {self_(), arg("curves", Ann::expr("List[_Curve]"))},
    .steps = {{.kind = Step::Kind::Check,
               .check = connected,
               .params = {"curves"},
               .exception = "AssertionError",
               .prefix = "Curves must be connected"},
              store("_curves", value_of("curves"))},
};

// Every curve's p1, then the last curve's p2.
nb::object curve_list_points(Call& c) {
    // Curves A-B and B-C give A, B, C: n curves give n + 1 points, because the shared end points
    // are taken once. The list is new at each call, so changing it does not change the curves.
    nb::object curves = checked(PyObject_GetAttr(c.self().ptr(), names::_curves.ptr()));
    nb::object out = checked(PyList_New(0));
    for (nb::object it = iterate(curves), curve = next_item(it); curve.is_valid();
         curve = next_item(it))
        checked_status(PyList_Append(
            out.ptr(), checked(PyObject_GetAttr(curve.ptr(), names::p1.ptr())).ptr()));
    // Needs at least one curve, as the lookup of item -1 fails on an empty list.
    nb::object last = get_item(curves, nb::int_(-1));
    checked_status(
        PyList_Append(out.ptr(), checked(PyObject_GetAttr(last.ptr(), names::p2.ptr())).ptr()));
    return out;
}

// The coordinates of one of the module's own points when both are exact floats.
bool float_coordinates(const Call& c, ObjectSites& s, nb::handle p, double& x, double& y) {
    // The code below reads _x and _y directly, past the properties. That is equivalent only for
    // the module's own class, since a subclass could define x or y differently.
    if (!is_own(c, Own::Point, p))
        return false;
    nb::object vx = s.x.get(p), vy = s.y.get(p);
    // Ints, float subclasses and other number types are turned away so that their own arithmetic
    // is used in the general path. The outputs are written only when both coordinates qualify.
    if (!PyFloat_CheckExact(vx.ptr()) || !PyFloat_CheckExact(vy.ptr()))
        return false;
    x = PyFloat_AS_DOUBLE(vx.ptr()), y = PyFloat_AS_DOUBLE(vy.ptr());
    return true;
}

// The area in doubles, the same operations in the same order, while every curve is the module's
// own between own points of float coordinates.
std::optional<double> float_area(const Call& c, nb::handle curves, double level) {
    // The unchecked list macros below need a real list, and a subclass of list could iterate
    // differently from its stored items.
    if (!PyList_CheckExact(curves.ptr()))
        return std::nullopt;
    ObjectSites& s = sites(c);
    double area = 0.0;
    for (Py_ssize_t i = 0; i < PyList_GET_SIZE(curves.ptr()); ++i) {
        nb::handle curve = PyList_GET_ITEM(curves.ptr(), i);
        double x1, y1, x2, y2;
        // One curve that does not qualify gives up the whole sum. The partial area is thrown away
        // and the caller starts again with object arithmetic, so the two kinds are never mixed in
        // one result.
        if (!is_own(c, Own::Curve, curve) || !float_coordinates(c, s, s.p1.get(curve), x1, y1) ||
            !float_coordinates(c, s, s.p2.get(curve), x2, y2))
            return std::nullopt;
        // The area of a trapezium measured from the level. A curve from (0, 2) to (4, 4) with
        // level 1 gives (3 - 1) * 4 = 8. Parts below the level count as negative, so the sum is a
        // net area.
        area += ((y1 + y2) / 2 - level) * (x2 - x1);
    }
    return area;
}

// The sum of ((p1.y + p2.y) / 2 - y) * (p2.x - p1.x) over the curves, from 0.0.
nb::object area_above_horizontal(Call& c) {
    nb::handle level = c[1];
    nb::object curves = checked(PyObject_GetAttr(c.self().ptr(), names::_curves.ptr()));
    // The quick path answers for lists of plain curves, including an empty list, which gives 0.0.
    // An empty optional means "not applicable", not an error, and falls through to the loop below.
    if (std::optional<double> area = float_area(c, curves, float_value(level)))
        return make_float(*area);
    // Division by an integer 2 with true_divide keeps the arithmetic of the coordinates' own types
    // without losing halves: y values 1 and 2 have the mean 1.5.
    nb::object area = make_float(0.0), two = integer(2);
    for (nb::object it = iterate(curves), curve = next_item(it); curve.is_valid();
         curve = next_item(it)) {
        // The end points and coordinates are read through their public names, so properties
        // redefined in a subclass are respected. The operations must stay in the order of
        // float_area, or the two paths could round differently.
        nb::object a = checked(PyObject_GetAttr(curve.ptr(), names::p1.ptr()));
        nb::object b = checked(PyObject_GetAttr(curve.ptr(), names::p2.ptr()));
        nb::object mean = true_divide(add(a.attr(names::y), b.attr(names::y)), two);
        area = add(area,
                   multiply(subtract(mean, level), subtract(b.attr(names::x), a.attr(names::x))));
    }
    return area;
}

// The last field switches to comparing the items of _curves, which allows exactly one attribute in
// the row. The null text means that there is no __repr__ from this row.
constexpr Content curve_list_content{Own::CurveList, nullptr, {&names::_curves}, true};
// _PlLine and _Boundary add nothing of their own and take the constructor, the connection check
// and these members from here, so a change affects them as well.
constexpr RecordTable curve_list{
    .name = "_CurveList",
    .doc = " Boundaries and Pl-lines are curve lists. ",
    .init = &curve_list_init,
    .members = {CONTENT_MEMBERS(curve_list_content),
                list_property("curves", "_curves", Ann::expr("List[_Curve]")),
                hook_property("points", curve_list_points, Ann::expr("List[_Point]")),
                {.kind = Member::Kind::Method,
                 .name = "area_above_horizontal",
                 .impl = area_above_horizontal,
                 .params = {self_(), arg("y", Ann::float_()).def(0.0)},
                 .ret = Ann::float_(),
                 .doc = " Area above horizontal line defined by y-coordinate. "}},
};
#undef CONTENT_MEMBERS
#undef CONTENT_REPR

// The subclass exists for its type. is_own looks at the type of the object itself, so a _PlLine is
// recognised as Own::PlLine and not as Own::CurveList.
constexpr RecordTable pl_line{
    .name = "_PlLine", .bases = {"_CurveList"}, .doc = " Piezometric level line. "};
constexpr RecordTable boundary{.name = "_Boundary", .bases = {"_CurveList"}, .doc = " Boundary. "};

// _Layer, _Vertical -----------------------------------------------------------------------------

constexpr Constructor layer_init{
    .params = {self_(), arg("boundary_top", Ann::expr("_Boundary")),
               arg("boundary_bottom", Ann::expr("_Boundary")), arg("material", Ann::str()),
               arg("pl_line_top", Ann::expr("Union[_PlLine, int]")),
               arg("pl_line_bottom", Ann::expr("Union[_PlLine, int]"))},
    .steps = {store("_boundary_top", value_of("boundary_top")),
              store("_boundary_bottom", value_of("boundary_bottom")),
              store("_material", value_of("material")),
              store("_pl_line_top", value_of("pl_line_top")),
              store("_pl_line_bottom", value_of("pl_line_bottom"))},
};
// The constructor has no check step: nothing here tests that the top boundary lies above the
// bottom one. The material is declared as a string, not as a _Material object, and a piezometric
// line may be given as an integer instead of a _PlLine.
constexpr RecordTable layer{
    .name = "_Layer",
    .init = &layer_init,
    .members = {stored_property("material", "_material", Ann::str()),
                stored_property("boundary_top", "_boundary_top", Ann::expr("_Boundary")),
                stored_property("boundary_bottom", "_boundary_bottom", Ann::expr("_Boundary")),
                stored_property("pl_line_top", "_pl_line_top", Ann::expr("Union[_PlLine, int]")),
                stored_property("pl_line_bottom", "_pl_line_bottom",
                                Ann::expr("Union[_PlLine, int]"))},
};

constexpr Constructor vertical_init{
    .params = {self_(), arg("x", Ann::float_())},
    .steps = {store("_x", value_of("x"))},
};
constexpr Serializer vertical_wire{.keys = {{"x", "_x"}}};
constexpr RecordTable vertical{
    .name = "_Vertical",
    .init = &vertical_init,
    .members = {stored_property("x", "_x", Ann::float_()),
                serializer("_serialize", vertical_wire, Ann::expr("Dict[str, Any]"))},
};

// VerticalDrain ---------------------------------------------------------------------------------

enum DrainArg : size_t {
    // Positions of the arguments in the call, counted with self as 0, so they must follow the
    // parameter order of drain_init. Positions 2 to 4 (range_from, range_to, bottom_position) are
    // left out because no test below reads them. A parameter inserted before the last one shifts
    // the numbers after it.
    DrainTypeArg = 1,
    CenterToCenter = 5,
    WidthDiameter = 6,
    Thickness = 7,
    PositionDrain = 8,
    Grid = 9,
    StartOfDrainage = 10,
    PhreaticLevel = 11,
    Schedule = 12,
};

// The tests of a drain that do not depend on a model, in order; the first failure is refused.
nb::object drain_checks(Call& c) {
    // Runs as the first step of the constructor, before anything is stored, so a refused drain has
    // none of its attributes set. Later tests assume the earlier ones passed, so their order
    // decides which message a caller with several mistakes sees.
    nb::handle drain_type = c[DrainTypeArg], schedule = c[Schedule];
    // The schedule takes one of three forms: a list for detailed input, a DrainageSimpleMode, or
    // None. Another type is a TypeError and goes no further, so below this point "not a list and
    // not simple" means None.
    const bool is_list = PyList_Check(schedule.ptr());
    const bool is_simple = !is_list && !schedule.is_none() &&
                           is_instance(schedule, c.global(names::DrainageSimpleMode));
    if (!is_list && !is_simple && !schedule.is_none())
        raise(PyExc_TypeError, "schedule must be None, a DrainageSimpleMode or a list");
    nb::object types = c.global(names::DrainType);
    auto type_text = [&] { return to_text(drain_type); };
    constexpr double zero = 0, limit = 100000, thousand = 1000, smallest = 0.001;
    // Thickness is tested for strips alone. Both None and 0 count as not set, so 0 gets the "must
    // be set" message, while 0.0005 gets the one about the range.
    if (truth(rich_compare(drain_type, types.attr(names::STRIP), Py_EQ))) {
        nb::handle thickness = c[Thickness];
        if (!truth(thickness))
            refuse(c, "'thickness' must be set for vertical drain of type '" + type_text() + "'");
        if (!within(thickness, smallest, thousand))
            refuse(c, "'thickness' must be between 0.001 and 1000 (" + to_text(thickness) + ")");
    }
    // The type also decides between two requirements: a sand wall may need a position and its grid
    // is ignored, while the other types, strips included, need a grid.
    const bool sand = truth(rich_compare(drain_type, types.attr(names::SAND_WALL), Py_EQ));
    if (sand) {
        // An empty list is falsy and asks for no position. The position itself is compared with
        // None, so 0.0 counts as set.
        if (truth(schedule) && c[PositionDrain].is_none())
            refuse(c, "'position_drain' must be set for vertical drain of type '" + type_text() +
                          "' with schedule");
    } else if (!truth(c[Grid])) {
        refuse(c, "'grid' must be set for vertical drain of type '" + type_text() + "'");
    }
    // The limit for the head or pressure depends on the type: a sand wall allows -10000 to 10000,
    // the others -100000 to 100000. The numeric limits and the text of the messages both derive
    // from this one value.
    const long head = sand ? 10000 : 100000;
    const double head_lo = -head, head_hi = head;
    const std::string bounds = std::to_string(-head) + " and " + std::to_string(head);
    if (!is_list) {
        nb::handle start = c[StartOfDrainage];
        // Both values are needed for a simple schedule and for none at all. They are compared with
        // None, so 0 is accepted. The phreatic level has no range test, unlike the start.
        if (start.is_none() || c[PhreaticLevel].is_none())
            refuse(c, "'start_of_drainage' and 'phreatic_level_in_drain' must be set if drainage "
                      "schedule is not of type 'List' (detailed input)");
        if (!within(start, zero, limit))
            refuse(c, "'start_of_drainage' must be between 0 and 100000 (" + to_text(start) + ")");
        if (is_simple) {
            // These three share the range 0 to 100000. The head follows separately because it may
            // be negative and its limit depends on the drain type.
            for (const char* name : {"begin_time", "end_time", "underpressure"}) {
                nb::object v = schedule.attr(name);
                if (!within(v, zero, limit))
                    refuse(c, std::string("'schedule.") + name +
                                  "' must be between 0 and 100000 (" + to_text(v) + ")");
            }
            nb::object v = schedule.attr("dewatering_head_or_pressure");
            if (!within(v, head_lo, head_hi))
                refuse(c, "'schedule.dewatering_head_or_pressure' must be between " + bounds +
                              " (" + to_text(v) + ")");
        }
    } else {
        const char* messages[] = {
            "First entry (time) of all entries in 'schedule' must be between 0 and 100000",
            "Second entry (underpressure) of all entries in 'schedule' must be between 0 and "
            "100000"};
        // The outer loop runs over the columns, so the times of all rows are tested before the
        // first underpressure. With rows (0, -5, 0) and (-1, 0, 0) the message is about the time
        // in the second row, not the underpressure in the first. An empty list passes.
        for (Py_ssize_t entry = 0; entry < 3; ++entry) {
            const bool third = entry == 2;
            for (nb::object it = iterate(schedule), row = next_item(it); row.is_valid();
                 row = next_item(it)) {
                // Rows are read by index up to 2, so a row with fewer than three entries fails
                // here, and entries beyond the third are not looked at.
                nb::object v = item(row, entry);
                if (within(v, third ? head_lo : zero, third ? head_hi : limit))
                    continue;
                if (!third)
                    refuse(c, messages[entry]);
                refuse(c, std::string("Third entry (") + (sand ? "tube pressure" : "water head") +
                              ") of all entries in 'schedule' must be between " + bounds);
            }
        }
    }
    // These come last, so a fault in the schedule is reported before one in the dimensions. They
    // apply to all drain types, and a distance of 0 is refused because the range starts at 0.001.
    for (auto [index, name] : {std::pair{size_t(CenterToCenter), "center_to_center"},
                               std::pair{size_t(WidthDiameter), "width_diameter"}})
        if (!within(c[index], smallest, thousand))
            refuse(c, std::string("'") + name + "' must be between 0.001 and 1000 (" +
                          to_text(c[index]) + ")");
    return nb::none();
}

// The checks read the arguments by position through DrainArg, so its numbers must be updated when
// this parameter list changes.
constexpr Constructor drain_init{
    .params = {self_(), arg("drain_type", Ann::expr("DrainType")), arg("range_from", Ann::float_()),
               arg("range_to", Ann::float_()), arg("bottom_position", Ann::float_()),
               arg("center_to_center", Ann::float_()), arg("width_diameter", Ann::float_()),
               arg("thickness", Ann::float_()).def_none(),
               arg("position_drain", Ann::float_()).def_none(),
               arg("grid", Ann::expr("DrainGrid")).def_none(),
               arg("start_of_drainage", Ann::float_()).def_none(),
               arg("phreatic_level_in_drain", Ann::float_()).def_none(),
               arg("schedule",
                   Ann::expr("Union[DrainageSimpleMode, List[Tuple[float, float, float]]]"))
                   .def_none()},
    .steps = {hook(drain_checks), store("_drain_type", value_of("drain_type")),
              store("range_from", value_of("range_from")), store("range_to", value_of("range_to")),
              store("bottom_position", value_of("bottom_position")),
              store("center_to_center", value_of("center_to_center")),
              store("width_diameter", value_of("width_diameter")),
              store("_thickness", value_of("thickness")),
              store("_position_drain", value_of("position_drain")),
              store("_grid", value_of("grid")),
              store("_start_of_drainage", value_of("start_of_drainage")),
              store("_phreatic_level_in_drain", value_of("phreatic_level_in_drain")),
              store("_schedule", value_of("schedule"))},
    .doc = "\n        Data-class for setting vertical drain options.\n\n"
           "        :param drain_type: Drain type.\n"
           "        :param range_from: Range from which drainage takes place [m].\n"
           "        :param range_to: Range to which drainage takes place [m].\n"
           "        :param bottom_position: Position (depth) of the bottom of the drains [m].\n"
           "        :param center_to_center: Centre-to-centre distance of the drains [m].\n"
           "        :param width_diameter: Width of the drains, or their diameter for COLUMN [m].\n"
           "        :param thickness: Thickness of a strip [m]; must be set for STRIP.\n"
           "        :param position_drain: Drain position [m]; must be set for SAND_WALL with a "
           "schedule.\n"
           "        :param grid: Drain grid; must be set for STRIP and COLUMN.\n"
           "        :param start_of_drainage: Start of drainage [days]; must be set for a simple "
           "schedule and for no schedule.\n"
           "        :param phreatic_level_in_drain: Phreatic level in the drain [m]; must be set "
           "for a simple schedule and for no schedule.\n"
           "        :param schedule: A DrainageSimpleMode for a simple schedule, or a list of "
           "(time [days], underpressure [kPa], water head [m] for STRIP and COLUMN or tube "
           "pressure [kPa] for SAND_WALL) for a detailed schedule; None for no schedule.\n"
           "        ",
};

// The drain's record: absent values as their fixed numbers, the schedule by its form.
nb::object drain_serialize(Call& c) {
    ObjectSites& s = sites(c);
    nb::handle self = c.self();
    // Replaces None alone; a stored 0.0 is kept as it is.
    auto or_else = [](nb::object v, double fallback) {
        return v.is_none() ? make_float(fallback) : v;
    };
    // Read once, so that the form number, the simple values and the list in the record describe
    // the same schedule.
    nb::object schedule = s.schedule.get(self);
    const bool is_list = PyList_Check(schedule.ptr());
    const bool is_simple =
        !schedule.is_none() && is_instance(schedule, c.global(names::DrainageSimpleMode));
    nb::object grid_value = s.grid.get(self);
    // values[i] is written under drain_serialize_keys[i]. Entries 0 to 16 are filled below, so a
    // new key needs a value at the same index; without one an empty object would reach the
    // dictionary.
    nb::object values[std::size(names::drain_serialize_keys)];
    // The number of the enumeration member is written, for example 1 for COLUMN.
    values[0] = checked(PyObject_GetAttr(s.drain_type.get(self).ptr(), names::value.ptr()));
    values[1] = s.range_from.get(self);
    values[2] = s.range_to.get(self);
    values[3] = s.bottom.get(self);
    values[4] = s.spacing.get(self);
    values[5] = s.width.get(self);
    values[6] = or_else(s.thickness.get(self), 0.001);
    values[7] = or_else(s.position.get(self), 0.0);
    // A missing grid is written as 0, the same number as TRIANGULAR. The constructor lets it be
    // missing only for a sand wall.
    values[8] = grid_value.is_none()
                    ? integer(0)
                    : checked(PyObject_GetAttr(grid_value.ptr(), names::value.ptr()));
    // The form of the schedule as a number: 0 for none, 1 for simple, 2 for a list.
    values[9] = integer(schedule.is_none() ? 0 : is_simple ? 1 : 2);
    // For a drain as constructed, this fallback and the next apply to a list schedule, because the
    // other two forms require both values.
    values[10] = or_else(s.start.get(self), 0.0);
    values[11] = or_else(s.phreatic.get(self), 0.0);
    const char* simple[] = {"begin_time", "end_time", "underpressure",
                            "dewatering_head_or_pressure"};
    // Entries 12 to 15 take the fields of a simple schedule in this order. They are 0.0 for a list
    // and for no schedule, so the record has the same keys in all three cases.
    for (size_t i = 0; i < 4; ++i)
        values[12 + i] = is_simple ? schedule.attr(simple[i]) : make_float(0.0);
    if (is_list) {
        // The drain's own list goes into the record, not a copy, so a change made to it through
        // the record also changes the drain.
        values[16] = schedule;
    } else {
        values[16] = checked(PyList_New(0));
        // Without a detailed schedule the record still carries one fixed row. The list is built
        // anew at each call, so records do not share it.
        nb::object entry = nb::make_tuple(make_float(0.0), make_float(40.0), make_float(0.0));
        checked_status(PyList_Append(values[16].ptr(), entry.ptr()));
    }
    nb::object out = checked(presized_dict(std::size(names::drain_serialize_keys)));
    // A dictionary keeps the order of insertion, so the order of the key array is also the order
    // of the record.
    for (size_t i = 0; i < std::size(names::drain_serialize_keys); ++i)
        checked_status(
            PyDict_SetItem(out.ptr(), names::drain_serialize_keys[i].ptr(), values[i].ptr()));
    return out;
}

// Of the attributes stored with an underscore, only position_drain has a property.
constexpr RecordTable drain{
    .name = "VerticalDrain",
    .init = &drain_init,
    .members = {stored_property("position_drain", "_position_drain", Ann::expr("Optional[float]"),
                                " Drain position [m]; None when not set. "),
                {.kind = Member::Kind::Method,
                 .name = "_serialize",
                 .impl = drain_serialize,
                 .params = {self_()},
                 .ret = Ann::expr("Dict[str, Any]")}},
};

// _Geometry1D -----------------------------------------------------------------------------------

// At least one layer, top levels falling, the lowest above the bottom level.
nb::object geometry_checks(Call& c) {
    nb::handle bottom_level = c[1], layers = c[2];
    const Py_ssize_t n = length(layers);
    // Has to come before the first layer is read, since there would be no item 0.
    if (n == 0)
        refuse(c, "Provide at least 1 layer");
    nb::object upper = item(item(layers, 0), 0);
    for (Py_ssize_t i = 1; i < n; ++i) {
        nb::object lower = item(item(layers, i), 0);
        // Equal levels are refused as well, as a layer must have some height. Tops 0, -2, -2 fail
        // at i = 2, and the message calls it layer 3 because it counts from 1.
        if (compare(lower, upper, Py_GE))
            refuse(c, "Each layer should have a top level lower than the layer above it (layer " +
                          std::to_string(i + 1) + ")");
        upper = lower;
    }
    // After the loop `upper` holds the top of the last layer, the lowest of them. With a single
    // layer the loop does not run and it is that layer's top. A top equal to the bottom level is
    // refused.
    if (compare(upper, bottom_level, Py_LE))
        refuse(c, "Each layer should have a top level above the bottom level");
    return nb::none();
}

constexpr Constructor geometry_init{
    .params = {self_(), arg("bottom_level", Ann::float_()),
               arg("layers", Ann::expr("List[Tuple[float, str]]")),
               arg("phreatic_level", Ann::float_()).def_none()},
    .steps = {hook(geometry_checks), store("_bottom_level", value_of("bottom_level")),
              store("_layers", value_of("layers")),
              store("phreatic_level", value_of("phreatic_level"))},
};

// Entry 0 of the first layer.
nb::object geometry_top_level(Call& c) {
    nb::object held = checked(PyObject_GetAttr(c.self().ptr(), names::_layers.ptr()));
    // This is the highest level because geometry_checks demands falling top levels.
    return item(item(held, 0), 0);
}

// The list's own copy.
nb::object geometry_layers(Call& c) {
    // Handing out a copy keeps callers from adding or reordering layers in the list that was
    // checked at construction. The object passed as layers must therefore have a copy method, as a
    // list does.
    return call_method(checked(PyObject_GetAttr(c.self().ptr(), names::_layers.ptr())),
                       names::copy);
}

// The layers come from the stored _layers, not from the copying property. The phreatic level is
// stored without an underscore and without a check, and stays None when it was not given.
constexpr Serializer geometry_wire{.keys = {{"layers", "_layers"},
                                            {"bottom_level", "_bottom_level"},
                                            {"phreatic_level", "phreatic_level"}}};
constexpr RecordTable geometry{
    .name = "_Geometry1D",
    .init = &geometry_init,
    .members = {stored_property("bottom_level", "_bottom_level", Ann::float_()),
                hook_property("top_level", geometry_top_level, Ann::float_()),
                hook_property("layers", geometry_layers, Ann::expr("List[Tuple[float, str]]")),
                serializer("_serialize", geometry_wire, Ann::expr("Dict[str, Any]"))},
};

// The loads -------------------------------------------------------------------------------------

constexpr Member abstract_serialize{.kind = Member::Kind::Method,
                                    .name = "_serialize",
                                    .impl = nothing,
                                    .params = {self_(), arg("name", Ann::str())},
                                    .ret = Ann::builtin("dict"),
                                    .abstract = true};
// A class made with ABCMeta cannot be instantiated while an abstract method remains, so a concrete
// load has to bring its own _serialize.
constexpr RecordTable load{
    .name = "_Load", .members = {abstract_serialize}, .metaclass = "ABCMeta"};

// {time, end_time}: time > end_time is refused with both values.
void not_after_end(Call& c, const CheckRow& row) {
    nb::handle time = row.param(c, 0), end = row.param(c, 1);
    // Equal times pass, which the defaults 0 and 0 need. The text fits between the row's prefix
    // and suffix: 5 and 3 give "time (5) cannot exceed end_time (3)."
    if (compare(time, end, Py_GT))
        refuse_with(c, row,
                    str_passing(to_text(time) + ") cannot exceed end_time (" + to_text(end)));
}

// {points}: the x of each point after the first not below entry 0 of the point before it.
void x_ascending(Call& c, const CheckRow& row) {
    nb::handle points = row.param(c, 0);
    // `rest` starts at the second point, so item i of it is compared with item i of the full list,
    // its predecessor. Lists with no point or one point leave it empty and pass.
    nb::object rest = get_item(points, slice(nb::int_(1), nb::handle()));
    Py_ssize_t i = 0;
    for (nb::object it = iterate(rest), p = next_item(it); p.is_valid(); p = next_item(it), ++i) {
        nb::object xy[2];
        // Points after the first must unpack into exactly two values; for the predecessor only
        // entry 0 is read.
        unpack(p, xy, 2);
        // Equal x values are allowed, so a load may have a vertical step. With x values 0, 3, 3, 2
        // the last pair is refused, and the message shows the complete list of points.
        if (compare(xy[0], item(item(points, i), 0), Py_LT))
            refuse_with(c, row, points);
    }
}

constexpr Constructor non_uniform_init{
    .params = {self_(), arg("name", Ann::str()),
               arg("points", Ann::expr("List[Tuple[float, float]]")),
               arg("time", Ann::int_()).def(0), arg("end_time", Ann::int_()).def(0),
               arg("gamma_dry", Ann::float_()).def(10.0), arg("gamma_wet", Ann::float_()).def(10.0),
               arg("temporary", Ann::bool_()).def(false)},
    .steps = {{.kind = Step::Kind::Check,
               .check = not_after_end,
               .params = {"time", "end_time"},
               .exception = "ModelError",
               .prefix = "time (",
               .suffix = ")."},
              {.kind = Step::Kind::Check,
               .check = x_ascending,
               .params = {"points"},
               .exception = "ModelError",
               .prefix = "Points not monotonic ascending for x-coordinate: ",
               .suffix = ""},
              store("_name", value_of("name")),
              store("_points", value_of("points")),
              store("_time", value_of("time")),
              store("_end_time", value_of("end_time")),
              store("_gamma_dry", value_of("gamma_dry")),
              store("_gamma_wet", value_of("gamma_wet")),
              store("_temporary", value_of("temporary"))},
};

// The load's record under its own name; the name given is only type-tested.
nb::object non_uniform_serialize(Call& c) {
    AttributeSite* attributes = sites(c).non_uniform;
    nb::object out = checked(presized_dict(std::size(names::non_uniform_serialize_keys)));
    // The keys set the number of rounds, and the attribute array has seven entries, so there must
    // not be more than seven keys.
    for (size_t i = 0; i < std::size(names::non_uniform_serialize_keys); ++i)
        checked_status(PyDict_SetItem(out.ptr(), names::non_uniform_serialize_keys[i].ptr(),
                                      attributes[i].get(c.self()).ptr()));
    return out;
}

// _serialize keeps the name parameter of the abstract declaration, so loads can be written through
// the same call, although this class uses the name stored at construction.
constexpr RecordTable non_uniform_load{
    .name = "_NonUniformLoad",
    .bases = {"_Load"},
    .init = &non_uniform_init,
    .members = {stored_property("points", "_points", Ann::expr("List[Tuple[float, float]]")),
                {.kind = Member::Kind::Method,
                 .name = "_serialize",
                 .impl = non_uniform_serialize,
                 .params = {self_(), arg("name", Ann::str())},
                 .ret = Ann::expr("Dict[str, Any]")}},
};

// Declares _serialize abstract again, so this class stays an uninstantiable base between _Load and
// _UniformLoad.
constexpr RecordTable other_load{.name = "_OtherLoad",
                                 .bases = {"_Load"},
                                 .members = {abstract_serialize},
                                 .metaclass = "ABCMeta"};

// The base constructor runs first and the values are then stored under public names, which
// uniform_wire reads. No name is stored, because the caller gives it when the load is written.
constexpr Constructor uniform_init{
    .params = {self_(), arg("time", Ann::int_()), arg("unit_weight", Ann::float_()),
               arg("height", Ann::float_()), arg("y_application", Ann::float_())},
    .steps = {{.kind = Step::Kind::Base},
              store("time", value_of("time")),
              store("unit_weight", value_of("unit_weight")),
              store("height", value_of("height")),
              store("y_application", value_of("y_application"))},
};

// The load's record under the name given, with the code of a uniform load.
constexpr Serializer uniform_wire{.keys = {{.key = "type", .source = nullptr, .substitute = "3"},
                                           {"time", "time"},
                                           {"unit_weight", "unit_weight"},
                                           {"height", "height"},
                                           {"y_application", "y_application"}},
                                  .leading = "name"};

constexpr RecordTable uniform_load{
    .name = "_UniformLoad",
    .bases = {"_OtherLoad"},
    .init = &uniform_init,
    .members = {serializer("_serialize", uniform_wire, Ann::expr("Dict[str, Any]"))},
};

} // namespace

// A class is recorded in two ways that serve different tests: the kept object is what content_eq
// uses for its isinstance test, and the stamp is what is_own compares types with. Both must be set
// for a class used in either way.
void keep_own(Module& m, Own which, nb::handle cls) {
    m.state().keep(static_cast<int>(which), cls);
    m.state().native<OwnClasses>().stamps[static_cast<int>(which)].take(
        reinterpret_cast<PyTypeObject*>(cls.ptr()));
}

// The type of the object is looked up as it is, without walking its bases, so an instance of a
// subclass is not the module's own. The quick area path depends on this.
bool is_own(const Call& c, Own which, nb::handle obj) {
    const TypeStamp& stamp = c.state().native<OwnClasses>().stamps[static_cast<int>(which)];
    return stamp.holds(Py_TYPE(obj.ptr()));
}

void bind_objects(Module& m) {
    // The order counts: _CurveList comes before _PlLine and _Boundary, _Load before its
    // subclasses, and _OtherLoad before _UniformLoad, since bases are referred to by name. The
    // number is the slot for keep_own, with -1 for classes that need none. The owners named in the
    // Content rows must have a slot here, or their __eq__ has no class to test against.
    const std::pair<const RecordTable*, int> tables[] = {
        {&simple_mode, -1},
        {&metadata, -1},
        {&material, -1},
        {&point, int(Own::Point)},
        {&curve, int(Own::Curve)},
        {&curve_list, int(Own::CurveList)},
        {&pl_line, int(Own::PlLine)},
        {&boundary, int(Own::Boundary)},
        {&layer, -1},
        {&vertical, int(Own::Vertical)},
        {&drain, -1},
        {&geometry, -1},
        {&load, -1},
        {&non_uniform_load, int(Own::NonUniformLoad)},
        {&other_load, -1},
        {&uniform_load, -1}};
    for (auto [table, own] : tables) {
        nb::object cls = make_record(m, *table);
        if (own >= 0)
            keep_own(m, static_cast<Own>(own), cls);
    }
}

} // namespace tarnel::sedrona
