// The per-job memo of the read requests and the lazy pager over page functions.
#include "quenlo.h"

namespace tarnel::quenlo {

namespace {

// The key text of a call: "api-memoize-" and the MD5 of the key document, sorted JSON.
nb::object serialize_target(Call& c) {
    auto [fun, args, kwargs] = c.args<3>();
    nb::object client = item(args, 0);
    nb::object rest = get_item(args, slice(nb::int_(1).ptr(), {}));
    nb::dict doc;
    doc["name"] = getattr(fun, attrs::dunder_name);
    doc["api_instance"] = getattr(client, attrs::dunder_dict);
    doc["args"] = to_list(rest);
    doc["kwargs"] = kwargs;
    nb::object text = call_kw(getattr(c.global(names::json), attrs::dumps), {doc},
                              {{attrs::kw_sort_keys, Py_True}});
    nb::object digest = call(getattr(c.global(names::hashlib), attrs::md5),
                             {call_method(text, attrs::encode, {make_str("utf-8")})});
    return add(make_str("api-memoize-"), call_method(digest, attrs::hexdigest));
}

// The memoised call: data is (the wrapped method, the cache mapping bound when it was wrapped).
nb::object memoized_call(Call& c) {
    auto [args, kwargs] = c.args<2>();
    nb::handle data = c.data();
    nb::handle fun = PyTuple_GET_ITEM(data.ptr(), 0);
    nb::handle cache = PyTuple_GET_ITEM(data.ptr(), 1);
    nb::object target = c.global(names::serialize_target);
    nb::object key;
    try {
        key = call(target, {fun, args, kwargs});
    } catch (nb::python_error& e) {
        if (!e.matches(PyExc_TypeError))
            throw;
        return call_star(fun, args, kwargs);
    }
    if (PyObject* hit = PyObject_GetItem(cache.ptr(), key.ptr()))
        return nb::steal(hit);
    if (!PyErr_ExceptionMatches(PyExc_KeyError))
        throw_pending();
    PyErr_Clear();
    // A result fetched with the parameters serves the same call without them.
    PyObject* include = PyDict_GetItemWithError(kwargs.ptr(), attrs::kw_include_params.ptr());
    if (!include && PyErr_Occurred())
        throw_pending();
    if (include == Py_False) {
        nb::object with_params = checked(PyDict_Copy(kwargs.ptr()));
        set_item(with_params, attrs::kw_include_params, Py_True);
        nb::object other = call(target, {fun, args, with_params});
        if (PyObject* hit = PyObject_GetItem(cache.ptr(), other.ptr()))
            return nb::steal(hit);
        if (!PyErr_ExceptionMatches(PyExc_KeyError))
            throw_pending();
        PyErr_Clear();
    }
    nb::object result = call_star(fun, args, kwargs);
    set_item(cache, key, result);
    if (length(cache) > 10) {
        static Name popitem{"popitem"};
        static Name last{"last"};
        call_method_kw(cache, popitem, {}, {{last, Py_False}});
    }
    return result;
}

nb::object memoize(Call& c) {
    auto [fun] = c.args<1>();
    nb::object cache = getattr(c.global(names::context), attrs::api_local_cache);
    FunctionDef def{"wrapped_fun", memoized_call, {star("args"), starstar("kwargs")}};
    def.data = nb::make_tuple(fun, cache);
    return make_function(def, c.home(), "_memoize.<locals>.wrapped_fun", types_style);
}

// Pages of `f` at offsets 0, limit, 2 * limit, ... until the offset reaches the total of the
// last page or a page is empty; the next page is asked for only when its first item is.
class Pager final : public IteratorState {
  public:
    Pager(nb::object f, nb::object kwargs, nb::object limit)
        : f_(std::move(f)), kwargs_(std::move(kwargs)), limit_(std::move(limit)),
          offset_(nb::int_(0)) {}

    nb::object next() override {
        for (;;) {
            if (page_.is_valid()) {
                if (nb::object value = next_item(page_)) {
                    ++yielded_;
                    return value;
                }
                page_ = {};
                offset_ = add(offset_, limit_);
                finished_ = yielded_ == 0 || compare(offset_, total_, Py_GE);
            }
            if (finished_)
                return {};
            fetch();
        }
    }

    void close() override {
        page_ = {};
        f_ = kwargs_ = {};
    }

  private:
    void fetch() {
        nb::dict call_kwargs;
        for (Name* n : {&attrs::kw_limit, &attrs::kw_offset})
            if (PyDict_Contains(kwargs_.ptr(), n->ptr()) == 1)
                raise_multiple_values(f_, *n);
        call_kwargs.update(kwargs_);
        call_kwargs[attrs::kw_limit.ptr()] = limit_;
        call_kwargs[attrs::kw_offset.ptr()] = offset_;
        nb::object pair[2];
        unpack(call_star(f_, nb::tuple(), call_kwargs), pair, 2);
        total_ = std::move(pair[0]);
        page_ = iterate(pair[1]);
        yielded_ = 0;
    }

    nb::object f_, kwargs_, limit_, offset_, total_, page_;
    Py_ssize_t yielded_ = 0;
    bool finished_ = false;
};

nb::object paginate(Call& c) {
    auto [f, kwargs] = c.args<2>();
    nb::object kept = checked(PyDict_Copy(kwargs.ptr()));
    return make_iterator(
        std::make_unique<Pager>(nb::borrow(f), std::move(kept), c.global(names::page_limit)));
}

} // namespace

void bind_memo(Module& m) {
    m.function({"_serialize_target",
                serialize_target,
                {arg("fun"), arg("args", Ann::builtin("tuple")), arg("kwargs", Ann::dict())},
                Ann::str()});
    m.function({"_memoize", memoize, {arg("fun")}});
    m.function({"_iter_paginated_response", paginate, {arg("f"), starstar("kwargs")}});
}

} // namespace tarnel::quenlo
