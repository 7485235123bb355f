// The value records of the client: file references, users, entity types, fetched entity data
// and revisions, each made from the platform's JSON.
#include "binding/record.h"
#include "quenlo.h"

namespace tarnel::quenlo {

namespace {

using namespace record;

// FileResource ---------------------------------------------------------------------------------

nb::object check_source_id(Call& c) {
    // Runs as the first construction step, so a source id that is not exactly an int raises
    // TypeError before any attribute is stored. c[1] is `source_id`, since c[0] is self.
    check_id(c[1], "file source");
    return nb::none();
}

// The stored client, else a new API() of the running job.
nb::object client_of(const Call& c, nb::handle resource) {
    // A client made here is not written back to the resource. A resource built without `api`
    // therefore makes a new API() for each read of `file` or `filename`.
    nb::object api = getattr(resource, names::api);
    return api.is_none() ? call(c.global(names::API)) : api;
}

nb::object resource_file(Call& c) {
    auto [self] = c.args<1>();
    return call_method_kw(client_of(c, self), names::get_file_by_source, {},
                          {{names::kw_source_id, getattr(self, names::source_id)}});
}

// Asks the client for the file's metadata record and returns only its `filename`. Nothing is kept
// on the resource, so each read goes to the client again.
nb::object resource_filename(Call& c) {
    auto [self] = c.args<1>();
    nb::object meta = call_method_kw(client_of(c, self), names::get_file_resource, {},
                                     {{names::kw_source_id, getattr(self, names::source_id)}});
    return getattr(meta, names::filename);
}

// The stored names carry an underscore because the property bodies read them through names::api
// ("_api") and names::source_id ("_source_id"). Rename both sides together.
constexpr Constructor file_resource_init{
    .params = {self_(), arg("source_id", Ann::int_()),
               arg("api", Ann::text_ref("_API")).def_none()},
    .steps = {hook(check_source_id), store("_api", value_of("api")),
              store("_source_id", value_of("source_id"))},
    .ret = Ann::returns_none(),
};

constexpr RecordTable file_resource{
    .name = "FileResource",
    .doc = "File resource stored in the file manager.\n\n"
           "Do not instantiate this class directly, it is created by the FileField.",
    .init = &file_resource_init,
    .members = {hook_property("file", resource_file, Ann::text_ref("File"),
                              " Returns the File object (URL-file) attached to the resource. "),
                hook_property("filename", resource_filename, Ann::str(),
                              " Returns the filename of the resource (API call required!). ")},
};

// The source id comes from the caller, while the other three values come from the answer. They are
// read with get_item rather than optional_key, so the keys are expected to be there even where
// `entity_id` is null.
nb::object meta_from_json(Call& c) {
    auto [cls, source_id, response_json] = c.args<3>();
    return call_kw(cls, {},
                   {{names::kw_source_id, source_id},
                    {names::kw_scope, get_item(response_json, names::kw_scope)},
                    {names::kw_entity_id, get_item(response_json, names::kw_entity_id)},
                    {names::filename, get_item(response_json, names::filename)}});
}

// Every parameter after self is keyword-only, which is why meta_from_json passes an empty
// positional list and names each value.
constexpr Constructor meta_init{
    .params = {self_(), kwonly("source_id", Ann::int_()), kwonly("scope", Ann::str()),
               kwonly("entity_id", Ann::text_ref("Optional[int]")), kwonly("filename", Ann::str())},
    .steps = {store("source_id", value_of("source_id")), store("scope", value_of("scope")),
              store("entity_id", value_of("entity_id")), store("filename", value_of("filename"))},
    .ret = Ann::returns_none(),
};

constexpr RecordTable file_meta{
    .name = "_FileResource",
    .init = &meta_init,
    .members = {{.kind = Member::Kind::ClassMethod,
                 .name = "_from_json",
                 .impl = meta_from_json,
                 .params = {cls_(), arg("source_id", Ann::int_()),
                            arg("response_json", Ann::dict())},
                 .ret = Ann::text_ref("_FileResource")}},
};

// User and EntityType ---------------------------------------------------------------------------

// Equality field by field, left to `other` when it is of another class; the first comparison
// that is false is the answer, else the last one's.
template <Name& cls, Name*... fields> nb::object fields_equal(Call& c) {
    auto [self, other] = c.args<2>();
    // An instance of a subclass passes this test too. Returning NotImplemented instead of False
    // lets Python try the other operand's comparison before it decides.
    if (!is_instance(other, c.global(cls)))
        return nb::borrow(Py_NotImplemented);
    nb::object result;
    for (Name* field : {fields...}) {
        // Keeps the object the comparison returned, which need not be a bool, and stops at the
        // first false one. Two users with equal first names but different last names are settled
        // by the second comparison, and email is never read.
        result = rich_compare(getattr(self, *field), getattr(other, *field), Py_EQ);
        if (!truth(result))
            return result;
    }
    return result;
}

// Joins the texts of both names with one space, whatever they hold: "Jo" and "Smith" give "Jo
// Smith", and an empty last name gives "Jo " with the space kept.
nb::object full_name(Call& c) {
    auto [self] = c.args<1>();
    return str_passing(to_text(getattr(self, names::kw_first_name)) + " " +
                       to_text(getattr(self, names::kw_last_name)));
}

constexpr Constructor user_init{
    .params = {self_(), kwonly("first_name", Ann::str()), kwonly("last_name", Ann::str()),
               kwonly("email", Ann::str()), kwonly("job_title", Ann::str())},
    .steps = {store("first_name", value_of("first_name")),
              store("last_name", value_of("last_name")), store("email", value_of("email")),
              store("job_title", value_of("job_title"))},
    .ret = Ann::returns_none(),
};

// Equality covers the same four fields the constructor stores. A field added to user_init takes
// part in `==` only once it is also listed in the template arguments here.
constexpr RecordTable user{
    .name = "User",
    .doc = "User information.",
    .init = &user_init,
    .members = {{.kind = Member::Kind::Method,
                 .name = "__eq__",
                 .impl = fields_equal<names::User, &names::kw_first_name, &names::kw_last_name,
                                      &names::kw_email, &names::kw_job_title>,
                 .params = {self_(), arg("other")}},
                hook_property("full_name", full_name, Ann::str(),
                              "User's full name (first name + last name).")},
};

// An entity type's own answer has its name under "class_name" and its id under "id". An entity's
// answer spells the same pair "entity_type_name" and "entity_type", which build_resolved reads
// instead.
nb::object type_from_json(Call& c) {
    auto [cls, response_json] = c.args<2>();
    return call(cls,
                {get_item(response_json, names::class_name), get_item(response_json, names::id)});
}

// The parameter is called `id_` but the attribute is `id`. Both `__eq__` and the type_maker in
// RecordSites rely on the attribute name.
constexpr Constructor type_init{
    .params = {self_(), arg("name", Ann::str()), arg("id_", Ann::int_())},
    .steps = {store("name", value_of("name")), store("id", value_of("id_"))},
    .ret = Ann::returns_none(),
    .doc = ":param name: Entity type name (not label).\n"
           ":param id_: Unique id of the entity type.\n",
};

constexpr RecordTable entity_type{
    .name = "EntityType",
    .doc = "The type of an entity: its name and its id on the platform.",
    .init = &type_init,
    .members = {{.kind = Member::Kind::ClassMethod,
                 .name = "_from_json",
                 .impl = type_from_json,
                 .params = {cls_(), arg("response_json", Ann::dict())},
                 .ret = Ann::text_ref("EntityType")},
                {.kind = Member::Kind::Method,
                 .name = "__eq__",
                 .impl = fields_equal<names::EntityType, &names::name, &names::id>,
                 .params = {self_(), arg("other")}}},
};

// _ResolvedEntity and EntityRevision -----------------------------------------------------------

// response_json[key], or None when the key is missing.
nb::object optional_key(nb::handle mapping, Name& k) {
    // The lookup gives a borrowed reference, and a null result means either a missing key or a
    // failed lookup. Only the pending error tells the two apart, so it is checked before None is
    // returned.
    PyObject* value = PyDict_CheckExact(mapping.ptr())
                          ? PyDict_GetItemWithError(mapping.ptr(), k.ptr())
                          : nullptr;
    if (PyDict_CheckExact(mapping.ptr())) {
        if (!value && PyErr_Occurred())
            throw_pending();
        // A key that is missing and a key whose value is null both come out as None, so callers
        // cannot distinguish them.
        return value ? nb::borrow(value) : nb::none();
    }
    // Anything but an exact dict, including a dict subclass, goes through its own `get` method, so
    // an override of it is respected.
    return call_method(mapping, names::get, {k});
}

// Declared ahead of its body because RecordSites needs the function's address for its
// own_from_json member.
nb::object from_json_body(Call& c);

} // namespace

// The constructors EntityType and _ResolvedEntity are made with, and what the classes asked for
// _ResolvedEntity.from_json keep.
struct RecordSites : ModuleState::Native {
    // The names are the attributes to fill, in the order build_resolved passes the values. They
    // repeat what the `steps` of type_init and resolved_init store, so a change to either
    // constructor has to be made here as well.
    InstanceMaker type_maker{{&names::name, &names::id}, {Accept::StrOrNone}};
    InstanceMaker resolved_maker{{&names::api, &names::name, &names::id, &names::entity_type,
                                  &names::last_params, &names::last_summary},
                                 {Accept::Any, Accept::StrOrNone}};
    // Starts without a class. resolved_from_json supplies one on each call through own(cls).
    OwnClassMethod own_from_json{nb::handle(), names::from_json, from_json_body};
};

namespace {

// The shared body behind `from_json`, resolved_from_json and ResolvedMaker. The latter two come
// here only after checking that the class still has the module's `from_json`, since this path
// would bypass an override.
nb::object build_resolved(const Call& c, RecordSites& sites, nb::handle cls, nb::handle api,
                          nb::handle response_json) {
    nb::object type = sites.type_maker.make(c.global(names::EntityType),
                                            {get_item(response_json, names::entity_type_name),
                                             get_item(response_json, names::entity_type)});
    nb::object properties = optional_key(response_json, names::properties);
    nb::object param_types = optional_key(response_json, names::param_types);
    // Params stay None when "properties" is missing, null or empty, and the parametrization module
    // is then not imported. An answer with "properties": {} thus gives an entity whose
    // `last_saved_params` raises.
    nb::object params = nb::none();
    if (truth(properties))
        params =
            call(import_parametrization("_deserialize_params"), {param_types, properties, api});
    // Unlike the properties, the summary is tested for None and not for truth, so an empty summary
    // {} is still deserialized.
    nb::object summary = optional_key(response_json, names::summary);
    if (!summary.is_none())
        summary = call(import_parametrization("_deserialize_summary"), {summary});
    return sites.resolved_maker.make(cls,
                                     {api, get_item(response_json, names::name),
                                      get_item(response_json, names::id), type, params, summary});
}

nb::object from_json_body(Call& c) {
    auto [cls, api, response_json] = c.args<3>();
    return build_resolved(c, c.state().native<RecordSites>(), cls, api, response_json);
}

// None stands for "not fetched" and is never handed out. Because the error is an AttributeError,
// hasattr() on the property answers False in that case.
nb::object resolved_params(Call& c) {
    auto [self] = c.args<1>();
    nb::object value = getattr(self, names::last_params);
    if (value.is_none())
        raise(nb::handle(PyExc_AttributeError),
              "`params` are not present because the entity type has no parametrization, or "
              "`include_params` is not set to `True`");
    return value;
}

nb::object resolved_summary(Call& c) {
    auto [self] = c.args<1>();
    nb::object value = getattr(self, names::last_summary);
    if (value.is_none())
        raise(nb::handle(PyExc_AttributeError), "`last_saved_summary` is not present");
    return value;
}

// `params` and `summary` are stored under private names so that the public properties of the same
// data can raise when the value is None.
constexpr Constructor resolved_init{
    .params = {self_(), arg("api", Ann::text_ref("_API")), arg("name", Ann::str()),
               arg("id_", Ann::int_()), arg("entity_type", Ann::expr("EntityType")),
               arg("params", Ann::expr("Munch")).def_none(),
               arg("summary", Ann::expr("Munch")).def_none()},
    .steps = {store("_api", value_of("api")), store("name", value_of("name")),
              store("id", value_of("id_")), store("entity_type", value_of("entity_type")),
              store("_last_saved_params", value_of("params")),
              store("_last_saved_summary", value_of("summary"))},
    .ret = Ann::returns_none(),
};

constexpr RecordTable resolved_entity{
    .name = "_ResolvedEntity",
    .doc = "Entity that has been resolved through a get-request. Can be done both with or "
           "without params.",
    .init = &resolved_init,
    .members = {{.kind = Member::Kind::ClassMethod,
                 .name = "from_json",
                 .impl = from_json_body,
                 .params = {cls_(), arg("api", Ann::text_ref("_API")),
                            arg("response_json", Ann::dict())},
                 .ret = Ann::text_ref("_ResolvedEntity")},
                hook_property("last_saved_params", resolved_params, Ann::expr("Munch")),
                hook_property("last_saved_summary", resolved_summary, Ann::expr("Munch"))},
};

// A revision needs its "properties", which are read with get_item and deserialized even when
// empty. Only "param_types" may be missing, and it is then passed on as None.
nb::object revision_from_json(Call& c) {
    auto [cls, api, response_json] = c.args<3>();
    nb::object param_types = optional_key(response_json, names::param_types);
    nb::object params =
        call_kw(import_parametrization("_deserialize_params"),
                {param_types, get_item(response_json, names::properties)}, {{names::kw_api, api}});
    // The format requires a fraction of one to six digits and a literal Z: a time ending in
    // "05.5Z" parses to 500000 microseconds, while "05Z" raises ValueError. The Z is matched as
    // plain text, so the datetime carries no time zone.
    nb::object created = get_item(response_json, names::created_at);
    nb::object parsed =
        call(getattr(getattr(c.global(names::datetime), names::datetime), names::strptime),
             {created, make_str("%Y-%m-%dT%H:%M:%S.%fZ")});
    return call(cls, {params, parsed});
}

constexpr Constructor revision_init{
    .params = {self_(), arg("params", Ann::expr("Munch")),
               arg("created_date", Ann::expr("datetime.datetime"))},
    .steps = {store("params", value_of("params")), store("created_date", value_of("created_date"))},
    .ret = Ann::returns_none(),
    .doc = ":param params: Stored params in the entity's revision.\n"
           ":param created_date: Date(time) of creation of the entity's revision.\n",
};

constexpr RecordTable entity_revision{
    .name = "EntityRevision",
    .doc = "One stored revision of an entity: its params and its creation date.",
    .init = &revision_init,
    .members = {{.kind = Member::Kind::ClassMethod,
                 .name = "_from_json",
                 .impl = revision_from_json,
                 .params = {cls_(), arg("api", Ann::text_ref("_API")),
                            arg("response_json", Ann::dict())},
                 .ret = Ann::text_ref("EntityRevision")}},
};

} // namespace

// For a single item whose class may differ from call to call. A class that overrides `from_json`
// gets an ordinary method call, so its version runs.
nb::object resolved_from_json(const Call& c, nb::handle cls, nb::handle api, nb::handle data) {
    RecordSites& sites = c.state().native<RecordSites>();
    if (sites.own_from_json.own(cls))
        return build_resolved(c, sites, cls, api, data);
    return call_method(cls, names::from_json, {api, data});
}

// Keeps a reference to the call and a non-owning handle to the class, so the maker must not
// outlive either of them.
ResolvedMaker::ResolvedMaker(const Call& c, nb::handle cls)
    : c_(c), sites_(c.state().native<RecordSites>()),
      method_(cls, names::from_json, from_json_body) {}

// The class is asked again for each item, so a `from_json` replaced halfway through a list takes
// effect from the next item on.
nb::object ResolvedMaker::operator()(nb::handle api, nb::handle data) {
    if (method_.own())
        return build_resolved(c_, sites_, method_.cls(), api, data);
    return call_method(method_.cls(), names::from_json, {api, data});
}

void bind_records(Module& m) {
    for (const RecordTable* table : {&file_resource, &file_meta, &user})
        make_record(m, *table);
    // The two makers must be bound to the classes just created before any entity data is built.
    // The other records are constructed by calling their class and need no maker.
    RecordSites& sites = m.state().native<RecordSites>();
    sites.type_maker.bind(make_record(m, entity_type));
    sites.resolved_maker.bind(make_record(m, resolved_entity));
    make_record(m, entity_revision);
}

} // namespace tarnel::quenlo
