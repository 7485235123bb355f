// Columns are read once into numeric arrays while every value keeps to the plain number grammar
// that pd.to_numeric reads exactly (sign, digits, fraction, exponent; integers within int64,
// decimals of at most 15 digits and a power of ten it holds exactly); a column with any other
// value is handed to pd.to_numeric as text. Tables whose shape pandas refuses, or that have no
// rows or no columns, are built by pandas from the rows themselves.
#include "tables.h"

#include <nanobind/ndarray.h>

#include <charconv>
#include <cmath>
#include <limits>

namespace tarnel::brondel {

namespace {

using scan::Span;

Name n_pd{"pd"};
Name n_DataFrame{"DataFrame"};
Name n_Series{"Series"};
Name n_to_numeric{"to_numeric"};
Name n_to_dict{"to_dict"};
Name n_columns{"columns"};
Name n_copy{"copy"};

enum class Number { Int, Float, Other };

// A token of the plain grammar as pd.to_numeric reads it.
Number read_number(std::string_view t, int64_t& integer, double& number) {
    size_t i = 0;
    if (i < t.size() && (t[i] == '+' || t[i] == '-'))
        ++i;
    const size_t digits = i;
    size_t significant = 0;
    bool leading = true;
    auto digit_run = [&]() {
        const size_t start = i;
        for (; i < t.size() && t[i] >= '0' && t[i] <= '9'; ++i) {
            if (leading && t[i] == '0')
                continue;
            leading = false;
            ++significant;
        }
        return i - start;
    };
    const size_t whole = digit_run();
    size_t fraction = 0;
    bool point = false;
    if (i < t.size() && t[i] == '.') {
        point = true;
        ++i;
        fraction = digit_run();
    }
    if (whole + fraction == 0)
        return Number::Other;
    long exponent = 0;
    bool has_exponent = false;
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        has_exponent = true;
        ++i;
        bool negative = false;
        if (i < t.size() && (t[i] == '+' || t[i] == '-'))
            negative = t[i++] == '-';
        const size_t start = i;
        for (; i < t.size() && t[i] >= '0' && t[i] <= '9'; ++i)
            if (exponent < 1000)
                exponent = exponent * 10 + (t[i] - '0');
        if (i == start)
            return Number::Other;
        if (negative)
            exponent = -exponent;
    }
    if (i != t.size())
        return Number::Other;
    if (!point && !has_exponent) {
        const char* first = t.data() + (t[0] == '+' ? 1 : 0);
        auto [end, error] = std::from_chars(first, t.data() + t.size(), integer);
        if (error != std::errc() || end != t.data() + t.size())
            return Number::Other;
        // "-0" is the integer 0, and -0.0 where the column becomes decimal.
        number = integer == 0 && t[0] == '-' ? -0.0 : static_cast<double>(integer);
        return Number::Int;
    }
    (void)digits;
    // The exactly rounded cases only: at most 15 significant digits and a power of ten up to 22.
    const long scale = exponent - static_cast<long>(fraction);
    if (significant > 15 || scale < -22 || scale > 22)
        return Number::Other;
    const char* first = t.data() + (t[0] == '+' ? 1 : 0);
    auto [end, error] = std::from_chars(first, t.data() + t.size(), number);
    return error == std::errc() && end == t.data() + t.size() ? Number::Float : Number::Other;
}

struct Column {
    enum class Kind { Int, Float, Text } kind = Kind::Int;
    std::vector<int64_t> ints;
    std::vector<double> floats;
    std::vector<size_t> negative_zeros; // the rows of an integer column written "-0"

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
    void add(Number n, int64_t integer, double number) {
        if (kind == Kind::Text)
            return;
        if (n == Number::Other) {
            kind = Kind::Text;
            std::vector<int64_t>().swap(ints);
            std::vector<double>().swap(floats);
            return;
        }
        if (n == Number::Float && kind == Kind::Int)
            to_floats();
        if (kind == Kind::Float) {
            floats.push_back(number);
            return;
        }
        if (integer == 0 && std::signbit(number))
            negative_zeros.push_back(ints.size());
        ints.push_back(integer);
    }
    void missing() {
        if (kind == Kind::Text)
            return;
        if (kind == Kind::Int)
            to_floats();
        floats.push_back(std::numeric_limits<double>::quiet_NaN());
    }
};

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
        for (size_t j = 0; j < longest; ++j) {
            PyObject* value =
                j < tokens.size() ? text_of(text, tokens[j]).release().ptr() : Py_NewRef(Py_None);
            PyList_SET_ITEM(row.ptr(), static_cast<Py_ssize_t>(j), value);
        }
        checked_status(PyList_Append(list.ptr(), row.ptr()));
    });
    nb::object pd = c.global(n_pd);
    return call_kw(getattr(pd, n_DataFrame), {list}, {{n_columns, names}});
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
        longest = std::max(longest, tokens.size());
        for (size_t j = 0; j < width; ++j) {
            if (j >= tokens.size()) {
                parsed[j].missing();
                continue;
            }
            int64_t integer = 0;
            double number = 0.0;
            const Number n = read_number(tokens[j].of(text), integer, number);
            parsed[j].add(n, integer, number);
        }
    });
    nb::object names = names_of(text, columns);
    nb::object frame;
    if (count == 0 || width == 0 || longest != width) {
        frame = frame_from_rows(c, text, names, rows, split, longest);
    } else {
        nb::object pd = c.global(n_pd);
        // The text columns' values, read again from the rows.
        std::vector<nb::object> texts(width);
        bool any_text = false;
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
                nb::object series = call(getattr(pd, n_Series), {texts[j]});
                texts[j].reset();
                try {
                    column = call(getattr(pd, n_to_numeric), {series});
                } catch (nb::python_error& e) {
                    if (!e.matches(PyExc_ValueError) && !e.matches(PyExc_TypeError))
                        throw;
                    column = series;
                }
            }
            nb::object key = checked(PyLong_FromSize_t(j));
            checked_status(PyDict_SetItem(data.ptr(), key.ptr(), column.ptr()));
        }
        frame = call_kw(getattr(pd, n_DataFrame), {data}, {{n_copy, nb::bool_(false)}});
        setattr(frame, n_columns, names);
    }
    return as_pandas ? frame : call_method(frame, n_to_dict);
}

} // namespace tarnel::brondel
