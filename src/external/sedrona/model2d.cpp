// Model2D: points, curves shared by value, boundaries sorted by their area, pl-lines, layers,
// verticals and non-uniform loads; its validation and its document. Searches for the first equal
// point, curve or boundary use the hash indexes of geometry2d while the objects are the module's
// own (exact classes, unchanged), and the list searches otherwise. The boundaries and the
// verticals keep their order by bisection while the held lists hold what was read, in the order
// read; the loads' points are indexed and a point found is read again where it was held.
#include "binding/record.h"
#include "geometry2d.h"
#include "sedrona.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tarnel::sedrona {

using namespace tarnel::binding::record;

namespace {

using geometry::CurveKey;
using geometry::CurveKeys;
using geometry::FirstPositions;
using geometry::PointKey;
using geometry::PointSet;

// Where the model and its objects keep their attributes.
struct Model2DSites : ModuleState::Native {
    AttributeSite points{"_points"}, pl_lines{"_pl_lines"}, phreatic{"_phreatic_line"},
        boundaries{"_boundaries"}, layers{"_layers"}, limits{"_limits"}, materials{"_materials"},
        verticals{"_verticals"}, non_uniform{"_non_uniform_loads"}, x{"_x"}, y{"_y"}, p1{"_p1"},
        p2{"_p2"}, curves{"_curves"}, vertical_x{"_x"}, load_points{"_points"};
};

Model2DSites& sites(const Call& c) {
    return c.state().native<Model2DSites>();
}

void append(nb::handle list, nb::handle item) {
    checked_status(PyList_Append(list.ptr(), item.ptr()));
}

// Own objects and their keys -------------------------------------------------------------------

// The key of one of the module's own points whose coordinates are floats other than NaN.
std::optional<PointKey> point_key(const Call& c, Model2DSites& s, nb::handle p) {
    if (!is_own(c, Own::Point, p))
        return std::nullopt;
    nb::object x = s.x.get(p), y = s.y.get(p);
    if (!PyFloat_CheckExact(x.ptr()) || !PyFloat_CheckExact(y.ptr()))
        return std::nullopt;
    PointKey key{PyFloat_AS_DOUBLE(x.ptr()), PyFloat_AS_DOUBLE(y.ptr())};
    if (!geometry::keyable(key.x, key.y))
        return std::nullopt;
    return key;
}

std::optional<CurveKey> curve_key(const Call& c, Model2DSites& s, nb::handle curve) {
    if (!is_own(c, Own::Curve, curve))
        return std::nullopt;
    auto a = point_key(c, s, s.p1.get(curve)), b = point_key(c, s, s.p2.get(curve));
    if (!a || !b)
        return std::nullopt;
    return CurveKey{*a, *b};
}

bool own_curve_list(const Call& c, nb::handle obj) {
    return is_own(c, Own::CurveList, obj) || is_own(c, Own::PlLine, obj) ||
           is_own(c, Own::Boundary, obj);
}

// The first position in `list` of an item equal to `value` (list.index: identity, then ==), or
// the list's ValueError.
Py_ssize_t list_index(nb::handle list, nb::handle value) {
    nb::object at = call_method(list, names::index, {value});
    return PyLong_AsSsize_t(at.ptr());
}

// Positions by value over a list of own points or curves; unusable when one item is not.
template <typename Key> struct Positions {
    FirstPositions<Key> index;
    bool usable = true;
};

template <typename Key, typename KeyOf> Positions<Key> positions_of(nb::handle list, KeyOf key_of) {
    Positions<Key> out;
    const Py_ssize_t n = PyList_GET_SIZE(list.ptr());
    out.index.reserve(static_cast<size_t>(n));
    for (Py_ssize_t i = 0; i < n; ++i) {
        std::optional<Key> key = key_of(PyList_GET_ITEM(list.ptr(), i));
        if (!key) {
            out.usable = false;
            return out;
        }
        out.index.add(*key, static_cast<size_t>(i));
    }
    return out;
}

// The 1-based position of the first item of `list` equal to `value`.
template <typename Key, typename KeyOf>
nb::object first_equal(const Positions<Key>& positions, nb::handle list, nb::handle value,
                       KeyOf key_of) {
    if (positions.usable)
        if (std::optional<Key> key = key_of(value))
            if (std::optional<size_t> at = positions.index.find(*key))
                return nb::int_(static_cast<Py_ssize_t>(*at) + 1);
    return nb::int_(list_index(list, value) + 1);
}

nb::object exact_list(nb::object v) {
    return PyList_CheckExact(v.ptr()) ? v : to_list(v);
}

// The curves of every boundary, then of every pl-line.
nb::object all_curves(Model2DSites& s, nb::handle self) {
    nb::object out = checked(PyList_New(0));
    for (AttributeSite* site : {&s.boundaries, &s.pl_lines}) {
        nb::object lists = site->get(self);
        for (nb::object it = iterate(lists), l = next_item(it); l.is_valid(); l = next_item(it)) {
            nb::object curves = getattr(l, names::curves);
            checked_status(PyList_SetSlice(out.ptr(), PY_SSIZE_T_MAX, PY_SSIZE_T_MAX,
                                           exact_list(curves).ptr()));
        }
    }
    return out;
}

nb::object curves_view(Call& c) {
    return all_curves(sites(c), c.self());
}

// The items of a list as read, each held: a plain array, so that a comparison with the list and
// an insertion move memory only.
class HeldItems {
  public:
    HeldItems() = default;
    HeldItems(const HeldItems&) = delete;
    HeldItems& operator=(const HeldItems&) = delete;
    ~HeldItems() { clear(); }

    void read(nb::handle list) {
        clear();
        const Py_ssize_t n = PyList_GET_SIZE(list.ptr());
        items_.reserve(static_cast<size_t>(n));
        for (Py_ssize_t i = 0; i < n; ++i)
            items_.push_back(Py_NewRef(PyList_GET_ITEM(list.ptr(), i)));
    }
    void insert(Py_ssize_t at, nb::handle item) {
        items_.insert(items_.begin() + at, Py_NewRef(item.ptr()));
    }
    void clear() {
        std::vector<PyObject*> gone;
        gone.swap(items_);
        for (PyObject* item : gone)
            Py_DECREF(item);
    }
    size_t size() const { return items_.size(); }
    nb::handle operator[](size_t i) const { return items_[i]; }
    // Whether the exact list `list` holds these items in this order.
    bool in(nb::handle list) const {
        return PyList_CheckExact(list.ptr()) &&
               PyList_GET_SIZE(list.ptr()) == Py_ssize_t(items_.size()) &&
               (items_.empty() || std::memcmp(items_.data(), &PyList_GET_ITEM(list.ptr(), 0),
                                              items_.size() * sizeof(PyObject*)) == 0);
    }
    int traverse(visitproc visit, void* arg) const {
        for (PyObject* item : items_)
            Py_VISIT(item);
        return 0;
    }

  private:
    std::vector<PyObject*> items_;
};

// Curve sharing -----------------------------------------------------------------------------

// The curves held by the model's own boundaries and pl-lines by value, the first of each value in
// the order of _curves: valid while _boundaries and _pl_lines are the lists read, of the lengths
// read. It is built from every holder when they are not, and the model's own steps add each new
// boundary and pl-line to it as they register one.
struct CurveIndex : ModuleState::Native {
    nb::object boundary_list, pl_line_list;
    Py_ssize_t boundary_count = -1, pl_line_count = -1;
    std::vector<nb::object> curves;
    FirstPositions<CurveKey> index;
    bool usable = false;
    // The boundaries' points, made when first asked for, with the boundaries they were read from.
    std::optional<PointSet> boundary_points;
    HeldItems point_holders;

    void forget() { boundary_count = pl_line_count = -1; }
    int traverse(visitproc visit, void* arg) override {
        Py_VISIT(boundary_list.ptr());
        Py_VISIT(pl_line_list.ptr());
        for (const nb::object& curve : curves)
            Py_VISIT(curve.ptr());
        return point_holders.traverse(visit, arg);
    }
};

struct Held {
    nb::object holder, curves;
};

// The model's curve lists with their curves, or false when one is not the module's own.
bool read_holders(const Call& c, Model2DSites& s, nb::handle self, std::vector<Held>& out) {
    for (AttributeSite* site : {&s.boundaries, &s.pl_lines}) {
        nb::object lists = site->get(self);
        if (!PyList_CheckExact(lists.ptr()))
            return false;
        for (Py_ssize_t i = 0; i < PyList_GET_SIZE(lists.ptr()); ++i) {
            nb::handle holder = PyList_GET_ITEM(lists.ptr(), i);
            if (!own_curve_list(c, holder))
                return false;
            nb::object curves = s.curves.get(holder);
            if (!PyList_CheckExact(curves.ptr()))
                return false;
            out.push_back({nb::borrow(holder), curves});
        }
    }
    return true;
}

// Whether `list` is the exact list `held` of `count` items.
bool same_list(nb::handle list, nb::handle held, Py_ssize_t count) {
    return list.ptr() == held.ptr() && PyList_CheckExact(list.ptr()) &&
           PyList_GET_SIZE(list.ptr()) == count;
}

// The index for the model now, or null when its searches are Python's.
CurveIndex* curve_index(const Call& c, nb::handle self) {
    CurveIndex& cache = c.state().native<CurveIndex>();
    Model2DSites& s = sites(c);
    nb::object boundaries = s.boundaries.get(self), lines = s.pl_lines.get(self);
    if (same_list(boundaries, cache.boundary_list, cache.boundary_count) &&
        same_list(lines, cache.pl_line_list, cache.pl_line_count))
        return cache.usable ? &cache : nullptr;
    cache.index.clear();
    cache.curves.clear();
    cache.boundary_points.reset();
    cache.boundary_list = boundaries, cache.pl_line_list = lines;
    cache.boundary_count = cache.pl_line_count = -1;
    std::vector<Held> now;
    cache.usable = read_holders(c, s, self, now);
    for (size_t h = 0; h < now.size() && cache.usable; ++h)
        for (Py_ssize_t i = 0; i < PyList_GET_SIZE(now[h].curves.ptr()); ++i) {
            nb::handle curve = PyList_GET_ITEM(now[h].curves.ptr(), i);
            std::optional<CurveKey> key = curve_key(c, s, curve);
            if (!key) {
                cache.usable = false;
                break;
            }
            cache.index.add(*key, cache.curves.size());
            cache.curves.push_back(nb::borrow(curve));
        }
    if (PyList_CheckExact(boundaries.ptr()) && PyList_CheckExact(lines.ptr())) {
        cache.boundary_count = PyList_GET_SIZE(boundaries.ptr());
        cache.pl_line_count = PyList_GET_SIZE(lines.ptr());
    }
    return cache.usable ? &cache : nullptr;
}

// Adds the curves of `holder`, just put in _boundaries (`boundary`) or _pl_lines by the model, to
// an index that held before; a curve equal to an indexed one but another object (whose first
// place depends on the order) makes the next search rebuild it.
void note_holder(const Call& c, nb::handle self, nb::handle holder, bool boundary,
                 std::optional<Py_ssize_t> place = std::nullopt) {
    CurveIndex& cache = c.state().native<CurveIndex>();
    Model2DSites& s = sites(c);
    nb::object list = (boundary ? s.boundaries : s.pl_lines).get(self);
    nb::object other = (boundary ? s.pl_lines : s.boundaries).get(self);
    Py_ssize_t& count = boundary ? cache.boundary_count : cache.pl_line_count;
    const bool in_step =
        cache.usable && count >= 0 &&
        same_list(list, boundary ? cache.boundary_list : cache.pl_line_list, count + 1) &&
        same_list(other, boundary ? cache.pl_line_list : cache.boundary_list,
                  boundary ? cache.pl_line_count : cache.boundary_count) &&
        own_curve_list(c, holder);
    nb::object curves = in_step ? s.curves.get(holder) : nb::object();
    if (!in_step || !PyList_CheckExact(curves.ptr()))
        return cache.forget();
    const Py_ssize_t n = PyList_GET_SIZE(curves.ptr());
    for (Py_ssize_t i = 0; i < n; ++i) {
        nb::handle curve = PyList_GET_ITEM(curves.ptr(), i);
        std::optional<CurveKey> key = curve_key(c, s, curve);
        if (!key)
            return cache.forget();
        if (std::optional<size_t> at = cache.index.find(*key)) {
            if (cache.curves[*at].ptr() != curve.ptr())
                return cache.forget();
            continue;
        }
        cache.index.add(*key, cache.curves.size());
        cache.curves.push_back(nb::borrow(curve));
    }
    if (boundary && cache.boundary_points) {
        if (n == 0 || !place) {
            cache.boundary_points.reset();
        } else {
            cache.point_holders.insert(*place, holder);
            for (Py_ssize_t i = 0; i < n; ++i) {
                nb::handle curve = PyList_GET_ITEM(curves.ptr(), i);
                cache.boundary_points->insert(*point_key(c, s, s.p1.get(curve)));
                if (i + 1 == n)
                    cache.boundary_points->insert(*point_key(c, s, s.p2.get(curve)));
            }
        }
    }
    ++count;
}

// A new curve, or the first equal curve of _curves.
nb::object create_curve(Call& c) {
    auto [self, p1, p2] = c.args<3>();
    nb::object made = call(c.global(names::Curve), {p1, p2});
    if (is_own(c, Own::Model2D, self))
        if (std::optional<CurveKey> key = curve_key(c, sites(c), made))
            if (CurveIndex* index = curve_index(c, self)) {
                std::optional<size_t> at = index->index.find(*key);
                return at ? index->curves[*at] : made;
            }
    nb::object curves = getattr(self, names::_curves);
    for (nb::object it = iterate(curves), curve = next_item(it); curve.is_valid();
         curve = next_item(it))
        if (truth(rich_compare(curve, made, Py_EQ)))
            return curve;
    return made;
}

nb::object create_curves(Call& c) {
    auto [self, points] = c.args<2>();
    nb::object limits[2];
    unpack(sites(c).limits.get(self), limits, 2);
    nb::object first = item(points, 0), last = get_item(points, nb::int_(-1));
    if (compare(getattr(first, names::x), limits[0], Py_NE) ||
        compare(getattr(last, names::x), limits[1], Py_NE))
        refuse(c, "First and last points must be on the left and right boundary limits "
                  "respectively");
    nb::object out = checked(PyList_New(0));
    const Py_ssize_t n = length(points);
    nb::object make = getattr(self, names::_create_curve);
    for (Py_ssize_t i = 0; i + 1 < n; ++i)
        append(out, call(make, {item(points, i), item(points, i + 1)}));
    return out;
}

// Boundaries and pl-lines -------------------------------------------------------------------

// cls(curves), a disconnected chain refused with `text` (the assertion suppressed).
nb::object chain_of(Call& c, Name& cls, nb::handle curves, const char* text) {
    try {
        return call(c.global(cls), {curves});
    } catch (nb::python_error& e) {
        if (!e.matches(PyExc_AssertionError))
            throw;
        raise_from(c.global(names::ModelError), text, nb::handle());
    }
}

// The first item of `list` equal to `value` (`value in list` order), or an invalid object.
nb::object first_in(nb::handle list, nb::handle value) {
    for (nb::object it = iterate(list), v = next_item(it); v.is_valid(); v = next_item(it))
        if (eq(v, value))
            return v;
    return {};
}

nb::object area_of(nb::handle boundary) {
    return call_method(boundary, names::area_above_horizontal);
}

// A curve list by the keys of its curves, when it is one of the module's own whose curves are.
std::optional<CurveKeys> holder_key(const Call& c, Model2DSites& s, nb::handle holder) {
    if (!own_curve_list(c, holder))
        return std::nullopt;
    nb::object curves = s.curves.get(holder);
    if (!PyList_CheckExact(curves.ptr()))
        return std::nullopt;
    CurveKeys out;
    out.reserve(static_cast<size_t>(PyList_GET_SIZE(curves.ptr())));
    for (Py_ssize_t i = 0; i < PyList_GET_SIZE(curves.ptr()); ++i) {
        std::optional<CurveKey> key = curve_key(c, s, PyList_GET_ITEM(curves.ptr(), i));
        if (!key)
            return std::nullopt;
        out.push_back(*key);
    }
    return out;
}

std::optional<double> float_area(nb::handle area) {
    if (!PyFloat_CheckExact(area.ptr()) || std::isnan(PyFloat_AS_DOUBLE(area.ptr())))
        return std::nullopt;
    return PyFloat_AS_DOUBLE(area.ptr());
}

// _boundaries by value and by area while it is the list read, holding the boundaries read in the
// order read: the module's own boundaries with float areas in ascending order; the model's own
// registration keeps it in step.
struct BoundaryOrder : ModuleState::Native {
    nb::object list;
    HeldItems items;
    bool usable = false;
    std::vector<double> areas;
    std::unordered_map<CurveKeys, nb::object, geometry::KeyHash> first; // by value, in list order

    int traverse(visitproc visit, void* arg) override {
        Py_VISIT(list.ptr());
        if (int out = items.traverse(visit, arg))
            return out;
        for (const auto& [key, boundary] : first)
            Py_VISIT(boundary.ptr());
        return 0;
    }
};

BoundaryOrder* boundary_order(const Call& c, Model2DSites& s, nb::handle self) {
    BoundaryOrder& order = c.state().native<BoundaryOrder>();
    nb::object list = s.boundaries.get(self);
    if (order.list.is_valid() && list.ptr() == order.list.ptr() && order.items.in(list))
        return order.usable ? &order : nullptr;
    order.list = list;
    order.items.clear();
    order.areas.clear();
    order.first.clear();
    order.usable = PyList_CheckExact(list.ptr());
    if (!order.usable)
        return nullptr;
    order.items.read(list);
    for (size_t i = 0; i < order.items.size() && order.usable; ++i) {
        nb::handle b = order.items[i];
        std::optional<CurveKeys> key = holder_key(c, s, b);
        std::optional<double> area = key ? float_area(area_of(b)) : std::nullopt;
        order.usable = area && (order.areas.empty() || !(*area < order.areas.back()));
        if (order.usable) {
            order.areas.push_back(*area);
            order.first.emplace(std::move(*key), nb::borrow(b));
        }
    }
    return order.usable ? &order : nullptr;
}

// Appends `boundary` to _boundaries and sorts them by area, ascending, stably: in an order that
// holds, it goes after every boundary of an area not above its own.
void register_boundary(Call& c, nb::handle self, nb::handle boundary) {
    Model2DSites& s = sites(c);
    if (BoundaryOrder* order = boundary_order(c, s, self))
        if (std::optional<CurveKeys> key = holder_key(c, s, boundary))
            if (std::optional<double> area = float_area(area_of(boundary))) {
                const auto at = std::upper_bound(order->areas.begin(), order->areas.end(), *area);
                const Py_ssize_t i = at - order->areas.begin();
                checked_status(PyList_Insert(order->list.ptr(), i, boundary.ptr()));
                order->areas.insert(at, *area);
                order->items.insert(i, boundary);
                order->first.emplace(std::move(*key), nb::borrow(boundary));
                note_holder(c, self, boundary, true, i);
                return;
            }
    nb::object boundaries = s.boundaries.get(self);
    append(boundaries, boundary);
    const Py_ssize_t n = length(boundaries);
    std::vector<std::pair<nb::object, nb::object>> keyed;
    keyed.reserve(static_cast<size_t>(n));
    for (Py_ssize_t i = 0; i < n; ++i) {
        nb::object b = item(boundaries, i);
        keyed.emplace_back(area_of(b), b);
    }
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& a, const auto& b) { return compare(a.first, b.first, Py_LT); });
    nb::object sorted = checked(PyList_New(0));
    for (auto& [area, b] : keyed)
        append(sorted, b);
    checked_status(
        PyObject_SetItem(boundaries.ptr(), slice(nb::handle(), nb::handle()).ptr(), sorted.ptr()));
    note_holder(c, self, boundary, true);
}

// A boundary of the points: the registered equal one, or a new one not yet registered.
nb::object boundary_of(Call& c, nb::handle self, nb::handle points, bool& is_new) {
    Model2DSites& s = sites(c);
    nb::object curves = call_method(self, names::_create_curves, {points});
    nb::object made = chain_of(c, names::Boundary, curves,
                               "Points of the boundary must be ascending in X-direction");
    if (BoundaryOrder* order = boundary_order(c, s, self))
        if (std::optional<CurveKeys> key = holder_key(c, s, made)) {
            auto it = order->first.find(*key);
            is_new = it == order->first.end();
            return is_new ? made : it->second;
        }
    nb::object existing = first_in(s.boundaries.get(self), made);
    is_new = !existing.is_valid();
    return is_new ? made : existing;
}

nb::object create_boundary(Call& c) {
    auto [self, points] = c.args<2>();
    bool is_new = false;
    nb::object boundary = boundary_of(c, self, points, is_new);
    if (is_new)
        register_boundary(c, self, boundary);
    return boundary;
}

constexpr Creation create_point{
    .cls = "_Point",
    .registry = "_points",
    .params = {self_(), arg("x", Ann::float_()), arg("y", Ann::float_())},
    .id = Creation::Id::None,
    .naming = Creation::Naming::None,
    .build = {{nullptr, value_of("x")}, {nullptr, value_of("y")}},
    .ret = Ann::expr("_Point"),
    .doc = "\n        A point for boundaries and pl-lines.\n\n"
           "        :param x: x-coordinate [m].\n"
           "        :param y: y-coordinate [m].\n        ",
};

// A pl-line, or the equal one held; a second phreatic line is refused before anything is added.
nb::object create_pl_line(Call& c) {
    auto [self, points, is_phreatic] = c.args<3>();
    Model2DSites& s = sites(c);
    nb::object curves = call_method(self, names::_create_curves, {points});
    nb::object made = chain_of(c, names::PlLine, curves,
                               "Points of the pl-line must be ascending in X-direction");
    nb::object lines = s.pl_lines.get(self);
    if (nb::object existing = first_in(lines, made); existing.is_valid())
        return existing;
    const bool phreatic = truth(is_phreatic);
    if (phreatic) {
        nb::object current = s.phreatic.get(self);
        if (compare(current, nb::int_(0), Py_NE))
            refuse(c, "Phreatic line is already set: " + to_text(current));
    }
    append(lines, made);
    note_holder(c, self, made, false);
    if (phreatic)
        checked_status(PyObject_SetAttr(self.ptr(), names::_phreatic_line.ptr(),
                                        nb::int_(length(lines)).ptr()));
    return made;
}

// An int other than 0 and 99 (bool included) is refused.
void pl_line_choice(Call& c, nb::handle v, const char* text) {
    if (PyLong_Check(v.ptr()) && compare(v, nb::int_(0), Py_NE) && compare(v, nb::int_(99), Py_NE))
        refuse(c, text);
}

// A layer on the previous one's top (the first on the lowest boundary, the new top counted): its
// new top boundary is registered only with the layer.
nb::object create_layer(Call& c) {
    auto [self, points, material, top_line, bottom_line] = c.args<5>();
    Model2DSites& s = sites(c);
    if (!contains(s.materials.get(self), material))
        refuse(c, "Material with name '" + to_text(material) + "' does not exist");
    pl_line_choice(
        c, top_line,
        "'pl_line_top' must be 0 or 99 or of type _PlLine created with 'create_pl_line'");
    pl_line_choice(
        c, bottom_line,
        "'pl_line_bottom' must be 0 or 99 or of type _PlLine created with 'create_pl_line'");
    nb::object layers = s.layers.get(self);
    const bool first = length(layers) == 0;
    if (first && eq(bottom_line, nb::int_(99)))
        refuse(c, "Interpolation value for pl-line (99) cannot be assigned to bottom of "
                  "geometry.");
    bool is_new = false;
    nb::object top = boundary_of(c, self, points, is_new);
    nb::object bottom;
    if (!first) {
        bottom = getattr(get_item(layers, nb::int_(-1)), names::boundary_top);
    } else {
        nb::object boundaries = s.boundaries.get(self);
        bottom = item(boundaries, 0);
        // Appended, then sorted stably: the new boundary goes first only below every other.
        if (is_new) {
            nb::object area = area_of(top);
            bool lowest = true;
            for (nb::object it = iterate(boundaries), b = next_item(it); lowest && b.is_valid();
                 b = next_item(it))
                lowest = compare(area, area_of(b), Py_LT);
            if (lowest)
                bottom = top;
        }
    }
    if (truth(rich_compare(top, bottom, Py_EQ)))
        refuse(c, "Boundary top is similar to boundary bottom.");
    nb::object layer = call(c.global(names::Layer), {top, bottom, material, top_line, bottom_line});
    if (is_new)
        register_boundary(c, self, top);
    append(layers, layer);
    return layer;
}

// Verticals and loads -----------------------------------------------------------------------

// The x of each vertical as a double while all are the module's own with float positions.
bool vertical_positions(const Call& c, nb::handle verticals, std::vector<double>& out) {
    Model2DSites& s = sites(c);
    if (!PyList_CheckExact(verticals.ptr()))
        return false;
    for (Py_ssize_t i = 0; i < PyList_GET_SIZE(verticals.ptr()); ++i) {
        nb::handle v = PyList_GET_ITEM(verticals.ptr(), i);
        if (!is_own(c, Own::Vertical, v))
            return false;
        nb::object x = s.vertical_x.get(v);
        if (!PyFloat_CheckExact(x.ptr()) || std::isnan(PyFloat_AS_DOUBLE(x.ptr())))
            return false;
        out.push_back(PyFloat_AS_DOUBLE(x.ptr()));
    }
    return true;
}

// Appends `made` and sorts by x, stably; a list already in order takes it at its place.
void insert_by_x(const Call& c, nb::handle verticals, nb::handle made, double x,
                 const std::vector<double>* positions) {
    if (positions && std::is_sorted(positions->begin(), positions->end())) {
        const auto at = std::upper_bound(positions->begin(), positions->end(), x);
        checked_status(PyList_Insert(verticals.ptr(), at - positions->begin(), made.ptr()));
        return;
    }
    append(verticals, made);
    const Py_ssize_t n = length(verticals);
    std::vector<std::pair<nb::object, nb::object>> keyed;
    for (Py_ssize_t i = 0; i < n; ++i) {
        nb::object v = item(verticals, i);
        keyed.emplace_back(getattr(v, names::x), v);
    }
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& a, const auto& b) { return compare(a.first, b.first, Py_LT); });
    nb::object sorted = checked(PyList_New(0));
    for (auto& [key, v] : keyed)
        append(sorted, v);
    checked_status(
        PyObject_SetItem(verticals.ptr(), slice(nb::handle(), nb::handle()).ptr(), sorted.ptr()));
}

// _verticals while it holds the objects read, in the order read, all the module's own verticals at
// float x other than NaN in ascending order; the model's own insertions keep it in step.
struct VerticalOrder : ModuleState::Native {
    nb::object list;
    HeldItems items;
    bool usable = false;

    // Whether `verticals` is the list read, holding the same objects in the same places.
    bool holds(nb::handle verticals) const {
        return usable && verticals.ptr() == list.ptr() && items.in(verticals);
    }
    void forget() {
        usable = false;
        items.clear();
    }
    int traverse(visitproc visit, void* arg) override {
        Py_VISIT(list.ptr());
        return items.traverse(visit, arg);
    }
};

// The x of one of the module's own verticals, when it is a float other than NaN.
std::optional<double> vertical_at(const Call& c, Model2DSites& s, nb::handle v) {
    if (!is_own(c, Own::Vertical, v))
        return std::nullopt;
    nb::object x = s.vertical_x.get(v);
    if (!PyFloat_CheckExact(x.ptr()) || std::isnan(PyFloat_AS_DOUBLE(x.ptr())))
        return std::nullopt;
    return PyFloat_AS_DOUBLE(x.ptr());
}

// The first place in the verticals whose x is not below `x`, while they are in order: the xs the
// search reads and those on either side of the place found are read as they are now.
std::optional<Py_ssize_t> sorted_place(const Call& c, nb::handle verticals, double x) {
    VerticalOrder& order = c.state().native<VerticalOrder>();
    if (!order.holds(verticals)) {
        order.forget();
        order.list.reset();
        std::vector<double> positions;
        if (!vertical_positions(c, verticals, positions) ||
            !std::is_sorted(positions.begin(), positions.end()))
            return std::nullopt;
        order.list = nb::borrow(verticals);
        order.items.read(verticals);
        order.usable = true;
    }
    const auto count = static_cast<Py_ssize_t>(order.items.size());
    Model2DSites& s = sites(c);
    auto at = [&](Py_ssize_t i) { return vertical_at(c, s, PyList_GET_ITEM(verticals.ptr(), i)); };
    Py_ssize_t low = 0, high = count;
    bool held = true;
    while (held && low < high) {
        const Py_ssize_t mid = low + (high - low) / 2;
        std::optional<double> v = at(mid);
        held = v.has_value();
        if (held && *v < x)
            low = mid + 1;
        else
            high = mid;
    }
    if (held && low > 0) {
        std::optional<double> before = at(low - 1);
        held = before && *before < x;
    }
    if (held && low < count) {
        std::optional<double> after = at(low);
        held = after && !(*after < x);
    }
    if (!held) {
        order.forget();
        return std::nullopt;
    }
    return low;
}

nb::object create_vertical(Call& c) {
    auto [self, x] = c.args<2>();
    Model2DSites& s = sites(c);
    nb::object limits[2];
    unpack(s.limits.get(self), limits, 2);
    if (compare(x, limits[0], Py_LT))
        refuse(c, "Vertical with x-coordinate " + to_text(x) +
                      " is smaller than left limit of geometry (" + to_text(limits[0]) + ").");
    if (compare(x, limits[1], Py_GT))
        refuse(c, "Vertical with x-coordinate " + to_text(x) +
                      " is greater than right limit of geometry (" + to_text(limits[1]) + ").");
    nb::object verticals = s.verticals.get(self);
    const double at = float_value(x);
    if (PyFloat_CheckExact(x.ptr()) && !std::isnan(at))
        if (std::optional<Py_ssize_t> i = sorted_place(c, verticals, at)) {
            if (*i < PyList_GET_SIZE(verticals.ptr())) {
                nb::handle v = PyList_GET_ITEM(verticals.ptr(), *i);
                if (PyFloat_AS_DOUBLE(s.vertical_x.get(v).ptr()) == at)
                    return nb::borrow(v);
            }
            // The module's own class runs no other code: the verticals are as they were read.
            nb::object cls = c.global(names::Vertical);
            const bool plain = cls.ptr() == c.state().object(Own::Vertical);
            nb::object made = call(cls, {x});
            VerticalOrder& order = c.state().native<VerticalOrder>();
            if (is_own(c, Own::Vertical, made) && (plain ? order.usable : order.holds(verticals))) {
                checked_status(PyList_Insert(verticals.ptr(), *i, made.ptr()));
                order.items.insert(*i, made);
                return made;
            }
            insert_by_x(c, verticals, made, at, nullptr);
            return made;
        }
    std::vector<double> positions;
    const bool own = !std::isnan(at) && vertical_positions(c, verticals, positions);
    if (own) {
        for (size_t i = 0; i < positions.size(); ++i)
            if (positions[i] == at)
                return nb::borrow(PyList_GET_ITEM(verticals.ptr(), static_cast<Py_ssize_t>(i)));
    } else {
        for (nb::object it = iterate(verticals), v = next_item(it); v.is_valid(); v = next_item(it))
            if (truth(rich_compare(getattr(v, names::x), x, Py_EQ)))
                return v;
    }
    nb::object made = call(c.global(names::Vertical), {x});
    insert_by_x(c, verticals, made, at,
                own && is_own(c, Own::Vertical, made) ? &positions : nullptr);
    return made;
}

// A pair of real numbers that compares and hashes as the float pair of its values: exact floats
// other than NaN and exact ints that a double holds exactly.
std::optional<PointKey> plain_pair(nb::handle v) {
    if (!PyTuple_CheckExact(v.ptr()) || PyTuple_GET_SIZE(v.ptr()) != 2)
        return std::nullopt;
    double xy[2];
    for (Py_ssize_t i = 0; i < 2; ++i) {
        if (!exact_double(PyTuple_GET_ITEM(v.ptr(), i), xy[i]))
            return std::nullopt;
    }
    if (!geometry::keyable(xy[0], xy[1]))
        return std::nullopt;
    return PointKey{xy[0], xy[1]};
}

// The boundaries' points as keys, kept with the curve index while it holds.
const PointSet* boundary_keys(const Call& c, nb::handle self) {
    Model2DSites& s = sites(c);
    CurveIndex* index = curve_index(c, self);
    if (!index)
        return nullptr;
    nb::handle boundaries = index->boundary_list;
    // The boundaries read in their order: a boundary put in their place is read.
    if (index->boundary_points && !index->point_holders.in(boundaries))
        index->boundary_points.reset();
    if (!index->boundary_points) {
        PointSet keys;
        for (Py_ssize_t h = 0; h < PyList_GET_SIZE(boundaries.ptr()); ++h) {
            nb::handle holder = PyList_GET_ITEM(boundaries.ptr(), h);
            if (!own_curve_list(c, holder))
                return nullptr;
            nb::object curves = s.curves.get(holder);
            if (!PyList_CheckExact(curves.ptr()))
                return nullptr;
            const Py_ssize_t n = PyList_GET_SIZE(curves.ptr());
            if (n == 0)
                return nullptr; // its points raise: the Python path says so
            for (Py_ssize_t j = 0; j < n; ++j) {
                std::optional<CurveKey> key = curve_key(c, s, PyList_GET_ITEM(curves.ptr(), j));
                if (!key)
                    return nullptr;
                keys.insert(key->p1);
                if (j + 1 == n)
                    keys.insert(key->p2);
            }
        }
        index->boundary_points = std::move(keys);
        index->point_holders.read(boundaries);
    }
    return &*index->boundary_points;
}

// The points of the non-uniform loads by value while _non_uniform_loads is the dict read, of the
// size read, and every load read was the module's own holding plain pairs: each key gives the
// loads and positions that held it, which a search reads again before it answers yes. A point
// found in none of them is searched for in every load, as the scan does.
struct LoadIndex : ModuleState::Native {
    struct Held {
        nb::object name, load;
    };
    nb::object dict;
    Py_ssize_t count = -1;
    bool usable = false;
    std::vector<Held> loads;
    std::unordered_map<PointKey, std::vector<std::pair<size_t, Py_ssize_t>>, geometry::KeyHash> at;

    int traverse(visitproc visit, void* arg) override {
        Py_VISIT(dict.ptr());
        for (const Held& h : loads) {
            Py_VISIT(h.name.ptr());
            Py_VISIT(h.load.ptr());
        }
        return 0;
    }
};

// The held points of a load: an exact list or tuple of the module's own load, or null.
PyObject* load_points(const Call& c, nb::handle load) {
    if (!is_own(c, Own::NonUniformLoad, load))
        return nullptr;
    nb::object points = sites(c).load_points.get(load);
    return PyList_CheckExact(points.ptr()) || PyTuple_CheckExact(points.ptr()) ? points.ptr()
                                                                               : nullptr;
}

// Adds the load filed under `name`; false when one of its points is not a plain pair.
bool index_load(const Call& c, LoadIndex& index, nb::handle name, nb::handle load) {
    PyObject* points = load_points(c, load);
    if (!points || !PyUnicode_CheckExact(name.ptr()))
        return false;
    const size_t which = index.loads.size();
    index.loads.push_back({nb::borrow(name), nb::borrow(load)});
    for (Py_ssize_t i = 0; i < PySequence_Fast_GET_SIZE(points); ++i) {
        std::optional<PointKey> key = plain_pair(PySequence_Fast_GET_ITEM(points, i));
        if (!key)
            return false;
        index.at[*key].emplace_back(which, i);
    }
    return true;
}

// A dict or OrderedDict, whose items the dict functions read.
bool plain_mapping(nb::handle v) {
    return PyDict_CheckExact(v.ptr()) || PyODict_CheckExact(v.ptr());
}

LoadIndex* load_index(const Call& c, nb::handle self) {
    LoadIndex& index = c.state().native<LoadIndex>();
    nb::object dict = sites(c).non_uniform.get(self);
    if (!plain_mapping(dict))
        return nullptr;
    if (dict.ptr() == index.dict.ptr() && PyDict_GET_SIZE(dict.ptr()) == index.count)
        return index.usable ? &index : nullptr;
    index.dict = dict;
    index.loads.clear();
    index.at.clear();
    index.usable = true;
    Py_ssize_t pos = 0;
    PyObject *name, *load;
    while (index.usable && PyDict_Next(dict.ptr(), &pos, &name, &load))
        index.usable = index_load(c, index, name, load);
    index.count = PyDict_GET_SIZE(dict.ptr());
    return index.usable ? &index : nullptr;
}

// Whether a load filed now holds `key`, read from the loads the index gives for it.
bool load_holds(const Call& c, const LoadIndex& index, const PointKey& key) {
    auto found = index.at.find(key);
    if (found == index.at.end())
        return false;
    for (auto [which, i] : found->second) {
        const LoadIndex::Held& held = index.loads[which];
        PyObject* now = PyDict_GetItemWithError(index.dict.ptr(), held.name.ptr());
        if (!now && PyErr_Occurred())
            throw_pending();
        PyObject* points = now == held.load.ptr() ? load_points(c, held.load) : nullptr;
        if (points && i < PySequence_Fast_GET_SIZE(points))
            if (std::optional<PointKey> p = plain_pair(PySequence_Fast_GET_ITEM(points, i)))
                if (*p == key)
                    return true;
    }
    return false;
}

// Whether a load of `dict` holds `key`, when all are the module's own holding plain pairs.
std::optional<bool> held_by_a_load(const Call& c, nb::handle dict, const PointKey& key) {
    bool found = false;
    Py_ssize_t pos = 0;
    PyObject *name, *load;
    while (PyDict_Next(dict.ptr(), &pos, &name, &load)) {
        PyObject* points = load_points(c, load);
        if (!points)
            return std::nullopt;
        for (Py_ssize_t i = 0; i < PySequence_Fast_GET_SIZE(points); ++i) {
            std::optional<PointKey> p = plain_pair(PySequence_Fast_GET_ITEM(points, i));
            if (!p)
                return std::nullopt;
            found = found || *p == key;
        }
    }
    return found;
}

// Whether `key` is a snapping point, when every snapping point is a plain pair or an own point.
std::optional<bool> snaps(const Call& c, nb::handle self, const PointKey& key) {
    const PointSet* boundary = boundary_keys(c, self);
    if (!boundary)
        return std::nullopt;
    bool found = boundary->count(key) != 0;
    if (const LoadIndex* index = load_index(c, self)) {
        if (found || load_holds(c, *index, key))
            return true;
        // Not among the points indexed: every load read as it is now, while all are plain.
        if (std::optional<bool> now = held_by_a_load(c, index->dict, key))
            return now;
    }
    nb::object loads = call_method(sites(c).non_uniform.get(self), names::values);
    for (nb::object it = iterate(loads), load = next_item(it); load.is_valid();
         load = next_item(it)) {
        nb::object points = getattr(load, names::points);
        for (nb::object pi = iterate(points), p = next_item(pi); p.is_valid(); p = next_item(pi)) {
            std::optional<PointKey> other = plain_pair(p);
            if (!other)
                return std::nullopt;
            found = found || *other == key;
        }
    }
    return found;
}

// The snapping points as a set of the loads' point items and the boundaries' (x, y) pairs.
nb::object snapping_set(Model2DSites& s, nb::handle self) {
    nb::object out = checked(PySet_New(nullptr));
    nb::object loads = call_method(s.non_uniform.get(self), names::values);
    for (nb::object it = iterate(loads), load = next_item(it); load.is_valid();
         load = next_item(it)) {
        nb::object points = getattr(load, names::points);
        for (nb::object pi = iterate(points), p = next_item(pi); p.is_valid(); p = next_item(pi))
            checked_status(PySet_Add(out.ptr(), p.ptr()));
    }
    nb::object boundaries = s.boundaries.get(self);
    for (nb::object it = iterate(boundaries), b = next_item(it); b.is_valid(); b = next_item(it)) {
        nb::object points = getattr(b, names::points);
        for (nb::object pi = iterate(points), p = next_item(pi); p.is_valid(); p = next_item(pi))
            checked_status(PySet_Add(
                out.ptr(), nb::make_tuple(getattr(p, names::x), getattr(p, names::y)).ptr()));
    }
    return out;
}

nb::object create_non_uniform_load(Call& c) {
    nb::handle self = c.self(), name = c[1], points = c[2];
    Model2DSites& s = sites(c);
    const Py_ssize_t size = length(name);
    if (size > 25)
        refuse(c, "Name of non-uniform load can be max 25 characters long (is " +
                      std::to_string(size) + " for " + to_text(name) + ").");
    nb::object loads = s.non_uniform.get(self);
    if (contains(loads, name))
        refuse(c, "Non-uniform load with name '" + to_text(name) + "' already exists.");
    nb::object ends[2] = {item(points, 0), get_item(points, nb::int_(-1))};
    std::optional<bool> found[2];
    for (int i = 0; i < 2; ++i)
        if (std::optional<PointKey> key = plain_pair(ends[i]))
            found[i] = snaps(c, self, *key);
    nb::object set;
    const char* which[2] = {"First", "Last"};
    for (int i = 0; i < 2; ++i) {
        if (!found[i]) {
            if (!set.is_valid())
                set = snapping_set(s, self);
            const int in = PySet_Contains(set.ptr(), ends[i].ptr());
            if (in < 0)
                throw_pending();
            found[i] = in != 0;
        }
        if (!*found[i])
            refuse(c, std::string(which[i]) + " point of non-uniform load " + to_text(ends[i]) +
                          " is not in points or in points of non-uniform load.");
    }
    nb::object load =
        call(c.global(names::NonUniformLoad), {name, points, c[3], c[4], c[5], c[6], c[7]});
    LoadIndex& index = c.state().native<LoadIndex>();
    const bool in_step = index.usable && loads.ptr() == index.dict.ptr() && plain_mapping(loads) &&
                         PyDict_GET_SIZE(loads.ptr()) == index.count;
    checked_status(PyObject_SetItem(loads.ptr(), name.ptr(), load.ptr()));
    if (in_step) {
        index.usable = index_load(c, index, name, load);
        index.count = PyDict_GET_SIZE(loads.ptr());
    }
    return load;
}

// Limits, validation, document --------------------------------------------------------------

// The highest y among the points of one boundary of the first or last layer.
nb::object highest_y(Call& c, Py_ssize_t which, Name& boundary) {
    nb::object layers = sites(c).layers.get(c.self());
    PyObject* layer = PySequence_GetItem(layers.ptr(), which);
    if (!layer) {
        if (!PyErr_ExceptionMatches(PyExc_IndexError))
            throw_pending();
        PyErr_Clear();
        refuse(c, "Create at least 1 layer");
    }
    nb::object points = getattr(getattr(nb::steal(layer), boundary), names::points);
    nb::object best;
    for (nb::object it = iterate(points), p = next_item(it); p.is_valid(); p = next_item(it)) {
        nb::object y = getattr(p, names::y);
        if (!best.is_valid() || compare(y, best, Py_GT))
            best = y;
    }
    if (!best.is_valid())
        raise(PyExc_ValueError, "max() arg is an empty sequence");
    return best;
}

nb::object max_vertical_drains(Call& c) {
    return highest_y(c, -1, names::boundary_top);
}

nb::object min_vertical_drains(Call& c) {
    return highest_y(c, 0, names::boundary_bottom);
}

nb::object validate(Call& c) {
    nb::handle self = c.self();
    Model2DSites& s = sites(c);
    call(super_attr(c.global(names::Model2D), self, names::_validate));
    nb::object layers = s.layers.get(self);
    PyObject* last = PySequence_GetItem(layers.ptr(), -1);
    if (!last) {
        if (!PyErr_ExceptionMatches(PyExc_IndexError))
            throw_pending();
        PyErr_Clear();
        refuse(c, "Model should have at least 1 layer.");
    }
    nb::object top = getattr(nb::steal(last), names::pl_line_top);
    if (truth(rich_compare(top, nb::int_(99), Py_EQ)))
        refuse(c,
               "pl_line_top for top layer cannot have interpolation value (99): " + to_text(top));
    if (truth(rich_compare(s.phreatic.get(self), nb::int_(0), Py_EQ)))
        refuse(c, "No phreatic line is set for the model.");
    return nb::none();
}

nb::object serialize(Call& c) {
    nb::handle self = c.self();
    nb::object base = call(super_attr(c.global(names::Model2D), self, names::_serialize));
    nb::object out = checked(PyDict_New());
    checked_status(PyDict_Merge(out.ptr(), base.ptr(), 1));
    auto put = [&](Name& key, nb::handle v) {
        checked_status(PyDict_SetItem(out.ptr(), key.ptr(), v.ptr()));
    };
    put(names::model_type, nb::int_(1));
    put(names::points, call_method(self, names::_serialize_points));
    put(names::curves, call_method(self, names::_serialize_curves));
    put(names::boundaries, call_method(self, names::_serialize_boundaries));
    put(names::pl_lines, call_method(self, names::_serialize_pl_lines));
    put(names::layers, call_method(self, names::_serialize_layers));
    put(names::phreatic_line, sites(c).phreatic.get(self));
    return out;
}

// A new list of `items` (borrowed), as the document writes each point and curve.
nb::object list_of(std::initializer_list<nb::handle> items) {
    nb::object out = checked(PyList_New(Py_ssize_t(items.size())));
    Py_ssize_t i = 0;
    for (nb::handle item : items)
        PyList_SET_ITEM(out.ptr(), i++, item.inc_ref().ptr());
    return out;
}

nb::object serialize_points(Call& c) {
    nb::object points = sites(c).points.get(c.self());
    nb::object out = checked(PyList_New(0));
    nb::object zero = nb::int_(0);
    for (nb::object it = iterate(points), p = next_item(it); p.is_valid(); p = next_item(it))
        append(out, list_of({getattr(p, names::x), getattr(p, names::y), zero}));
    return out;
}

nb::object serialize_curves(Call& c) {
    Model2DSites& s = sites(c);
    auto key_of = [&](nb::handle p) { return point_key(c, s, p); };
    nb::object points = exact_list(s.points.get(c.self()));
    nb::object curves = getattr(c.self(), names::_curves);
    auto positions = positions_of<PointKey>(points, key_of);
    nb::object out = checked(PyList_New(0));
    for (nb::object it = iterate(curves), curve = next_item(it); curve.is_valid();
         curve = next_item(it)) {
        nb::object a = first_equal(positions, points, getattr(curve, names::p1), key_of);
        nb::object b = first_equal(positions, points, getattr(curve, names::p2), key_of);
        append(out, list_of({a, b}));
    }
    return out;
}

// For each curve list of `site`, the 1-based positions in _curves of its curves.
nb::object curve_positions(Call& c, AttributeSite Model2DSites::* site) {
    Model2DSites& s = sites(c);
    auto key_of = [&](nb::handle curve) { return curve_key(c, s, curve); };
    nb::object curves = exact_list(getattr(c.self(), names::_curves));
    nb::object lists = (s.*site).get(c.self());
    // No list: nothing to look up.
    auto positions = PyList_CheckExact(lists.ptr()) && PyList_GET_SIZE(lists.ptr()) == 0
                         ? Positions<CurveKey>{}
                         : positions_of<CurveKey>(curves, key_of);
    nb::object out = checked(PyList_New(0));
    for (nb::object it = iterate(lists), l = next_item(it); l.is_valid(); l = next_item(it)) {
        nb::object row = checked(PyList_New(0));
        nb::object own = getattr(l, names::curves);
        for (nb::object ci = iterate(own), curve = next_item(ci); curve.is_valid();
             curve = next_item(ci))
            append(row, first_equal(positions, curves, curve, key_of));
        append(out, row);
    }
    return out;
}

nb::object serialize_boundaries(Call& c) {
    return curve_positions(c, &Model2DSites::boundaries);
}

nb::object serialize_pl_lines(Call& c) {
    return curve_positions(c, &Model2DSites::pl_lines);
}

// The first position in `list` of a curve list equal to `value` (list.index), found by value
// while every item of the list and the value are the module's own curve lists of keyed curves.
struct HolderPositions {
    nb::handle list;
    Positions<CurveKeys> positions;
};

HolderPositions holder_positions(const Call& c, Model2DSites& s, nb::handle list) {
    auto key_of = [&](nb::handle holder) { return holder_key(c, s, holder); };
    if (PyList_CheckExact(list.ptr()))
        return {list, positions_of<CurveKeys>(list, key_of)};
    HolderPositions out{list, {}};
    out.positions.usable = false;
    return out;
}

Py_ssize_t holder_index(const Call& c, Model2DSites& s, const HolderPositions& at,
                        nb::handle value) {
    if (at.positions.usable)
        if (std::optional<CurveKeys> key = holder_key(c, s, value))
            if (std::optional<size_t> i = at.positions.index.find(*key))
                return static_cast<Py_ssize_t>(*i);
    return list_index(at.list, value);
}

nb::object serialize_layers(Call& c) {
    nb::handle self = c.self();
    Model2DSites& s = sites(c);
    nb::object boundaries = s.boundaries.get(self), lines = s.pl_lines.get(self);
    const HolderPositions boundary_at = holder_positions(c, s, boundaries);
    std::optional<HolderPositions> line_at; // made when a layer first refers to a pl-line
    nb::object pl_class = c.global(names::PlLine);
    auto line_ref = [&](nb::handle v) -> nb::object {
        if (is_instance(v, pl_class)) {
            if (!line_at)
                line_at = holder_positions(c, s, lines);
            return nb::int_(holder_index(c, s, *line_at, v) + 1);
        }
        return nb::borrow(v);
    };
    nb::object out = checked(PyList_New(0));
    nb::object layers = s.layers.get(self);
    for (nb::object it = iterate(layers), layer = next_item(it); layer.is_valid();
         layer = next_item(it)) {
        nb::object values[5] = {
            getattr(layer, names::material),
            nb::int_(holder_index(c, s, boundary_at, getattr(layer, names::boundary_top))),
            nb::int_(holder_index(c, s, boundary_at, getattr(layer, names::boundary_bottom))),
            line_ref(getattr(layer, names::pl_line_top)),
            line_ref(getattr(layer, names::pl_line_bottom))};
        nb::object entry = checked(PyDict_New());
        for (size_t i = 0; i < 5; ++i)
            checked_status(PyDict_SetItem(entry.ptr(), names::serialize_layers_keys[i].ptr(),
                                          values[i].ptr()));
        append(out, entry);
    }
    return out;
}

// The construction: the base, the registries, then the bottom boundary from its pairs.
nb::object bottom_boundary(Call& c) {
    nb::handle self = c.self();
    nb::object points = checked(PyList_New(0));
    nb::object make = getattr(self, names::create_point);
    for (nb::object it = iterate(c[3]), pair = next_item(it); pair.is_valid();
         pair = next_item(it)) {
        nb::object xy[2];
        unpack(pair, xy, 2);
        append(points, call(make, {xy[0], xy[1]}));
    }
    call_method(self, names::_create_boundary, {points});
    return nb::none();
}

constexpr Constructor model_2d_init{
    .params = {self_(), arg("calculation_model", Ann::expr("CalculationModel")),
               arg("consolidation_model", Ann::expr("ConsolidationModel")),
               arg("boundary_bottom", Ann::expr("List[Tuple[float, float]]")),
               arg("create_default_materials", Ann::bool_()).def(true),
               kwonly("natural_strain", Ann::bool_()).def(false),
               kwonly("limits", Ann::expr("Tuple[float, float]")).def_expr("(0.0, 100.0)"),
               kwonly("water_unit_weight", Ann::float_()).def(9.81),
               kwonly("verticals_discretization", Ann::int_()).def(100),
               kwonly("verticals_z_coordinate", Ann::float_()).def(0.0),
               kwonly("maintain_profile", Ann::bool_()).def(false),
               kwonly("profile_time", Ann::int_()).def(0),
               kwonly("profile_unit_weight_above_phreatic_level", Ann::float_()).def(10.0),
               kwonly("profile_unit_weight_below_phreatic_level", Ann::float_()).def(10.0),
               kwonly("end_of_settlement_calculation", Ann::int_()).def(10000),
               kwonly("stress_distribution_loads", Ann::bool_()).def(false),
               kwonly("vertical_drain", Ann::expr("VerticalDrain")).def_none()},
    .steps = {{.kind = Step::Kind::Base,
               .base_arguments =
                   {{nullptr, value_of("calculation_model")},
                    {nullptr, value_of("consolidation_model")},
                    {nullptr, value_of("create_default_materials")},
                    {"natural_strain", value_of("natural_strain")},
                    {"limits", value_of("limits")},
                    {"water_unit_weight", value_of("water_unit_weight")},
                    {"verticals_discretization", value_of("verticals_discretization")},
                    {"verticals_z_coordinate", value_of("verticals_z_coordinate")},
                    {"maintain_profile", value_of("maintain_profile")},
                    {"profile_time", value_of("profile_time")},
                    {"profile_unit_weight_above_phreatic_level",
                     value_of("profile_unit_weight_above_phreatic_level")},
                    {"profile_unit_weight_below_phreatic_level",
                     value_of("profile_unit_weight_below_phreatic_level")},
                    {"end_of_settlement_calculation", value_of("end_of_settlement_calculation")},
                    {"stress_distribution_loads", value_of("stress_distribution_loads")},
                    {"vertical_drain", value_of("vertical_drain")}}},
              store("_points", new_list()),
              store("_pl_lines", new_list()),
              store("_phreatic_line", constant("0")),
              store("_boundaries", new_list()),
              store("_layers", new_list()),
              hook(bottom_boundary)},
    .doc = "\n        :param calculation_model: Calculation model.\n"
           "        :param consolidation_model: Consolidation model.\n"
           "        :param boundary_bottom: Points of the bottom boundary as (x, y) [m], left to "
           "right.\n"
           "        :param create_default_materials: True to start with the default materials.\n"
           "        :param natural_strain: True for natural strain, False for linear strain.\n"
           "        :param limits: Left and right limit of the geometry [m].\n"
           "        :param water_unit_weight: Unit weight of water [kN/m3].\n"
           "        :param verticals_discretization: Discretization of the verticals (5 - 500).\n"
           "        :param verticals_z_coordinate: z-coordinate of the verticals.\n"
           "        :param maintain_profile: Maintain profile.\n"
           "        :param profile_time: Time of the profile [days].\n"
           "        :param profile_unit_weight_above_phreatic_level: Unit weight of the profile "
           "above the phreatic level [kN/m3].\n"
           "        :param profile_unit_weight_below_phreatic_level: Unit weight of the profile "
           "below the phreatic level [kN/m3].\n"
           "        :param end_of_settlement_calculation: End of the settlement calculation "
           "[days].\n"
           "        :param stress_distribution_loads: True for 'Simulate', False for 'None'.\n"
           "        :param vertical_drain: Vertical drain options; None for no vertical drains.\n"
           "        ",
};

#define METHOD(name_, impl_, ret_, doc_, ...)                                                      \
    {.kind = Member::Kind::Method,                                                                 \
     .name = name_,                                                                                \
     .impl = impl_,                                                                                \
     .params = {__VA_ARGS__},                                                                      \
     .ret = ret_,                                                                                  \
     .doc = doc_}

constexpr RecordTable model_2d{
    .name = "Model2D",
    .bases = {"_Model"},
    .doc = "\n    Model for a 2D Sedrona analysis.\n\n"
           "    Example::\n\n"
           "        drain = VerticalDrain(DrainType.SAND_WALL, 10, 90, -8, 1, 0.1, "
           "position_drain=-1, start_of_drainage=0, phreatic_level_in_drain=0)\n"
           "        model = Model2D(CalculationModel.NEN_KOPPEJAN, ConsolidationModel.TERZAGHI,\n"
           "                        [(0, -10), (100, -10)], vertical_drain=drain)\n"
           "        left, right = model.create_point(0, -2), model.create_point(100, -2)\n"
           "        phreatic = model.create_pl_line([left, right], is_phreatic=True)\n"
           "        low = model.create_pl_line([model.create_point(0, -4), "
           "model.create_point(100, -4)])\n"
           "        for level in (-6, -3, 0):\n"
           "            top = [model.create_point(0, level), model.create_point(100, level)]\n"
           "            model.create_layer(top, 'Sand', phreatic, low)\n"
           "        for x in (25, 50, 75):\n"
           "            model.create_vertical(x)\n"
           "        model.create_non_uniform_load('dike', [(0, 0), (50, 3), (100, 0)])\n"
           "        model.set_calculation_times(10, 100, 1000)\n"
           "        input_file = model.generate_input_file()\n    ",
    .init = &model_2d_init,
    .members =
        {hook_property("_curves", curves_view, Ann::expr("List[_Curve]"),
                       " The unique curves of the boundaries and pl-lines. "),
         creation("create_point", create_point),
         METHOD("create_pl_line", create_pl_line, Ann::expr("_PlLine"),
                "\n        A piezometric level line.\n\n"
                "        :param points: Points of the pl-line, left to right.\n"
                "        :param is_phreatic: True to make it the phreatic line.\n        ",
                self_(), arg("points", Ann::expr("List[_Point]")),
                arg("is_phreatic", Ann::bool_()).def(false)),
         METHOD("create_layer", create_layer, Ann::expr("_Layer"),
                "\n        A layer, created from bottom to top.\n\n"
                "        :param boundary_top: Points of the top boundary, left to right.\n"
                "        :param material: Name of an existing material.\n"
                "        :param pl_line_top: A pl-line, 0 for no pressure or 99 for "
                "interpolation.\n"
                "        :param pl_line_bottom: A pl-line, 0 for no pressure or 99 for "
                "interpolation.\n        ",
                self_(), arg("boundary_top", Ann::expr("List[_Point]")),
                arg("material", Ann::str()), arg("pl_line_top", Ann::expr("Union[_PlLine, int]")),
                arg("pl_line_bottom", Ann::expr("Union[_PlLine, int]"))),
         METHOD("create_vertical", create_vertical, Ann::expr("_Vertical"),
                "\n        A vertical.\n\n"
                "        :param x: x-coordinate [m].\n        ",
                self_(), arg("x", Ann::float_())),
         METHOD(
             "create_non_uniform_load", create_non_uniform_load, Ann::expr("_NonUniformLoad"),
             "\n        A non-uniform load of soil self weight.\n\n"
             "        :param name: Name of the load (max. 25 characters).\n"
             "        :param points: (x, y) points [m], left to right; the first and the "
             "last on a boundary point or a point of another non-uniform load.\n"
             "        :param time: Day the load is laid down [days]; -1 for an initial "
             "load.\n"
             "        :param end_time: Day a temporary load is removed [days].\n"
             "        :param gamma_dry: Total unit weight above the phreatic level [kN/m3].\n"
             "        :param gamma_wet: Total unit weight below the phreatic level [kN/m3].\n"
             "        :param temporary: True for a temporary load.\n        ",
             self_(), arg("name", Ann::str()),
             arg("points", Ann::expr("List[Tuple[float, float]]")), arg("time", Ann::int_()).def(0),
             arg("end_time", Ann::int_()).def(0), arg("gamma_dry", Ann::float_()).def(10.0),
             arg("gamma_wet", Ann::float_()).def(10.0), arg("temporary", Ann::bool_()).def(false)),
         METHOD("_create_curves", create_curves, Ann::expr("List[_Curve]"), nullptr, self_(),
                arg("points", Ann::expr("List[_Point]"))),
         METHOD("_create_curve", create_curve, Ann::expr("_Curve"), nullptr, self_(),
                arg("p1", Ann::expr("_Point")), arg("p2", Ann::expr("_Point"))),
         METHOD("_create_boundary", create_boundary, Ann::expr("_Boundary"), nullptr, self_(),
                arg("points", Ann::expr("List[_Point]"))),
         METHOD("_validate", validate, Ann::returns_none(), nullptr, self_()),
         METHOD("_serialize", serialize, Ann::expr("Dict[str, Any]"), nullptr, self_()),
         METHOD("_serialize_points", serialize_points,
                Ann::expr("List[Tuple[float, float, float]]"), nullptr, self_()),
         METHOD("_serialize_curves", serialize_curves, Ann::expr("List[Tuple[int, int]]"), nullptr,
                self_()),
         METHOD("_serialize_boundaries", serialize_boundaries, Ann::expr("List[List[int]]"),
                nullptr, self_()),
         METHOD("_serialize_pl_lines", serialize_pl_lines, Ann::expr("List[List[int]]"), nullptr,
                self_()),
         METHOD("_serialize_layers", serialize_layers, Ann::expr("List[Dict[str, Any]]"), nullptr,
                self_()),
         hook_property("_min_vertical_drains", min_vertical_drains, Ann::float_()),
         hook_property("_max_vertical_drains", max_vertical_drains, Ann::float_())},
};

#undef METHOD

} // namespace

void bind_model_2d(Module& m) {
    keep_own(m, Own::Model2D, make_record(m, model_2d));
}

} // namespace tarnel::sedrona
