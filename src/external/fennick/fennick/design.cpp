// The section prototypes, the members (Member, Beam, CompressionMember, OneWaySlab) and Model,
// the builder of members from prototypes.
#include "external/fennick/objects/bar_params.h"
#include "fennick.h"

namespace tarnel::fennick {

namespace names {
// The strings are the Python spellings, so they must agree with the parameter and attribute names
// of the methods called below. The trailing underscore in class_ and type_ belongs to the Python
// name too. Names such as fatigue, fyk, ftk_by_fyk, epsuk and MATERIAL_PROPERTIES are used below
// but come from an included header.
Name _add_check_section{"_add_check_section"}, _add_member_data_ec2{"_add_member_data_ec2"},
    _check_section{"_check_section"}, _create_1d_section{"_create_1d_section"},
    _create_check_member1d{"_create_check_member1d"},
    _create_cross_section_component{"_create_cross_section_component"},
    _create_cross_section_parameter{"_create_cross_section_parameter"},
    _create_matconcrete_ec2{"_create_matconcrete_ec2"},
    _create_matreinforcement_ec2{"_create_matreinforcement_ec2"},
    _create_reinforced_cross_section{"_create_reinforced_cross_section"}, _height{"_height"},
    _openings{"_openings"}, _outline{"_outline"}, _parameters{"_parameters"}, _rcs{"_rcs"},
    _type{"_type"}, _width{"_width"}, accidental{"accidental"}, aggregate_type{"aggregate_type"},
    bar_surface{"bar_surface"}, bars{"bars"}, BEAM{"BEAM"}, Beam{"Beam"}, BEAM_SLAB{"BEAM_SLAB"},
    calculation_setup{"calculation_setup"}, cement_class{"cement_class"},
    characteristic{"characteristic"}, class_{"class_"}, coeff_kx_for_wmax{"coeff_kx_for_wmax"},
    COLUMN{"COLUMN"}, CompressionMember{"CompressionMember"}, create_bar{"create_bar"},
    create_bar_layer{"create_bar_layer"}, create_component{"create_component"},
    create_extreme{"create_extreme"}, create_stirrup{"create_stirrup"},
    creep_coefficient{"creep_coefficient"}, CrossSectionType{"CrossSectionType"},
    delta_y{"delta_y"}, delta_z{"delta_z"}, dep_params{"dep_params"}, description{"description"},
    design_member_name{"design_member_name"}, diagram_type{"diagram_type"}, diameter{"diameter"},
    e_modulus{"e_modulus"}, exposure_class_data{"exposure_class_data"}, extremes{"extremes"},
    fabrication{"fabrication"}, fck_28{"fck_28"}, frequent{"frequent"}, ftk{"ftk"},
    fundamental{"fundamental"}, GENERAL{"GENERAL"}, GeneralShape{"GeneralShape"},
    material{"material"}, MemberType{"MemberType"}, number_of_bars{"number_of_bars"},
    OneWaySlab{"OneWaySlab"}, openings{"openings"}, origin{"origin"},
    plain_concrete_diagram{"plain_concrete_diagram"}, quasi_permanent{"quasi_permanent"},
    RECT{"RECT"}, relative_humidity{"relative_humidity"}, silica_fume{"silica_fume"}, SLAB{"SLAB"},
    stirrups{"stirrups"}, stone_diameter{"stone_diameter"}, TwoWaySlabType{"TwoWaySlabType"},
    type_{"type_"}, unit_mass{"unit_mass"};
} // namespace names

namespace {

// Section prototypes ----------------------------------------------------------------------------

nb::object rect_type(Call& c) {
    // The enum is looked up when the property is read, so CrossSectionType has to be in the module
    // globals by then, not when the class is bound.
    return getattr(c.global(names::CrossSectionType), names::RECT);
}
// Satisfies the abstract _type property. create_1d_section recognises a GeneralShape by its class
// and does not read this value.
nb::object general_type(Call& c) {
    return getattr(c.global(names::CrossSectionType), names::GENERAL);
}
// The keys end up as keyword argument names in the call to _create_cross_section_parameter, so
// their capitals matter. RectSection(0.5, 1.0) gives {"Width": 0.5, "Height": 1.0}. A new dict is
// built on each read, so changing a returned one leaves the section as it was.
nb::object rect_parameters(Call& c) {
    nb::handle self = c.self();
    nb::dict out;
    out["Width"] = getattr(self, names::_width);
    out["Height"] = getattr(self, names::_height);
    return out;
}
// A polygon is described by its outline and openings, which create_1d_section reads directly. The
// empty dict is here because the abstract _parameters property must be overridden for the class to
// be instantiable.
nb::object no_parameters(Call&) {
    return nb::dict();
}

// Builds the table entry for a property that concrete sections must override. The name pointer is
// stored, not copied, so it has to outlive the table; string literals do.
constexpr Member abstract_property(const char* name, Ann ret) {
    return {.kind = Member::Kind::HookProperty,
            .name = name,
            .impl = abstract_body,
            .ret = ret,
            .abstract = true};
}
// Shared by the abstract properties and their overrides, so that both show the same return
// annotation.
constexpr Ann type_ann = Ann::expr("CrossSectionType");
constexpr Ann parameters_ann = Ann::expr("Dict[str, Any]");
// A base constructor call without arguments, reused by the section constructors that have nothing
// to pass up.
constexpr Step base_call{.kind = Step::Kind::Base};

// Has no steps: the root class of the prototypes stores nothing and does not call further up.
constexpr Constructor prototype_init{.params = {self_()}, .abstract = true};
// The contract that the parametric path of create_1d_section relies on: _type selects the cross
// section and _parameters supplies its keyword arguments. A new parametric shape needs only these
// two properties and a constructor.
constexpr RecordTable prototype{
    .name = "_SectionPrototype",
    .bases = {"ABC"},
    .doc = " Abstract base class of all section prototypes. ",
    .init = &prototype_init,
    .members = {abstract_property("_type", type_ann),
                abstract_property("_parameters", parameters_ann)},
};

// Unlike the root constructor, this one does call its base, which keeps the chain from RectSection
// and GeneralShape up to the root unbroken.
constexpr Constructor prototype_1d_init{
    .params = {self_()}, .steps = {base_call}, .abstract = true};
// Declares both properties abstract again, so this class cannot be instantiated either. It is the
// annotated type of the cs argument of the member builders, which separates 1D sections from the
// 2D prototype.
constexpr RecordTable prototype_1d{
    .name = "SectionPrototype1D",
    .bases = {"_SectionPrototype", "ABC"},
    .doc = " Abstract base class of all 1D section prototypes. ",
    .init = &prototype_1d_init,
    .members = {abstract_property("_type", type_ann),
                abstract_property("_parameters", parameters_ann)},
};

// Both dimensions are stored as given, and rect_parameters reads them back under the same
// attribute names. Both are floats in metres, so swapping them raises no error but turns the
// section on its side: (0.5, 1.0) is half a metre wide and one metre high.
constexpr Constructor rect_init{
    .params = {self_(), arg("width", Ann::float_()), arg("height", Ann::float_())},
    .steps = {base_call, store("_width", value_of("width")), store("_height", value_of("height"))},
    .doc = "\n        :param width: width of the section [m]\n"
           "        :param height: height of the section [m]\n        ",
};
// Takes the parametric path in create_1d_section because it is not a GeneralShape; its geometry
// travels only through _parameters.
constexpr RecordTable rect_section{
    .name = "RectSection",
    .bases = {"SectionPrototype1D"},
    .doc = " Rectangular section, with its origin at the centroid. ",
    .init = &rect_init,
    .members = {hook_property("_type", rect_type, type_ann),
                hook_property("_parameters", rect_parameters, parameters_ann)},
};

// The openings are keyword-only and stay None when not given. That None is stored and later handed
// on unchanged, so it is not turned into an empty list here.
constexpr Constructor general_init{
    .params = {self_(), arg("outline", Ann::expr("Sequence[Tuple[float, float]]")),
               kwonly("openings", Ann::expr("Sequence[Sequence[Tuple[float, float]]]")).def_none()},
    .steps = {base_call, store("_outline", value_of("outline")),
              store("_openings", value_of("openings"))},
    .doc = "\n        :param outline: vertices (y, z) of the outline [m]; closed automatically\n"
           "        :param openings: openings, each given by its vertices (y, z) [m]; closed "
           "automatically\n        ",
};
// create_1d_section finds this class in the module globals under "GeneralShape" and tests with
// isinstance, so subclasses take the polygon path too. Renaming the record without the Name
// constant would break that test.
constexpr RecordTable general_shape{
    .name = "GeneralShape",
    .bases = {"SectionPrototype1D"},
    .doc = " General polygonal section, with or without openings. ",
    .init = &general_init,
    .members = {hook_property("_type", general_type, type_ann),
                hook_property("_parameters", no_parameters, parameters_ann)},
};

// The thickness is stored here once, so derived 2D sections need only pass it up.
constexpr Constructor prototype_2d_init{
    .params = {self_(), arg("thickness", Ann::float_())},
    .steps = {base_call, store("_thickness", value_of("thickness"))},
    .abstract = true,
};
// Derives from _SectionPrototype directly and not from SectionPrototype1D, so a 2D section does
// not match the annotation of the cs argument of the 1D builders.
constexpr RecordTable prototype_2d{
    .name = "_SectionPrototype2D",
    .bases = {"_SectionPrototype", "ABC"},
    .doc = " Abstract base class of all 2D section prototypes. ",
    .init = &prototype_2d_init,
    .members = {abstract_property("_type", type_ann),
                abstract_property("_parameters", parameters_ann)},
};

// Members ---------------------------------------------------------------------------------------

template <Name& owner, Name& property> nb::object member_list(Call& c) {
    // Two attribute reads: first the owned object, then its list. With _rcs and bars this is
    // self._rcs.bars. Member keeps no list of its own, so bars created through any route to the
    // same cross section show up here.
    return getattr(getattr(c.self(), owner), property);
}

// Forwards to the cross section and drops whatever it returns, so callers get None and find the
// new bar through the bars property.
nb::object member_create_bar(Call& c) {
    auto [self, coordinates, diameter, material] = c.args<4>();
    // The arguments go by position, so their order must match create_bar of the cross section as
    // well as the parameter list used for this method.
    call_method(getattr(self, names::_rcs), names::create_bar, {coordinates, diameter, material});
    return nb::none();
}

// The unpacking follows the order of create_bar_layer_params, so reordering that list would
// silently mix up values here. Once unpacked, they are forwarded by keyword and the order no
// longer matters.
nb::object member_create_bar_layer(Call& c) {
    auto [self, origin, diameter, material, number_of_bars, delta_y, delta_z] = c.args<7>();
    call_method_kw(getattr(self, names::_rcs), names::create_bar_layer, {},
                   {{names::origin, origin},
                    {names::diameter, diameter},
                    {names::material, material},
                    {names::number_of_bars, number_of_bars},
                    {names::delta_y, delta_y},
                    {names::delta_z, delta_z}});
    // None is returned on purpose of the declared signature; the layer is reachable through the
    // cross section.
    return nb::none();
}

// The short local names stand for the longer parameters of the table: shear is shear_check,
// torsion is torsion_check, mandrel is mandrel_diameter_factor and anchorage is anchorage_length.
// Only their position links them.
nb::object member_create_stirrup(Call& c) {
    auto [self, points, diameter, material, distance, shear, torsion, mandrel, anchorage] =
        c.args<9>();
    // The last four may be None and are passed on that way. The documented defaults, False, False,
    // 1.0 and 0.0, are therefore not filled in at this level, and a change to them does not belong
    // here.
    call_method(getattr(self, names::_rcs), names::create_stirrup,
                {points, diameter, material, distance, shear, torsion, mandrel, anchorage});
    // As with bars, the created object is not returned; the stirrups property gives access to it.
    return nb::none();
}

// The loadings belong to the check section, not to the cross section that holds the bars, which is
// why this method uses _check_section where the other create methods use _rcs.
nb::object member_create_extreme(Call& c) {
    auto [self, description, accidental, fatigue, frequent, fundamental, characteristic,
          quasi_permanent] = c.args<8>();
    // Keywords keep the six loadings apart, since several share a type: accidental and fundamental
    // are both LoadingULS, and frequent, characteristic and quasi_permanent are all LoadingSLS. A
    // mix-up by position would raise no type error. Loadings left out are passed as None.
    call_method_kw(getattr(self, names::_check_section), names::create_extreme, {},
                   {{names::description, description},
                    {names::accidental, accidental},
                    {names::fatigue, fatigue},
                    {names::frequent, frequent},
                    {names::fundamental, fundamental},
                    {names::characteristic, characteristic},
                    {names::quasi_permanent, quasi_permanent}});
    // The new extreme can be read back through the extremes property.
    return nb::none();
}

// The two objects must belong together: bars go to rcs and loadings to check_section, and
// create_1d_section builds the second from the first. A pair taken from two different sections
// would put reinforcement on one and loads on the other.
constexpr Constructor member_init{
    .params = {self_(), arg("rcs", Ann::expr("ReinforcedCrossSection")),
               arg("check_section", Ann::expr("CheckSection"))},
    .steps = {store("_rcs", value_of("rcs")), store("_check_section", value_of("check_section"))},
};

// A thin front over two objects: bars and stirrups come from and go to _rcs, extremes to
// _check_section. The create methods are bound by position in their parameter lists, so each list
// here must keep the order in which its function unpacks the arguments.
constexpr RecordTable member{
    .name = "Member",
    .doc = " Base class of all member types. ",
    .init = &member_init,
    .members =
        {hook_property("bars", member_list<names::_rcs, names::bars>,
                       Ann::expr("List[ReinforcedBar]"), " The bars of the member. "),
         hook_property("stirrups", member_list<names::_rcs, names::stirrups>,
                       Ann::expr("List[Stirrup]"), " The stirrups of the member. "),
         hook_property("extremes", member_list<names::_check_section, names::extremes>,
                       Ann::expr("List[CheckSectionExtreme]"), " The extremes of the member. "),
         {.kind = Member::Kind::Method,
          .name = "create_bar",
          .impl = member_create_bar,
          .params = fennick_objects::create_bar_params,
          .ret = Ann::returns_none(),
          .doc = " Create a single reinforcement bar.\n\n"
                 "        :param coordinates: position (y, z) of the centre of the bar [m]\n"
                 "        :param diameter: diameter of the bar [m]\n"
                 "        :param material: reinforcement material\n        "},
         {.kind = Member::Kind::Method,
          .name = "create_bar_layer",
          .impl = member_create_bar_layer,
          .params = fennick_objects::create_bar_layer_params,
          .ret = Ann::returns_none(),
          .doc = " Create a line of bars of one diameter and material.\n\n"
                 "        :param origin: position (y, z) of the first bar [m]\n"
                 "        :param diameter: diameter of the bars [m]\n"
                 "        :param material: reinforcement material\n"
                 "        :param number_of_bars: number of bars (minimum 2)\n"
                 "        :param delta_y: distance from the first to the last bar along y [m]\n"
                 "        :param delta_z: distance from the first to the last bar along z [m]\n"
                 "        "},
         {.kind = Member::Kind::Method,
          .name = "create_stirrup",
          .impl = member_create_stirrup,
          .params = {self_(),
                     arg("points", Ann::expr("Sequence[Union[Tuple[float, float], "
                                             "Tuple[Tuple[float, float], Tuple[float, float]]]]")),
                     arg("diameter", Ann::float_()), arg("material", Ann::expr("MatReinforcement")),
                     arg("distance", Ann::float_()), arg("shear_check", Ann::bool_()).def_none(),
                     arg("torsion_check", Ann::bool_()).def_none(),
                     arg("mandrel_diameter_factor", Ann::float_()).def_none(),
                     arg("anchorage_length", Ann::float_()).def_none()},
          .ret = Ann::returns_none(),
          .doc = " Create a stirrup as a polyline.\n\n"
                 "        :param points: vertices (y, z) or arcs ((y_end, z_end), (y_on_arc, "
                 "z_on_arc)); the first entry is the\n"
                 "            start point and must be a vertex [m]\n"
                 "        :param diameter: bar diameter of the stirrup [m]\n"
                 "        :param material: reinforcement material\n"
                 "        :param distance: longitudinal spacing of the stirrups [m]\n"
                 "        :param shear_check: take the stirrup into account in the shear check "
                 "(default: False)\n"
                 "        :param torsion_check: take the stirrup into account in the torsion "
                 "check (default: False)\n"
                 "        :param mandrel_diameter_factor: inner mandrel diameter as a multiple "
                 "of the stirrup diameter\n"
                 "            (default: 1.0)\n"
                 "        :param anchorage_length: anchorage length [m] (default: 0.0)\n"
                 "        "},
         {.kind = Member::Kind::Method,
          .name = "create_extreme",
          .impl = member_create_extreme,
          .params = {self_(), kwonly("description", Ann::str()).def_none(),
                     kwonly("accidental", Ann::expr("LoadingULS")).def_none(),
                     kwonly("fatigue", Ann::expr("FatigueLoading")).def_none(),
                     kwonly("frequent", Ann::expr("LoadingSLS")).def_none(),
                     kwonly("fundamental", Ann::expr("LoadingULS")).def_none(),
                     kwonly("characteristic", Ann::expr("LoadingSLS")).def_none(),
                     kwonly("quasi_permanent", Ann::expr("LoadingSLS")).def_none()},
          .ret = Ann::returns_none(),
          .doc = " Create an extreme: a set of internal forces for which the section is "
                 "verified.\n\n"
                 "        :param description: name of the extreme (default: the section's "
                 "description + ' - E ' + number)\n"
                 "        :param accidental: accidental loading (ULS)\n"
                 "        :param fatigue: fatigue loading\n"
                 "        :param frequent: frequent loading (SLS)\n"
                 "        :param fundamental: fundamental loading (ULS)\n"
                 "        :param characteristic: characteristic loading (SLS)\n"
                 "        :param quasi_permanent: quasi-permanent loading (SLS)\n        "}},
};

// Adds no constructor or members, so it inherits Member's two-argument constructor, which
// create_member relies on. The class only lets callers tell the member types apart.
constexpr RecordTable beam{
    .name = "Beam",
    .bases = {"Member"},
    .doc = " Do not use this __init__ directly, but create the object by "
           ":meth:`~.fennick.Model.create_beam` ",
};
// Same behaviour as Beam; create_member builds it together with MemberType.COLUMN.
constexpr RecordTable compression_member{
    .name = "CompressionMember",
    .bases = {"Member"},
    .doc = " Do not use this __init__ directly, but create the object by "
           ":meth:`~.fennick.Model.create_compression_member` ",
};
// Built together with MemberType.BEAM_SLAB. What distinguishes it in the model is the member type
// recorded by create_1d_section, not this class.
constexpr RecordTable one_way_slab{
    .name = "OneWaySlab",
    .bases = {"Member"},
    .doc = " Do not use this __init__ directly, but create the object by "
           ":meth:`~.fennick.Model.create_one_way_slab` ",
};

// Model -----------------------------------------------------------------------------------------

// self, base_material, name, unit_mass, fck, stone_diameter, cement_class, aggregate_type,
// diagram_type, silica_fume, plain_concrete_diagram, dep_params
nb::object create_concrete_material(Call& c) {
    // Index 0 is self and the others follow the parameter table, so inserting a parameter there
    // shifts each later index here. Note the renaming of fck to fck_28. Without a given fck, None
    // is passed on, and the grade's value is not looked up here, unlike the steel values in
    // create_reinforcement_material.
    return call_method_kw(c.self(), names::_create_matconcrete_ec2, {c[1], c[2]},
                          {{names::unit_mass, c[3]},
                           {names::fck_28, c[4]},
                           {names::stone_diameter, c[5]},
                           {names::cement_class, c[6]},
                           {names::aggregate_type, c[7]},
                           {names::diagram_type, c[8]},
                           {names::silica_fume, c[9]},
                           {names::plain_concrete_diagram, c[10]},
                           {names::dep_params, c[11]}});
}

// self, base_material, name, unit_mass, e_modulus, fyk, ftk_by_fyk, epsuk, type_, bar_surface,
// class_, fabrication, diagram_type
nb::object create_reinforcement_material(Call& c) {
    // The grade's row, read once when either value is missing.
    nb::object row;
    // Loads the row on first use and keeps it for the second call; an invalid nb::object means
    // that it has not been loaded yet. If both values are given, MATERIAL_PROPERTIES is not
    // touched at all. The capture is by reference because the lambda fills the outer row.
    auto from_row = [&](Name& key) {
        if (!row.is_valid())
            row = get_item(c.global(names::MATERIAL_PROPERTIES), c[1]);
        return get_item(row, key);
    };
    // Decided by truth, so 0.0 counts as missing just like None, and the grade's value is taken
    // for both.
    nb::object fyk = truth(c[5]) ? nb::borrow(c[5]) : from_row(names::fyk);
    // Chosen independently of fyk, so one value can come from the caller and the other from the
    // grade.
    nb::object ratio = truth(c[6]) ? nb::borrow(c[6]) : from_row(names::ftk_by_fyk);
    // Computed from the values actually chosen, so it follows an override: fyk=550 with a ratio of
    // 1.08 gives ftk = 594. Taking ftk from the grade instead would contradict the fyk and ratio
    // passed beside it.
    nb::object ftk = multiply(fyk, ratio);
    // All three strength values are passed, already resolved. The strain epsuk is not resolved
    // here and goes on as None when it was left out.
    return call_method_kw(c.self(), names::_create_matreinforcement_ec2, {c[1], c[2]},
                          {{names::unit_mass, c[3]},
                           {names::e_modulus, c[4]},
                           {names::fyk, fyk},
                           {names::ftk_by_fyk, ratio},
                           {names::ftk, ftk},
                           {names::epsuk, c[7]},
                           {names::type_, c[8]},
                           {names::bar_surface, c[9]},
                           {names::class_, c[10]},
                           {names::fabrication, c[11]},
                           {names::diagram_type, c[12]}});
}

// A member builder: its member type and class.
struct MemberKind {
    // The name of an enum member of MemberType, resolved only when a member is created.
    Name& member_type;
    // The name of the Python class to construct, looked up in the module globals. References work
    // here because the Name objects have static storage.
    Name& cls;
};
// The method table points to these through .native, so they must live as long as the module;
// static storage gives them that. To add a builder, add an entry here and a method entry that uses
// create_member with its address.
MemberKind beam_kind{names::BEAM, names::Beam},
    column_kind{names::COLUMN, names::CompressionMember},
    slab_kind{names::BEAM_SLAB, names::OneWaySlab};

// self, cs, material, calculation_control, name, rcs_name, design_member_name, exposure_classes,
// coeff_kx, creep_coefficient, relative_humidity
nb::object create_member(Call& c) {
    // The cast is unchecked: each table entry that uses create_member has to set .native to a
    // MemberKind, as the three builders do. A pointer to another type would be undefined
    // behaviour.
    auto& kind = *static_cast<MemberKind*>(c.native());
    nb::object member_type = getattr(c.global(names::MemberType), kind.member_type);
    // The order differs from the public signature. The member type goes in front, which moves cs
    // to rcs_name up by one, from 1-5 to 2-6. The value c[6], design_member_name, is taken out and
    // passed by keyword, so exposure_classes to relative_humidity keep positions 7-10. Calling by
    // name on self lets a subclass override _create_1d_section.
    nb::object pair =
        call_method_kw(c.self(), names::_create_1d_section,
                       {member_type, c[1], c[2], c[3], c[4], c[5], c[7], c[8], c[9], c[10]},
                       {{names::design_member_name, c[6]}});
    // Expects the pair (rcs, check_section) from create_1d_section; an override must return
    // exactly two items in that order.
    nb::object parts[2];
    unpack(pair, parts, 2);
    // The same order is what Member's constructor takes, so the pair can be passed straight on.
    return construct(c.global(kind.cls), {parts[0], parts[1]});
}

// self, member_type, cs, material, calculation_control, name, rcs_name, exposure_classes,
// coeff_kx, creep_coefficient, relative_humidity, design_member_name
nb::object create_1d_section(Call& c) {
    // Handles do not own a reference; they are enough here because the caller's arguments stay
    // alive for the whole call. New objects made below are held in nb::object instead.
    nb::handle self = c.self(), cs = c[2], material = c[3];
    nb::object section;
    // Polygons need their own path, since their geometry is a list of vertices and not a set of
    // named dimensions. This test comes first because a GeneralShape also has _type and
    // _parameters, but its parameters are empty and would lose the outline.
    if (is_instance(cs, c.global(names::GeneralShape))) {
        // The section is created without geometry, and the outline is then added to it as a
        // component. The material belongs to that component and not to the section itself.
        section = call_method(self, names::_create_cross_section_component);
        call_method_kw(section, names::create_component, {getattr(cs, names::_outline), material},
                       {{names::openings, getattr(cs, names::_openings)}});
    } else {
        // Any other section is described by its type and parameters alone, so a new parametric
        // prototype works without a change here.
        nb::object type = getattr(cs, names::_type);
        nb::object parameters = getattr(cs, names::_parameters);
        // The parameters are copied into a fresh dict because they are used as keyword arguments:
        // the source may be another kind of mapping or a dict that the prototype keeps. The C API
        // signals failure by a null pointer from PyDict_New and -1 from PyDict_Update, so both
        // results are checked.
        nb::object copy = checked(PyDict_New());
        checked_status(PyDict_Update(copy.ptr(), parameters.ptr()));
        // For RectSection(0.5, 1.0) this amounts to
        // _create_cross_section_parameter(CrossSectionType.RECT, material, None, Width=0.5,
        // Height=1.0). A key in _parameters that the method does not accept would fail at this
        // call.
        section = call_star(getattr(self, names::_create_cross_section_parameter),
                            nb::make_tuple(type, material, nb::none()), copy);
    }
    // From here on both paths are the same: the section is wrapped in a reinforced cross section
    // under rcs_name, which is None when the caller gave no name.
    nb::object rcs = call_method(self, names::_create_reinforced_cross_section, {section, c[6]});
    // Index 11 is design_member_name, which is last because it is keyword-only, although the
    // public builders list it before the exposure classes.
    nb::object check_member = call_method(self, names::_create_check_member1d, {c[11]});
    // Links the check member to the reinforced cross section, so both must exist first. The name
    // given here is that of the section, c[5], not rcs_name.
    nb::object check_section =
        call_method(self, names::_add_check_section, {check_member, rcs, c[5]});
    // Attaches the design data to the same check member that the check section refers to. Several
    // arguments change name on the way: calculation_control becomes calculation_setup, coeff_kx
    // becomes coeff_kx_for_wmax and exposure_classes becomes exposure_class_data.
    // TwoWaySlabType.SLAB is passed for each member type, beams and columns included. Optional
    // values left out go on as None.
    call_method_kw(self, names::_add_member_data_ec2,
                   {check_member, c[1], getattr(c.global(names::TwoWaySlabType), names::SLAB)},
                   {{names::calculation_setup, c[4]},
                    {names::coeff_kx_for_wmax, c[8]},
                    {names::exposure_class_data, c[7]},
                    {names::creep_coefficient, c[9]},
                    {names::relative_humidity, c[10]}});
    // The check member is not returned, because Member needs only the cross section for its
    // reinforcement and the check section for its extremes.
    return nb::make_tuple(rcs, check_section);
}

// Keyword-only for callers, but handed to _Model in this order. The class stores nothing itself,
// so all model state lives in the base, and the builders reach it through methods called on self.
constexpr Constructor model_init{
    .params = {self_(), kwonly("project_data", Ann::expr("ProjectData")).def_none(),
               kwonly("code_settings", Ann::expr("CodeSettings")).def_none()},
    .steps = {{.kind = Step::Kind::Base,
               .base_arguments = {{nullptr, value_of("project_data")},
                                  {nullptr, value_of("code_settings")}}}},
    .doc = "\n        Model to create members from section prototypes.\n\n"
           "        Usage::\n\n"
           "            model = Model()\n"
           "            concrete = model.create_concrete_material(ConcreteMaterial.C30_37)\n"
           "            steel = model.create_reinforcement_material(ReinforcementMaterial.B_500B)\n"
           "            beam = model.create_beam(RectSection(0.5, 1.0), concrete)\n"
           "            beam.create_bar((0.0, -0.45), 0.02, steel)\n"
           "            beam.create_extreme(frequent=..., fundamental=...)\n"
           "            input_xml = model.generate_xml_input()\n\n"
           "        A generated input file is not guaranteed to describe a valid model: "
           "validate models by hand\n"
           "        before using them in an automated way.\n\n"
           "        :param project_data: project data\n"
           "        :param code_settings: code settings\n        ",
};

// One list for the three builders, since they share create_member, which reads its arguments by
// index: cs is 1, design_member_name is 6 and relative_humidity is 10. Adding a parameter anywhere
// but at the end shifts those indices, and create_member must change with it.
#define FENNICK_MEMBER_PARAMS                                                                      \
    self_(), arg("cs", Ann::expr("SectionPrototype1D")),                                           \
        arg("material", Ann::expr("MatConcrete")),                                                 \
        kwonly("calculation_control", Ann::expr("CalculationSetup")).def_none(),                   \
        kwonly("name", Ann::str()).def_none(), kwonly("rcs_name", Ann::str()).def_none(),          \
        kwonly("design_member_name", Ann::str()).def_none(),                                       \
        kwonly("exposure_classes", Ann::expr("ExposureClassesDataEc2")).def_none(),                \
        kwonly("coeff_kx", Ann::float_()).def_none(),                                              \
        kwonly("creep_coefficient", Ann::float_()).def_none(),                                     \
        kwonly("relative_humidity", Ann::float_()).def_none()

// The summary has to be a string literal, because the text is joined by concatenation of adjacent
// literals at compile time. The parameter descriptions must be kept in step with
// FENNICK_MEMBER_PARAMS.
#define FENNICK_MEMBER_DOC(summary)                                                                \
    " " summary "\n\n"                                                                             \
    "        :param cs: section prototype\n"                                                       \
    "        :param material: concrete material, created by `create_concrete_material`\n"          \
    "        :param calculation_control: checks to run (default: capacity N-M(-M), shear, "        \
    "interaction, stress\n"                                                                        \
    "            limitation, crack width and detailing)\n"                                         \
    "        :param name: name of the section\n"                                                   \
    "        :param rcs_name: name of the reinforced cross section\n"                              \
    "        :param design_member_name: name of the design member\n"                               \
    "        :param exposure_classes: corrosion exposure classes (default: no corrosion)\n"        \
    "        :param coeff_kx: coefficient k_x of 7.3.1, Dutch annex only (default: 1.0)\n"         \
    "        :param creep_coefficient: final value of the creep coefficient (default: "            \
    "calculated)\n"                                                                                \
    "        :param relative_humidity: relative humidity [%] (default: 65)\n        "

// The three public builders use the same function and differ only in name, return type, summary
// and .native. The table lists _create_1d_section as a method so that create_member can call it by
// name on self. Its parameters are in a different order from the public ones, and both functions
// depend on the order given here.
constexpr RecordTable design_model{
    .name = "Model",
    .bases = {"_Model"},
    .init = &model_init,
    .members =
        {{.kind = Member::Kind::Method,
          .name = "create_concrete_material",
          .impl = create_concrete_material,
          .params =
              {self_(), arg("base_material", Ann::expr("ConcreteMaterial")),
               arg("name", Ann::str()).def_none(), kwonly("unit_mass", Ann::float_()).def(2500.0),
               kwonly("fck", Ann::float_()).def_none(),
               kwonly("stone_diameter", Ann::float_()).def(0.016),
               kwonly("cement_class", Ann::expr("ConcCementClass")).def_expr("ConcCementClass.R"),
               kwonly("aggregate_type", Ann::expr("ConcAggregateType"))
                   .def_expr("ConcAggregateType.QUARTZITE"),
               kwonly("diagram_type", Ann::expr("ConcDiagramType"))
                   .def_expr("ConcDiagramType.PARABOLIC"),
               kwonly("silica_fume", Ann::bool_()).def(false),
               kwonly("plain_concrete_diagram", Ann::bool_()).def(false),
               kwonly("dep_params", Ann::expr("ConcDependentParams")).def_none()},
          .ret = Ann::expr("MatConcreteEc2"),
          .doc = " Create a concrete material.\n\n"
                 "        :param base_material: base grade\n"
                 "        :param name: name of the material (default: the grade's name)\n"
                 "        :param unit_mass: unit mass [kg/m3]\n"
                 "        :param fck: characteristic compressive cylinder strength at 28 days "
                 "[MPa] (default: the grade's)\n"
                 "        :param stone_diameter: aggregate size [m]\n        "},
         {.kind = Member::Kind::Method,
          .name = "create_reinforcement_material",
          .impl = create_reinforcement_material,
          .params = {self_(), arg("base_material", Ann::expr("ReinforcementMaterial")),
                     arg("name", Ann::str()).def_none(),
                     kwonly("unit_mass", Ann::float_()).def(7850.0),
                     kwonly("e_modulus", Ann::float_()).def(200000.0),
                     kwonly("fyk", Ann::float_()).def_none(),
                     kwonly("ftk_by_fyk", Ann::float_()).def_none(),
                     kwonly("epsuk", Ann::float_()).def_none(),
                     kwonly("type_", Ann::expr("ReinfType")).def_expr("ReinfType.BARS"),
                     kwonly("bar_surface", Ann::expr("BarSurface")).def_expr("BarSurface.RIBBED"),
                     kwonly("class_", Ann::expr("ReinfClass")).def_expr("ReinfClass.B"),
                     kwonly("fabrication", Ann::expr("ReinfFabrication"))
                         .def_expr("ReinfFabrication.HOT_ROLLED"),
                     kwonly("diagram_type", Ann::expr("ReinfDiagramType"))
                         .def_expr("ReinfDiagramType.BILINEAR_INCLINED")},
          .ret = Ann::expr("MatReinforcementEc2"),
          .doc = " Create a reinforcement material.\n\n"
                 "        :param base_material: base grade\n"
                 "        :param name: name of the material (default: the grade's name)\n"
                 "        :param unit_mass: unit mass [kg/m3]\n"
                 "        :param e_modulus: Young's modulus [MPa]\n"
                 "        :param fyk: characteristic yield strength [MPa] (default: the grade's)\n"
                 "        :param ftk_by_fyk: ratio k = ftk / fyk (default: the grade's)\n"
                 "        :param epsuk: characteristic strain at maximum load [1e-4] (default: "
                 "the grade's)\n        "},
         {.kind = Member::Kind::Method,
          .name = "create_beam",
          .impl = create_member,
          .params = {FENNICK_MEMBER_PARAMS},
          .ret = Ann::expr("Beam"),
          .doc = FENNICK_MEMBER_DOC("Create a beam section."),
          .native = &beam_kind},
         {.kind = Member::Kind::Method,
          .name = "create_compression_member",
          .impl = create_member,
          .params = {FENNICK_MEMBER_PARAMS},
          .ret = Ann::expr("CompressionMember"),
          .doc = FENNICK_MEMBER_DOC("Create a compression member section."),
          .native = &column_kind},
         {.kind = Member::Kind::Method,
          .name = "create_one_way_slab",
          .impl = create_member,
          .params = {FENNICK_MEMBER_PARAMS},
          .ret = Ann::expr("OneWaySlab"),
          .doc = FENNICK_MEMBER_DOC("Create a one-way slab member section."),
          .native = &slab_kind},
         {.kind = Member::Kind::Method,
          .name = "_create_1d_section",
          .impl = create_1d_section,
          .params = {self_(), arg("member_type", Ann::expr("MemberType")),
                     arg("cs", Ann::expr("SectionPrototype1D")),
                     arg("material", Ann::expr("MatConcrete")),
                     arg("calculation_control", Ann::expr("CalculationSetup")).def_none(),
                     arg("name", Ann::str()).def_none(), arg("rcs_name", Ann::str()).def_none(),
                     arg("exposure_classes", Ann::expr("ExposureClassesDataEc2")).def_none(),
                     arg("coeff_kx", Ann::float_()).def_none(),
                     arg("creep_coefficient", Ann::float_()).def_none(),
                     arg("relative_humidity", Ann::float_()).def_none(),
                     kwonly("design_member_name", Ann::str()).def_none()},
          .ret = Ann::expr("Tuple[ReinforcedCrossSection, CheckSection]")}},
};

} // namespace

// Each base is made before the classes that derive from it: _SectionPrototype before the 1D and 2D
// prototypes, SectionPrototype1D before the concrete sections, and Member before its three
// subclasses. Keep that order when adding a record, since the tables refer to their bases by name.
// Enums and classes used inside the methods are looked up at call time and put no demand on the
// order here.
void bind_design(Module& m) {
    make_record(m, prototype);
    make_record(m, prototype_1d);
    make_record(m, rect_section);
    make_record(m, general_shape);
    make_record(m, prototype_2d);
    make_record(m, member);
    make_record(m, beam);
    make_record(m, compression_member);
    make_record(m, one_way_slab);
    make_record(m, design_model);
}

} // namespace tarnel::fennick
