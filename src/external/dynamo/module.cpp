// tarnel.external.dynamo: Dynamo input files, output files and geometry.
#include "analysis/analysis.h"

namespace tarnel::dynamo {

namespace {

using namespace tarnel::analysis;

void bind_dynamo_file(Module& m) {
    ClassBuilder cls(m, "DynamoFile", {},
                     " Dynamo file instantiated from an existing input .dyn file. ");
    cls.method({"__init__",
                not_implemented,
                {self_(), arg("file", Ann::expr("File"))},
                Ann::unannotated(),
                "\n        :param file: the input file (.dyn).\n        "})
        .method({"get_node_id",
                 not_implemented,
                 {self_(), arg("name", Ann::str())},
                 Ann::str(),
                 " Retrieve the unique node id by name. "})
        .method({"update",
                 not_implemented,
                 {self_(), arg("name", Ann::str()), arg("value")},
                 Ann::returns_none(),
                 " Update the value of an input node with specified name. "})
        .method({"generate",
                 not_implemented,
                 {self_()},
                 Ann::expr("File"),
                 " Generate the (updated) Dynamo input file. "});
    cls.finish_and_bind();
}

void body(Module& m) {
    m.import("json");
    m.import("logging");
    m.from_import("typing", {"BinaryIO", "List", "Optional"});
    m.from_import("core", {"File"}, 2);
    m.from_import("_vendor", {"trimesh"}, 2);
    m.bind("trimesh_logger", m.logger("trimesh"));
    bind_dynamo_file(m);
    m.function({"get_dynamo_result",
                not_implemented,
                {arg("file", Ann::expr("BinaryIO")), arg("id_", Ann::str())},
                Ann::str(),
                " Extract results from a Dynamo output file (.xml) by means of a node 'id'.\n\n"
                "    :param file: the Dynamo output file (.xml).\n"
                "    :param id_: the node id, as DynamoFile.get_node_id gives it.\n    "});
    m.function({"convert_geometry_to_glb",
                not_implemented,
                {arg("file", Ann::expr("File")), arg("filter", Ann::expr("List[str]")).def_none()},
                Ann::expr("File"),
                " Convert a Dynamo geometry file (.json) to a GLB file.\n\n"
                "    :param file: the Dynamo geometry file (.json).\n"
                "    :param filter: Filter geometric objects by id (default: include all).\n    "});
}

const ModuleSpec definition{"tarnel.external.dynamo", body};

} // namespace

} // namespace tarnel::dynamo

TARNEL_MODULE(dynamo, tarnel::dynamo::definition)
