// tarnel.external.melvar.object: the melvar object model. Its namespace, in binding order: the
// imports, the classes in creation order, `__test__`.
#include "object.h"

namespace tarnel::melvar_object {

namespace {

void body(Module& m) {
    m.from_import("abc", {"ABC", "abstractmethod"});
    m.from_import("enum", {"Enum"});
    m.from_import("typing", {"Dict", "Tuple", "List", "Union", "Any", "Optional"});
    bind_structural(m);
    bind_loads(m);
    m.bind("__test__", checked(PyDict_New()));
}

const ModuleSpec definition{"tarnel.external.melvar.object", body, text_style};

} // namespace

} // namespace tarnel::melvar_object

TARNEL_MODULE(object, tarnel::melvar_object::definition)
