// The worker's answer: the chosen result form, the error text, the filled workbook and the
// values written into the caller's output cells.
#include "excel.h"

#include <string>
#include <vector>

namespace tarnel::excel {

namespace {

// Turns the worker's answer into state on the Excel object. process_result picks the result form,
// stores the error text and the success flag, decodes the filled workbook and passes the cell
// results to fill_output_cells through self. That writes values into the caller's output cells,
// using a CellIndex so that an entry with a usable key need not be tested against every cell.
// Cells or entries that a dictionary lookup cannot stand for are matched through the cells' own
// equals.
nb::object none() {
    return nb::none();
}

// dict.get(key) of a result object (any mapping the worker's JSON gave).
nb::object member(nb::handle mapping, const char* key) {
    // An absent key gives None here, where get_item would raise; callers use it for optional
    // parts.
    return call_method(mapping, names::get, {nb::str(key)});
}

bool has(nb::handle mapping, const char* key) {
    return contains(mapping, nb::str(key));
}

// Exact str or None: a str subclass could define its own hash or equality, and a dictionary lookup
// might then disagree with equals.
bool is_text(nb::handle v) {
    return v.is_none() || PyUnicode_CheckExact(v.ptr());
}

// A row that an index may stand for: hashing and == agree on the exact numeric types.
bool is_indexable_row(nb::handle v) {
    return PyLong_CheckExact(v.ptr());
}
// Wider than the test for a cell's row: an entry's row 3.0 has the same hash as 3 and equals it,
// so it still finds the group of a cell with row 3.
bool is_number(nb::handle v) {
    return PyLong_CheckExact(v.ptr()) || PyBool_Check(v.ptr()) || PyFloat_CheckExact(v.ptr());
}

// One kind of output cell: its cells in constructor order, those that an index stands for and
// the rest, tested through their own equals.
struct CellIndex {
    std::vector<nb::object> cells;
    nb::dict groups; // key -> index into members
    // Positions in cells, ascending within each group because the cells are added in order;
    // scanned is ascending for the same reason. The merge in fill_indexed relies on both.
    std::vector<std::vector<size_t>> members;
    std::vector<size_t> scanned;
};

// The nested loop of the documented behaviour for one entry: every cell in order.
void scan_all(const CellIndex& index, nb::handle entry, Name& equals) {
    // A later entry that matches the same cell overwrites the earlier result. "value" is read only
    // on a match, so an entry that matches nothing may lack it.
    for (const nb::object& cell : index.cells)
        if (truth(call_method(cell, equals, {entry})))
            setattr(cell, names::result, get_item(entry, nb::str("value")));
}

// The matching cells of one entry: the indexed group of its key merged in constructor order
// with the scanned cells whose equals holds.
void fill_indexed(const CellIndex& index, nb::handle entry, nb::handle key, Name& equals) {
    static const std::vector<size_t> empty;
    const std::vector<size_t>* group = &empty;
    // A null return means either a missing key or an error, so the error state decides. A missing
    // key leaves the empty group, and just the scanned cells are tested.
    if (PyObject* found = PyDict_GetItemWithError(index.groups.ptr(), key.ptr()))
        group = &index.members[PyLong_AsSize_t(found)];
    else if (PyErr_Occurred())
        throw_pending();
    auto g = group->begin();
    auto s = index.scanned.begin();
    nb::object value;
    while (g != group->end() || s != index.scanned.end()) {
        size_t position;
        bool matched;
        // Takes the smaller position next. With group {0, 3} and scanned {1, 2} the order is 0, 1,
        // 2, 3, as in scan_all; only 1 and 2 have their equals called.
        if (s == index.scanned.end() || (g != group->end() && *g < *s)) {
            position = *g++;
            matched = true;
        } else {
            position = *s++;
            matched = truth(call_method(index.cells[position], equals, {entry}));
        }
        if (matched)
            setattr(index.cells[position], names::result, get_item(entry, nb::str("value")));
    }
}

void add_to_group(CellIndex& index, nb::handle key, size_t position) {
    PyObject* found = PyDict_GetItemWithError(index.groups.ptr(), key.ptr());
    if (found) {
        index.members[PyLong_AsSize_t(found)].push_back(position);
        return;
    }
    if (PyErr_Occurred())
        throw_pending();
    // The new group's number is the size of members before the push. Names A, B, A at positions 0,
    // 1, 2 give groups {A: 0, B: 1} and members {{0, 2}, {1}}.
    set_item(index.groups, key, nb::int_(index.members.size()));
    index.members.push_back({position});
}

// Whether the own equals of `cls` (kept in the state) still answers for exact instances.
bool own_equals(const Call& c, Own cls, Own function) {
    ModuleState& state = c.state();
    nb::object current = find_attr(state.object(cls), names::equals_);
    return current.is_valid() && current.ptr() == state.object(function);
}

// An invalid object means "no usable key" and sends the entry to scan_all. That covers entries
// that are not exact dicts, lack the name or have one of another type, so equals decides about
// them.
nb::object named_key(nb::handle entry) {
    if (!PyDict_CheckExact(entry.ptr()))
        return {};
    PyObject* name = PyDict_GetItemString(entry.ptr(), "name");
    if (!name || !is_text(name))
        return {};
    return nb::borrow(name);
}

nb::object direct_key(nb::handle entry) {
    if (!PyDict_CheckExact(entry.ptr()))
        return {};
    PyObject* sheet = PyDict_GetItemString(entry.ptr(), "sheet_name");
    PyObject* row = PyDict_GetItemString(entry.ptr(), "row");
    PyObject* column = PyDict_GetItemString(entry.ptr(), "column");
    if (!sheet || !row || !column || !is_text(sheet) || !is_text(column) || !is_number(row))
        return {};
    // Sheet, row, column must be the same order as in the key that fill_direct builds, or no
    // lookup would match.
    return nb::make_tuple(nb::handle(sheet), nb::handle(row), nb::handle(column));
}

void fill_named(const Call& c, nb::handle self, nb::handle results) {
    CellIndex index;
    const bool own = own_equals(c, Own::NamedOutput, Own::NamedOutputEquals);
    nb::handle cls = c.state().object(Own::NamedOutput);
    nb::object it = iterate(getattr(self, names::named_outputs));
    while (nb::object cell = next_item(it)) {
        const size_t position = index.cells.size();
        nb::object name;
        // Only exact instances of the class with its kept equals are indexed; a subclass may
        // compare differently and is scanned instead.
        if (own && type_of(cell).ptr() == cls.ptr())
            name = getattr(cell, names::name);
        if (name.is_valid() && is_text(name))
            add_to_group(index, name, position);
        else
            index.scanned.push_back(position);
        index.cells.push_back(std::move(cell));
    }
    nb::object entries = iterate(results);
    while (nb::object entry = next_item(entries)) {
        // With no cells there is nothing to match, so the key is not worked out, but the entries
        // are still iterated.
        nb::object key = index.cells.empty() ? nb::object() : named_key(entry);
        if (key.is_valid())
            fill_indexed(index, entry, key, names::equals_);
        else
            scan_all(index, entry, names::equals_);
    }
}

void fill_direct(const Call& c, nb::handle self, nb::handle results) {
    CellIndex index;
    const bool own = own_equals(c, Own::DirectOutput, Own::DirectOutputEquals);
    nb::handle cls = c.state().object(Own::DirectOutput);
    nb::object it = iterate(getattr(self, names::direct_outputs));
    while (nb::object cell = next_item(it)) {
        const size_t position = index.cells.size();
        bool indexed = false;
        if (own && type_of(cell).ptr() == cls.ptr()) {
            nb::object sheet = getattr(cell, names::sheet_name);
            nb::object row = getattr(cell, names::row);
            nb::object column = getattr(cell, names::column);
            // A cell whose row is a float or a bool is not indexed; it goes to scanned and is
            // compared by equals.
            if (is_text(sheet) && is_text(column) && is_indexable_row(row)) {
                add_to_group(index, nb::make_tuple(sheet, row, column), position);
                indexed = true;
            }
        }
        if (!indexed)
            index.scanned.push_back(position);
        index.cells.push_back(std::move(cell));
    }
    nb::object entries = iterate(results);
    while (nb::object entry = next_item(entries)) {
        nb::object key = index.cells.empty() ? nb::object() : direct_key(entry);
        if (key.is_valid())
            fill_indexed(index, entry, key, names::equals_);
        else
            scan_all(index, entry, names::equals_);
    }
}

} // namespace

nb::object fill_output_cells(Call& c) {
    auto [self, named, direct] = c.args<3>();
    if (!named.is_none())
        fill_named(c, self, named);
    if (!direct.is_none())
        fill_direct(c, self, direct);
    return none();
}

// A warning "w" and an error "e" give "Warning: w \nError: e". Empty messages are left out, and if
// nothing remains the text is "unknown errors", which is also what a successful run without
// messages stores.
nb::object create_error_string(Call& c) {
    auto [result_content] = c.args<1>();
    std::string text;
    nb::str empty("");
    if (has(result_content, "warning_message")) {
        nb::object warning = get_item(result_content, nb::str("warning_message"));
        if (truth(rich_compare(warning, empty, Py_NE)))
            text += "Warning: " + to_text(warning) + " \n";
    }
    if (has(result_content, "error_message")) {
        nb::object error = get_item(result_content, nb::str("error_message"));
        if (truth(rich_compare(error, empty, Py_NE)))
            text += "Error: " + to_text(error);
    }
    return str_passing(text.empty() ? std::string("unknown errors") : text);
}

nb::object process_result(Call& c) {
    auto [self, use_old] = c.args<2>();
    if (!truth(call_method(self, names::result_available)))
        raise(nb::handle(PyExc_RuntimeError), "[Excel] Run execute first");
    nb::object content = getattr(self, names::result_content);
    nb::object cells;
    if (has(content, "result_v2")) {
        cells = get_item(content, nb::str("result_v2"));
    } else if (!truth(use_old)) {
        // This is the error that execute catches to run the job again in the old form; with
        // use_old set it is not reached.
        raise(c.global(names::OldWorker));
    } else if (truth(getattr(self, names::typed_results))) {
        raise(nb::handle(PyExc_ValueError),
              "It is not possible to use  typed_results=True together with an old worker. "
              "Contact TARNEL to get a new worker");
    } else {
        cells = get_item(content, nb::str("result"));
    }
    // Error text and success flag are stored before the failure check, so both can be read after
    // the exception below.
    setattr(self, names::error_string, call_method(self, names::create_error_string, {content}));
    nb::object success = member(content, "success");
    setattr(self, names::success, success);
    // Compares with the False object itself: a missing flag is None and does not count as failure.
    if (success.ptr() == Py_False)
        raise(nb::handle(PyExc_RuntimeError),
              "External Excel run failed: " + to_text(getattr(self, names::error_string)));
    nb::object decoded = call_method(c.global(names::base64), names::b64decode,
                                     {get_item(cells, nb::str("filled_template"))});
    setattr(self, names::filled, call(c.global(names::BytesIO), {decoded}));
    // Lists absent from the answer arrive as None, which fill_output_cells skips.
    call_method_kw(self, names::fill_cells, {},
                   {{names::kw_named, member(cells, "named_cells")},
                    {names::kw_direct, member(cells, "direct_cells")}});
    return none();
}

} // namespace tarnel::excel
