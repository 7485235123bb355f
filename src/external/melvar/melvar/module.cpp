// tarnel.external.melvar.melvar: the melvar model builder. Its namespace, in binding order: the
// imports, then the module's own classes.
#include "model.h"

namespace tarnel::melvar_model {

namespace {

// The annotations name typing's generics, BytesIO and ET (xml.etree.ElementTree), which the
// namespace does not keep: they are bound while the classes are made, and unbound after.
class AnnotationNames {
  public:
    // Binds the seven typing names, BytesIO and ET straight into the module's globals, so that
    // annotations such as Optional or ET.Element can resolve while the bind functions run. typing
    // is imported hidden, so the module object leaves no name of its own behind.
    AnnotationNames(Module& m, nb::handle bytes_io, nb::handle element_tree) : ns_(m.globals()) {
        nb::object typing = m.import_hidden("typing");
        for (const char* name : typing_names)
            ns_[name] = typing.attr(name);
        ns_["BytesIO"] = bytes_io;
        ns_["ET"] = element_tree;
    }
    // Takes out the same names the constructor put in, both when body ends normally and when a
    // bind call throws. Both loops read typing_names, so a name added to that array is bound and
    // unbound without further edits.
    ~AnnotationNames() {
        for (const char* name : typing_names)
            PyDict_DelItemString(ns_.ptr(), name);
        PyDict_DelItemString(ns_.ptr(), "BytesIO");
        PyDict_DelItemString(ns_.ptr(), "ET");
    }
    // Not copyable: a second owner would delete the same keys again, and deleting a key that is
    // gone sets a KeyError.
    AnnotationNames(const AnnotationNames&) = delete;
    AnnotationNames& operator=(const AnnotationNames&) = delete;

  private:
    static constexpr const char* typing_names[] = {"BinaryIO", "Dict",  "List", "Optional",
                                                   "TextIO",   "Tuple", "Union"};
    // A borrowed handle to the globals dict. It holds no reference, which is enough because the
    // object lives only inside body.
    nb::handle ns_;
};

void body(Module& m) {
    m.from_import("ostrel", {"ExternalProgram", "_StreamedDict"}, 2);
    m.from_import("geometry", {"Vector"}, 3);
    m.from_import("object",
                  {"Material",
                   "Concrete",
                   "ArbitraryProfile",
                   "ArbitraryProfileSpan",
                   "SectionOnBeam",
                   "Beam",
                   "CrossSection",
                   "RectangularCrossSection",
                   "CircularCrossSection",
                   "LineSupportLine",
                   "LineSupportSurface",
                   "OpenSlab",
                   "RigidArm",
                   "Plane",
                   "Node",
                   "PointSupport",
                   "LineLoad",
                   "PointLoad",
                   "SurfaceLoad",
                   "ThermalLoad",
                   "ThermalSurfaceLoad",
                   "FreeSurfaceLoad",
                   "FreeLineLoad",
                   "FreePointLoad",
                   "LoadGroup",
                   "LoadCase",
                   "LoadCombination",
                   "ResultClass",
                   "PermanentLoadCase",
                   "VariableLoadCase",
                   "IntegrationStrip",
                   "MeshSetup",
                   "PointMomentNode",
                   "HingeOnBeam",
                   "LineForceSurface",
                   "NonLinearLoadCombination",
                   "NonLinearFunction",
                   "Subsoil",
                   "SurfaceSupportSurface",
                   "CircularHollowCrossSection",
                   "CircularComposedCrossSection",
                   "HingeOnPlane",
                   "Orthotropy",
                   "LineMomentOnBeam",
                   "LineMomentOnPlane",
                   "SectionOnPlane",
                   "InternalEdge",
                   "Layer",
                   "PointSupportLine",
                   "NumericalCrossSection",
                   "PointLoadNode",
                   "SolverSetup",
                   "LibraryCrossSection",
                   "ProjectData",
                   "CrossLink",
                   "Selection",
                   "MelvarObject",
                   "AveragingStrip"},
                  1);
    m.from_import("core", {"File", "_post_on_addon_endpoint"}, 3);
    // MelvarParsingError has to stay in this list: the output parser looks it up by name in the
    // module's globals each time it raises.
    m.from_import("errors",
                  {"ExecutionError", "LicenseError", "InternalError", "MelvarParsingError"}, 3);

    // Kept objects are reached through the state instead of a module global. The parser needs
    // this: it fetches Element and ParseError at call time, long after the name ET has been
    // unbound.
    ModuleState& state = m.state();
    state.keep(Kept::Base64, m.import_hidden("base64"));
    state.keep(Kept::Gzip, m.import_hidden("gzip"));
    state.keep(Kept::BytesIO, m.import_name("io", "BytesIO"));
    state.keep(Kept::ElementTree, m.import_hidden("xml.etree.ElementTree"));

    // Reads two slots, so the state must be filled first. It must also come before the bind calls
    // and stay a named local: its destructor, at the closing brace, is what removes the names once
    // the last class is made.
    AnnotationNames names(m, state.object(Kept::BytesIO), state.object(Kept::ElementTree));
    bind_analysis(m);
    bind_model(m);
    bind_output_parser(m);
}

const ModuleSpec definition{"tarnel.external.melvar.melvar", body, text_style};

} // namespace

} // namespace tarnel::melvar_model

// Stands outside the namespaces and so names the definition in full; the unnamed namespace around
// it does not hinder that within one translation unit.
TARNEL_MODULE(melvar, tarnel::melvar_model::definition)
