// Entity: the lazy handle on one stored entity, an origin id and a chain of parent steps,
// resolved through the memoised read requests only when a value needs it.
#include "binding/record.h"
#include "quenlo.h"

namespace tarnel::quenlo {

namespace {

using namespace record;

// Declared ahead of EntitySites because its initialisers take these functions' addresses, while
// their bodies need the complete EntitySites.
nb::object resolve(Call& c);
nb::object from_resolved(Call& c);

} // namespace

// What the Entity bodies found at their call sites: where attributes sit, what the classes they
// were called on keep, and the constructor handles are made with.
struct EntitySites : ModuleState::Native {
    // One step tuple serves every chain, as the literal ("origin", False) would.
    nb::object origin_step =
        nb::make_tuple(nb::handle(names::kw_origin.ptr()), nb::handle(Py_False));
    // The _resolved attribute has two slots: resolve_entity reads it through resolved and writes
    // it through resolved_store.
    AttributeSlot api, origin_id, operations, resolved, resolved_store;               // of a handle
    AttributeSlot data_api, data_id, data_name, data_type, data_params, data_summary; // its data
    // The shape names the same three keywords, in the same order, as the memo_read call in
    // resolve_entity. Change both together.
    DictShape read_shape{&names::kw_entity_id, &names::kw_include_params, &names::kw_privileged};
    // Pairs the name _resolve with the native body, so that resolved_value can ask whether self
    // still uses it and, if so, go straight to resolve_entity.
    OwnMethodSite own_resolve{names::resolve, resolve};
    // Starts with a null class handle because the class is not known here; entity_from_resolved
    // passes it in with each question.
    OwnClassMethod own_from_resolved{nb::handle(), names::from_resolved, from_resolved};
    // The fields stand in the constructor's parameter order: api, origin_id, operations, resolved.
    // The second Accept entry goes with origin_id, which has to be an exact int, while api may be
    // anything.
    InstanceMaker maker{{&names::api, &names::origin_id, &names::operations, &names::resolved},
                        {Accept::Any, Accept::ExactInt}};

    // Reports the step tuple to Python's cyclic garbage collector. Py_VISIT returns early when
    // visit gives a nonzero result, so the final return 0 means that the walk went through.
    int traverse(visitproc visit, void* arg) override {
        Py_VISIT(origin_step.ptr());
        return 0;
    }
};

namespace {

// Runs as the constructor's first step, before anything is stored on the instance. c[2] is
// origin_id, since self is argument 0 and api argument 1, so reordering the constructor's
// parameters would make this check the wrong value.
nb::object check_origin(Call& c) {
    check_id(c[2], "entity");
    return nb::none();
}

// Makes a handle for data that is already there: the chain is the origin step alone, origin_id is
// the data's own id, and the data goes in as resolved. Later reads find it cached, and a request
// follows only when params are wanted and the data has none.
nb::object build_from_resolved(EntitySites& sites, nb::handle cls, nb::handle resolved) {
    nb::object operations = checked(PyList_New(1));
    // PyList_SET_ITEM steals a reference, so the list gets a new one. Without Py_NewRef, freeing
    // the list would release the reference that origin_step holds for every other chain.
    PyList_SET_ITEM(operations.ptr(), 0, Py_NewRef(sites.origin_step.ptr()));
    return sites.maker.make(cls,
                            {read_attr(resolved, names::api, sites.data_api),
                             read_attr(resolved, names::id, sites.data_id)},
                            {{names::kw_operations, operations}, {names::kw_resolved, resolved}});
}

nb::object from_resolved(Call& c) {
    auto [cls, resolved] = c.args<2>();
    return build_from_resolved(c.state().native<EntitySites>(), cls, resolved);
}

// Walks the chain from the origin id and caches the last result on the handle. With origin id 7
// and the steps origin, parent, parent, the origin step sends nothing, the first parent request
// asks for 7 and returns, say, an entity with id 4, and the second asks for 4 and gives the
// result.
nb::object resolve_entity(const Call& c, EntitySites& sites, nb::handle self,
                          nb::handle include_params) {
    nb::object cached = read_attr(self, names::resolved, sites.resolved);
    // Cached data will do unless params are wanted and its last_params is None. In that case the
    // whole chain runs again and the new result replaces the cached one; if last_params is None
    // there too, the next call that wants params repeats the work.
    if (!cached.is_none() &&
        !(truth(include_params) && getattr(cached, names::last_params).is_none()))
        return cached;
    nb::object api = read_attr(self, names::api, sites.api);
    nb::object current = read_attr(self, names::origin_id, sites.origin_id);
    nb::object operations = read_attr(self, names::operations, sites.operations);
    const Py_ssize_t count = length(operations);
    // An empty chain leaves this None. It is then stored as None, which counts as not resolved on
    // the next call.
    nb::object result = nb::none();
    for (Py_ssize_t i = 0; i < count; ++i) {
        nb::object pair[2];
        // Each step holds two values: the kind of step and the privileged flag for its request.
        unpack(item(operations, i), pair, 2);
        const bool last = i == count - 1;
        if (eq(pair[0], names::kw_origin)) {
            // The origin is fetched only when it is the whole chain. With a parent step after it,
            // the origin's id is enough, because request_parent takes the child's id, so one
            // request is saved.
            if (count == 1) {
                result = memo_read(c, api, names::request_entity,
                                   {{names::kw_entity_id, current},
                                    {names::kw_include_params, include_params},
                                    {names::kw_privileged, pair[1]}},
                                   &sites.read_shape);
            }
        } else if (eq(pair[0], names::parent)) {
            // Intermediate entities serve only to supply the next id, so they are requested
            // without params. The caller's include_params applies to the last step, whose data is
            // kept.
            result = call_method_kw(
                api, names::request_parent, {},
                {{names::kw_entity_id, current},
                 {names::kw_include_params, last ? include_params : nb::handle(Py_False)},
                 {names::kw_privileged, pair[1]}});
            // The parent just found becomes the starting point of the next step. After the last
            // step no id is needed.
            if (!last)
                current = getattr(result, names::id);
        } else {
            // Leaves before the store below, so an unknown kind of step does not change what the
            // handle has cached.
            raise(nb::handle(PyExc_NotImplementedError));
        }
    }
    // The direct store is tried first; when it reports false, the ordinary attribute assignment
    // does the work.
    if (!direct_set(self.ptr(), names::resolved.ptr(), result.ptr(), sites.resolved_store))
        setattr(self, names::resolved, result);
    return result;
}

// The body behind the Python method _resolve. Properties reach it through the method call only
// when own_resolve says that self does not use the module's own version; otherwise they enter
// resolve_entity directly.
nb::object resolve(Call& c) {
    auto [self, include_params] = c.args<2>();
    return resolve_entity(c, c.state().native<EntitySites>(), self, include_params);
}

// self._resolve(include_params=<flag>).<attribute>; the module's own _resolve runs directly
// while neither the class nor the instance replaces it.
template <bool with_params, Name& attribute, AttributeSlot EntitySites::* slot>
nb::object resolved_value(Call& c) {
    auto [self] = c.args<1>();
    EntitySites& sites = c.state().native<EntitySites>();
    // Only last_saved_params is instantiated with true. Reading name first may therefore cache
    // data without params, and a later last_saved_params then resolves again; after that, name is
    // served from the fuller data.
    nb::handle flag = with_params ? Py_True : Py_False;
    nb::object data =
        sites.own_resolve.own(self)
            ? resolve_entity(c, sites, self, flag)
            : call_method_kw(self, names::resolve, {}, {{names::kw_include_params, flag}});
    return read_attr(data, attribute, sites.*slot);
}

// A chain of one step stands for the origin itself, so its id is known without a request. A longer
// chain has to be resolved to learn the id, though without params.
nb::object entity_id(Call& c) {
    auto [self] = c.args<1>();
    EntitySites& sites = c.state().native<EntitySites>();
    if (length(read_attr(self, names::operations, sites.operations)) == 1)
        return read_attr(self, names::origin_id, sites.origin_id);
    return resolved_value<false, names::id, &EntitySites::data_id>(c);
}

nb::object parent(Call& c) {
    auto [self, privileged] = c.args<2>();
    nb::object chain = to_list(getattr(self, names::operations));
    PyList_Append(chain.ptr(), nb::make_tuple(nb::handle(names::parent.ptr()), privileged).ptr());
    // Calling the type of self keeps a subclass's type. The call gives three arguments, so
    // resolved takes its default None and the new handle sends its requests when a value is first
    // needed.
    return call(type_of(self), {getattr(self, names::api), getattr(self, names::origin_id), chain});
}

nb::object get_file(Call& c) {
    auto [self] = c.args<1>();
    // The id is read as an attribute, which runs the id property. On a handle with parent steps
    // this may send the parent requests before the file is asked for.
    nb::object id = getattr(self, names::id);
    // get_file has no privileged parameter of its own, so last_flag supplies the value from the
    // handle.
    return call_method_kw(getattr(self, names::api), names::get_entity_file, {id},
                          {{names::kw_privileged, last_flag(self)}});
}

// children() and siblings(): a view of the relation, nothing sent.
template <Name& relation> nb::object related(Call& c) {
    // One body serves both methods; the template argument is itself the value passed as relation.
    // The handle goes along whole as origin and its id is not read here, so an unresolved chain
    // stays unresolved.
    auto [self, include_params, entity_type_names, privileged] = c.args<4>();
    return call_kw(c.global(names::EntityList), {getattr(self, names::api)},
                   {{names::kw_relation, relation},
                    {names::kw_origin, self},
                    {names::kw_entity_type_names, entity_type_names},
                    {names::kw_include_params, include_params},
                    {names::kw_privileged, privileged}});
}

nb::object revisions(Call& c) {
    auto [self] = c.args<1>();
    // As in get_file, the caller has no privileged parameter and last_flag fills it in.
    return call_kw(c.global(names::EntityRevisionList), {getattr(self, names::api)},
                   {{names::kw_entity, self}, {names::kw_privileged, last_flag(self)}});
}

nb::object create_child(Call& c) {
    auto [self, entity_type_name, name, params, privileged, kwargs] = c.args<6>();
    // Resolving the id comes first, so a failure there ends the call before the create request is
    // made.
    nb::object id = getattr(self, names::id);
    nb::dict keywords;
    keywords[names::params.ptr()] = params;
    keywords[names::kw_privileged.ptr()] = privileged;
    // The further keywords come after params and privileged, as in the call they mirror.
    nb::object method = getattr(getattr(self, names::api), names::create_child_entity);
    for (auto [key, value] : nb::borrow<nb::dict>(kwargs)) {
        // A key that is already present raises instead of silently replacing the earlier value, as
        // Python does for f(a=1, **{"a": 2}). The method is fetched before the loop because the
        // error needs it.
        if (PyDict_Contains(keywords.ptr(), key.ptr()) == 1)
            raise_multiple_values(method, key);
        keywords[key] = value;
    }
    return call_star(method, nb::make_tuple(id, entity_type_name, name), keywords);
}

// The API method's result is dropped and None returned. The handle keeps its cached data, so a
// name resolved earlier can still be read after the delete.
nb::object delete_(Call& c) {
    auto [self, privileged] = c.args<2>();
    nb::object id = getattr(self, names::id);
    call_method_kw(getattr(self, names::api), names::delete_entity, {id},
                   {{names::kw_privileged, privileged}});
    return nb::none();
}

// Shared by set_params and rename, which differ only in the API method named by the template
// argument. The API's result is returned and self is left untouched: after a rename, a handle that
// had already resolved goes on giving the old name from its cache.
template <Name& method> nb::object forward_write(Call& c) {
    auto [self, value, privileged] = c.args<3>();
    nb::object id = getattr(self, names::id);
    return call_method_kw(getattr(self, names::api), method, {id, value},
                          {{names::kw_privileged, privileged}});
}

constexpr Ann entity_ann = Ann::text_ref("Entity");
constexpr Ann list_ann = Ann::text_ref("EntityList");

// Steps run in the order listed, so the origin check precedes the four stores. The stored
// attribute names must agree with those that the slots and the maker in EntitySites use.
constexpr Constructor entity_init{
    .params = {self_(), arg("api", Ann::text_ref("_API")), arg("origin_id", Ann::int_()),
               arg("operations", Ann::text_ref("List[Tuple[str, bool]]")),
               arg("resolved", Ann::text_ref("Optional[_ResolvedEntity]")).def_none()},
    .steps = {hook(check_origin), store("_api", value_of("api")),
              store("_origin_id", value_of("origin_id")),
              store("_operations", value_of("operations")),
              store("_resolved", value_of("resolved"))},
    .ret = Ann::returns_none(),
};

// Shared by the methods that let the caller choose. Being keyword-only, it cannot be mistaken for
// a positional value, as in rename("x", True).
constexpr Param privileged_flag = kwonly("privileged", Ann::bool_()).def(false);

// Each body unpacks its arguments by position with c.args<N>(), so the params listed here must
// match that order and count. create_child, for example, reads six: self, entity_type_name, name,
// params, privileged and kwargs. Swapping two entries would still compile but hand the body the
// wrong values.
constexpr RecordTable entity{
    .name = "Entity",
    .doc = "Do not instantiate this class directly, it is created by the API.",
    .init = &entity_init,
    .members =
        {{.kind = Member::Kind::ClassMethod,
          .name = "_from_resolved",
          .impl = from_resolved,
          .params = {cls_(), arg("resolved", Ann::text_ref("_ResolvedEntity"))},
          .ret = entity_ann},
         hook_property("name", resolved_value<false, names::name, &EntitySites::data_name>,
                       Ann::str(), " Name of the entity. "),
         hook_property("entity_type",
                       resolved_value<false, names::entity_type, &EntitySites::data_type>,
                       Ann::expr("EntityType"), " EntityType of the entity. "),
         hook_property("id", entity_id, Ann::int_(), " Unique id of the entity. "),
         hook_property("last_saved_params",
                       resolved_value<true, names::last_saved_params, &EntitySites::data_params>,
                       Ann::expr("Munch"), " Get the params of the last saved entity revision. "),
         hook_property("last_saved_summary",
                       resolved_value<false, names::last_saved_summary, &EntitySites::data_summary>,
                       Ann::expr("Munch"), " Get the summary of the last saved entity revision. "),
         {.kind = Member::Kind::Method,
          .name = "parent",
          .impl = parent,
          .params = {self_(), privileged_flag},
          .ret = entity_ann,
          .doc = " Get the parent of the entity.\n" TARNEL_QUENLO_PRIVILEGED},
         {.kind = Member::Kind::Method,
          .name = "children",
          .impl = related<names::children>,
          .params = {self_(), kwonly("include_params", Ann::bool_()).def(true),
                     kwonly("entity_type_names", Ann::text_ref("List[str]")).def_none(),
                     privileged_flag},
          .ret = list_ann,
          .doc = " Get the child entities.\n\n"
                 ":param include_params: True to include the parameters of the child entities.\n"
                 ":param entity_type_names: Only filters the entities of the defined type(s) "
                 "(default = None, returns all).\n" TARNEL_QUENLO_PRIVILEGED},
         {.kind = Member::Kind::Method,
          .name = "siblings",
          .impl = related<names::siblings>,
          .params = {self_(), kwonly("include_params", Ann::bool_()).def(true),
                     kwonly("entity_type_names", Ann::text_ref("List[str]")).def_none(),
                     privileged_flag},
          .ret = list_ann,
          .doc = " Get the sibling entities.\n\n"
                 ":param include_params: True to include the parameters of the sibling "
                 "entities.\n"
                 ":param entity_type_names: Only filters the entities of the defined type(s) "
                 "(default = None, returns all).\n" TARNEL_QUENLO_PRIVILEGED},
         {.kind = Member::Kind::Method,
          .name = "revisions",
          .impl = revisions,
          .params = {self_()},
          .ret = Ann::text_ref("EntityRevisionList"),
          .doc = " Get all revisions of the entity. "},
         {.kind = Member::Kind::Method,
          .name = "get_file",
          .impl = get_file,
          .params = {self_()},
          .ret = Ann::expr("File"),
          .doc = " Get the file of the entity (URL-file). Raises ValueError when the entity has "
                 "no file. "},
         {.kind = Member::Kind::Method,
          .name = "create_child",
          .impl = create_child,
          .params = {self_(), arg("entity_type_name", Ann::str()), arg("name", Ann::str()),
                     kwonly("params", Ann::text_ref("Union[dict, Munch]")).def_none(),
                     privileged_flag, starstar("kwargs")},
          .ret = entity_ann,
          .doc = " Create a child entity of the entity.\n\n"
                 ":param entity_type_name: type of the child entity, a child type of the "
                 "entity's type.\n"
                 ":param name: name of the child entity.\n"
                 ":param params: params stored on the child entity.\n\n"
                 "A file-type entity cannot be created this way. The change might not be "
                 "reflected in subsequent API calls (for example Entity.children) within the "
                 "same job because of memoization.\n" TARNEL_QUENLO_PRIVILEGED},
         {.kind = Member::Kind::Method,
          .name = "delete",
          .impl = delete_,
          .params = {self_(), privileged_flag},
          .ret = Ann::returns_none(),
          .doc = " Delete the entity.\n" TARNEL_QUENLO_PRIVILEGED},
         {.kind = Member::Kind::Method,
          .name = "set_params",
          .impl = forward_write<names::set_entity_params>,
          .params = {self_(), arg("params", Ann::text_ref("Union[dict, Munch]")), privileged_flag},
          .ret = entity_ann,
          .doc = " Save the params of the entity (creates a revision).\n\n"
                 ":param params: params of the new revision.\n\n"
                 "The change might not be reflected in subsequent API calls (for example "
                 "Entity.last_saved_params) within the same job because of "
                 "memoization.\n" TARNEL_QUENLO_PRIVILEGED},
         {.kind = Member::Kind::Method,
          .name = "rename",
          .impl = forward_write<names::rename_entity>,
          .params = {self_(), arg("name", Ann::str()), privileged_flag},
          .ret = entity_ann,
          .doc = " Rename the entity (creates a revision).\n\n"
                 ":param name: name of the new revision.\n\n"
                 "The change might not be reflected in subsequent API calls (for example "
                 "Entity.name) within the same job because of "
                 "memoization.\n" TARNEL_QUENLO_PRIVILEGED},
         {.kind = Member::Kind::Method,
          .name = "_resolve",
          .impl = resolve,
          .params = {self_(), kwonly("include_params", Ann::bool_())},
          .ret = Ann::text_ref("_ResolvedEntity")}},
};

} // namespace

// For a single handle whose class comes with the call. If cls still has the module's own
// _from_resolved, the handle is built natively; otherwise the class's replacement is called and
// decides what is returned.
nb::object entity_from_resolved(const Call& c, nb::handle cls, nb::handle resolved) {
    EntitySites& sites = c.state().native<EntitySites>();
    if (sites.own_from_resolved.own(cls))
        return build_from_resolved(sites, cls, resolved);
    return call_method(cls, names::from_resolved, {resolved});
}

// Ties the _from_resolved lookup to one class up front, so that a caller making many handles
// passes the class once and then just the data.
HandleMaker::HandleMaker(const Call& c, nb::handle cls)
    : sites_(c.state().native<EntitySites>()), method_(cls, names::from_resolved, from_resolved) {}

nb::object HandleMaker::operator()(nb::handle resolved) {
    // Asked again for each handle, with the same two ways on as entity_from_resolved.
    if (method_.own())
        return build_from_resolved(sites_, method_.cls(), resolved);
    return call_method(method_.cls(), names::from_resolved, {resolved});
}

// The arguments are positional and follow the maker's field order, starting with api and
// origin_id. The class is taken from the module's global Entity at the time of the call.
nb::object new_entity(const Call& c, std::initializer_list<nb::handle> args) {
    return c.state().native<EntitySites>().maker.make(c.global(names::Entity), args);
}

// Builds the class from the table and hands it to the maker, through which build_from_resolved and
// new_entity create their handles.
void bind_entity(Module& m) {
    m.state().native<EntitySites>().maker.bind(make_record(m, entity));
}

} // namespace tarnel::quenlo
