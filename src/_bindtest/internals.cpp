// Probes of the interpreter-internals unit for tarnel._bindtest: which layout routes are on, the
// class and dict stamps that the caches rely on, and the attribute reads and stores of instances.
#include "internals.h"

#include "binding/access.h"
#include "binding/containers.h"

#include <memory>
#include <string>
#include <vector>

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

// The call sites of the attribute probes: one per name, as a call site of the kit reads one name,
// each keeping its cache across calls.
struct Sites : ModuleState::Native {
    struct Site {
        std::string name;
        AttributeSlot get, set, found;
    };
    std::vector<std::unique_ptr<Site>> sites;
    struct Read {
        std::vector<std::string> names;
        HeldPlace place;
    };
    std::vector<std::unique_ptr<Read>> reads;

    Site& site(const std::string& name) {
        for (auto& s : sites)
            if (s->name == name)
                return *s;
        sites.push_back(std::make_unique<Site>());
        sites.back()->name = name;
        return *sites.back();
    }
    HeldPlace& place(const std::vector<std::string>& names) {
        for (auto& r : reads)
            if (r->names == names)
                return r->place;
        reads.push_back(std::make_unique<Read>());
        reads.back()->names = names;
        return reads.back()->place;
    }
};

nb::str interned(nb::handle name) {
    if (!PyUnicode_CheckExact(name.ptr()))
        raise(nb::handle(PyExc_TypeError), "a str name is needed");
    PyObject* s = Py_NewRef(name.ptr());
    PyUnicode_InternInPlace(&s);
    return nb::steal<nb::str>(s);
}

// (True, value) where the value is read from where the instance keeps it, (False, None) where the
// generic lookup would decide.
nb::object held_get(Call& c) {
    auto [obj, name] = c.args<2>();
    nb::str key = interned(name);
    Sites::Site& site = c.state().native<Sites>().site(std::string(PyUnicode_AsUTF8(key.ptr())));
    PyObject* direct = direct_get(obj.ptr(), key.ptr(), site.get);
    // The same read through a slot found for the class now, as held_value takes it.
    PyTypeObject* tp = Py_TYPE(obj.ptr());
    PyObject* held = nullptr;
    if (find_slot(tp, key.ptr(), tp->tp_getattro == PyObject_GenericGetAttr, site.found))
        held = held_value(obj.ptr(), site.found);
    return nb::make_tuple(nb::bool_(direct != nullptr), direct ? nb::borrow(direct) : nb::none(),
                          nb::bool_(held != nullptr), held ? nb::borrow(held) : nb::none());
}

// getattr(obj, name) through the reads remembered per class version.
nb::object remembered_get(Call& c) {
    auto [obj, name] = c.args<2>();
    nb::str key = interned(name);
    return checked(get_attribute(obj.ptr(), key.ptr()));
}

// setattr(obj, name, value), stored directly where the route allows: whether it did.
nb::object held_set(Call& c) {
    auto [obj, name, value] = c.args<3>();
    nb::str key = interned(name);
    Sites::Site& site = c.state().native<Sites>().site(std::string(PyUnicode_AsUTF8(key.ptr())));
    if (direct_set(obj.ptr(), key.ptr(), value.ptr(), site.set))
        return nb::bool_(true);
    checked_status(PyObject_SetAttr(obj.ptr(), key.ptr(), value.ptr()));
    return nb::bool_(false);
}

// The values of exactly `names`, in order, as read_held reads them; None where it declines.
nb::object held_read(Call& c) {
    auto [obj, names] = c.args<2>();
    std::vector<nb::str> keys;
    std::vector<std::string> texts;
    for_each_item(names, [&](nb::handle n) {
        keys.push_back(interned(n));
        texts.emplace_back(PyUnicode_AsUTF8(keys.back().ptr()));
    });
    std::vector<PyObject*> ptrs, out(keys.size() + 1);
    for (auto& k : keys)
        ptrs.push_back(k.ptr());
    HeldPlace& place = c.state().native<Sites>().place(texts);
    if (!read_held(obj.ptr(), ptrs.data(), static_cast<Py_ssize_t>(ptrs.size()), out.data(), place))
        return nb::none();
    nb::list values;
    for (size_t i = 0; i < keys.size(); ++i)
        values.append(nb::borrow(out[i]));
    return values;
}

// Whether the instance surely holds no attribute `name` (False where that is not known).
nb::object lacks(Call& c) {
    auto [obj, name] = c.args<2>();
    nb::str key = interned(name);
    const bool sure = surely_lacks(obj.ptr(), key.ptr());
    const KeyPlace place = key_place(Py_TYPE(obj.ptr()), key.ptr());
    const bool sure_at = surely_lacks_at(obj.ptr(), key.ptr(), place);
    return nb::make_tuple(nb::bool_(sure), nb::bool_(sure_at));
}

// The number of attributes the instance holds where the route counts them, or None.
nb::object held_total(Call& c) {
    auto [obj, name] = c.args<2>();
    nb::str key = interned(name);
    AttributeSlot slot;
    PyTypeObject* tp = Py_TYPE(obj.ptr());
    if (!find_slot(tp, key.ptr(), tp->tp_getattro == PyObject_GenericGetAttr, slot))
        return nb::none();
    const Py_ssize_t n = held_count(obj.ptr(), slot);
    return n < 0 ? nb::none() : nb::object(nb::int_(n));
}

} // namespace

void bind_internals_probes(Module& m) {
    m.function({"layout_routes", layout_routes});
    m.function({"class_lookup", class_lookup, {arg("cls"), arg("name")}});
    m.function({"class_stamp", class_stamp, {arg("cls")}});
    m.function({"class_stamp_holds", class_stamp_holds, {arg("cls"), arg("tag")}});
    m.function({"watch_dict", watch_dict_stamp, {arg("d", Ann::dict())}});
    m.function({"dict_stamp", dict_stamp_now, {arg("d", Ann::dict())}});
    m.function({"held_get", held_get, {arg("obj"), arg("name")}});
    m.function({"remembered_get", remembered_get, {arg("obj"), arg("name")}});
    m.function({"held_set", held_set, {arg("obj"), arg("name"), arg("value")}});
    m.function({"held_read", held_read, {arg("obj"), arg("names")}});
    m.function({"held_total", held_total, {arg("obj"), arg("name")}});
    m.function({"lacks", lacks, {arg("obj"), arg("name")}});
}

} // namespace tarnel::bindtest
