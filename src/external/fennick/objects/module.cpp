// tarnel.external.fennick.objects: the fennick open-model objects. Its namespace, in binding
// order: the imports, the grade enumerations and tables, then the open-model enumerations and
// classes in the order of their families.
#include "objects.h"

namespace tarnel::fennick_objects {

namespace {

void body(Module& m) {
    m.import("datetime");
    m.import("math");
    m.from_import("abc", {"ABC", "abstractmethod"});
    m.from_import("enum", {"Enum"});
    m.from_import("typing", {"List", "Tuple", "Any", "Union", "Sequence", "Optional", "Literal"});
    bind_grades(m);
    bind_bases(m);
    bind_project(m);
    bind_materials(m);
    bind_sections(m);
    bind_loadings(m);
    bind_member_data(m);
}

const ModuleSpec definition{"tarnel.external.fennick.objects", body, types_style};

} // namespace

} // namespace tarnel::fennick_objects

TARNEL_MODULE(objects, tarnel::fennick_objects::definition)
