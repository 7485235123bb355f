// The settlement model base and the one-dimensional model: the calculation settings, the
// registries of materials, verticals and loads, the calculation times, the drain validation, the
// model document and the input file made by the template service.
#include "binding/record.h"
#include "sedrona.h"

#include <array>
#include <string_view>

namespace tarnel::sedrona {

using namespace tarnel::binding::record;

namespace {

// Inclusive at both ends, using Python's own comparison, so ints and floats mix freely: 100000
// lies within 0 and 100000, 100001 does not. A NaN fails both comparisons and so counts as
// outside.
bool within(nb::handle v, nb::handle lo, nb::handle hi) {
    return compare(lo, v, Py_LE) && compare(v, hi, Py_LE);
}

// Stores through the object protocol, so a mapping type with its own item setter has it honoured.
// An existing key is overwritten without complaint, which is why the registries test for
// duplicates before they call this. A Python error, such as an unhashable key, leaves through
// checked_status.
void put(nb::handle mapping, nb::handle key, nb::handle value) {
    checked_status(PyObject_SetItem(mapping.ptr(), key.ptr(), value.ptr()));
}

// A None body: the abstract properties of the base.
nb::object nothing(Call&) {
    return nb::none();
}

// _Model construction ---------------------------------------------------------------------------

enum ModelArg : size_t {
    // Positions in model_init.params, counted with self as 0: calculation_model is 1,
    // natural_strain 4, vertical_drain 18. The computed steps read arguments by these numbers, so
    // inserting or moving a parameter in that list means renumbering here, otherwise a step
    // silently reads its neighbour.
    CalculationModelArg = 1,
    CreateDefaults = 3,
    NaturalStrain = 4,
    VerticalDrainArg = 18,
};

// NEN_BJERRUM: linear, ISOTACHE: natural, NEN_KOPPEJAN: as asked; another value: KeyError.
nb::object strain_of(Call& c) {
    nb::object members = c.global(names::CalculationModel);
    // The table is filled before the lookup, so the argument is compared by hash and equality with
    // the enum members. The caller's natural_strain matters only for the third entry: NEN_BJERRUM
    // with natural_strain=True still stores False, and ISOTACHE with natural_strain=False stores
    // True.
    nb::object mapping = checked(PyDict_New());
    put(mapping, getattr(members, names::NEN_BJERRUM), Py_False);
    put(mapping, getattr(members, names::ISOTACHE), Py_True);
    put(mapping, getattr(members, names::NEN_KOPPEJAN), c[NaturalStrain]);
    return get_item(mapping, c[CalculationModelArg]);
}

// Two conditions in one check, with a single message for both. Parameter 0 of the row is
// profile_time and parameter 1 is end_of_settlement_calculation. With an end of 10000, a time of
// 10000 passes and 10001 is refused, although it is below 100000. As the time must be at least 0,
// a negative end is refused here too.
void profile_time_range(Call& c, const CheckRow& row) {
    nb::handle t = row.param(c, 0);
    if (!within(t, nb::int_(0), nb::int_(100000)) || !compare(t, row.param(c, 1), Py_LE))
        refuse_with(c, row, nb::none());
}

// Reduces the argument to a plain bool, so the stored flag is True or False and not the drain
// itself. It applies the same truth test as drain_or_default, which keeps the flag and the stored
// drain in step.
nb::object has_drains(Call& c) {
    return nb::bool_(truth(c[VerticalDrainArg]));
}

// The model holds a drain even when none was asked for, because model_serialize calls _serialize
// on it whatever the flag says. The default is read through self, so a subclass can supply its
// own; it is one object shared by the models that fall back on it, so changing it in place would
// show in each of them.
nb::object drain_or_default(Call& c) {
    nb::handle given = c[VerticalDrainArg];
    return truth(given) ? nb::borrow(given) : getattr(c.self(), names::DEFAULT_VERTICAL_DRAIN);
}

// Runs once for each construction, so every model gets its own registry. The class is looked up
// among the module's globals at the time of the call.
nb::object new_ordered_dict(Call& c) {
    return call(c.global(names::OrderedDict));
}

// The default materials, in their order, through the model's own create_material.
nb::object defaults_when_asked(Call& c) {
    // The hook returns None on both paths; its effect is what it adds to the model's materials.
    if (!truth(c[CreateDefaults]))
        return nb::none();
    // Each row is a name with a triple of dry weight, wet weight and colour. 'Peat': (12.0, 12.0,
    // colour) becomes create_material('Peat', 12.0, 12.0, color=colour), which leaves the
    // remaining soil parameters at their defaults. The calls go through self, so an override in a
    // subclass sees them while the object is still being built.
    nb::handle self = c.self();
    nb::object rows = call_method(getattr(self, names::DEFAULT_MATERIALS), names::items);
    // next_item gives an invalid object at the end, which stops the loop. The iterator and the
    // current row are both owned by the loop, so the row stays alive while its parts are unpacked.
    for (nb::object it = iterate(rows), row = next_item(it); row.is_valid(); row = next_item(it)) {
        nb::object entry[2], values[3];
        unpack(row, entry, 2);
        unpack(entry[1], values, 3);
        call_kw(getattr(self, names::create_material), {entry[0], values[0], values[1]},
                {{names::color, values[2]}});
    }
    return nb::none();
}

// The steps run in the order listed. The hook has to come last: create_material looks up
// _materials on the instance, so the empty dict must already be stored. The two checks stand
// before the store of the value they guard, and they read the arguments, so
// end_of_settlement_calculation can be compared with profile_time before it is stored itself. A
// refused check ends construction with ModelError.
constexpr Constructor model_init{
    .params = {self_(), arg("calculation_model", Ann::expr("CalculationModel")),
               arg("consolidation_model", Ann::expr("ConsolidationModel")),
               arg("create_default_materials", Ann::bool_()).def(true),
               kwonly("natural_strain", Ann::bool_()).def(false),
               kwonly("reliability_analysis", Ann::bool_()).def(false),
               kwonly("fit_for_settlement_plate", Ann::bool_()).def(false),
               kwonly("horizontal_displacements", Ann::bool_()).def(false),
               kwonly("limits", Ann::expr("Tuple[float, float]")).def_expr("(0.0, 100.0)"),
               kwonly("water_unit_weight", Ann::float_()).def(9.81),
               kwonly("verticals_discretization", Ann::int_()).def(100),
               kwonly("verticals_z_coordinate", Ann::float_()).def(0.0),
               kwonly("maintain_profile", Ann::bool_()).def(false),
               kwonly("profile_time", Ann::int_()).def(0),
               kwonly("profile_unit_weight_above_phreatic_level", Ann::float_()).def(10.0),
               kwonly("profile_unit_weight_below_phreatic_level", Ann::float_()).def(10.0),
               kwonly("end_of_settlement_calculation", Ann::int_()).def(10000),
               kwonly("stress_distribution_loads", Ann::bool_()).def(false),
               kwonly("vertical_drain", Ann::expr("VerticalDrain")).def_none()},
    .steps = {store("_calculation_model", value_of("calculation_model")),
              store("_consolidation_model", value_of("consolidation_model")),
              store("_natural_strain", computed(strain_of)),
              store("_reliability_analysis", value_of("reliability_analysis")),
              store("_fit_for_settlement_plate", value_of("fit_for_settlement_plate")),
              store("_horizontal_displacements", value_of("horizontal_displacements")),
              store("_limits", value_of("limits")),
              store("_water_unit_weight", value_of("water_unit_weight")),
              {.kind = Step::Kind::Check,
               .check = in_range,
               .params = {"verticals_discretization"},
               .exception = "ModelError",
               .prefix = "verticals_discretization must be between 5 and 500",
               .constants = {"5", "500"}},
              store("_verticals_discretization", value_of("verticals_discretization")),
              store("_verticals_z_coordinate", value_of("verticals_z_coordinate")),
              store("_maintain_profile", value_of("maintain_profile")),
              {.kind = Step::Kind::Check,
               .check = profile_time_range,
               .params = {"profile_time", "end_of_settlement_calculation"},
               .exception = "ModelError",
               .prefix = "profile_time must be between 0 and 100000 and <= "
                         "end_of_settlement_calculation"},
              store("_profile_time", value_of("profile_time")),
              store("_profile_unit_weight_above_phreatic_level",
                    value_of("profile_unit_weight_above_phreatic_level")),
              store("_profile_unit_weight_below_phreatic_level",
                    value_of("profile_unit_weight_below_phreatic_level")),
              store("_end_of_settlement_calculation", value_of("end_of_settlement_calculation")),
              store("_stress_distribution_loads", value_of("stress_distribution_loads")),
              store("_has_vertical_drains", computed(has_drains)),
              store("_vertical_drain", computed(drain_or_default)),
              store("_materials", new_dict()),
              store("_verticals", new_list()),
              store("_non_uniform_loads", computed(new_ordered_dict)),
              store("_other_loads", new_dict()),
              store("_calculation_times", new_list()),
              hook(defaults_when_asked)},
    .abstract = true,
};

// Materials, loads and calculation times ---------------------------------------------------------

// The parameters of create_material, in declaration order (a list the table and the keyword
// names of _Material share).
#define MATERIAL_PARAMS                                                                            \
    self_(), arg("name", Ann::str()), arg("gam_dry", Ann::float_()),                               \
        arg("gam_wet", Ann::float_()), arg("color", Ann::expr("Color")).def_none(),                \
        kwonly("initial_void_ratio", Ann::float_()).def(0.0),                                      \
        kwonly("cohesion", Ann::float_()).def(0.0), kwonly("phi", Ann::float_()).def(0.0),         \
        kwonly("precon_isotache_type", Ann::int_()).def(0),                                        \
        kwonly("precon_koppejan_type", Ann::int_()).def(0),                                        \
        kwonly("use_equivalent_age", Ann::int_()).def(0),                                          \
        kwonly("equivalent_age", Ann::float_()).def(0.0), kwonly("pc", Ann::float_()).def(0.0),    \
        kwonly("ocr", Ann::float_()).def(1.0), kwonly("pop", Ann::float_()).def(0.0),              \
        kwonly("limit_stress", Ann::float_()).def(1.0), kwonly("drained", Ann::int_()).def(0),     \
        kwonly("ap_as_approximation_by_cp_cs", Ann::int_()).def(0),                                \
        kwonly("cv", Ann::float_()).def(10.0),                                                     \
        kwonly("permeability_ver", Ann::float_()).def(0.05),                                       \
        kwonly("permeability_hor_factor", Ann::float_()).def(1.0),                                 \
        kwonly("storage_type", Ann::int_()).def(0),                                                \
        kwonly("permeability_strain_modulus", Ann::float_()).def(1e15),                            \
        kwonly("use_prob_defaults", Ann::int_()).def(1),                                           \
        kwonly("std_gam_dry", Ann::float_()).def(0.0),                                             \
        kwonly("std_gam_wet", Ann::float_()).def(0.0), kwonly("std_cv", Ann::float_()).def(0.0),   \
        kwonly("std_pc", Ann::float_()).def(0.0),                                                  \
        kwonly("std_pri_comp_index", Ann::float_()).def(0.0),                                      \
        kwonly("std_sec_comp_index", Ann::float_()).def(0.0),                                      \
        kwonly("std_sec_comp_rate", Ann::float_()).def(0.0),                                       \
        kwonly("std_ocr", Ann::float_()).def(0.0),                                                 \
        kwonly("std_permeability_ver", Ann::float_()).def(0.0),                                    \
        kwonly("std_pop", Ann::float_()).def(0.0),                                                 \
        kwonly("std_permeability_hor_factor", Ann::float_()).def(0.0),                             \
        kwonly("std_initial_void_ratio", Ann::float_()).def(0.0),                                  \
        kwonly("std_permeability_strain_modulus", Ann::float_()).def(0.0),                         \
        kwonly("std_limit_stress", Ann::float_()).def(0.0),                                        \
        kwonly("std_cp", Ann::float_()).def(0.0), kwonly("std_cp1", Ann::float_()).def(0.0),       \
        kwonly("std_cs", Ann::float_()).def(0.0), kwonly("std_cs1", Ann::float_()).def(0.0),       \
        kwonly("std_ap", Ann::float_()).def(0.0), kwonly("std_asec", Ann::float_()).def(0.0),      \
        kwonly("std_car", Ann::float_()).def(0.0), kwonly("std_ca", Ann::float_()).def(0.0),       \
        kwonly("std_r_ratio", Ann::float_()).def(0.0),                                             \
        kwonly("std_c_ratio", Ann::float_()).def(0.0),                                             \
        kwonly("std_s_ratio", Ann::float_()).def(0.0),                                             \
        kwonly("std_cr_index", Ann::float_()).def(0.0),                                            \
        kwonly("std_cc_index", Ann::float_()).def(0.0),                                            \
        kwonly("std_csw_index", Ann::float_()).def(0.0),                                           \
        kwonly("dist_gam_dry", Ann::int_()).def(2), kwonly("dist_gam_wet", Ann::int_()).def(2),    \
        kwonly("dist_cv", Ann::int_()).def(2), kwonly("dist_pc", Ann::int_()).def(2),              \
        kwonly("dist_pri_comp_index", Ann::int_()).def(2),                                         \
        kwonly("dist_sec_comp_index", Ann::int_()).def(2),                                         \
        kwonly("dist_sec_comp_rate", Ann::int_()).def(2), kwonly("dist_ocr", Ann::int_()).def(2),  \
        kwonly("dist_permeability_ver", Ann::int_()).def(2),                                       \
        kwonly("dist_pop", Ann::int_()).def(2),                                                    \
        kwonly("dist_permeability_hor_factor", Ann::int_()).def(2),                                \
        kwonly("dist_initial_void_ratio", Ann::int_()).def(2),                                     \
        kwonly("dist_permeability_strain_modulus", Ann::int_()).def(2),                            \
        kwonly("dist_limit_stress", Ann::int_()).def(2), kwonly("dist_cp", Ann::int_()).def(2),    \
        kwonly("dist_cp1", Ann::int_()).def(2), kwonly("dist_cs", Ann::int_()).def(2),             \
        kwonly("dist_cs1", Ann::int_()).def(2), kwonly("dist_ap", Ann::int_()).def(2),             \
        kwonly("dist_asec", Ann::int_()).def(2), kwonly("dist_car", Ann::int_()).def(2),           \
        kwonly("dist_ca", Ann::int_()).def(2), kwonly("dist_r_ratio", Ann::int_()).def(2),         \
        kwonly("dist_c_ratio", Ann::int_()).def(2), kwonly("dist_s_ratio", Ann::int_()).def(2),    \
        kwonly("dist_cr_index", Ann::int_()).def(2), kwonly("dist_cc_index", Ann::int_()).def(2),  \
        kwonly("dist_csw_index", Ann::int_()).def(2),                                              \
        kwonly("cor_cp_cp1", Ann::float_()).def(0.0),                                              \
        kwonly("cor_cs_cp1", Ann::float_()).def(0.0),                                              \
        kwonly("cor_cs1_cp1", Ann::float_()).def(0.0),                                             \
        kwonly("cor_ap_cp1", Ann::float_()).def(0.0),                                              \
        kwonly("cor_asec_cp1", Ann::float_()).def(0.0),                                            \
        kwonly("cor_cr_index_cc_index", Ann::float_()).def(0.0),                                   \
        kwonly("cor_r_ratio_c_ratio", Ann::float_()).def(0.0),                                     \
        kwonly("cor_ca_cc_index_or_c_ratio", Ann::float_()).def(0.0),                              \
        kwonly("cor_pri_comp_index_sec_comp_index", Ann::float_()).def(0.0),                       \
        kwonly("cor_sec_comp_rate_sec_comp_index", Ann::float_()).def(0.0),                        \
        kwonly("cp", Ann::float_()).def(1.0), kwonly("cp1", Ann::float_()).def(1.0),               \
        kwonly("cs", Ann::float_()).def(1.0), kwonly("cs1", Ann::float_()).def(1.0),               \
        kwonly("ap", Ann::float_()).def(1.0), kwonly("asec", Ann::float_()).def(1.0),              \
        kwonly("car", Ann::float_()).def(0.0), kwonly("ca", Ann::float_()).def(1.0),               \
        kwonly("comp_ratio", Ann::int_()).def(1), kwonly("r_ratio", Ann::float_()).def(1.0),       \
        kwonly("c_ratio", Ann::float_()).def(1.0), kwonly("s_ratio", Ann::float_()).def(0.0),      \
        kwonly("cr_index", Ann::float_()).def(1.0), kwonly("cc_index", Ann::float_()).def(1.0),    \
        kwonly("csw_index", Ann::float_()).def(0.0),                                               \
        kwonly("pri_comp_index", Ann::float_()).def(0.01),                                         \
        kwonly("sec_comp_index", Ann::float_()).def(0.1),                                          \
        kwonly("sec_comp_rate", Ann::float_()).def(0.005),                                         \
        kwonly("horizontal_behaviour_type", Ann::int_()).def(2),                                   \
        kwonly("elasticity", Ann::float_()).def(1000.0),                                           \
        kwonly("default_elasticity", Ann::int_()).def(1)

// The list expanded a second time, as plain data, so that the keyword names can be taken from the
// same source as the signature of create_material. An entry added to the macro reaches both at
// once.
constexpr Param material_params[] = {MATERIAL_PARAMS};
// Index of the first soil parameter in material_params. The colour at index 4 counts as fixed
// here, although create_material also hands it on by keyword.
constexpr size_t material_fixed = 5; // self, name, the unit weights and the colour
constexpr size_t material_keywords = std::size(material_params) - material_fixed;
// Stops the build when the list grows or shrinks, a reminder that _Material has to accept the same
// keywords. The full list is then 5 + 106 = 111 entries.
static_assert(material_keywords == 106);

// The keyword names handed to _Material: the soil parameters', `pop` as `pop_`.
nb::object material_keyword_names() {
    // One slot more than the soil parameters, for the colour in front: 107 names. Slot 0 is
    // "color" and slot i + 1 names the parameter at material_fixed + i, so slot 1 is
    // initial_void_ratio. The value array in create_material relies on exactly this order.
    nb::object names = checked(PyTuple_New(material_keywords + 1));
    // PyTuple_SET_ITEM steals a reference, so ownership is released to the tuple; without the
    // release the string would be freed twice.
    PyTuple_SET_ITEM(names.ptr(), 0, checked(PyUnicode_InternFromString("color")).release().ptr());
    for (size_t i = 0; i < material_keywords; ++i) {
        std::string_view name = material_params[material_fixed + i].name;
        // The text is read as a C string from name.data(), so a parameter name has to end in a
        // nul. Only the exact name "pop" is changed; "std_pop" and "dist_pop" pass through as they
        // are.
        PyObject* text = PyUnicode_InternFromString(name == "pop" ? "pop_" : name.data());
        // The tuple still has empty slots at this point. Its destructor accepts them, so throwing
        // here releases the names already placed and nothing else.
        if (!text)
            throw_pending();
        PyTuple_SET_ITEM(names.ptr(), static_cast<Py_ssize_t>(i + 1), text);
    }
    return names;
}

// Where the models keep the attributes their bodies read.
struct ModelSites : ModuleState::Native {
    AttributeSite materials{"_materials"}, other_loads{"_other_loads"}, times{"_calculation_times"},
        verticals{"_verticals"}, non_uniform{"_non_uniform_loads"}, drain{"_vertical_drain"},
        end{"_end_of_settlement_calculation"};
    AttributeSite calculation{"_calculation_model"}, consolidation{"_consolidation_model"},
        strain{"_natural_strain"};
    // The order matters: model_serialize copies entry i to value 3 + i, so _maintain_profile
    // becomes value 3 and _has_vertical_drains value 11. Reordering these, or adding one, has to
    // go together with names::model_serialize_keys and the fixed indices that follow there.
    AttributeSite stored[9] = {AttributeSite("_maintain_profile"),
                               AttributeSite("_profile_time"),
                               AttributeSite("_profile_unit_weight_above_phreatic_level"),
                               AttributeSite("_profile_unit_weight_below_phreatic_level"),
                               AttributeSite("_end_of_settlement_calculation"),
                               AttributeSite("_verticals_discretization"),
                               AttributeSite("_verticals_z_coordinate"),
                               AttributeSite("_stress_distribution_loads"),
                               AttributeSite("_has_vertical_drains")};
};

// Returns a reference into the module state, so the sites live as long as that state and must not
// be kept beyond it.
ModelSites& sites(const Call& c) {
    return c.state().native<ModelSites>();
}

// Checks the name, builds the _Material from the remaining arguments and files it under the name.
// The material is not told its name: the registry key is the only place it is kept, and
// serialize_materials passes it back in when writing.
nb::object create_material(Call& c) {
    nb::handle self = c.self(), name = c[1];
    // This is the model's own dict and not a copy, so the put at the end changes the model
    // directly.
    nb::object registry = sites(c).materials.get(self);
    if (contains(registry, name))
        refuse(c, "Material with name '" + to_text(name) + "' already exists");
    // Python's length, so characters and not bytes are counted for a str: 25 are accepted, 26
    // refused. A name that is both taken and too long is reported as taken, since that test runs
    // first.
    if (length(name) > 25)
        refuse(c, "Name can be max. 25 characters long");
    nb::object names = material_keyword_names();
    // Vectorcall layout: two positional values, then one value for each name in the tuple, 2 + 1 +
    // 106 = 109 pointers. They are borrowed; the call's arguments keep the objects alive until
    // _Material returns.
    PyObject* args[2 + 1 + material_keywords];
    args[0] = c[2].ptr();
    args[1] = c[3].ptr();
    // The bound is inclusive because the colour comes along with the 106 soil parameters. At i = 0
    // the source is c[4], the colour, for args[2]; at i = 106 it is c[110], the last parameter,
    // for args[108]. The offset has to match the names tuple, or values would land under the wrong
    // keyword.
    for (size_t i = 0; i <= material_keywords; ++i)
        args[2 + i] = c[material_fixed - 1 + i].ptr();
    // The 2 counts only the positional values, the dry and wet unit weights; the 107 keyword
    // values behind them are counted by the length of the names tuple.
    nb::object material =
        checked(PyObject_Vectorcall(c.global(names::Material).ptr(), args, 2, names.ptr()));
    // Filed only after _Material accepted the values, so a failed construction leaves the registry
    // as it was and the name free for another try.
    put(registry, name, material);
    return nb::none();
}

// The load object is built first from time, unit weight, height and point of application, so
// values UniformLoad rejects are reported before the name is looked at. The duplicate test is left
// to _add_other_load, called through self so that a subclass's version applies.
nb::object create_uniform_load(Call& c) {
    nb::object load = call(c.global(names::UniformLoad), {c[2], c[3], c[4], c[5]});
    call_method(c.self(), names::_add_other_load, {c[1], load});
    return nb::none();
}

// Loads of different kinds share this one registry, so a name has to be unique across them and not
// just within a kind. A second load under a taken name is refused and the first one stays in
// place.
nb::object add_other_load(Call& c) {
    nb::object registry = sites(c).other_loads.get(c.self());
    if (contains(registry, c[1]))
        refuse(c, "Load with name '" + to_text(c[1]) + "' already exists");
    put(registry, c[1], c[2]);
    return nb::none();
}

// Distinct values (by value, as a set counts them), each within 0 and the end of the calculation.
nb::object set_calculation_times(Call& c) {
    nb::handle self = c.self(), times = c[1];
    // The times arrive as a star argument, hence as a tuple, which is what allows the unchecked
    // tuple macros below. For (0, 10, 10) the set has 2 members against 3 in the tuple, so the
    // call is refused. Values that are equal and hash alike, such as 1 and 1.0, also count as one.
    nb::object distinct = checked(PySet_New(times.ptr()));
    if (PySet_GET_SIZE(distinct.ptr()) != PyTuple_GET_SIZE(times.ptr()))
        refuse(c, "All times must be unique");
    // Read from the instance for each call, and both bounds are allowed: with an end of 10000, the
    // times 0 and 10000 pass and 10001 is refused. With no times at all the loop does nothing and
    // an empty list is stored.
    nb::object end = sites(c).end.get(self);
    nb::object zero = nb::int_(0);
    for (Py_ssize_t i = 0; i < PyTuple_GET_SIZE(times.ptr()); ++i)
        if (!within(PyTuple_GET_ITEM(times.ptr(), i), zero, end))
            refuse(c, "All times must be >= 0 and <= end of settlement calculation (" +
                          to_text(end) + ")");
    // A new list replaces the old one, so the call sets the times and does not add to them. It is
    // stored after every test has passed, which leaves the earlier times in place on a refusal. A
    // document serialized before holds the old list and is not altered.
    nb::object fresh = checked(PySequence_List(times.ptr()));
    checked_status(PyObject_SetAttr(self.ptr(), names::_calculation_times.ptr(), fresh.ptr()));
    return nb::none();
}

// Validation, the document, the input file -------------------------------------------------------

nb::object validate(Call& c) {
    // Tests the drain against the model as it stands when the input is generated, since the
    // geometry may have been replaced after construction. Without drains nothing is tested, so the
    // default drain that is stored in that case cannot cause a refusal.
    nb::handle self = c.self();
    if (!truth(getattr(self, names::_has_vertical_drains)))
        return nb::none();
    nb::object drain = sites(c).drain.get(self);
    nb::object limits[2];
    unpack(getattr(self, names::_limits), limits, 2);
    // The horizontal extent, tested against _limits. Model1D does not take limits as an argument,
    // so there the base's default of 0.0 to 100.0 applies. range_to is tested first and is the one
    // named when both are outside.
    for (Name* which : {&names::range_to, &names::range_from}) {
        nb::object v = getattr(drain, *which);
        if (!within(v, limits[0], limits[1]))
            refuse(c, std::string("Vertical drains '") + which->text() + "' (" + to_text(v) +
                          ") must be between model limits (" + to_text(limits[0]) + " - " +
                          to_text(limits[1]) + ")");
    }
    // The vertical positions, tested against the two properties that a subclass has to provide. In
    // Model1D they follow the geometry: with a bottom level of -10.0, a bottom position of -12.0
    // is refused.
    for (Name* which : {&names::bottom_position, &names::position_drain}) {
        nb::object v = getattr(drain, *which);
        // Only position_drain may be None, meaning there is no value to test. A None
        // bottom_position goes on to the comparison. The names are told apart by address, which
        // works because the loop holds pointers to the name objects themselves.
        if (which == &names::position_drain && v.is_none())
            continue;
        nb::object low = getattr(self, names::_min_vertical_drains),
                   high = getattr(self, names::_max_vertical_drains);
        if (!within(v, low, high))
            refuse(c, std::string("Vertical drains '") + which->text() + "' (" + to_text(v) +
                          ") must be between top and bottom limits (" +
                          to_text(getattr(self, names::_min_vertical_drains)) + " - " +
                          to_text(getattr(self, names::_max_vertical_drains)) + ")");
    }
    return nb::none();
}

// Collects the values by index and then pairs them with names::model_serialize_keys, so the index
// is the only link between a value and its key. The parts are fetched through self, which lets a
// subclass replace one of them without rewriting the whole document.
nb::object model_serialize(Call& c) {
    ModelSites& s = sites(c);
    nb::handle self = c.self();
    nb::object values[std::size(names::model_serialize_keys)];
    // The two settings are enum members; their value goes into the document, because the member
    // itself is not plain data.
    values[0] = getattr(s.calculation.get(self), names::value);
    values[1] = getattr(s.consolidation.get(self), names::value);
    // The strain is written as one of two names and not as a boolean. Both belong to the names
    // table, so the new object needs a reference of its own, which borrow takes.
    values[2] = nb::borrow(truth(s.strain.get(self)) ? names::Natural.ptr() : names::Linear.ptr());
    for (size_t i = 0; i < std::size(s.stored); ++i)
        values[3 + i] = s.stored[i].get(self);
    // The fixed indices continue where the loop ended: nine stored attributes fill 3 to 11, so the
    // materials start at 12.
    values[12] = call_method(self, names::_serialize_materials);
    values[13] = call_method(self, names::_serialize_verticals);
    values[14] = call_method(self, names::_serialize_non_uniform_loads);
    values[15] = call_method(self, names::_serialize_other_loads);
    // The model's own list goes into the document, not a copy, so changing it there in place would
    // change the model's times.
    values[16] = s.times.get(self);
    values[17] = call_method(s.drain.get(self), names::_serialize);
    nb::object out = checked(PyDict_New());
    // Insertion fixes the key order of the dict, so the document lists its entries in the order of
    // the keys table.
    for (size_t i = 0; i < std::size(names::model_serialize_keys); ++i)
        put(out, names::model_serialize_keys[i], values[i]);
    return out;
}

// Each material under its name, by ascending name.
nb::object serialize_materials(Call& c) {
    nb::object registry = sites(c).materials.get(c.self());
    // Listing a dict gives its keys. The copy is what gets sorted, so the registry keeps its order
    // of creation while the document does not depend on it. Strings sort by code point, which puts
    // 'Loam' before 'My Sand' and capitals before lower case.
    nb::object names = checked(PySequence_List(registry.ptr()));
    checked_status(PyList_Sort(names.ptr()));
    nb::object out = checked(PyList_New(0));
    for (Py_ssize_t i = 0; i < PyList_GET_SIZE(names.ptr()); ++i) {
        // A borrowed reference; the names list owns the string and outlives the loop. The name is
        // handed to _serialize because the material does not hold it.
        nb::handle name = PyList_GET_ITEM(names.ptr(), i);
        nb::object entry = call_method(get_item(registry, name), names::_serialize, {name});
        checked_status(PyList_Append(out.ptr(), entry.ptr()));
    }
    return out;
}

// The verticals are written in list order, so their position in the model is their position in the
// document. The temporary entry lives until the end of the append, which takes a reference of its
// own. No verticals gives an empty list.
nb::object serialize_verticals(Call& c) {
    nb::object out = checked(PyList_New(0));
    nb::object held = sites(c).verticals.get(c.self());
    for (nb::object it = iterate(held), v = next_item(it); v.is_valid(); v = next_item(it))
        checked_status(PyList_Append(out.ptr(), call_method(v, names::_serialize).ptr()));
    return out;
}

// Hands over the registry itself and not just its values. The base creates it as an empty
// OrderedDict, separate from the other loads.
nb::object serialize_non_uniform_loads(Call& c) {
    return named_entries(sites(c).non_uniform.get(c.self()), names::_serialize);
}

// The load's name exists only as the key in this registry, so the dict has to be passed on whole
// for the entries to carry their names.
nb::object serialize_other_loads(Call& c) {
    return named_entries(sites(c).other_loads.get(c.self()), names::_serialize);
}

// The model document: the model's own, the metadata's entries, the dissipation vertical's x.
nb::object generate_input(Call& c) {
    auto [self, given, vertical] = c.args<3>();
    // Comes first, so a drain outside the model stops the work before any part of the document is
    // made. Called through self, a subclass's own tests take part as well.
    call_method(self, names::_validate);
    // Without metadata, or with a value that counts as false, a Metadata made from its own
    // defaults is used, so its entries are present in either case.
    nb::object metadata = truth(given) ? nb::borrow(given) : call(c.global(names::Metadata));
    nb::object out = checked(PyDict_New());
    // Merged into a new dict, which leaves the dict returned by _serialize untouched. The 1 lets
    // later entries win: a metadata entry replaces a model entry of the same key, and
    // dissipation_calculation, put in last, replaces either.
    checked_status(PyDict_Merge(out.ptr(), call_method(self, names::_serialize).ptr(), 1));
    checked_status(PyDict_Merge(out.ptr(), call_method(metadata, names::_serialize).ptr(), 1));
    // The key is written even without a vertical, with None as its value, so the document has the
    // same shape in both cases.
    put(out, names::dissipation_calculation,
        truth(vertical) ? getattr(vertical, names::x) : nb::none());
    return out;
}

// The input file: the document posted to the template service, its text handed back.
nb::object generate_input_file(Call& c) {
    auto [self, metadata, vertical, as_file] = c.args<4>();
    nb::object body = checked(PyDict_New());
    // Built outside the try block, so a refusal by _validate reaches the caller with its own
    // message and is not turned into the general one about the service.
    put(body, names::input, call_method(self, names::_generate_input, {metadata, vertical}));
    nb::object result;
    // Only InternalError is translated, into a plain Exception that keeps the original as its
    // cause. Other errors, a failed connection for instance, are rethrown as they came. The
    // request is given a timeout of 60.
    try {
        result =
            call_kw(c.global(names::_post_on_addon_endpoint),
                    {names::fillsedronatemplate_v1_jobs, body}, {{names::timeout, nb::int_(60)}});
    } catch (nb::python_error& e) {
        if (!e.matches(c.global(names::InternalError)))
            throw;
        raise_from(PyExc_Exception, "Input file could not be generated, please check your model",
                   e.value());
    }
    nb::object text = get_item(result, names::input_file);
    // as_file chooses the wrapper: a File made from the text, or by default a BytesIO. BytesIO
    // takes bytes, so the text is encoded as UTF-8 first; a result that is not a str raises
    // TypeError there.
    if (truth(as_file))
        return call_method(c.global(names::File), names::from_data, {text});
    nb::object encoded = checked(PyUnicode_AsUTF8String(text.ptr()));
    return call(c.global(names::BytesIO), {encoded});
}

// A row for a method without documentation or the abstract flag; rows that need either are written
// out in full. The parameters are variadic because their commas would otherwise split them into
// separate macro arguments.
#define METHOD(name_, impl_, ret_, ...)                                                            \
    {.kind = Member::Kind::Method,                                                                 \
     .name = name_,                                                                                \
     .impl = impl_,                                                                                \
     .params = {__VA_ARGS__},                                                                      \
     .ret = ret_}

// Return annotations shared by several rows of the tables below.
constexpr Ann none_ann = Ann::returns_none();
constexpr Ann mapping_ann = Ann::expr("Dict[str, Any]");
constexpr Ann mappings_ann = Ann::expr("List[Dict[str, Any]]");

// With ABCMeta and three abstract members, _Model cannot be instantiated; a subclass has to supply
// _serialize and the two drain limits. The abstract _serialize still has a working body, which a
// subclass extends. In _DEFAULT_MATERIALS each triple has to stay in the order dry weight, wet
// weight, colour, as defaults_when_asked unpacks it by position, and each name within the 25
// characters that create_material accepts.
constexpr RecordTable model{
    .name = "_Model",
    .init = &model_init,
    .members = {dict_property("materials", "_materials", Ann::expr("Dict[str, _Material]")),
                list_property("verticals", "_verticals", Ann::expr("List[_Vertical]")),
                {.kind = Member::Kind::Method,
                 .name = "create_material",
                 .impl = create_material,
                 .params = {MATERIAL_PARAMS},
                 .ret = none_ann},
                METHOD("create_uniform_load", create_uniform_load, none_ann, self_(),
                       arg("name", Ann::str()), arg("time", Ann::int_()),
                       arg("unit_weight", Ann::float_()), arg("height", Ann::float_()),
                       arg("y_application", Ann::float_())),
                METHOD("set_calculation_times", set_calculation_times, none_ann, self_(),
                       star("time", Ann::int_())),
                METHOD("_generate_input", generate_input, mapping_ann, self_(),
                       arg("metadata", Ann::expr("Metadata")).def_none(),
                       arg("dissipation_calculation", Ann::expr("_Vertical")).def_none()),
                METHOD("generate_input_file", generate_input_file,
                       Ann::expr("Union[BytesIO, File]"), self_(),
                       arg("metadata", Ann::expr("Metadata")).def_none(),
                       kwonly("dissipation_calculation", Ann::expr("_Vertical")).def_none(),
                       kwonly("as_file", Ann::bool_()).def(false)),
                METHOD("_validate", validate, none_ann, self_()),
                METHOD("_add_other_load", add_other_load, none_ann, self_(),
                       arg("name", Ann::str()), arg("load", Ann::expr("_OtherLoad"))),
                {.kind = Member::Kind::Method,
                 .name = "_serialize",
                 .impl = model_serialize,
                 .params = {self_()},
                 .ret = mapping_ann,
                 .abstract = true},
                METHOD("_serialize_materials", serialize_materials, mappings_ann, self_()),
                METHOD("_serialize_verticals", serialize_verticals, mappings_ann, self_()),
                METHOD("_serialize_non_uniform_loads", serialize_non_uniform_loads, mappings_ann,
                       self_()),
                METHOD("_serialize_other_loads", serialize_other_loads, mappings_ann, self_()),
                {.kind = Member::Kind::HookProperty,
                 .name = "_min_vertical_drains",
                 .impl = nothing,
                 .ret = Ann::float_(),
                 .doc = " Lower limit in vertical direction for the vertical drains. ",
                 .abstract = true},
                {.kind = Member::Kind::HookProperty,
                 .name = "_max_vertical_drains",
                 .impl = nothing,
                 .ret = Ann::float_(),
                 .doc = " Upper limit in vertical direction for the vertical drains. ",
                 .abstract = true}},
    .metaclass = "ABCMeta",
    .attributes = {class_attribute("_SOIL_VERSION", "1005"),
                   class_attribute("_GEOMETRY_VERSION", "1000"),
                   class_attribute("_SEDRONA_VERSION", "1007"),
                   class_attribute("_DEFAULT_MATERIALS",
                                   "{'Dense Sand': (19.0, 21.0, Color.from_hollant(15728396)), "
                                   "'Gravel': (18.0, 20.0, Color.from_hollant(5244889)), "
                                   "'Loam': (20.0, 20.0, Color.from_hollant(13407356)), "
                                   "'Loose Sand': (17.0, 19.0, Color.from_hollant(42495)), "
                                   "'Medium Clay': (17.0, 17.0, Color.from_hollant(11141025)), "
                                   "'Muck': (11.0, 11.0, Color.from_hollant(4163021)), "
                                   "'Peat': (12.0, 12.0, Color.from_hollant(7077877)), "
                                   "'Sand': (18.0, 20.0, Color.from_hollant(851951)), "
                                   "'Soft Clay': (14.0, 14.0, Color.from_hollant(16575398)), "
                                   "'Stiff Clay': (19.0, 19.0, Color.from_hollant(2763429)), "
                                   "'Undetermined': (0.01, 0.02, Color.from_hollant(16777215))}"),
                   class_attribute(
                       "_DEFAULT_VERTICAL_DRAIN",
                       "VerticalDrain(DrainType.STRIP, 0.0, 100.0, 0.0, 1.0, 0.1, 0.003, "
                       "grid=DrainGrid.TRIANGULAR, start_of_drainage=0.0, "
                       "phreatic_level_in_drain=0.0)")},
};

// Model1D ---------------------------------------------------------------------------------------

nb::object default_geometry(Call& c) {
    // A single layer with its top at 0.0 and the bottom at -10.0, made anew for each model. The
    // material is named after an entry of _DEFAULT_MATERIALS. The phreatic level is not passed, so
    // Geometry1D's own default holds until update_geometry.
    nb::object layers = checked(PyList_New(0));
    nb::object layer = nb::make_tuple(make_float(0.0), make_str("Undetermined"));
    checked_status(PyList_Append(layers.ptr(), layer.ptr()));
    return call(c.global(names::Geometry1D), {make_float(-10.0), layers});
}

// A one-dimensional model has a single vertical, placed at 0.0. The list takes the place of the
// empty one that the base constructor stored.
nb::object first_vertical(Call& c) {
    nb::object out = checked(PyList_New(0));
    checked_status(
        PyList_Append(out.ptr(), call(c.global(names::Vertical), {make_float(0.0)}).ptr()));
    return out;
}

// The base step must run first: it stores an empty _verticals, which would wipe out the vertical
// if it came later. The default materials are made during that step, before _geometry exists. Base
// arguments with nullptr go by position, the others by keyword, as the base demands. Six base
// parameters are not offered, among them limits and profile_time, and keep their defaults;
// profile_time stays 0, so an end below 0 is refused.
constexpr Constructor model_1d_init{
    .params = {self_(), arg("calculation_model", Ann::expr("CalculationModel")),
               arg("consolidation_model", Ann::expr("ConsolidationModel")),
               arg("create_default_materials", Ann::bool_()).def(true),
               kwonly("natural_strain", Ann::bool_()).def(false),
               kwonly("water_unit_weight", Ann::float_()).def(9.81),
               kwonly("verticals_discretization", Ann::int_()).def(100),
               kwonly("verticals_z_coordinate", Ann::float_()).def(0.0),
               kwonly("maintain_profile", Ann::bool_()).def(false),
               kwonly("profile_unit_weight_above_phreatic_level", Ann::float_()).def(10.0),
               kwonly("profile_unit_weight_below_phreatic_level", Ann::float_()).def(10.0),
               kwonly("end_of_settlement_calculation", Ann::int_()).def(10000),
               kwonly("vertical_drain", Ann::expr("VerticalDrain")).def_none()},
    .steps = {{.kind = Step::Kind::Base,
               .base_arguments =
                   {{nullptr, value_of("calculation_model")},
                    {nullptr, value_of("consolidation_model")},
                    {nullptr, value_of("create_default_materials")},
                    {"natural_strain", value_of("natural_strain")},
                    {"water_unit_weight", value_of("water_unit_weight")},
                    {"verticals_discretization", value_of("verticals_discretization")},
                    {"verticals_z_coordinate", value_of("verticals_z_coordinate")},
                    {"maintain_profile", value_of("maintain_profile")},
                    {"profile_unit_weight_above_phreatic_level",
                     value_of("profile_unit_weight_above_phreatic_level")},
                    {"profile_unit_weight_below_phreatic_level",
                     value_of("profile_unit_weight_below_phreatic_level")},
                    {"end_of_settlement_calculation", value_of("end_of_settlement_calculation")},
                    {"vertical_drain", value_of("vertical_drain")}}},
              store("_geometry", computed(default_geometry)),
              store("_verticals", computed(first_vertical))},
    .doc = "\n        :param calculation_model: Calculation model.\n"
           "        :param consolidation_model: Consolidation model.\n"
           "        :param create_default_materials: True to start with the default materials.\n"
           "        :param natural_strain: True for natural strain, False for linear strain.\n"
           "        :param water_unit_weight: Unit weight of water [kN/m3].\n"
           "        :param verticals_discretization: Discretization of the verticals (5 - 500).\n"
           "        :param verticals_z_coordinate: z-coordinate of the verticals.\n"
           "        :param maintain_profile: Maintain profile.\n"
           "        :param profile_unit_weight_above_phreatic_level: Unit weight of the profile "
           "above the phreatic level [kN/m3].\n"
           "        :param profile_unit_weight_below_phreatic_level: Unit weight of the profile "
           "below the phreatic level [kN/m3].\n"
           "        :param end_of_settlement_calculation: End of the settlement calculation "
           "[days].\n"
           "        :param vertical_drain: Vertical drain options; None for no vertical drains.\n"
           "        ",
};

// Every material name known first, then the geometry's own tests; replaced only when both pass.
nb::object update_geometry(Call& c) {
    auto [self, bottom, given, phreatic] = c.args<4>();
    nb::object materials = sites(c).materials.get(self);
    // Counted from 1 for the message: with [(1.0, 'Loam'), (0.0, 'My Sand')] and no material 'My
    // Sand', the refusal names layer 2. Only the name at index 1 is looked at here; the levels,
    // and an empty list of layers, are left to Geometry1D.
    Py_ssize_t number = 0;
    for (nb::object it = iterate(given), layer = next_item(it); layer.is_valid();
         layer = next_item(it)) {
        ++number;
        nb::object name = item(layer, 1);
        if (!contains(materials, name))
            refuse(c, "Material with name '" + to_text(name) + "' does not exist (layer " +
                          std::to_string(number) + ")");
    }
    // The new geometry is complete before it is attached. If Geometry1D raises, the old one stays
    // in use, together with the levels and drain limits read from it.
    nb::object geometry = call(c.global(names::Geometry1D), {bottom, given, phreatic});
    checked_status(PyObject_SetAttr(self.ptr(), names::_geometry.ptr(), geometry.ptr()));
    return nb::none();
}

// The base document, then "model_type" 0 and "geometry".
constexpr Serializer model_1d_wire{
    .frame = Serializer::Frame::BaseFirst,
    .keys = {
        {.key = "model_type", .source = nullptr, .substitute = "0"},
        {.key = "geometry", .source = "_geometry", .wire = Wire::Nested, .name = "_serialize"}}};

// The level and layer properties look through _geometry on each access, so they follow
// update_geometry without further bookkeeping. The two drain limits are defined in turn by
// bottom_level and top_level, so replacing the geometry also moves the range _validate applies.
// Together with _serialize they fill in the three abstract members of _Model, which makes this
// class one that can be instantiated.
constexpr RecordTable model_1d{
    .name = "Model1D",
    .bases = {"_Model"},
    .doc = "\n    Model for a 1D Sedrona analysis.\n\n"
           "    Example::\n\n"
           "        model = Model1D(CalculationModel.NEN_KOPPEJAN, ConsolidationModel.TERZAGHI)\n"
           "        model.create_material('My Sand', 18, 20, cv=12)\n"
           "        model.update_geometry(-1.0, [(1.0, 'Loam'), (0.0, 'My Sand')], "
           "phreatic_level=-3.0)\n"
           "        model.create_uniform_load('load 1', 0, 18, 1.5, 1.0)\n"
           "        input_file = model.generate_input_file()\n    ",
    .init = &model_1d_init,
    .members = {path_property("bottom_level", "_geometry.bottom_level", Ann::float_()),
                path_property("top_level", "_geometry.top_level", Ann::float_()),
                path_property("layers", "_geometry.layers", Ann::expr("List[Tuple[float, str]]")),
                path_property("phreatic_level", "_geometry.phreatic_level",
                              Ann::expr("Optional[float]")),
                {.kind = Member::Kind::Method,
                 .name = "update_geometry",
                 .impl = update_geometry,
                 .params = {self_(), arg("bottom_level", Ann::float_()),
                            arg("layers", Ann::expr("List[Tuple[float, str]]")),
                            arg("phreatic_level", Ann::float_()).def_none()},
                 .ret = none_ann,
                 .doc =
                     "\n        Replaces the geometry.\n\n"
                     "        :param bottom_level: Bottom level of the bottom-most layer [m].\n"
                     "        :param layers: Layers from top to bottom as (top level [m], name of "
                     "an existing material).\n"
                     "        :param phreatic_level: Phreatic level [m].\n        "},
                serializer("_serialize", model_1d_wire, Ann::builtin("dict")),
                path_property("_min_vertical_drains", "bottom_level", Ann::float_()),
                path_property("_max_vertical_drains", "top_level", Ann::float_())},
};

#undef METHOD
#undef MATERIAL_PARAMS

} // namespace

void bind_models(Module& m) {
    // The order counts: Model1D names _Model as its base, so _Model has to be made first. The
    // tables have static storage, so pointers to them remain valid after this function returns.
    for (const RecordTable* table : {&model, &model_1d})
        make_record(m, *table);
}

} // namespace tarnel::sedrona
