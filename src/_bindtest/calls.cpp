/*
 * Exposes operations of the object-call layer as Python functions, so that each can be driven with
 * arbitrary objects. bind_call_probes registers the functions; a typical one unpacks its arguments
 * from the Call, makes one layer call and converts a C++ result such as a bool or a Py_ssize_t
 * back to a Python object. Calls with braced argument lists need their counts at compile time, so
 * spread_call gathers the run-time arguments into vectors and picks a matching template instance
 * from the spread_calls table. Failures leave the functions as C++ exceptions.
 */
#include "calls.h"

#include <array>
#include <utility>
#include <vector>

namespace tarnel::bindtest {

using namespace tarnel::binding;

namespace {

namespace names {
// Shared by the method calls and the attribute functions, so an object under test needs just this
// one attribute name.
inline Name target{"target"};
inline Name first{"first"}, second{"second"};
} // namespace names

// Spread calls pass up to these many positional arguments and keywords, enough to cross the
// call layer's small stack with either.
constexpr size_t max_positional = 12;
// Sizes keyword_names, whose initialisers have to grow with it. Together the limits give (12 + 1)
// * (8 + 1) = 117 instances of spread_of, so raising either one adds a whole row or column of
// code.
constexpr size_t max_keywords = 8;

// The keyword names a spread call may pass; each reaches the callee as this interned name.
Name keyword_names[max_keywords] = {Name{"alpha"},   Name{"beta"}, Name{"gamma"}, Name{"delta"},
                                    Name{"epsilon"}, Name{"zeta"}, Name{"eta"},   Name{"theta"}};

// Returns a reference into the static array, so spread_call can keep its address for as long as it
// likes. The type check comes before the comparison because PyUnicode_CompareWithASCIIString
// requires a str; a key of another type matches no name and ends in the ValueError.
Name& keyword_name(nb::handle key) {
    for (Name& name : keyword_names)
        if (PyUnicode_Check(key.ptr()) &&
            PyUnicode_CompareWithASCIIString(key.ptr(), name.text()) == 0)
            return name;
    // Must not return: there is no Name to refer to once the loop has found nothing.
    raise_format(PyExc_ValueError, "no spread keyword %R", key.ptr());
}

// One call through the layer: a function call, or the method `target` of an object; without
// keywords (`names` null) through call/call_method, else through call_kw/call_method_kw.
struct Spread {
    bool method;
    nb::handle target;
    // This and the two arrays below are borrowed from the caller's vectors and must outlive the
    // call.
    const nb::object* positional;
    Name* const* names;
    // Parallel to `names`: values[i] belongs to *names[i].
    const nb::object* values;
};

// Turns the run-time arrays into braced lists by expanding the index packs: with P = 0, 1 and K =
// 0 the lists are {positional[0], positional[1]} and {Keyword{*names[0], values[0]}}. The arrays
// must hold at least as many entries as the packs have indexes.
template <size_t... P, size_t... K>
nb::object spread(const Spread& s, std::index_sequence<P...>, std::index_sequence<K...>) {
    // Tested first, since the branches below dereference `names` for every K.
    if (!s.names)
        return s.method ? call_method(s.target, names::target, {s.positional[P]...})
                        : call(s.target, {s.positional[P]...});
    if (s.method)
        return call_method_kw(s.target, names::target, {s.positional[P]...},
                              {Keyword{*s.names[K], s.values[K]}...});
    return call_kw(s.target, {s.positional[P]...}, {Keyword{*s.names[K], s.values[K]}...});
}

using SpreadCall = nb::object (*)(const Spread&);

// Hides the index packs behind one plain signature, so that instances for different counts fit in
// the same table as function pointers.
template <size_t P, size_t K> nb::object spread_of(const Spread& s) {
    return spread(s, std::make_index_sequence<P>(), std::make_index_sequence<K>());
}

// One row of the table: P is fixed and the keyword count K is the column.
template <size_t P, size_t... K>
constexpr std::array<SpreadCall, sizeof...(K)> spread_row(std::index_sequence<K...>) {
    return {spread_of<P, K>...};
}

// Rows follow the positional count. Both sequences run to the limit plus one because zero
// arguments is a count too, which makes the largest valid indexes max_positional and max_keywords
// themselves.
template <size_t... P> constexpr auto spread_table(std::index_sequence<P...>) {
    return std::array{spread_row<P>(std::make_index_sequence<max_keywords + 1>())...};
}

// The spread call for each count of positional arguments and keywords.
constexpr auto spread_calls = spread_table(std::make_index_sequence<max_positional + 1>());

// Gathers owned references to all arguments first and makes the call last, so an error while
// iterating `args` or matching a keyword means the target is never called.
nb::object spread_call(bool method, nb::handle target, nb::handle args, nb::handle kwargs) {
    std::vector<nb::object> positional;
    nb::object it = iterate(args);
    // An invalid object marks the end of the iterator; a None item is a valid object and is passed
    // on.
    for (nb::object value = next_item(it); value.is_valid(); value = next_item(it))
        positional.push_back(std::move(value));
    std::vector<Name*> names;
    std::vector<nb::object> values;
    if (!kwargs.is_none()) {
        Py_ssize_t pos = 0;
        PyObject *key, *value;
        // PyDict_Next lends its references. Each value is borrowed into an owning object, so it
        // survives even if the callee changes the dict during the call.
        while (PyDict_Next(kwargs.ptr(), &pos, &key, &value)) {
            names.push_back(&keyword_name(key));
            values.push_back(nb::borrow(value));
        }
    }
    // Has to come before the table lookup, which does no bounds check: 13 positional arguments
    // would index past the last row.
    if (positional.size() > max_positional || names.size() > max_keywords)
        raise(nb::handle(PyExc_ValueError), "too many arguments for a spread call");
    const Spread s{method, target, positional.data(), kwargs.is_none() ? nullptr : names.data(),
                   values.data()};
    // Two positional arguments and one keyword select spread_calls[2][1], which is spread_of<2,
    // 1>.
    return spread_calls[positional.size()][names.size()](s);
}

nb::object call_with(Call& c) {
    auto [f, args, kwargs] = c.args<3>();
    return spread_call(false, f, args, kwargs);
}

nb::object call_method_with(Call& c) {
    auto [obj, args, kwargs] = c.args<3>();
    return spread_call(true, obj, args, kwargs);
}

// Hands `args` and `kwargs` over whole instead of using the table, so the spread limits do not
// apply. None becomes a null handle.
nb::object call_star_with(Call& c) {
    auto [f, args, kwargs] = c.args<3>();
    return call_star(f, args, kwargs.is_none() ? nb::handle() : kwargs);
}

// Attributes named `target`.
nb::object find_target(Call& c) {
    auto [obj] = c.args<1>();
    // A miss is an invalid object, not an exception. The flag in the result keeps a missing
    // attribute, (False, None), apart from one whose value is None, (True, None).
    nb::object value = find_attr(obj, names::target);
    return value.is_valid() ? nb::make_tuple(true, value) : nb::make_tuple(false, nb::none());
}

nb::object get_target(Call& c) {
    auto [obj] = c.args<1>();
    return getattr(obj, names::target);
}

nb::object set_target(Call& c) {
    auto [obj, value] = c.args<2>();
    setattr(obj, names::target, value);
    return nb::none();
}

nb::object super_target(Call& c) {
    auto [cls, obj] = c.args<2>();
    return super_attr(cls, obj, names::target);
}

nb::object truth_of(Call& c) {
    auto [obj] = c.args<1>();
    return nb::bool_(truth(obj));
}

nb::object equal(Call& c) {
    auto [a, b] = c.args<2>();
    return nb::bool_(eq(a, b));
}

// (compare(a, b, op), rich_compare(a, b, op)) for a comparison code Py_LT to Py_GE.
nb::object compare_with(Call& c) {
    auto [a, b, op_arg] = c.args<3>();
    // The codes are Python's own: Py_LT is 0, Py_EQ is 2 and Py_GE is 5.
    const int op = static_cast<int>(to_index(op_arg));
    // The operands are compared twice, first for a C++ bool and then for the result object.
    const bool outcome = compare(a, b, op);
    return nb::make_tuple(outcome, rich_compare(a, b, op));
}

nb::object instance_of(Call& c) {
    auto [obj, cls] = c.args<2>();
    return nb::bool_(is_instance(obj, cls));
}

nb::object contains_item(Call& c) {
    auto [container, value] = c.args<2>();
    return nb::bool_(contains(container, value));
}

nb::object to_float(Call& c) {
    auto [obj] = c.args<1>();
    return make_float(to_double(obj));
}

nb::object index_of(Call& c) {
    auto [obj] = c.args<1>();
    // PyLong_FromSsize_t returns null with an error set when it fails, hence the check.
    return checked(PyLong_FromSsize_t(to_index(obj)));
}

struct BinaryOperation {
    const char* name;
    nb::object (*apply)(nb::handle, nb::handle);
};

// Holds the two-operand operations, which share one signature; "negative" takes one operand and is
// handled in arithmetic before the search.
constexpr BinaryOperation binary_operations[] = {{"add", binding::add},
                                                 {"subtract", binding::subtract},
                                                 {"multiply", binding::multiply},
                                                 {"true_divide", binding::true_divide}};

// arithmetic(name, a, b): the named operation of the layer; "negative" ignores b.
nb::object arithmetic(Call& c) {
    auto [name_arg, a, b] = c.args<3>();
    const std::string name = to_string(name_arg);
    if (name == "negative")
        return negative(a);
    for (const BinaryOperation& operation : binary_operations)
        if (name == operation.name)
            return operation.apply(a, b);
    raise(nb::handle(PyExc_ValueError), "no operation " + name);
}

nb::object unpack_n(Call& c) {
    auto [obj, count] = c.args<2>();
    std::vector<nb::object> out(static_cast<size_t>(to_index(count)));
    // Runs before the tuple is made, so an exception here leaves no half-filled tuple behind.
    unpack(obj, out.data(), static_cast<Py_ssize_t>(out.size()));
    nb::object result = checked(PyTuple_New(static_cast<Py_ssize_t>(out.size())));
    // PyTuple_SET_ITEM steals the reference. Without release() the vector would drop it a second
    // time on destruction.
    for (size_t i = 0; i < out.size(); ++i)
        PyTuple_SET_ITEM(result.ptr(), i, out[i].release().ptr());
    return result;
}

// Takes a position converted to an integer, where get_item_of passes its key object through as it
// is.
nb::object item_at(Call& c) {
    auto [obj, index] = c.args<2>();
    return item(obj, to_index(index));
}

nb::object get_item_of(Call& c) {
    auto [obj, key] = c.args<2>();
    return get_item(obj, key);
}

nb::object pair_dict(Call& c) {
    auto [first, second] = c.args<2>();
    // The qualification matters: the local `first` and `second` hide the interned names.
    return new_dict({{names::first, first}, {names::second, second}});
}

nb::object refuse_type(Call& c) {
    auto [name, expected, value] = c.args<3>();
    // The UTF-8 buffers belong to the str arguments, which the caller keeps alive during the call.
    raise_argument_type(PyUnicode_AsUTF8(name.ptr()), PyUnicode_AsUTF8(expected.ptr()), value);
}

nb::object set_item_of(Call& c) {
    auto [obj, key, value] = c.args<3>();
    set_item(obj, key, value);
    // Returns the container itself under a new reference, so the change is visible in the result.
    return nb::borrow(obj);
}

// obj[start:stop], a None bound omitted.
nb::object slice_of(Call& c) {
    auto [obj, start, stop] = c.args<3>();
    return get_item(
        obj, slice(start.is_none() ? nb::handle() : start, stop.is_none() ? nb::handle() : stop));
}

nb::object list_index_of(Call& c) {
    auto [index, count] = c.args<2>();
    return nb::int_(list_index(index, static_cast<int>(to_index(count))));
}

nb::object length_of(Call& c) {
    auto [obj] = c.args<1>();
    return checked(PyLong_FromSsize_t(length(obj)));
}

nb::object tuple_of(Call& c) {
    auto [obj] = c.args<1>();
    return to_tuple(obj);
}

nb::object list_of(Call& c) {
    auto [obj] = c.args<1>();
    return to_list(obj);
}

// The items of iter(obj), read with next_item.
nb::object drain(Call& c) {
    auto [obj] = c.args<1>();
    nb::list out;
    nb::object it = iterate(obj);
    for (nb::object value = next_item(it); value.is_valid(); value = next_item(it))
        out.append(value);
    return out;
}

// The funnel reached with no error pending.
nb::object fail_without_error(Call&) {
    throw_pending();
}

} // namespace

// The parameters listed for a function must agree in number and order with its c.args<N>()
// unpacking.
void bind_call_probes(Module& m) {
    const Param optional_kwargs = arg("kwargs").def_none();
    m.function({"call_with", call_with, {arg("f"), arg("args"), optional_kwargs}});
    m.function({"call_method_with", call_method_with, {arg("obj"), arg("args"), optional_kwargs}});
    m.function({"call_star_with", call_star_with, {arg("f"), arg("args"), optional_kwargs}});
    m.function({"find_target", find_target, {arg("obj")}});
    m.function({"get_target", get_target, {arg("obj")}});
    m.function({"set_target", set_target, {arg("obj"), arg("value")}});
    m.function({"super_target", super_target, {arg("cls"), arg("obj")}});
    m.function({"truth_of", truth_of, {arg("obj")}});
    m.function({"equal", equal, {arg("a"), arg("b")}});
    m.function({"compare_with", compare_with, {arg("a"), arg("b"), arg("op")}});
    m.function({"instance_of", instance_of, {arg("obj"), arg("cls")}});
    m.function({"contains_item", contains_item, {arg("container"), arg("value")}});
    m.function({"to_float", to_float, {arg("obj")}});
    m.function({"index_of", index_of, {arg("obj")}});
    // `b` may be left out, so arithmetic("negative", a) works with two arguments.
    m.function({"arithmetic", arithmetic, {arg("name"), arg("a"), arg("b").def_none()}});
    m.function({"unpack_n", unpack_n, {arg("obj"), arg("count")}});
    m.function({"item_at", item_at, {arg("obj"), arg("index")}});
    m.function({"get_item_of", get_item_of, {arg("obj"), arg("key")}});
    m.function({"pair_dict", pair_dict, {arg("first"), arg("second")}});
    m.function({"refuse_type", refuse_type, {arg("name"), arg("expected"), arg("value")}});
    m.function({"set_item_of", set_item_of, {arg("obj"), arg("key"), arg("value")}});
    // Neither bound has a default; an open one is passed as an explicit None.
    m.function({"slice_of", slice_of, {arg("obj"), arg("start"), arg("stop")}});
    m.function({"list_index_of", list_index_of, {arg("index"), arg("count")}});
    m.function({"length_of", length_of, {arg("obj")}});
    m.function({"tuple_of", tuple_of, {arg("obj")}});
    m.function({"list_of", list_of, {arg("obj")}});
    m.function({"drain", drain, {arg("obj")}});
    m.function({"fail_without_error", fail_without_error});
}

} // namespace tarnel::bindtest
