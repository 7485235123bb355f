// The pile type configurations (the abstract base, bearing and tension), the pile type and the
// pile.
#include "binding/record.h"
#include "brondel.h"

namespace tarnel::brondel {

using namespace tarnel::binding::record;

namespace {

constexpr Ann naming_ann = Ann::expr("Dict[PileTypeClayLoamPeat, str]");
constexpr Ann wire_ann = Ann::expr("Dict[str, Any]");

// The labels of the clay, loam and peat choice, a new dict on every read.
nb::object clay_naming(Call& c, Name& standard) {
    nb::object members = c.global(names::PileTypeClayLoamPeat);
    nb::object out = checked(PyDict_New());
    // PyDict_SetItem takes its own references, so the temporary member may go at the end of the
    // statement.
    checked_status(PyDict_SetItem(out.ptr(), getattr(members, names::ACCORDING_TO_STANDARD).ptr(),
                                  standard.ptr()));
    checked_status(PyDict_SetItem(out.ptr(), getattr(members, names::USER_DEFINED).ptr(),
                                  names::user_defined.ptr()));
    return out;
}
// Read by the serializer of the base class through _type_clay_naming, which is how one config_wire
// gives the bearing model a label of its own.
nb::object bearing_clay_naming(Call& c) {
    return clay_naming(c, names::alpha_s_standard_text);
}
nb::object tension_clay_naming(Call& c) {
    return clay_naming(c, names::according_to_standard);
}

// The shape class refused outright, then the value of `attribute` against the shape's row of
// _VALID_TYPES extended by the two vibrating user-defined types (the row alone first).
nb::object validate_shape(Call& c, Name& refused, Name& attribute, const char* model) {
    // shape is the class of the shape, not an instance: validate_config passes type_of(shape), and
    // both the identity test and the lookup in _VALID_TYPES depend on that.
    auto [self, shape] = c.args<2>();
    // This test has to come before the lookup, because both refused classes have a row in
    // _VALID_TYPES. A bearing configuration of type STEEL on a UserPile would otherwise pass, as
    // that row holds STEEL and MV. Only the class itself is matched, not classes derived from it.
    if (shape.is(c.global(refused)))
        raise(c.global(names::ModelError), "Shape '" + to_text(getattr(shape, names::dunder_name)) +
                                               "' is not a valid option for " + model + " model");
    nb::object row =
        checked(PyObject_GetItem(getattr(self, names::VALID_TYPES).ptr(), shape.ptr()));
    // The value is read from the finished configuration, so the constructor must have stored the
    // attribute before validate is called.
    nb::object v = getattr(self, attribute);
    // The short way for the usual case: BORED_DRILLING on a RoundPile is in the row and returns
    // without a list being built. For a list the answer is the same either way, as the extended
    // list contains the row.
    if (PyList_CheckExact(row.ptr()) && contains(row, v))
        return nb::none();
    nb::object types = c.global(names::PileType);
    // These two types are allowed for every shape that has a row and is not refused. USER_DEFINED
    // is not added and stands in no row of _VALID_TYPES, so it is refused here as the judged type.
    nb::object extra = checked(PyList_New(0));
    checked_status(PyList_Append(extra.ptr(), getattr(types, names::USER_DEFINED_VIBRATING).ptr()));
    checked_status(
        PyList_Append(extra.ptr(), getattr(types, names::USER_DEFINED_LOW_VIBRATING).ptr()));
    // The sum is a new list, so the row, which belongs to a class attribute shared by all
    // configurations, stays as it is. For RectPile it holds PREFAB_CONCRETE, BORED_DRILLING and
    // the two vibrating types.
    nb::object allowed = add(row, extra);
    // The + 1 skips the leading underscore, so the message names the constructor parameter:
    // _pile_type is reported as 'pile_type'. A stored None is in no row and is refused here too.
    if (!contains(allowed, v))
        raise(c.global(names::ModelError), "'" + std::string(attribute.text() + 1) + "' for " +
                                               model + " model must be one of " + to_text(allowed) +
                                               " (currently: " + to_text(v) + ")");
    return nb::none();
}
nb::object bearing_validate(Call& c) {
    return validate_shape(c, names::UserPile, names::_pile_type, "Bearing Piles (EC7-NL)");
}
// A tension configuration has no _pile_type, as its constructor only runs the base one, so the
// type for sand and gravel is judged against the shape.
nb::object tension_validate(Call& c) {
    return validate_shape(c, names::SectionPile, names::_type_sand_gravel,
                          "Tension Piles (EC7-NL)");
}

// Message text only: which members trigger a check is decided by the names passed as the last
// arguments of REQUIRED_WHEN. The numbers are written out, so a renumbered PileType needs a change
// here as well.
#define USER_TYPES                                                                                 \
    "(<PileType.USER_DEFINED_VIBRATING: 25>, <PileType.USER_DEFINED_LOW_VIBRATING: 26>, "          \
    "<PileType.USER_DEFINED: 27>)"
// Leaves out USER_DEFINED, since the checks on pile_type that quote this text react to the two
// vibrating members alone.
#define VIBRATING_PAIR                                                                             \
    "(<PileType.USER_DEFINED_VIBRATING: 25>, <PileType.USER_DEFINED_LOW_VIBRATING: 26>)"

// {subject, value}: value required when subject is one of the members of `enumeration_`.
#define REQUIRED_WHEN(subject_, value_, enumeration_, message_, ...)                               \
    {                                                                                              \
        .kind = Step::Kind::Check, .check = required_when, .source = path(enumeration_),           \
        .params = {subject_, value_}, .exception = "ModelError", .prefix = message_,               \
        .members = {__VA_ARGS__}                                                                   \
    }
// {value, subject}: value within low..high when subject is one of the members.
#define BETWEEN_WHEN(value_, subject_, enumeration_, high_, ...)                                   \
    {                                                                                              \
        .kind = Step::Kind::Check, .check = in_range_when_member, .source = path(enumeration_),    \
        .params = {value_, subject_}, .exception = "ModelError",                                   \
        .prefix = "'" value_ "' must be between 0 and " high_ " (currently ", .suffix = ")",       \
        .members = {__VA_ARGS__}, .constants = {"0", high_}                                        \
    }
// Stores a parameter unchanged. Where a constructor has checks, these steps come after them, so a
// refused value raises before the class stores anything of its own. The attribute names must agree
// with those the serializers read and, for _pile_type and _type_sand_gravel, with those
// validate_shape reads.
#define KEEP(attribute_, param_) store(attribute_, value_of(param_))

// _PileTypeConfig -------------------------------------------------------------------------------

constexpr Constructor config_init{
    .params = {self_(), arg("type_sand_gravel", Ann::expr("PileType")).def_none(),
               arg("type_clay_loam_peat", Ann::expr("PileTypeClayLoamPeat")).def_none(),
               arg("material", Ann::expr("PileMaterial")).def_none(),
               arg("factor_sand_gravel", Ann::float_()).def_none(),
               arg("factor_clay_loam_peat", Ann::float_()).def_none(),
               arg("material_property", Ann::float_()).def_none()},
    .steps = {REQUIRED_WHEN(
                  "type_sand_gravel", "factor_sand_gravel", "PileType",
                  "'factor_sand_gravel' must be set if 'type_sand_gravel' is one of " USER_TYPES,
                  "USER_DEFINED_VIBRATING", "USER_DEFINED_LOW_VIBRATING", "USER_DEFINED"),
              BETWEEN_WHEN("factor_sand_gravel", "type_sand_gravel", "PileType", "9",
                           "USER_DEFINED_VIBRATING", "USER_DEFINED_LOW_VIBRATING", "USER_DEFINED"),
              REQUIRED_WHEN("type_clay_loam_peat", "factor_clay_loam_peat", "PileTypeClayLoamPeat",
                            "'factor_clay_loam_peat' must be set if 'type_clay_loam_peat' is "
                            "PileTypeClayLoamPeat.USER_DEFINED",
                            "USER_DEFINED"),
              BETWEEN_WHEN("factor_clay_loam_peat", "type_clay_loam_peat", "PileTypeClayLoamPeat",
                           "9", "USER_DEFINED"),
              REQUIRED_WHEN("material", "material_property", "PileMaterial",
                            "'unit_weight_material/e_modulus_material' must be set if 'material' "
                            "is PileMaterial.USER_DEFINED",
                            "USER_DEFINED"),
              KEEP("_type_sand_gravel", "type_sand_gravel"),
              KEEP("_type_clay_loam_peat", "type_clay_loam_peat"), KEEP("_material", "material"),
              KEEP("_factor_sand_gravel", "factor_sand_gravel"),
              KEEP("_factor_clay_loam_peat", "factor_clay_loam_peat"),
              KEEP("_material_property", "material_property")},
    .ret = Ann::returns_none(),
};
// The clay entry takes two sources because its labels are not fixed: the member comes from
// _type_clay_loam_peat and the labels from the property _type_clay_naming, which each subclass
// fills in. material_property holds whatever the subclass passed to the base, e_modulus_material
// for bearing and unit_weight_material for tension.
constexpr Serializer config_wire{
    .keys = {{.key = "type_sand_gravel",
              .source = "_type_sand_gravel",
              .wire = Wire::ValueLabelOrNull,
              .name = "_TYPE_NAMING"},
             {"factor_sand_gravel", "_factor_sand_gravel"},
             {.key = "type_clay_loam_peat",
              .source = nullptr,
              .wire = Wire::ValueLabelOf,
              .sources = {"_type_clay_loam_peat", "_type_clay_naming"}},
             {"factor_clay_loam_peat", "_factor_clay_loam_peat"},
             {.key = "material",
              .source = "_material",
              .wire = Wire::ValueLabelOrNull,
              .name = "_MATERIAL_NAMING"},
             {"material_property", "_material_property"}},
};
// The base of both configurations, not to be created itself: ABCMeta refuses an instance while the
// two abstract members lack an implementation. Its constructor lists the check for a factor's
// presence before the one for its range. With type_sand_gravel USER_DEFINED, a factor of None is
// reported as missing and one of 12.5 as not between 0 and 9, while with PREFAB_CONCRETE neither
// check applies. material_property is only checked for presence.
constexpr RecordTable config{
    .name = "_PileTypeConfig",
    .init = &config_init,
    .members = {{.kind = Member::Kind::HookProperty,
                 .name = "_type_clay_naming",
                 .impl = abstract_body,
                 .ret = naming_ann,
                 .abstract = true},
                {.kind = Member::Kind::Method,
                 .name = "validate",
                 .impl = abstract_body,
                 .params = {self_(), arg("shape", Ann::expr("Type[_PileShape]"))},
                 .ret = Ann::returns_none(),
                 .abstract = true},
                serializer("serialize", config_wire, wire_ann)},
    .metaclass = "ABCMeta",
    .attributes = {class_attribute(
        "_VALID_TYPES",
        "{RectPile: [PileType.PREFAB_CONCRETE, PileType.BORED_DRILLING],"
        " RectEnlPile: [PileType.PREFAB_CONCRETE],"
        " UserPile: [PileType.STEEL, PileType.MV],"
        " SectionPile: [PileType.STEEL],"
        " RoundPile: [PileType.DRIVEN_TUBE_BACK_DRIVING, PileType.DRIVEN_TUBE_BACK_VIBRATION,"
        " PileType.STRAIGHT_TIMBER, PileType.SCREW_WITH_GROUT, PileType.CONTINUOUS_FLIGHT_AUGER,"
        " PileType.BORED_DRILLING, PileType.BORED_SHELLING, PileType.MICRO_DOUBLE_EXTORTED,"
        " PileType.MICRO_DOUBLE_NOT_EXTORTED, PileType.MICRO_SINGLE_EXTORTED,"
        " PileType.MICRO_SINGLE_NOT_EXTORTED, PileType.MICRO_ANCHOR_BORED,"
        " PileType.MICRO_ANCHOR_SCREWED, PileType.MICRO_VIBRATED],"
        " TaperPile: [PileType.TAPERED_TIMBER],"
        " HollowPile: [PileType.CLOSED_STEEL, PileType.PREFAB_WITH_GROUT,"
        " PileType.PREFAB_WITHOUT_GROUT, PileType.GROUTED_STEEL_PROFILE,"
        " PileType.GROUTED_STEEL_PIPE],"
        " HollowOpenPile: [PileType.OPEN_STEEL],"
        " RoundEnlPile: [PileType.PREFAB_CONCRETE],"
        " LostTipPile: [PileType.SCREW_LOST_TIP],"
        " DrivenBasePile: [PileType.DRIVEN_TUBE_BACK_DRIVING, PileType.DRIVEN_TUBE_BACK_VIBRATION],"
        " HShapedPile: [PileType.STEEL]}")},
};

// _BearingPileTypeConfig ----------------------------------------------------------------------

// A member of the vibrating pair given where it is no valid option.
#define NOT_AN_OPTION(param_)                                                                      \
    {.kind = Step::Kind::Check,                                                                    \
     .check = forbidden_member,                                                                    \
     .source = path("PileType"),                                                                   \
     .params = {param_},                                                                           \
     .exception = "ModelError",                                                                    \
     .prefix = "'",                                                                                \
     .suffix = "' is not a valid '" param_ "' option for Bearing Piles (EC7-NL) model",            \
     .members = {"USER_DEFINED_VIBRATING", "USER_DEFINED_LOW_VIBRATING"}}
// Makes an optional parameter compulsory when pile_type is one of the vibrating pair. param_ is
// pasted into the message, so it has to be a string literal. Together with NOT_AN_OPTION this
// means that a vibrating pile_type needs a type_sand_gravel and a type_p, neither of which may
// itself be vibrating.
#define NEEDED_FOR_VIBRATING(param_)                                                               \
    REQUIRED_WHEN("pile_type", param_, "PileType",                                                 \
                  "'" param_ "' must be set if 'pile_type' is one of " VIBRATING_PAIR,             \
                  "USER_DEFINED_VIBRATING", "USER_DEFINED_LOW_VIBRATING")
// None is let through, as the factor is only judged when it is set; 12.5 is reported as not
// between 0 and 10. The limit stands both in the message and in .constants, so the two have to be
// changed together.
#define TIP_FACTOR(param_)                                                                         \
    {.kind = Step::Kind::Check,                                                                    \
     .check = in_range_when_set,                                                                   \
     .params = {param_},                                                                           \
     .exception = "ModelError",                                                                    \
     .prefix = "'" param_ "' must be between 0 and 10 (currently ",                                \
     .suffix = ")",                                                                                \
     .constants = {"0", "10"}}

// The base constructor runs first and gets its arguments by position, so the six values must keep
// the order of config_init; e_modulus_material lands in material_property. The base checks
// therefore speak first: type_sand_gravel as USER_DEFINED_VIBRATING without a factor is reported
// as a missing factor, and only with a factor in range as an invalid option. The checks can also
// chain: a vibrating pile_type needs type_p, and if that is USER_DEFINED, factor_pile_class is
// needed too.
constexpr Constructor bearing_config_init{
    .params = {self_(), arg("pile_type", Ann::expr("PileType")),
               arg("slip_layer", Ann::expr("PileSlipLayer")),
               arg("type_sand_gravel", Ann::expr("PileType")).def_none(),
               arg("type_clay_loam_peat", Ann::expr("PileTypeClayLoamPeat")).def_none(),
               arg("type_p", Ann::expr("PileType")).def_none(),
               arg("load_settlement_curve", Ann::expr("PileLoadSettlementCurve")).def_none(),
               arg("material", Ann::expr("PileMaterial")).def_none(),
               arg("factor_sand_gravel", Ann::float_()).def_none(),
               arg("factor_clay_loam_peat", Ann::float_()).def_none(),
               arg("factor_pile_class", Ann::float_()).def_none(),
               arg("e_modulus_material", Ann::float_()).def_none(),
               arg("slip_layer_adhesion", Ann::float_()).def_none(),
               arg("use_pre_2016", Ann::bool_()).def(false),
               arg("as_prefab", Ann::bool_()).def(false),
               arg("qciii_reduction", Ann::float_()).def_none(),
               arg("overrule_tip_section_factor", Ann::float_()).def_none(),
               arg("overrule_tip_shape_factor", Ann::float_()).def_none()},
    .steps = {{.kind = Step::Kind::Base,
               .base_arguments = {{nullptr, value_of("type_sand_gravel")},
                                  {nullptr, value_of("type_clay_loam_peat")},
                                  {nullptr, value_of("material")},
                                  {nullptr, value_of("factor_sand_gravel")},
                                  {nullptr, value_of("factor_clay_loam_peat")},
                                  {nullptr, value_of("e_modulus_material")}}},
              NOT_AN_OPTION("type_sand_gravel"),
              NOT_AN_OPTION("type_p"),
              NEEDED_FOR_VIBRATING("type_sand_gravel"),
              NEEDED_FOR_VIBRATING("type_clay_loam_peat"),
              NEEDED_FOR_VIBRATING("material"),
              NEEDED_FOR_VIBRATING("type_p"),
              NEEDED_FOR_VIBRATING("load_settlement_curve"),
              REQUIRED_WHEN("type_p", "factor_pile_class", "PileType",
                            "'factor_pile_class' must be set if 'type_p' is PileType.USER_DEFINED",
                            "USER_DEFINED"),
              BETWEEN_WHEN("factor_pile_class", "type_p", "PileType", "9", "USER_DEFINED"),
              REQUIRED_WHEN("slip_layer", "slip_layer_adhesion", "PileSlipLayer",
                            "'slip_layer_adhesion' must be set if 'slip_layer' is "
                            "PileSlipLayer.USER_DEFINED",
                            "USER_DEFINED"),
              TIP_FACTOR("overrule_tip_section_factor"),
              TIP_FACTOR("overrule_tip_shape_factor"),
              KEEP("_pile_type", "pile_type"),
              KEEP("_slip_layer", "slip_layer"),
              KEEP("_slip_layer_adhesion", "slip_layer_adhesion"),
              KEEP("_type_p", "type_p"),
              KEEP("_factor_pile_class", "factor_pile_class"),
              KEEP("_load_settlement_curve", "load_settlement_curve"),
              KEEP("_use_pre_2016", "use_pre_2016"),
              KEEP("_as_prefab", "as_prefab"),
              KEEP("_qciii_reduction", "qciii_reduction"),
              KEEP("_overrule_tip_section_factor", "overrule_tip_section_factor"),
              KEEP("_overrule_tip_shape_factor", "overrule_tip_shape_factor")},
    .ret = Ann::returns_none(),
};
// Holds the keys for what the bearing constructor stores itself; the six values kept by the base
// are described in config_wire. pile_type and slip_layer are required parameters and use
// ValueLabel, whereas type_p and load_settlement_curve default to None and need a kind that admits
// null. A new parameter needs a KEEP step and an entry here to reach the output.
constexpr Serializer bearing_config_wire{
    .frame = Serializer::Frame::OwnFirst,
    .keys = {{.key = "pile_type",
              .source = "_pile_type",
              .wire = Wire::ValueLabel,
              .name = "_TYPE_NAMING"},
             {.key = "slip_layer",
              .source = "_slip_layer",
              .wire = Wire::ValueLabel,
              .name = "_SLIP_LAYER_NAMING"},
             {"slip_layer_adhesion", "_slip_layer_adhesion"},
             {.key = "type_p",
              .source = "_type_p",
              .wire = Wire::ValueLabelOrNull,
              .name = "_TYPE_NAMING"},
             {"factor_pile_class", "_factor_pile_class"},
             {"load_settlement_curve", "_load_settlement_curve", Wire::ValueOrNull},
             {"use_pre_2016", "_use_pre_2016"},
             {"as_prefab", "_as_prefab"},
             {"qciii_reduction", "_qciii_reduction"},
             {"overrule_tip_section_factor", "_overrule_tip_section_factor"},
             {"overrule_tip_shape_factor", "_overrule_tip_shape_factor"}},
};
constexpr RecordTable bearing_config{
    .name = "_BearingPileTypeConfig",
    .bases = {"_PileTypeConfig"},
    .init = &bearing_config_init,
    .members = {hook_property("_type_clay_naming", bearing_clay_naming, naming_ann),
                {.kind = Member::Kind::Method,
                 .name = "validate",
                 .impl = bearing_validate,
                 .params = {self_(), arg("shape", Ann::expr("Type[_PileShape]"))},
                 .ret = Ann::returns_none()},
                serializer("serialize", bearing_config_wire, wire_ann)},
};

// _TensionPileTypeConfig ----------------------------------------------------------------------

constexpr Constructor tension_config_init{
    .params = {self_(), arg("type_sand_gravel", Ann::expr("PileType")),
               arg("type_clay_loam_peat", Ann::expr("PileTypeClayLoamPeat")),
               arg("material", Ann::expr("PileMaterial")),
               arg("factor_sand_gravel", Ann::float_()).def_none(),
               arg("factor_clay_loam_peat", Ann::float_()).def_none(),
               arg("unit_weight_material", Ann::float_()).def_none()},
    .steps = {{.kind = Step::Kind::Base,
               .base_arguments = {{nullptr, value_of("type_sand_gravel")},
                                  {nullptr, value_of("type_clay_loam_peat")},
                                  {nullptr, value_of("material")},
                                  {nullptr, value_of("factor_sand_gravel")},
                                  {nullptr, value_of("factor_clay_loam_peat")},
                                  {nullptr, value_of("unit_weight_material")}}}},
    .ret = Ann::returns_none(),
};
// Has no serializer of its own, so the one of the base applies, with the labels of
// tension_clay_naming. The constructor only passes its values on, unit_weight_material in the
// place of material_property, so its checks are those of config_init. Unlike the bearing model it
// accepts a vibrating type_sand_gravel: USER_DEFINED_VIBRATING with a factor of 0.5 passes the
// base checks, and validate allows it for a RectPile.
constexpr RecordTable tension_config{
    .name = "_TensionPileTypeConfig",
    .bases = {"_PileTypeConfig"},
    .init = &tension_config_init,
    .members = {hook_property("_type_clay_naming", tension_clay_naming, naming_ann),
                {.kind = Member::Kind::Method,
                 .name = "validate",
                 .impl = tension_validate,
                 .params = {self_(), arg("shape", Ann::expr("Type[_PileShape]"))},
                 .ret = Ann::returns_none()}},
};

// _PileType -----------------------------------------------------------------------------------

// config.validate(type(shape)), through the configuration.
nb::object validate_config(Call& c) {
    auto [self, shape, config] = c.args<3>();
    // The call goes through the Python method, so the configuration's class picks bearing_validate
    // or tension_validate. An error raised there leaves the constructor, and no pile type is made.
    call_method(config, names::validate, {type_of(shape)});
    return nb::none();
}

// The hook stands before both KEEP steps because shape and configuration are only valid as a pair.
// A TaperPile with a bearing configuration of type BORED_DRILLING, for example, fails here: its
// row holds TAPERED_TIMBER alone and the extension adds only the vibrating types.
constexpr Constructor pile_type_init{
    .params = {self_(), arg("shape", Ann::expr("_PileShape")),
               arg("config", Ann::expr("_PileTypeConfig"))},
    .steps = {hook(validate_config), KEEP("_shape", "shape"), KEEP("_config", "config")},
    .ret = Ann::returns_none(),
};
// Both parts write themselves, and the method differs: _serialize on the shape, serialize on the
// configuration. The name is declared apart from the keys, and no step of pile_type_init stores
// one.
constexpr Serializer pile_type_wire{
    .keys = {{.key = "shape", .source = "_shape", .wire = Wire::Nested, .name = "_serialize"},
             {.key = "config", .source = "_config", .wire = Wire::Nested, .name = "serialize"}},
    .leading = "name",
};
constexpr RecordTable pile_type{
    .name = "_PileType",
    .init = &pile_type_init,
    .members = {serializer("serialize", pile_type_wire, wire_ann)},
};

// _Pile ---------------------------------------------------------------------------------------

constexpr Constructor pile_init{
    .params = {self_(), arg("x", Ann::float_()), arg("y", Ann::float_()),
               kwonly("pile_head_level", Ann::float_()).def(0.0),
               kwonly("surcharge", Ann::float_()).def(0.0),
               kwonly("limit_state_str_geo", Ann::float_()).def(0.0),
               kwonly("serviceability_limit_state", Ann::float_()).def(0.0),
               kwonly("load_max_min", Ann::expr("Tuple[float, float]")).def_none()},
    .steps = {KEEP("_x", "x"), KEEP("_y", "y"), KEEP("_pile_head_level", "pile_head_level"),
              KEEP("_surcharge", "surcharge"), KEEP("_limit_state_str_geo", "limit_state_str_geo"),
              KEEP("_serviceability_limit_state", "serviceability_limit_state"),
              KEEP("_load_max_min", "load_max_min")},
    .ret = Ann::returns_none(),
};
// The entries leave the wire kind at its default, as pile_init takes numbers and a tuple of
// numbers but no enumeration members. load_max_min may also be None, its default.
constexpr Serializer pile_wire{
    .keys = {{"x", "_x"},
             {"y", "_y"},
             {"pile_head_level", "_pile_head_level"},
             {"surcharge", "_surcharge"},
             {"limit_state_str_geo", "_limit_state_str_geo"},
             {"serviceability_limit_state", "_serviceability_limit_state"},
             {"load_max_min", "_load_max_min"}},
    .leading = "name",
};
// pile_init has neither a check nor a hook, so a pile sets no limits of its own on levels and
// loads. Everything after x and y is keyword-only, which keeps the similar numbers from being
// swapped by position.
constexpr RecordTable pile{
    .name = "_Pile",
    .init = &pile_init,
    .members = {serializer("serialize", pile_wire, wire_ann)},
};

#undef TIP_FACTOR
#undef NEEDED_FOR_VIBRATING
#undef NOT_AN_OPTION
#undef KEEP
#undef BETWEEN_WHEN
#undef REQUIRED_WHEN
#undef VIBRATING_PAIR
#undef USER_TYPES

} // namespace

void bind_pile_types(Module& m) {
    // _PileTypeConfig has to come before the bearing and tension tables, because they name it as
    // their base and the class must exist by then.
    for (const RecordTable* table : {&config, &bearing_config, &tension_config, &pile_type, &pile})
        make_record(m, *table);
}

} // namespace tarnel::brondel
