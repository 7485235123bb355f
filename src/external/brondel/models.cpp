// The model base: the construction, four registries keyed by name with their creators and
// views, the default materials, the completeness test and the model document.
#include "binding/record.h"
#include "brondel.h"
#include "docs.h"

#include "json/json.h"

namespace tarnel::brondel {

using namespace tarnel::binding::record;

namespace {

Name model_error{"ModelError"};

// ModelError with the text made by PyUnicode_FromFormat.
template <typename... Args> [[noreturn]] void refuse(Call& c, const char* format, Args... args) {
    nb::object text = checked(PyUnicode_FromFormat(format, args...));
    raise_with(c.global(model_error), text);
}

// self.<registry>, refusing `name` when it is a key already.
nb::object registry_without(Call& c, AttributeSite& registry, nb::handle name,
                            const char* duplicate) {
    nb::object held = registry.get(c.self());
    if (contains(held, name))
        refuse(c, duplicate, name.ptr());
    return held;
}

void put(nb::handle registry, nb::handle name, nb::handle value) {
    checked_status(PyObject_SetItem(registry.ptr(), name.ptr(), value.ptr()));
}

// Where the models and their profiles keep the attributes the bodies read.
struct ModelSites : ModuleState::Native {
    AttributeSite materials{"_materials"}, profiles{"_profiles"}, pile_types{"_pile_types"},
        piles{"_piles"};
    AttributeSite layer_material{"_material"};
    AttributeSite sequence{"_construction_sequence"}, options{"_calculation_options"},
        level{"_excavation_level"}, distance{"_reduction_cone_resistance"};
};

ModelSites& sites(const Call& c) {
    return c.state().native<ModelSites>();
}

nb::object create_material(Call& c) {
    auto [self, name, material] = c.args<3>();
    nb::object registry =
        registry_without(c, sites(c).materials, name, "Material with name '%S' already exists");
    if (length(name) > 25)
        refuse(c, "Name of material can be max. 25 characters long");
    put(registry, name, material);
    return nb::none();
}

nb::object create_profile(Call& c) {
    static Name layers{"layers"};
    auto [self, name, profile] = c.args<3>();
    ModelSites& s = sites(c);
    nb::object held = s.profiles.get(self);
    const Py_ssize_t count = length(held);
    if (count >= 350)
        refuse(c, "Maximum number of profiles is 350 (currently: %zd)", count);
    nb::object registry =
        registry_without(c, s.profiles, name, "Profile with name '%S' already exists");
    nb::object materials = s.materials.get(self);
    Py_ssize_t number = 0;
    nb::object it = iterate(getattr(profile, layers));
    for (nb::object layer = next_item(it); layer.is_valid(); layer = next_item(it)) {
        ++number;
        nb::object material = s.layer_material.get(layer);
        if (!contains(materials, material))
            refuse(c, "Material with name '%S' does not exist (layer %zd).", material.ptr(),
                   number);
    }
    put(registry, name, profile);
    return nb::none();
}

nb::object create_pile_type(Call& c) {
    auto [self, name, pile_type] = c.args<3>();
    nb::object registry =
        registry_without(c, sites(c).pile_types, name, "Pile type with name '%S' already exists");
    put(registry, name, pile_type);
    return nb::none();
}

nb::object create_pile(Call& c) {
    auto [self, name, pile] = c.args<3>();
    nb::object registry =
        registry_without(c, sites(c).piles, name, "Pile with name '%S' already exists");
    if (length(name) > 10)
        refuse(c, "Name of pile can be max. 10 characters long");
    if (length(registry) >= 200)
        refuse(c, "Maximum number of piles reached (200)");
    put(registry, name, pile);
    return nb::none();
}

// The rows of _default_materials, read once, each a _Material registered under its name.
nb::object create_default_materials(Call& c) {
    static Name rows_name{"_default_materials"}, material_class{"_Material"},
        create{"_create_material"}, phi{"phi"}, cohesion{"cohesion"}, e0{"e0"}, cu{"cu"}, cc{"cc"},
        ca{"ca"}, color{"color"};
    nb::handle self = c.self();
    nb::object rows = getattr(self, rows_name);
    nb::object it = iterate(rows);
    for (nb::object row = next_item(it); row.is_valid(); row = next_item(it)) {
        nb::object v[11];
        unpack(row, v, 11);
        nb::object material = call_kw(c.global(material_class), {v[1], v[2], v[3]},
                                      {{phi, v[4]},
                                       {cohesion, v[5]},
                                       {e0, v[9]},
                                       {cu, v[6]},
                                       {cc, v[7]},
                                       {ca, v[8]},
                                       {color, v[10]}});
        call_method(self, create, {v[0], material});
    }
    return nb::none();
}

// The constructor's last step: the default materials when asked for.
nb::object defaults_when_asked(Call& c) {
    static Name create{"_create_default_materials"};
    if (truth(c[5]))
        call_method(c.self(), create);
    return nb::none();
}

nb::object validate(Call& c) {
    nb::handle self = c.self();
    ModelSites& s = sites(c);
    if (!truth(s.profiles.get(self)))
        refuse(c, "Invalid model: create or import at least 1 profile.");
    if (!truth(s.pile_types.get(self)))
        refuse(c, "Invalid model: create at least 1 pile type.");
    if (!truth(s.piles.get(self)))
        refuse(c, "Invalid model: create at least 1 pile.");
    return nb::none();
}

// None: SAFE; an int or a float (subclasses and bool included): BEGEMANN; else MANUAL.
nb::object reduction_type(Call& c) {
    static Name kinds{"_ReductionConeResistance"}, safe{"SAFE"}, begemann{"BEGEMANN"},
        manual{"MANUAL"};
    nb::object v = sites(c).distance.get(c.self());
    nb::object members = c.global(kinds);
    if (v.is_none())
        return getattr(members, safe);
    if (PyLong_Check(v.ptr()) || PyFloat_Check(v.ptr()))
        return getattr(members, begemann);
    return getattr(members, manual);
}

// The registry's (name, entry) pairs, in order.
template <typename F> void each_entry(nb::handle registry, F&& f) {
    static Name items{"items"};
    nb::object it = iterate(call_method(registry, items));
    for (nb::object entry = next_item(it); entry.is_valid(); entry = next_item(it)) {
        nb::object pair[2];
        unpack(entry, pair, 2);
        f(pair[0], pair[1]);
    }
}

nb::object serialize_materials(Call& c) {
    static Name serialize{"serialize"};
    nb::object out = checked(PyDict_New());
    each_entry(sites(c).materials.get(c.self()), [&](nb::handle name, nb::handle material) {
        put(out, name, call_method(material, serialize));
    });
    return out;
}

// A new list of entry.serialize(name) over the registry.
nb::object named_views(nb::handle registry) {
    static Name serialize{"serialize"};
    nb::object out = checked(PyList_New(0));
    each_entry(registry, [&](nb::handle name, nb::handle entry) {
        checked_status(PyList_Append(out.ptr(), call_method(entry, serialize, {name}).ptr()));
    });
    return out;
}
nb::object serialize_profiles(Call& c) {
    return named_views(sites(c).profiles.get(c.self()));
}
nb::object serialize_pile_types(Call& c) {
    return named_views(sites(c).pile_types.get(c.self()));
}
nb::object serialize_piles(Call& c) {
    return named_views(sites(c).piles.get(c.self()));
}

// The listing properties: the registry views as the instance resolves them.
nb::object view_of(Call& c, Name& view) {
    return call_method(c.self(), view);
}
nb::object materials_view(Call& c) {
    static Name view{"_serialize_materials"};
    return view_of(c, view);
}
nb::object profiles_view(Call& c) {
    static Name view{"_serialize_profiles"};
    return view_of(c, view);
}
nb::object pile_types_view(Call& c) {
    static Name view{"_serialize_pile_types"};
    return view_of(c, view);
}
nb::object piles_view(Call& c) {
    static Name view{"_serialize_piles"};
    return view_of(c, view);
}

// The base document: members 2 to 11 of the model document.
nb::object model_serialize(Call& c) {
    static Name serialize{"_serialize"}, reduction_kind{"_cone_resistance_reduction_type"},
        construction_key{"construction_sequence"}, options_key{"calculation_options"},
        level_key{"excavation_level"}, kind_key{"cone_resistance_reduction_type"},
        distance_key{"reduction_cone_resistance"}, names_key{"soil_names"}, soils_key{"soils"},
        profiles_key{"profiles"}, pile_types_key{"pile_types"}, piles_key{"piles"},
        soils_view{"_serialize_materials"}, profiles_view{"_serialize_profiles"},
        pile_types_view{"_serialize_pile_types"}, piles_view{"_serialize_piles"};
    ModelSites& s = sites(c);
    nb::handle self = c.self();
    nb::object out = checked(presized_dict(10));
    put(out, construction_key, enum_member_value(s.sequence.get(self)));
    put(out, options_key, call_method(s.options.get(self), serialize));
    put(out, level_key, s.level.get(self));
    put(out, kind_key, enum_member_value(getattr(self, reduction_kind)));
    nb::object given = s.distance.get(self);
    put(out, distance_key, given.is_none() ? nb::object(nb::int_(0)) : given);
    nb::object names = checked(PySequence_List(s.materials.get(self).ptr()));
    checked_status(PyList_Sort(names.ptr()));
    put(out, names_key, names);
    put(out, soils_key, call_method(self, soils_view));
    put(out, profiles_key, call_method(self, profiles_view));
    put(out, pile_types_key, call_method(self, pile_types_view));
    put(out, piles_key, call_method(self, piles_view));
    return out;
}

// The model document: the model's own _serialize, then "metadata" (a new Metadata() for a false
// metadata).
nb::object generate_input(Call& c) {
    static Name metadata_class{"Metadata"}, serialize{"_serialize"}, metadata_key{"metadata"};
    auto [self, given] = c.args<2>();
    nb::object metadata = truth(given) ? nb::borrow(given) : call(c.global(metadata_class));
    nb::object document = call_method(self, serialize);
    nb::object out = checked(PyDict_New());
    checked_status(PyDict_Merge(out.ptr(), document.ptr(), 1));
    put(out, metadata_key, call_method(metadata, serialize));
    return out;
}

// The input file: the complete model's document as JSON text in the platform's temporary storage,
// filled into the template by the add-on service, fetched from the second temporary file.
nb::object generate_input_file(Call& c) {
    static Name validate{"_validate"}, generate{"_generate_input"}, api_name{"API"},
        bytes_io{"BytesIO"}, upload{"_upload_temporary_file"},
        urls{"_generate_temporary_file_urls"}, post{"_post_on_addon_endpoint"},
        internal_error{"InternalError"}, file_class{"File"}, from_url{"from_url"},
        content{"getvalue_binary"}, timeout{"timeout"}, input_key{"input_url"},
        upload_key{"upload_url"}, data_key{"upload_data"}, path{"fillbrondeltemplate/v2/jobs/"};
    auto [self, metadata, as_file] = c.args<3>();
    call_method(self, validate);
    nb::object document = call_method(self, generate, {metadata});
    nb::object api = call(c.global(api_name));
    std::string text;
    json::write(document, text);
    nb::object bytes =
        checked(PyBytes_FromStringAndSize(text.data(), static_cast<Py_ssize_t>(text.size())));
    nb::object stream = call(c.global(bytes_io), {bytes});
    nb::object input_url = call_method(api, upload, {stream});
    nb::object locations[3];
    unpack(call_method(api, urls), locations, 3);
    nb::object body = checked(PyDict_New());
    put(body, input_key, input_url);
    put(body, upload_key, locations[0]);
    put(body, data_key, locations[1]);
    try {
        call_kw(c.global(post), {path, body}, {{timeout, nb::int_(60)}});
    } catch (nb::python_error& e) {
        if (!e.matches(c.global(internal_error)))
            throw;
        raise_from(PyExc_Exception, "Input file could not be generated, please check your model",
                   e.value());
    }
    nb::object file = call_method(c.global(file_class), from_url, {locations[2]});
    if (truth(as_file))
        return file;
    return call(c.global(bytes_io), {call_method(file, content)});
}

constexpr Ann none_ann = Ann::returns_none();
constexpr Ann float_ann = Ann::float_();
constexpr Ann mapping_ann = Ann::expr("Dict[str, Any]");
constexpr Ann mappings_ann = Ann::expr("List[Dict[str, Any]]");
constexpr Ann named_mappings_ann = Ann::expr("Dict[str, Dict[str, Any]]");

#define METHOD(name_, impl_, ret_, ...)                                                            \
    {.kind = Member::Kind::Method,                                                                 \
     .name = name_,                                                                                \
     .impl = impl_,                                                                                \
     .params = {__VA_ARGS__},                                                                      \
     .ret = ret_}
// A public method, with its documentation.
#define DOCUMENTED(name_, impl_, ret_, doc_, ...)                                                  \
    {.kind = Member::Kind::Method,                                                                 \
     .name = name_,                                                                                \
     .impl = impl_,                                                                                \
     .params = {__VA_ARGS__},                                                                      \
     .ret = ret_,                                                                                  \
     .doc = doc_}

constexpr Constructor model_init{
    .params = {self_(), arg("construction_sequence", Ann::expr("ConstructionSequence")),
               arg("calculation_options", Ann::expr("_CalculationOptions")),
               arg("excavation_level", Ann::float_()),
               arg("reduction_cone_resistance", Ann::float_()).def_none(),
               kwonly("create_default_materials", Ann::bool_()).def(true)},
    .steps = {store("_construction_sequence", value_of("construction_sequence")),
              store("_calculation_options", value_of("calculation_options")),
              store("_excavation_level", value_of("excavation_level")),
              store("_reduction_cone_resistance", value_of("reduction_cone_resistance")),
              store("_materials", new_dict()), store("_profiles", new_dict()),
              store("_pile_types", new_dict()), store("_piles", new_dict()),
              hook(defaults_when_asked)},
    .ret = none_ann,
};

constexpr RecordTable model{
    .name = "_Model",
    .init = &model_init,
    .members = {hook_property("materials", materials_view, named_mappings_ann),
                hook_property("profiles", profiles_view, mappings_ann),
                hook_property("pile_types", pile_types_view, mappings_ann),
                hook_property("piles", piles_view, mappings_ann),
                {.kind = Member::Kind::HookProperty,
                 .name = "_default_materials",
                 .impl = abstract_body,
                 .ret = Ann::expr("List[tuple]"),
                 .abstract = true},
                hook_property("_cone_resistance_reduction_type", reduction_type,
                              Ann::expr("_ReductionConeResistance")),
                DOCUMENTED("generate_input_file", generate_input_file,
                           Ann::expr("Union[File, BytesIO]"), docs::model_generate_input_file_doc,
                           self_(), arg("metadata", Ann::expr("Metadata")).def_none(),
                           kwonly("as_file", Ann::bool_()).def(false)),
                METHOD("_generate_input", generate_input, mapping_ann, self_(),
                       arg("metadata", Ann::expr("Metadata")).def_none()),
                METHOD("_validate", validate, none_ann, self_()),
                METHOD("_create_material", create_material, none_ann, self_(),
                       arg("name", Ann::str()), arg("material", Ann::expr("_Material"))),
                METHOD("_create_default_materials", create_default_materials, none_ann, self_()),
                METHOD("_create_profile", create_profile, none_ann, self_(),
                       arg("name", Ann::str()), arg("profile", Ann::expr("_Profile"))),
                {.kind = Member::Kind::StaticMethod,
                 .name = "_cpt_from_gef_data",
                 .impl = cpt_from_gef_data,
                 .params = {arg("gef_data", Ann::expr("GEFData")),
                            arg("manual_ground_level", float_ann).def_none(),
                            kwonly("cpt_rule", Ann::expr("CPTRule")).def_expr("CPTRule.NEN"),
                            kwonly("min_layer_thickness", float_ann).def(0.1)},
                 .ret = Ann::expr("Tuple[str, _CPT]")},
                METHOD("_create_pile_type", create_pile_type, none_ann, self_(),
                       arg("name", Ann::str()), arg("pile_type", Ann::expr("_PileType"))),
                METHOD("_create_pile", create_pile, none_ann, self_(), arg("name", Ann::str()),
                       arg("pile", Ann::expr("_Pile"))),
                {.kind = Member::Kind::Method,
                 .name = "_serialize",
                 .impl = model_serialize,
                 .params = {self_()},
                 .ret = mapping_ann,
                 .abstract = true},
                METHOD("_serialize_materials", serialize_materials, named_mappings_ann, self_()),
                METHOD("_serialize_profiles", serialize_profiles, mappings_ann, self_()),
                METHOD("_serialize_pile_types", serialize_pile_types, mappings_ann, self_()),
                METHOD("_serialize_piles", serialize_piles, mappings_ann, self_())},
    .metaclass = "ABCMeta",
    .attributes = {class_attribute("_SOIL_VERSION", "1003"),
                   class_attribute("_BRONDEL_VERSION", "1011")},
};

// BearingPilesModel ---------------------------------------------------------------------------

// super(<cls>, self).<name>(*args): the base's member, past the model's own.
nb::object base_call(Call& c, Name& cls, Name& name, std::initializer_list<nb::handle> args) {
    return call(super_attr(c.global(cls), c.self(), name), args);
}

Name bearing_name{"BearingPilesModel"}, tension_name{"TensionPilesModel"};

nb::object bearing_create_material(Call& c) {
    static Name material_class{"_Material"}, create{"_create_material"}, phi{"phi"},
        diameter_d50{"diameter_d50"};
    auto [self, name, soil_type, gamma_unsat, gamma_sat, friction_angle, d50, color] = c.args<8>();
    nb::object material =
        call_kw(c.global(material_class), {soil_type, gamma_unsat, gamma_sat, color},
                {{phi, friction_angle}, {diameter_d50, d50}});
    call_method(self, create, {name, material});
    return nb::none();
}

// The test record of measurements given by hand: the level of the first row as ground level, the
// rows copied as lists.
nb::object measured_cpt(Call& c, nb::handle measurements, nb::handle rule, nb::handle thickness) {
    static Name cpt_class{"_CPT"}, imported{"imported"};
    nb::object ground = item(item(measurements, 0), 0);
    nb::object rows = checked(PyList_New(0));
    for_each_item(measurements, [&](nb::handle row) {
        checked_status(PyList_Append(rows.ptr(), checked(PySequence_List(row.ptr())).ptr()));
    });
    return call_kw(c.global(cpt_class), {rows, ground, rule, thickness}, {{imported, Py_False}});
}

nb::object bearing_create_profile(Call& c) {
    static Name profile_class{"_Profile"}, create{"_create_profile"},
        pile_tip_level{"pile_tip_level"}, ocr{"overconsolidation_ratio"},
        top_positive{"top_positive_skin_friction"},
        bottom_negative{"bottom_negative_skin_friction"},
        settlement{"expected_ground_level_settlement"};
    nb::handle self = c.self(), name = c[1], layers = c[2], x = c[3], y = c[4];
    nb::object cpt = measured_cpt(c, c[5], c[12], c[13]);
    nb::object profile = call_kw(c.global(profile_class), {cpt, layers, x, y, c[6]},
                                 {{pile_tip_level, c[7]},
                                  {ocr, c[8]},
                                  {top_positive, c[9]},
                                  {bottom_negative, c[10]},
                                  {settlement, c[11]}});
    call_method(self, create, {name, profile});
    return nb::none();
}

// The test record and the name of a parsed GEF file, through the model.
std::pair<nb::object, nb::object> imported_cpt(Call& c, nb::handle gef, nb::handle manual,
                                               nb::handle rule, nb::handle thickness) {
    static Name from_gef{"_cpt_from_gef_data"}, cpt_rule{"cpt_rule"},
        min_layer_thickness{"min_layer_thickness"};
    nb::object pair[2];
    unpack(call_method_kw(c.self(), from_gef, {gef, manual},
                          {{cpt_rule, rule}, {min_layer_thickness, thickness}}),
           pair, 2);
    return {pair[0], pair[1]};
}

// `name` when it is true, else the name of the file.
nb::handle chosen_name(nb::handle name, nb::handle file_name) {
    return truth(name) ? name : file_name;
}

nb::object bearing_import_profile(Call& c) {
    static Name profile_class{"_Profile"}, create{"_create_profile"},
        pile_tip_level{"pile_tip_level"}, ocr{"overconsolidation_ratio"},
        top_positive{"top_positive_skin_friction"},
        bottom_negative{"bottom_negative_skin_friction"},
        settlement{"expected_ground_level_settlement"};
    auto [file_name, cpt] = imported_cpt(c, c[1], c[12], c[13], c[14]);
    nb::object profile = call_kw(c.global(profile_class), {cpt, c[2], c[3], c[4], c[5]},
                                 {{pile_tip_level, c[6]},
                                  {ocr, c[7]},
                                  {top_positive, c[8]},
                                  {bottom_negative, c[9]},
                                  {settlement, c[10]}});
    call_method(c.self(), create, {chosen_name(c[11], file_name), profile});
    return nb::none();
}

nb::object bearing_register_pile_type(Call& c) {
    static Name options{"_calculation_options"}, main_type{"_main_calculation_type"},
        kinds{"_MainCalculationType"}, verification{"VERIFICATION"}, create{"_create_pile_type"};
    auto [self, name, pile_type] = c.args<3>();
    nb::object kind = getattr(getattr(self, options), main_type);
    if (eq(kind, getattr(c.global(kinds), verification)) &&
        length(sites(c).pile_types.get(self)) >= 1)
        refuse(c, "Cannot create more than 1 pile type in combination with calculation of type "
                  "'Verification'");
    base_call(c, bearing_name, create, {name, pile_type});
    return nb::none();
}

nb::object bearing_create_pile_type(Call& c) {
    static Name config_class{"_BearingPileTypeConfig"}, pile_type_class{"_PileType"},
        create{"_create_pile_type"};
    std::vector<nb::handle> values;
    for (size_t i = 3; i < c.size(); ++i)
        values.push_back(c[i]);
    nb::object config = checked(PyObject_Vectorcall(
        c.global(config_class).ptr(), reinterpret_cast<PyObject* const*>(values.data()),
        values.size(), nullptr));
    nb::object pile_type = call(c.global(pile_type_class), {c[2], config});
    call_method(c.self(), create, {c[1], pile_type});
    return nb::none();
}

nb::object bearing_create_pile(Call& c) {
    static Name pile_class{"_Pile"}, create{"_create_pile"}, head{"pile_head_level"},
        surcharge{"surcharge"}, str_geo{"limit_state_str_geo"}, sls{"serviceability_limit_state"};
    auto [self, name, x, y, head_level, load, limit, service] = c.args<8>();
    nb::object pile =
        call_kw(c.global(pile_class), {x, y},
                {{head, head_level}, {surcharge, load}, {str_geo, limit}, {sls, service}});
    call_method(self, create, {name, pile});
    return nb::none();
}

// {"model_type": number, **the base document}.
nb::object typed_document(Call& c, Name& cls, long number) {
    static Name serialize{"_serialize"}, model_type{"model_type"};
    nb::object base = base_call(c, cls, serialize, {});
    nb::object out = checked(PyDict_New());
    put(out, model_type, nb::int_(number));
    checked_status(PyDict_Merge(out.ptr(), base.ptr(), 1));
    return out;
}
nb::object bearing_serialize(Call& c) {
    return typed_document(c, bearing_name, 0);
}

constexpr Constructor bearing_init{
    .params = {self_(), arg("construction_sequence", Ann::expr("ConstructionSequence")),
               arg("calculation_options", Ann::expr("BearingPilesCalculationOptions")),
               arg("excavation_level", Ann::float_()),
               arg("reduction_cone_resistance", Ann::float_()).def_none(),
               kwonly("create_default_materials", Ann::bool_()).def(true)},
    .steps = {{.kind = Step::Kind::Base,
               .base_arguments = {{nullptr, value_of("construction_sequence")},
                                  {nullptr, value_of("calculation_options")},
                                  {nullptr, value_of("excavation_level")},
                                  {nullptr, value_of("reduction_cone_resistance")},
                                  {"create_default_materials",
                                   value_of("create_default_materials")}}}},
    .ret = none_ann,
    .doc = docs::bearing_piles_model_init_doc,
};

constexpr RecordTable bearing_model{
    .name = "BearingPilesModel",
    .bases = {"_Model"},
    .init = &bearing_init,
    .members =
        {DOCUMENTED("create_material", bearing_create_material, none_ann,
                    docs::bearing_piles_model_create_material_doc, self_(), arg("name", Ann::str()),
                    arg("soil_type", Ann::expr("SoilType")), arg("gamma_unsat", float_ann),
                    arg("gamma_sat", float_ann), arg("friction_angle", float_ann),
                    arg("diameter_d50", float_ann).def(0.2),
                    arg("color", Ann::expr("Color")).def_none()),
         DOCUMENTED("create_profile", bearing_create_profile, none_ann,
                    docs::bearing_piles_model_create_profile_doc, self_(), arg("name", Ann::str()),
                    arg("layers", Ann::expr("List[ProfileLayer]")), arg("x", float_ann),
                    arg("y", float_ann),
                    arg("measurements", Ann::expr("List[Tuple[float, float]]")),
                    arg("phreatic_level", float_ann), arg("pile_tip_level", float_ann),
                    arg("overconsolidation_ratio", float_ann),
                    arg("top_positive_skin_friction", float_ann),
                    arg("bottom_negative_skin_friction", float_ann),
                    arg("expected_ground_level_settlement", float_ann),
                    kwonly("cpt_rule", Ann::expr("CPTRule")).def_expr("CPTRule.NEN"),
                    kwonly("min_layer_thickness", float_ann).def(0.1)),
         DOCUMENTED(
             "import_profile", bearing_import_profile, none_ann,
             docs::bearing_piles_model_import_profile_doc, self_(),
             arg("cpt", Ann::expr("GEFData")), arg("layers", Ann::expr("List[ProfileLayer]")),
             arg("x", float_ann), arg("y", float_ann), arg("phreatic_level", float_ann),
             arg("pile_tip_level", float_ann), arg("overconsolidation_ratio", float_ann),
             arg("top_positive_skin_friction", float_ann),
             arg("bottom_negative_skin_friction", float_ann),
             arg("expected_ground_level_settlement", float_ann), arg("name", Ann::str()).def_none(),
             arg("manual_ground_level", float_ann).def_none(),
             kwonly("cpt_rule", Ann::expr("CPTRule")).def_expr("CPTRule.NEN"),
             kwonly("min_layer_thickness", float_ann).def(0.1)),
         METHOD("_create_pile_type", bearing_register_pile_type, none_ann, self_(),
                arg("name", Ann::str()), arg("pile_type", Ann::expr("_PileType"))),
         DOCUMENTED(
             "create_pile_type", bearing_create_pile_type, none_ann,
             docs::bearing_piles_model_create_pile_type_doc, self_(), arg("name", Ann::str()),
             arg("shape", Ann::expr("_PileShape")), arg("pile_type", Ann::expr("PileType")),
             arg("slip_layer", Ann::expr("PileSlipLayer")),
             arg("type_sand_gravel", Ann::expr("PileType")).def_none(),
             arg("type_clay_loam_peat", Ann::expr("PileTypeClayLoamPeat")).def_none(),
             arg("type_p", Ann::expr("PileType")).def_none(),
             arg("load_settlement_curve", Ann::expr("PileLoadSettlementCurve")).def_none(),
             arg("material", Ann::expr("PileMaterial")).def_none(),
             arg("factor_sand_gravel", float_ann).def_none(),
             arg("factor_clay_loam_peat", float_ann).def_none(),
             arg("factor_pile_class", float_ann).def_none(), arg("e_modulus", float_ann).def_none(),
             arg("slip_layer_adhesion", float_ann).def_none(),
             kwonly("use_pre_2016", Ann::bool_()).def(false),
             kwonly("as_prefab", Ann::bool_()).def(false),
             kwonly("qciii_reduction", float_ann).def_none(),
             kwonly("overrule_tip_section_factor", float_ann).def_none(),
             kwonly("overrule_tip_shape_factor", float_ann).def_none()),
         DOCUMENTED("create_pile", bearing_create_pile, none_ann,
                    docs::bearing_piles_model_create_pile_doc, self_(), arg("name", Ann::str()),
                    arg("x", float_ann), arg("y", float_ann), arg("pile_head_level", float_ann),
                    arg("surcharge", float_ann), arg("limit_state_str_geo", float_ann),
                    arg("serviceability_limit_state", float_ann)),
         hook_property("_default_materials", bearing_default_materials, Ann::expr("List[tuple]")),
         METHOD("_serialize", bearing_serialize, mapping_ann, self_())},
};

// TensionPilesModel ---------------------------------------------------------------------------

nb::object tension_create_material(Call& c) {
    static Name material_class{"_Material"}, create{"_create_material"}, phi{"phi"},
        diameter_d50{"diameter_d50"}, resist_type{"max_cone_resist_type"},
        resist{"max_cone_resist"}, min_void{"min_void_ratio"}, max_void{"max_void_ratio"},
        use_tension{"use_tension"};
    nb::object material = call_kw(c.global(material_class), {c[2], c[3], c[4], c[12]},
                                  {{phi, c[5]},
                                   {diameter_d50, c[6]},
                                   {resist_type, c[7]},
                                   {resist, c[8]},
                                   {min_void, c[10]},
                                   {max_void, c[11]},
                                   {use_tension, c[9]}});
    call_method(c.self(), create, {c[1], material});
    return nb::none();
}

nb::object tension_create_profile(Call& c) {
    static Name profile_class{"_Profile"}, create{"_create_profile"},
        pile_tip_level{"pile_tip_level"}, top_tension_zone{"top_tension_zone"};
    nb::object cpt = measured_cpt(c, c[5], c[9], c[10]);
    nb::object profile = call_kw(c.global(profile_class), {cpt, c[2], c[3], c[4], c[6]},
                                 {{pile_tip_level, c[7]}, {top_tension_zone, c[8]}});
    call_method(c.self(), create, {c[1], profile});
    return nb::none();
}

nb::object tension_import_profile(Call& c) {
    static Name profile_class{"_Profile"}, create{"_create_profile"},
        pile_tip_level{"pile_tip_level"}, top_tension_zone{"top_tension_zone"};
    auto [file_name, cpt] = imported_cpt(c, c[1], c[9], c[10], c[11]);
    nb::object profile = call_kw(c.global(profile_class), {cpt, c[2], c[3], c[4], c[5]},
                                 {{pile_tip_level, c[6]}, {top_tension_zone, c[7]}});
    call_method(c.self(), create, {chosen_name(c[8], file_name), profile});
    return nb::none();
}

nb::object tension_create_pile_type(Call& c) {
    static Name config_class{"_TensionPileTypeConfig"}, pile_type_class{"_PileType"},
        create{"_create_pile_type"};
    nb::object config = call(c.global(config_class), {c[3], c[4], c[5], c[6], c[7], c[8]});
    nb::object pile_type = call(c.global(pile_type_class), {c[2], config});
    call_method(c.self(), create, {c[1], pile_type});
    return nb::none();
}

nb::object tension_create_pile(Call& c) {
    static Name pile_class{"_Pile"}, create{"_create_pile"}, head{"pile_head_level"},
        load_max_min{"load_max_min"};
    auto [self, name, x, y, head_level, loads] = c.args<6>();
    nb::object pile =
        call_kw(c.global(pile_class), {x, y}, {{head, head_level}, {load_max_min, loads}});
    call_method(self, create, {name, pile});
    return nb::none();
}

nb::object tension_serialize(Call& c) {
    return typed_document(c, tension_name, 1);
}

constexpr Constructor tension_init{
    .params = {self_(), arg("construction_sequence", Ann::expr("ConstructionSequence")),
               arg("calculation_options", Ann::expr("TensionPilesCalculationOptions")),
               arg("excavation_level", Ann::float_()),
               arg("reduction_cone_resistance", Ann::float_()).def_none(),
               kwonly("create_default_materials", Ann::bool_()).def(true)},
    .steps = {{.kind = Step::Kind::Base,
               .base_arguments = {{nullptr, value_of("construction_sequence")},
                                  {nullptr, value_of("calculation_options")},
                                  {nullptr, value_of("excavation_level")},
                                  {nullptr, value_of("reduction_cone_resistance")},
                                  {"create_default_materials",
                                   value_of("create_default_materials")}}}},
    .ret = none_ann,
    .doc = docs::tension_piles_model_init_doc,
};

constexpr RecordTable tension_model{
    .name = "TensionPilesModel",
    .bases = {"_Model"},
    .init = &tension_init,
    .members =
        {DOCUMENTED("create_material", tension_create_material, none_ann,
                    docs::tension_piles_model_create_material_doc, self_(), arg("name", Ann::str()),
                    arg("soil_type", Ann::expr("SoilType")), arg("gamma_unsat", float_ann),
                    arg("gamma_sat", float_ann), arg("friction_angle", float_ann),
                    arg("diameter_d50", float_ann).def(0.2),
                    arg("max_cone_resist_type", Ann::expr("MaxConeResistType"))
                        .def_expr("MaxConeResistType.STANDARD"),
                    arg("max_cone_resist", float_ann).def(0.0),
                    arg("apply_tension", Ann::bool_()).def(true),
                    arg("min_void_ratio", float_ann).def(0.4),
                    arg("max_void_ratio", float_ann).def(0.8),
                    arg("color", Ann::expr("Color")).def_none()),
         DOCUMENTED("create_profile", tension_create_profile, none_ann,
                    docs::tension_piles_model_create_profile_doc, self_(), arg("name", Ann::str()),
                    arg("layers", Ann::expr("List[ProfileLayer]")), arg("x", float_ann),
                    arg("y", float_ann),
                    arg("measurements", Ann::expr("List[Tuple[float, float]]")),
                    arg("phreatic_level", float_ann), arg("pile_tip_level", float_ann),
                    arg("top_tension_zone", float_ann),
                    kwonly("cpt_rule", Ann::expr("CPTRule")).def_expr("CPTRule.NEN"),
                    kwonly("min_layer_thickness", float_ann).def(0.1)),
         DOCUMENTED(
             "import_profile", tension_import_profile, none_ann,
             docs::tension_piles_model_import_profile_doc, self_(),
             arg("cpt", Ann::expr("GEFData")), arg("layers", Ann::expr("List[ProfileLayer]")),
             arg("x", float_ann), arg("y", float_ann), arg("phreatic_level", float_ann),
             arg("pile_tip_level", float_ann), arg("top_tension_zone", float_ann),
             arg("name", Ann::str()).def_none(), arg("manual_ground_level", float_ann).def_none(),
             kwonly("cpt_rule", Ann::expr("CPTRule")).def_expr("CPTRule.NEN"),
             kwonly("min_layer_thickness", float_ann).def(0.1)),
         DOCUMENTED("create_pile_type", tension_create_pile_type, none_ann,
                    docs::tension_piles_model_create_pile_type_doc, self_(),
                    arg("name", Ann::str()), arg("shape", Ann::expr("_PileShape")),
                    arg("type_sand_gravel", Ann::expr("PileType")),
                    arg("type_clay_loam_peat", Ann::expr("PileTypeClayLoamPeat")),
                    arg("material", Ann::expr("PileMaterial")),
                    arg("factor_sand_gravel", float_ann).def_none(),
                    arg("factor_clay_loam_peat", float_ann).def_none(),
                    arg("unit_weight_material", float_ann).def_none()),
         DOCUMENTED("create_pile", tension_create_pile, none_ann,
                    docs::tension_piles_model_create_pile_doc, self_(), arg("name", Ann::str()),
                    arg("x", float_ann), arg("y", float_ann), arg("pile_head_level", float_ann),
                    arg("load_max_min", Ann::expr("Tuple[float, float]")).def_none()),
         hook_property("_default_materials", tension_default_materials, Ann::expr("List[tuple]")),
         METHOD("_serialize", tension_serialize, mapping_ann, self_())},
};

#undef DOCUMENTED
#undef METHOD

} // namespace

void bind_models(Module& m) {
    make_record(m, model);
    make_record(m, bearing_model);
    make_record(m, tension_model);
}

} // namespace tarnel::brondel
