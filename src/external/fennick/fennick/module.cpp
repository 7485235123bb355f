// tarnel.external.fennick.fennick: the fennick model builders, the worker analysis and the result
// readers. Its namespace, in binding order: the imports, then the module's own classes.
#include "fennick.h"

namespace tarnel::fennick {

namespace {

// Runs the imports and class bindings as plain statements, so their order here is the order of the
// names in the module namespace. Objects handed to state.keep stay reachable for native functions
// without a lookup by name; section_results, for one, fetches the element tree module that way.
void body(Module& m) {
    ModuleState& state = m.state();
    m.import("base64");
    state.keep(Kept::Gzip, m.import("gzip"));
    state.keep(Kept::Json, m.import("json"));
    m.import("math");
    // Both forms are needed by the readers: parse_whole looks up the global ET by name, while
    // section_results takes the object kept in the state.
    state.keep(Kept::ElementTree, m.import("xml.etree.ElementTree", "ET"));
    m.from_import("abc", {"ABC", "abstractmethod"});
    m.from_import("enum", {"Enum"});
    state.keep(Kept::Enum, m.import_name("enum", "Enum"));
    m.from_import("io", {"BytesIO", "StringIO"});
    m.from_import("typing", {"List", "Tuple", "Dict", "Any", "Optional", "Union", "Sequence",
                             "BinaryIO", "Iterator"});
    m.from_import("objects",
                  {"_OpenObject",
                   "_ReferenceElement",
                   "CheckMember",
                   "CheckMember1D",
                   "MatReinforcement",
                   "MatConcrete",
                   "MatConcreteEc2",
                   "MatReinforcementEc2",
                   "CrossSection",
                   "CrossSectionParameter",
                   "ReinforcedCrossSection",
                   "ReinforcedBar",
                   "Stirrup",
                   "CheckSection",
                   "StandardCheckSection",
                   "ConcreteMemberDataEc2",
                   "ExposureClassesDataEc2",
                   "ThermalState",
                   "BarSurface",
                   "ReinfClass",
                   "ReinfType",
                   "ReinfDiagramType",
                   "ReinfFabrication",
                   "ConcDiagramType",
                   "ConcAggregateType",
                   "ConcCementClass",
                   "ConcDependentParams",
                   "CrossSectionType",
                   "CheckSectionExtreme",
                   "LoadingSLS",
                   "LoadingULS",
                   "MemberType",
                   "TwoWaySlabType",
                   "CalculationSetup",
                   "ConcreteMaterial",
                   "ReinforcementMaterial",
                   "_MATERIAL_NAMES",
                   "_MATERIAL_PROPERTIES",
                   "CodeSettings",
                   "ProjectData",
                   "FatigueLoading",
                   "CrossSectionComponent"},
                  1);
    m.from_import("ostrel", {"ExternalProgram", "_JobContent"}, 2);
    // ParsingError has to be a global of this module, because not_available and parse_whole look
    // it up by that name when they raise.
    m.from_import("errors", {"ExecutionError", "ParsingError", "InternalError"}, 3);
    m.from_import("core", {"_post_on_addon_endpoint", "File"}, 3);

    // The serialisers of the objects module's classes, which the fast route of _serialize
    // recognises by identity.
    nb::object objects = m.import_hidden("tarnel.external.fennick.objects");
    // Holds the function objects themselves, so a class that overrides _serialize is told apart by
    // the identity of its function and not by a name.
    nb::set own;
    // PyModule_GetDict gives a borrowed reference, hence the borrow, which adds one for as long as
    // the loop below walks the dict.
    nb::object names = nb::borrow(PyModule_GetDict(objects.ptr()));
    PyObject *key, *value;
    Py_ssize_t pos = 0;
    // Only the module's own classes matter; a static built-in type it imports (typing.Union is
    // one from 3.14 on) keeps its dict per interpreter, with tp_dict left null.
    while (PyDict_Next(names.ptr(), &pos, &key, &value))
        if (PyType_Check(value) &&
            PyType_HasFeature(reinterpret_cast<PyTypeObject*>(value), Py_TPFLAGS_HEAPTYPE))
            if (PyObject* f = PyDict_GetItemString(reinterpret_cast<PyTypeObject*>(value)->tp_dict,
                                                   "_serialize"))
                own.add(nb::handle(f));
    // Kept after the walk, when the set is complete. A class that merely inherits _serialize adds
    // nothing itself, since the lookup above is in its own tp_dict.
    state.keep(Kept::OwnSerializers, own);

    // The four groups of classes follow the imports, so an import of the same name would be
    // replaced by the class and not the other way round.
    bind_analysis(m);
    bind_model(m);
    bind_design(m);
    bind_readers(m);
}

// Joins the dotted module name to the body that fills it; TARNEL_MODULE below takes this object,
// which is why it sits at namespace scope.
const ModuleSpec definition{"tarnel.external.fennick.fennick", body, types_style};

} // namespace

} // namespace tarnel::fennick

TARNEL_MODULE(fennick, tarnel::fennick::definition)
