// Template filling and calculation through the add-on services, and their shared result.
#include "spreadsheet.h"

#include "binding/containers.h"
#include "binding/instance.h"

#include <algorithm>
#include <string>
#include <vector>

namespace tarnel::spreadsheet {

namespace {

nb::object none() {
    return nb::none();
}

// The class is looked up by name at each call, so the code raises whatever SpreadsheetError is
// bound to in the module at that moment.
nb::object spreadsheet_error(const Call& c) {
    return c.global(names::SpreadsheetError);
}

// SpreadsheetResult -----------------------------------------------------------------------------

nb::object result_init(Call& c) {
    auto [self, values, file_content] = c.args<3>();
    // The check comes before both setattr calls, so a rejected file_content leaves the instance
    // without either attribute.
    check_file_content(file_content);
    setattr(self, names::values, values);
    setattr(self, names::file_content, file_content);
    return none();
}

// Missing values raise ValueError here but SpreadsheetError in result_get_value. Sharing one check
// between them would change the exception type that callers see.
nb::object result_values(Call& c) {
    auto [self] = c.args<1>();
    nb::object values = getattr(self, names::values);
    if (values.is_none())
        raise(nb::handle(PyExc_ValueError), "This result does not contain values");
    return values;
}

// Shared by result_get_value and calculation_result, which report the same state in the same
// words.
constexpr const char* run_evaluate_first =
    "Run evaluate spreadsheet first before trying to get results.";

nb::object result_get_value(Call& c) {
    auto [self, name] = c.args<2>();
    nb::object values = getattr(self, names::values);
    if (values.is_none())
        raise(spreadsheet_error(c), run_evaluate_first);
    // The keys are walked and compared with ==, not looked up by hash. An unhashable name, such as
    // a list, therefore ends in "Unknown cell" among string keys instead of a TypeError. The first
    // equal key wins, and the value is fetched with that stored key.
    nb::object keys = iterate(values);
    while (nb::object key = next_item(keys))
        if (truth(rich_compare(key, name, Py_EQ)))
            return get_item(values, key);
    raise(spreadsheet_error(c), "Unknown cell: " + to_text(name));
}

// The three storage steps that every request body shares: a client, the document's upload and
// the reserved result location.
struct Storage {
    // Belongs to the uploaded input document, unlike urls[2], which is the download location of
    // the result.
    nb::object download_url;
    nb::object urls[3]; // upload URL, upload fields, download URL
};

// `urls` must have room for three objects, which arrive in the order that Storage::urls lists.
nb::object reserve(nb::handle api, nb::object* urls) {
    unpack(call_method(api, names::urls), urls, 3);
    return nb::none();
}

// render_spreadsheet and calculation_evaluate later read "result_download_url" back out of the
// finished body to fetch the workbook, so that key must keep its name.
void put_storage(nb::dict& body, const Storage& s, const char* fields_key) {
    body["download_url"] = s.download_url;
    body["result_upload_url"] = s.urls[0];
    body[fields_key] = s.urls[1];
    body["result_download_url"] = s.urls[2];
}

// Filling ---------------------------------------------------------------------------------------

// The cells of one fill body, sorted into their three members with the duplicate checks.
struct FillCells {
    // Holds one serialised entry for each direct cell, in the order of the input.
    nb::list direct;
    // Maps each name to its own small dict. On the fast route a cell named "total" with value 5
    // becomes {"total": {"value": 5}}.
    nb::dict named;
    nb::list ranges;
};

// Whether exact instances of `type` take the fast route standing for `impl`: the type is one of
// the module's own classes and its `method` still runs the module's body. One answer per type.
class FastRoute {
  public:
    FastRoute(std::initializer_list<PyObject*> own, Name& method, Impl impl)
        : own_(own), method_(method), impl_(impl) {}
    // The lookup is repeated only when the type differs from the previous object's. Three cells of
    // one class, two of another and one more of the first cost three lookups, not six.
    bool takes(nb::handle obj) {
        PyObject* type = type_of(obj).ptr();
        if (type != last_) {
            last_ = type;
            // Types are matched by pointer, so a subclass never takes the fast route and its own
            // method gets called. The method lookup runs only for types that are in own_.
            fast_ = std::find(own_.begin(), own_.end(), type) != own_.end() &&
                    runs(find_attr(type, method_), impl_);
        }
        return fast_;
    }

  private:
    // Plain pointers without references of their own, so the classes must stay alive as long as
    // this object.
    std::vector<PyObject*> own_;
    Name& method_;
    Impl impl_;
    PyObject* last_ = nullptr;
    bool fast_ = false;
};

// The first three values must stay in the order of CellKinds::classes_, because `of` casts the
// array index to a Kind: index 1 becomes Named. Other stands for no match.
enum class Kind { Direct, Named, Range, Other };

// The class tests of the fill body in their order. They go through ABCMeta, so for exact
// instances of the three classes, whose answers cannot differ between instances, they are made
// once per run of such cells.
class CellKinds {
  public:
    CellKinds(nb::handle direct, nb::handle named, nb::handle range)
        : classes_{direct, named, range} {}
    // The first matching class wins, so an instance of both the direct and the named class counts
    // as Direct.
    Kind of(nb::handle cell) {
        PyObject* type = type_of(cell).ptr();
        if (type != last_) {
            kind_ = Kind::Other;
            for (int i = 0; i < 3; ++i)
                if (is_instance(cell, classes_[i])) {
                    kind_ = static_cast<Kind>(i);
                    break;
                }
            const bool exact =
                type == classes_[0].ptr() || type == classes_[1].ptr() || type == classes_[2].ptr();
            // A subclass instance resets the memory to null, which no type pointer equals, so the
            // next cell is tested afresh even when it has the same type.
            last_ = exact ? type : nullptr;
        }
        return kind_;
    }

  private:
    nb::handle classes_[3];
    PyObject* last_ = nullptr;
    Kind kind_ = Kind::Other;
};

// Compares exact types because a subclass of str or int may override __hash__ or __eq__ and so run
// Python code.
bool simple_part(PyObject* part) {
    PyTypeObject* type = Py_TYPE(part);
    return type == &PyUnicode_Type || type == &PyLong_Type || type == &PyFloat_Type ||
           type == &PyBool_Type;
}

// The direct cells' addresses so far, for the test that a Python set of (sheet_name, row,
// column) tuples makes. Addresses of exact str, int, float and bool parts, whose hashing and
// equality run no Python code, are kept here by their parts' hashes, without tuples. The first
// other address moves them all into a Python set, built as the tuples' set would have been, which
// then takes every later address.
class AddressSet {
  public:
    // Picks the smallest power of two that is at least 16 and at least twice `expected`: 20
    // addresses give 64 slots, 0 give 16. The size must be a power of two for the masks in
    // add_simple and grow to work as a modulo.
    explicit AddressSet(size_t expected) {
        size_t capacity = 16;
        while (capacity < 2 * expected)
            capacity *= 2;
        slots_.assign(capacity, empty);
        parts_.reserve(expected);
    }

    // Adds the address; false when an equal one is there already.
    bool add(nb::handle sheet, nb::handle row, nb::handle column) {
        // Once python_ exists it takes every address, simple or not, since the earlier ones now
        // live only there.
        if (!python_.is_valid()) {
            if (simple_part(sheet.ptr()) && simple_part(row.ptr()) && simple_part(column.ptr()))
                return add_simple(sheet, row, column);
            move_to_python();
        }
        nb::object address = checked(PyTuple_Pack(3, sheet.ptr(), row.ptr(), column.ptr()));
        // Membership is tested first because PySet_Add also reports success for an element that is
        // already present.
        if (checked_status(PySet_Contains(python_.ptr(), address.ptr())))
            return false;
        checked_status(PySet_Add(python_.ptr(), address.ptr()));
        return true;
    }

  private:
    // Marks a free slot. Any other slot value is an index into parts_.
    static constexpr uint32_t empty = UINT32_MAX;
    // Owns references to the three parts, so they stay alive for later comparisons, and keeps the
    // mixed hash so that grow need not hash them again.
    struct Parts {
        nb::object sheet, row, column;
        size_t hash;
    };

    static size_t hash_of(nb::handle part) { return static_cast<size_t>(checked_hash(part)); }
    static Py_hash_t checked_hash(nb::handle part) {
        const Py_hash_t h = PyObject_Hash(part.ptr());
        // PyObject_Hash uses -1 as its error value, so the pending exception is checked before
        // throwing.
        if (h == -1 && PyErr_Occurred())
            throw_pending();
        return h;
    }

    // Open addressing with linear probing. The hash is mixed between the parts, so their order
    // counts and (S, 1, 2) does not simply collide with (S, 2, 1). Python gives 1, 1.0 and True
    // the same hash, so addresses that differ only in this way start at the same slot and are left
    // to `eq` to settle.
    bool add_simple(nb::handle sheet, nb::handle row, nb::handle column) {
        size_t hash = hash_of(sheet);
        hash = (hash ^ (hash >> 29)) * 0x9e3779b97f4a7c15ULL + hash_of(row);
        hash = (hash ^ (hash >> 29)) * 0x9e3779b97f4a7c15ULL + hash_of(column);
        hash ^= hash >> 32;
        const size_t mask = slots_.size() - 1;
        // The loop ends because at least half of the slots are free on entry: each insertion that
        // would break this is followed by grow.
        for (size_t i = hash & mask;; i = (i + 1) & mask) {
            const uint32_t index = slots_[i];
            if (index == empty) {
                slots_[i] = static_cast<uint32_t>(parts_.size());
                parts_.push_back({nb::borrow(sheet), nb::borrow(row), nb::borrow(column), hash});
                // With 16 slots the eighth address still fits (16 > 16 is false), while the ninth
                // (18 > 16) doubles the table to 32. A correct `expected` count never gets this
                // far.
                if (2 * parts_.size() > slots_.size())
                    grow();
                return true;
            }
            const Parts& seen = parts_[index];
            // The stored hash is compared first, so the parts themselves are compared only when
            // the full hashes agree, not merely the slots.
            if (seen.hash == hash && eq(seen.sheet, sheet) && eq(seen.row, row) &&
                eq(seen.column, column))
                return false;
        }
    }

    // Places every index again by its stored hash under the wider mask. No equality test is
    // needed, because parts_ holds distinct addresses only. The old table is replaced at the very
    // end.
    void grow() {
        std::vector<uint32_t> slots(slots_.size() * 2, empty);
        const size_t mask = slots.size() - 1;
        for (uint32_t index = 0; index < parts_.size(); ++index) {
            size_t i = parts_[index].hash & mask;
            while (slots[i] != empty)
                i = (i + 1) & mask;
            slots[i] = index;
        }
        slots_.swap(slots);
    }

    // Setting python_ is what switches `add` over for good. The slots are emptied here, so
    // add_simple must not run afterwards: its mask would come from a size of zero.
    void move_to_python() {
        python_ = checked(PySet_New(nullptr));
        for (const Parts& seen : parts_) {
            nb::object address =
                checked(PyTuple_Pack(3, seen.sheet.ptr(), seen.row.ptr(), seen.column.ptr()));
            checked_status(PySet_Add(python_.ptr(), address.ptr()));
        }
        parts_.clear();
        slots_.clear();
    }

    std::vector<uint32_t> slots_;
    std::vector<Parts> parts_;
    nb::object python_;
};

// The own classes' exact instances among the cells, when they are an exact list: how large the
// direct list and the named dict grow.
struct Counts {
    // Sizes for reserving space only. Subclass instances are left out, and both counts stay zero
    // when the cells are not an exact list.
    size_t direct = 0;
    size_t named = 0;
};

Counts count_own(nb::handle cells, PyObject* direct, PyObject* named, PyObject* calculation) {
    Counts counts;
    // Other iterables are not counted, since walking a generator here would use it up before
    // sort_cells reads it.
    if (!PyList_CheckExact(cells.ptr()))
        return counts;
    const Py_ssize_t size = PyList_GET_SIZE(cells.ptr());
    constexpr Py_ssize_t ahead = 16; // the walk waits on memory at every cell otherwise
    for (Py_ssize_t i = 0; i < size; ++i) {
        // The bound keeps the look-ahead inside the list: with 20 cells only indices 0 to 3
        // prefetch, reaching cells 16 to 19.
        if (i + ahead < size)
            __builtin_prefetch(PyList_GET_ITEM(cells.ptr(), i + ahead));
        auto* type = reinterpret_cast<PyObject*>(Py_TYPE(PyList_GET_ITEM(cells.ptr(), i)));
        // Each comparison adds 0 or 1. Calculation inputs count as named because their fast route
        // also writes to the named dict.
        counts.direct += type == direct;
        counts.named += type == named || type == calculation;
    }
    return counts;
}

// Rebuilds the address as a tuple just for the message, so text and numbers show as their repr,
// for example ('Sheet1', 2, 3).
[[noreturn]] void raise_duplicate_address(const Call& c, nb::handle sheet, nb::handle row,
                                          nb::handle column) {
    nb::object address = checked(PyTuple_Pack(3, sheet.ptr(), row.ptr(), column.ptr()));
    raise(spreadsheet_error(c),
          "There are two equal direct cell addresses for address: " + to_text(nb::repr(address)));
}

[[noreturn]] void raise_duplicate_name(const Call& c, nb::handle name) {
    raise(spreadsheet_error(c), "There are two equal named cells for name: " + to_text(name));
}

FillCells sort_cells(const Call& c, nb::handle cells) {
    // These three come from the module namespace and decide a cell's kind, while the own classes
    // from the state below decide only whether the fast route applies. If a module name is
    // rebound, classification follows the new class.
    nb::object direct_class = c.global(names::DirectInputCell);
    nb::object named_class = c.global(names::NamedInputCell);
    nb::object range_class = c.global(names::InputCellRange);
    ModuleState& state = c.state();
    PyObject* own_direct = state.object(Own::DirectInput);
    PyObject* own_named = state.object(Own::NamedInput);
    PyObject* own_calculation = state.object(Own::CalculationInput);
    FastRoute direct_route({own_direct}, names::serialize, direct_input_serialize);
    FastRoute named_route({own_named, own_calculation}, names::serialize_fill,
                          named_input_serialize_fill);
    // The indices given to `get` follow this list: 0 is sheet_name, 1 row, 2 column and 3 value.
    // Reordering the list means changing the calls in the loop too. In both named readers 0 is the
    // name and 1 the value.
    const AttributeReader direct_read(
        own_direct, {&names::sheet_name, &names::row, &names::column, &names::value});
    const AttributeReader named_read(own_named, {&names::name, &names::value});
    const AttributeReader calculation_read(own_calculation, {&names::name, &names::value});
    const DictShape direct_shape{&names::sheet_name, &names::row, &names::column, &names::value};
    const DictShape value_shape{&names::value};
    CellKinds kinds{direct_class, named_class, range_class};

    const Counts counts = count_own(cells, own_direct, own_named, own_calculation);
    // A starting size, not a final length: subclass instances are pushed as well but were not
    // counted.
    ListBuilder direct(static_cast<Py_ssize_t>(counts.direct));
    FillCells out;
    // The release and steal pair hands the one reference over to the typed dict without touching
    // the count.
    out.named = nb::steal<nb::dict>(
        checked(presized_dict(static_cast<Py_ssize_t>(counts.named))).release());
    AddressSet addresses(counts.direct);
    for_each_instance(cells, direct_read, [&](nb::object cell) {
        const Kind kind = kinds.of(cell);
        if (kind == Kind::Direct) {
            nb::object sheet = direct_read.get(cell, 0);
            nb::object row = direct_read.get(cell, 1);
            nb::object column = direct_read.get(cell, 2);
            // The cell is serialised before its address is checked, so an error from a custom
            // serialize comes ahead of the duplicate error for the same cell. The address parts
            // are read on both routes because the duplicate check needs them.
            nb::object serialized =
                direct_route.takes(cell)
                    ? direct_shape.make({sheet, row, column, direct_read.get(cell, 3)})
                    : call_method(cell, names::serialize);
            if (!addresses.add(sheet, row, column))
                raise_duplicate_address(c, sheet, row, column);
            direct.push(std::move(serialized));
        } else if (kind == Kind::Named) {
            if (named_route.takes(cell)) {
                const AttributeReader& read =
                    type_of(cell).ptr() == own_named ? named_read : calculation_read;
                nb::object name = read.get(cell, 0);
                nb::object inner = value_shape.make({read.get(cell, 1)});
                // One call does both lookup and insertion. It returns the value already stored
                // under the name, or `inner` if the name was new. Since `inner` is freshly made
                // for this cell, any other pointer means that the name was taken: a second "total"
                // gets the first one's dict back. Null means a Python error, such as an unhashable
                // name.
                PyObject* kept = PyDict_SetDefault(out.named.ptr(), name.ptr(), inner.ptr());
                if (!kept)
                    throw_pending();
                if (kept != inner.ptr())
                    raise_duplicate_name(c, name);
                // Leaves the lambda for this cell only. The walk goes on with the next one.
                return;
            }
            // The slow route serves subclasses and replaced methods. The duplicate test uses the
            // cell's name attribute, not the keys of the returned mapping, and it must come before
            // update, which would overwrite an equal key silently.
            nb::object serialized = call_method(cell, names::serialize_fill);
            nb::object name = getattr(cell, names::name);
            if (contains(out.named, name))
                raise_duplicate_name(c, name);
            call_method(out.named, names::update_, {serialized});
        } else if (kind == Kind::Range) {
            // Ranges always go through their own serialize method and are not compared with each
            // other or with the direct cells.
            out.ranges.append(call_method(cell, names::serialize));
        } else {
            // One unfit cell ends the whole sort, and with ValueError, not SpreadsheetError.
            raise(nb::handle(PyExc_ValueError), "Undefined cell type");
        }
    });
    out.direct = direct.finish();
    return out;
}

nb::object create_fill_body(Call& c) {
    auto [template_, cells] = c.args<2>();
    // Sorting comes first, so duplicate or unknown cells raise before anything is uploaded or
    // reserved.
    FillCells sorted = sort_cells(c, cells);
    nb::object api = call(c.global(names::API));
    Storage s;
    s.download_url = call_method(api, names::upload, {template_});
    reserve(api, s.urls);
    nb::dict body;
    put_storage(body, s, "result_upload_fields");
    body["named_cells"] = sorted.named;
    body["direct_cells"] = sorted.direct;
    body["cell_ranges"] = sorted.ranges;
    return body;
}

nb::object post_addon(const Call& c, const char* path, nb::handle body, nb::handle mapping) {
    Name& timeout = names::kw_timeout;
    return call_kw(c.global(names::post_addon), {nb::str(path), body},
                   {{timeout, nb::int_(60)}, {names::kw_error_mapping, mapping}});
}

nb::object call_fill_addon(Call& c) {
    auto [body] = c.args<1>();
    // Both error names lead to SpreadsheetError here, whereas calculation_evaluate maps only
    // InvalidInputError.
    nb::dict mapping;
    nb::object error = spreadsheet_error(c);
    mapping["TypeError"] = error;
    mapping["InvalidInputError"] = error;
    nb::object result = post_addon(c, "fillspreadsheet/v2/jobs/", body, mapping);
    // Holds the answer to the declared Optional[str]: None, str and subclasses of str pass, and
    // anything else raises TypeError with the type name cut at 200 characters.
    if (!result.is_none() && !PyUnicode_Check(result.ptr()))
        raise_format(PyExc_TypeError, "Expected str, got %.200s", Py_TYPE(result.ptr())->tp_name);
    return result;
}

// The job's own return value is not used. The filled workbook is found through the download URL
// that was reserved while building the body, so the file may be requested only after the job call
// has returned. Both steps are looked up in the module namespace, so rebinding either name takes
// effect here.
nb::object render_spreadsheet(Call& c) {
    auto [template_, cells] = c.args<2>();
    nb::object body = call(c.global(names::fill_body), {template_, cells});
    call(c.global(names::call_fill), {body});
    return call_method(c.global(names::File), names::from_url,
                       {get_item(body, nb::str("result_download_url"))});
}

nb::object template_init(Call& c) {
    auto [self, file, input_cells] = c.args<3>();
    setattr(self, names::file, file);
    setattr(self, names::input_cells, input_cells);
    // None marks a template that has not been rendered, which is what template_result tests for.
    setattr(self, names::result, nb::none());
    return none();
}

// A new BytesIO holding the file's bytes, left at its end.
nb::object read_into_stream(const Call& c, nb::handle file_path) {
    nb::object stream = call(c.global(names::BytesIO));
    // The whole workbook is copied into memory inside the context, so rendering later does not
    // depend on the path.
    with_context(call(c.global(names::open_), {file_path, nb::str("rb")}), [&](nb::handle f) {
        call_method(stream, names::write, {call_method(f, names::read)});
        return nb::none();
    });
    return stream;
}

nb::object template_from_path(Call& c) {
    auto [cls, file_path, input_cells] = c.args<3>();
    nb::object stream = read_into_stream(c, file_path);
    // Calling `cls` makes from_path on a subclass give that subclass. Its __init__ must accept
    // `file` and `input_cells` as keywords.
    return call_kw(cls, {}, {{names::kw_file, stream}, {names::kw_input_cells, input_cells}});
}

nb::object template_render(Call& c) {
    auto [self] = c.args<1>();
    nb::object file = call(c.global(names::render),
                           {getattr(self, names::file), getattr(self, names::input_cells)});
    nb::object content = call_method(file, names::getvalue_binary);
    // Only file_content is passed, so asking this result for `values` raises ValueError.
    nb::object result =
        call_kw(c.global(names::SpreadsheetResult), {}, {{names::kw_file_content, content}});
    // Stored last, so a render that fails at any earlier step leaves the previous result in place.
    setattr(self, names::result, result);
    return result;
}

nb::object template_result(Call& c) {
    auto [self] = c.args<1>();
    nb::object result = getattr(self, names::result);
    if (result.is_none())
        raise(spreadsheet_error(c), "Render template first before trying to get results");
    return result;
}

// Calculation -----------------------------------------------------------------------------------

nb::object calculation_init(Call& c) {
    auto [self, file, inputs] = c.args<3>();
    setattr(self, names::file, file);
    setattr(self, names::inputs, inputs);
    setattr(self, names::result, nb::none());
    return none();
}

nb::object calculation_from_path(Call& c) {
    auto [cls, file_path, inputs] = c.args<3>();
    // The path goes to File.from_path, not into a BytesIO as in template_from_path.
    // calculation_body accepts either kind of object.
    nb::object file = call_method(c.global(names::File), names::from_path, {file_path});
    return call_kw(cls, {}, {{names::kw_file, file}, {names::kw_inputs, inputs}});
}

// Builds a flat name-to-value dict, unlike the fill body, where each name holds a nested dict. All
// names are checked before the API object is created, so a duplicate costs no upload.
nb::object calculation_body(Call& c) {
    auto [self, inputs, include_filled_file] = c.args<3>();
    nb::dict input;
    nb::set names_seen;
    nb::object it = iterate(inputs);
    while (nb::object entry = next_item(it)) {
        nb::object name = getattr(entry, names::name);
        if (contains(names_seen, name))
            raise(spreadsheet_error(c),
                  "There are two equal named cell input names for name: " + to_text(name));
        checked_status(PySet_Add(names_seen.ptr(), name.ptr()));
        set_item(input, name, getattr(entry, names::value));
    }
    nb::object api = call(c.global(names::API));
    nb::object file = getattr(self, names::file);
    Storage s;
    if (is_instance(file, c.global(names::File))) {
        // The file is open only for the upload. with_context passes on what the lambda returns,
        // which becomes the document's download URL.
        s.download_url = with_context(call_method(file, names::open_binary), [&](nb::handle f) {
            return call_method(api, names::upload, {f});
        });
    } else if (is_instance(file, c.global(names::BytesIO))) {
        s.download_url = call_method(api, names::upload, {file});
    } else {
        // Any other file type stops here, before an upload or a reserved result location.
        raise(nb::handle(PyExc_NotImplementedError));
    }
    reserve(api, s.urls);
    nb::dict body;
    put_storage(body, s, "result_upload_fields");
    body["input"] = input;
    body["include_filled_file"] = include_filled_file;
    return body;
}

nb::object calculation_evaluate(Call& c) {
    auto [self, include_filled_file] = c.args<2>();
    // Goes through the instance, so a subclass that overrides _create_request_body supplies the
    // body. Such a body still needs "result_download_url" when the filled file is wanted.
    nb::object body =
        call_method(self, names::create_body, {getattr(self, names::inputs), include_filled_file});
    nb::dict mapping;
    mapping["InvalidInputError"] = spreadsheet_error(c);
    nb::object answer = post_addon(c, "evaluatespreadsheet/v3/jobs/", body, mapping);
    nb::object values = get_item(answer, nb::str("output"));
    nb::object result_class = c.global(names::SpreadsheetResult);
    nb::object result;
    // Any truthy argument counts. The body carries the result's download URL either way, but the
    // workbook is fetched only on request, and otherwise the result keeps file_content as None.
    if (truth(include_filled_file)) {
        nb::object file = call_method(c.global(names::File), names::from_url,
                                      {get_item(body, nb::str("result_download_url"))});
        result = call_kw(result_class, {},
                         {{names::kw_values, values},
                          {names::kw_file_content, call_method(file, names::getvalue_binary)}});
    } else {
        result = call_kw(result_class, {}, {{names::kw_values, values}});
    }
    // Reached only when the job and any download have succeeded, so a failed evaluate keeps the
    // earlier result.
    setattr(self, names::result, result);
    return result;
}

nb::object calculation_result(Call& c) {
    auto [self] = c.args<1>();
    nb::object result = getattr(self, names::result);
    if (result.is_none())
        raise(spreadsheet_error(c), run_evaluate_first);
    return result;
}

} // namespace

void bind_filling(Module& m) {
    {
        // Both constructor arguments are keyword-only and default to None, which lets render pass
        // just the content and evaluate just the values. The braces end this builder before the
        // next class starts its own.
        ClassBuilder cls(m, "SpreadsheetResult", {},
                         "Wrapper around results obtained from spreadsheet services.");
        cls.method({"__init__",
                    result_init,
                    {self_(), kwonly("values", Ann::dict()).def_none(),
                     kwonly("file_content", Ann::type(&PyBytes_Type)).def_none()}})
            .property({"values",
                       result_values,
                       {self_()},
                       Ann::dict(),
                       "The output values by name; ValueError when the result holds none."})
            .property({"file_content",
                       stored_file_content,
                       {self_()},
                       Ann::type(&PyBytes_Type),
                       "The bytes of the filled workbook; ValueError when the result holds "
                       "none."})
            .method({"get_value",
                     result_get_value,
                     {self_(), arg("name", Ann::str())},
                     Ann::unannotated(),
                     "The output value stored under `name`.\n\n"
                     ":raises SpreadsheetError: when the result holds no values or none under "
                     "`name`.\n"});
        cls.finish_and_bind();
    }
    {
        ClassBuilder cls(m, "SpreadsheetTemplate", {},
                         "Fill a spreadsheet template with cells. Prefer render_spreadsheet.");
        cls.method({"__init__",
                    template_init,
                    {self_(), arg("file", Ann::expr("BytesIO")),
                     arg("input_cells", Ann::expr("List[Union[DirectInputCell, NamedInputCell, "
                                                  "InputCellRange]]"))}})
            .class_method({"from_path",
                           template_from_path,
                           {cls_(), arg("file_path"), arg("input_cells")},
                           Ann::text_ref("SpreadsheetTemplate"),
                           "A template read from the workbook at `file_path` (the complete "
                           "path, extension included).\n"})
            .method({"render",
                     template_render,
                     {self_()},
                     Ann::expr("SpreadsheetResult"),
                     "Fills the template with the input cells; the result holds the filled "
                     "workbook as file_content.\n"})
            .property({"result",
                       template_result,
                       {self_()},
                       Ann::expr("SpreadsheetResult"),
                       "The result of the last successful render; SpreadsheetError before "
                       "one."});
        cls.finish_and_bind();
    }
    // This name and the two below are the strings that names::render, names::fill_body and
    // names::call_fill look up at run time. Changing one side alone breaks template_render or
    // render_spreadsheet.
    m.function(
        {"render_spreadsheet",
         render_spreadsheet,
         {arg("template", Ann::expr("BinaryIO")),
          arg("cells", Ann::expr("List[Union[DirectInputCell, NamedInputCell, InputCellRange]]"))},
         Ann::expr("File"),
         "Fills a spreadsheet template with the cells and gives the filled workbook.\n\n"
         ":param template: readable binary stream of the template workbook, for example a file "
         "opened in binary mode.\n"
         ":param cells: the direct and named input cells and the input cell ranges.\n"});
    m.function({"_create_fill_spreadsheet_request_body",
                create_fill_body,
                {arg("template", Ann::expr("BinaryIO")), arg("cells", Ann::expr("list"))},
                Ann::dict()});
    m.function({"_call_fill_spreadsheet_addon",
                call_fill_addon,
                {arg("body", Ann::dict())},
                Ann::expr("Optional[str]")});
}

void bind_calculation(Module& m) {
    ClassBuilder cls(m, "SpreadsheetCalculation", {},
                     "Evaluate a spreadsheet with named inputs. Workbooks with macros go to the "
                     "Excel worker instead.");
    // The method name "_create_request_body" below must match names::create_body, through which
    // evaluate calls it. There include_filled_file has no default, while evaluate defaults it to
    // false.
    cls.method({"__init__",
                calculation_init,
                {self_(), arg("file", Ann::expr("Union[BytesIO, File]")),
                 arg("inputs", Ann::expr("List[SpreadsheetCalculationInput]"))}})
        .class_method({"from_path",
                       calculation_from_path,
                       {cls_(), arg("file_path"), arg("inputs")},
                       Ann::text_ref("SpreadsheetCalculation"),
                       "A calculation of the workbook at `file_path` (the complete path, "
                       "extension included).\n"})
        .method({"evaluate",
                 calculation_evaluate,
                 {self_(), arg("include_filled_file", Ann::bool_()).def(false)},
                 Ann::expr("SpreadsheetResult"),
                 "Enters the inputs into the workbook, lets it calculate and gives its output "
                 "values.\n\n"
                 ":param include_filled_file: True to include the filled workbook as "
                 "file_content.\n"})
        .property({"result",
                   calculation_result,
                   {self_()},
                   Ann::expr("SpreadsheetResult"),
                   "The result of the last successful evaluate; SpreadsheetError before one."})
        .method({"_create_request_body",
                 calculation_body,
                 {self_(), arg("inputs", Ann::expr("list")), arg("include_filled_file")},
                 Ann::dict()});
    cls.finish_and_bind();
}

} // namespace tarnel::spreadsheet
