// tarnel.external.kestrum: the kestrum model recorder. Its namespace, in binding order: the
// imports, then the module's classes.
#include "kestrum.h"

namespace tarnel::kestrum {

namespace {

void body(Module& m) {
    m.import("base64");
    m.from_import("abc", {"ABC", "abstractmethod"});
    m.from_import("typing", {"List", "Tuple", "Any", "Dict", "Optional", "Iterator", "Union"});
    m.from_import("enum", {"Enum", "auto"});
    m.from_import("io", {"BytesIO"});
    m.from_import("ostrel", {"ExternalProgram", "_JobContent", "_get_file_body"}, 1);
    m.from_import("core", {"File"}, 2);
    m.from_import("errors", {"ModelError"}, 2);
    bind_analysis(m);
    bind_values(m);
    bind_handles(m);
    bind_interfaces(m);
    bind_model(m);
}

const ModuleSpec definition{"tarnel.external.kestrum", body, types_style};

} // namespace

} // namespace tarnel::kestrum

TARNEL_MODULE(kestrum, tarnel::kestrum::definition)
