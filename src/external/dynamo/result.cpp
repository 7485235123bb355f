// get_dynamo_result: one pass of expat over the output file, holding only the open elements and
// what the open Nodes need; it stops at the first matching Node.
#include "dynamo.h"

#include <expat.h>

#include <cstring>
#include <optional>
#include <vector>

namespace tarnel::dynamo {

namespace {

Name n_tell{"tell"};
Name n_seek{"seek"};
Name n_read{"read"};
Name n_ParseError{"ParseError"};

constexpr Py_ssize_t read_size = 1 << 16;

// One open element; only a Node carries data.
struct Open {
    bool node = false;
    bool has_guid = false;
    std::string guid; // without dashes
    enum class Output { None, WithValue, WithoutValue } output = Output::None;
    std::string value;
};

struct Search {
    std::optional<std::string> id; // none: an id that no UTF-8 guid can equal
    std::vector<Open> open;
    bool done = false;
    bool found = false; // the match had a "value" on its first output0
    std::string value;
    XML_Parser parser = nullptr;
};

// With namespace processing a namespaced name is "uri}local", so only an element or attribute
// outside every namespace equals a plain name, as the standard reader's names do.
const char* attribute(const XML_Char** attributes, const char* name) {
    for (; *attributes; attributes += 2)
        if (std::strcmp(attributes[0], name) == 0)
            return attributes[1];
    return nullptr;
}

void XMLCALL on_start(void* data, const XML_Char* name, const XML_Char** attributes) {
    auto& search = *static_cast<Search*>(data);
    Open element;
    if (std::strcmp(name, "Node") == 0) {
        element.node = true;
        if (const char* guid = attribute(attributes, "guid")) {
            element.has_guid = true;
            for (const char* p = guid; *p; ++p)
                if (*p != '-')
                    element.guid += *p;
        }
    } else if (std::strcmp(name, "output0") == 0 && !search.open.empty()) {
        Open& parent = search.open.back();
        if (parent.node && parent.output == Open::Output::None) {
            const char* value = attribute(attributes, "value");
            parent.output = value ? Open::Output::WithValue : Open::Output::WithoutValue;
            if (value)
                parent.value = value;
        }
    }
    search.open.push_back(std::move(element));
}

void XMLCALL on_end(void* data, const XML_Char*) {
    auto& search = *static_cast<Search*>(data);
    Open element = std::move(search.open.back());
    search.open.pop_back();
    if (!element.node || !element.has_guid || !search.id || element.guid != *search.id)
        return;
    search.done = true;
    search.found = element.output == Open::Output::WithValue;
    search.value = std::move(element.value);
    XML_StopParser(search.parser, XML_FALSE);
}

struct ParserHandle {
    XML_Parser parser;
    ~ParserHandle() { XML_ParserFree(parser); }
};

[[noreturn]] void raise_parse_error(const Call& c, XML_Parser parser) {
    const XML_Error code = XML_GetErrorCode(parser);
    const unsigned long line = XML_GetCurrentLineNumber(parser);
    const unsigned long column = XML_GetCurrentColumnNumber(parser);
    nb::object message = checked(
        PyUnicode_FromFormat("%.200s: line %lu, column %lu", XML_ErrorString(code), line, column));
    nb::object error_class = getattr(nb::handle(c.state().object(Kept::ElementTree)), n_ParseError);
    nb::object error = call(error_class, {message});
    error.attr("code") = nb::int_(int(code));
    error.attr("position") = nb::make_tuple(nb::int_(line), nb::int_(column));
    PyErr_SetObject(error_class.ptr(), error.ptr());
    throw_pending();
}

} // namespace

nb::object get_dynamo_result(Call& c) {
    auto [file, id] = c.args<2>();
    nb::object position = call_method(file, n_tell);
    call_method(file, n_seek, {nb::int_(0)});

    Search search;
    Py_ssize_t id_size = 0;
    if (const char* id_data = PyUnicode_AsUTF8AndSize(id.ptr(), &id_size))
        search.id.emplace(id_data, size_t(id_size));
    else
        PyErr_Clear();

    ParserHandle handle{XML_ParserCreateNS(nullptr, '}')};
    if (!handle.parser)
        throw std::bad_alloc();
    search.parser = handle.parser;
    XML_SetUserData(handle.parser, &search);
    XML_SetElementHandler(handle.parser, on_start, on_end);

    nb::object size = nb::int_(read_size);
    for (;;) {
        nb::object chunk = call_method(file, n_read, {size});
        Py_buffer view;
        checked_status(PyObject_GetBuffer(chunk.ptr(), &view, PyBUF_SIMPLE));
        const bool last = view.len == 0;
        const XML_Status status = XML_Parse(handle.parser, static_cast<const char*>(view.buf),
                                            int(view.len), last ? XML_TRUE : XML_FALSE);
        PyBuffer_Release(&view);
        if (search.done)
            break;
        if (status != XML_STATUS_OK)
            raise_parse_error(c, handle.parser);
        if (last)
            break;
    }
    if (!search.found)
        raise_format(PyExc_ValueError, "Could not find output Node with id '%U'", id.ptr());
    call_method(file, n_seek, {position});
    return make_str(search.value);
}

} // namespace tarnel::dynamo
