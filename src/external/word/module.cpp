// tarnel.external.word: its namespace, in binding order: imports, the components, the filling.
#include "word.h"

namespace tarnel::word {

namespace {

void body(Module& m) {
    m.import("base64");
    m.import("json");
    m.from_import("abc", {"ABC", "abstractmethod"});
    m.from_import("io", {"BytesIO"});
    m.from_import("typing", {"Any", "BinaryIO", "List", "Optional"});
    m.from_import("quenlo", {"API"}, 2);
    m.from_import("core", {"File", "_post_on_addon_endpoint"}, 2);
    m.from_import("errors", {"WordFileError"}, 2);
    bind_components(m);
    bind_filling(m);
}

const ModuleSpec definition{"tarnel.external.word", body};

} // namespace

} // namespace tarnel::word

TARNEL_MODULE(word, tarnel::word::definition)
