// The spreadsheet cells: named and direct input and output cells, and input cell ranges.
#include "spreadsheet.h"

#include <string>

namespace tarnel::spreadsheet {

namespace {

nb::object none() {
    return nb::none();
}

// The base constructor of `own`'s class: the MRO's next __init__ after it.
void base_init(const Call& c, Own own, nb::handle self, std::initializer_list<nb::handle> args) {
    // The slot names the class whose constructor is running, not the type of self. A
    // SpreadsheetCalculationInput runs named_input_init, and the search must start after
    // NamedInputCell to reach _NamedCellBaseClass. Starting after type(self) would find
    // NamedInputCell's constructor again and recurse without end.
    call(super_attr(c.state().object(own), self, names::init), args);
}

// Stores the name as given, with no check of its type; the annotation in bind_cells is the only
// statement that it is a str.
nb::object named_base_init(Call& c) {
    auto [self, name] = c.args<2>();
    setattr(self, names::name, name);
    return none();
}

nb::object named_input_init(Call& c) {
    auto [self, name, value] = c.args<3>();
    base_init(c, Own::NamedInput, self, {name});
    setattr(self, names::value, value);
    // The text is made once, here. A later assignment to the value attribute does not renew it,
    // which matters to named_input_serialize.
    setattr(self, names::stringified, call(c.global(names::stringify), {value}));
    return none();
}

nb::object named_input_serialize(Call& c) {
    auto [self, convert] = c.args<2>();
    nb::dict out;
    out["name"] = getattr(self, names::name);
    // With convert true this returns the text kept by the constructor, not the text of the present
    // value. A cell made with 5 whose value is then set to 7 gives "5" when converted and 7 when
    // not. direct_input_serialize differs: it converts at the time of the call.
    out["value"] = getattr(self, truth(convert) ? names::stringified : names::value);
    return out;
}

} // namespace

// Stands outside the unnamed namespace, so it has external linkage and other source files can call
// it. The cell's name itself becomes the key, so it must be hashable. The value goes in
// unconverted: a cell "load" holding 3 gives {"load": {"value": 3}}.
nb::object named_input_serialize_fill(Call& c) {
    auto [self] = c.args<1>();
    nb::dict out;
    set_item(out, getattr(self, names::name),
             new_dict({{names::value, getattr(self, names::value)}}));
    return out;
}

namespace {

// nb::repr keeps the quotes of strings, so name 'a' and value '1' stay distinct from a value of 1
// in the text.
nb::object named_input_repr(Call& c) {
    auto [self] = c.args<1>();
    return nb::str("NamedInputCell(name={}, value={})")
        .format(nb::repr(getattr(self, names::name)), nb::repr(getattr(self, names::value)));
}

nb::object named_output_init(Call& c) {
    auto [self, name] = c.args<2>();
    base_init(c, Own::NamedOutput, self, {name});
    // None stands for "no result yet". It has to be stored at construction because both the getter
    // and the setter read this attribute before anything else.
    setattr(self, names::result_value, nb::none());
    return none();
}

nb::object named_output_serialize(Call& c) {
    auto [self] = c.args<1>();
    nb::dict out;
    out["name"] = getattr(self, names::name);
    return out;
}

// A rich comparison yields a Python object that need not be a bool, so its truth value is taken
// before C++ branches on it.
bool equal(nb::handle a, nb::handle b) {
    return truth(rich_compare(a, b, Py_EQ));
}

nb::object named_output_equals(Call& c) {
    auto [self, result] = c.args<2>();
    // Only the 'name' entry of the result is looked at; a value in the same entry has no part in
    // the match.
    return nb::bool_(equal(getattr(self, names::name), get_item(result, nb::str("name"))));
}

nb::object named_output_repr(Call& c) {
    auto [self] = c.args<1>();
    return nb::str("NamedOutputCell(name={})").format(nb::repr(getattr(self, names::name)));
}

// The result property of both output cells; the missing-result text is the class's own.
template <const char* Missing> nb::object result_getter(Call& c) {
    auto [self] = c.args<1>();
    nb::object stored = getattr(self, names::result_value);
    // The test is for None alone, so results such as 0, False or an empty string are returned as
    // normal.
    if (stored.is_none())
        raise(nb::handle(PyExc_RuntimeError), Missing);
    return stored;
}

nb::object result_setter(Call& c) {
    auto [self, value] = c.args<2>();
    // The guard looks at the stored value, not at a separate flag. After 0 has been set, setting 5
    // raises AttributeError; after None has been set, the cell still counts as unset, so a further
    // assignment passes and the getter keeps raising.
    if (!getattr(self, names::result_value).is_none())
        raise(nb::handle(PyExc_AttributeError), "Result value should only be set once");
    setattr(self, names::result_value, value);
    return none();
}

// These are named arrays at namespace scope because result_getter takes its message as a template
// argument, and a string literal cannot be one.
constexpr char named_missing[] =
    "Result for named output cell is not yet available, execute first.";
constexpr char direct_missing[] =
    "Result for direct output cell is not yet available, execute first.";

// The order sheet name, column, row is the one in which both subclasses pass their arguments
// through base_init. They go by position, so a change of order here must be made there too.
nb::object direct_base_init(Call& c) {
    auto [self, sheet_name, column, row] = c.args<4>();
    setattr(self, names::sheet_name, sheet_name);
    setattr(self, names::column, column);
    setattr(self, names::row, row);
    return none();
}

// Builds a new dict on each call, which lets direct_input_serialize add the value to it without
// touching the cell. Row comes before column here, unlike in the constructor's parameters.
nb::dict direct_address(nb::handle self) {
    return new_dict({{names::sheet_name, getattr(self, names::sheet_name)},
                     {names::row, getattr(self, names::row)},
                     {names::column, getattr(self, names::column)}});
}

nb::object direct_input_init(Call& c) {
    auto [self, sheet_name, column, row, value] = c.args<5>();
    base_init(c, Own::DirectInput, self, {sheet_name, column, row});
    setattr(self, names::value, value);
    // The text is dropped; the call is made for its effect, the logged warning about an unlisted
    // type, which thus comes at construction. The cell keeps only the value, and serialize makes
    // the text anew.
    call(c.global(names::stringify), {value});
    return none();
}

} // namespace

nb::object direct_input_serialize(Call& c) {
    auto [self, convert] = c.args<2>();
    nb::dict out = direct_address(self);
    nb::object value = getattr(self, names::value);
    // Converts the value the cell holds now, so a changed value shows up in the text. An unlisted
    // type is logged again on each converting call.
    set_item(out, names::value, truth(convert) ? call(c.global(names::stringify), {value}) : value);
    return out;
}

namespace {

nb::object direct_input_repr(Call& c) {
    auto [self] = c.args<1>();
    return nb::str("DirectInputCell(sheet_name={}, column={}, row={}, value={})")
        .format(nb::repr(getattr(self, names::sheet_name)), nb::repr(getattr(self, names::column)),
                nb::repr(getattr(self, names::row)), nb::repr(getattr(self, names::value)));
}

nb::object direct_output_init(Call& c) {
    auto [self, sheet_name, column, row] = c.args<4>();
    base_init(c, Own::DirectOutput, self, {sheet_name, column, row});
    // The same None marker as in the named output cell, since both classes share result_setter and
    // the getter template.
    setattr(self, names::result_value, nb::none());
    return none();
}

nb::object direct_output_serialize(Call& c) {
    auto [self] = c.args<1>();
    return direct_address(self);
}

// Compares in the documented order and looks up no key after the first difference.
nb::object direct_output_equals(Call& c) {
    // One Name serves both as the cell's attribute and, through text(), as the key in the result
    // entry, so the two spellings cannot drift apart. With a different sheet name the answer is
    // False even if the entry has no 'row' or 'column'.
    auto [self, result] = c.args<2>();
    static Name* const order[] = {&names::sheet_name, &names::row, &names::column};
    for (Name* key : order)
        if (!equal(getattr(self, *key), get_item(result, nb::str(key->text()))))
            return nb::bool_(false);
    return nb::bool_(true);
}

nb::object direct_output_repr(Call& c) {
    auto [self] = c.args<1>();
    return nb::str("DirectOutputCell(sheet_name={}, column={}, row={})")
        .format(nb::repr(getattr(self, names::sheet_name)), nb::repr(getattr(self, names::column)),
                nb::repr(getattr(self, names::row)));
}

nb::object range_init(Call& c) {
    auto [self, sheet_name, left_column, top_row, data] = c.args<5>();
    // The outer length is tested first, so item(data, 0) is reached only when there is a first
    // row. Only that row is tested for emptiness: [[]] stops here, while [[1], []] goes on and
    // fails the rectangle test. Together the two tests leave at least one row and one column.
    if (length(data) == 0 || length(item(data, 0)) == 0)
        raise(nb::handle(PyExc_ValueError), "data should be non-empty");
    if (!truth(call(c.global(names::rectangular), {data})))
        raise(nb::handle(PyExc_ValueError), "data should be rectangular");
    // Attributes are set only after both checks, so rejected data leaves nothing stored on self.
    // The checks are not repeated later: rows changed after construction are serialized as they
    // then are.
    setattr(self, names::range_sheet, sheet_name);
    setattr(self, names::left_column, left_column);
    setattr(self, names::top_row, top_row);
    setattr(self, names::data, data);
    return none();
}

// The corner's keys are 'column', 'row' and 'sheet_name', not the attribute names left_column and
// top_row. The data object is put in as it is held, with no conversion of its values to text.
nb::object range_serialize(Call& c) {
    auto [self] = c.args<1>();
    nb::dict corner;
    corner["column"] = getattr(self, names::left_column);
    corner["row"] = getattr(self, names::top_row);
    corner["sheet_name"] = getattr(self, names::range_sheet);
    nb::dict out;
    out["top_left_cell"] = corner;
    out["data"] = getattr(self, names::data);
    return out;
}

nb::object range_repr(Call& c) {
    auto [self] = c.args<1>();
    // The dots after data= are literal text, not a placeholder, so the result stays short however
    // large the block is.
    return nb::str("InputCellRange(sheet_name={}, left_column={}, top_row={}, data=...)")
        .format(nb::repr(getattr(self, names::range_sheet)),
                nb::repr(getattr(self, names::left_column)),
                nb::repr(getattr(self, names::top_row)));
}

nb::object stringify_value(Call& c) {
    auto [value] = c.args<1>();
    return stringify(c, value);
}

nb::object list_of_lists_is_rectangular(Call& c) {
    auto [data] = c.args<1>();
    nb::object rows = iterate(data);
    // -1 means that no row has been seen; no real length is negative, so an empty first row still
    // sets the reference to 0.
    Py_ssize_t reference = -1;
    // The loop condition tests for a null object, which marks the end, not for Python truth, so an
    // empty row does not stop it. [[1, 2], [3]] compares 2 with 1 and gives False; no rows at all
    // gives True, which is why range_init tests for emptiness itself.
    while (nb::object row = next_item(rows)) {
        const Py_ssize_t size = length(row);
        if (reference < 0)
            reference = size;
        else if (size != reference)
            return nb::bool_(false);
    }
    return nb::bool_(true);
}

// Annotation text only, which rejects nothing at run time. It lists the same four types that
// stringify accepts without a warning, so the two should change together.
const char* const value_type = "Union[bool, int, str, float]";

// Finishes the class and keeps it under its slot, the place where base_init looks it up when a
// constructor runs. Each class that calls base_init must therefore be kept under the very slot its
// constructor names.
void own_class(Module& m, ClassBuilder& cls, Own slot, Name& name) {
    m.state().keep(slot, cls.finish_and_bind(), &name);
}

} // namespace

nb::object stringify(const Call& c, nb::handle value) {
    // Compares exact types, so instances of subclasses are reported too, an IntEnum member for
    // example. That is also why bool is listed although it derives from int.
    PyTypeObject* type = Py_TYPE(value.ptr());
    if (type != &PyUnicode_Type && type != &PyLong_Type && type != &PyBool_Type &&
        type != &PyFloat_Type)
        log(c.global(names::logger), "warning",
            "[EXCEL] WARNING: Type " + to_text(nb::repr(type_of(value))) +
                " probably not supported for excel insertion.");
    // The warning does not stop the conversion: every value ends as its Python str(), so True
    // gives "True" and None gives "None" after a warning.
    return nb::str(value);
}

// The order of the blocks matters: a derived class fetches its base by name from the module's
// globals, so the base must have been finished and bound by then. ABC has to be there before the
// call.
void bind_cells(Module& m) {
    const Ann str = Ann::str();
    {
        ClassBuilder cls(m, "_NamedCellBaseClass", {m.globals()["ABC"]});
        cls.method({"__init__", named_base_init, {self_(), arg("name", str)}})
            .abstract_method({"serialize", abstract_body, {self_()}, Ann::dict()});
        own_class(m, cls, Own::NamedBase, names::NamedCellBase);
    }
    {
        ClassBuilder cls(m, "NamedInputCell", {m.globals()["_NamedCellBaseClass"]},
                         "A cell, given by its name in the workbook, into which a value is "
                         "written.");
        cls.method({"__init__",
                    named_input_init,
                    {self_(), arg("name", str), arg("value", Ann::expr(value_type))}})
            .method({"serialize",
                     named_input_serialize,
                     {self_(), arg("convert_value_to_str", Ann::bool_()).def(false)},
                     Ann::dict(),
                     "The cell as {'name': ..., 'value': ...}.\n\n"
                     ":param convert_value_to_str: True to give the value as the text made when "
                     "the cell was created.\n"})
            .method({"serialize_for_fill_spreadsheet",
                     named_input_serialize_fill,
                     {self_()},
                     Ann::dict(),
                     "The cell as {name: {'value': ...}}, the form the template filling "
                     "takes.\n"})
            .method({"__repr__", named_input_repr, {self_()}, str});
        own_class(m, cls, Own::NamedInput, names::NamedInputCell);
    }
    {
        // Adds no methods: constructor, both serialize forms and repr are inherited, so an
        // instance prints as NamedInputCell(...).
        ClassBuilder cls(m, "SpreadsheetCalculationInput", {m.globals()["NamedInputCell"]},
                         "Input of a spreadsheet calculation. It subclasses NamedInputCell because "
                         "the same functionality is needed.");
        own_class(m, cls, Own::CalculationInput, names::CalculationInput);
    }
    {
        ClassBuilder cls(m, "NamedOutputCell", {m.globals()["_NamedCellBaseClass"]},
                         "A cell, given by its name in the workbook, whose value is read back "
                         "after an Excel run.");
        // A named local because property() takes its address. It lives to the end of the block, so
        // the pointer stays valid until own_class has finished the class.
        const FunctionDef setter{"result",
                                 result_setter,
                                 {self_(), arg("value", Ann::expr("Any"))},
                                 Ann::returns_none()};
        cls.method({"__init__", named_output_init, {self_(), arg("name", str)}})
            .method({"serialize",
                     named_output_serialize,
                     {self_()},
                     Ann::dict(),
                     "The cell as {'name': ...}.\n"})
            .property({"result",
                       result_getter<named_missing>,
                       {self_()},
                       Ann::expr("Any"),
                       "The value read back; RuntimeError until it is set. It can be set only "
                       "once."},
                      &setter)
            .method({"equals",
                     named_output_equals,
                     {self_(), arg("named_cell_result", Ann::dict())},
                     Ann::bool_(),
                     "True if the result entry's 'name' is the name of this cell.\n"})
            .method({"__repr__", named_output_repr, {self_()}, str});
        own_class(m, cls, Own::NamedOutput, names::NamedOutputCell);
    }
    {
        ClassBuilder cls(m, "_DirectCellBaseClass", {m.globals()["ABC"]});
        // The parameters must stand in the order in which direct_base_init unpacks c.args<4>(), as
        // the unpacking goes by position. The same holds for each definition below and its
        // function.
        cls.method({"__init__",
                    direct_base_init,
                    {self_(), arg("sheet_name", str), arg("column", str), arg("row", Ann::int_())}})
            .abstract_method({"serialize", abstract_body, {self_()}, Ann::dict()});
        own_class(m, cls, Own::DirectBase, names::DirectCellBase);
    }
    {
        ClassBuilder cls(m, "DirectInputCell", {m.globals()["_DirectCellBaseClass"]},
                         "A cell, given by sheet name, column letters and row number, into "
                         "which a value is written.");
        cls.method({"__init__",
                    direct_input_init,
                    {self_(), arg("sheet_name", str), arg("column", str), arg("row", Ann::int_()),
                     arg("value", Ann::expr(value_type))}})
            .method({"serialize",
                     direct_input_serialize,
                     {self_(), arg("convert_value_to_str", Ann::bool_()).def(false)},
                     Ann::dict(),
                     "The cell as {'sheet_name': ..., 'row': ..., 'column': ..., 'value': "
                     "...}.\n\n"
                     ":param convert_value_to_str: True to give the current value as text.\n"})
            .method({"__repr__", direct_input_repr, {self_()}, str});
        own_class(m, cls, Own::DirectInput, names::DirectInputCell);
    }
    {
        ClassBuilder cls(m, "DirectOutputCell", {m.globals()["_DirectCellBaseClass"]},
                         "A cell, given by sheet name, column letters and row number, whose "
                         "value is read back after an Excel run.");
        // Same setter function as for NamedOutputCell; only the getter differs, by its message.
        const FunctionDef setter{"result",
                                 result_setter,
                                 {self_(), arg("value", Ann::expr("Any"))},
                                 Ann::returns_none()};
        cls.method({"__init__",
                    direct_output_init,
                    {self_(), arg("sheet_name", str), arg("column", str), arg("row", Ann::int_())}})
            .method({"serialize",
                     direct_output_serialize,
                     {self_()},
                     Ann::dict(),
                     "The cell as {'sheet_name': ..., 'row': ..., 'column': ...}.\n"})
            .property({"result",
                       result_getter<direct_missing>,
                       {self_()},
                       Ann::expr("Any"),
                       "The value read back; RuntimeError until it is set. It can be set only "
                       "once."},
                      &setter)
            .method({"equals",
                     direct_output_equals,
                     {self_(), arg("direct_cell_result", Ann::dict())},
                     Ann::bool_(),
                     "True if the result entry's sheet name, row and column are those of this "
                     "cell.\n"})
            .method({"__repr__", direct_output_repr, {self_()}, str});
        own_class(m, cls, Own::DirectOutput, names::DirectOutputCell);
    }
    {
        // The only class here with no base, so its constructor sets everything itself and never
        // calls base_init.
        ClassBuilder cls(m, "InputCellRange", {},
                         "A rectangular block of input values, written row by row from its "
                         "top-left cell.");
        cls.method({"__init__",
                    range_init,
                    {self_(), arg("sheet_name", str), arg("left_column", str),
                     arg("top_row", Ann::int_()),
                     arg("data", Ann::expr("List[List[Union[float, str]]]"))}})
            .method({"serialize",
                     range_serialize,
                     {self_()},
                     Ann::dict(),
                     "The range as {'top_left_cell': {'column': ..., 'row': ..., 'sheet_name': "
                     "...}, 'data': ...}.\n"})
            .method({"__repr__", range_repr, {self_()}, str});
        own_class(m, cls, Own::Range, names::InputCellRange);
    }
    // Bound after the classes without harm, because the constructors look up module globals when
    // they are called, not while the classes are being built.
    m.function({"stringify_value",
                stringify_value,
                {arg("value", Ann::expr(value_type))},
                str,
                "The value as text (str); a type other than bool, int, str or float is reported "
                "with a warning in the log.\n"});
    m.function({"_list_of_lists_is_rectangular",
                list_of_lists_is_rectangular,
                {arg("data", Ann::expr("List[list]"))},
                Ann::bool_()});
}

} // namespace tarnel::spreadsheet
