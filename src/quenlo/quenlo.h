// Shared declarations of the tarnel.quenlo module, the client of the platform's REST API.
#pragma once

#include "binding/access.h"
#include "binding/binding.h"
#include "binding/instance.h"

#include <vector>

namespace tarnel::quenlo {

namespace nb = nanobind;
using namespace tarnel::binding;

namespace names {
// Module-level names, looked up in the module namespace when a function runs.
inline Name json{"json"}, hashlib{"hashlib"}, datetime{"datetime"};
inline Name context{"_Context"}, file{"File"}, multipart{"_MultipartEncoder"},
    headers_for{"_get_requests_headers"}, user_agent{"_get_requests_user_agent_header"},
    endpoint{"_get_api_endpoint"};
inline Name not_found{"EntityNotFoundError"}, internal{"InternalError"},
    create_error{"EntityCreateError"}, delete_error{"EntityDeleteError"},
    revise_error{"EntityReviseError"};
inline Name timeout{"_REQUEST_TIMEOUT"}, page_limit{"_DEFAULT_PAGINATION_LIMIT"},
    serialize_target{"_serialize_target"}, paginate{"_iter_paginated_response"};
inline Name User{"User"}, EntityType{"EntityType"}, ResolvedEntity{"_ResolvedEntity"},
    EntityRevision{"EntityRevision"}, Entity{"Entity"}, EntityList{"EntityList"},
    EntityRevisionList{"EntityRevisionList"}, FileResourceMeta{"_FileResource"}, API{"API"};
// Attribute, method and keyword names.
inline Name host{"host"}, headers{"_headers"}, api{"_api"}, origin_id{"_origin_id"},
    operations{"_operations"}, resolved{"_resolved"}, source_id{"_source_id"}, name{"name"},
    id{"id"}, entity_type{"entity_type"}, params{"params"}, summary{"summary"},
    last_params{"_last_saved_params"}, last_summary{"_last_saved_summary"}, relation{"_relation"},
    _origin{"_origin"}, include_params{"_include_params"}, type_names{"_entity_type_names"},
    privileged{"_privileged"}, entity{"_entity"}, filename{"filename"};
inline Name kw_include_params{"include_params"}, kw_privileged{"privileged"},
    kw_entity_id{"entity_id"}, kw_entity_type_names{"entity_type_names"}, kw_limit{"limit"},
    kw_offset{"offset"}, kw_entity_type_id{"entity_type_id"}, kw_relation{"relation"},
    kw_origin{"origin"}, kw_entity{"entity"}, kw_operations{"operations"}, kw_resolved{"resolved"},
    kw_api{"api"}, kw_source_id{"source_id"}, kw_data{"data"}, kw_headers{"headers"},
    kw_timeout{"timeout"}, kw_first_name{"first_name"}, kw_last_name{"last_name"},
    kw_email{"email"}, kw_job_title{"job_title"}, kw_scope{"scope"}, kw_file_name{"file_name"},
    kw_view_type{"view_type"}, kw_sort_keys{"sort_keys"};
inline Name get{"get"}, post{"post"}, patch{"patch"}, delete_{"delete"}, session{"session"},
    job_token{"job_token"}, api_local_cache{"api_local_cache"}, status_code{"status_code"},
    raise_for_status{"raise_for_status"}, from_url{"from_url"}, from_json{"from_json"},
    from_json_private{"_from_json"}, from_resolved{"_from_resolved"}, resolve{"_resolve"},
    parent{"parent"}, get_entity{"get_entity"}, get_entity_file{"get_entity_file"},
    children{"children"}, siblings{"siblings"}, revisions{"revisions"},
    rename_entity{"rename_entity"}, set_entity_params{"set_entity_params"},
    delete_entity{"delete_entity"}, create_child_entity{"create_child_entity"},
    request_entity{"_request_entity"}, request_parent{"_request_parent_entity"},
    request_children{"_request_children_entities"}, request_siblings{"_request_sibling_entities"},
    request_root{"_request_root_entities"}, request_revisions{"_request_entity_revisions"},
    request_types{"_request_entity_types"}, request_type_id{"_request_entity_type_id"},
    request_by_type{"_request_entities_by_type"}, current_user{"_get_current_user"},
    entity_query{"_entity_query_params"}, privileged_query{"_privileged_query_params"},
    get_file_resource{"_get_file_resource"}, get_file_by_source{"_get_file_by_source_id"},
    temporary_urls{"_generate_temporary_file_urls"}, content_type{"content_type"}, lower{"lower"},
    encode{"encode"}, hexdigest{"hexdigest"}, md5{"md5"}, dumps{"dumps"}, strptime{"strptime"},
    dunder_dict{"__dict__"}, dunder_name{"__name__"}, dunder_init{"__init__"};
// The relations of a handle's chain and of a list view.
inline Name root{"root"}, types{"types"};
// Keys of the platform's JSON answers.
inline Name entity_type_name{"entity_type_name"}, properties{"properties"},
    param_types{"param_types"}, class_name{"class_name"}, created_at{"created_at"};
inline Name entities_path{"entities/"}, slash{"/"}, parent_path{"/parent/"},
    children_path{"/entities/"}, siblings_path{"/siblings/"}, revisions_path{"/revisions/"},
    rename_path{"/rename/"}, download_path{"/download/"}, types_path{"entity_types/"},
    upload_path{"/upload/"}, user_path{"users/current/"}, files_path{"files/"},
    storage_path{"storage/temporary_file/"};
inline Name key_count{"count"}, key_results{"results"}, key_download{"temporary_download_url"},
    key_upload{"temporary_upload_url"}, key_upload_kwargs{"temporary_upload_kwargs"},
    key_user_agent{"User-Agent"}, key_authorization{"Authorization"},
    key_content_type{"Content-Type"};
inline Name last_saved_params{"last_saved_params"}, last_saved_summary{"last_saved_summary"};
inline Name last_keyword{"last"};
inline Name dunder_missing{"__missing__"}, popitem{"popitem"}, empty{""}, true_text{"true"},
    false_text{"false"}, dunder_qualname{"__qualname__"}, dunder_func{"__func__"};
} // namespace names

// The text appended to the documentation of every public member that takes `privileged`.
#define TARNEL_QUENLO_PRIVILEGED                                                                   \
    ":param privileged: bypass the user access restrictions managed by the admin of an "           \
    "application.\n\n"                                                                             \
    "    .. warning:: Use this parameter with care! Careless use may leak confidential "           \
    "information to users who should not see it, for instance by including the data in a "         \
    "view.\n"                                                                                      \
    "       Make sure the administrator of the application knows where the code circumvents "      \
    "the permissions, and test thoroughly.\n"                                                      \
    "       API calls can only bypass the restrictions if the key `uses_privileged_api` is set "   \
    "to true in the manifest of the application.\n"

// f(*args, **keywords) with a keyword list built at run time.
nb::object call_keywords(nb::handle f, std::initializer_list<nb::handle> args,
                         const std::vector<Keyword>& keywords);
// One request through `_Context.session`: `method` with the address and the keywords the request
// needs (an invalid handle leaves a keyword out), headers and the module's timeout.
nb::object send(const Call& c, Name& method, nb::handle url, nb::handle params = {},
                nb::handle json = {}, nb::handle headers = {}, nb::handle data = {});
// The status code of a response, or -1 when it is no int that fits.
long status_of(nb::handle response);
// `host` + the parts, each part a text or an id written as its decimal text.
nb::object address(const Call& c, nb::handle client, std::initializer_list<nb::handle> parts);
// The id as it enters a path: exactly an int, else TypeError "Incorrect <what> id '<id>' (must
// be integer)".
void check_id(nb::handle id, const char* what);
// `from tarnel.parametrization import name`, when the call needs it.
nb::object import_parametrization(const char* name);
// The flag text of a query: "true" / "false" for the booleans, else str(value).lower().
nb::object flag_text(nb::handle value);
// Raises `cls` with a message made of the parts' texts.
[[noreturn]] void raise_text(nb::handle cls, std::initializer_list<nb::handle> parts);
// The interpreter's TypeError for a keyword given twice in a call of `f`.
[[noreturn]] void raise_multiple_values(nb::handle f, nb::handle key);
// Whether self.<name> is the class's own kit function running `impl`: no instance attribute of
// that name and the type's member runs it, so a call may skip the method lookup and binding.
bool own_method(nb::handle self, Name& name, Impl impl);
// own_method(self, name, impl) for one call site: what the class's member is, remembered while
// the class keeps its version tag; the instance is asked every time.
class OwnMethodSite {
  public:
    OwnMethodSite(Name& name, Impl impl) : name_(name), impl_(impl) {}
    bool own(nb::handle self);

  private:
    Name& name_;
    Impl impl_;
    TypeStamp stamp_; // the class `member_` and `place_` were found for
    bool member_ = false;
    KeyPlace place_;
};
// Whether cls.<name> is a class method of the kit function running `impl`, on a class that type
// makes, so a call may run the body directly.
bool own_class_method(nb::handle cls, Name& name, Impl impl);
// A class method called for many items: `own` tells whether the class keeps the kit function
// running `impl`, asked again only once the class has changed.
class OwnClassMethod {
  public:
    OwnClassMethod(nb::handle cls, Name& name, Impl impl) : cls_(cls), name_(name), impl_(impl) {}
    nb::handle cls() const { return cls_; }
    bool own();
    // own() for another class (or the same one).
    bool own(nb::handle cls) {
        cls_ = cls;
        return own();
    }

  private:
    nb::handle cls_;
    Name& name_;
    Impl impl_;
    TypeStamp stamp_; // the class `own_` was found for
    bool own_ = false;
};
// cls.from_json(api, data) of _ResolvedEntity and cls._from_resolved(resolved) of Entity: the
// module's own bodies while the class keeps them.
nb::object resolved_from_json(const Call& c, nb::handle cls, nb::handle api, nb::handle data);
nb::object entity_from_resolved(const Call& c, nb::handle cls, nb::handle resolved);
// The call sites of records.cpp and entity.cpp, kept with the module.
struct RecordSites;
struct EntitySites;
// The same for the items of one class.
class ResolvedMaker {
  public:
    ResolvedMaker(const Call& c, nb::handle cls);
    nb::object operator()(nb::handle api, nb::handle data);

  private:
    const Call& c_;
    RecordSites& sites_;
    OwnClassMethod method_;
};
class HandleMaker {
  public:
    HandleMaker(const Call& c, nb::handle cls);
    nb::object operator()(nb::handle resolved);

  private:
    EntitySites& sites_;
    OwnClassMethod method_;
};
// obj.<name>, read from the instance's own values where the call site's slot allows it.
inline nb::object read_attr(nb::handle obj, Name& name, AttributeSlot& slot) {
    if (PyObject* value = direct_get(obj.ptr(), name.ptr(), slot))
        return nb::borrow(value);
    return getattr(obj, name);
}
// The module's Entity made from its constructor's positional arguments, directly while the class
// keeps its constructor.
nb::object new_entity(const Call& c, std::initializer_list<nb::handle> args);

// The last privileged flag of an entity handle's chain.
nb::object last_flag(nb::handle entity);

// self.<name>(**keywords) of a memoised read: while the client's class keeps the module's
// memoised method under the name, looks attributes up generically and the instance holds no
// attribute of that name, the wrapper runs on the arguments as its call would bind them;
// anything else is the method call. `shape`, when given, has the keywords' names in order.
nb::object memo_read(const Call& c, nb::handle self, Name& name,
                     std::initializer_list<Keyword> keywords, const DictShape* shape = nullptr);

// The module's own objects that the memo's key writer relies on.
enum class Kept { Json, Hashlib, SerializeTarget };

void bind_memo(Module& m);
void bind_records(Module& m);
void bind_entity(Module& m);
void bind_lists(Module& m);
void bind_client(Module& m);

} // namespace tarnel::quenlo
