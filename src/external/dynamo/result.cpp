// get_dynamo_result: the Node search over the shared XML reader, holding only the open elements
// and what the open Nodes need; it stops at the first matching Node.
#include "dynamo.h"

#include "xml/reader.h"

#include <cstring>
#include <optional>
#include <vector>

namespace tarnel::dynamo {

namespace {

// One open element; only a Node carries data.
struct Open {
    bool node = false;
    bool has_guid = false;
    std::string guid; // without dashes
    enum class Output { None, WithValue, WithoutValue } output = Output::None;
    std::string value;
};

struct Search final : xml::Handler {
    std::optional<std::string> id; // none: an id that no UTF-8 guid can equal
    std::vector<Open> open;
    bool found = false; // the match had a "value" on its first output0
    std::string value;

    bool start(const char* name, const xml::Attributes& attributes) override {
        Open element;
        if (std::strcmp(name, "Node") == 0) {
            element.node = true;
            if (const char* guid = attributes.find("guid")) {
                element.has_guid = true;
                for (const char* p = guid; *p; ++p)
                    if (*p != '-')
                        element.guid += *p;
            }
        } else if (std::strcmp(name, "output0") == 0 && !open.empty()) {
            Open& parent = open.back();
            if (parent.node && parent.output == Open::Output::None) {
                const char* output = attributes.find("value");
                parent.output = output ? Open::Output::WithValue : Open::Output::WithoutValue;
                if (output)
                    parent.value = output;
            }
        }
        open.push_back(std::move(element));
        return true;
    }

    // Stops at the match.
    bool end(const char*) override {
        Open element = std::move(open.back());
        open.pop_back();
        if (!element.node || !element.has_guid || !id || element.guid != *id)
            return true;
        found = element.output == Open::Output::WithValue;
        value = std::move(element.value);
        return false;
    }
};

} // namespace

nb::object get_dynamo_result(Call& c) {
    auto [file, id] = c.args<2>();
    nb::object position = call_method(file, names::tell);
    call_method(file, names::seek, {nb::int_(0)});

    Search search;
    Py_ssize_t id_size = 0;
    if (const char* id_data = PyUnicode_AsUTF8AndSize(id.ptr(), &id_size))
        search.id.emplace(id_data, size_t(id_size));
    else
        PyErr_Clear();

    nb::object parse_error =
        getattr(nb::handle(c.state().object(Kept::ElementTree)), names::ParseError);
    xml::read(file, search, parse_error);
    if (!search.found)
        raise_format(PyExc_ValueError, "Could not find output Node with id '%U'", id.ptr());
    call_method(file, names::seek, {position});
    return make_str(search.value);
}

} // namespace tarnel::dynamo
