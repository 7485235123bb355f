// The cross sections and the reinforced cross sections.
#include "bar_params.h"
#include "objects.h"

namespace tarnel::fennick_objects {

namespace {

// Each reference to another element in this document's constructors is annotated through here, so
// that they share one annotation, `_ReferenceElement`. The public create methods name the concrete
// class instead, such as `MatConcrete` or `MatReinforcement`. The function is constexpr because
// the tables below are built from its result at compile time; `name` has to be a string literal,
// as the tables keep pointing to it.
constexpr Param link_param(const char* name) {
    return arg(name, Ann::expr("_ReferenceElement"));
}

// Cross sections --------------------------------------------------------------------------------

constexpr Step id_name_call{
    .kind = Step::Kind::Base,
    .base_arguments = {{nullptr, value_of("id_")}, {nullptr, value_of("name")}}};

// `_OpenElementId` is given only the id, so the name has to be stored here. Subclasses that start
// with `id_name_call` get both fields from this constructor and must not store the name again. The
// class is marked abstract, which goes with the `ABC` among its bases.
constexpr Constructor cross_section_init{
    .params = {self_(), id_param, name_param},
    .steps = {id_call, store("_name", value_of("name"))},
    .abstract = true,
};
// With `BaseFirst` the entries of the base class come before the class's own keys. The frames
// stack up along the inheritance: a `CrossSectionParameter` writes the entries of
// `_OpenElementId`, then `name`, then `cross_section_type`, `material` and `parameters`. Moving a
// key to another level therefore changes the order of the output.
constexpr Serializer cross_section_wire{.frame = Serializer::Frame::BaseFirst,
                                        .keys = {{"name", "_name"}}};
constexpr RecordTable cross_section{
    .name = "CrossSection",
    .bases = {"_OpenElementId", "ABC"},
    .doc = " Abstract base class of all cross-sections. ",
    .init = &cross_section_init,
    .members = {serializer("_serialize", cross_section_wire)},
};

// The trailing `**parameters` collects the keyword arguments that match no named parameter, and
// they are stored together as one dict. For example, `h=0.5, b=0.3` ends up as `{'h': 0.5, 'b':
// 0.3}` in `_parameters`. The names are not checked in this table, and a parameter can't be called
// `id_`, `name`, `cross_section_type` or `material`, since those bind to the arguments before it.
constexpr Constructor parameter_init{
    .params = {self_(), id_param, name_param,
               arg("cross_section_type", Ann::expr("CrossSectionType")), link_param("material"),
               starstar("parameters")},
    .steps = {id_name_call, store("_cross_section_type", value_of("cross_section_type")),
              store("_material", value_of("material")),
              store("_parameters", value_of("parameters"))},
    .doc = FENNICK_CREATE_DOC("create_cross_section_parameter"),
};
// `parameters` is written as a single nested entry and is not spread over the section's own keys,
// so a parameter name can't collide with `name` or `material` in the output.
constexpr Serializer parameter_wire{.frame = Serializer::Frame::BaseFirst,
                                    .keys = {{"cross_section_type", "_cross_section_type"},
                                             {"material", "_material"},
                                             {"parameters", "_parameters"}}};
constexpr RecordTable parameter{
    .name = "CrossSectionParameter",
    .bases = {"CrossSection"},
    .init = &parameter_init,
    .members = {serializer("_serialize", parameter_wire)},
};

// A component section starts with no components: the constructor takes no such argument, and
// `create_component` is the way to add them. `new_list()` is a step that runs per construction, so
// two sections never share one list.
constexpr Constructor component_section_init{
    .params = {self_(), id_param, name_param},
    .steps = {id_name_call, store("_components", new_list())},
    .doc = FENNICK_CREATE_DOC("create_cross_section_component"),
};
// Unlike the bars and stirrups of a reinforced section, `components` has no condition, so a
// section without components still writes the key with its empty list.
constexpr Serializer component_section_wire{.frame = Serializer::Frame::BaseFirst,
                                            .keys = {{"components", "_components"}}};
constexpr RecordTable component_section{
    .name = "CrossSectionComponent",
    .bases = {"CrossSection"},
    .init = &component_section_init,
    .members = {{.kind = Member::Kind::Method,
                 .name = "create_component",
                 .impl = create_component,
                 .params = {self_(), arg("outline", Ann::expr("Sequence[Tuple[float, float]]")),
                            arg("material", Ann::expr("MatConcrete")),
                            kwonly("openings", Ann::expr("Sequence[Sequence[Tuple[float, float]]]"))
                                .def_none()},
                 .ret = Ann::returns_none(),
                 .doc = "\n        Create a component of the cross section.\n\n"
                        "        :param outline: vertices (y, z) of the outline of the component; "
                        "a minimum of 3 is required, the outline is closed automatically\n"
                        "        :param material: material created by "
                        ":meth:`~.fennick.OpenModel.create_matconcrete_ec2`\n"
                        "        :param openings: one or more openings, each defined by "
                        "vertices (y, z); a minimum of 3 per opening, each closed "
                        "automatically\n        "},
                serializer("_serialize", component_section_wire)},
};

// The vertex check runs after the id is set and before the three stores, so an outline it refuses
// leaves no half-filled `_material`, `_outline` or `_openings`. `openings` has no default here;
// the caller has to pass None explicitly, whereas `create_component` lets its user leave it out.
// The base call passes only the id because `_CssComponent` derives from `_OpenElementId` directly
// and has no name.
constexpr Constructor component_init{
    .params = {self_(), id_param, link_param("material"),
               arg("outline", Ann::expr("Sequence[Tuple[float, float]]")),
               arg("openings", Ann::expr("Optional[Sequence[Sequence[Tuple[float, float]]]]"))},
    .steps = {id_call, hook(css_component_counts), store("_material", value_of("material")),
              store("_outline", value_of("outline")), store("_openings", value_of("openings"))},
};
// `openings` carries no condition and is not wrapped in `optional`, so the key belongs to the
// output even when the stored value is None. Changing that would alter what a component without
// openings writes.
constexpr Serializer component_wire{
    .frame = Serializer::Frame::BaseFirst,
    .keys = {{"material", "_material"}, {"outline", "_outline"}, {"openings", "_openings"}}};
constexpr RecordTable component{
    .name = "_CssComponent",
    .bases = {"_OpenElementId"},
    .init = &component_init,
    .members = {serializer("_serialize", component_wire)},
};

// Reinforced cross sections ---------------------------------------------------------------------

constexpr Constructor bar_init{
    .params = {self_(), arg("coordinates", Ann::expr("Tuple[float, float]")),
               arg("diameter", Ann::float_()), link_param("material")},
    .steps = {base_call, store("_coordinates", value_of("coordinates")),
              store("_diameter", value_of("diameter")), store("_material", value_of("material"))},
    .doc = "\n        Do not use this __init__ directly, but create the object by "
           ":meth:`ReinforcedCrossSection.create_bar`\n        ",
};
// No frame is set, and the bar's base constructor is called without an id: a bar is written as
// these three keys inside its section, not as an element that others can refer to by id.
constexpr Serializer bar_wire{.keys = {{"coordinates", "_coordinates"},
                                       {"diameter", "_diameter"},
                                       {"material", "_material"}}};
// The docstrings of the bar's properties.
constexpr const char* bar_coordinates_doc =
    "\n        Position (y, z) of the centre of the bar [m], as given.\n        ";
constexpr const char* bar_diameter_doc = "\n        Diameter of the bar [m].\n        ";
constexpr const char* bar_material_doc =
    "\n        Id of the reinforcement material of the bar.\n        ";
// The properties give a read view of the underscored fields. `material_id` follows the path
// `_material.id` at each access, so it reads the id from the stored reference itself and no second
// copy has to be kept in step. The serializer uses the fields, not the properties.
constexpr RecordTable bar{
    .name = "ReinforcedBar",
    .bases = {"_OpenObject"},
    .init = &bar_init,
    .members = {stored_property("coordinates", "_coordinates", Ann::expr("Tuple[float, float]"),
                                bar_coordinates_doc),
                stored_property("diameter", "_diameter", Ann::float_(), bar_diameter_doc),
                path_property("material_id", "_material.id", Ann::int_(), bar_material_doc),
                serializer("_serialize", bar_wire)},
};

// The stirrup's parameters after `points`, in the constructor and in create_stirrup.
#define FENNICK_STIRRUP_PARAMS(material_annotation)                                                \
    arg("diameter", Ann::float_()), arg("material", Ann::expr(material_annotation)),               \
        arg("distance", Ann::float_()), arg("shear_check", Ann::bool_()).def_none(),               \
        arg("torsion_check", Ann::bool_()).def_none(),                                             \
        arg("mandrel_diameter_factor", Ann::float_()).def_none(),                                  \
        arg("anchorage_length", Ann::float_()).def_none()

// `points` goes through `ListCopyOrNew`, so the stirrup holds its own list and later changes to
// the caller's list don't reach it; the points inside are still the same objects. The start point
// is checked before anything is stored. `diameter` and `distance` are stored without an underscore
// and are thus plain attributes, which is why the table below has no property for them. The four
// optional values are stored as given, None included, because the serializer needs to tell None
// from False or 0.
constexpr Constructor stirrup_init{
    .params = {self_(), arg("points"), FENNICK_STIRRUP_PARAMS("_ReferenceElement")},
    .steps = {base_call, hook(stirrup_start_point),
              store("_points", value_of("points"), Transform::ListCopyOrNew),
              store("diameter", value_of("diameter")), store("_material", value_of("material")),
              store("distance", value_of("distance")),
              store("_shear_check", value_of("shear_check")),
              store("_torsion_check", value_of("torsion_check")),
              store("_mandrel_diameter_factor", value_of("mandrel_diameter_factor")),
              store("_anchorage_length", value_of("anchorage_length"))},
    .doc = "\n        Do not use this __init__ directly, but create the object by "
           ":meth:`ReinforcedCrossSection.create_stirrup`\n        ",
};
// The last four keys are left out when the value is None but written for False and 0. With
// `shear_check=False` and `torsion_check=None`, the output holds `shear_check: False` and no
// `torsion_check`. The defaults that the properties show are not written.
constexpr Serializer stirrup_wire{
    .keys = {{"points", "_points"},
             {"diameter", "diameter"},
             {"material", "_material"},
             {"distance", "distance"},
             optional("shear_check", "_shear_check"),
             optional("torsion_check", "_torsion_check"),
             optional("mandrel_diameter_factor", "_mandrel_diameter_factor"),
             optional("anchorage_length", "_anchorage_length")}};
// The docstrings of the stirrup's properties.
constexpr const char* stirrup_points_doc =
    "\n        Points of the stirrup [m], as a new list: the start point (y, z), then per segment "
    "its end point (y, z), or for an arc the pair ((y_end, z_end), (y_on_arc, z_on_arc)).\n"
    "        ";
constexpr const char* stirrup_material_doc =
    "\n        Id of the reinforcement material of the stirrup.\n        ";
constexpr const char* stirrup_shear_doc = "\n        Whether the stirrup is taken into account in "
                                          "the shear check (False when not given).\n        ";
constexpr const char* stirrup_torsion_doc =
    "\n        Whether the stirrup is taken into account "
    "in the torsion check (False when not given).\n        ";
constexpr const char* stirrup_mandrel_doc =
    "\n        Inner diameter of the mandrel as a multiple of the stirrup diameter [-] (1.0 when "
    "not given or 0).\n        ";
constexpr const char* stirrup_anchorage_doc =
    "\n        Anchorage length [m] (0.0 when not given or 0).\n        ";
// The `or_property` entries replace any falsy value by the default, while the serializer tests for
// None only, so the two can differ. With `mandrel_diameter_factor=0` the property reads 1.0 and
// the output holds 0; with None the property also reads 1.0 and the key is absent. The defaults
// are given as Python source text, hence `"False"` and `"1.0"` in quotes.
constexpr RecordTable stirrup{
    .name = "Stirrup",
    .bases = {"_OpenObject"},
    .init = &stirrup_init,
    .members = {list_property("points", "_points", Ann::builtin("list"), stirrup_points_doc),
                path_property("material_id", "_material.id", Ann::int_(), stirrup_material_doc),
                or_property("shear_check", "_shear_check", "False", Ann::bool_(),
                            stirrup_shear_doc),
                or_property("torsion_check", "_torsion_check", "False", Ann::bool_(),
                            stirrup_torsion_doc),
                or_property("mandrel_diameter_factor", "_mandrel_diameter_factor", "1.0",
                            Ann::float_(), stirrup_mandrel_doc),
                or_property("anchorage_length", "_anchorage_length", "0.0", Ann::float_(),
                            stirrup_anchorage_doc),
                serializer("_serialize", stirrup_wire)},
};

// This class derives from `_OpenElementId` and not from `CrossSection`, so it passes only the id
// on and stores `_name` itself. The bars and stirrups are copied, or start as new lists when None
// is given, so that adding to the section doesn't change a list of the caller. The copy is
// shallow: the `ReinforcedBar` and `Stirrup` objects remain shared.
constexpr Constructor reinforced_init{
    .params = {self_(), id_param, name_param, link_param("cross_section"),
               arg("bars", Ann::expr("List[ReinforcedBar]")).def_none(),
               arg("stirrups", Ann::expr("List[Stirrup]")).def_none()},
    .steps = {id_call, store("_name", value_of("name")),
              store("_cross_section", value_of("cross_section")),
              store("_bars", value_of("bars"), Transform::ListCopyOrNew),
              store("_stirrups", value_of("stirrups"), Transform::ListCopyOrNew)},
    .doc = FENNICK_CREATE_DOC("create_reinforced_cross_section"),
};
// `name` is listed here because no `CrossSection` frame supplies it. `Truthy` drops `bars` and
// `stirrups` when their list is empty: a section with two bars and no stirrup writes `bars` and
// has no `stirrups` key.
constexpr Serializer reinforced_wire{
    .frame = Serializer::Frame::BaseFirst,
    .keys = {{"name", "_name"},
             {"cross_section", "_cross_section"},
             {"bars", "_bars", Wire::AsStored, Container::None, When::Truthy},
             {"stirrups", "_stirrups", Wire::AsStored, Container::None, When::Truthy}}};
// The docstrings of the reinforced section's properties.
constexpr const char* bars_doc =
    "\n        The bars of the section in order of creation, as a new list.\n        ";
constexpr const char* stirrups_doc =
    "\n        The stirrups of the section in order of creation, as a new list.\n        ";
// `bars` and `stirrups` hand out new lists, so appending to what they return leaves the section
// unchanged; additions have to go through the create methods. The stirrup parameters come from the
// same macro as the constructor's, which keeps names, order and defaults equal in both places,
// with only the annotation of the material differing.
constexpr RecordTable reinforced{
    .name = "ReinforcedCrossSection",
    .bases = {"_OpenElementId"},
    .init = &reinforced_init,
    .members = {list_property("bars", "_bars", Ann::expr("List[ReinforcedBar]"), bars_doc),
                list_property("stirrups", "_stirrups", Ann::expr("List[Stirrup]"), stirrups_doc),
                {.kind = Member::Kind::Method,
                 .name = "create_bar",
                 .impl = create_bar,
                 .params = create_bar_params,
                 .ret = Ann::returns_none(),
                 .doc = "\n        Add a single reinforcement bar to the cross section.\n\n"
                        "        :param coordinates: position (y, z) of the bar [m]\n"
                        "        :param diameter: diameter of the bar [m]\n"
                        "        :param material: reinforcement material created by "
                        ":meth:`~.fennick.OpenModel.create_matreinforcement_ec2`\n        "},
                {.kind = Member::Kind::Method,
                 .name = "create_bar_layer",
                 .impl = create_bar_layer,
                 .params = create_bar_layer_params,
                 .ret = Ann::returns_none(),
                 .doc = "\n        Add a layer of evenly spaced reinforcement bars on a line.\n\n"
                        "        :param origin: position (y, z) of the first bar of the layer [m]\n"
                        "        :param diameter: diameter of the bars [m]\n"
                        "        :param material: reinforcement material created by "
                        ":meth:`~.fennick.OpenModel.create_matreinforcement_ec2`\n"
                        "        :param number_of_bars: number of bars (minimum 2)\n"
                        "        :param delta_y: distance between the first and the last bar in "
                        "y-direction [m]\n"
                        "        :param delta_z: distance between the first and the last bar in "
                        "z-direction [m]\n        "},
                {.kind = Member::Kind::Method,
                 .name = "create_stirrup",
                 .impl = create_stirrup,
                 .params = {self_(), arg("points"), FENNICK_STIRRUP_PARAMS("MatReinforcement")},
                 .ret = Ann::returns_none(),
                 .doc =
                     "\n        Add a stirrup to the cross section.\n\n"
                     "        :param points: points (y, z) of the stirrup [m], joined by straight "
                     "segments; an arc segment is given as ((y_end, z_end), (y_on_arc, "
                     "z_on_arc))\n"
                     "        :param diameter: diameter of the stirrup [m]\n"
                     "        :param material: reinforcement material created by "
                     ":meth:`~.fennick.OpenModel.create_matreinforcement_ec2`\n"
                     "        :param distance: longitudinal distance between stirrups [m]\n"
                     "        :param shear_check: take the stirrup into account in the shear check "
                     "(default: False)\n"
                     "        :param torsion_check: take the stirrup into account in the torsion "
                     "check (default: False)\n"
                     "        :param mandrel_diameter_factor: inner diameter of the mandrel as a "
                     "multiple of the stirrup diameter (default: 1.0)\n"
                     "        :param anchorage_length: anchorage length [m] (default: 0.0)\n"
                     "        "},
                serializer("_serialize", reinforced_wire)},
};

} // namespace

// Makes the Python classes from the tables above, after `bind_bases` has supplied `_OpenElementId`
// and `_OpenObject`.
void bind_sections(Module& m) {
    // The enumeration is bound ahead of the classes, as the annotation of `CrossSectionParameter`
    // names it.
    bind_cross_section_type(m);
    // The order matters: a class can be created only when its bases exist, so `cross_section` has
    // to precede `parameter` and `component_section`. A new table must be added to this list,
    // after its base, or its class is never made.
    for (const RecordTable* t :
         {&cross_section, &parameter, &component_section, &component, &bar, &stirrup, &reinforced})
        make_record(m, *t);
}

} // namespace tarnel::fennick_objects
