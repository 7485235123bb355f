// The shape every request of the client shares: address, session call, status and id checks.
#include "quenlo.h"

#include <vector>

namespace tarnel::quenlo {

nb::object call_keywords(nb::handle f, std::initializer_list<nb::handle> args,
                         const std::vector<Keyword>& keywords) {
    nb::object names = checked(PyTuple_New(static_cast<Py_ssize_t>(keywords.size())));
    std::vector<PyObject*> stack;
    stack.reserve(args.size() + keywords.size());
    for (nb::handle a : args)
        stack.push_back(a.ptr());
    for (size_t i = 0; i < keywords.size(); ++i) {
        PyObject* key = keywords[i].name.ptr();
        Py_INCREF(key);
        PyTuple_SET_ITEM(names.ptr(), static_cast<Py_ssize_t>(i), key);
        stack.push_back(keywords[i].value.ptr());
    }
    return checked(PyObject_Vectorcall(f.ptr(), stack.data(), args.size(), names.ptr()));
}

nb::object send(const Call& c, Name& method, nb::handle url, nb::handle params, nb::handle json,
                nb::handle headers, nb::handle data) {
    // The session is looked up at each request: a job (or a test) may replace it.
    nb::object session = getattr(c.global(names::context), attrs::session);
    nb::object timeout = c.global(names::timeout);
    std::vector<Keyword> keywords;
    keywords.reserve(5);
    if (params.is_valid())
        keywords.push_back({attrs::kw_params, params});
    if (json.is_valid())
        keywords.push_back({attrs::kw_json, json});
    if (data.is_valid())
        keywords.push_back({attrs::kw_data, data});
    if (headers.is_valid())
        keywords.push_back({attrs::kw_headers, headers});
    keywords.push_back({attrs::kw_timeout, timeout});
    return call_keywords(getattr(session, method), {url}, keywords);
}

long status_of(nb::handle response) {
    nb::object status = getattr(response, attrs::status_code);
    if (!PyLong_Check(status.ptr()))
        return -1;
    int overflow = 0;
    long value = PyLong_AsLongAndOverflow(status.ptr(), &overflow);
    if (value == -1 && PyErr_Occurred())
        throw_pending();
    return overflow ? -1 : value;
}

nb::object address(nb::handle client, std::initializer_list<nb::handle> parts) {
    nb::object url = getattr(client, attrs::host);
    for (nb::handle part : parts)
        url = add(url, PyUnicode_Check(part.ptr()) ? nb::borrow(part)
                                                   : checked(PyObject_Str(part.ptr())));
    return url;
}

void check_id(nb::handle id, const char* what) {
    if (!PyLong_CheckExact(id.ptr()))
        raise(nb::handle(PyExc_TypeError),
              std::string("Incorrect ") + what + " id '" + to_string(id) + "' (must be integer)");
}

nb::object import_parametrization(const char* name) {
    nb::object fromlist = nb::make_tuple(make_str(name));
    nb::object module = checked(
        PyImport_ImportModuleLevel("tarnel.parametrization", nullptr, nullptr, fromlist.ptr(), 0));
    PyObject* value = PyObject_GetAttrString(module.ptr(), name);
    if (!value) {
        if (!PyErr_ExceptionMatches(PyExc_AttributeError))
            throw_pending();
        PyErr_Clear();
        raise(nb::handle(PyExc_ImportError),
              std::string("cannot import name '") + name + "' from 'tarnel.parametrization'");
    }
    return nb::steal(value);
}

nb::object flag_text(nb::handle value) {
    static Name true_text{"true"}, false_text{"false"};
    if (value.ptr() == Py_True)
        return nb::borrow(true_text.ptr());
    if (value.ptr() == Py_False)
        return nb::borrow(false_text.ptr());
    return call_method(checked(PyObject_Str(value.ptr())), attrs::lower);
}

void raise_text(nb::handle cls, std::initializer_list<nb::handle> parts) {
    std::string message;
    for (nb::handle part : parts)
        message += to_string(part);
    raise(cls, message);
}

void raise_multiple_values(nb::handle f, nb::handle key) {
    static Name qualname{"__qualname__"};
    nb::object name = find_attr(f, qualname);
    std::string text = name.is_valid() ? to_string(name) : Py_TYPE(f.ptr())->tp_name;
    raise_format(PyExc_TypeError, "%s() got multiple values for keyword argument '%U'",
                 text.c_str(), key.ptr());
}

bool own_method(nb::handle self, Name& name, Impl impl) {
    PyObject* member = _PyType_Lookup(Py_TYPE(self.ptr()), name.ptr());
    if (!member || !runs(member, impl))
        return false;
    PyObject** slot = _PyObject_GetDictPtr(self.ptr());
    if (!slot || !*slot)
        return true;
    PyObject* shadow = PyDict_GetItemWithError(*slot, name.ptr());
    if (!shadow && PyErr_Occurred())
        throw_pending();
    return !shadow;
}

nb::object last_flag(nb::handle entity) {
    nb::object operations = getattr(entity, attrs::operations);
    nb::object last = get_item(operations, nb::int_(-1));
    return item(last, 1);
}

} // namespace tarnel::quenlo
