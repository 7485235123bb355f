// DynamoFile: an input file's JSON tree, its node lookup and update, and the written file.
#include "dynamo.h"
#include "json/json.h"

namespace tarnel::dynamo {

namespace {

// Parses a JSON file into a Python tree kept on the instance as _data; the other methods work on
// that one tree. Names and values sit in different lists joined by Id: get_node_id finds the name
// under View.NodeViews, and update uses the id it returns to find the entry in Nodes. Updates
// change the tree in place, so generate writes the values set up to that moment and can be called
// again after further updates.
nb::object init(Call& c) {
    auto [self, file] = c.args<2>();
    nb::object data = call_method(file, names::getvalue_binary);
    setattr(self, names::data, call_method(c.global(names::json), names::loads, {data}));
    return nb::none();
}

[[noreturn]] void node_not_found(nb::handle name) {
    raise_format(PyExc_ValueError, "Could not find Node with name '%U'", name.ptr());
}

nb::object get_node_id(Call& c) {
    auto [self, name] = c.args<2>();
    nb::object views =
        get_item(get_item(getattr(self, names::data), names::View), names::NodeViews);
    nb::object it = iterate(views);
    for (nb::object view = next_item(it); view.is_valid(); view = next_item(it)) {
        // The first view with an equal name wins; later views of the same name are not looked at.
        if (!eq(get_item(view, names::name_key), name))
            continue;
        nb::object id = get_item(view, names::Id);
        // A null Id is handed back as None; other values that are not strings are refused.
        if (!id.is_none() && !PyUnicode_Check(id.ptr()))
            raise_format(PyExc_TypeError, "Expected str, got %.200s", Py_TYPE(id.ptr())->tp_name);
        return id;
    }
    node_not_found(name);
}

nb::object update(Call& c) {
    auto [self, name, value] = c.args<3>();
    // Goes through the Python method, so an override in a subclass takes effect. An unknown name
    // already raises there.
    nb::object id = call_method(self, names::get_node_id, {name});
    nb::object nodes = get_item(getattr(self, names::data), names::Nodes);
    nb::object it = iterate(nodes);
    for (nb::object node = next_item(it); node.is_valid(); node = next_item(it)) {
        if (eq(get_item(node, names::Id), id)) {
            set_item(node, names::InputValue, value);
            return nb::none();
        }
    }
    // Reached when a view has the name but no entry of Nodes has its Id; the message is the same
    // as for an unknown name.
    node_not_found(name);
}

nb::object generate(Call& c) {
    auto [self] = c.args<1>();
    std::string text;
    json::write(getattr(self, names::data), text, json::Layout::Indented);
    nb::object data = checked(PyBytes_FromStringAndSize(text.data(), Py_ssize_t(text.size())));
    return call_method(c.global(names::File), names::from_data, {data});
}

} // namespace

void bind_dynamo_file(Module& m) {
    ClassBuilder cls(m, "DynamoFile", {},
                     " Dynamo file instantiated from an existing input .dyn file. ");
    cls.method({"__init__",
                init,
                {self_(), arg("file", Ann::expr("File"))},
                Ann::unannotated(),
                "\n        :param file: the input file (.dyn).\n        "})
        .method({"get_node_id",
                 get_node_id,
                 {self_(), arg("name", Ann::str())},
                 Ann::str(),
                 " Retrieve the unique node id by name. "})
        .method({"update",
                 update,
                 {self_(), arg("name", Ann::str()), arg("value")},
                 Ann::returns_none(),
                 " Update the value of an input node with specified name. "})
        .method({"generate",
                 generate,
                 {self_()},
                 Ann::expr("File"),
                 " Generate the (updated) Dynamo input file. "});
    cls.finish_and_bind();
}

} // namespace tarnel::dynamo
