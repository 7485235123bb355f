// Test-only module: classes derived across modules, text annotations, outside metaclasses,
// decorators from tarnel.core, and load failures on request.
#include "binding/binding.h"

#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace tarnel::bindtest_derived {

using namespace tarnel::binding;

namespace {

// Returns its first argument unchanged, whatever the declared result type says. For `middle` that
// is the instance.
nb::object first(Call& c) {
    return nb::borrow(c[0]);
}
nb::object run(Call&) {
    return nb::str("derived run");
}
nb::object kind(Call&) {
    return nb::str("derived");
}
// Reads the instance dict with get, so an object without `_name` yields None instead of an
// AttributeError.
nb::object name_get(Call& c) {
    return c.self().attr("__dict__").attr("get")("_name", nb::none());
}

nb::object styled_init(Call& c) {
    auto [self, name, roughness] = c.args<3>();
    nb::setattr(self, "_name", name);
    nb::setattr(self, "_roughness", roughness);
    return nb::none();
}

void body(Module& m) {
    // Chooses how loading fails: "import" asks for a name missing from the other module, "silent"
    // throws with no Python error set, and any other value, or none, loads normally.
    const char* fail = std::getenv("TARNEL_BINDTEST_FAIL");
    m.from_import("tarnel._bindtest", {"Base"});
    // Level 1 makes this a relative import, from the `core` beside this module in its package.
    m.from_import("core", {"_OrderedClass", "_renamed_argument_deprecation"}, 1);
    if (fail && std::strcmp(fail, "import") == 0)
        m.from_import("tarnel._bindtest", {"missing_name"});
    if (fail && std::strcmp(fail, "silent") == 0)
        throw std::runtime_error("step failed without a Python error");

    ClassBuilder derived(m, "Derived", {m.globals()["Base"]});
    derived.method({"run", run, {self_()}}).property({"kind", kind, {self_()}, Ann::str()});
    derived.finish_and_bind();

    ClassBuilder half(m, "Half", {m.globals()["Base"]});
    half.method({"run", run, {self_()}});
    half.finish_and_bind();

    ClassBuilder ordered(m, "Ordered", {}, nullptr, m.globals()["_OrderedClass"]);
    // The names are added out of alphabetical order, so sorting them would give a visibly
    // different sequence.
    ordered.attr("zeta", nb::int_(1)).attr("alpha", nb::int_(2)).attr("_hidden", nb::int_(3));
    ordered.method({"middle", first, {self_()}});
    ordered.finish_and_bind();

    // A decorator factory: the call below returns the decorator that wraps `__init__`.
    nb::object renamed = m.globals()["_renamed_argument_deprecation"];
    ClassBuilder styled(m, "Styled");
    styled
        .decorated({"__init__",
                    styled_init,
                    {self_(), arg("name", Ann::str()).def_none(),
                     kwonly("roughness", Ann::float_()).def(1.0)}},
                   {renamed("old_roughness", "roughness", 87)})
        .method({"name", name_get, {self_()}, Ann::str()})
        .method({"label", first, {arg("value"), arg("count", Ann::int_()).def(1)}, Ann::str()});
    styled.finish_and_bind();
    m.function({"text_result", first, {arg("value", Ann::float_())}, Ann::str()});
}

// text_style applies to the whole module, so every annotation given above follows it.
const ModuleSpec definition{"tarnel._bindtest_derived", body, text_style};

} // namespace

} // namespace tarnel::bindtest_derived

TARNEL_MODULE(_bindtest_derived, tarnel::bindtest_derived::definition)
