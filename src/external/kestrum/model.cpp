// Model: the fourteen interfaces, wired once, and the model dictionary of their lists.
#include "kestrum.h"

namespace tarnel::kestrum {

namespace {

// cls(), the class looked up when the constructor runs.
template <Name& cls> nb::object make_interface(Call& c) {
    // The class name is a template argument, so each instantiation is a plain function taking only
    // the Call, which is the form the steps of model_init hand to computed(). It suits an
    // interface whose class is called with no arguments; one that needs other parts of the model
    // gets a function of its own, as the two below.
    return call(c.global(cls));
}
// Passes the model's own _lines object to the node supports, so both work on the same line
// interface. It is read from self, so the step that stores _lines has to run before the step that
// calls this.
nb::object make_node_supports(Call& c) {
    return call(c.global(names::NodeSupportInterface), {getattr(c.self(), names::_lines)});
}
// The result interface is built from four interfaces that the model already holds, not from fresh
// ones. All four must be stored on self by then, which is why model_init runs this step last.
nb::object make_results(Call& c) {
    nb::handle self = c.self();
    // The arguments are positional: nodes, node supports, lines, sections. A change of order here
    // has to go together with the constructor of ResultInterface.
    return call(c.global(names::ResultInterface),
                {getattr(self, names::_nodes), getattr(self, names::_node_supports),
                 getattr(self, names::_lines), getattr(self, names::_sections)});
}

// The linear analysis is asked for once: recorded while the calculation list holds no call, so
// that every serialisation of a model describes the same model.
nb::object linear_analysis_once(Call& c) {
    // _calculations has no public property on Model, so it is reached by its stored name.
    nb::object calculations = getattr(c.self(), names::_calculations);
    // An empty _functions is false, so the request is made then; with one call or more in it,
    // whatever that call is, nothing is added. Only _functions is tested: entries in _properties
    // do not count. Without the test, serialising a model twice would ask for the analysis twice.
    if (!truth(getattr(getattr(calculations, names::instructions), names::_functions)))
        call_method(calculations, names::create_linear_analysis);
    // An empty object: the hook works only through its effect on the calculation list and has no
    // value to hand back.
    return {};
}

// The model dictionary: each interface's _serialize(), called through the interface.
#define KESTRUM_MODEL_KEY(text, attribute)                                                         \
    {.key = text, .source = attribute, .wire = Wire::Nested, .name = "_serialize"}
// Twelve of the fourteen interfaces are written; _sections and _results have no key here. The key
// texts are the spelling of the output and do not always follow the attribute, as with
// _node_supports under "NodesSupports" and _calculations under "Calculation". The hook belongs
// before the keys because the last of them serialises _calculations: run afterwards, it would
// leave the analysis out of the first dictionary.
constexpr Serializer model_wire{
    .keys = {KESTRUM_MODEL_KEY("References", "_references"),
             KESTRUM_MODEL_KEY("Materials", "_materials"), KESTRUM_MODEL_KEY("Nodes", "_nodes"),
             KESTRUM_MODEL_KEY("CrossSections", "_cross_sections"),
             KESTRUM_MODEL_KEY("Lines", "_lines"), KESTRUM_MODEL_KEY("Domains", "_domains"),
             KESTRUM_MODEL_KEY("NodesSupports", "_node_supports"),
             KESTRUM_MODEL_KEY("LineSupports", "_line_supports"),
             KESTRUM_MODEL_KEY("LoadCases", "_load_cases"), KESTRUM_MODEL_KEY("Loads", "_loads"),
             KESTRUM_MODEL_KEY("LoadCombinations", "_load_combinations"),
             KESTRUM_MODEL_KEY("Calculation", "_calculations")},
    .before = linear_analysis_once};

// Takes nothing but self, and gives each model its own set of interfaces. The order of the steps
// matters in two places: _node_supports needs _lines, and _results needs _nodes, _node_supports,
// _lines and _sections. A new interface that is passed to another must be stored above it.
constexpr Constructor model_init{
    .params = {self_()},
    .steps = {store("_references", computed(make_interface<names::ReferenceInterface>)),
              store("_materials", computed(make_interface<names::MaterialInterface>)),
              store("_nodes", computed(make_interface<names::NodeInterface>)),
              store("_cross_sections", computed(make_interface<names::CrossSectionInterface>)),
              store("_lines", computed(make_interface<names::LineInterface>)),
              store("_domains", computed(make_interface<names::DomainInterface>)),
              store("_node_supports", computed(make_node_supports)),
              store("_line_supports", computed(make_interface<names::LineSupportInterface>)),
              store("_load_cases", computed(make_interface<names::LoadCaseInterface>)),
              store("_loads", computed(make_interface<names::LoadInterface>)),
              store("_load_combinations",
                    computed(make_interface<names::LoadCombinationInterface>)),
              store("_calculations", computed(make_interface<names::CalculationInterface>)),
              store("_sections", computed(make_interface<names::SectionInterface>)),
              store("_results", computed(make_results))},
    .ret = Ann::returns_none(),
    .doc = "\n        Model which can be used to construct a kestrum model, which can be used as "
           "input of\n        :class:`KestrumAnalysis`.\n\n"
           "        Objects are created and modified through the methods of their interface, "
           "reached through the\n        properties of the model. Every interface can be turned "
           "into a list, indexed, sliced, iterated,\n        measured with len() and tested with "
           "'in':\n\n"
           "        .. code-block:: python\n\n"
           "            nodes = list(model.nodes)  # list of all nodes\n"
           "            node = model.nodes[1]  # the second node\n"
           "            nodes = model.nodes[1:3]  # the second and third node\n"
           "            for node in model.nodes:\n"
           "                node.id\n"
           "            len(model.nodes)  # number of nodes\n"
           "            node in model.nodes  # True\n\n"
           "        Example:\n\n"
           "        .. code-block:: python\n\n"
           "            model = Model()\n"
           "            material = model.materials.add_from_catalog('C12/15', "
           "Material.DesignCode.EURO_CODE)\n"
           "            cross_section = model.cross_sections.create_rectangular(0.01, 0.01)\n"
           "            node_1 = model.nodes.create(0, 0, 0)\n"
           "            node_2 = model.nodes.create(1, 0, 0)\n"
           "            line = model.lines.create(node_1, node_2)\n"
           "            beam = line.define_as_beam(material, cross_section)\n"
           "            model.node_supports.create_relative_to_member(\n"
           "                node_1, stiffness_x=1e10, stiffness_y=1e10, stiffness_z=1e10,\n"
           "                stiffness_xx=1e10, stiffness_yy=1e10, stiffness_zz=1e10)\n"
           "            load_case = model.load_cases.create()\n"
           "            model.loads.create_beam_self_weight(load_case, beam)\n"
           "            model.results.nodal_displacements([node_2])\n        "};

// Thirteen of the stored interfaces get a property; _calculations is the one left without. The
// underscored names must match those stored by model_init, and the same spellings recur in
// model_wire and in the names constants, so renaming an attribute means changing all of them
// together.
constexpr RecordTable model{
    .name = "Model",
    .init = &model_init,
    .members =
        {stored_property("references", "_references", Ann::expr("ReferenceInterface"),
                         "Interface for creating reference points, vectors, axes, planes and "
                         "angles."),
         stored_property("materials", "_materials", Ann::expr("MaterialInterface"),
                         "Interface for creating materials."),
         stored_property("nodes", "_nodes", Ann::expr("NodeInterface"),
                         "Interface for creating nodes."),
         stored_property("cross_sections", "_cross_sections", Ann::expr("CrossSectionInterface"),
                         "Interface for creating cross-sections."),
         stored_property("lines", "_lines", Ann::expr("LineInterface"),
                         "Interface for creating lines, beams, etc."),
         stored_property("domains", "_domains", Ann::expr("DomainInterface"),
                         "Interface for creating domains."),
         stored_property("node_supports", "_node_supports", Ann::expr("NodeSupportInterface"),
                         "Interface for creating node supports."),
         stored_property("line_supports", "_line_supports", Ann::expr("LineSupportInterface"),
                         "Interface for creating line supports."),
         stored_property("load_cases", "_load_cases", Ann::expr("LoadCaseInterface"),
                         "Interface for creating load cases."),
         stored_property("loads", "_loads", Ann::expr("LoadInterface"),
                         "Interface for creating loads."),
         stored_property("load_combinations", "_load_combinations",
                         Ann::expr("LoadCombinationInterface"),
                         "Interface for creating load combinations."),
         stored_property("sections", "_sections", Ann::expr("SectionInterface"),
                         "Interface for creating sections, on which results can be obtained."),
         stored_property("results", "_results", Ann::expr("ResultInterface"),
                         "Interface for requesting results from the worker (only requested "
                         "results will be returned)."),
         serializer("_serialize", model_wire)},
};

} // namespace

// Runs last in the module body, after bind_interfaces, whose classes the property annotations
// name. The constructor looks those classes up for itself on each run.
void bind_model(Module& m) {
    make_record(m, model);
}

} // namespace tarnel::kestrum
