// tarnel.external.dynamo: Dynamo input files, output files and geometry.
#include "dynamo.h"

namespace tarnel::dynamo {

namespace {

// Builds the Python module for reading Dynamo results and converting Dynamo geometry: imports
// first, then bind_dynamo_file, then the two functions. Python modules that native code needs at
// run time are put into the module state. get_dynamo_result finds ElementTree there and hands its
// ParseError to the XML reader as the error type.
void body(Module& m) {
    m.import("json");
    m.state().keep(Kept::ElementTree, m.import_hidden("xml.etree.ElementTree"));
    m.state().keep(Kept::Binascii, m.import_hidden("binascii"));
    m.state().keep(Kept::Struct, m.import_hidden("struct"));
    m.import_hidden("numpy");
    init_arrays();
    m.from_import("typing", {"BinaryIO", "List"});
    // The 2 is the relative import level: seen from tarnel.external.dynamo, one level is
    // tarnel.external and two is tarnel, so this takes File from tarnel.core.
    m.from_import("core", {"File"}, 2);
    m.from_import("_vendor", {"trimesh"}, 2);
    m.bind("trimesh_logger", m.logger("trimesh"));
    bind_dynamo_file(m);
    m.function({"get_dynamo_result",
                get_dynamo_result,
                {arg("file", Ann::expr("BinaryIO")), arg("id_", Ann::str())},
                Ann::str(),
                " Extract results from a Dynamo output file (.xml) by means of a node 'id'.\n\n"
                "    :param file: the Dynamo output file (.xml).\n"
                "    :param id_: the node id, as DynamoFile.get_node_id gives it.\n    "});
    m.function({"convert_geometry_to_glb",
                convert_geometry_to_glb,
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
