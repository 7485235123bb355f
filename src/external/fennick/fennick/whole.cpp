// OutputFileParser: the result XML read whole by the standard tree, its sections found by their
// ids, and the document as nested dictionaries.
#include "readers.h"

#include "binding/collector.h"

#include <vector>

namespace tarnel::fennick::names {
Name _element_to_dict{"_element_to_dict"}, _root{"_root"}, _section_element{"_section_element"},
    ET{"ET"}, fromstring{"fromstring"}, getvalue{"getvalue"}, ParsingError{"ParsingError"},
    RcsOutputFileParser{"RcsOutputFileParser"};
} // namespace tarnel::fennick::names

namespace tarnel::fennick::readers {

namespace {

// Takes the complete buffer through getvalue(), so the stream's current position does not matter.
// Only the tree's ParseError is turned into ParsingError, with the original as its cause; other
// errors pass unchanged.
nb::object parse_whole(Call& c) {
    nb::object value = call_method(c[1], names::getvalue);
    nb::object et = c.global(names::ET);
    try {
        return call_method(et, names::fromstring, {value});
    } catch (nb::python_error& e) {
        if (!e.matches(getattr(et, names::ParseError)))
            throw;
        raise_from(c.global(names::ParsingError), "Provided 'xml_file' is not a valid XML file.",
                   e.value());
    }
}

// A tag test against one name that remembers the last exact str found equal, as the readers
// share one str per name.
class TagTest {
  public:
    // Keeps a reference to the reader and the bare name pointer, so both must outlive the test;
    // the callers pass string literals.
    TagTest(ElementReader& reader, const char* name) : reader_(reader), name_(name) {}
    bool operator()(nb::handle e) {
        nb::object t = reader_.tag(e);
        // The quick path: after the first match, a tag that is the same str object is accepted
        // without comparing text. Until then same_ is empty and matches nothing.
        if (t.ptr() == same_.ptr())
            return true;
        // A tag need not be an exact str, and the C comparison below requires one, so other
        // objects go through Python equality.
        if (!PyUnicode_CheckExact(t.ptr()))
            return eq(t, nb::str(name_));
        if (PyUnicode_CompareWithASCIIString(t.ptr(), name_) != 0)
            return false;
        // Holding a reference keeps the str alive, so its address cannot be reused by a different
        // tag and match by mistake.
        same_ = std::move(t);
        return true;
    }

  private:
    ElementReader& reader_;
    const char* name_;
    nb::object same_;
};

Py_ssize_t size_of(nb::handle e) {
    const Py_ssize_t n = PySequence_Size(e.ptr());
    if (n < 0)
        throw_pending();
    return n;
}

// The root's children tagged SectionConcreteCheckResult with the text of their SectionId, in
// order, until `visit` answers true.
template <class Visit> void scan_sections(nb::handle root, Visit&& visit) {
    // The child counts are read once per level, so `visit` must not change the tree. Of several
    // SectionId children, the first one counts.
    ElementReader reader;
    TagTest is_section(reader, "SectionConcreteCheckResult"), is_id(reader, "SectionId");
    for (Py_ssize_t i = 0, n = size_of(root); i < n; ++i) {
        nb::object s = checked(PySequence_GetItem(root.ptr(), i));
        if (!is_section(s))
            continue;
        nb::object id;
        for (Py_ssize_t j = 0, m = size_of(s); j < m && !id.is_valid(); ++j) {
            nb::object c = checked(PySequence_GetItem(s.ptr(), j));
            if (is_id(c))
                id = std::move(c);
        }
        if (visit(s, id.is_valid() ? reader.text(id) : text_of(id)))
            return;
    }
}

// The visitor answers false throughout, so every section is listed, repeated ids included. Text
// that plain_digits accepts becomes an int directly; the rest goes through integer(), as in the
// streaming reader.
nb::object section_ids(Call& c) {
    nb::list out;
    scan_sections(getattr(c.self(), names::_root), [&](nb::handle, nb::handle text) {
        long long value = 0;
        out.append(plain_digits(text, value) ? checked(PyLong_FromLongLong(value)) : integer(text));
        return false;
    });
    return out;
}

// The first section in document order wins when an id is repeated. `s` is only a handle, so the
// match is borrowed into `found` to keep it alive after the scan.
nb::object section_element(Call& c) {
    auto [self, id] = c.args<2>();
    nb::object found;
    scan_sections(getattr(self, names::_root), [&](nb::handle s, nb::handle text) {
        if (!id_equals(text, id))
            return false;
        found = nb::borrow(s);
        return true;
    });
    if (found.is_valid())
        return found;
    // For id 7 the message reads "section with id 'section_id = 7' is not available in the result
    // file."
    not_available(c, "section with id 'section_id = ", id);
}

// Shared body of the six result methods. It wraps the found element in the streaming parser's
// SectionResult and calls the method named by `native`, so both parsers get their results from the
// same code. The class is looked up at call time, so the binding order of the two parsers does not
// matter.
nb::object result_method(Call& c) {
    Name& getter = *static_cast<Name*>(c.native());
    auto [self, id] = c.args<2>();
    nb::object element = call_method(self, names::_section_element, {id});
    nb::object cls = getattr(c.global(names::RcsOutputFileParser), names::SectionResult);
    return call_method(call(cls, {id, element}), getter);
}

// {e.tag: [children...] or e.text}, built without recursion; deeper than the recursion limit
// raises RecursionError as the recursive builder would.
nb::object element_dict(nb::handle root) {
    // `next` is advanced when a child is fetched, so the child being built belongs in slot next -
    // 1.
    struct Frame {
        nb::object element;
        Py_ssize_t next, count;
        nb::object items; // a list of `count` slots, filled in order
    };
    // {e.tag: value}, the value read before the tag.
    ElementReader reader;
    auto entry = [&](nb::handle e, nb::handle value) {
        nb::dict d;
        put(d, reader.tag(e), value);
        return d;
    };
    // New list slots are null until filled, so a list must not reach Python code before its last
    // child is stored. A childless element gets no list and takes its text instead.
    auto slots = [](Py_ssize_t n) { return n ? checked(PyList_New(n)) : nb::object(); };
    const int limit = Py_GetRecursionLimit();
    CollectorPause pause;
    std::vector<Frame> stack;
    const Py_ssize_t n = size_of(root);
    stack.push_back({nb::borrow(root), 0, n, slots(n)});
    for (;;) {
        // Taken afresh in each round, because push_back may move the frames; `top` is not used
        // after the push below.
        Frame& top = stack.back();
        // All children are stored. For <a><b>1</b><c/></a> the list holds {"b": "1"} and {"c":
        // None}, and this step wraps it as {"a": [...]}. Text beside child elements is left out.
        if (top.next == top.count) {
            nb::object value = top.count ? top.items : reader.text(top.element);
            nb::dict d = entry(top.element, value);
            stack.pop_back();
            if (stack.empty())
                return d;
            Frame& parent = stack.back();
            // PyList_SET_ITEM takes over the reference, hence release().
            PyList_SET_ITEM(parent.items.ptr(), parent.next - 1, d.release().ptr());
            continue;
        }
        nb::object kid = checked(PySequence_GetItem(top.element.ptr(), top.next++));
        // Tested before the child's size, so a leaf counts as a level too: with a limit of 1000, a
        // child at depth 1001 raises.
        if (int(stack.size()) >= limit) {
            PyErr_SetString(PyExc_RecursionError, "maximum recursion depth exceeded");
            throw_pending();
        }
        const Py_ssize_t size = size_of(kid);
        // Leaves are stored at once, without a frame of their own.
        if (size == 0) {
            nb::dict d = entry(kid, reader.text(kid));
            PyList_SET_ITEM(top.items.ptr(), top.next - 1, d.release().ptr());
            continue;
        }
        stack.push_back({std::move(kid), 0, size, slots(size)});
    }
}

// If the class's method is still the function now running, nothing overrides it and the whole tree
// is built in one go. Otherwise, as when an override calls up to this one, each child must go
// through the override.
nb::object element_to_dict(Call& c) {
    auto [cls, e] = c.args<2>();
    nb::object method = getattr(cls, names::_element_to_dict);
    nb::object f = PyMethod_Check(method.ptr()) ? nb::borrow(PyMethod_GET_FUNCTION(method.ptr()))
                                                : nb::object();
    if (f.is_valid() && f.ptr() == c.function().ptr())
        return element_dict(e);
    // Overridden: each child through the class's method.
    nb::list items;
    for (nb::object kid : children(e))
        items.append(call(method, {kid}));
    nb::dict d;
    nb::object value = PyList_GET_SIZE(items.ptr()) ? nb::object(items) : getattr(e, names::text);
    checked_status(PyDict_SetItem(d.ptr(), getattr(e, names::tag).ptr(), value.ptr()));
    return d;
}

// Called on the object's own type, so a subclass's _element_to_dict takes effect.
nb::object raw_results(Call& c) {
    nb::handle self = c.self();
    return call_method(type_of(self), names::_element_to_dict, {getattr(self, names::_root)});
}

// Parsing comes first, so _root is not set when the XML is invalid.
nb::object whole_init(Call& c) {
    auto [self, xml_file] = c.args<2>();
    nb::object root = parse_whole(c);
    setattr(self, names::_root, root);
    return nb::none();
}

// `native` keeps the address of `g`, which result_method casts back to Name*; it must be a Name
// that lives as long as the method, such as the globals in names.
FunctionDef result_def(const char* name, Name& g, const char* ret, const char* doc) {
    FunctionDef def{
        name, result_method, {self_(), arg("section_id", Ann::int_())}, Ann::expr(ret), doc};
    def.native = &g;
    return def;
}

} // namespace

// Formats the id as an f-string would with no format spec. The closing quote is added here, so
// `before` must contain the opening one.
[[noreturn]] void not_available(const Call& c, std::string_view before, nb::handle id) {
    nb::object text = checked(PyObject_Format(id.ptr(), nullptr));
    raise(c.global(names::ParsingError), std::string(before) +
                                             std::string(utf8_passing(text).text) +
                                             "' is not available in the result file.");
}

void bind_whole(Module& m) {
    ClassBuilder parser(m, "OutputFileParser");
    parser.method({"__init__",
                   whole_init,
                   {self_(), arg("xml_file", Ann::expr("StringIO"))},
                   Ann::returns_none(),
                   "\n        Reader of the whole fennick result XML. For very large result "
                   "files use RcsOutputFileParser.\n\n"
                   "        Usage::\n\n"
                   "            parser = OutputFileParser(xml_file)\n"
                   "            for section_id in parser.section_ids:\n"
                   "                parser.capacity_results(section_id)\n\n"
                   "        :param xml_file: fennick XML output file\n        "});
    parser.property({"section_ids",
                     section_ids,
                     {self_()},
                     Ann::expr("List[int]"),
                     " The ids of all sections in the result file. "});
    parser.method({"raw_results",
                   raw_results,
                   {self_()},
                   Ann::dict(),
                   " The complete result file as nested dictionaries. "});
    parser.class_method({"_element_to_dict",
                         element_to_dict,
                         {cls_(), arg("e", Ann::expr("ET.Element"))},
                         Ann::dict()});
    // Bound although internal, because result_method calls it by name on the object.
    parser.method({"_section_element",
                   section_element,
                   {self_(), arg("section_id", Ann::int_())},
                   Ann::expr("ET.Element")});
    parser.method(result_def(
        "capacity_results", names::capacity, "List[Optional[Dict[str, Any]]]",
        " The capacity results: the result of the applied internal forces." FENNICK_PER_EXTREME));
    parser.method(result_def("shear_results", names::shear, "List[Optional[Dict[str, Any]]]",
                             " The shear results: the shear resistances." FENNICK_PER_EXTREME));
    parser.method(result_def("crack_width_results", names::crack_width,
                             "List[Optional[Dict[str, Optional[Dict[str, Any]]]]]",
                             " The short- and long-term crack widths." FENNICK_PER_EXTREME));
    parser.method(result_def(
        "detailing_results", names::detailing, "List[Optional[Dict[str, Optional[float]]]]",
        " The unity checks of the longitudinal and the shear reinforcement." FENNICK_PER_EXTREME));
    parser.method(
        result_def("stress_limitation_results", names::stress_limitation,
                   "List[Optional[Dict[str, Optional[float]]]]",
                   " The short- and long-term stress limitation results." FENNICK_PER_EXTREME));
    parser.method(result_def("fatigue_results", names::fatigue, "List[Optional[dict]]",
                             " The fatigue results." FENNICK_PER_EXTREME));
    parser.finish_and_bind();
}

} // namespace tarnel::fennick::readers
