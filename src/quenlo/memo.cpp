// The per-job memo of the read requests and the lazy pager over page functions.
#include "md5.h"
#include "quenlo.h"
#include "json/json.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace tarnel::quenlo {

namespace {

class KeyOrders;
bool write_json(std::string& out, PyObject* value, int depth, KeyOrders& orders);

using Entry = std::pair<PyObject*, PyObject*>;

// The sorted order of the last few key sequences of small dicts, told apart by the identity of
// their keys in dict order: the keyword arguments of one call site come as the same objects
// every time. The keys are held, so an address cannot come back as another text. Each order keeps
// the JSON text that leads each key's value, and where the key "include_params" stands.
class KeyOrders {
  public:
    static constexpr size_t most = 8;

    KeyOrders() = default;
    KeyOrders(const KeyOrders&) = delete;
    KeyOrders& operator=(const KeyOrders&) = delete;
    ~KeyOrders() {
        for (Seen& s : seen_)
            for (size_t i = 0; i < s.n; ++i)
                Py_DECREF(s.keys[i]);
    }
    int traverse(visitproc visit, void* arg) const {
        for (const Seen& s : seen_)
            for (size_t i = 0; i < s.n; ++i)
                Py_VISIT(s.keys[i]);
        return 0;
    }

    struct Seen {
        size_t n = 0;
        PyObject* keys[most] = {};
        uint8_t order[most] = {};
        std::string heads[most]; // `"key": ` of the sorted keys
        int flag = -1;           // the sorted position of "include_params", or -1
        uint64_t stamp = 0;      // changes whenever the record is written for other keys
    };

    // Sorts entries[0..n) by key, n at most `most`; the order's record.
    const Seen& sort(Entry* entries, size_t n) {
        for (Seen& s : seen_)
            if (s.n == n && std::equal(entries, entries + n, s.keys,
                                       [](const Entry& e, PyObject* k) { return e.first == k; })) {
                apply(entries, n, s.order);
                return s;
            }
        Seen& s = seen_[next_];
        next_ = (next_ + 1) % std::size(seen_);
        for (size_t i = 0; i < s.n; ++i)
            Py_DECREF(s.keys[i]);
        s.n = n;
        for (size_t i = 0; i < n; ++i) {
            s.keys[i] = Py_NewRef(entries[i].first);
            s.order[i] = static_cast<uint8_t>(i);
        }
        std::sort(s.order, s.order + n, [&](uint8_t a, uint8_t b) {
            return PyUnicode_Compare(entries[a].first, entries[b].first) < 0;
        });
        apply(entries, n, s.order);
        s.flag = -1;
        s.stamp = ++stamps_;
        for (size_t i = 0; i < n; ++i) {
            s.heads[i].clear();
            json::write_string(entries[i].first, s.heads[i]);
            s.heads[i] += ": ";
            if (PyUnicode_Compare(entries[i].first, names::kw_include_params.ptr()) == 0)
                s.flag = static_cast<int>(i);
        }
        return s;
    }

  private:
    static void apply(Entry* entries, size_t n, const uint8_t* order) {
        Entry sorted[most];
        for (size_t i = 0; i < n; ++i)
            sorted[i] = entries[order[i]];
        std::copy_n(sorted, n, entries);
    }
    Seen seen_[4];
    size_t next_ = 0;
    uint64_t stamps_ = 0;
};

// What the memo keeps with the module: the key writer's orders, one call site per memoised read
// (the client's reads use a handful of names), and the keyword names of popitem(last=False).
struct MemoSites : ModuleState::Native {
    KeyOrders orders;
    std::vector<std::pair<Name*, OwnMethodSite>> reads;
    nb::object popitem_keywords = checked(PyTuple_Pack(1, names::last_keyword.ptr()));

    int traverse(visitproc visit, void* arg) override {
        if (int r = orders.traverse(visit, arg))
            return r;
        Py_VISIT(popitem_keywords.ptr());
        return 0;
    }
};

// A dict with text keys, sorted; `flag_at`, when given, receives where a False under the key
// "include_params" is written.
bool write_json_dict(std::string& out, PyObject* value, int depth, size_t* flag_at,
                     KeyOrders& orders) {
    // The few keyword arguments of a call sorted in place on the stack, larger dicts on the heap.
    Entry small[KeyOrders::most];
    std::vector<Entry> large;
    const size_t n = static_cast<size_t>(PyDict_GET_SIZE(value));
    Entry* entries = small;
    if (n > std::size(small)) {
        large.resize(n);
        entries = large.data();
    }
    Py_ssize_t pos = 0;
    PyObject *key, *item;
    size_t count = 0;
    while (count < n && PyDict_Next(value, &pos, &key, &item)) {
        if (!PyUnicode_CheckExact(key))
            return false;
        entries[count++] = {key, item};
    }
    const KeyOrders::Seen* seen = nullptr;
    if (count <= KeyOrders::most)
        seen = &orders.sort(entries, count);
    else
        std::sort(entries, entries + count, [](const Entry& a, const Entry& b) {
            return a.first != b.first && PyUnicode_Compare(a.first, b.first) < 0;
        });
    // Nested dicts written among the values may take the record over.
    const uint64_t stamp = seen ? seen->stamp : 0;
    out += '{';
    for (size_t i = 0; i < count; ++i) {
        const auto [k, v] = entries[i];
        if (i)
            out += ", ";
        bool flag;
        if (seen && seen->stamp == stamp) {
            out += seen->heads[i];
            flag = seen->flag == static_cast<int>(i);
        } else {
            json::write_string(k, out);
            out += ": ";
            flag = PyUnicode_Compare(k, names::kw_include_params.ptr()) == 0;
        }
        if (flag_at && v == Py_False && flag)
            *flag_at = out.size();
        if (!write_json(out, v, depth + 1, orders))
            return false;
    }
    out += '}';
    return true;
}

// JSON text as json.dumps(value, sort_keys=True) writes it, for the exact built-in types only;
// false where the standard library must decide (other types, non-text keys, deep nesting).
bool write_json(std::string& out, PyObject* value, int depth, KeyOrders& orders) {
    if (depth > 32)
        return false;
    if (value == Py_None) {
        out += "null";
    } else if (value == Py_True) {
        out += "true";
    } else if (value == Py_False) {
        out += "false";
    } else if (PyUnicode_CheckExact(value)) {
        json::write_string(value, out);
    } else if (PyLong_CheckExact(value)) {
        int overflow = 0;
        const long long n = PyLong_AsLongLongAndOverflow(value, &overflow);
        if (overflow)
            return false;
        char digits[24];
        const auto written = std::to_chars(std::begin(digits), std::end(digits), n);
        out.append(digits, static_cast<size_t>(written.ptr - digits));
    } else if (PyFloat_CheckExact(value)) {
        const double x = PyFloat_AS_DOUBLE(value);
        if (std::isnan(x))
            out += "NaN";
        else if (std::isinf(x))
            out += x > 0 ? "Infinity" : "-Infinity";
        else
            out += float_repr(x);
    } else if (PyList_CheckExact(value) || PyTuple_CheckExact(value)) {
        const Py_ssize_t n = PySequence_Fast_GET_SIZE(value);
        PyObject** items = PySequence_Fast_ITEMS(value);
        out += '[';
        for (Py_ssize_t i = 0; i < n; ++i) {
            if (i)
                out += ", ";
            if (!write_json(out, items[i], depth + 1, orders))
                return false;
        }
        out += ']';
    } else if (PyDict_CheckExact(value)) {
        return write_json_dict(out, value, depth, nullptr, orders);
    } else {
        return false;
    }
    return true;
}

// The key of a call through the standard library: the key document, json.dumps, hashlib.md5.
nb::object library_key(const Call& c, nb::handle fun, nb::handle args, nb::handle kwargs) {
    nb::object client = item(args, 0);
    nb::object rest = get_item(args, slice(nb::int_(1).ptr(), {}));
    nb::dict doc;
    doc["name"] = getattr(fun, names::dunder_name);
    doc["api_instance"] = getattr(client, names::dunder_dict);
    doc["args"] = to_list(rest);
    doc["kwargs"] = kwargs;
    nb::object text = call_kw(getattr(c.global(names::json), names::dumps), {doc},
                              {{names::kw_sort_keys, Py_True}});
    nb::object digest = call(getattr(c.global(names::hashlib), names::md5),
                             {call_method(text, names::encode, {make_str("utf-8")})});
    return add(make_str("api-memoize-"), call_method(digest, names::hexdigest));
}

// The checks the key writer needs of a call; the client's attribute dict when they hold.
PyObject* plain_call(const Call& c, nb::handle fun, nb::handle args, nb::handle kwargs,
                     nb::object& name) {
    if (!c.state().holds({Kept::Json, Kept::Hashlib}) || !PyTuple_CheckExact(args.ptr()) ||
        PyTuple_GET_SIZE(args.ptr()) == 0 || !PyDict_CheckExact(kwargs.ptr()))
        return nullptr;
    name = find_attr(fun, names::dunder_name);
    if (!name.is_valid() || !PyUnicode_CheckExact(name.ptr()))
        return nullptr;
    PyObject* dict = instance_dict(PyTuple_GET_ITEM(args.ptr(), 0));
    return dict && PyDict_CheckExact(dict) ? dict : nullptr;
}

// The key document's text up to the client's attributes: it repeats for every call of a client.
bool write_prefix(std::string& text, PyObject* client, KeyOrders& orders) {
    text += "{\"api_instance\": ";
    if (!write_json(text, client, 1, orders))
        return false;
    text += ", \"args\": [";
    return true;
}

// The rest of the key document; `flag_at` receives where a False "include_params" of the
// keyword arguments stands.
bool write_suffix(std::string& text, nb::handle args, nb::handle kwargs, nb::handle name,
                  size_t* flag_at, KeyOrders& orders) {
    for (Py_ssize_t i = 1; i < PyTuple_GET_SIZE(args.ptr()); ++i) {
        if (i > 1)
            text += ", ";
        if (!write_json(text, PyTuple_GET_ITEM(args.ptr(), i), 2, orders))
            return false;
    }
    text += "], \"kwargs\": ";
    if (!write_json_dict(text, kwargs.ptr(), 1, flag_at, orders))
        return false;
    text += ", \"name\": ";
    json::write_string(name.ptr(), text);
    text += '}';
    return true;
}

// A key text from its 32 digits.
nb::object key_text(const char* digits) {
    static constexpr std::string_view lead = "api-memoize-";
    nb::object key = checked(PyUnicode_New(static_cast<Py_ssize_t>(lead.size()) + 32, 127));
    char* out = reinterpret_cast<char*>(PyUnicode_1BYTE_DATA(key.ptr()));
    std::memcpy(out, lead.data(), lead.size());
    std::memcpy(out + lead.size(), digits, 32);
    return key;
}

nb::object key_from(const Md5& prefix, std::string_view suffix,
                    std::string_view more = std::string_view()) {
    static constexpr std::string_view lead = "api-memoize-";
    Md5 digest = prefix;
    digest.update(suffix);
    digest.update(more);
    nb::object key = checked(PyUnicode_New(static_cast<Py_ssize_t>(lead.size()) + 32, 127));
    char* out = reinterpret_cast<char*>(PyUnicode_1BYTE_DATA(key.ptr()));
    std::memcpy(out, lead.data(), lead.size());
    digest.hex_into(out + lead.size());
    return key;
}

// The key text of a call: "api-memoize-" and the MD5 of the key document, sorted JSON, written
// here while the module's json and hashlib are the standard library's and the values are plain
// JSON; the library writes everything else.
nb::object key_of(const Call& c, nb::handle fun, nb::handle args, nb::handle kwargs) {
    nb::object name;
    if (PyObject* client = plain_call(c, fun, args, kwargs, name)) {
        KeyOrders& orders = c.state().native<MemoSites>().orders;
        std::string prefix, suffix;
        if (write_prefix(prefix, client, orders) &&
            write_suffix(suffix, args, kwargs, name, nullptr, orders)) {
            Md5 digest;
            digest.update(prefix);
            return key_from(digest, suffix);
        }
    }
    return library_key(c, fun, args, kwargs);
}

// The digest state after a client's prefix, kept by a memoised method for the client it last
// served. It holds while that attribute dict and the dicts inside it keep their version tags
// (a tag is unique to one state of one dict), and only for dicts of immutable plain values.
struct ClientPrefix {
    std::vector<std::pair<PyObject*, uint64_t>> dicts; // identity and version; the client's first
    Md5 digest;

    bool holds(PyObject* client) const {
        if (dicts.empty() || dicts[0].first != client)
            return false;
        for (const auto& [dict, tag] : dicts)
            if (dict_version(dict) != tag)
                return false;
        return true;
    }
    // Records the dicts of `value`; false when anything in it could change unseen.
    bool record(PyObject* value, int depth) {
        if (PyDict_CheckExact(value)) {
            const uint64_t tag = dict_version(value);
            if (depth > 8 || !tag) // no tag: the dict could change unseen
                return false;
            dicts.emplace_back(value, tag);
            Py_ssize_t pos = 0;
            PyObject *key, *item;
            while (PyDict_Next(value, &pos, &key, &item))
                if (!record(item, depth + 1))
                    return false;
            return true;
        }
        return value == Py_None || PyBool_Check(value) || PyUnicode_CheckExact(value) ||
               PyLong_CheckExact(value) || PyFloat_CheckExact(value);
    }
    void store(PyObject* client, const Md5& state) {
        dicts.clear();
        if (!record(client, 0))
            dicts.clear();
        digest = state;
    }
};

nb::object serialize_target(Call& c) {
    auto [fun, args, kwargs] = c.args<3>();
    return key_of(c, fun, args, kwargs);
}

// The key through the module's `_serialize_target`: its own C++ while the name still binds it.
nb::object target_key(const Call& c, nb::handle fun, nb::handle args, nb::handle kwargs) {
    if (c.state().holds({Kept::SerializeTarget}))
        return key_of(c, fun, args, kwargs);
    return call(c.global(names::serialize_target), {fun, args, kwargs});
}

// cache[key], or an invalid object on a miss. A dict whose lookup is dict's own (an OrderedDict,
// without __missing__) is read without raising KeyError for every miss.
nb::object cached(nb::handle cache, nb::handle key) {
    PyMappingMethods* mapping = Py_TYPE(cache.ptr())->tp_as_mapping;
    if (PyDict_Check(cache.ptr()) && mapping &&
        mapping->mp_subscript == PyDict_Type.tp_as_mapping->mp_subscript &&
        (PyDict_CheckExact(cache.ptr()) ||
         !type_lookup(Py_TYPE(cache.ptr()), names::dunder_missing.ptr()))) {
        PyObject* hit = PyDict_GetItemWithError(cache.ptr(), key.ptr());
        if (!hit && PyErr_Occurred())
            throw_pending();
        return hit ? nb::borrow(hit) : nb::object();
    }
    if (PyObject* hit = PyObject_GetItem(cache.ptr(), key.ptr()))
        return nb::steal(hit);
    if (!PyErr_ExceptionMatches(PyExc_KeyError))
        throw_pending();
    PyErr_Clear();
    return {};
}

// The memoised call: data is (the wrapped method, the cache mapping bound when it was wrapped,
// the capsule of the method's ClientPrefix).
nb::object memoized_call(Call& c) {
    auto [args, kwargs] = c.args<2>();
    nb::handle data = c.data();
    nb::handle fun = PyTuple_GET_ITEM(data.ptr(), 0);
    nb::handle cache = PyTuple_GET_ITEM(data.ptr(), 1);
    // The module's own key writer gives the text once, the client's part from the digest state
    // this method kept for it; the key of the same call with the parameters is that text with
    // "true" for the flag.
    auto& prefix = *static_cast<ClientPrefix*>(c.native());
    MemoSites& sites = c.state().native<MemoSites>();
    std::string text;
    text.reserve(256);
    size_t flag_at = std::string::npos;
    Md5 digest;
    nb::object name;
    bool written = false;
    if (c.state().holds({Kept::SerializeTarget}))
        if (PyObject* client = plain_call(c, fun, args, kwargs, name)) {
            if (prefix.holds(client)) {
                digest = prefix.digest;
                written = true;
            } else {
                std::string head;
                written = write_prefix(head, client, sites.orders);
                if (written) {
                    digest.update(head);
                    prefix.store(client, digest);
                }
            }
            written = written && write_suffix(text, args, kwargs, name, &flag_at, sites.orders);
            // The text up to a False flag is the same in the key with the parameters.
            if (written && flag_at != std::string::npos) {
                digest.update(std::string_view(text).substr(0, flag_at));
                text.erase(0, flag_at);
                flag_at = 0;
            }
        }
    nb::object key;
    // With a False flag the key of the same call with the parameters is asked after a miss: both
    // digests are computed side by side, the second kept as digits until it is needed.
    char other_digits[32];
    const bool paired = written && flag_at != std::string::npos;
    if (paired) {
        char digits[32];
        digest.hex_pair(text, "true", std::string_view(text).substr(5), digits, other_digits);
        key = key_text(digits);
    }
    try {
        if (!paired)
            key = written ? key_from(digest, text) : target_key(c, fun, args, kwargs);
    } catch (nb::python_error& e) {
        if (!e.matches(PyExc_TypeError))
            throw;
        return call_star(fun, args, kwargs);
    }
    if (nb::object hit = cached(cache, key))
        return hit;
    // A result fetched with the parameters serves the same call without them.
    PyObject* include = PyDict_GetItemWithError(kwargs.ptr(), names::kw_include_params.ptr());
    if (!include && PyErr_Occurred())
        throw_pending();
    if (include == Py_False) {
        nb::object other;
        if (paired) {
            other = key_text(other_digits);
        } else {
            nb::object with_params = checked(PyDict_Copy(kwargs.ptr()));
            set_item(with_params, names::kw_include_params, Py_True);
            other = target_key(c, fun, args, with_params);
        }
        if (nb::object hit = cached(cache, other))
            return hit;
    }
    nb::object result = call_star(fun, args, kwargs);
    set_item(cache, key, result);
    if (length(cache) > 10) {
        // cache.popitem(last=False)
        PyObject* stack[] = {cache.ptr(), Py_False};
        // OrderedDict's own popitem takes the flag by position as well, without the
        // keyword's parsing; any other mapping is given it as the keyword.
        const bool own = PyODict_CheckExact(cache.ptr());
        checked(PyObject_VectorcallMethod(names::popitem.ptr(), stack, own ? 2 : 1,
                                          own ? nullptr : sites.popitem_keywords.ptr()));
    }
    return result;
}

nb::object memoize(Call& c) {
    auto [fun] = c.args<1>();
    nb::object cache = getattr(c.global(names::context), names::api_local_cache);
    auto kept = std::make_unique<ClientPrefix>();
    static const char* capsule_name = "tarnel.quenlo.ClientPrefix";
    nb::object capsule = checked(PyCapsule_New(kept.get(), capsule_name, [](PyObject* p) {
        delete static_cast<ClientPrefix*>(PyCapsule_GetPointer(p, capsule_name));
    }));
    FunctionDef def{"wrapped_fun", memoized_call, {star("args"), starstar("kwargs")}};
    def.native = kept.release();
    def.data = nb::make_tuple(fun, cache, capsule);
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
        for (Name* n : {&names::kw_limit, &names::kw_offset})
            if (PyDict_Contains(kwargs_.ptr(), n->ptr()) == 1)
                raise_multiple_values(f_, *n);
        call_kwargs.update(kwargs_);
        call_kwargs[names::kw_limit.ptr()] = limit_;
        call_kwargs[names::kw_offset.ptr()] = offset_;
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

nb::object memo_read(const Call& c, nb::handle self, Name& name,
                     std::initializer_list<Keyword> keywords, const DictShape* shape) {
    std::vector<std::pair<Name*, OwnMethodSite>>& reads = c.state().native<MemoSites>().reads;
    auto site = std::find_if(reads.begin(), reads.end(),
                             [&](const auto& read) { return read.first == &name; });
    if (site == reads.end()) {
        reads.emplace_back(&name, OwnMethodSite(name, memoized_call));
        site = reads.end() - 1;
    }
    if (Py_TYPE(self.ptr())->tp_getattro == PyObject_GenericGetAttr && site->second.own(self)) {
        nb::object wrapper = nb::borrow(type_lookup(Py_TYPE(self.ptr()), name.ptr()));
        nb::object args = checked(PyTuple_Pack(1, self.ptr()));
        nb::object kwargs;
        if (shape) {
            PyObject* values[DictShape::max_keys];
            size_t n = 0;
            for (const Keyword& k : keywords)
                if (n < std::size(values))
                    values[n++] = k.value.ptr();
            kwargs = shape->make(values, keywords.size());
        } else {
            kwargs = new_dict(keywords);
        }
        PyObject* values[2] = {args.ptr(), kwargs.ptr()};
        return run_bound(wrapper, values, 2);
    }
    return call_method_kw(self, name, {}, keywords);
}

void bind_memo(Module& m) {
    m.own_function({"_serialize_target",
                    serialize_target,
                    {arg("fun"), arg("args", Ann::builtin("tuple")), arg("kwargs", Ann::dict())},
                    Ann::str()},
                   Kept::SerializeTarget, names::serialize_target);
    m.function({"_memoize", memoize, {arg("fun")}});
    m.function({"_iter_paginated_response", paginate, {arg("f"), starstar("kwargs")}});
}

} // namespace tarnel::quenlo
