// EntityList and EntityRevisionList: lazy list views that keep nothing and ask one page per
// length, index or page of iteration.
#include "binding/record.h"
#include "quenlo.h"

namespace tarnel::quenlo {

namespace {

using namespace record;

// Guards the constructor of EntityList, where it is the first step, ahead of the stores. Relations
// outside the four known ones are not refused here: "cousins" with an origin passes, and only
// entity_page raises NotImplementedError for it.
nb::object check_combination(Call& c) {
    // The slots follow the parameter order of entity_list_init: 0 is self, 1 the api, 2 the
    // relation. A parameter moved there has to move here too.
    nb::handle relation = c[2], origin = c[3], type_names = c[4];
    const bool listing = eq(relation, names::root) || eq(relation, names::types);
    // Both sides are bools, so one comparison catches both mistakes: "root" with an origin gives
    // false against true, "children" with None gives true against false.
    if (origin.is_none() != listing)
        raise(nb::handle(PyExc_TypeError),
              "Invalid combination: origin is None if and only if relation == 'root' | 'types'");
    // An empty list is refused like None, because entity_page takes item 0 of the names for this
    // relation.
    if (eq(relation, names::types) && (type_names.is_none() || !truth(type_names)))
        raise(nb::handle(PyExc_TypeError),
              "Invalid combination: entity_type_names must be set if relation == 'types'");
    return nb::none();
}

// Sends a page request through memo_read, so where the API's method is memoised a repeated page
// can come from the cache. The name is passed by reference because memo_read finds its call site
// by the address of the Name; a temporary or a copy would not be recognised.
nb::object page_call(const Call& c, nb::handle target, Name& method,
                     std::initializer_list<Keyword> keywords) {
    return memo_read(c, target, method, keywords);
}

// One page of the list's relation; the fetched data become handles.
nb::object entity_page(Call& c) {
    // The order is that of page_params, although callers pass the last three by keyword.
    auto [self, include_params, limit, offset] = c.args<4>();
    nb::object api = getattr(self, names::api);
    nb::object relation = getattr(self, names::relation);
    nb::object names = getattr(self, names::type_names);
    nb::object privileged = getattr(self, names::privileged);
    nb::object pair;
    // These two relations take the same keywords and differ only in the request's name. They are
    // also the ones that need an origin, which check_combination has made sure is not None.
    if (eq(relation, names::children) || eq(relation, names::siblings)) {
        nb::object id = getattr(getattr(self, names::_origin), names::id);
        pair = page_call(c, api,
                         eq(relation, names::children) ? names::request_children
                                                       : names::request_siblings,
                         {{names::kw_entity_id, id},
                          {names::kw_entity_type_names, names},
                          {names::kw_include_params, include_params},
                          {names::kw_privileged, privileged},
                          {names::kw_limit, limit},
                          {names::kw_offset, offset}});
    } else if (eq(relation, names::root)) {
        pair = page_call(c, api, names::request_root,
                         {{names::kw_entity_type_names, names},
                          {names::kw_include_params, include_params},
                          {names::kw_privileged, privileged},
                          {names::kw_limit, limit},
                          {names::kw_offset, offset}});
    } else if (eq(relation, names::types)) {
        // The request by type wants an id, so the name is first turned into one by a separate API
        // call, made for each page. Item 0 is there because the constructor refused None and an
        // empty list.
        nb::object type_id = call_method(api, names::request_type_id, {item(names, 0)});
        pair = page_call(c, api, names::request_by_type,
                         {{names::kw_entity_type_id, type_id},
                          {names::kw_include_params, include_params},
                          {names::kw_privileged, privileged},
                          {names::kw_limit, limit},
                          {names::kw_offset, offset}});
    } else {
        // Reached for a relation text that the constructor let through.
        raise(nb::handle(PyExc_NotImplementedError));
    }
    // The page is a pair of the total and the items. The total is passed on unchanged in first
    // place, where list_length, list_item and the pager expect it.
    nb::object parts[2];
    unpack(pair, parts, 2);
    nb::object entity = c.global(names::Entity);
    HandleMaker make(c, entity);
    // The handles go into a list of their own, outside the request, so the memo keeps the fetched
    // data and not the handles.
    nb::object handles = nb::list();
    nb::object items = iterate(parts[1]);
    while (nb::object resolved = next_item(items))
        checked_status(PyList_Append(handles.ptr(), make(resolved).ptr()));
    return nb::make_tuple(parts[0], handles);
}

// Unlike entity_page, this returns the pair just as the request gives it, with no handles made.
// The id is read from the stored entity on every call.
nb::object revision_page(Call& c) {
    auto [self, include_params, limit, offset] = c.args<4>();
    nb::object id = getattr(getattr(self, names::entity), names::id);
    return page_call(c, getattr(self, names::api), names::request_revisions,
                     {{names::kw_entity_id, id},
                      {names::kw_include_params, include_params},
                      {names::kw_privileged, getattr(self, names::privileged)},
                      {names::kw_limit, limit},
                      {names::kw_offset, offset}});
}

// Calls the page function by its Python name, not directly, so the same length and index code
// serves both classes, each of which binds `_resolve` to its own function.
nb::object page_of(nb::handle self, nb::handle include_params, nb::handle limit,
                   nb::handle offset) {
    return call_method_kw(self, names::resolve, {},
                          {{names::kw_include_params, include_params},
                           {names::kw_limit, limit},
                           {names::kw_offset, offset}});
}

// Asks for a page of one item without parameters and uses only the total: a page (250, [first])
// gives 250.
nb::object list_length(Call& c) {
    auto [self] = c.args<1>();
    nb::object pair = page_of(self, Py_False, nb::int_(1), nb::int_(0));
    return item(pair, 0);
}

// The flag that indexed and iterated items come with: the list's own, or always the parameters
// for revisions.
template <bool revisions> nb::object item_flag(nb::handle self) {
    // The constructor of EntityRevisionList stores no `_include_params`, so the attribute can be
    // read only in the other branch.
    if constexpr (revisions)
        return nb::borrow(Py_True);
    else
        return getattr(self, names::include_params);
}

// Reads a page of one item at the wanted offset. With a total of 5, index -2 becomes -2 + 5 = 3,
// the page is asked with limit 1 and offset 3, and its item 0 is the result.
template <bool revisions> nb::object list_item(Call& c) {
    auto [self, index] = c.args<2>();
    // Accepts int and its subclasses, bool included. Slices are refused, and so are objects that
    // merely define __index__.
    if (!PyLong_Check(index.ptr()))
        raise_format(PyExc_TypeError, "list indices must be integers, not %.200s",
                     Py_TYPE(index.ptr())->tp_name);
    nb::object position = checked(PyNumber_Index(index.ptr()));
    nb::object zero = nb::int_(0);
    // Only a negative index needs the total beforehand, at the price of a second page request. The
    // sums and comparisons stay in Python integers, so a huge index cannot overflow.
    if (compare(position, zero, Py_LT)) {
        position = add(position, nb::int_(length(self)));
        // Still negative means before the start: index -7 with a total of 5 gives -2, which must
        // not go out as an offset.
        if (compare(position, zero, Py_LT))
            raise(nb::handle(PyExc_IndexError), "list index out of range");
    }
    nb::object pair = page_of(self, item_flag<revisions>(self), nb::int_(1), position);
    nb::object parts[2];
    unpack(pair, parts, 2);
    // The end is checked against the total that came with this page: index 5 of 5 fails as 5 < 5
    // is false. This also covers a list that shrank after the length was asked.
    if (!compare(position, parts[0], Py_LT))
        raise(nb::handle(PyExc_IndexError), "list index out of range");
    return item(parts[1], 0);
}

// Each loop gets a new iterator of its own. Only the flag is handed over, since the pager sets
// limit and offset itself and raises when it is given either.
template <bool revisions> nb::object list_iter(Call& c) {
    auto [self] = c.args<1>();
    return call_kw(c.global(names::paginate), {getattr(self, names::resolve)},
                   {{names::kw_include_params, item_flag<revisions>(self)}});
}

constexpr Constructor entity_list_init{
    .params = {self_(), arg("api", Ann::text_ref("_API")), arg("relation", Ann::str()),
               arg("origin", Ann::text_ref("Optional[Entity]")),
               arg("entity_type_names", Ann::text_ref("Optional[List[str]]")),
               arg("include_params", Ann::bool_()), kwonly("privileged", Ann::bool_()).def(false)},
    .steps = {hook(check_combination), store("_api", value_of("api")),
              store("_relation", value_of("relation")), store("_origin", value_of("origin")),
              store("_include_params", value_of("include_params")),
              store("_entity_type_names", value_of("entity_type_names")),
              store("_privileged", value_of("privileged"))},
    .ret = Ann::returns_none(),
};

// The names must stay those that page_of and the pager pass. An initializer_list does not own its
// elements, so this is a namespace-scope constant that outlives the tables pointing to it.
constexpr std::initializer_list<Param> page_params = {
    self_(), kwonly("include_params", Ann::bool_()), kwonly("limit", Ann::int_()),
    kwonly("offset", Ann::int_())};

// `revisions` and `page` have to be chosen together: the first settles the flag and the
// annotations, the second what `_resolve` runs, and the other three members get their data through
// `_resolve`.
template <bool revisions, Impl page>
constexpr std::initializer_list<Member> view_members = {
    {.kind = Member::Kind::Method,
     .name = "__len__",
     .impl = list_length,
     .params = {self_()},
     .ret = Ann::int_()},
    {.kind = Member::Kind::Method,
     .name = "__getitem__",
     .impl = list_item<revisions>,
     .params = {self_(), arg("index", Ann::int_())},
     .ret = Ann::text_ref(revisions ? "EntityRevision" : "Entity")},
    {.kind = Member::Kind::Method,
     .name = "__iter__",
     .impl = list_iter<revisions>,
     .params = {self_()},
     .ret = Ann::text_ref(revisions ? "Iterator[EntityRevision]" : "Iterator[Entity]")},
    {.kind = Member::Kind::Method,
     .name = "_resolve",
     .impl = page,
     .params = page_params,
     .ret = Ann::text_ref(revisions ? "Tuple[int, List[EntityRevision]]"
                                    : "Tuple[int, List[Entity]]")},
};

constexpr RecordTable entity_list{
    .name = "EntityList",
    .doc = "Object which resembles a list of Entity objects.\n\n"
           "Most commonly used list operations are supported:\n\n"
           "    # indexing\n"
           "    children = entity.children()\n"
           "    children[0]  # first child entity\n"
           "    children[-1]  # last child entity\n\n"
           "    # length\n"
           "    len(children)\n\n"
           "    # for loops\n"
           "    for child in children:\n"
           "        # perform operation on child\n\n"
           "Do not instantiate this class directly, it is created by the API.",
    .init = &entity_list_init,
    .members = view_members<false, entity_page>,
};

// There is no include_params here, as item_flag gives True for revisions, and no check, as there
// is no relation to combine.
constexpr Constructor revision_list_init{
    .params = {self_(), arg("api", Ann::text_ref("_API")), arg("entity", Ann::text_ref("Entity")),
               kwonly("privileged", Ann::bool_()).def(false)},
    .steps = {store("_api", value_of("api")), store("_entity", value_of("entity")),
              store("_privileged", value_of("privileged"))},
    .ret = Ann::returns_none(),
};

constexpr RecordTable revision_list{
    .name = "EntityRevisionList",
    .doc = "Object which resembles a list of EntityRevision objects.\n\n"
           "Most commonly used list operations are supported:\n\n"
           "    # indexing\n"
           "    revisions = entity.revisions()\n"
           "    revisions[0]  # first revision\n"
           "    revisions[-1]  # last revision\n\n"
           "    # length\n"
           "    len(revisions)\n\n"
           "    # for loops\n"
           "    for revision in revisions:\n"
           "        # perform operation on revision\n\n"
           "Do not instantiate this class directly, it is created by the API.",
    .init = &revision_list_init,
    .members = view_members<true, revision_page>,
};

} // namespace

// Entity and the paginate function are looked up as module globals when a page or a loop is asked
// for, so they need not exist yet when this runs.
void bind_lists(Module& m) {
    make_record(m, entity_list);
    make_record(m, revision_list);
}

} // namespace tarnel::quenlo
