// Columns are read once into numeric arrays while every value keeps to the plain number grammar
// that pd.to_numeric reads exactly (sign, digits, fraction, exponent; integers within int64,
// decimals of at most 15 digits and a power of ten it holds exactly); a column with any other
// value is handed to pd.to_numeric as text. Tables whose shape pandas refuses, or that have no
// rows or no columns, are built by pandas from the rows themselves.
#include "tables.h"

#include <nanobind/ndarray.h>

#include <cmath>
#include <limits>

namespace tarnel::brondel {

namespace {

using scan::Span;

// The kind only moves from Int towards Text and never back: the values 1, 2.5 and x take it
// through Int, Float and Text. After x nothing more is stored, since make_table reads text columns
// again from the rows.
struct Column {
    enum class Kind { Int, Float, Text } kind = Kind::Int;
    std::vector<int64_t> ints;
    std::vector<double> floats;
    std::vector<size_t> negative_zeros; // the rows of an integer column written "-0"

    // An int64_t has no negative zero, so the rows noted in negative_zeros get their sign back
    // here: the values -0, 3 and 1.5 become -0.0, 3.0 and 1.5.
    void to_floats() {
        floats.reserve(ints.capacity());
        for (int64_t v : ints)
            floats.push_back(static_cast<double>(v));
        for (size_t r : negative_zeros)
            floats[r] = -0.0;
        std::vector<int64_t>().swap(ints);
        std::vector<size_t>().swap(negative_zeros);
        kind = Kind::Float;
    }
    // An integer token needs both values from the scanner: integer goes into an Int column, while
    // number is what a Float column stores and what carries the sign of -0.
    void add(scan::ColumnNumber n, int64_t integer, double number) {
        if (kind == Kind::Text)
            return;
        if (n == scan::ColumnNumber::Other) {
            kind = Kind::Text;
            std::vector<int64_t>().swap(ints);
            std::vector<double>().swap(floats);
            return;
        }
        if (n == scan::ColumnNumber::Float && kind == Kind::Int)
            to_floats();
        if (kind == Kind::Float) {
            floats.push_back(number);
            return;
        }
        // Noted before the push, so ints.size() is the index this value is about to take.
        if (integer == 0 && std::signbit(number))
            negative_zeros.push_back(ints.size());
        ints.push_back(integer);
    }
    // A short row lacks this value. NaN has no integer form, so an Int column turns floating
    // first: 4, missing, 6 ends as 4.0, NaN, 6.0. A Text column needs nothing, as the second
    // reading puts None in its place.
    void missing() {
        if (kind == Kind::Text)
            return;
        if (kind == Kind::Int)
            to_floats();
        floats.push_back(std::numeric_limits<double>::quiet_NaN());
    }
};

// The array points into the vector's own memory instead of copying it. The vector is moved to the
// heap and the capsule deletes it once the last array using it is gone; values is left moved from,
// so a column can be converted only once.
template <typename T> nb::object numpy_of(std::vector<T>& values) {
    auto* owned = new std::vector<T>(std::move(values));
    nb::capsule owner(owned, [](void* p) noexcept { delete static_cast<std::vector<T>*>(p); });
    size_t shape[1] = {owned->size()};
    return nb::ndarray<nb::numpy, T, nb::ndim<1>>(owned->data(), 1, shape, owner).cast();
}

template <typename F>
void split_row(std::string_view text, Span line, RowSplit split, std::vector<Span>& out,
               F&& unclosed) {
    out.clear();
    if (split == RowSplit::Words)
        scan::split_words(text, line, out);
    else if (!scan::shlex_split(text, line, out))
        unclosed();
}

[[noreturn]] void no_closing_quotation() {
    raise(PyExc_ValueError, "No closing quotation");
}

nb::object names_of(std::string_view text, const std::vector<Span>& columns) {
    nb::object names = checked(PyList_New(static_cast<Py_ssize_t>(columns.size())));
    for (size_t j = 0; j < columns.size(); ++j)
        PyList_SET_ITEM(names.ptr(), static_cast<Py_ssize_t>(j),
                        text_of(text, columns[j]).release().ptr());
    return names;
}

// pd.DataFrame(rows, columns=names) from the rows padded to the longest.
nb::object frame_from_rows(const Call& c, std::string_view text, nb::handle names, Span rows,
                           RowSplit split, size_t longest) {
    nb::object list = checked(PyList_New(0));
    std::vector<Span> tokens;
    scan::for_each_line(text, rows, [&](Span line) {
        split_row(text, line, split, tokens, no_closing_quotation);
        nb::object row = checked(PyList_New(static_cast<Py_ssize_t>(longest)));
        // longest comes from the first pass over the same rows, so no token is left out. Both
        // branches below yield an owned reference, as PyList_SET_ITEM requires.
        for (size_t j = 0; j < longest; ++j) {
            PyObject* value =
                j < tokens.size() ? text_of(text, tokens[j]).release().ptr() : Py_NewRef(Py_None);
            PyList_SET_ITEM(row.ptr(), static_cast<Py_ssize_t>(j), value);
        }
        checked_status(PyList_Append(list.ptr(), row.ptr()));
    });
    nb::object pd = c.global(names::pd);
    return call_kw(getattr(pd, names::DataFrame), {list}, {{names::columns, names}});
}

} // namespace

nb::object text_of(std::string_view text, Span span) {
    return str_passing(span.of(text));
}

nb::object make_table(const Call& c, std::string_view text, const std::vector<Span>& columns,
                      Span rows, RowSplit split, bool as_pandas) {
    const size_t width = columns.size();
    std::vector<Column> parsed(width);
    std::vector<Span> tokens;
    size_t longest = 0;
    size_t count = 0;
    scan::for_each_line(text, rows, [&](Span line) {
        ++count;
        split_row(text, line, split, tokens, no_closing_quotation);
        // Tokens past the last column are not parsed, but they raise longest above width, which
        // discards the parsed columns below.
        longest = std::max(longest, tokens.size());
        for (size_t j = 0; j < width; ++j) {
            if (j >= tokens.size()) {
                parsed[j].missing();
                continue;
            }
            int64_t integer = 0;
            double number = 0.0;
            const scan::ColumnNumber n = scan::column_number(tokens[j].of(text), integer, number);
            parsed[j].add(n, integer, number);
        }
    });
    nb::object names = names_of(text, columns);
    nb::object frame;
    // Short rows are accepted as long as some row has full width: with three columns, rows of 3
    // and 2 tokens go on with one missing value, while rows of 2 and 2, or 3 and 4, go to pandas.
    if (count == 0 || width == 0 || longest != width) {
        frame = frame_from_rows(c, text, names, rows, split, longest);
    } else {
        nb::object pd = c.global(names::pd);
        // The text columns' values, read again from the rows.
        std::vector<nb::object> texts(width);
        bool any_text = false;
        // A valid list marks column j as text for the second pass. Its slots are empty until that
        // pass, which splits the same rows in the same way and so fills exactly count of them.
        for (size_t j = 0; j < width; ++j)
            if (parsed[j].kind == Column::Kind::Text) {
                texts[j] = checked(PyList_New(static_cast<Py_ssize_t>(count)));
                any_text = true;
            }
        size_t i = 0;
        if (any_text)
            scan::for_each_line(text, rows, [&](Span line) {
                split_row(text, line, split, tokens, no_closing_quotation);
                for (size_t j = 0; j < width; ++j)
                    if (texts[j].is_valid()) {
                        PyObject* value = j < tokens.size()
                                              ? text_of(text, tokens[j]).release().ptr()
                                              : Py_NewRef(Py_None);
                        PyList_SET_ITEM(texts[j].ptr(), static_cast<Py_ssize_t>(i), value);
                    }
                ++i;
            });
        nb::object data = checked(PyDict_New());
        for (size_t j = 0; j < width; ++j) {
            nb::object column;
            if (parsed[j].kind == Column::Kind::Int)
                column = numpy_of(parsed[j].ints);
            else if (parsed[j].kind == Column::Kind::Float)
                column = numpy_of(parsed[j].floats);
            else {
                nb::object series = call(getattr(pd, names::Series), {texts[j]});
                texts[j].reset();
                try {
                    column = call(getattr(pd, names::to_numeric), {series});
                } catch (nb::python_error& e) {
                    // These two errors mean that pandas refuses the values, and the column stays
                    // text; others, such as running out of memory, are passed on.
                    if (!e.matches(PyExc_ValueError) && !e.matches(PyExc_TypeError))
                        throw;
                    column = series;
                }
            }
            // Keys are positions, as two columns of the same name would collapse into one
            // dictionary entry. The real names are set on the finished frame.
            nb::object key = checked(PyLong_FromSize_t(j));
            checked_status(PyDict_SetItem(data.ptr(), key.ptr(), column.ptr()));
        }
        frame = call_kw(getattr(pd, names::DataFrame), {data}, {{names::copy, nb::bool_(false)}});
        setattr(frame, names::columns, names);
    }
    return as_pandas ? frame : call_method(frame, names::to_dict);
}

} // namespace tarnel::brondel
