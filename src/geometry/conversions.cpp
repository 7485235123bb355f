// The coordinate conversions: Cartesian, cylindrical and spherical triples as module functions,
// and RDWGSConverter between the RD grid and WGS84.
//
// Each conversion reads plain numbers (floats, small integers, a float64 array) into doubles and
// runs the kernel; any other input, and any input for which the interpreter would warn or raise
// in the arithmetic, goes through the Python objects step by step.
#include "geometry.h"

#include "arrays.h"
#include "coordinates.h"

namespace tarnel::geometry {

namespace {

// Integers whose squares and sums of two squares stay exact in a double.
constexpr long long square_limit = 1LL << 26;
// Integers that convert to a double exactly, and whose differences with one another stay exact.
constexpr long long exact_limit = 1LL << 52;

// The first `n` numbers of a tuple or list that has exactly `n` items (at least `n` when
// `longer`).
bool read_sequence(nb::handle obj, double* out, Py_ssize_t n, bool longer, long long limit) {
    // On failure out may be partly filled, so a caller may use it only after a true result.
    PyObject* o = obj.ptr();
    // Only the exact types qualify: a subclass may override indexing or iteration, which reading
    // the item storage directly would bypass.
    if (!PyTuple_CheckExact(o) && !PyList_CheckExact(o))
        return false;
    const Py_ssize_t count = PySequence_Fast_GET_SIZE(o);
    // With n = 2, three items pass only when longer is set, and the third is never looked at. One
    // item fails either way.
    if (count < n || (count > n && !longer))
        return false;
    PyObject** items = PySequence_Fast_ITEMS(o);
    for (Py_ssize_t i = 0; i < n; ++i)
        if (!exact_double(items[i], out[i], limit))
            return false;
    return true;
}

// A coordinate triple as numbers: a tuple or list, or a float64 array.
bool read_triple(nb::handle obj, double out[3], bool longer, long long limit) {
    // The limit bounds integers in a tuple or list; the array reader takes none. Pass longer only
    // where the Python route also ignores extra items, or the two routes would accept different
    // input.
    return read_sequence(obj, out, 3, longer, limit) || arrays::read_vector(obj, out, 3, longer);
}

using Kernel = bool (*)(const double*, double*);

// The kernel's triple as a new float array, or an invalid handle when the Python route must run.
nb::object fast_triple(nb::handle obj, Kernel kernel, bool longer, long long limit) {
    // The && matters: the kernel must not see in unless all three numbers were read, since in
    // starts uninitialised. A kernel returning false discards out.
    double in[3], out[3];
    if (read_triple(obj, in, longer, limit) && kernel(in, out))
        return arrays::vector(out, 3);
    // Callers test this handle for being empty, which is not the truth value of the array it
    // holds.
    return {};
}

// The function is fetched from whatever the module name math holds at the time of the call, so a
// replacement made at run time takes effect in the Python route.
nb::object math_function(Call& c, Name& name) {
    return getattr(c.global(names::math), name);
}

// Uses Python's power operator rather than a product. Integers stay integers of unlimited size,
// and a float too large to square, such as 1e200, raises OverflowError where a multiplication
// would give infinity.
nb::object squared(nb::handle value) {
    nb::object two = nb::int_(2);
    return checked(PyNumber_Power(value.ptr(), two.ptr(), Py_None));
}

// np.array([a, b, c], dtype=float)
nb::object float_array(Call& c, nb::handle a, nb::handle b, nb::handle third) {
    nb::object array = getattr(c.global(names::np), names::array);
    nb::object items = checked(PyList_New(3));
    // PyList_SET_ITEM takes over a reference, so each borrowed handle first becomes an owned one
    // that is then released into the list. Without that the list would later drop references it
    // never had.
    PyList_SET_ITEM(items.ptr(), 0, nb::borrow(a).release().ptr());
    PyList_SET_ITEM(items.ptr(), 1, nb::borrow(b).release().ptr());
    PyList_SET_ITEM(items.ptr(), 2, nb::borrow(third).release().ptr());
    return call_kw(array, {items}, {{names::dtype, c.global(names::float_name)}});
}

// rho is the root of x² + y², phi is atan2(y, x), and z passes through. For (3, 4, 5) that gives
// rho = 5, phi ≈ 0.9273 and z = 5.
nb::object cartesian_to_cylindrical(Call& c) {
    auto [coordinates] = c.args<1>();
    // The smaller limit is needed because coordinates get squared: two integers of size 2^26 have
    // squares of 2^52 each, and their sum 2^53 is still exact in a double.
    if (nb::object fast =
            fast_triple(coordinates, coordinates::cartesian_to_cylindrical, false, square_limit))
        return fast;
    nb::object xyz[3];
    unpack(coordinates, xyz, 3);
    nb::object sqrt = math_function(c, names::sqrt_name);
    // Held in a local so that x is squared before y. C++ does not fix the order in which function
    // arguments are evaluated, and with unusual objects the order decides which error is raised
    // first.
    nb::object x_squared = squared(xyz[0]);
    nb::object rho = call(sqrt, {add(x_squared, squared(xyz[1]))});
    nb::object phi = call(math_function(c, names::atan2_name), {xyz[1], xyz[0]});
    return float_array(c, rho, phi, xyz[2]);
}

// x is rho * cos(phi) and y is rho * sin(phi), with z unchanged. For (2, pi/2, 7) the result is
// about (0, 2, 7).
nb::object cylindrical_to_cartesian(Call& c) {
    auto [coordinates] = c.args<1>();
    if (nb::object fast =
            fast_triple(coordinates, coordinates::cylindrical_to_cartesian, false, exact_limit))
        return fast;
    nb::object rpz[3];
    unpack(coordinates, rpz, 3);
    nb::object x = multiply(rpz[0], call(math_function(c, names::cos_name), {rpz[1]}));
    nb::object y = multiply(rpz[0], call(math_function(c, names::sin_name), {rpz[1]}));
    return float_array(c, x, y, rpz[2]);
}

// r is the length, theta = acos(z / r) the angle from the z-axis, and phi = atan2(y, x) the angle
// in the x-y plane. For (0, 3, 4): r = 5, theta = acos(0.8) ≈ 0.6435, phi = pi/2.
nb::object cartesian_to_spherical(Call& c) {
    auto [p] = c.args<1>();
    // Longer input is allowed here, unlike in the other three triple conversions, because the
    // Python route below indexes items 0 to 2 and does not unpack the whole sequence.
    if (nb::object fast = fast_triple(p, coordinates::cartesian_to_spherical, true, square_limit))
        return fast;
    nb::object sqrt = math_function(c, names::sqrt_name);
    nb::object sum = squared(item(p, 0));
    sum = add(sum, squared(item(p, 1)));
    sum = add(sum, squared(item(p, 2)));
    nb::object r = call(sqrt, {sum});
    nb::object acos = math_function(c, names::acos_name);
    // At the origin r is 0, so with plain Python numbers this division raises ZeroDivisionError.
    nb::object theta = call(acos, {true_divide(item(p, 2), r)});
    nb::object atan2 = math_function(c, names::atan2_name);
    nb::object y = item(p, 1);
    nb::object phi = call(atan2, {y, item(p, 0)});
    return float_array(c, r, theta, phi);
}

// x = r sin(theta) cos(phi), y = r sin(theta) sin(phi), z = r cos(theta). The triple (5, 0.6435,
// pi/2) leads back to about (0, 3, 4).
nb::object spherical_to_cartesian(Call& c) {
    auto [coordinates] = c.args<1>();
    if (nb::object fast =
            fast_triple(coordinates, coordinates::spherical_to_cartesian, false, exact_limit))
        return fast;
    nb::object rtp[3];
    unpack(coordinates, rtp, 3);
    nb::object xy[2];
    Name* const azimuth_functions[2] = {&names::cos_name, &names::sin_name};
    // The first pass uses the cosine of phi for x, the second the sine for y. The product is
    // grouped as (r * sin(theta)) * f(phi); regrouping it could change the last bits of the
    // result.
    for (int i = 0; i < 2; ++i) {
        nb::object radial = multiply(rtp[0], call(math_function(c, names::sin_name), {rtp[1]}));
        xy[i] = multiply(radial, call(math_function(c, *azimuth_functions[i]), {rtp[2]}));
    }
    nb::object z = multiply(rtp[0], call(math_function(c, names::cos_name), {rtp[1]}));
    return float_array(c, xy[0], xy[1], z);
}

// One direction of RDWGSConverter: its domain, offsets and series.
struct Direction {
    // Both limits belong to the domain: only a value strictly below lower or above upper causes
    // the warning. Leaving the domain does not stop the conversion.
    struct Bounds {
        double lower, upper;
        // The bound as the interpreter-level text has it: an integer or a float literal.
        bool integral;
        const char* warning;
    } bounds[2];
    // The scale of the offsets from the reference point.
    double scale;
    // The class attributes of the reference coordinates, in the order of the input.
    Name* origin[2];
    // The attributes added to the two sums: after the division into degrees, or as they are.
    Name* result_base[2];
    // When set, the sum counts in units of 1/3600 degree: a sum of 1800 adds 0.5 to the base
    // attribute.
    bool to_degrees;
    // One series for each output value. A term contributes coefficient * d0^p * d1^q, where d0 and
    // d1 are the scaled offsets of the two inputs.
    std::span<const coordinates::Term> series[2];
    // The same conversion in doubles. It gets the reference point as an argument because the class
    // attributes can change at run time, and returns false when the Python route must take over.
    bool (*kernel)(const double*, const coordinates::Reference&, double*);
};

// Takes (x, y) and yields (latitude, longitude). With X0 = 155000, an x of 255000 gives the offset
// 1e-5 * 100000 = 1.
const Direction rd_to_wgs{
    .bounds = {{-7000, 300000, true,
                "The given x-coordinate lies outside of the RD coordinate system bounds."},
               {289000, 629000, true,
                "The given y-coordinate lies outside of the RD coordinate system bounds."}},
    .scale = 1e-5,
    .origin = {&names::x0, &names::y0},
    .result_base = {&names::phi0, &names::lam0},
    .to_degrees = true,
    .series = {coordinates::latitude_series, coordinates::longitude_series},
    .kernel = coordinates::rd_to_wgs,
};

// Takes (latitude, longitude) and yields (x, y), so the origin and result attributes swap roles. A
// latitude one degree above phi0 gives the offset 0.36.
const Direction wgs_to_rd{
    .bounds = {{50.56846369435836, 53.627020058901856, false,
                "The given latitude lies outside of the RD coordinate system bounds."},
               {3.100559333335453, 7.578928993560541, false,
                "The given longitude lies outside of the RD coordinate system bounds."}},
    .scale = 0.36,
    .origin = {&names::phi0, &names::lam0},
    .result_base = {&names::x0, &names::y0},
    .to_degrees = false,
    .series = {coordinates::x_series, coordinates::y_series},
    .kernel = coordinates::wgs_to_rd,
};

// Goes through warnings.warn, so the user's filters apply: one set to "error" turns the message
// into an exception.
void warn_outside(Call& c, const char* message) {
    call_method(c.global(names::warnings_name), names::warn, {make_str(message)});
}

// The cast loses nothing, as the bounds marked integral are whole numbers. Comparisons on the
// Python route then see -7000, not -7000.0.
nb::object bound_object(double value, bool integral) {
    return integral ? nb::object(nb::int_(static_cast<long long>(value))) : make_float(value);
}

nb::object pair(nb::handle first, nb::handle second) {
    nb::object list = checked(PyList_New(2));
    PyList_SET_ITEM(list.ptr(), 0, nb::borrow(first).release().ptr());
    PyList_SET_ITEM(list.ptr(), 1, nb::borrow(second).release().ptr());
    return list;
}

// The reference point as numbers, read through the converter the module name binds now; false
// when a name or attribute is missing (the Python route then fails where the formulas do).
bool read_reference(Call& c, coordinates::Reference& ref) {
    // A missing name is reported by an invalid handle instead of an exception, which leaves the
    // error to the Python route.
    nb::handle converter = c.find_global(names::converter_name);
    if (!converter.is_valid())
        return false;
    // fields and attributes are parallel lists: entry i of one is filled from entry i of the
    // other, so they must be reordered together.
    double* const fields[4] = {&ref.x0, &ref.y0, &ref.phi0, &ref.lam0};
    Name* const attributes[4] = {&names::x0, &names::y0, &names::phi0, &names::lam0};
    for (int i = 0; i < 4; ++i) {
        nb::object value = find_attr(converter, *attributes[i]);
        if (!value.is_valid() || !exact_double(value.ptr(), *fields[i], exact_limit))
            return false;
    }
    return true;
}

// Tries the kernel first and otherwise repeats the calculation on Python objects: check the
// domain, scale the offsets, sum both series, add the base attributes. Either way the result is a
// new list of two.
nb::object convert(Call& c, const Direction& direction) {
    auto [coords] = c.args<1>();
    double in[2], out[2];
    coordinates::Reference ref;
    // All three steps must succeed before any warning goes out. Warning earlier and then falling
    // back would report the same coordinate twice. Items beyond the second are ignored, as on the
    // Python route.
    if (read_sequence(coords, in, 2, true, exact_limit) && read_reference(c, ref) &&
        direction.kernel(in, ref, out)) {
        for (int i = 0; i < 2; ++i) {
            const Direction::Bounds& b = direction.bounds[i];
            if (in[i] < b.lower || in[i] > b.upper)
                warn_outside(c, b.warning);
        }
        return pair(make_float(out[0]), make_float(out[1]));
    }
    for (int i = 0; i < 2; ++i) {
        const Direction::Bounds& b = direction.bounds[i];
        // The || stops after a hit on the lower bound, so a coordinate causes at most one warning.
        // NaN compares false both times and causes none.
        if (compare(item(coords, i), bound_object(b.lower, b.integral), Py_LT) ||
            compare(item(coords, i), bound_object(b.upper, b.integral), Py_GT))
            warn_outside(c, b.warning);
    }
    nb::object scale = make_float(direction.scale);
    nb::object offsets[2];
    for (int i = 0; i < 2; ++i) {
        // Fetched on its own line so that the item is read before the converter's attribute,
        // whatever order the compiler picks for arguments.
        nb::object value = item(coords, i);
        offsets[i] = multiply(
            scale, subtract(value, getattr(c.global(names::converter_name), *direction.origin[i])));
    }
    nb::object results[2];
    for (int i = 0; i < 2; ++i) {
        nb::object total = make_float(0.0);
        // Terms are added in table order, starting from 0.0. Reordering a table can change the
        // last bits of the sum, since floating-point addition is not associative.
        for (const coordinates::Term& term : direction.series[i]) {
            // A power of 0 gives 1 even for a zero offset, so a term with p = 0 does not depend on
            // the first input. As an illustration, coefficient 3 with p = 1, q = 2 and offsets 1
            // and 2 adds 3 * 1 * 4 = 12.
            nb::object p = nb::int_(term.p), q = nb::int_(term.q);
            nb::object scaled =
                multiply(make_float(term.coefficient),
                         checked(PyNumber_Power(offsets[0].ptr(), p.ptr(), Py_None)));
            total =
                add(total,
                    multiply(scaled, checked(PyNumber_Power(offsets[1].ptr(), q.ptr(), Py_None))));
        }
        nb::object base = getattr(c.global(names::converter_name), *direction.result_base[i]);
        // A total of 1800 with phi0 = 52.1551744 gives 52.6551744 degrees; in the other direction
        // the total is added to X0 or Y0 undivided.
        results[i] = direction.to_degrees ? add(base, true_divide(total, make_float(3600.0)))
                                          : add(total, base);
    }
    return pair(results[0], results[1]);
}

nb::object from_rd_to_wgs(Call& c) {
    return convert(c, rd_to_wgs);
}

nb::object from_wgs_to_rd(Call& c) {
    return convert(c, wgs_to_rd);
}

} // namespace

void bind_rd_wgs_converter(Module& m) {
    ClassBuilder cls(m, "RDWGSConverter", {},
                     "Translates latitude and longitude between WGS and RD.\n\n"
                     "RD is a Cartesian system in metres that civil engineering uses for locations "
                     "in the Netherlands. Its origin lies in France, so that over the whole of the "
                     "Netherlands both x and y are positive and y is always larger than x. RD is "
                     "valid for x from -7000 to 300000 and y from 289000 to 629000.");
    const Ann pair_ann = Ann::expr("Tuple[float, float]");
    // These attributes are live inputs, not just documentation: both routes read them by these
    // names on every call, so assigning a new value shifts later conversions.
    cls.attr("X0", nb::int_(155000))
        .attr("Y0", nb::int_(463000))
        .attr("phi0", nb::float_(52.1551744))
        .attr("lam0", nb::float_(5.38720621))
        .static_method({"from_rd_to_wgs",
                        from_rd_to_wgs,
                        {posonly("coords", pair_ann)},
                        Ann::expr("List[float]"),
                        "Converts RD coordinates (x, y) to WGS coordinates [latitude, "
                        "longitude]."})
        .static_method({"from_wgs_to_rd",
                        from_wgs_to_rd,
                        {posonly("coords", pair_ann)},
                        Ann::expr("List[float]"),
                        "Converts WGS coordinates (latitude, longitude) to RD coordinates "
                        "[x, y]."});
    // The class gets no Own slot; the conversions find it through its module name instead, so
    // rebinding that name redirects where the reference point is read.
    cls.finish_and_bind();
}

void bind_coordinate_conversions(Module& m) {
    const Ann triple = Ann::expr("Tuple[float, float, float]");
    const Ann array = Ann::expr("np.ndarray");
    // The two spherical functions are kept in Own slots as well, so that code elsewhere can tell
    // whether the module name still holds the function bound here.
    function(m,
             {"spherical_to_cartesian",
              spherical_to_cartesian,
              {posonly("spherical_coordinates", triple)},
              array,
              "Spherical coordinates (r, theta, phi) in the ISO (physics) convention to "
              "Cartesian coordinates (x, y, z)."},
             Own::spherical_to_cartesian);
    function(m,
             {"cartesian_to_spherical",
              cartesian_to_spherical,
              {posonly("cartesian_coordinates", triple)},
              array,
              "Cartesian coordinates (x, y, z) to spherical coordinates (r, theta, phi) in "
              "the ISO (physics) convention."},
             Own::cartesian_to_spherical);
    // The cylindrical pair has no entry in Own and is therefore bound directly through the module.
    m.function({"cylindrical_to_cartesian",
                cylindrical_to_cartesian,
                {posonly("cylindrical_coordinates", triple)},
                array,
                "Cylindrical coordinates (rho, phi, z) in the ISO convention, with the "
                "Cartesian x-y plane as reference plane and the z-axis as cylinder axis, to "
                "Cartesian coordinates (x, y, z)."});
    m.function({"cartesian_to_cylindrical",
                cartesian_to_cylindrical,
                {posonly("cartesian_coordinates", triple)},
                array,
                "Cartesian coordinates (x, y, z) to cylindrical coordinates (rho, phi, z), "
                "phi between -pi and +pi."});
}

} // namespace tarnel::geometry
