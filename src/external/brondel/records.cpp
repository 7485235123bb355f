// The file header, the calculation options, the soil material, the CPT record, the profile
// layer and the profile.
#include "binding/record.h"
#include "brondel.h"
#include "docs.h"

#include <iterator>
#include <string_view>

namespace tarnel::brondel {

using namespace tarnel::binding::record;

namespace {

// A date written as its text: value.strftime("%Y-%m-%d").
nb::object date_text(nb::handle value, const ObjectIds&) {
    // The call goes to the value's own strftime, so a datetime loses its time of day here. The
    // fallback that cpt_init stores, datetime(1900, 1, 1), comes out as "1900-01-01". The second
    // parameter is unused; it is there because the form hook of a serializer key has this
    // signature.
    return call_method(value, names::strftime, {names::y_m_d});
}

// Metadata ------------------------------------------------------------------------------------

// A text longer than its limit, refused with its length.
#define TOO_LONG(param_, prefix_, limit_)                                                          \
    {                                                                                              \
        .kind = Step::Kind::Check, .check = at_most_length, .params = {param_},                    \
        .exception = "ModelError", .prefix = prefix_, .suffix = ").", .constants = {limit_}        \
    }

// The three length checks stand before the stores, so a refused text leaves none of these
// attributes set. A title of exactly 50 characters passes; one of 53 is refused with a message
// ending in "is 50 (53).", the closing bracket and full stop coming from the suffix in TOO_LONG.
// The remaining texts have no limit here. current_date and current_time are stored as plain flags,
// not as a date or time.
constexpr Constructor metadata_init{
    .params = {self_(), arg("file_name", Ann::str()).def("-"), arg("company", Ann::str()).def("-"),
               arg("title_1", Ann::str()).def("-"), arg("title_2", Ann::str()).def("-"),
               arg("geotechnical_consultant", Ann::str()).def(""),
               arg("design_engineer", Ann::str()).def(""), arg("principal", Ann::str()).def(""),
               arg("project_id", Ann::str()).def(""), arg("location", Ann::str()).def(""),
               arg("current_date", Ann::bool_()).def(false),
               arg("current_time", Ann::bool_()).def(false)},
    .steps = {TOO_LONG("title_1", "Maximum amount of characters for title is 50 (", "50"),
              TOO_LONG("title_2", "Maximum amount of characters for title is 50 (", "50"),
              TOO_LONG("project_id", "Maximum amount of characters for project_id is 20 (", "20"),
              store("_file_name", value_of("file_name")), store("_company", value_of("company")),
              store("_title_1", value_of("title_1")), store("_title_2", value_of("title_2")),
              store("_project_id", value_of("project_id")),
              store("_geotechnical_consultant", value_of("geotechnical_consultant")),
              store("_design_engineer", value_of("design_engineer")),
              store("_principal", value_of("principal")), store("_location", value_of("location")),
              store("_current_date", value_of("current_date")),
              store("_current_time", value_of("current_time"))},
    .ret = Ann::returns_none(),
    .doc = docs::metadata_init_doc,
};

// Where Metadata keeps what its header record writes.
struct MetadataSites : ModuleState::Native {
    // The two flags are kept apart from the texts because they decide how the header is stamped
    // and are not texts to be copied into it.
    AttributeSite date_flag{"_current_date"}, time_flag{"_current_time"};
    // The nine texts and the two flags together cover the eleven attributes that metadata_init
    // stores. The sites carry attribute names but no output keys: those come separately from
    // names::metadata_serialize_keys, so keep the order here when editing. Renaming an attribute
    // in metadata_init means renaming it here too.
    AttributeSite texts[9] = {
        AttributeSite("_file_name"),       AttributeSite("_company"),
        AttributeSite("_title_1"),         AttributeSite("_title_2"),
        AttributeSite("_project_id"),      AttributeSite("_geotechnical_consultant"),
        AttributeSite("_design_engineer"), AttributeSite("_principal"),
        AttributeSite("_location")};
};

// The header record: the clock read once, first; the flags read when it is written.
nb::object metadata_serialize(Call& c) {
    // Taken by reference from the module state, so the sites belong to the module and not to this
    // call or to the record being written.
    MetadataSites& s = c.state().native<MetadataSites>();
    // The flags go in as sites rather than as values already read, which leaves the reading to the
    // helper, after it has taken the time.
    return clock_stamped_header(c, s.date_flag, s.time_flag, names::metadata_serialize_keys,
                                s.texts);
}

// _serialize is a hook and not a key table like the other records use, because the header depends
// on the clock, and no stored attribute holds that.
constexpr RecordTable metadata{
    .name = "Metadata",
    .init = &metadata_init,
    .members = {hook_method("_serialize", metadata_serialize, Ann::expr("Dict[str, Any]"))},
};

#undef TOO_LONG

// The calculation options ---------------------------------------------------------------------

// {trajectory}: a given (begin, end, interval) must span at most 150 intervals; an interval of
// zero is refused the same way.
void trajectory_iterations(Call& c, const CheckRow& row) {
    // Index 0 is the first name in the params of the step using this check, not the first
    // constructor argument. In options_init that is trajectory_begin_end_interval, already passed
    // through trajectory_value.
    nb::handle trajectory = row.param(c, 0);
    // None is accepted here. Whether the trajectory may be left out depends on the calculation
    // type, and the REQUIRED_FOR step just before this check in options_init decides that.
    if (trajectory.is_none())
        return;
    // The slots are begin, end and interval, in that order.
    nb::object values[3];
    // Unpacking iterates the value. That is harmless for the tuple or list that trajectory_value
    // leaves behind, but it would use up a generator before the later store step could keep it.
    unpack(trajectory, values, 3);
    // End minus begin, so a trajectory running downwards has a negative span: from -5 to -80 gives
    // -75. The sign is removed after the division.
    nb::object span = subtract(values[1], values[0]);
    // The C API is called directly, without a wrapper that throws, because a zero interval has to
    // be told apart from other failures. The result is a new reference that this function must
    // release.
    PyObject* ratio = PyNumber_TrueDivide(span.ptr(), values[2].ptr());
    if (!ratio) {
        // Other errors, such as the TypeError from an interval that is not a number, go to the
        // caller unchanged instead of being reported as too many iterations.
        if (!PyErr_ExceptionMatches(PyExc_ZeroDivisionError))
            throw_pending();
        // The ZeroDivisionError must be cleared before the ModelError is raised, otherwise the
        // interpreter would still have the old error pending.
        PyErr_Clear();
        // ratio is null on this path, so the code below relies on refuse_with leaving by an
        // exception. None is passed as the value since the message of this check is complete in
        // its prefix and shows no number.
        refuse_with(c, row, nb::none());
    }
    // nb::steal takes over the reference from the division and releases it at the end of this
    // statement, after the absolute value has been made. The sign goes because direction does not
    // matter for the count: -75 / 0.5 = -150 becomes 150.
    nb::object size = checked(PyNumber_Absolute(nb::steal(ratio).ptr()));
    // The comparison is strict, so exactly 150 intervals pass. These have 151 levels with both
    // ends counted, which is the maximum named in the message. From -5 to -80 an interval of 0.5
    // gives 150 and passes, while 0.25 gives 300 and is refused.
    if (compare(size, nb::int_(150), Py_GT))
        refuse_with(c, row, nb::none());
}

// {calculation_type}: a member of the source (a tuple), else refused with the tuple and the value.
void valid_calculation_type(Call& c, const CheckRow& row) {
    // The calculation type as the caller gave it, since this check runs before the base
    // constructor has stored anything.
    nb::handle v = row.param(c, 0);
    // The source is the path self._VALID_CALCULATION_TYPES, looked up through the instance. It
    // finds the class attribute although no instance attribute is set yet, and a subclass with its
    // own tuple would have that one used.
    nb::object valid = source_value(c, row);
    // The text opens a bracket before the current value and leaves it open; the ")" in the suffix
    // of the step closes it. The message therefore reads "must be one of (...) (current: ...)".
    // Change the text here and the suffix together.
    if (!contains(valid, v))
        refuse_with(c, row, str_passing(to_text(valid) + " (current: " + to_text(v)));
}

// A tuple or list as given; any other iterable as the tuple of its three values.
nb::object trajectory_value(Call& c);

// The parameters stand in their own array so that the position of the trajectory can be checked at
// compile time. Everything after rigid is keyword-only, which is why the subclasses pass those
// values by name. None means not given: each subclass leaves out the options it does not offer,
// and they then take the defaults here. A new entry must also be added to the params of
// options_init, which copies the array element by element.
constexpr Param options_params[] = {
    self_(),
    arg("calculation_type", Ann::expr("CalculationType")),
    arg("rigid", Ann::bool_()),
    kwonly("unit_weight_water", Ann::float_()).def_none(),
    kwonly("surcharge", Ann::float_()).def_none(),
    kwonly("max_allowed_settlement_str_geo", Ann::int_()).def_none(),
    kwonly("max_allowed_relative_rotation_str_geo", Ann::int_()).def_none(),
    kwonly("max_allowed_settlement_sls", Ann::int_()).def_none(),
    kwonly("max_allowed_relative_rotation_sls", Ann::int_()).def_none(),
    kwonly("xi3", Ann::float_()).def_none(),
    kwonly("xi4", Ann::float_()).def_none(),
    kwonly("gamma_b", Ann::float_()).def_none(),
    kwonly("gamma_s", Ann::float_()).def_none(),
    kwonly("gamma_fnk", Ann::float_()).def_none(),
    kwonly("gamma_m_var_qc", Ann::float_()).def_none(),
    kwonly("gamma_st", Ann::float_()).def_none(),
    kwonly("gamma_gamma", Ann::float_()).def_none(),
    kwonly("area", Ann::float_()).def_none(),
    kwonly("e_ea_gem", Ann::float_()).def_none(),
    kwonly("write_intermediate_results", Ann::bool_()).def(false),
    kwonly("use_pile_group", Ann::bool_()).def(true),
    kwonly("overrule_excavation", Ann::bool_()).def(false),
    kwonly("suppress_qciii_reduction", Ann::bool_()).def(false),
    kwonly("use_almere_rules", Ann::bool_()).def(false),
    kwonly("use_extra_almere_rules", Ann::bool_()).def(false),
    kwonly("use_compaction", Ann::bool_()).def(false),
    kwonly("overrule_excess_pore_pressure", Ann::bool_()).def(true),
    kwonly("trajectory_begin_end_interval", Ann::expr("Tuple[float, float, float]")).def_none(),
    kwonly("net_bearing_capacity", Ann::int_()).def_none(),
    kwonly("cpt_test_level", Ann::float_()).def_none(),
};
// The position counts self as 0, calculation_type as 1 and rigid as 2, which puts the trajectory
// at 27 among the 30 parameters.
constexpr size_t trajectory_index = 27;
// Inserting or moving a parameter ahead of the trajectory stops the build here, where
// trajectory_value would otherwise read a different argument. The string_view makes this a
// comparison of the characters and not of two pointers.
static_assert(std::string_view(options_params[trajectory_index].name) ==
              "trajectory_begin_end_interval");

// Used by the Rebind step that opens options_init. Its result replaces the argument, so the checks
// and the store that follow work on this value and not on the one the caller passed.
nb::object trajectory_value(Call& c) {
    // Read by position, not by name, so it depends on trajectory_index matching the parameter
    // list.
    nb::handle v = c[trajectory_index];
    // These three cases return the same object, not a copy: None has to reach the required check
    // as None, and a tuple or list can be iterated more than once. Subclasses of tuple and list
    // count as well. The number of elements is not looked at here; that is left to the unpacking
    // in trajectory_iterations.
    if (v.is_none() || PyTuple_Check(v.ptr()) || PyList_Check(v.ptr()))
        return nb::borrow(v);
    nb::object values[3];
    // A generator is used up at this point, so its values have to be kept in the new tuple. For
    // example, a generator giving -5, -80 and 0.5 is stored as (-5, -80, 0.5).
    unpack(v, values, 3);
    return nb::make_tuple(values[0], values[1], values[2]);
}

// Works by joining string literals, so the argument must be a literal: OPTION("xi3") becomes
// store("_xi3", value_of("xi3")). The underscored name is what options_wire reads later.
#define OPTION(name) store("_" name, value_of(name))
// The first of the two params is the calculation type and the second the value that has to be
// present. The trailing arguments are member names, to be found in the CalculationType source. The
// parameter name is pasted into the message, so it must be a string literal:
// "net_bearing_capacity" gives "'net_bearing_capacity' must be set for calculation type ".
#define REQUIRED_FOR(param_, ...)                                                                  \
    {                                                                                              \
        .kind = Step::Kind::Check, .check = required_when, .source = path("CalculationType"),      \
        .params = {"calculation_type", param_}, .exception = "ModelError",                         \
        .prefix = "'" param_ "' must be set for calculation type ", .suffix = "",                  \
        .members = {__VA_ARGS__}                                                                   \
    }

// The order of the steps matters. The trajectory is first turned into something that can be read
// repeatedly, then required for three of the calculation types, then measured, and the stores come
// after the last check so that a refused call sets no options. A missing trajectory with
// DESIGN_CALCULATION stops at the second step; with a type not listed there it passes, and the
// iteration check skips it. Both subclasses reach these checks through their Base step.
constexpr Constructor options_init{
    .params = {options_params[0],  options_params[1],  options_params[2],  options_params[3],
               options_params[4],  options_params[5],  options_params[6],  options_params[7],
               options_params[8],  options_params[9],  options_params[10], options_params[11],
               options_params[12], options_params[13], options_params[14], options_params[15],
               options_params[16], options_params[17], options_params[18], options_params[19],
               options_params[20], options_params[21], options_params[22], options_params[23],
               options_params[24], options_params[25], options_params[26], options_params[27],
               options_params[28], options_params[29]},
    .steps = {{.kind = Step::Kind::Rebind,
               .source = computed(trajectory_value),
               .params = {"trajectory_begin_end_interval"}},
              REQUIRED_FOR("trajectory_begin_end_interval", "DESIGN_CALCULATION",
                           "INDICATION_BEARING_CAPACITY",
                           "PILE_TIP_LEVEL_AND_NET_BEARING_CAPACITY"),
              {.kind = Step::Kind::Check,
               .check = trajectory_iterations,
               .params = {"trajectory_begin_end_interval"},
               .exception = "ModelError",
               .prefix = "The number of iterations to be performed with the given trajectory is "
                         "too large (max. 151). Please increase the interval"},
              REQUIRED_FOR("net_bearing_capacity", "PILE_TIP_LEVEL_AND_NET_BEARING_CAPACITY"),
              REQUIRED_FOR("cpt_test_level", "DESIGN_CALCULATION", "COMPLETE_CALCULATION"),
              OPTION("calculation_type"),
              OPTION("rigid"),
              OPTION("unit_weight_water"),
              OPTION("surcharge"),
              OPTION("max_allowed_settlement_str_geo"),
              OPTION("max_allowed_relative_rotation_str_geo"),
              OPTION("max_allowed_settlement_sls"),
              OPTION("max_allowed_relative_rotation_sls"),
              OPTION("xi3"),
              OPTION("xi4"),
              OPTION("gamma_b"),
              OPTION("gamma_s"),
              OPTION("gamma_fnk"),
              OPTION("gamma_m_var_qc"),
              OPTION("gamma_st"),
              OPTION("gamma_gamma"),
              OPTION("area"),
              OPTION("e_ea_gem"),
              OPTION("write_intermediate_results"),
              OPTION("use_pile_group"),
              OPTION("overrule_excavation"),
              OPTION("suppress_qciii_reduction"),
              OPTION("use_almere_rules"),
              OPTION("use_extra_almere_rules"),
              OPTION("use_compaction"),
              OPTION("overrule_excess_pore_pressure"),
              OPTION("trajectory_begin_end_interval"),
              OPTION("net_bearing_capacity"),
              OPTION("cpt_test_level")},
    .ret = Ann::returns_none(),
};

#undef REQUIRED_FOR
#undef OPTION

// VERIFICATION for a design or a complete calculation, else PRELIMINARY_DESIGN.
nb::object main_calculation_type(Call& c) {
    // Read from the instance at each access, so the result follows the stored calculation type and
    // cannot get out of step with it.
    nb::object v = getattr(c.self(), names::_calculation_type);
    nb::object all = c.global(names::CalculationType);
    // Compared by equality with the two enum members. These are also the two types for which
    // options_init demands cpt_test_level. The types that the tension piles constructor accepts
    // include neither, so those options come out as PRELIMINARY_DESIGN.
    const bool verifying = eq(v, getattr(all, names::DESIGN_CALCULATION)) ||
                           eq(v, getattr(all, names::COMPLETE_CALCULATION));
    // Returns the enum member itself; options_wire reduces it to its value when writing.
    return getattr(c.global(names::MainCalculationType),
                   verifying ? names::VERIFICATION : names::PRELIMINARY_DESIGN);
}

// The first key reads the computed property _main_calculation_type, the others read what
// options_init stored. A substitute stands in for an option that was not given while the attribute
// itself stays None: bearing pile options have no unit_weight_water parameter, so they hold None
// and write 9.81. The substitutes repeat the defaults in the subclass constructors (150, 100, 150
// and 300 for the limits, 9.81 and 0.0 for tension piles), so change both places together.
constexpr Serializer options_wire{
    .keys = {{"main_calculation_type", "_main_calculation_type", Wire::EnumValue},
             {"calculation_type", "_calculation_type", Wire::EnumValue},
             {"rigid", "_rigid"},
             {.key = "unit_weight_water", .source = "_unit_weight_water", .substitute = "9.81"},
             {.key = "surcharge", .source = "_surcharge", .substitute = "0.0"},
             {.key = "max_allowed_settlement_str_geo",
              .source = "_max_allowed_settlement_str_geo",
              .substitute = "150"},
             {.key = "max_allowed_relative_rotation_str_geo",
              .source = "_max_allowed_relative_rotation_str_geo",
              .substitute = "100"},
             {.key = "max_allowed_settlement_sls",
              .source = "_max_allowed_settlement_sls",
              .substitute = "150"},
             {.key = "max_allowed_relative_rotation_sls",
              .source = "_max_allowed_relative_rotation_sls",
              .substitute = "300"},
             {"xi3", "_xi3"},
             {"xi4", "_xi4"},
             {"gamma_b", "_gamma_b"},
             {"gamma_s", "_gamma_s"},
             {"gamma_fnk", "_gamma_fnk"},
             {"gamma_m_var_qc", "_gamma_m_var_qc"},
             {"gamma_st", "_gamma_st"},
             {"gamma_gamma", "_gamma_gamma"},
             {"area", "_area"},
             {"e_ea_gem", "_e_ea_gem"},
             {"write_intermediate_results", "_write_intermediate_results"},
             {"use_pile_group", "_use_pile_group"},
             {"overrule_excavation", "_overrule_excavation"},
             {"suppress_qciii_reduction", "_suppress_qciii_reduction"},
             {"use_almere_rules", "_use_almere_rules"},
             {"use_extra_almere_rules", "_use_extra_almere_rules"},
             {"use_compaction", "_use_compaction"},
             {"overrule_excess_pore_pressure", "_overrule_excess_pore_pressure"},
             {"trajectory_begin_end_interval", "_trajectory_begin_end_interval"},
             {.key = "net_bearing_capacity", .source = "_net_bearing_capacity", .substitute = "0"},
             {"cpt_test_level", "_cpt_test_level"}},
};
// The common base of the two option classes. They inherit the computed property, calculation_type
// and _serialize from here, so a change to these members reaches both. _main_calculation_type must
// keep its name, because options_wire looks it up by that text.
constexpr RecordTable options{
    .name = "_CalculationOptions",
    .init = &options_init,
    .members = {hook_property("_main_calculation_type", main_calculation_type,
                              Ann::expr("_MainCalculationType")),
                stored_property("calculation_type", "_calculation_type",
                                Ann::expr("CalculationType")),
                serializer("_serialize", options_wire, Ann::expr("Dict[str, Any]"))},
};

// Expands to a braced pair of keyword and value, so the same name serves as the parameter here and
// as the keyword of the base constructor. A pair with nullptr in place of the name is passed by
// position.
#define PASSED(name) {name, value_of(name)}

// Makes no checks and stores nothing itself; it hands the values to the base constructor, which
// does both. The four limits are in a different order from the base and can be given by position
// here, but they are forwarded by name, so the difference has no effect. Options not forwarded,
// such as surcharge and gamma_st, take the base defaults. A new option needs a parameter here, a
// PASSED entry and a matching keyword in options_params.
constexpr Constructor bearing_options_init{
    .params = {self_(),
               arg("calculation_type", Ann::expr("CalculationType")),
               arg("rigid", Ann::bool_()),
               arg("max_allowed_settlement_str_geo", Ann::int_()).def(150),
               arg("max_allowed_settlement_sls", Ann::int_()).def(150),
               arg("max_allowed_relative_rotation_str_geo", Ann::int_()).def(100),
               arg("max_allowed_relative_rotation_sls", Ann::int_()).def(300),
               kwonly("xi3", Ann::float_()).def_none(),
               kwonly("xi4", Ann::float_()).def_none(),
               kwonly("gamma_b", Ann::float_()).def_none(),
               kwonly("gamma_s", Ann::float_()).def_none(),
               kwonly("gamma_fnk", Ann::float_()).def_none(),
               kwonly("area", Ann::float_()).def_none(),
               kwonly("e_ea_gem", Ann::float_()).def_none(),
               kwonly("write_intermediate_results", Ann::bool_()).def(false),
               kwonly("use_pile_group", Ann::bool_()).def(true),
               kwonly("overrule_excavation", Ann::bool_()).def(false),
               kwonly("suppress_qciii_reduction", Ann::bool_()).def(false),
               kwonly("use_almere_rules", Ann::bool_()).def(false),
               kwonly("use_extra_almere_rules", Ann::bool_()).def(false),
               kwonly("trajectory_begin_end_interval", Ann::expr("Tuple[float, float, float]"))
                   .def_none(),
               kwonly("net_bearing_capacity", Ann::int_()).def_none(),
               kwonly("cpt_test_level", Ann::float_()).def_none()},
    .steps = {{.kind = Step::Kind::Base,
               .base_arguments = {{nullptr, value_of("calculation_type")},
                                  {nullptr, value_of("rigid")},
                                  PASSED("max_allowed_settlement_str_geo"),
                                  PASSED("max_allowed_settlement_sls"),
                                  PASSED("max_allowed_relative_rotation_str_geo"),
                                  PASSED("max_allowed_relative_rotation_sls"),
                                  PASSED("xi3"),
                                  PASSED("xi4"),
                                  PASSED("gamma_b"),
                                  PASSED("gamma_s"),
                                  PASSED("gamma_fnk"),
                                  PASSED("area"),
                                  PASSED("e_ea_gem"),
                                  PASSED("write_intermediate_results"),
                                  PASSED("use_pile_group"),
                                  PASSED("overrule_excavation"),
                                  PASSED("suppress_qciii_reduction"),
                                  PASSED("use_almere_rules"),
                                  PASSED("use_extra_almere_rules"),
                                  PASSED("trajectory_begin_end_interval"),
                                  PASSED("net_bearing_capacity"),
                                  PASSED("cpt_test_level")}}},
    .ret = Ann::returns_none(),
    .doc = docs::bearing_piles_calculation_options_init_doc,
};
// Adds a constructor and nothing else; properties and serialization come from _CalculationOptions,
// named as text in bases.
constexpr RecordTable bearing_options{
    .name = "BearingPilesCalculationOptions",
    .bases = {"_CalculationOptions"},
    .init = &bearing_options_init,
};

// The calculation type is checked before the base constructor runs, so DESIGN_CALCULATION is
// refused with the list of valid types and not with a complaint about a missing trajectory or
// cpt_test_level. There is no cpt_test_level parameter, because the types that require it are not
// accepted here. The settlement and rotation limits are not forwarded either, so they stay None
// and are written with the substitutes of options_wire.
constexpr Constructor tension_options_init{
    .params = {self_(), arg("calculation_type", Ann::expr("CalculationType")),
               arg("rigid", Ann::bool_()), arg("unit_weight_water", Ann::float_()).def(9.81),
               arg("surcharge", Ann::float_()).def(0.0), kwonly("xi3", Ann::float_()).def_none(),
               kwonly("xi4", Ann::float_()).def_none(),
               kwonly("gamma_m_var_qc", Ann::float_()).def_none(),
               kwonly("gamma_st", Ann::float_()).def_none(),
               kwonly("gamma_gamma", Ann::float_()).def_none(),
               kwonly("use_compaction", Ann::bool_()).def(false),
               kwonly("overrule_excavation", Ann::bool_()).def(false),
               kwonly("overrule_excess_pore_pressure", Ann::bool_()).def(true),
               kwonly("trajectory_begin_end_interval", Ann::expr("Tuple[float, float, float]"))
                   .def_none(),
               kwonly("net_bearing_capacity", Ann::int_()).def_none()},
    .steps = {{.kind = Step::Kind::Check,
               .check = valid_calculation_type,
               .source = path("self._VALID_CALCULATION_TYPES"),
               .params = {"calculation_type"},
               .exception = "ModelError",
               .prefix = "Calculation type for Tension Piles (EC7-NL) model must be one of ",
               .suffix = ")"},
              {.kind = Step::Kind::Base,
               .base_arguments = {{nullptr, value_of("calculation_type")},
                                  {nullptr, value_of("rigid")},
                                  PASSED("unit_weight_water"),
                                  PASSED("surcharge"),
                                  PASSED("xi3"),
                                  PASSED("xi4"),
                                  PASSED("gamma_m_var_qc"),
                                  PASSED("gamma_st"),
                                  PASSED("gamma_gamma"),
                                  PASSED("use_compaction"),
                                  PASSED("overrule_excavation"),
                                  PASSED("overrule_excess_pore_pressure"),
                                  PASSED("trajectory_begin_end_interval"),
                                  PASSED("net_bearing_capacity")}}},
    .ret = Ann::returns_none(),
    .doc = docs::tension_piles_calculation_options_init_doc,
};
// The tuple is given as the text of a Python expression that refers to CalculationType.
// valid_calculation_type both searches it and prints it, so its order is the order users see in
// the message. INDICATION_BEARING_CAPACITY and PILE_TIP_LEVEL_AND_NET_BEARING_CAPACITY still have
// to meet the trajectory requirement in the base constructor.
constexpr RecordTable tension_options{
    .name = "TensionPilesCalculationOptions",
    .bases = {"_CalculationOptions"},
    .init = &tension_options_init,
    .attributes = {class_attribute("_VALID_CALCULATION_TYPES",
                                   "(CalculationType.INDICATION_BEARING_CAPACITY, "
                                   "CalculationType.BEARING_CAPACITY_AT_FIXED_PILE_TIP_LEVEL, "
                                   "CalculationType.PILE_TIP_LEVEL_AND_NET_BEARING_CAPACITY)")},
};

#undef PASSED

// _Material -----------------------------------------------------------------------------------

constexpr Constructor material_init{
    .params = {self_(), arg("soil_type", Ann::expr("SoilType")), arg("gam_dry", Ann::float_()),
               arg("gam_wet", Ann::float_()), arg("color", Ann::expr("Color")).def_none(),
               kwonly("e0", Ann::float_()).def(0.001001),
               kwonly("diameter_d50", Ann::float_()).def(0.2),
               kwonly("min_void_ratio", Ann::float_()).def(0.4),
               kwonly("max_void_ratio", Ann::float_()).def(0.8),
               kwonly("cohesion", Ann::float_()).def(0.0), kwonly("phi", Ann::float_()).def(20.0),
               kwonly("cu", Ann::float_()).def(0.0),
               kwonly("max_cone_resist_type", Ann::expr("MaxConeResistType"))
                   .def_expr("MaxConeResistType.STANDARD"),
               kwonly("max_cone_resist", Ann::float_()).def(0.0),
               kwonly("use_tension", Ann::bool_()).def(true), kwonly("ca", Ann::float_()).def(1.0),
               kwonly("cc", Ann::float_()).def(1.0)},
    .steps = {store("_soil_type", value_of("soil_type")), store("_gam_dry", value_of("gam_dry")),
              store("_gam_wet", value_of("gam_wet")),
              store("_color", truthy_or_call("color", "Color.white")), store("_e0", value_of("e0")),
              store("_diameter_d50", value_of("diameter_d50")),
              store("_min_void_ratio", value_of("min_void_ratio")),
              store("_max_void_ratio", value_of("max_void_ratio")),
              store("_cohesion", value_of("cohesion")), store("_phi", value_of("phi")),
              store("_cu", value_of("cu")),
              store("_max_cone_resist_type", value_of("max_cone_resist_type")),
              store("_max_cone_resist", value_of("max_cone_resist")),
              store("_use_tension", value_of("use_tension")), store("_ca", value_of("ca")),
              store("_cc", value_of("cc"))},
    .ret = Ann::returns_none(),
};
// The color key writes the hollant attribute of the stored colour, so something having that
// attribute must be stored: material_init calls Color.white when the colour is None or otherwise
// falsy. The soil type and the cone resistance type are written as the values of their enum
// members, and the numbers go out as stored.
constexpr Serializer material_wire{
    .keys = {{.key = "color", .source = "_color", .wire = Wire::Attribute, .name = "hollant"},
             {"soil_type", "_soil_type", Wire::EnumValue},
             {"gam_dry", "_gam_dry"},
             {"gam_wet", "_gam_wet"},
             {"e0", "_e0"},
             {"diameter_d50", "_diameter_d50"},
             {"min_void_ratio", "_min_void_ratio"},
             {"max_void_ratio", "_max_void_ratio"},
             {"cohesion", "_cohesion"},
             {"phi", "_phi"},
             {"cu", "_cu"},
             {"max_cone_resist_type", "_max_cone_resist_type", Wire::EnumValue},
             {"max_cone_resist", "_max_cone_resist"},
             {"use_tension", "_use_tension"},
             {"ca", "_ca"},
             {"cc", "_cc"}},
};
// Because the fallback is applied in the constructor, the color property gives back white, not
// None, for a material made without a colour.
constexpr RecordTable material{
    .name = "_Material",
    .init = &material_init,
    .members = {stored_property("color", "_color", Ann::expr("Color")),
                serializer("serialize", material_wire, Ann::expr("Dict[str, Any]"))},
};

// _CPT ----------------------------------------------------------------------------------------

constexpr Constructor cpt_init{
    .params = {self_(), arg("measurements", Ann::expr("List[List[float]]")),
               arg("ground_level", Ann::float_()),
               arg("rule", Ann::expr("CPTRule")).def_expr("CPTRule.NEN"),
               arg("min_layer_thickness", Ann::float_()).def(0.1), kwonly("imported", Ann::bool_()),
               kwonly("project_name", Ann::str()).def("Unknown"),
               kwonly("project_id", Ann::str()).def(""),
               kwonly("client_name", Ann::str()).def("Unknown"),
               kwonly("file_date", Ann::expr("datetime")).def_none(),
               kwonly("gef_version", Ann::str()).def("Unknown"),
               kwonly("x", Ann::float_()).def(987000000.0),
               kwonly("y", Ann::float_()).def(987000000.0),
               kwonly("excavation_depth", Ann::float_()).def(0.0)},
    .steps = {{.kind = Step::Kind::Check,
               .check = at_most_length,
               .params = {"measurements"},
               .exception = "ModelError",
               .prefix = "Maximum number of rows in measurement data is 5000 (",
               .suffix = ")",
               .constants = {"5000"}},
              store("_measurements", value_of("measurements")),
              store("_ground_level", value_of("ground_level")),
              store("_rule", value_of("rule")),
              store("_min_layer_thickness", value_of("min_layer_thickness")),
              store("_imported", value_of("imported")),
              store("_project_name", value_of("project_name")),
              store("_project_id", value_of("project_id")),
              store("_client_name", value_of("client_name")),
              store("_file_date", truthy_or_constant("file_date", "datetime(1900, 1, 1)")),
              store("_gef_version", value_of("gef_version")),
              store("_x", value_of("x")),
              store("_y", value_of("y")),
              store("_excavation_depth", value_of("excavation_depth"))},
    .ret = Ann::returns_none(),
};
// The date goes through date_text, which needs an object with strftime. cpt_init guarantees one
// for a missing date by storing datetime(1900, 1, 1) in place of None. The other values are
// written as stored, including x and y when they were left at their default of 987000000.0, and
// rule becomes the value of its enum member. The limit of 5000 in cpt_init counts the rows of the
// outer list, not the numbers within them.
constexpr Serializer cpt_wire{
    .keys = {{"measurements", "_measurements"},
             {"ground_level", "_ground_level"},
             {"rule", "_rule", Wire::EnumValue},
             {"min_layer_thickness", "_min_layer_thickness"},
             {"imported", "_imported"},
             {"project_name", "_project_name"},
             {"project_id", "_project_id"},
             {"client_name", "_client_name"},
             {.key = "file_date", .source = "_file_date", .wire = Wire::Native, .form = date_text},
             {"gef_version", "_gef_version"},
             {"x", "_x"},
             {"y", "_y"},
             {"excavation_depth", "_excavation_depth"}},
};
// The method is called serialize, without an underscore, and profile_wire calls it by that text;
// rename both together. In the constructor imported has no default and is keyword-only, so callers
// must name it although the parameters just before it are optional.
constexpr RecordTable cpt{
    .name = "_CPT",
    .init = &cpt_init,
    .members = {serializer("serialize", cpt_wire, Ann::expr("Dict[str, Any]"))},
};

// ProfileLayer --------------------------------------------------------------------------------

constexpr Constructor layer_init{
    .params = {self_(), arg("top_level", Ann::float_()), arg("material", Ann::str()),
               arg("ad_pore_pressure_at_top", Ann::float_()).def(0.0),
               arg("ad_pore_pressure_at_bottom", Ann::float_()).def(0.0),
               arg("ocr", Ann::float_()).def(1.0)},
    .steps = {store("_top_level", value_of("top_level")), store("_material", value_of("material")),
              store("_ad_pore_pressure_at_top", value_of("ad_pore_pressure_at_top")),
              store("_ad_pore_pressure_at_bottom", value_of("ad_pore_pressure_at_bottom")),
              store("_ocr", value_of("ocr"))},
    .ret = Ann::returns_none(),
    .doc = docs::profile_layer_init_doc,
};
// No substitutes are needed: top_level and material are required, and the other three have numeric
// defaults in layer_init (0.0, 0.0 and 1.0). The material is annotated as text, so a layer refers
// to its material by a string and does not contain a _Material record.
constexpr Serializer layer_wire{
    .keys = {{"top_level", "_top_level"},
             {"material", "_material"},
             {"ad_pore_pressure_at_top", "_ad_pore_pressure_at_top"},
             {"ad_pore_pressure_at_bottom", "_ad_pore_pressure_at_bottom"},
             {"ocr", "_ocr"}},
};
// Here the method does have an underscore, unlike those of _CPT and _Material. profile_wire names
// it that way for the elements of its list.
constexpr RecordTable layer{
    .name = "ProfileLayer",
    .init = &layer_init,
    .members = {stored_property("material", "_material", Ann::str()),
                serializer("_serialize", layer_wire, Ann::expr("Dict[str, Any]"))},
};

// _Profile ------------------------------------------------------------------------------------

constexpr Constructor profile_init{
    .params = {self_(), arg("cpt", Ann::expr("_CPT")),
               arg("layers", Ann::expr("List[ProfileLayer]")), arg("x", Ann::float_()),
               arg("y", Ann::float_()), arg("phreatic_level", Ann::float_()),
               kwonly("pile_tip_level", Ann::float_()).def_none(),
               kwonly("overconsolidation_ratio", Ann::float_()).def_none(),
               kwonly("top_positive_skin_friction", Ann::float_()).def_none(),
               kwonly("bottom_negative_skin_friction", Ann::float_()).def_none(),
               kwonly("expected_ground_level_settlement", Ann::float_()).def_none(),
               kwonly("top_tension_zone", Ann::float_()).def_none()},
    .steps = {{.kind = Step::Kind::Check,
               .check = at_most_length,
               .params = {"layers"},
               .exception = "ModelError",
               .prefix = "Maximum number of layers in profile is 100 (",
               .suffix = ")",
               .constants = {"100"}},
              store("_cpt", value_of("cpt")),
              store("_layers", value_of("layers")),
              store("_x", value_of("x")),
              store("_y", value_of("y")),
              store("_phreatic_level", value_of("phreatic_level")),
              store("_pile_tip_level", value_of("pile_tip_level")),
              store("_overconsolidation_ratio", value_of("overconsolidation_ratio")),
              store("_top_positive_skin_friction", value_of("top_positive_skin_friction")),
              store("_bottom_negative_skin_friction", value_of("bottom_negative_skin_friction")),
              store("_expected_ground_level_settlement",
                    value_of("expected_ground_level_settlement")),
              store("_top_tension_zone", value_of("top_tension_zone"))},
    .ret = Ann::returns_none(),
};
// Nested keys call a method on the stored object: serialize on the one CPT and, through the list
// container, _serialize on each layer, so the layers keep their order. The six optional values
// stay None on the profile and get their substitute when written; a profile without an
// overconsolidation ratio writes 1.0, one without an expected settlement writes 0.11. profile_init
// stores no name, which is why name is declared apart from the keys.
constexpr Serializer profile_wire{
    .keys = {{.key = "cpt", .source = "_cpt", .wire = Wire::Nested, .name = "serialize"},
             {.key = "layers",
              .source = "_layers",
              .wire = Wire::Nested,
              .container = Container::List,
              .name = "_serialize"},
             {"x", "_x"},
             {"y", "_y"},
             {"phreatic_level", "_phreatic_level"},
             {.key = "pile_tip_level", .source = "_pile_tip_level", .substitute = "0.0"},
             {.key = "overconsolidation_ratio",
              .source = "_overconsolidation_ratio",
              .substitute = "1.0"},
             {.key = "top_positive_skin_friction",
              .source = "_top_positive_skin_friction",
              .substitute = "0.0"},
             {.key = "bottom_negative_skin_friction",
              .source = "_bottom_negative_skin_friction",
              .substitute = "0.0"},
             {.key = "expected_ground_level_settlement",
              .source = "_expected_ground_level_settlement",
              .substitute = "0.11"},
             {.key = "top_tension_zone", .source = "_top_tension_zone", .substitute = "0.0"}},
    .leading = "name",
};
// The constructor accepts up to 100 layers, counted before anything is stored; 101 are refused
// with the count in the message. The layers property exposes the same attribute that the
// serializer walks through.
constexpr RecordTable profile{
    .name = "_Profile",
    .init = &profile_init,
    .members = {stored_property("layers", "_layers", Ann::expr("List[ProfileLayer]")),
                serializer("serialize", profile_wire, Ann::expr("Dict[str, Any]"))},
};

} // namespace

// Call once the module has what the tables refer to by text, such as CalculationType, Color and
// CPTRule.
void bind_records(Module& m) {
    // _CalculationOptions comes before the two option classes because they name it as their base;
    // keep that order when adding a table. The list holds pointers, so no table is copied, and the
    // tables are constants with static storage that stay valid after this function returns.
    for (const RecordTable* table : {&metadata, &options, &bearing_options, &tension_options,
                                     &material, &cpt, &layer, &profile})
        make_record(m, *table);
}

} // namespace tarnel::brondel
