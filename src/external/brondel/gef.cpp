// The test record of a parsed GEF file: its measurement rows in metres, its ground level and the
// metadata it carries.
#include "brondel.h"

namespace tarnel::brondel {

namespace {

// gef.<name>, None when the attribute is missing.
nb::object optional(nb::handle gef, Name& name) {
    // A missing attribute comes back as an invalid object. Turning it into None lets callers test
    // for absence and for falsehood with one call of truth.
    nb::object v = find_attr(gef, name);
    return v.is_valid() ? v : nb::none();
}

// The rows [L, qc(, fs)(, filler, Rf * 100)] of the pairs of elevation and qc, a row holding a
// None dropped.
nb::object measurement_rows(nb::handle gef) {
    // Both columns are decided once for the whole file, so the rows share one width. An attribute
    // that is missing, None or empty leaves its column out.
    nb::object fs = find_attr(gef, names::fs);
    nb::object rf = find_attr(gef, names::Rf);
    const bool with_fs = fs.is_valid() && truth(fs);
    const bool with_rf = rf.is_valid() && truth(rf);
    nb::object levels = iterate(getattr(gef, names::elevation));
    nb::object resistances = iterate(getattr(gef, names::qc));
    nb::object thousand = nb::int_(1000), hundred = nb::int_(100);
    // One float object shared by the rows, standing before the ratio. With both optional columns
    // the width is 2 + 1 + 2 = 5; with the ratio alone it is 4.
    nb::object filler = make_float(987000000.0);
    const Py_ssize_t width = 2 + (with_fs ? 1 : 0) + (with_rf ? 2 : 0);
    nb::object rows = checked(PyList_New(0));
    // The index counts dropped pairs too, which keeps fs[i] and Rf[i] in line with the i-th
    // elevation and qc.
    for (Py_ssize_t i = 0;; ++i) {
        nb::object level = next_item(levels);
        if (!level.is_valid())
            break;
        // The walk ends with the shorter of the two sequences; what the longer one has left is
        // ignored.
        nb::object resistance = next_item(resistances);
        if (!resistance.is_valid())
            break;
        nb::object values[5];
        Py_ssize_t n = 0;
        values[n++] = checked(PyNumber_TrueDivide(level.ptr(), thousand.ptr()));
        values[n++] = std::move(resistance);
        if (with_fs)
            values[n++] = item(fs, i);
        if (with_rf) {
            values[n++] = filler;
            // A None ratio is passed on unmultiplied, since None * 100 would raise; the test below
            // then drops the row. A ratio of 0.012 becomes 1.2.
            nb::object ratio = item(rf, i);
            values[n++] =
                ratio.is_none() ? ratio : checked(PyNumber_Multiply(ratio.ptr(), hundred.ptr()));
        }
        bool kept = true;
        for (Py_ssize_t k = 0; k < n; ++k)
            kept = kept && !values[k].is_none();
        if (!kept)
            continue;
        // A new list has null slots, and PyList_SET_ITEM takes over the reference it is given,
        // hence the release. The same two flags set n and width, so no slot stays null.
        nb::object row = checked(PyList_New(width));
        for (Py_ssize_t k = 0; k < width; ++k)
            PyList_SET_ITEM(row.ptr(), k, values[k].release().ptr());
        checked_status(PyList_Append(rows.ptr(), row.ptr()));
    }
    return rows;
}

// A given manual level as it is; else the file's level in millimetres, which must be a number.
nb::object ground_level(Call& c, nb::handle gef, nb::handle manual) {
    // The test is for None, not for truth, so a manual level of 0 counts as given. It is not
    // divided by 1000.
    if (!manual.is_none())
        return nb::borrow(manual);
    nb::object level = getattr(gef, names::ground_level_wrt_reference);
    if (!PyLong_Check(level.ptr()) && !PyFloat_Check(level.ptr()))
        raise(c.global(names::ModelError),
              "Could not read ground level from cpt. Please provide a manual ground level.");
    nb::object thousand = nb::int_(1000);
    return checked(PyNumber_TrueDivide(level.ptr(), thousand.ptr()));
}

// The metadata the file gives (true values only), as the record's keywords.
void collect_metadata(Call& c, nb::handle gef, nb::handle keywords) {
    auto keep = [&](Name& key, nb::handle v) {
        checked_status(PyDict_SetItem(keywords.ptr(), key.ptr(), v.ptr()));
    };
    for (auto [from, to] : {std::pair<Name*, Name*>{&names::project_name, &names::project_name},
                            {&names::project_id, &names::project_id},
                            {&names::client, &names::client_name}}) {
        // A false value such as an empty text is left out of the keywords altogether, not passed
        // as None.
        nb::object v = optional(gef, *from);
        if (truth(v))
            keep(*to, v);
    }
    nb::object pair = optional(gef, names::x_y_coordinates);
    if (truth(pair)) {
        keep(names::x, item(pair, 0));
        keep(names::y, item(pair, 1));
    }
    nb::object depth = optional(gef, names::excavation_depth);
    if (truth(depth))
        keep(names::excavation_depth, depth);
    nb::object number = optional(gef, names::gef_version_number);
    if (truth(number))
        keep(names::gef_version, number);
    nb::object date = optional(gef, names::gef_file_date);
    if (truth(date)) {
        // The raw result is kept instead of going through checked, because a ValueError is dealt
        // with here while other errors go on to the caller.
        PyObject* parsed =
            PyObject_CallMethodObjArgs(c.global(names::datetime).ptr(), names::strptime.ptr(),
                                       date.ptr(), names::y_m_d.ptr(), nullptr);
        if (parsed) {
            keep(names::file_date, nb::steal(parsed));
        } else if (PyErr_ExceptionMatches(PyExc_ValueError)) {
            PyErr_Clear(); // a text of another form gives no date
        } else {
            throw_pending();
        }
    }
}

} // namespace

nb::object cpt_from_gef_data(Call& c) {
    // The model's table declares this as a static method, so position 0 holds the GEF data and not
    // a model.
    nb::handle gef = c[0], manual = c[1], rule = c[2], thickness = c[3];
    nb::object rows = measurement_rows(gef);
    nb::object level = ground_level(c, gef, manual);
    nb::object keywords = checked(PyDict_New());
    checked_status(PyDict_SetItem(keywords.ptr(), names::imported.ptr(), Py_True));
    collect_metadata(c, gef, keywords);
    nb::object test_name = getattr(gef, names::name);
    nb::object args = nb::make_tuple(rows, level, rule, thickness);
    nb::object cpt = call_star(c.global(names::CPT), args, keywords);
    // The name comes first, the record second; imported_cpt unpacks the pair in this order.
    return nb::make_tuple(test_name, cpt);
}

} // namespace tarnel::brondel
