// Probes of the interpreter-internals unit for tarnel._bindtest: which layout routes are on, and
// the class and dict stamps that the caches rely on.
#include "internals.h"

#include "binding/cpython/internals.h"

namespace tarnel::bindtest {

using namespace tarnel::binding;

namespace {

nb::object layout_routes(Call&) {
    const LayoutReport r = layout_report();
    nb::dict out;
    out["switch"] = nb::bool_(r.switch_on);
    out["dict_keys"] = nb::bool_(r.dict_keys);
    out["instance_values"] = nb::bool_(r.instance_values);
    out["dict_tags"] = nb::bool_(r.dict_tags);
    out["ordered_dict"] = nb::bool_(r.ordered_dict);
    return out;
}

PyTypeObject* class_of(nb::handle cls) {
    if (!PyType_Check(cls.ptr()))
        raise(nb::handle(PyExc_TypeError), "a class is needed");
    return reinterpret_cast<PyTypeObject*>(cls.ptr());
}

// What the type's lookup finds for the name along the MRO, or None.
nb::object class_lookup(Call& c) {
    auto [cls, name] = c.args<2>();
    PyObject* found = type_lookup(class_of(cls), name.ptr());
    return found ? nb::borrow(found) : nb::none();
}

nb::object class_stamp(Call& c) {
    TypeStamp stamp;
    stamp.take(class_of(c[0]));
    return nb::int_(stamp.tag);
}

nb::object class_stamp_holds(Call& c) {
    auto [cls, tag] = c.args<2>();
    TypeStamp stamp{class_of(cls), nb::cast<unsigned int>(tag)};
    return nb::bool_(stamp.holds(class_of(cls)));
}

nb::object watch_dict_stamp(Call& c) {
    return nb::int_(watch_dict(c[0].ptr()));
}

nb::object dict_stamp_now(Call& c) {
    return nb::int_(dict_stamp(c[0].ptr()));
}

} // namespace

void bind_internals_probes(Module& m) {
    m.function({"layout_routes", layout_routes});
    m.function({"class_lookup", class_lookup, {arg("cls"), arg("name")}});
    m.function({"class_stamp", class_stamp, {arg("cls")}});
    m.function({"class_stamp_holds", class_stamp_holds, {arg("cls"), arg("tag")}});
    m.function({"watch_dict", watch_dict_stamp, {arg("d", Ann::dict())}});
    m.function({"dict_stamp", dict_stamp_now, {arg("d", Ann::dict())}});
}

} // namespace tarnel::bindtest
