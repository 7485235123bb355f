// Macro and Excel: the workbook run's construction, job content, run and getters.
#include "excel.h"

#include "binding/containers.h"
#include "binding/instance.h"
#include "codec/base64.h"

#include <string>

namespace tarnel::excel {

namespace {

// Gives Python a Macro class and an Excel class that sends a workbook with its input cells to a
// worker and reads the answer back. The constructor stores its arguments as instance attributes;
// generate_job_content turns them into the job, and execute runs the base's execute and then
// _process_result, which sets the attributes that the getters read. When processing reports an old
// worker, execute runs the job a second time in the old form. Cells and macros of the exact
// expected classes are serialised directly through OwnRoute, others through their own serialize().
nb::object none() {
    return nb::none();
}

nb::object macro_init(Call& c) {
    auto [self, command] = c.args<2>();
    setattr(self, names::command, command);
    return none();
}

// generate_job_content builds this same one-key dictionary itself for exact Macro instances, so a
// change to the keys here must be made there too.
nb::object macro_serialize(Call& c) {
    auto [self] = c.args<1>();
    nb::dict out;
    out["name"] = getattr(self, names::command);
    return out;
}

nb::object excel_init(Call& c) {
    auto [self, template_, named_inputs, direct_inputs, macros, named_outputs, direct_outputs,
          extension, typed_results] = c.args<9>();
    setattr(self, names::template_, template_);
    const std::pair<Name*, nb::handle> lists[] = {{&names::named_inputs, named_inputs},
                                                  {&names::direct_inputs, direct_inputs},
                                                  {&names::macros, macros},
                                                  {&names::named_outputs, named_outputs},
                                                  {&names::direct_outputs, direct_outputs}};
    // None becomes a new list for this instance, so the later loops can iterate without a None
    // check. A given list is stored as it is, which is why results written to its cells are
    // visible to the caller.
    for (const auto& [name, value] : lists)
        setattr(self, *name, value.is_none() ? nb::object(nb::list()) : nb::borrow(value));
    setattr(self, names::extension, extension);
    setattr(self, names::typed_results, typed_results);
    // None marks "no result yet" in these three attributes; filled_template raises as long as its
    // value is None.
    setattr(self, names::success, nb::none());
    setattr(self, names::error_string, nb::none());
    setattr(self, names::filled, nb::none());
    // Version 1 needs both the default extension and untyped results: ".xlsm" with False gives 1,
    // while ".xlsx" with False or ".xlsm" with True gives 2.
    const bool v2 = truth(rich_compare(extension, nb::str(".xlsm"), Py_NE)) || truth(typed_results);
    // The super lookup starts from the kept Excel class, not from type(self): for a subclass
    // instance the latter would find this function again and recurse without end.
    call(super_attr(c.state().object(Own::Excel), self, names::init),
         {nb::str("excel"), nb::int_(v2 ? 2 : 1)});
    return none();
}

// Whether `obj` is an exact instance of the spreadsheet class kept in `cls` whose method
// `method` is still the kept `function`: then the fast route gives what the method gives.
struct OwnRoute {
    PyObject* cls = nullptr;
    bool active = false;
    // Looks the method up on the class now and compares it by identity with the function kept at
    // module load, so a method replaced since then turns the fast route off. cls is set even when
    // the route is off, because the callers build their AttributeReader from it. It is a bare
    // pointer taken from the module state.
    OwnRoute(const Call& c, Own cls_slot, Own function_slot, Name& method) {
        ModuleState& state = c.state();
        cls = state.object(cls_slot);
        nb::object current = find_attr(cls, method);
        active = current.is_valid() && current.ptr() == state.object(function_slot);
    }
    // The type must match exactly: a subclass may override the method, so its instances take the
    // generic call.
    bool takes(nb::handle obj) const { return active && type_of(obj).ptr() == cls; }
};

// The spreadsheet module's stringify_value, as the cells' serialisation would call it: its
// exact scalar types give str(value) directly while the module still binds its own function.
struct Stringify {
    nb::object function;
    bool own;
    // The current binding is read once for each Stringify object, so one pass over the cells uses
    // the same function throughout.
    explicit Stringify(const Call& c) {
        ModuleState& state = c.state();
        function = getattr(state.object(Own::SpreadsheetModule), names::stringify);
        own = function.ptr() == state.object(Own::Stringify);
    }
    // For example, 5 gives "5" and True gives "True" without a Python-level call. Subclasses of
    // these types, None and other objects go to the function, which decides for itself.
    nb::object operator()(nb::handle value) const {
        PyTypeObject* type = Py_TYPE(value.ptr());
        if (own && (type == &PyUnicode_Type || type == &PyLong_Type || type == &PyBool_Type ||
                    type == &PyFloat_Type))
            return nb::str(value);
        return call(function, {value});
    }
};

// Each item of `items` serialised in order: `fast(item)` for an item that the route takes, else
// what `generic(item)` calls.
template <typename Fast, typename Generic>
nb::list serialize_each(nb::handle items, const OwnRoute& route, const AttributeReader& read,
                        Fast fast, Generic generic) {
    ListBuilder out(exact_list_size(items));
    // The route is asked item by item, so a list may mix exact cells with subclass instances and
    // still come out in its own order.
    for_each_instance(items, read, [&](nb::object item) {
        out.push(route.takes(item) ? fast(item) : generic(item));
    });
    return out.finish();
}

nb::list serialize_named_inputs(const Call& c, nb::handle cells, bool old) {
    const OwnRoute route(c, Own::NamedInput, Own::NamedInputSerialize, names::serialize);
    // The numbers given to read.get() are positions in this list, so the two must change together.
    // The old form differs only in which attribute fills position 1; the output key stays "value"
    // in both.
    const AttributeReader read(route.cls,
                               {&names::name, old ? &names::stringified : &names::value});
    const DictShape shape{&names::name, &names::value};
    nb::object flag = nb::bool_(old);
    return serialize_each(
        cells, route, read,
        [&](nb::handle cell) {
            nb::object name = read.get(cell, 0);
            return shape.make({name, read.get(cell, 1)});
        },
        [&](nb::handle cell) {
            return call_method_kw(cell, names::serialize, {}, {{names::kw_convert, flag}});
        });
}

// Unlike the named cells, which carry a stringified attribute, a direct cell's value is converted
// here: 5 goes out as "5" in the old form and as 5 in the new one. Row and column are passed on
// unconverted in both.
nb::list serialize_direct_inputs(const Call& c, nb::handle cells, bool old) {
    const OwnRoute route(c, Own::DirectInput, Own::DirectInputSerialize, names::serialize);
    const AttributeReader read(route.cls,
                               {&names::sheet_name, &names::row, &names::column, &names::value});
    const Stringify stringify(c);
    const DictShape shape{&names::sheet_name, &names::row, &names::column, &names::value};
    nb::object flag = nb::bool_(old);
    return serialize_each(
        cells, route, read,
        [&](nb::handle cell) {
            // All four attributes are read before stringify runs, since that may call back into
            // Python code.
            nb::object sheet = read.get(cell, 0);
            nb::object row = read.get(cell, 1);
            nb::object column = read.get(cell, 2);
            nb::object value = read.get(cell, 3);
            return shape.make({sheet, row, column, old ? stringify(value) : value});
        },
        [&](nb::handle cell) {
            return call_method_kw(cell, names::serialize, {}, {{names::kw_convert, flag}});
        });
}

// Output cells and macros: serialize() without arguments, or the same dictionary directly.
template <typename Fast>
nb::list serialize_plain(nb::handle items, const OwnRoute& route, const AttributeReader& read,
                         Fast fast) {
    // No conversion flag is passed here, so output cells and macros look the same in the old and
    // the new form.
    return serialize_each(items, route, read, fast,
                          [](nb::handle item) { return call_method(item, names::serialize); });
}

// A BytesIO gives its whole buffer through getvalue(), wherever its read position stands; anything
// else must offer getvalue_binary().
nb::object template_text(const Call& c, nb::handle template_) {
    nb::object data = is_instance(template_, c.global(names::BytesIO))
                          ? call_method(template_, names::getvalue)
                          : call_method(template_, names::getvalue_binary);
    char* bytes = nullptr;
    Py_ssize_t size = 0;
    // Fails if the template's method returned something other than bytes. The pointer leads into
    // data's own buffer, so data has to stay alive until the encoding below is done.
    checked_status(PyBytes_AsStringAndSize(data.ptr(), &bytes, &size));
    // Base64 is ASCII: the text is written in place, without a buffer or a decoding pass.
    const size_t length = codec::base64_encoded_size(static_cast<size_t>(size));
    // A maximum character of 127 makes CPython use one byte per character, which is what allows
    // writing through a char pointer. The length must be exact: too small would write past the
    // string, too large would leave characters unset. Five input bytes, for instance, take two
    // groups of four, so 8 characters.
    nb::object text = checked(PyUnicode_New(static_cast<Py_ssize_t>(length), 127));
    codec::base64_encode(std::string_view(bytes, static_cast<size_t>(size)),
                         static_cast<char*>(PyUnicode_DATA(text.ptr())));
    return text;
}

// Builds the content in the worker's layout from the attributes set by excel_init. use_old changes
// only the input cells' values. The base calls this without arguments and so gets the new form,
// unless execute has put its override in place.
nb::object generate_job_content(Call& c) {
    auto [self, use_old] = c.args<2>();
    const bool old = truth(use_old);
    nb::dict content;
    content["template"] = template_text(c, getattr(self, names::template_));
    nb::dict input;
    input["named_cells"] = serialize_named_inputs(c, getattr(self, names::named_inputs), old);
    input["direct_cells"] = serialize_direct_inputs(c, getattr(self, names::direct_inputs), old);
    content["input"] = input;
    // Serves both the macros and the named output cells: a macro's command is written under
    // "name".
    const DictShape name_only{&names::name};
    const OwnRoute macro_route(c, Own::Macro, Own::MacroSerialize, names::serialize);
    const AttributeReader macro_read(macro_route.cls, {&names::command});
    content["macros"] = serialize_plain(
        getattr(self, names::macros), macro_route, macro_read,
        [&](nb::handle macro) { return name_only.make({macro_read.get(macro, 0)}); });
    nb::dict output;
    const OwnRoute named_route(c, Own::NamedOutput, Own::NamedOutputSerialize, names::serialize);
    const AttributeReader named_read(named_route.cls, {&names::name});
    output["named_cells"] =
        serialize_plain(getattr(self, names::named_outputs), named_route, named_read,
                        [&](nb::handle cell) { return name_only.make({named_read.get(cell, 0)}); });
    const OwnRoute direct_route(c, Own::DirectOutput, Own::DirectOutputSerialize, names::serialize);
    const AttributeReader direct_read(direct_route.cls,
                                      {&names::sheet_name, &names::row, &names::column});
    const DictShape address{&names::sheet_name, &names::row, &names::column};
    output["direct_cells"] = serialize_plain(
        getattr(self, names::direct_outputs), direct_route, direct_read, [&](nb::handle cell) {
            nb::object sheet = direct_read.get(cell, 0);
            nb::object row = direct_read.get(cell, 1);
            return address.make({sheet, row, direct_read.get(cell, 2)});
        });
    content["output"] = output;
    // A fixed value in the job itself, independent of the timeout passed to execute, whose default
    // is 30.
    content["command_execution_timeout_seconds"] = nb::int_(10);
    content["extension"] = getattr(self, names::extension);
    return call(c.global(names::JobContent), {content});
}

// Raises ExecutionError with the message unchanged when it begins with one of the three prefixes;
// None and other messages return quietly and leave the decision to the caller. "Error running
// macro Foo" raises, while "Failed: Error running macro Foo" does not, since only the start is
// compared.
nb::object handle_execution_error(Call& c) {
    auto [self, message] = c.args<2>();
    if (message.is_none())
        return none();
    static const char* const prefixes[] = {"Filling named cell ", "Filling direct cell ",
                                           "Error running macro "};
    const Utf8Text text = utf8_passing(message);
    for (const char* prefix : prefixes)
        if (text.text.starts_with(prefix))
            raise_with(c.global(names::ExecutionError), message);
    return none();
}

// The base's execute with the given timeout.
void run_base(const Call& c, nb::handle self, nb::handle timeout) {
    // Looked up past the kept Excel class, because execute on self would lead back to this
    // module's own execute.
    call_kw(super_attr(c.state().object(Own::Excel), self, names::execute), {},
            {{names::kw_timeout, timeout}});
}

// The old-worker form of the hook in the instance __dict__ for one run, removed however the
// run ends.
class InstanceOverride {
  public:
    // An entry in the instance __dict__ is found before a plain method of the class, so it shadows
    // the hook for this object alone. If storing it throws, the destructor does not run, and there
    // is nothing to remove.
    InstanceOverride(nb::object instance_dict, nb::handle hook) : dict_(std::move(instance_dict)) {
        set_item(dict_, key(), hook);
    }
    // The destructor may run while an exception unwinds, so it must not throw: a failed delete,
    // such as a key that is already gone, is cleared instead.
    ~InstanceOverride() {
        if (PyDict_DelItem(dict_.ptr(), key().ptr()) < 0)
            PyErr_Clear();
    }
    // A copy would delete the same key a second time.
    InstanceOverride(const InstanceOverride&) = delete;
    InstanceOverride& operator=(const InstanceOverride&) = delete;

  private:
    static nb::handle key() { return names::generate; }
    nb::object dict_;
};

// Runs the job at most twice. The first answer is processed in the new form; if that raises
// _OldExcelWorkerError, the job is sent again with old-style content and its answer is processed
// with use_old set, which process_result does not answer with that error again. Both runs are
// handed the full timeout.
nb::object execute(Call& c) {
    auto [self, timeout] = c.args<2>();
    run_base(c, self, timeout);
    nb::object old_worker = c.global(names::OldWorker);
    // Just the processing is inside the try, so errors from the run itself go straight to the
    // caller.
    try {
        call_method(self, names::process);
        return none();
    } catch (nb::python_error& e) {
        // Other errors are rethrown as they are. For the old-worker error the handler simply ends,
        // so the second run takes place outside it and its failures are reported on their own.
        if (!e.matches(old_worker))
            throw;
    }
    warn(nb::handle(PyExc_UserWarning), "You are using an old worker, which should be replaced by "
                                        "a newer version.Contact TARNEL to get a new worker");
    // The base reads its content through _generate_job_content() without arguments: for this
    // run that name stands for the class's own hook in the old-worker form.
    nb::object generate = getattr(self, names::generate);
    // The bound method was fetched through self before the override goes in, so a subclass's hook
    // is respected. The partial turns the base's call without arguments into one with
    // use_old_worker_interface=True.
    nb::object old_form = call_kw(nb::handle(c.state().object(Own::Partial)), {generate},
                                  {{names::kw_old, nb::bool_(true)}});
    {
        // The inner block ends the override right after the run, before the result is processed.
        const InstanceOverride override(getattr(self, names::dict_), old_form);
        run_base(c, self, timeout);
    }
    call_method(self, names::process, {nb::bool_(true)});
    return none();
}

// Tests for None, not for truth, so an empty answer still counts as received.
nb::object result_available(Call& c) {
    auto [self] = c.args<1>();
    return nb::bool_(!getattr(self, names::result_content).is_none());
}

nb::object success(Call& c) {
    auto [self] = c.args<1>();
    return getattr(self, names::success);
}

nb::object error_message(Call& c) {
    auto [self] = c.args<1>();
    return getattr(self, names::error_string);
}

// Returns the same BytesIO object on repeated access, so callers share its read position until
// another run replaces it.
nb::object filled_template(Call& c) {
    auto [self] = c.args<1>();
    nb::object filled = getattr(self, names::filled);
    if (filled.is_none())
        raise(c.global(names::SpreadsheetError),
              "Execute calculation first before trying to get the filled template");
    return filled;
}

// Goes through the property, so it raises the same SpreadsheetError before a result. getvalue()
// ignores how far a caller has already read.
nb::object get_filled_template(Call& c) {
    auto [self] = c.args<1>();
    nb::object data = call_method(getattr(self, names::filled_template), names::getvalue);
    return call_method(c.global(names::File), names::from_data, {data});
}

// Passes once an answer is there, even one that reported failure, because result_available looks
// at _result_content and not at _success.
void require_result(nb::handle self) {
    if (!truth(call_method(self, names::result_available)))
        raise(nb::handle(PyExc_RuntimeError), "[Excel] Execute first before trying to get results");
}

// Python equality, not identity or type: asking for row 3.0 finds a cell with row 3.
bool equal(nb::handle a, nb::handle b) {
    return truth(rich_compare(a, b, Py_EQ));
}

nb::object get_named_cell_result(Call& c) {
    auto [self, name] = c.args<2>();
    require_result(self);
    nb::object it = iterate(getattr(self, names::named_outputs));
    // The first match in constructor order wins, so of two cells with the same name the later one
    // is not reachable here.
    while (nb::object cell = next_item(it))
        if (equal(getattr(cell, names::name), name))
            return getattr(cell, names::result);
    raise(nb::handle(PyExc_RuntimeError),
          "[Excel] Cell with name " + to_text(name) + " could not be found in output");
}

// The arguments come as sheet, column, row, while the serialised cells and the index keys in the
// results code use sheet, row, column. Take care not to swap them.
nb::object get_direct_cell_result(Call& c) {
    auto [self, sheet_name, column, row] = c.args<4>();
    require_result(self);
    nb::object it = iterate(getattr(self, names::direct_outputs));
    while (nb::object cell = next_item(it))
        if (equal(getattr(cell, names::sheet_name), sheet_name) &&
            equal(getattr(cell, names::column), column) && equal(getattr(cell, names::row), row))
            return getattr(cell, names::result);
    raise(nb::handle(PyExc_RuntimeError), "[Excel] Cell with signature (" + to_text(sheet_name) +
                                              ", " + to_text(column) + ", " + to_text(row) +
                                              ") could not be found in output");
}

} // namespace

void bind_excel(Module& m) {
    {
        ClassBuilder cls(m, "Macro", {}, "A macro of the workbook, run by name.");
        cls.method({"__init__", macro_init, {self_(), arg("command", Ann::str())}})
            .method({"serialize",
                     macro_serialize,
                     {self_()},
                     Ann::dict(),
                     "The macro as {'name': command}.\n"});
        nb::object macro = cls.finish_and_bind();
        m.state().keep(Own::Macro, macro, &names::Macro);
        // Taken right after the class is made, so that OwnRoute has the original function to
        // compare with.
        m.state().keep(Own::MacroSerialize, getattr(macro, names::serialize));
    }
    const Ann str = Ann::str();
    // ExternalProgram is read from the module's globals, so the imports must have run before this
    // function.
    ClassBuilder cls(m, "Excel", {m.globals()["ExternalProgram"]},
                     "Run an Excel workbook with input cells and macros on a worker.");
    // The parameters must keep the order and number in which excel_init unpacks them: self and
    // eight more.
    cls.method(
           {"__init__",
            excel_init,
            {self_(), arg("template", Ann::expr("Union[BytesIO, File]")),
             arg("named_input_cells", Ann::expr("List[NamedInputCell]")).def_none(),
             arg("direct_input_cells", Ann::expr("List[DirectInputCell]")).def_none(),
             arg("macros", Ann::expr("List[Macro]")).def_none(),
             arg("named_output_cells", Ann::expr("List[NamedOutputCell]")).def_none(),
             arg("direct_output_cells", Ann::expr("List[DirectOutputCell]")).def_none(),
             arg("extension", str).def(".xlsm"), arg("typed_results", Ann::bool_()).def(false)}})
        .method({"execute",
                 execute,
                 {self_(), arg("timeout", Ann::int_()).def(30)},
                 Ann::returns_none(),
                 "Runs the workbook on a worker and processes the result.\n\n"
                 ":param timeout: seconds to wait for the worker.\n"})
        .method({"_process_result",
                 process_result,
                 {self_(), arg("use_old_worker_interface", Ann::bool_()).def(false)},
                 Ann::returns_none()})
        .static_method({"_create_error_string",
                        create_error_string,
                        {arg("result_content", Ann::dict())},
                        str})
        .method({"_fill_output_cells",
                 fill_output_cells,
                 {self_(), arg("named_cell_results", Ann::expr("List[dict]")).def_none(),
                  arg("direct_cell_results", Ann::expr("List[dict]")).def_none()},
                 Ann::returns_none()})
        .method({"result_available",
                 result_available,
                 {self_()},
                 Ann::bool_(),
                 "True if a result was received from the worker, successful or not.\n"})
        .property({"success",
                   success,
                   {self_()},
                   Ann::expr("Optional[bool]"),
                   "Whether the worker reported success; None before a result or when the "
                   "worker gave no verdict."})
        .property({"error_message",
                   error_message,
                   {self_()},
                   Ann::expr("Optional[str]"),
                   "The warnings and errors the worker reported; None before a result."})
        .property({"filled_template",
                   filled_template,
                   {self_()},
                   Ann::expr("BytesIO"),
                   "The filled workbook; SpreadsheetError before it exists."})
        .method({"get_filled_template",
                 get_filled_template,
                 {self_()},
                 Ann::expr("File"),
                 "The filled workbook as a new File.\n"})
        .method({"get_named_cell_result",
                 get_named_cell_result,
                 {self_(), arg("name", str)},
                 Ann::expr("Any"),
                 "The value of the named output cell.\n\n"
                 ":raises RuntimeError: before a result, or when no output cell has the "
                 "name.\n"})
        .method({"get_direct_cell_result",
                 get_direct_cell_result,
                 {self_(), arg("sheet_name", str), arg("column", str), arg("row", Ann::int_())},
                 Ann::expr("Any"),
                 "The value of the output cell at sheet, column and row.\n\n"
                 ":raises RuntimeError: before a result, or when no output cell has that "
                 "address.\n"})
        .method({"_generate_job_content",
                 generate_job_content,
                 {self_(), arg("use_old_worker_interface", Ann::bool_()).def(false)},
                 Ann::expr("_JobContent")})
        .method({"_handle_execution_error",
                 handle_execution_error,
                 {self_(), arg("message", str)},
                 Ann::returns_none()});
    // excel_init and run_base need this slot for their super lookups, so it must be filled before
    // an Excel is created.
    m.state().keep(Own::Excel, cls.finish_and_bind(), &names::Excel);
}

} // namespace tarnel::excel
