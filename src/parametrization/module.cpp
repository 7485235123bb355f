// tarnel.parametrization: the vocabulary of input forms. Its namespace, in binding order: the
// imports, the logger, the type aliases and constants, the 70 classes with their second names,
// the dotted-key helpers, the type table and the parameter-set serialisers.
#include "fast.h"

namespace tarnel::parametrization {

namespace {

// The expression sees the module's own globals, so each unquoted name in it, such as Union or
// Callable, must be bound before the call.
nb::object evaluate(Module& m, const char* expr) {
    return binding::evaluate(expr, m.globals());
}

void body(Module& m) {
    // Imports come first because the aliases further down are evaluated against the names bound
    // here, and binding order is the order of the namespace.
    for (const char* name : {"copy", "datetime", "logging", "math", "numbers", "warnings"})
        m.import(name);
    m.from_import("abc", {"ABC", "abstractmethod"});
    m.from_import("collections", {"OrderedDict"});
    m.from_import("inspect", {"getfullargspec", "signature"});
    m.from_import("typing", {"Any", "Callable", "cast", "Dict", "List", "Optional", "Union",
                             "Tuple", "Sequence", "Literal"});
    m.from_import("quenlo", {"Entity", "_API", "API", "FileResource"}, 1);
    m.from_import("core", {"ISCLOSE_ATOL", "_OrderedClass", "Color"}, 1);
    m.from_import("errors", {"_ParamNotFoundError", "UserError"}, 1);
    m.from_import("geometry", {"GeoPoint", "GeoPolyline", "GeoPolygon"}, 1);
    warnings_ignored([&] {
        m.import("numpy", "np");
        m.from_import("munch", {"Munch", "munchify"});
    });

    m.bind("logger", m.logger("tarnel.parametrization"));
    // The class names stay quoted because those classes are bound further down; typing keeps a
    // quoted name as a forward reference, so the alias can be built now.
    m.bind("MinMaxType",
           evaluate(m, "Union[float, 'Lookup', 'FunctionLookup', 'RowLookup', Callable]"));
    m.bind("VisibleType", evaluate(m, "Union[bool, 'BoolOperator', 'Lookup', 'FunctionLookup', "
                                      "'DynamicArrayConstraint', 'RowLookup', Callable]"));
    m.bind("_DATE_FORMAT", make_str("%Y-%m-%d"));
    m.bind("_PARAMS_BLACKLIST", evaluate(m, "{'name', 'filename'}"));

    declare(m, attr_group_decl);
    bind_actions(m);
    bind_conditions(m);
    bind_fields(m);
    bind_composites(m);
    bind_forms(m);
    bind_functions(m);
    // PyDict_GetItemString gives a borrowed reference, or null without an exception for an absent
    // name, so this loop has to follow the bind calls that put these classes in the globals.
    for (const char* name :
         {"_AttrGroup", "DynamicArray", "Table", "_Group", "Page", "Step", "Tab", "Section"})
        read_through_store(PyDict_GetItemString(m.globals().ptr(), name));
    keep_own_objects(m);
}

const ModuleSpec definition{"tarnel.parametrization", body};

} // namespace

} // namespace tarnel::parametrization

TARNEL_MODULE(parametrization, tarnel::parametrization::definition)
