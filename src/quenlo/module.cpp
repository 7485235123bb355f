// tarnel.quenlo: the platform API client. Its namespace, in binding order: imports, constants,
// the memo and pager, the records, the entity handle and views, and the client.
#include "quenlo.h"

namespace tarnel::quenlo {

namespace {

void body(Module& m) {
    m.import("datetime");
    m.state().keep(Kept::Hashlib, m.import("hashlib"), &names::hashlib);
    m.state().keep(Kept::Json, m.import("json"), &names::json);
    m.import("warnings");
    m.from_import("errors",
                  {"EntityNotFoundError", "InternalError", "EntityCreateError", "EntityDeleteError",
                   "EntityReviseError"},
                  1);
    m.from_import("core",
                  {"_Context", "File", "_MultipartEncoder", "_get_requests_headers",
                   "_get_requests_user_agent_header", "_get_api_endpoint"},
                  1);
    warnings_ignored([&] { m.from_import("munch", {"Munch"}); });
    m.bind("_DEFAULT_PAGINATION_LIMIT", nb::int_(100));
    m.bind("_REQUEST_TIMEOUT", nb::int_(10));
    m.bind("_PRIVILEGED_PARAM_DESCRIPTION", make_str(TARNEL_QUENLO_PRIVILEGED));

    bind_memo(m);
    bind_records(m);
    bind_entity(m);
    bind_lists(m);
    bind_client(m);
}

const ModuleSpec definition{"tarnel.quenlo", body};

} // namespace

} // namespace tarnel::quenlo

TARNEL_MODULE(quenlo, tarnel::quenlo::definition)
