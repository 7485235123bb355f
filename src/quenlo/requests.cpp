// The shape every request of the client shares: address, session call, status and id checks.
#include "quenlo.h"

#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

namespace tarnel::quenlo {

namespace {

// The keyword names of a read (params, headers, timeout), one tuple for every read, and where
// clients keep their host.
struct RequestSites : ModuleState::Native {
    // Order matters: send stacks the values of params, headers and timeout in this same order, and
    // the call pairs names with values by position.
    nb::object read_names = checked(
        PyTuple_Pack(3, names::params.ptr(), names::kw_headers.ptr(), names::kw_timeout.ptr()));
    AttributeSlot host;

    int traverse(visitproc visit, void* arg) override {
        Py_VISIT(read_names.ptr());
        return 0;
    }
};

} // namespace

// Calls f through vectorcall: the stack holds the positional arguments, then the keyword values in
// the order of the names tuple. It only borrows them, so the caller must keep args and keywords
// alive for the call.
nb::object call_keywords(nb::handle f, std::initializer_list<nb::handle> args,
                         const std::vector<Keyword>& keywords) {
    nb::object names = checked(PyTuple_New(static_cast<Py_ssize_t>(keywords.size())));
    std::vector<PyObject*> stack;
    stack.reserve(args.size() + keywords.size());
    for (nb::handle a : args)
        stack.push_back(a.ptr());
    for (size_t i = 0; i < keywords.size(); ++i) {
        PyObject* key = keywords[i].name.ptr();
        // PyTuple_SET_ITEM steals a reference, and key is only borrowed from keywords.
        Py_INCREF(key);
        PyTuple_SET_ITEM(names.ptr(), static_cast<Py_ssize_t>(i), key);
        stack.push_back(keywords[i].value.ptr());
    }
    return checked(PyObject_Vectorcall(f.ptr(), stack.data(), args.size(), names.ptr()));
}

// An invalid handle leaves its keyword out of the call, while a valid handle to None is passed on
// as None.
nb::object send(const Call& c, Name& method, nb::handle url, nb::handle params, nb::handle json,
                nb::handle headers, nb::handle data) {
    // The session is looked up at each request: a job (or a test) may replace it.
    nb::object session = getattr(c.global(names::context), names::session);
    nb::object timeout = c.global(names::timeout);
    Name* names_given[5];
    PyObject* stack[7] = {session.ptr(), url.ptr()};
    size_t n = 0;
    // The order of these pairs is the order of the keywords in the call. A read must leave exactly
    // params, headers and timeout, at stack[2] to stack[4], to match read_names.
    for (auto [name, value] : {std::pair<Name*, nb::handle>{&names::params, params},
                               {&names::json, json},
                               {&names::kw_data, data},
                               {&names::kw_headers, headers},
                               {&names::kw_timeout, timeout}})
        if (value.is_valid()) {
            names_given[n] = name;
            stack[2 + n++] = value.ptr();
        }
    // session.<method>(url, ...) as one method call, without a bound method object.
    const bool read =
        params.is_valid() && headers.is_valid() && !json.is_valid() && !data.is_valid();
    nb::object keyword_names;
    if (read) {
        keyword_names = c.state().native<RequestSites>().read_names;
    } else {
        keyword_names = checked(PyTuple_New(static_cast<Py_ssize_t>(n)));
        for (size_t i = 0; i < n; ++i)
            PyTuple_SET_ITEM(keyword_names.ptr(), static_cast<Py_ssize_t>(i),
                             Py_NewRef(names_given[i]->ptr()));
    }
    return checked(PyObject_VectorcallMethod(method.ptr(), stack, 2, keyword_names.ptr()));
}

// Gives -1 when the status is not an int or does not fit a long. Subclasses of int pass, so an
// IntEnum member counts as its number.
long status_of(nb::handle response) {
    nb::object status = getattr(response, names::status_code);
    if (!PyLong_Check(status.ptr()))
        return -1;
    int overflow = 0;
    long value = PyLong_AsLongAndOverflow(status.ptr(), &overflow);
    // -1 may be a real value, an overflow or an error; overflow sets no exception, so only a
    // pending one is thrown here.
    if (value == -1 && PyErr_Occurred())
        throw_pending();
    return overflow ? -1 : value;
}

namespace {

// The decimal text of an exact int that fits in 64 bits, written backwards from `end`; its
// length, or -1 for a larger one.
int decimal_into(PyObject* n, char* end) {
    int overflow = 0;
    const long long v = PyLong_AsLongLongAndOverflow(n, &overflow);
    if (overflow)
        return -1;
    // Negating as unsigned keeps the smallest value exact: -9223372036854775808 gives u =
    // 9223372036854775808, which a signed negation could not hold.
    unsigned long long u = v < 0 ? 0ULL - static_cast<unsigned long long>(v) : v;
    char* p = end;
    // Runs at least once, so 0 gives "0". For -42 it writes 2, then 4, then the sign goes in
    // front, and the length is 3.
    do {
        *--p = static_cast<char>('0' + u % 10);
        u /= 10;
    } while (u);
    if (v < 0)
        *--p = '-';
    return static_cast<int>(end - p);
}

// The address written in one piece when the host and the texts are ASCII and the ids fit in 64
// bits; invalid otherwise.
nb::object ascii_address(PyObject* host, std::initializer_list<nb::handle> parts) {
    constexpr size_t most = 4;
    if (parts.size() > most || !PyUnicode_IS_COMPACT_ASCII(host))
        return {};
    // The longest number, -9223372036854775808, takes 20 characters, so 24 are enough. These
    // buffers must outlive pieces, which only points into them.
    char digits[most][24];
    std::string_view pieces[most + 1];
    size_t n = 0, total = 0;
    pieces[n++] = {reinterpret_cast<const char*>(PyUnicode_DATA(host)),
                   static_cast<size_t>(PyUnicode_GET_LENGTH(host))};
    for (nb::handle part : parts) {
        PyObject* p = part.ptr();
        if (PyUnicode_CheckExact(p)) {
            if (!PyUnicode_IS_COMPACT_ASCII(p))
                return {};
            pieces[n] = {reinterpret_cast<const char*>(PyUnicode_DATA(p)),
                         static_cast<size_t>(PyUnicode_GET_LENGTH(p))};
        } else {
            // The host took slot 0, so n is 1 at the first part and n - 1 gives each part its own
            // row.
            char* end = digits[n - 1] + sizeof(digits[0]);
            const int length = decimal_into(p, end);
            if (length < 0)
                return {};
            pieces[n] = {end - length, static_cast<size_t>(length)};
        }
        ++n;
    }
    for (size_t i = 0; i < n; ++i)
        total += pieces[i].size();
    // The sizes are summed first so that one string is allocated and filled: "h", "/item/" and 42
    // take 1 + 6 + 2 = 9 characters. The limit 127 makes it ASCII.
    nb::object url = checked(PyUnicode_New(static_cast<Py_ssize_t>(total), 127));
    char* out = reinterpret_cast<char*>(PyUnicode_1BYTE_DATA(url.ptr()));
    for (size_t i = 0; i < n; ++i) {
        std::memcpy(out, pieces[i].data(), pieces[i].size());
        out += pieces[i].size();
    }
    return url;
}

} // namespace

nb::object address(const Call& c, nb::handle client, std::initializer_list<nb::handle> parts) {
    nb::object url = read_attr(client, names::host, c.state().native<RequestSites>().host);
    bool plain = PyUnicode_CheckExact(url.ptr());
    // Exact types only: a subclass may define its own addition or str, and a bool is no exact int,
    // so these go to the additions below, where True becomes "True".
    for (nb::handle part : parts)
        plain = plain && (PyUnicode_CheckExact(part.ptr()) || PyLong_CheckExact(part.ptr()));
    if (plain) {
        if (nb::object joined = ascii_address(url.ptr(), parts))
            return joined;
        // Exact texts and ints: the parts joined once, as the additions would give it.
        nb::object pieces = checked(PyList_New(static_cast<Py_ssize_t>(parts.size()) + 1));
        // The list takes over the reference to the host. Its unfilled slots are null, so it can
        // still be freed if a str() below throws.
        PyList_SET_ITEM(pieces.ptr(), 0, url.release().ptr());
        Py_ssize_t i = 1;
        for (nb::handle part : parts)
            PyList_SET_ITEM(pieces.ptr(), i++,
                            PyUnicode_Check(part.ptr())
                                ? Py_NewRef(part.ptr())
                                : checked(PyObject_Str(part.ptr())).release().ptr());
        return checked(PyUnicode_Join(names::empty.ptr(), pieces.ptr()));
    }
    for (nb::handle part : parts)
        url = add(url, PyUnicode_Check(part.ptr()) ? nb::borrow(part)
                                                   : checked(PyObject_Str(part.ptr())));
    return url;
}

// Exact int only, so True is refused as well. With what "task" and the id "a" the message reads:
// Incorrect task id 'a' (must be integer).
void check_id(nb::handle id, const char* what) {
    if (!PyLong_CheckExact(id.ptr()))
        raise(nb::handle(PyExc_TypeError),
              std::string("Incorrect ") + what + " id '" + to_text(id) + "' (must be integer)");
}

nb::object import_parametrization(const char* name) {
    nb::object fromlist = nb::make_tuple(make_str(name));
    // With a fromlist the import returns tarnel.parametrization itself; without one it would
    // return the top package, tarnel.
    nb::object module = checked(
        PyImport_ImportModuleLevel("tarnel.parametrization", nullptr, nullptr, fromlist.ptr(), 0));
    PyObject* value = PyObject_GetAttrString(module.ptr(), name);
    if (!value) {
        // Only a missing name becomes an ImportError, as in a from-import; other errors of the
        // lookup go through unchanged.
        if (!PyErr_ExceptionMatches(PyExc_AttributeError))
            throw_pending();
        PyErr_Clear();
        raise(nb::handle(PyExc_ImportError),
              std::string("cannot import name '") + name + "' from 'tarnel.parametrization'");
    }
    return nb::steal(value);
}

// Compares by identity, so the int 1 is not taken for True and gives "1"; None gives "none" by way
// of str() and lower().
nb::object flag_text(nb::handle value) {
    if (value.ptr() == Py_True)
        return nb::borrow(names::true_text.ptr());
    if (value.ptr() == Py_False)
        return nb::borrow(names::false_text.ptr());
    return call_method(checked(PyObject_Str(value.ptr())), names::lower);
}

void raise_text(nb::handle cls, std::initializer_list<nb::handle> parts) {
    std::string message;
    for (nb::handle part : parts)
        message += to_text(part);
    raise(cls, message);
}

void raise_multiple_values(nb::handle f, nb::handle key) {
    nb::object name = find_attr(f, names::dunder_qualname);
    nb::object text = name.is_valid() ? nb::str(name) : make_str(Py_TYPE(f.ptr())->tp_name);
    raise_format(PyExc_TypeError, "%U() got multiple values for keyword argument '%U'", text.ptr(),
                 key.ptr());
}

// Whether an instance holding its attributes elsewhere than its values shadows the name.
static bool dict_lacks(nb::handle self, Name& name) {
    PyObject* shadow = own_attribute(self.ptr(), name.ptr());
    if (!shadow && PyErr_Occurred())
        throw_pending();
    return !shadow;
}

// The type's member must run impl and no attribute of the instance may hide it.
bool own_method(nb::handle self, Name& name, Impl impl) {
    PyObject* member = type_lookup(Py_TYPE(self.ptr()), name.ptr());
    if (!member || !runs(member, impl))
        return false;
    // Asked first, so that an instance keeping its values is not given a dict.
    return surely_lacks(self.ptr(), name.ptr()) || dict_lacks(self, name);
}

// Answers as own_method does, but keeps the lookup on the type for as long as the stamp holds. The
// instance is still asked afresh, since two instances of one type may differ.
bool OwnMethodSite::own(nb::handle self) {
    PyTypeObject* tp = Py_TYPE(self.ptr());
    if (!stamp_.holds(tp)) {
        PyObject* member = type_lookup(tp, name_.ptr());
        member_ = member && runs(member, impl_);
        place_ = key_place(tp, name_.ptr());
        stamp_.take(tp);
    }
    if (!member_)
        return false;
    return surely_lacks_at(self.ptr(), name_.ptr(), place_) || dict_lacks(self, name_);
}

// The class must have type itself as its metaclass, since another metaclass could answer the
// lookup differently. The classmethod is unwrapped to its __func__, which is what runs has to
// test.
bool own_class_method(nb::handle cls, Name& name, Impl impl) {
    if (!Py_IS_TYPE(cls.ptr(), &PyType_Type))
        return false;
    PyObject* member = type_lookup(reinterpret_cast<PyTypeObject*>(cls.ptr()), name.ptr());
    if (!member || !Py_IS_TYPE(member, &PyClassMethod_Type))
        return false;
    nb::object body = find_attr(member, names::dunder_func);
    return body.is_valid() && runs(body, impl);
}

// No instance is involved, so the whole verdict is kept under the stamp.
bool OwnClassMethod::own() {
    auto* tp = reinterpret_cast<PyTypeObject*>(cls_.ptr());
    if (!PyType_Check(cls_.ptr()))
        return false;
    if (!stamp_.holds(tp)) {
        own_ = own_class_method(cls_, name_, impl_);
        stamp_.take(tp);
    }
    return own_;
}

// Reads entity.operations[-1][1], the second item of the last operation.
nb::object last_flag(nb::handle entity) {
    nb::object operations = getattr(entity, names::operations);
    nb::object last = get_item(operations, nb::int_(-1));
    return item(last, 1);
}

} // namespace tarnel::quenlo
