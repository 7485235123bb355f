// The model base: the construction, four registries keyed by name with their creators and
// views, the default materials, the completeness test and the model document.
#include "binding/record.h"
#include "brondel.h"
#include "docs.h"

#include "json/json.h"

namespace tarnel::brondel {

using namespace tarnel::binding::record;

namespace {

// ModelError with the text made by PyUnicode_FromFormat.
template <typename... Args> [[noreturn]] void refuse(Call& c, const char* format, Args... args) {
    // The arguments reach a C variadic function, so each must fit its format code: an object
    // pointer for %S, which prints its str(), and a Py_ssize_t for %zd.
    nb::object text = checked(PyUnicode_FromFormat(format, args...));
    raise_with(c.global(names::ModelError), text);
}

// self.<registry>, refusing `name` when it is a key already.
nb::object registry_without(Call& c, AttributeSite& registry, nb::handle name,
                            const char* duplicate) {
    // The registry is returned after the test so that the caller can store into the same object it
    // was checked against.
    nb::object held = registry.get(c.self());
    if (contains(held, name))
        refuse(c, duplicate, name.ptr());
    return held;
}

// An existing key is overwritten without complaint, so a registry must first pass
// registry_without. The same helper fills the output documents, where the order of the calls sets
// the order of the keys.
void put(nb::handle registry, nb::handle name, nb::handle value) {
    checked_status(PyObject_SetItem(registry.ptr(), name.ptr(), value.ptr()));
}

// Where the models and their profiles keep the attributes the bodies read.
struct ModelSites : ModuleState::Native {
    // These names must match those in the store steps of model_init, since the bodies read what
    // the constructor stored under them.
    AttributeSite materials{"_materials"}, profiles{"_profiles"}, pile_types{"_pile_types"},
        piles{"_piles"};
    // This one is read from a profile's layer, not from the model.
    AttributeSite layer_material{"_material"};
    AttributeSite sequence{"_construction_sequence"}, options{"_calculation_options"},
        level{"_excavation_level"}, distance{"_reduction_cone_resistance"};
};

ModelSites& sites(const Call& c) {
    return c.state().native<ModelSites>();
}

nb::object create_material(Call& c) {
    // The duplicate test runs before the length test, so a long name that is already taken is
    // reported as a duplicate. Nothing is stored until both have passed.
    auto [self, name, material] = c.args<3>();
    nb::object registry =
        registry_without(c, sites(c).materials, name, "Material with name '%S' already exists");
    // A name of 25 characters passes and one of 26 is refused.
    if (length(name) > 25)
        refuse(c, "Name of material can be max. 25 characters long");
    put(registry, name, material);
    return nb::none();
}

nb::object create_profile(Call& c) {
    auto [self, name, profile] = c.args<3>();
    ModelSites& s = sites(c);
    // The count is tested before the name, so a full model reports its limit even for a name it
    // already holds. With 349 profiles one more is accepted; with 350 it is refused.
    nb::object held = s.profiles.get(self);
    const Py_ssize_t count = length(held);
    if (count >= 350)
        refuse(c, "Maximum number of profiles is 350 (currently: %zd)", count);
    nb::object registry =
        registry_without(c, s.profiles, name, "Profile with name '%S' already exists");
    nb::object materials = s.materials.get(self);
    // Layers are numbered from 1 for the message: the number goes up before the test, so an
    // unknown material in the first layer is reported as layer 1.
    Py_ssize_t number = 0;
    nb::object it = iterate(getattr(profile, names::layers));
    for (nb::object layer = next_item(it); layer.is_valid(); layer = next_item(it)) {
        ++number;
        // The layer's value is looked up among the keys of the material registry, so it has to be
        // the name of a material, and that material must be registered before the profile that
        // uses it.
        nb::object material = s.layer_material.get(layer);
        if (!contains(materials, material))
            refuse(c, "Material with name '%S' does not exist (layer %zd).", material.ptr(),
                   number);
    }
    // Reached when each layer's material was found; a refusal in the loop leaves the registry as
    // it was.
    put(registry, name, profile);
    return nb::none();
}

nb::object create_pile_type(Call& c) {
    auto [self, name, pile_type] = c.args<3>();
    // The base sets no limit on the number of pile types. The bearing model overrides this method
    // with its own limit and then calls this one through base_call.
    nb::object registry =
        registry_without(c, sites(c).pile_types, name, "Pile type with name '%S' already exists");
    put(registry, name, pile_type);
    return nb::none();
}

nb::object create_pile(Call& c) {
    auto [self, name, pile] = c.args<3>();
    // The tests run in the order duplicate, length, count, and the first that fails decides the
    // message.
    nb::object registry =
        registry_without(c, sites(c).piles, name, "Pile with name '%S' already exists");
    if (length(name) > 10)
        refuse(c, "Name of pile can be max. 10 characters long");
    // With 199 piles held the new one becomes the 200th; with 200 held it is refused. The length
    // is that of the registry before the new pile is stored.
    if (length(registry) >= 200)
        refuse(c, "Maximum number of piles reached (200)");
    put(registry, name, pile);
    return nb::none();
}

// The rows of _default_materials, read once, each a _Material registered under its name.
nb::object create_default_materials(Call& c) {
    nb::handle self = c.self();
    // The property is abstract in the base, so the rows come from the concrete model's own table.
    nb::object rows = getattr(self, names::_default_materials);
    nb::object it = iterate(rows);
    for (nb::object row = next_item(it); row.is_valid(); row = next_item(it)) {
        // A row has eleven places: the name in v[0], three positional values in v[1] to v[3], and
        // the keyword values in v[4] to v[10].
        nb::object v[11];
        unpack(row, v, 11);
        // The keywords do not follow the order of the row: e0 takes v[9], while cu, cc and ca take
        // v[6], v[7] and v[8]. A change to the row layout has to be made here by index.
        nb::object material = call_kw(c.global(names::Material), {v[1], v[2], v[3]},
                                      {{names::phi, v[4]},
                                       {names::cohesion, v[5]},
                                       {names::e0, v[9]},
                                       {names::cu, v[6]},
                                       {names::cc, v[7]},
                                       {names::ca, v[8]},
                                       {names::color, v[10]}});
        // Going through the method applies the same duplicate and length tests as for a user's
        // material, and any override in a subclass. A refused row ends the loop with the earlier
        // rows already registered.
        call_method(self, names::_create_material, {v[0], material});
    }
    return nb::none();
}

// The constructor's last step: the default materials when asked for.
nb::object defaults_when_asked(Call& c) {
    // Position 5 is create_default_materials, counting self as 0. The hook must run after the
    // store steps, because registering a material needs the _materials dictionary to exist.
    if (truth(c[5]))
        call_method(c.self(), names::_create_default_materials);
    return nb::none();
}

nb::object validate(Call& c) {
    nb::handle self = c.self();
    // An empty registry is false, so each test asks for at least one entry. The first gap found is
    // the one reported: profiles, then pile types, then piles. Materials are not tested.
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
    nb::object v = sites(c).distance.get(c.self());
    nb::object members = c.global(names::ReductionConeResistance);
    // None is told apart from 0: without a value the result is SAFE, while a given 0 or 0.0 is a
    // number and yields BEGEMANN.
    if (v.is_none())
        return getattr(members, names::SAFE);
    if (PyLong_Check(v.ptr()) || PyFloat_Check(v.ptr()))
        return getattr(members, names::BEGEMANN);
    // What remains is any value that is neither None nor a number, for example a list.
    return getattr(members, names::MANUAL);
}

// The registry's (name, entry) pairs, in order.
template <typename F> void each_entry(nb::handle registry, F&& f) {
    // The pair lives for one turn of the loop, so f gets handles that hold good during its call;
    // to keep a name or an entry it must take its own reference, as a dictionary does when
    // storing.
    nb::object it = iterate(call_method(registry, names::items));
    for (nb::object entry = next_item(it); entry.is_valid(); entry = next_item(it)) {
        nb::object pair[2];
        unpack(entry, pair, 2);
        f(pair[0], pair[1]);
    }
}

nb::object serialize_materials(Call& c) {
    nb::object out = checked(PyDict_New());
    // Materials come out as a dictionary from name to document, in the order of registration. The
    // other three registries go through named_entries and are annotated as lists.
    each_entry(sites(c).materials.get(c.self()), [&](nb::handle name, nb::handle material) {
        put(out, name, call_method(material, names::serialize));
    });
    return out;
}

nb::object serialize_profiles(Call& c) {
    // The method name is handed over so that each profile produces its own document; pile types
    // and piles are treated the same way below.
    return named_entries(sites(c).profiles.get(c.self()), names::serialize);
}
nb::object serialize_pile_types(Call& c) {
    return named_entries(sites(c).pile_types.get(c.self()), names::serialize);
}
nb::object serialize_piles(Call& c) {
    return named_entries(sites(c).piles.get(c.self()), names::serialize);
}

// The listing properties: the registry views as the instance resolves them.
nb::object view_of(Call& c, Name& view) {
    // The view is called by name on the instance and not as a C++ function, so a subclass that
    // overrides a _serialize_ method also changes the matching property.
    return call_method(c.self(), view);
}
nb::object materials_view(Call& c) {
    return view_of(c, names::_serialize_materials);
}
nb::object profiles_view(Call& c) {
    return view_of(c, names::_serialize_profiles);
}
nb::object pile_types_view(Call& c) {
    return view_of(c, names::_serialize_pile_types);
}
nb::object piles_view(Call& c) {
    return view_of(c, names::_serialize_piles);
}

// The base document: members 2 to 11 of the model document.
nb::object model_serialize(Call& c) {
    ModelSites& s = sites(c);
    nb::handle self = c.self();
    // Ten keys follow, which is the size asked for; a key added below should raise the number too.
    // The order of the puts is the order in the document, after the model_type that the concrete
    // models place in front.
    nb::object out = checked(presized_dict(10));
    put(out, names::construction_sequence, enum_member_value(s.sequence.get(self)));
    put(out, names::calculation_options, call_method(s.options.get(self), names::_serialize));
    put(out, names::excavation_level, s.level.get(self));
    // The type is read through the property, which works it out from the same attribute that is
    // written next.
    put(out, names::cone_resistance_reduction_type,
        enum_member_value(getattr(self, names::_cone_resistance_reduction_type)));
    nb::object given = s.distance.get(self);
    // A missing value is written as 0, the same as a given 0. The reduction type just above keeps
    // the two apart: SAFE for None, BEGEMANN for a given 0.
    put(out, names::reduction_cone_resistance, given.is_none() ? nb::object(nb::int_(0)) : given);
    // Listing a dictionary gives its keys in a new list, so sorting it leaves the registry's own
    // order alone. The local variable does not hide the namespace of the same name, because a
    // lookup before :: passes over variables.
    nb::object names = checked(PySequence_List(s.materials.get(self).ptr()));
    checked_status(PyList_Sort(names.ptr()));
    // The names are sorted here, while the soils below keep the order of registration; an entry's
    // position in one says nothing about its position in the other.
    put(out, names::soil_names, names);
    // The four registries are written through the methods on self, so the document and the listing
    // properties show the same content, overrides included.
    put(out, names::soils, call_method(self, names::_serialize_materials));
    put(out, names::profiles, call_method(self, names::_serialize_profiles));
    put(out, names::pile_types, call_method(self, names::_serialize_pile_types));
    put(out, names::piles, call_method(self, names::_serialize_piles));
    return out;
}

// The model document: the model's own _serialize, then "metadata" (a new Metadata() for a false
// metadata).
nb::object generate_input(Call& c) {
    auto [self, given] = c.args<2>();
    // None and any other false value lead to a fresh Metadata(). A given object is borrowed, which
    // adds a reference for the time of this call.
    nb::object metadata = truth(given) ? nb::borrow(given) : call(c.global(names::Metadata));
    // The call goes to the concrete model, whose document starts with model_type and continues
    // with the base document.
    nb::object document = call_method(self, names::_serialize);
    nb::object out = checked(PyDict_New());
    // The merge goes into a new dictionary, so adding the metadata does not alter the one that
    // _serialize returned. The existing key order is kept and metadata comes last.
    checked_status(PyDict_Merge(out.ptr(), document.ptr(), 1));
    put(out, names::metadata, call_method(metadata, names::_serialize));
    return out;
}

// The input file: the complete model's document as JSON text in the platform's temporary storage,
// filled into the template by the add-on service, fetched from the second temporary file.
nb::object generate_input_file(Call& c) {
    auto [self, metadata, as_file] = c.args<3>();
    // Validation comes first, so that an incomplete model is refused with a ModelError before
    // anything is serialized or uploaded.
    call_method(self, names::_validate);
    // The document is made by the public route through the instance, so the uploaded text matches
    // what _generate_input returns for the same metadata.
    nb::object document = call_method(self, names::_generate_input, {metadata});
    nb::object api = call(c.global(names::API));
    std::string text;
    json::write(document, text);
    // The bytes object copies the text with its explicit size, so it does not depend on the string
    // afterwards or on a terminating zero.
    nb::object bytes =
        checked(PyBytes_FromStringAndSize(text.data(), static_cast<Py_ssize_t>(text.size())));
    nb::object stream = call(c.global(names::BytesIO), {bytes});
    nb::object input_url = call_method(api, names::_upload_temporary_file, {stream});
    // Three values are expected: the address to upload to, the data that goes with that upload,
    // and the address from which the result is read. The first two go to the service, the third
    // stays here for the fetch.
    nb::object locations[3];
    unpack(call_method(api, names::_generate_temporary_file_urls), locations, 3);
    nb::object body = checked(PyDict_New());
    put(body, names::input_url, input_url);
    put(body, names::upload_url, locations[0]);
    put(body, names::upload_data, locations[1]);
    // Just the service call is inside the try. Errors from the validation, the serialization or
    // the upload above reach the caller unchanged.
    try {
        call_kw(c.global(names::_post_on_addon_endpoint),
                {names::fillbrondeltemplate_v2_jobs, body}, {{names::timeout, nb::int_(60)}});
    } catch (nb::python_error& e) {
        // An InternalError is replaced by a general message that points to the model, with the
        // original error attached as its cause. Any other Python error is thrown on as it is.
        if (!e.matches(c.global(names::InternalError)))
            throw;
        raise_from(PyExc_Exception, "Input file could not be generated, please check your model",
                   e.value());
    }
    // The result is fetched after the service call has returned without an error, since that call
    // is what fills the file at this address.
    nb::object file = call_method(c.global(names::File), names::from_url, {locations[2]});
    if (truth(as_file))
        return file;
    // Without as_file the content is read in full and wrapped in a BytesIO, so the caller gets a
    // stream in memory instead of a File.
    return call(c.global(names::BytesIO), {call_method(file, names::getvalue_binary)});
}

constexpr Ann none_ann = Ann::returns_none();
constexpr Ann float_ann = Ann::float_();
constexpr Ann mapping_ann = Ann::expr("Dict[str, Any]");
constexpr Ann mappings_ann = Ann::expr("List[Dict[str, Any]]");
constexpr Ann named_mappings_ann = Ann::expr("Dict[str, Dict[str, Any]]");

// The macro parameters end in an underscore because the preprocessor would otherwise replace the
// designators .name, .impl and .ret as well. The method's own parameters come last as they vary in
// number, and self_() is one of them.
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

// The order of the parameters fixes the positions that hooks read, such as c[5] in
// defaults_when_asked. The order of the steps matters as well: the four registries are created
// before the hook that fills one of them. The two concrete models run these steps through their
// Base step.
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

// With ABCMeta as metaclass, the abstract _default_materials and _serialize keep the base from
// being instantiated; both concrete models supply them. The base's _serialize still has a real
// body, which provides the shared part of the document. Renaming a member here also means changing
// the calls that reach it by name, since the bodies call one another through the instance.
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
    // The lookup starts after cls in the method resolution order. An override needs this to reach
    // the method it replaces; call_method on self would find the override again and recurse
    // without end.
    return call(super_attr(c.global(cls), c.self(), name), args);
}

nb::object bearing_create_material(Call& c) {
    auto [self, name, soil_type, gamma_unsat, gamma_sat, friction_angle, d50, color] = c.args<8>();
    // The colour is passed as the fourth positional value here, while create_default_materials
    // gives it by keyword. Material properties that this model does not take as parameters are
    // left to the defaults of the record.
    nb::object material =
        call_kw(c.global(names::Material), {soil_type, gamma_unsat, gamma_sat, color},
                {{names::phi, friction_angle}, {names::diameter_d50, d50}});
    // The material is built before its name is tested, so invalid values are reported ahead of a
    // duplicate name.
    call_method(self, names::_create_material, {name, material});
    return nb::none();
}

// The test record of measurements given by hand: the level of the first row as ground level, the
// rows copied as lists.
nb::object measured_cpt(Call& c, nb::handle measurements, nb::handle rule, nb::handle thickness) {
    // The measurements need at least one row, as the first value of the first row becomes the
    // ground level. For rows (1.5, 2.0) and (1.0, 3.0) the level is 1.5; the values are used as
    // given, without the division by 1000 of the GEF route.
    nb::object ground = item(item(measurements, 0), 0);
    nb::object rows = checked(PyList_New(0));
    for_each_item(measurements, [&](nb::handle row) {
        // Each row becomes a new list, so tuples are accepted and later changes to the caller's
        // rows do not reach the record. The temporary list lives until the end of the statement,
        // by which time the append has taken its own reference.
        checked_status(PyList_Append(rows.ptr(), checked(PySequence_List(row.ptr())).ptr()));
    });
    // This flag separates the record from one read from a GEF file, which is created with True.
    return call_kw(c.global(names::CPT), {rows, ground, rule, thickness},
                   {{names::imported, Py_False}});
}

nb::object bearing_create_profile(Call& c) {
    // The positions follow the parameters of create_profile in the table, with self at 0. The
    // keyword-only parameters come after the positional ones, which puts cpt_rule at 12 and
    // min_layer_thickness at 13.
    nb::handle self = c.self(), name = c[1], layers = c[2], x = c[3], y = c[4];
    nb::object cpt = measured_cpt(c, c[5], c[12], c[13]);
    // The phreatic level, c[6], is the fifth positional value; the remaining levels go by keyword.
    // Swapping two of these indexes would raise no error, as they are all plain numbers.
    nb::object profile = call_kw(c.global(names::Profile), {cpt, layers, x, y, c[6]},
                                 {{names::pile_tip_level, c[7]},
                                  {names::overconsolidation_ratio, c[8]},
                                  {names::top_positive_skin_friction, c[9]},
                                  {names::bottom_negative_skin_friction, c[10]},
                                  {names::expected_ground_level_settlement, c[11]}});
    // The base method checks that each layer's material is known, so the materials have to be
    // created before this call.
    call_method(self, names::_create_profile, {name, profile});
    return nb::none();
}

// The test record and the name of a parsed GEF file, through the model.
std::pair<nb::object, nb::object> imported_cpt(Call& c, nb::handle gef, nb::handle manual,
                                               nb::handle rule, nb::handle thickness) {
    nb::object pair[2];
    // The static method is reached through the instance, so a subclass may replace the way a GEF
    // file is read. A manual level of None makes it use the level in the file.
    unpack(call_method_kw(c.self(), names::_cpt_from_gef_data, {gef, manual},
                          {{names::cpt_rule, rule}, {names::min_layer_thickness, thickness}}),
           pair, 2);
    // The name comes first and the record second, the order in which the importers bind them.
    return {pair[0], pair[1]};
}

// `name` when it is true, else the name of the file.
nb::handle chosen_name(nb::handle name, nb::handle file_name) {
    // The result is a borrowed handle to one of the two arguments, so both must outlive its use.
    // An empty name counts as not given.
    return truth(name) ? name : file_name;
}

nb::object bearing_import_profile(Call& c) {
    // Here position 1 is the GEF data and the name is optional at 11, so the indexes lie one lower
    // than in create_profile: the phreatic level is c[5] here and c[6] there. The manual level,
    // the rule and the thickness are at 12, 13 and 14.
    auto [file_name, cpt] = imported_cpt(c, c[1], c[12], c[13], c[14]);
    nb::object profile = call_kw(c.global(names::Profile), {cpt, c[2], c[3], c[4], c[5]},
                                 {{names::pile_tip_level, c[6]},
                                  {names::overconsolidation_ratio, c[7]},
                                  {names::top_positive_skin_friction, c[8]},
                                  {names::bottom_negative_skin_friction, c[9]},
                                  {names::expected_ground_level_settlement, c[10]}});
    // Without a given name, importing the same file twice fails as a duplicate, because both
    // profiles would carry the file's name.
    call_method(c.self(), names::_create_profile, {chosen_name(c[11], file_name), profile});
    return nb::none();
}

nb::object bearing_register_pile_type(Call& c) {
    auto [self, name, pile_type] = c.args<3>();
    // This is the bearing model's override of _create_pile_type. The calculation type is read from
    // the options at each call, so it is the current setting that decides.
    nb::object kind =
        getattr(getattr(self, names::_calculation_options), names::_main_calculation_type);
    // In a verification the first pile type finds an empty registry and passes; the second finds
    // one entry and is refused. This happens before the duplicate test, so even a repeated name
    // gets this message. Other calculation types skip the count.
    if (eq(kind, getattr(c.global(names::MainCalculationType), names::VERIFICATION)) &&
        length(sites(c).pile_types.get(self)) >= 1)
        refuse(c, "Cannot create more than 1 pile type in combination with calculation of type "
                  "'Verification'");
    // The base method does the duplicate test and the storing.
    base_call(c, names::BearingPilesModel, names::_create_pile_type, {name, pile_type});
    return nb::none();
}

nb::object bearing_create_pile_type(Call& c) {
    // The values from position 3 on, pile_type and what follows it, are passed by position in the
    // order of the table. A parameter inserted or moved there has to be matched in
    // BearingPileTypeConfig. The name and the shape, at 1 and 2, are not part of the
    // configuration.
    std::vector<nb::handle> values;
    for (size_t i = 3; i < c.size(); ++i)
        values.push_back(c[i]);
    // A handle holds a single PyObject pointer, which is why the vector's storage can be read as
    // the argument array. The handles own no references; the arguments of the running call keep
    // the objects alive. The null at the end means that there are no keyword arguments.
    nb::object config = checked(PyObject_Vectorcall(
        c.global(names::BearingPileTypeConfig).ptr(),
        reinterpret_cast<PyObject* const*>(values.data()), values.size(), nullptr));
    nb::object pile_type = call(c.global(names::PileTypeRecord), {c[2], config});
    // The call by name reaches bearing_register_pile_type, so the limit for a verification applies
    // here too. The configuration has been built by then, and errors in its values come first.
    call_method(c.self(), names::_create_pile_type, {c[1], pile_type});
    return nb::none();
}

nb::object bearing_create_pile(Call& c) {
    auto [self, name, x, y, head_level, load, limit, service] = c.args<8>();
    // The short local names map onto the record's keywords by meaning, not by position: load is
    // the surcharge, limit the STR/GEO limit state and service the serviceability limit state.
    nb::object pile = call_kw(c.global(names::Pile), {x, y},
                              {{names::pile_head_level, head_level},
                               {names::surcharge, load},
                               {names::limit_state_str_geo, limit},
                               {names::serviceability_limit_state, service}});
    // This model does not override _create_pile, so the base's tests on the name and the number of
    // piles apply directly.
    call_method(self, names::_create_pile, {name, pile});
    return nb::none();
}

// {"model_type": number, **the base document}.
constexpr Serializer bearing_wire{
    .frame = Serializer::Frame::OwnFirst,
    .keys = {{.key = "model_type", .source = nullptr, .substitute = "0"}}};

// The single step forwards everything to the base constructor. A null key passes the value by
// position; create_default_materials needs its keyword because the base declares it keyword-only.
// The default materials are still those of this model, since the base's hook looks up
// _default_materials on the instance.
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

// The parameter order in each entry is a contract with the body that reads c[i], so a new
// parameter shifts the indexes after it. The public create_ methods build records and hand them to
// the underscored methods that register them; of those, this table overrides just
// _create_pile_type.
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
         serializer("_serialize", bearing_wire, mapping_ann)},
};

// TensionPilesModel ---------------------------------------------------------------------------

nb::object tension_create_material(Call& c) {
    // The colour is the last parameter, c[12], but the fourth positional value of the record. The
    // public parameter apply_tension, c[9], is passed under the keyword use_tension.
    nb::object material = call_kw(c.global(names::Material), {c[2], c[3], c[4], c[12]},
                                  {{names::phi, c[5]},
                                   {names::diameter_d50, c[6]},
                                   {names::max_cone_resist_type, c[7]},
                                   {names::max_cone_resist, c[8]},
                                   {names::min_void_ratio, c[10]},
                                   {names::max_void_ratio, c[11]},
                                   {names::use_tension, c[9]}});
    // Registration is the base's, with the same limit of 25 characters and the same duplicate test
    // as in the bearing model.
    call_method(c.self(), names::_create_material, {c[1], material});
    return nb::none();
}

nb::object tension_create_profile(Call& c) {
    // The measurements are at 5, as in the bearing model, but fewer levels follow, so the rule and
    // the thickness are at 9 and 10 instead of 12 and 13.
    nb::object cpt = measured_cpt(c, c[5], c[9], c[10]);
    // This profile takes a top_tension_zone in place of the skin friction levels, the
    // overconsolidation ratio and the settlement of the bearing profile.
    nb::object profile = call_kw(c.global(names::Profile), {cpt, c[2], c[3], c[4], c[6]},
                                 {{names::pile_tip_level, c[7]}, {names::top_tension_zone, c[8]}});
    call_method(c.self(), names::_create_profile, {c[1], profile});
    return nb::none();
}

nb::object tension_import_profile(Call& c) {
    // Position 1 is the GEF data, 8 the optional name and 9 the manual ground level, followed by
    // the rule and the thickness. Taking these positions from create_profile would mix up the
    // values, as they differ by one or more.
    auto [file_name, cpt] = imported_cpt(c, c[1], c[9], c[10], c[11]);
    nb::object profile = call_kw(c.global(names::Profile), {cpt, c[2], c[3], c[4], c[5]},
                                 {{names::pile_tip_level, c[6]}, {names::top_tension_zone, c[7]}});
    // The file's name steps in for a missing or empty one; file_name stays alive until the call is
    // done, as the borrowed handle requires.
    call_method(c.self(), names::_create_profile, {chosen_name(c[8], file_name), profile});
    return nb::none();
}

nb::object tension_create_pile_type(Call& c) {
    // Six values go by position, from type_sand_gravel at 3 to unit_weight_material at 8, so their
    // order in the table must match that of TensionPileTypeConfig. The last three may be None.
    nb::object config =
        call(c.global(names::TensionPileTypeConfig), {c[3], c[4], c[5], c[6], c[7], c[8]});
    nb::object pile_type = call(c.global(names::PileTypeRecord), {c[2], config});
    // This model has no override of _create_pile_type, so the call lands in the base and the
    // bearing model's limit of one type in a verification does not apply.
    call_method(c.self(), names::_create_pile_type, {c[1], pile_type});
    return nb::none();
}

nb::object tension_create_pile(Call& c) {
    auto [self, name, x, y, head_level, loads] = c.args<6>();
    // The loads are handed over as one value, not split into maximum and minimum; when the caller
    // leaves them out, None is passed on.
    nb::object pile = call_kw(c.global(names::Pile), {x, y},
                              {{names::pile_head_level, head_level}, {names::load_max_min, loads}});
    call_method(self, names::_create_pile, {name, pile});
    return nb::none();
}

// Built like bearing_wire, with "1" where that one has "0". The entry names no source, so the
// value does not depend on the model's attributes, and the frame puts it ahead of the base
// document.
constexpr Serializer tension_wire{
    .frame = Serializer::Frame::OwnFirst,
    .keys = {{.key = "model_type", .source = nullptr, .substitute = "1"}}};

// The arguments are forwarded in the same way as in bearing_init, and the instance's own
// _default_materials supplies the rows here too. A parameter added to the base constructor has to
// be added in both places if callers are to set it.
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

// Parameters without a default are required, and those marked kwonly must be named by the caller.
// The positions read by the tension_ bodies come from the order here and differ from those of the
// bearing table, so an index cannot be carried over from one model to the other.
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
         serializer("_serialize", tension_wire, mapping_ann)},
};

#undef DOCUMENTED
#undef METHOD

} // namespace

void bind_models(Module& m) {
    // The base goes first: the other two tables name _Model among their bases, so that class has
    // to exist when they are made.
    make_record(m, model);
    make_record(m, bearing_model);
    make_record(m, tension_model);
}

} // namespace tarnel::brondel
