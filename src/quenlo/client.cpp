// _API and API: the client's construction, query helpers, and its read, write and file
// requests, every one through the request shape of requests.cpp.
#include "binding/record.h"
#include "quenlo.h"

namespace tarnel::quenlo {

namespace {

using namespace record;

// Hands out the Python string behind a name as a borrowed handle, for dict subscripts and address
// parts. No reference is taken, so the Name has to outlive every use of the handle.
nb::handle h(Name& n) {
    return n.ptr();
}

// Fetches an exception class through the call's globals. The callers below reach it on failing
// paths, so a successful request does no lookup for its errors.
nb::object error(const Call& c, Name& name) {
    return c.global(name);
}

nb::object json_of(nb::handle response) {
    return call_method(response, names::json);
}

// Reads the headers off the client at the moment of the request instead of holding them in C++. If
// Python code replaces the attribute, the next request uses the new value.
nb::object headers_of(nb::handle self) {
    return getattr(self, names::headers);
}

// Declared ahead of its body because ClientSites stores its address in own_query.
nb::object entity_query_params(Call& c);

// The two query shapes of the entity reads, the step tuples of a handle's chain, and what the
// client's class keeps under _entity_query_params.
struct ClientSites : ModuleState::Native {
    // Values given to make() are matched to these keys by position, so entity_query_of must list
    // them in this order: properties, param_types, privileged. Reordering the keys here without
    // changing that call would put values under the wrong names.
    DictShape entity_shape{&names::properties, &names::param_types, &names::kw_privileged};
    // The paged form has limit and offset between param_types and privileged. Both keys are part
    // of the shape, so it serves when both values are given; a query with a limit alone is built
    // key by key instead.
    DictShape page_shape{&names::properties, &names::param_types, &names::kw_limit,
                         &names::kw_offset, &names::kw_privileged};
    // One step tuple per flag serves every chain, as a literal step would.
    nb::object origin_steps[2] = {
        nb::make_tuple(nb::handle(h(names::kw_origin)), nb::handle(Py_False)),
        nb::make_tuple(nb::handle(h(names::kw_origin)), nb::handle(Py_True))};
    // Ties the method name to the C++ function the module registers under it. entity_query asks
    // this site whether a client still has that function or has an override that must be called
    // through Python.
    OwnMethodSite own_query{names::entity_query, entity_query_params};

    // Reports the two owned step tuples to Python's cyclic garbage collector. Py_VISIT returns
    // from this function as soon as a visit gives a nonzero result, so the final 0 means that both
    // tuples were visited.
    int traverse(visitproc visit, void* arg) override {
        for (const nb::object& step : origin_steps)
            Py_VISIT(step.ptr());
        return 0;
    }
};

// Construction and query helpers ---------------------------------------------------------------

nb::object headers_from_token(Call& c) {
    // Argument 0 is self and argument 1 the token, following the parameter order in api_init.
    return call(c.global(names::headers_for), {c[1]});
}

// The constructor's steps store two attributes: the headers computed from the token, and the host
// as passed. The token gets no attribute of its own, so later requests depend on what the headers
// function made of it.
constexpr Constructor api_init{
    .params = {self_(), arg("token", Ann::str()), arg("host", Ann::str())},
    .steps = {store("_headers", computed(headers_from_token)), store("host", value_of("host"))},
    .ret = Ann::returns_none(),
};

// Takes no arguments from the caller: the token comes from the context global and the host from
// the endpoint function. Both go to the base constructor, which does the storing, so the headers
// are built in one place for both classes.
nb::object job_api_init(Call& c) {
    auto [self] = c.args<1>();
    nb::object token = getattr(c.global(names::context), names::job_token);
    // Raised before the endpoint lookup and the base constructor run, so a client without a token
    // ends here with OSError and none of its attributes set.
    if (token.is_none())
        raise(nb::handle(PyExc_OSError), "Job token is not set");
    nb::object host = call(c.global(names::endpoint));
    // Works like super(API, self).__init__: the lookup starts after API in the method resolution
    // order. Taking __init__ from self instead would find this constructor again and recurse.
    call(super_attr(c.global(names::API), self, names::dunder_init), {token, host});
    return nb::none();
}

// Builds a new dict on each call, so a caller may merge it or add to it without changing another
// request's query. The flag is stored as the text that flag_text makes of it, not as a Python
// bool.
nb::dict privileged_query(nb::handle privileged) {
    nb::dict query;
    query[h(names::kw_privileged)] = flag_text(privileged);
    return query;
}

// Registered as a static method, so argument 0 is the flag itself and there is no self.
nb::object privileged_query_params(Call& c) {
    return privileged_query(c[0]);
}

// The privileged entry of a query through the class's static method: its own C++ while the
// class keeps the module's.
nb::object privileged_entry(nb::handle self, nb::handle privileged) {
    // Looked up on the type, so a subclass's override is honoured while an attribute set on a
    // single instance is not.
    nb::object method = getattr(type_of(self), names::privileged_query);
    if (runs(method, privileged_query_params))
        return privileged_query(privileged);
    // An override gets the flag as the caller passed it, not its text, and its result is returned
    // as it is. The callers that merge it need something dict.update accepts.
    return call(method, {privileged});
}

nb::dict entity_query_of(const ClientSites& sites, nb::handle self, nb::handle include_params,
                         nb::handle privileged, nb::handle names_, nb::handle limit,
                         nb::handle offset) {
    // An offset needs a limit, while a limit without an offset is accepted. For example, offset 20
    // with limit None raises TypeError, and limit 20 with offset None goes on to the general path
    // below. The check comes before any override is called.
    if (!offset.is_none() && limit.is_none())
        raise(nb::handle(PyExc_TypeError),
              "Not possible to use offset is not None together with limit is None");
    // One text value fills both properties and param_types, so the two parts of an entity are
    // asked for or left out together.
    nb::object flag = flag_text(include_params);
    nb::object method = getattr(type_of(self), names::privileged_query);
    // Decides two things below: whether a prepared shape may be used at all, and whether the
    // general path can write the flag itself or must call the override.
    const bool own_flag = runs(method, privileged_query_params);
    // The two shapes of the reads, filled from a copied key table.
    if (own_flag && names_.is_none() && limit.is_none() == offset.is_none()) {
        // At this point there is no type filter, and limit and offset are both None or both given.
        // Limit 50 with offset 0 passes and yields the five-key shape; limit 50 with offset None
        // fails the test and is built below.
        nb::object privileged_flag = flag_text(privileged);
        if (limit.is_none())
            return sites.entity_shape.make({flag, flag, privileged_flag});
        return sites.page_shape.make({flag, flag, limit, offset, privileged_flag});
    }
    // The general path leaves out the key of a value that is None, so the query has no None
    // entries for filter, limit or offset.
    nb::dict query;
    query[h(names::properties)] = flag;
    query[h(names::param_types)] = flag;
    // Tests for None and not for emptiness, so an empty list would still add the key. The page
    // requests that take a filter return an empty page before they build a query, and so do not
    // get here with one.
    if (!names_.is_none())
        query[h(names::entity_type)] = names_;
    if (!limit.is_none())
        query[h(names::kw_limit)] = limit;
    if (!offset.is_none())
        query[h(names::kw_offset)] = offset;
    // The override's entries are merged last. A key it shares with those set above replaces the
    // earlier value.
    if (own_flag)
        query[h(names::kw_privileged)] = flag_text(privileged);
    else
        query.update(call(method, {privileged}));
    return query;
}

// The entry Python sees as _entity_query_params. Values are unpacked by position, in the order of
// that method's row in the table, and omitted ones arrive as None through the row's defaults. The
// work is shared with entity_query through entity_query_of.
nb::object entity_query_params(Call& c) {
    auto [self, include_params, privileged, names_, limit, offset] = c.args<6>();
    return entity_query_of(c.state().native<ClientSites>(), self, include_params, privileged,
                           names_, limit, offset);
}

// The query of an entity read: the client's _entity_query_params, called directly while it is
// the module's own.
nb::object entity_query(const Call& c, nb::handle self, nb::handle include_params,
                        nb::handle privileged, nb::handle names_ = {}, nb::handle limit = {},
                        nb::handle offset = {}) {
    // An invalid handle in the last three parameters means that the caller did not pass the
    // argument, which is different from passing None. The two branches below treat the difference
    // in their own ways.
    ClientSites& sites = c.state().native<ClientSites>();
    // While the client has the module's own method, the Python call is skipped. Arguments that
    // were not passed become None, the same default that the method's row declares, so the result
    // matches a call through Python.
    if (sites.own_query.own(self))
        return entity_query_of(
            sites, self, include_params, privileged, names_.is_valid() ? names_ : Py_None,
            limit.is_valid() ? limit : Py_None, offset.is_valid() ? offset : Py_None);
    // An override receives just the keywords its caller supplied. A read of one entity passes
    // include_params and privileged and nothing about pages, so an override with fewer parameters
    // still works for that read. A None that was passed explicitly is forwarded as None.
    std::vector<Keyword> keywords{{names::kw_include_params, include_params},
                                  {names::kw_privileged, privileged}};
    if (names_.is_valid())
        keywords.push_back({names::kw_entity_type_names, names_});
    if (limit.is_valid())
        keywords.push_back({names::kw_limit, limit});
    if (offset.is_valid())
        keywords.push_back({names::kw_offset, offset});
    // Everything but self goes by keyword, since the method declares these parameters
    // keyword-only.
    return call_keywords(getattr(self, names::entity_query), {}, keywords);
}

// The GET shared by most reads: no body, and the client's current headers. The status is not
// examined here, so each caller has to test it before using the JSON.
nb::object get(const Call& c, nb::handle self, nb::handle url, nb::handle query) {
    return send(c, names::get, url, query, {}, headers_of(self));
}

// Read requests ---------------------------------------------------------------------------------

nb::object resolved_from(const Call& c, nb::handle self, nb::handle data) {
    return quenlo::resolved_from_json(c, c.global(names::ResolvedEntity), self, data);
}

// Runs in the order that the other requests by id follow: check the id, build the address, build
// the query, send, test the status, then parse. The JSON is read after the status test, so the
// body of a refused request is not taken for an entity.
nb::object request_entity(Call& c) {
    auto [self, entity_id, include_params, privileged] = c.args<4>();
    // Comes before the id is placed in the path of the address.
    check_id(entity_id, "entity");
    nb::object url = address(c, self, {h(names::entities_path), entity_id, h(names::slash)});
    nb::object query = entity_query(c, self, include_params, privileged);
    nb::object response = get(c, self, url, query);
    const long status = status_of(response);
    if (status != 200) {
        // Missing and forbidden entities share one exception and one message that names both
        // possibilities. Any other status, a 500 for example, becomes the internal error, which
        // carries no detail.
        if (status == 403 || status == 404)
            raise_text(error(c, names::not_found),
                       {make_str("Could not find entity with id "), entity_id,
                        make_str(", or you do not have permission to access")});
        raise(error(c, names::internal));
    }
    return resolved_from(c, self, json_of(response));
}

nb::object request_parent(Call& c) {
    auto [self, entity_id, include_params, privileged] = c.args<4>();
    check_id(entity_id, "entity");
    nb::object url = address(c, self, {h(names::entities_path), entity_id, h(names::parent_path)});
    nb::object query = entity_query(c, self, include_params, privileged);
    nb::object response = get(c, self, url, query);
    const long status = status_of(response);
    // Testing for exactly 200 matters here: 204 is a success in HTTP but has no body, so it must
    // be caught before the JSON is parsed.
    if (status != 200) {
        nb::object cls = error(c, names::not_found);
        // A 204 means that the entity exists but has nothing above it. It is reported with the
        // same exception class as a missing entity, so callers can tell the cases apart by the
        // message alone.
        if (status == 204)
            raise_text(cls, {make_str("Entity "), entity_id, make_str(" has no parent")});
        if (status == 403)
            raise_text(cls,
                       {make_str("Not permitted to access parent of entity with id "), entity_id});
        if (status == 404)
            raise_text(cls, {make_str("Entity "), entity_id, make_str(" not found")});
        raise(error(c, names::internal));
    }
    return resolved_from(c, self, json_of(response));
}

// A page answer: (count, items built by `build` from each element of "results").
template <typename Build> nb::object page_answer(nb::handle response, Build&& build) {
    nb::object data = json_of(response);
    // The count is passed on as the server sent it, not derived from the items. It can therefore
    // differ from the length of the list.
    nb::object count = get_item(data, h(names::key_count));
    nb::object items = nb::list();
    nb::object results = iterate(get_item(data, h(names::key_results)));
    // Stops when next_item yields an empty object. PyList_Append takes its own reference, so the
    // temporary returned by build can be dropped at the end of the statement. An exception from
    // build abandons the whole page and no partial list is returned.
    while (nb::object element = next_item(results))
        checked_status(PyList_Append(items.ptr(), build(element).ptr()));
    return nb::make_tuple(count, items);
}

nb::object entity_page_answer(const Call& c, nb::handle self, nb::handle response) {
    nb::object cls = c.global(names::ResolvedEntity);
    // Made once for the page and reused for each element, so the class is looked up a single time.
    // The lambda may capture it by reference because page_answer finishes its calls before
    // returning.
    ResolvedMaker make(c, cls);
    return page_answer(response, [&](nb::handle element) { return make(self, element); });
}

// None means no filter, while an empty list is a filter that nothing can match. Only the second
// gives true, and length is not called on None.
bool empty_filter(nb::handle names_) {
    return !names_.is_none() && length(names_) == 0;
}

// A new list each time, because the result is mutable: a caller that appends to its empty page
// must not change another caller's.
nb::object empty_page() {
    return nb::make_tuple(nb::int_(0), nb::list());
}

// Children and siblings: the same request but for its path and message.
struct Relatives {
    // A reference and not a copy, so the entry in names stays the one source of the path text.
    Name& path;
    const char* message;
};
// These two objects are template arguments of request_relatives, which needs them to be named
// objects with static storage. Each one yields its own function for the table.
const Relatives children_rel{names::children_path, "Could not find children of entity with id "};
const Relatives siblings_rel{names::siblings_path, "Could not find siblings of entity with id "};

// One body compiled per relation: rel supplies the last path segment and the start of the error
// message, and all else is the same for children and siblings.
template <const Relatives& rel> nb::object request_relatives(Call& c) {
    auto [self, entity_id, names_, include_params, privileged, limit, offset] = c.args<7>();
    // Answered without a request: entity_type_names=[] gives (0, []). This comes before check_id,
    // so with an empty filter the id is not examined either.
    if (empty_filter(names_))
        return empty_page();
    check_id(entity_id, "entity");
    nb::object url = address(c, self, {h(names::entities_path), entity_id, h(rel.path)});
    nb::object query = entity_query(c, self, include_params, privileged, names_, limit, offset);
    nb::object response = get(c, self, url, query);
    const long status = status_of(response);
    if (status != 200) {
        if (status == 403 || status == 404)
            raise_text(error(c, names::not_found),
                       {make_str(rel.message), entity_id,
                        make_str(", or you do not have permission to access")});
        raise(error(c, names::internal));
    }
    return entity_page_answer(c, self, response);
}

// The same flow as the relatives but with no id in the path, so there is nothing for check_id to
// examine. An empty filter is answered locally here too.
nb::object request_root(Call& c) {
    auto [self, names_, include_params, privileged, limit, offset] = c.args<6>();
    if (empty_filter(names_))
        return empty_page();
    nb::object url = address(c, self, {h(names::entities_path)});
    nb::object query = entity_query(c, self, include_params, privileged, names_, limit, offset);
    nb::object response = get(c, self, url, query);
    const long status = status_of(response);
    if (status != 200) {
        // Just 403 gets the descriptive error. Unlike in the reads by id, a 404 falls through to
        // the internal error, since no particular entity was asked for.
        if (status == 403)
            raise(error(c, names::not_found),
                  "Could not find root entities, or you do not have permission to access");
        raise(error(c, names::internal));
    }
    return entity_page_answer(c, self, response);
}

nb::object request_revisions(Call& c) {
    auto [self, entity_id, include_params, privileged, limit, offset] = c.args<6>();
    check_id(entity_id, "entity");
    nb::object url =
        address(c, self, {h(names::entities_path), entity_id, h(names::revisions_path)});
    // Built by hand and not through entity_query, because its content differs: the include flag
    // goes under param_types alone, and limit and offset are stored as passed, even when None. An
    // override of _entity_query_params therefore has no effect on revisions.
    nb::dict query;
    query[h(names::param_types)] = flag_text(include_params);
    query[h(names::kw_limit)] = limit;
    query[h(names::kw_offset)] = offset;
    // Merged last, so entries from an overridden static method replace equal keys set above.
    query.update(privileged_entry(self, privileged));
    nb::object response = get(c, self, url, query);
    const long status = status_of(response);
    if (status != 200) {
        if (status == 403 || status == 404)
            raise_text(error(c, names::not_found),
                       {make_str("Could not obtain revisions of entity with id "), entity_id,
                        make_str(", or you do not have permission to access")});
        raise(error(c, names::internal));
    }
    nb::object cls = c.global(names::EntityRevision);
    // The builder receives the client along with each element, unlike the one for entity types,
    // which gets the element alone.
    return page_answer(response, [&](nb::handle element) {
        return call_method(cls, names::from_json_private, {self, element});
    });
}

// Sends neither a privileged flag nor an include flag, and turns every status but 200 into the
// internal error. The table gives limit and offset no default, so the caller must choose the page.
nb::object request_types(Call& c) {
    auto [self, limit, offset] = c.args<3>();
    nb::object url = address(c, self, {h(names::types_path)});
    nb::dict query;
    query[h(names::kw_limit)] = limit;
    query[h(names::kw_offset)] = offset;
    nb::object response = get(c, self, url, query);
    if (status_of(response) != 200)
        raise(error(c, names::internal));
    nb::object cls = c.global(names::EntityType);
    return page_answer(response, [&](nb::handle element) {
        return call_method(cls, names::from_json_private, {element});
    });
}

// Finds the id by comparing names across the pages of entity types. The first match ends the walk,
// so if two types had the same name, the earlier one in the server's order would win.
nb::object request_type_id(Call& c) {
    auto [self, name] = c.args<2>();
    // The method is handed over uncalled, for the pagination helper to call. Taking it from the
    // client, not from C++, keeps the table's decorator and any override in effect.
    nb::object types = call(c.global(names::paginate), {getattr(self, names::request_types)});
    nb::object walk = iterate(types);
    while (nb::object type = next_item(walk))
        if (eq(getattr(type, names::name), name))
            return getattr(type, names::id);
    // An unknown name is a ValueError, not one of the client's own error classes. No return
    // follows, so this call must throw.
    raise_from(nb::handle(PyExc_ValueError), "Entity type '" + to_text(name) + "' does not exist",
               {});
}

// The type is part of the path here, so the query gets no filter by name. The empty handle passed
// to entity_query marks that argument as not given, and an override of the query method does not
// receive the keyword at all.
nb::object request_by_type(Call& c) {
    auto [self, type_id, include_params, privileged, limit, offset] = c.args<6>();
    check_id(type_id, "entity type");
    nb::object url = address(c, self, {h(names::types_path), type_id, h(names::children_path)});
    nb::object query = entity_query(c, self, include_params, privileged, {}, limit, offset);
    nb::object response = get(c, self, url, query);
    if (status_of(response) != 200)
        raise(error(c, names::internal));
    return entity_page_answer(c, self, response);
}

// No id and no query: the user follows from the headers alone. Any status but 200 becomes a
// ValueError.
nb::object current_user(Call& c) {
    auto [self] = c.args<1>();
    nb::object response =
        send(c, names::get, address(c, self, {h(names::user_path)}), {}, {}, headers_of(self));
    if (status_of(response) != 200)
        raise(nb::handle(PyExc_ValueError), "Could not retrieve current user.");
    nb::object data = json_of(response);
    // Each name serves twice, as the key in the answer and as the keyword of the User class.
    // Renaming one of them would change both sides.
    return call_kw(c.global(names::User), {},
                   {{names::kw_first_name, get_item(data, names::kw_first_name)},
                    {names::kw_last_name, get_item(data, names::kw_last_name)},
                    {names::kw_email, get_item(data, names::kw_email)},
                    {names::kw_job_title, get_item(data, names::kw_job_title)}});
}

// Goes through the client's attribute and not straight to the C++ function. A direct call would
// pass by the _memoize decorator on _get_current_user and send a request every time.
nb::object get_current_user(Call& c) {
    return call_method(c.self(), names::current_user);
}

// Public readers: handles and views, nothing sent ----------------------------------------------

nb::object origin_chain(const Call& c, nb::handle privileged) {
    // The prepared tuples are chosen by identity with the False and True singletons. Any other
    // value, such as 1, gets a new tuple holding that very object, so it is passed along
    // unconverted.
    const nb::object* steps = c.state().native<ClientSites>().origin_steps;
    nb::object step = privileged.ptr() == Py_False ? steps[0]
                      : privileged.ptr() == Py_True
                          ? steps[1]
                          : nb::make_tuple(h(names::kw_origin), privileged);
    // The list is new for each handle because lists can be changed, while the tuples inside it are
    // immutable and can be shared between handles.
    nb::object chain = checked(PyList_New(1));
    // PyList_SET_ITEM takes over the reference, hence the release; without it the tuple would be
    // released once too often. The slot is null until this line, so no Python code may see the
    // list before it.
    PyList_SET_ITEM(chain.ptr(), 0, step.release().ptr());
    return chain;
}

// Builds the handle from the client, the id and a chain with the single origin step. The id is not
// checked here; the request methods do that for themselves.
nb::object get_entity(Call& c) {
    auto [self, id, privileged] = c.args<3>();
    return new_entity(c, {self, id, origin_chain(c, privileged)});
}

// Calls get_entity through Python and not new_entity directly, so that a subclass overriding
// get_entity also affects the parent, children, siblings and revisions readers.
nb::object handle_of(nb::handle self, nb::handle id, nb::handle privileged) {
    return call_method_kw(self, names::get_entity, {id}, {{names::kw_privileged, privileged}});
}

// The flag is passed twice: once for the starting handle and once for the step to the parent.
// Dropping either would leave that part with its own default.
nb::object get_entity_parent(Call& c) {
    auto [self, id, privileged] = c.args<3>();
    return call_method_kw(handle_of(self, id, privileged), names::parent, {},
                          {{names::kw_privileged, privileged}});
}

// The template argument is the name of the method to call on the handle, so children and siblings
// share this body and differ in that one lookup.
template <Name& relation> nb::object get_relatives(Call& c) {
    auto [self, id, include_params, names_, privileged] = c.args<5>();
    return call_method_kw(handle_of(self, id, privileged), relation, {},
                          {{names::kw_include_params, include_params},
                           {names::kw_entity_type_names, names_},
                           {names::kw_privileged, privileged}});
}

// A root list starts from no entity, so its origin is None and the relation name alone tells the
// list what to load. The client is the one positional argument.
nb::object get_root_entities(Call& c) {
    auto [self, include_params, names_, privileged] = c.args<4>();
    return call_kw(c.global(names::EntityList), {self},
                   {{names::kw_relation, h(names::root)},
                    {names::kw_origin, Py_None},
                    {names::kw_entity_type_names, names_},
                    {names::kw_include_params, include_params},
                    {names::kw_privileged, privileged}});
}

nb::object get_entities_by_type(Call& c) {
    auto [self, name, include_params, privileged] = c.args<4>();
    // The list class takes a list of type names, so the single name is wrapped: "Beam" becomes
    // ["Beam"]. With the relation set to types, that list names the type to load rather than
    // narrowing another relation.
    nb::object names_ = nb::list();
    checked_status(PyList_Append(names_.ptr(), name.ptr()));
    return call_kw(c.global(names::EntityList), {self},
                   {{names::kw_relation, h(names::types)},
                    {names::kw_origin, Py_None},
                    {names::kw_entity_type_names, names_},
                    {names::kw_include_params, include_params},
                    {names::kw_privileged, privileged}});
}

// The flag goes into the handle alone; revisions() is called without arguments.
nb::object get_entity_revisions(Call& c) {
    auto [self, id, privileged] = c.args<3>();
    return call_method(handle_of(self, id, privileged), names::revisions);
}

// Writes -----------------------------------------------------------------------------------------

// An accepted write answers with the entity: a handle that carries the answer.
nb::object written_entity(const Call& c, nb::handle self, nb::handle response) {
    // Callers must have accepted the status first, since the body is parsed here without another
    // look at it. The caller gets its entity from this answer, with no second read.
    nb::object resolved = resolved_from(c, self, json_of(response));
    return entity_from_resolved(c, c.global(names::Entity), resolved);
}

// Called once a status has been judged a failure, and does not return. The message is used for 403
// and 404 and dropped for anything else. Its handles are borrowed from temporaries in the caller's
// statement, which live until this call ends.
[[noreturn]] void write_failed(const Call& c, long status, Name& cls,
                               std::initializer_list<nb::handle> message) {
    if (status == 403 || status == 404)
        raise_text(error(c, cls), message);
    raise(error(c, names::internal));
}

// A name of the blacklist with a truthy value at the top level of the parameters.
void check_blacklist(const Call& c, nb::handle params, Name& cls) {
    // The list of names is taken from Python on each check, so C++ holds no second copy that would
    // have to be kept in step.
    nb::object names_ = iterate(import_parametrization("_PARAMS_BLACKLIST"));
    // A listed name is rejected by its value, not its mere presence: mapped to 0 or None it
    // passes, mapped to a non-empty string it raises. The first hit ends the check, so the message
    // names one parameter even if several are listed.
    while (nb::object name = next_item(names_))
        if (truth(call_method(params, names::get, {name})))
            raise_text(error(c, cls), {make_str("Not allowed to use '"), name,
                                       make_str("' as param on an entity.")});
}

// The new name travels in the body and the privileged flag in the query. The entity returned is
// built from the server's answer, so it shows the name the server reports, not the argument.
nb::object rename_entity(Call& c) {
    auto [self, entity_id, name, privileged] = c.args<4>();
    check_id(entity_id, "entity");
    nb::dict body;
    body[h(names::name)] = name;
    nb::object response =
        send(c, names::post,
             address(c, self, {h(names::entities_path), entity_id, h(names::rename_path)}),
             privileged_entry(self, privileged), body, headers_of(self));
    const long status = status_of(response);
    // Exactly 200 counts as accepted. Another success code, such as 201, would end in the internal
    // error.
    if (status != 200)
        write_failed(c, status, names::revise_error,
                     {make_str("Could not rename entity with id "), entity_id,
                      make_str(", or you do not have permission")});
    return written_entity(c, self, response);
}

nb::object set_entity_params(Call& c) {
    auto [self, entity_id, params, privileged] = c.args<4>();
    check_id(entity_id, "entity");
    nb::object serialize = import_parametrization("_serialize_params");
    // Looks at the parameters as the caller gave them, before serialization and before anything is
    // sent, so a rejected name leaves the entity unchanged.
    check_blacklist(c, params, names::revise_error);
    nb::dict body;
    body[h(names::properties)] = call(serialize, {params});
    // PATCH on the entity's own address, the same one that request_entity reads and delete_entity
    // deletes; the HTTP method alone sets the three apart.
    nb::object response = send(
        c, names::patch, address(c, self, {h(names::entities_path), entity_id, h(names::slash)}),
        privileged_entry(self, privileged), body, headers_of(self));
    const long status = status_of(response);
    if (status != 200)
        write_failed(c, status, names::revise_error,
                     {make_str("Could not create a new revision for entity with id "), entity_id,
                      make_str(", or you do not have permission")});
    return written_entity(c, self, response);
}

nb::object delete_entity(Call& c) {
    auto [self, entity_id, privileged] = c.args<3>();
    check_id(entity_id, "entity");
    nb::object response = send(
        c, names::delete_, address(c, self, {h(names::entities_path), entity_id, h(names::slash)}),
        privileged_entry(self, privileged), {}, headers_of(self));
    const long status = status_of(response);
    // Deletion may be answered with 200 or with 204, which has no body. Both are accepted, and the
    // answer is not parsed in either case.
    if (status != 200 && status != 204)
        write_failed(c, status, names::delete_error,
                     {make_str("Could not delete entity with id "), entity_id,
                      make_str(", or you do not have permission")});
    return nb::none();
}

// Collects the whole body before sending: blacklist check, type id, serialized parameters,
// optional file name. A failure in any of these raises before the POST, so no half-described
// entity is created.
nb::object create_child_entity(Call& c) {
    auto [self, parent_id, type_name, name, params, privileged, kwargs] = c.args<7>();
    check_id(parent_id, "entity");
    nb::object serialize = import_parametrization("_serialize_params");
    // None and an empty mapping are treated alike: there is nothing to check against the
    // blacklist, and an empty dict is serialized, so the properties key is present in every
    // request.
    const bool has_params = truth(params);
    if (has_params)
        check_blacklist(c, params, names::create_error);
    nb::dict body;
    body[h(names::name)] = name;
    // The server wants the id, not the name, so this step may itself send requests to walk the
    // entity types. An unknown type name raises ValueError here.
    body[h(names::entity_type)] = call_method(self, names::request_type_id, {type_name});
    // The temporary dict is held by a bare handle, which is valid because the temporary lives to
    // the end of this statement, after the call has returned. Splitting the expression into two
    // statements would leave the handle dangling.
    body[h(names::properties)] = call(serialize, {has_params ? params : nb::handle(nb::dict())});
    // The one extra keyword that is read. A missing, None or empty file name adds no key to the
    // body.
    nb::object filename = call_method(kwargs, names::get, {h(names::filename)});
    if (truth(filename))
        body[h(names::filename)] = filename;
    nb::object response =
        send(c, names::post,
             address(c, self, {h(names::entities_path), parent_id, h(names::children_path)}),
             privileged_entry(self, privileged), body, headers_of(self));
    const long status = status_of(response);
    if (status != 200)
        write_failed(c, status, names::create_error,
                     {make_str("Could not create entity, or you do not have permission")});
    return written_entity(c, self, response);
}

// Files and temporary storage ------------------------------------------------------------------

nb::object get_entity_file(Call& c) {
    // Works in two steps: the platform answers with JSON that holds a download URL, and the File
    // class wraps that URL. The file's content is not fetched by this request.
    auto [self, entity_id, privileged] = c.args<3>();
    check_id(entity_id, "entity");
    nb::object response = get(
        c, self, address(c, self, {h(names::entities_path), entity_id, h(names::download_path)}),
        privileged_entry(self, privileged));
    // Every status but 200 ends in the same ValueError, so a caller cannot tell a missing entity
    // from one without a file.
    if (status_of(response) != 200)
        raise_text(nb::handle(PyExc_ValueError),
                   {make_str("Entity with id "), entity_id, make_str(" does not have a file.")});
    nb::object url = get_item(json_of(response), h(names::key_download));
    // The URL is passed without the client's headers, unlike in get_file_by_source_id, where they
    // are needed for the platform's own address.
    return call_method(c.global(names::file), names::from_url, {url});
}

nb::object generate_upload_url(Call& c) {
    auto [self, type_name, privileged] = c.args<3>();
    // The type's name is resolved to its id through the client's method, which raises ValueError
    // for an unknown name before any upload URL is asked for.
    nb::object type_id = call_method(self, names::request_type_id, {type_name});
    check_id(type_id, "entity type");
    nb::object response = send(
        c, names::post, address(c, self, {h(names::types_path), type_id, h(names::upload_path)}),
        privileged_entry(self, privileged), {}, headers_of(self));
    if (status_of(response) != 200)
        raise(error(c, names::internal));
    nb::object data = json_of(response);
    // Enforces the declared return type at the boundary: a dict or a subclass of it passes, and so
    // does None, while a JSON list raises TypeError. The format cuts the type name at 200 bytes.
    if (!data.is_none() && !PyDict_Check(data.ptr()))
        raise_format(PyExc_TypeError, "Expected dict, got %.200s", Py_TYPE(data.ptr())->tp_name);
    return data;
}

nb::object temporary_file_urls(Call& c) {
    auto [self, file_name, view_type] = c.args<3>();
    nb::dict body;
    body[names::kw_file_name.ptr()] = file_name;
    // The view type travels as a query parameter, so no text of it can reach the address.
    nb::object query;
    if (!view_type.is_none()) {
        nb::dict q;
        q[names::kw_view_type.ptr()] = view_type;
        query = std::move(q);
    }
    nb::object response = send(c, names::post, address(c, self, {h(names::storage_path)}), query,
                               body, headers_of(self));
    // Failures here surface as the response object's own exception, not as one of the client's
    // error classes that most other requests raise.
    call_method(response, names::raise_for_status);
    nb::object data = json_of(response);
    nb::object upload_url = get_item(data, h(names::key_upload));
    // Both lookups fall back to an empty dict. An answer without upload arguments gives kwargs {}
    // and then fields {}, so the caller can still build a form holding just the file.
    nb::object kwargs = call_method(data, names::get, {h(names::key_upload_kwargs), nb::dict()});
    nb::object fields = call_method(kwargs, names::get, {h(names::kw_data), nb::dict()});
    nb::object download_url = get_item(data, h(names::key_download));
    return nb::make_tuple(upload_url, fields, download_url);
}

// Asks the client for the storage URLs, posts the file to the first of them and returns the
// download URL. Going through the client's method lets an override supply the three values.
nb::object upload_temporary_file(Call& c) {
    auto [self, file, file_name, view_type] = c.args<4>();
    nb::object triple =
        call_method_kw(self, names::temporary_urls, {},
                       {{names::kw_file_name, file_name}, {names::kw_view_type, view_type}});
    // The order is that of temporary_file_urls: the upload URL, the form fields, the download URL.
    nb::object parts[3];
    unpack(triple, parts, 3);
    nb::object encoder = call(c.global(names::multipart), {parts[1], file});
    nb::dict headers;
    // A multipart content type includes the boundary that separates the parts, and the encoder
    // chose it. A fixed value here would leave the receiver unable to split the body.
    headers[h(names::key_content_type)] = getattr(encoder, names::content_type);
    headers.update(call(c.global(names::user_agent)));
    // These headers replace the client's own, so the authorization entry does not go to the
    // storage address. The encoder is passed as the last argument, in place of a JSON body.
    nb::object response = send(c, names::post, parts[0], {}, {}, headers, encoder);
    call_method(response, names::raise_for_status);
    // None is let through, and any other value that is not a string raises. The check comes after
    // the upload, so this TypeError can occur although the file has already been stored.
    if (!parts[2].is_none() && !PyUnicode_Check(parts[2].ptr()))
        raise_format(PyExc_TypeError, "Expected str, got %.200s", Py_TYPE(parts[2].ptr())->tp_name);
    return parts[2];
}

nb::object get_file_resource(Call& c) {
    auto [self, source_id] = c.args<2>();
    check_id(source_id, "file source");
    nb::object response =
        send(c, names::get, address(c, self, {h(names::files_path), source_id, h(names::slash)}),
             {}, {}, headers_of(self));
    // Every status but 200 becomes FileNotFoundError, whatever the cause.
    if (status_of(response) != 200)
        raise(nb::handle(PyExc_FileNotFoundError), "Could not retrieve file.");
    return call_method(c.global(names::FileResourceMeta), names::from_json_private,
                       {source_id, json_of(response)});
}

// Sends nothing itself: it gives the File class an address on the platform together with the
// headers needed to read it.
nb::object get_file_by_source_id(Call& c) {
    auto [self, source_id] = c.args<2>();
    check_id(source_id, "file source");
    nb::object url = address(c, self, {h(names::files_path), source_id, h(names::download_path)});
    nb::object own = headers_of(self);
    // A new dict with two entries, the user agent and the authorization. The File does not share
    // the client's headers, so a later change to either does not reach the other.
    nb::dict headers;
    headers[h(names::key_user_agent)] = get_item(own, h(names::key_user_agent));
    headers[h(names::key_authorization)] = get_item(own, h(names::key_authorization));
    return call_method_kw(c.global(names::file), names::from_url, {url},
                          {{names::kw_headers, headers}});
}

// The table -------------------------------------------------------------------------------------

constexpr Param privileged_flag = kwonly("privileged", Ann::bool_()).def(false);
// The public methods use the parameters with defaults. Those beginning with k_ have none, so a
// caller of a request method must state every choice; _entity_query_params adds None defaults to
// three of them in its own row.
constexpr Param include_flag = kwonly("include_params", Ann::bool_()).def(true);
constexpr Param type_names = kwonly("entity_type_names", Ann::text_ref("List[str]")).def_none();
constexpr Param k_include = kwonly("include_params", Ann::bool_());
constexpr Param k_privileged = kwonly("privileged", Ann::bool_());
constexpr Param k_limit = kwonly("limit", Ann::text_ref("Optional[int]"));
constexpr Param k_offset = kwonly("offset", Ann::text_ref("Optional[int]"));
constexpr Param k_entity_id = kwonly("entity_id", Ann::int_());
constexpr Param k_names = kwonly("entity_type_names", Ann::text_ref("Optional[List[str]]"));
constexpr Ann entity_ann = Ann::expr("Entity");
constexpr Ann list_ann = Ann::expr("EntityList");
constexpr Ann resolved_ann = Ann::expr("_ResolvedEntity");
// Mirrors what page_answer returns, the count first and then the items.
constexpr Ann page_ann = Ann::text_ref("Tuple[int, List[_ResolvedEntity]]");

// Implementations unpack their arguments by position, so a row's parameters must keep the order of
// the names in the function's args<N>() line. Swapping k_limit and k_offset in one row would
// exchange the two values without an error. The _memoize decorator is on reading requests and on
// none of the writes, which is why the docs of some writes warn about stale reads.
constexpr RecordTable api_table{
    .name = "_API",
    .init = &api_init,
    .members = {
        {.kind = Member::Kind::Method,
         .name = "get_current_user",
         .impl = get_current_user,
         .params = {self_()},
         .ret = Ann::expr("User"),
         .doc = " Get the current user. "},
        {.kind = Member::Kind::Method,
         .name = "_get_current_user",
         .impl = current_user,
         .params = {self_()},
         .ret = Ann::expr("User"),
         .decorators = {"_memoize"}},
        {.kind = Member::Kind::Method,
         .name = "get_entity",
         .impl = get_entity,
         .params = {self_(), arg("id_", Ann::int_()), privileged_flag},
         .ret = entity_ann,
         .doc =
             "Get the entity with given id.\n\n:param id_: entity id.\n" TARNEL_QUENLO_PRIVILEGED},
        {.kind = Member::Kind::Method,
         .name = "get_root_entities",
         .impl = get_root_entities,
         .params = {self_(), include_flag, type_names, privileged_flag},
         .ret = list_ann,
         .doc = "Get all root entities.\n\n"
                ":param include_params: True to include the parameters of the root entities.\n"
                ":param entity_type_names: Only filters the entities of the defined type(s) "
                "(default = None, returns all).\n" TARNEL_QUENLO_PRIVILEGED},
        {.kind = Member::Kind::Method,
         .name = "get_entity_parent",
         .impl = get_entity_parent,
         .params = {self_(), arg("entity_id", Ann::int_()), privileged_flag},
         .ret = entity_ann,
         .doc = "Get the parent entity of the entity with given id.\n\n"
                ":param entity_id: entity id.\n" TARNEL_QUENLO_PRIVILEGED},
        {.kind = Member::Kind::Method,
         .name = "get_entity_children",
         .impl = get_relatives<names::children>,
         .params = {self_(), arg("entity_id", Ann::int_()), include_flag, type_names,
                    privileged_flag},
         .ret = list_ann,
         .doc = "Get the children of the entity with given id.\n\n"
                ":param entity_id: entity id.\n"
                ":param include_params: True to include the parameters of the child entities.\n"
                ":param entity_type_names: Only filters the entities of the defined type(s) "
                "(default = None, returns all).\n" TARNEL_QUENLO_PRIVILEGED},
        {.kind = Member::Kind::Method,
         .name = "get_entity_siblings",
         .impl = get_relatives<names::siblings>,
         .params = {self_(), arg("entity_id", Ann::int_()), include_flag, type_names,
                    privileged_flag},
         .ret = list_ann,
         .doc = "Get the siblings of the entity with given id.\n\n"
                ":param entity_id: entity id.\n"
                ":param include_params: True to include the parameters of the sibling "
                "entities.\n"
                ":param entity_type_names: Only filters the entities of the defined type(s) "
                "(default = None, returns all).\n" TARNEL_QUENLO_PRIVILEGED},
        {.kind = Member::Kind::Method,
         .name = "get_entity_file",
         .impl = get_entity_file,
         .params = {self_(), arg("entity_id", Ann::int_()), privileged_flag},
         .ret = Ann::expr("File"),
         .doc =
             "Get the file of the entity with given id.\n\n"
             ":param entity_id: entity id.\n\n"
             ":returns: File object (URL-file).\n"
             ":raises ValueError: if the entity does not have a file.\n" TARNEL_QUENLO_PRIVILEGED},
        {.kind = Member::Kind::Method,
         .name = "create_child_entity",
         .impl = create_child_entity,
         .params = {self_(), arg("parent_entity_id", Ann::int_()),
                    arg("entity_type_name", Ann::str()), arg("name", Ann::str()),
                    kwonly("params", Ann::text_ref("Union[dict, Munch]")).def_none(),
                    privileged_flag, starstar("kwargs")},
         .ret = entity_ann,
         .doc = "Create a child entity with the given name and type under the parent entity "
                "with the given id.\n\n"
                ":param parent_entity_id: id of the parent entity.\n"
                ":param entity_type_name: entity type of the child, which must be a child type "
                "of the parent's type.\n"
                ":param name: name of the new entity.\n"
                ":param params: params stored on the new entity.\n\n"
                "A file-type entity cannot be created this way. Note that the change might not "
                "be reflected in subsequent API calls (for example API.get_entity_children) "
                "within the same job because of memoization.\n" TARNEL_QUENLO_PRIVILEGED},
        {.kind = Member::Kind::Method,
         .name = "get_entity_revisions",
         .impl = get_entity_revisions,
         .params = {self_(), arg("entity_id", Ann::int_()), privileged_flag},
         .ret = Ann::expr("EntityRevisionList"),
         .doc = "Get all revisions of the entity with given id.\n\n"
                ":param entity_id: entity id.\n" TARNEL_QUENLO_PRIVILEGED},
        {.kind = Member::Kind::Method,
         .name = "delete_entity",
         .impl = delete_entity,
         .params = {self_(), arg("entity_id", Ann::int_()), privileged_flag},
         .ret = Ann::returns_none(),
         .doc = "Delete the entity with given id.\n\n"
                ":param entity_id: id of the entity to delete.\n" TARNEL_QUENLO_PRIVILEGED},
        {.kind = Member::Kind::Method,
         .name = "set_entity_params",
         .impl = set_entity_params,
         .params = {self_(), arg("entity_id", Ann::int_()),
                    arg("params", Ann::text_ref("Union[dict, Munch]")), privileged_flag},
         .ret = entity_ann,
         .doc = "Create a new revision of the entity with given id, storing the given params.\n\n"
                ":param entity_id: id of the entity to revise.\n"
                ":param params: params of the new revision.\n\n"
                "Note that the change might not be reflected in subsequent API calls (for "
                "example Entity.last_saved_params) within the same job because of "
                "memoization.\n" TARNEL_QUENLO_PRIVILEGED},
        {.kind = Member::Kind::Method,
         .name = "rename_entity",
         .impl = rename_entity,
         .params = {self_(), arg("entity_id", Ann::int_()), arg("name", Ann::str()),
                    privileged_flag},
         .ret = entity_ann,
         .doc = "Rename the entity with given id (creates a revision).\n\n"
                ":param entity_id: id of the entity to rename.\n"
                ":param name: name of the new revision.\n\n"
                "Note that the change might not be reflected in subsequent API calls (for "
                "example Entity.name) within the same job because of "
                "memoization.\n" TARNEL_QUENLO_PRIVILEGED},
        {.kind = Member::Kind::Method,
         .name = "get_entities_by_type",
         .impl = get_entities_by_type,
         .params = {self_(), arg("entity_type_name", Ann::str()), include_flag, privileged_flag},
         .ret = list_ann,
         .doc = "Get all entities of the given type.\n\n"
                ":param entity_type_name: name of the entity type.\n"
                ":param include_params: True to include the parameters of the "
                "entities.\n" TARNEL_QUENLO_PRIVILEGED},
        {.kind = Member::Kind::Method,
         .name = "generate_upload_url",
         .impl = generate_upload_url,
         .params = {self_(), arg("entity_type_name", Ann::str()), privileged_flag},
         .ret = Ann::dict(),
         .doc = "Generate a URL that enables the upload of a file along with the creation of a "
                "child entity. Any other use is discouraged.\n\n"
                ":param entity_type_name: entity type for which the upload URL is "
                "generated.\n" TARNEL_QUENLO_PRIVILEGED},
        {.kind = Member::Kind::Method,
         .name = "_entity_query_params",
         .impl = entity_query_params,
         .params = {self_(), k_include, k_privileged, k_names.def_none(), k_limit.def_none(),
                    k_offset.def_none()},
         .ret = Ann::dict()},
        {.kind = Member::Kind::StaticMethod,
         .name = "_privileged_query_params",
         .impl = privileged_query_params,
         .params = {arg("privileged", Ann::bool_())},
         .ret = Ann::dict()},
        {.kind = Member::Kind::Method,
         .name = "_request_entity",
         .impl = request_entity,
         .params = {self_(), k_entity_id, k_include, k_privileged},
         .ret = resolved_ann,
         .decorators = {"_memoize"}},
        {.kind = Member::Kind::Method,
         .name = "_request_parent_entity",
         .impl = request_parent,
         .params = {self_(), k_entity_id, k_include, k_privileged},
         .ret = resolved_ann,
         .decorators = {"_memoize"}},
        {.kind = Member::Kind::Method,
         .name = "_request_children_entities",
         .impl = request_relatives<children_rel>,
         .params = {self_(), k_entity_id, k_names, k_include, k_privileged, k_limit, k_offset},
         .ret = page_ann,
         .decorators = {"_memoize"}},
        {.kind = Member::Kind::Method,
         .name = "_request_sibling_entities",
         .impl = request_relatives<siblings_rel>,
         .params = {self_(), k_entity_id, k_names, k_include, k_privileged, k_limit, k_offset},
         .ret = page_ann,
         .decorators = {"_memoize"}},
        {.kind = Member::Kind::Method,
         .name = "_request_root_entities",
         .impl = request_root,
         .params = {self_(), k_names, k_include, k_privileged, k_limit, k_offset},
         .ret = page_ann,
         .decorators = {"_memoize"}},
        {.kind = Member::Kind::Method,
         .name = "_request_entity_revisions",
         .impl = request_revisions,
         .params = {self_(), k_entity_id, k_include, k_privileged, k_limit, k_offset},
         .ret = Ann::text_ref("Tuple[int, List[EntityRevision]]"),
         .decorators = {"_memoize"}},
        {.kind = Member::Kind::Method,
         .name = "_request_entity_types",
         .impl = request_types,
         .params = {self_(), kwonly("limit", Ann::int_()), kwonly("offset", Ann::int_())},
         .ret = Ann::text_ref("Tuple[int, List[EntityType]]"),
         .decorators = {"_memoize"}},
        {.kind = Member::Kind::Method,
         .name = "_request_entity_type_id",
         .impl = request_type_id,
         .params = {self_(), arg("entity_type_name", Ann::str())},
         .ret = Ann::int_()},
        {.kind = Member::Kind::Method,
         .name = "_request_entities_by_type",
         .impl = request_by_type,
         .params = {self_(), kwonly("entity_type_id", Ann::int_()), k_include, k_privileged,
                    k_limit, k_offset},
         .ret = page_ann,
         .decorators = {"_memoize"}},
        {.kind = Member::Kind::Method,
         .name = "_generate_temporary_file_urls",
         .impl = temporary_file_urls,
         .params = {self_(), arg("file_name", Ann::str()).def(""),
                    arg("view_type", Ann::str()).def_none()},
         .ret = Ann::text_ref("Tuple[str, dict, str]"),
         .doc = "Generate the temporary storage URLs of a file.\n\n"
                ":param file_name: name (with extension) under which the user downloads the "
                "file.\n"
                ":param view_type: 'web' makes the storage serve the file as 'text/html'.\n"},
        {.kind = Member::Kind::Method,
         .name = "_upload_temporary_file",
         .impl = upload_temporary_file,
         .params = {self_(), arg("file", Ann::text_ref("BinaryIO")),
                    arg("file_name", Ann::str()).def(""), arg("view_type", Ann::str()).def_none()},
         .ret = Ann::str(),
         .doc = "Upload a file to temporary storage; returns its temporary download URL.\n\n"
                ":param file: the file's binary stream.\n"
                ":param file_name: name (with extension) under which the user downloads the "
                "file.\n"
                ":param view_type: 'web' makes the storage serve the file as 'text/html'.\n"},
        {.kind = Member::Kind::Method,
         .name = "_get_file_resource",
         .impl = get_file_resource,
         .params = {self_(), kwonly("source_id", Ann::int_())},
         .ret = Ann::expr("_FileResource"),
         .decorators = {"_memoize"}},
        {.kind = Member::Kind::Method,
         .name = "_get_file_by_source_id",
         .impl = get_file_by_source_id,
         .params = {self_(), kwonly("source_id", Ann::int_())},
         .ret = Ann::expr("File")},
    }};

// Declares self alone, so Python code cannot pass a token or a host to this class. The hook runs
// job_api_init in place of the store steps that the base uses.
constexpr Constructor job_api_init_row{
    .params = {self_()},
    .steps = {hook(job_api_init)},
    .ret = Ann::returns_none(),
    .doc = "Client of the platform API, acting with the rights of the user of the running "
           "job.\n\n"
           "The permissions of a user (group) are reflected on the permissions of the API "
           "calls: reading the parameters of an entity does not work for a user who only has "
           "read-navigate or read-basic permission.\n\n"
           "Methods:\n\n"
           "    - get_entity\n"
           "    - get_entities_by_type\n"
           "    - get_root_entities\n"
           "    - get_entity_parent\n"
           "    - get_entity_children\n"
           "    - get_entity_siblings\n"
           "    - get_entity_revisions\n"
           "    - get_entity_file\n"
           "    - get_current_user\n"
           "    - create_child_entity\n"
           "    - delete_entity\n"
           "    - rename_entity\n"
           "    - set_entity_params\n",
};

// Has no members of its own: the methods come from _API, and the constructor is the one thing that
// differs.
constexpr RecordTable job_api{
    .name = "API",
    .bases = {"_API"},
    .doc = "Client of the platform API within a running job.\n\n"
           "The permissions of a user (group) are reflected on the permissions of the API "
           "calls, so reading the parameters of an entity does not work for a user who only "
           "has read-navigate or read-basic permission.",
    .init = &job_api_init_row,
};

} // namespace

void bind_client(Module& m) {
    // _API comes first because the second table names it as its base.
    make_record(m, api_table);
    make_record(m, job_api);
}

} // namespace tarnel::quenlo
