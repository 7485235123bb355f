/*
 * Turns start, end, text and comment events into ElementTree elements inside chosen regions. Until
 * stop(), open_ gets one entry per open tag, invalid outside a region, while depth_ counts only
 * the built ones. Text is merely gathered; the next start, end or comment calls place() first,
 * before last_ moves to another element, or the text would land on the wrong one.
 */
#include "xml/builder.h"

#include <cstring>

namespace tarnel::xml {

using namespace tarnel::binding;

bool standard_element_type(PyTypeObject* type) {
    // A heap type must also be immutable, so that its attributes cannot be replaced after
    // ElementReader has kept their descriptors.
    const unsigned long flags = PyType_GetFlags(type);
    return std::strcmp(type->tp_name, "xml.etree.ElementTree.Element") == 0 &&
           (!(flags & Py_TPFLAGS_HEAPTYPE) || (flags & Py_TPFLAGS_IMMUTABLETYPE));
}

ElementField::ElementField(PyTypeObject* type, Name& name)
    : type_(type),
      descriptor_(checked(PyObject_GetAttr(reinterpret_cast<PyObject*>(type), name.ptr()))),
      name_(&name) {
    // Without a data descriptor both pointers stay null, and reads and writes go through ordinary
    // attribute access.
    if (PyDescr_IsData(descriptor_.ptr())) {
        get_ = Py_TYPE(descriptor_.ptr())->tp_descr_get;
        set_ = Py_TYPE(descriptor_.ptr())->tp_descr_set;
    }
}

bool ElementReader::learn(PyTypeObject* type) {
    if (!standard_element_type(type))
        return false;
    type_ = type;
    tag_ = ElementField(type, names::tag);
    text_ = ElementField(type, names::text);
    tail_ = ElementField(type, names::tail);
    return true;
}

bool ElementBuilder::start(const char* name, const Attributes& attributes) {
    place();
    last_ = nb::object();
    tail_ = placed_ = false;
    if (stopped_)
        return true;
    // opens comes first in the test so that it is asked inside regions too. The empty entry keeps
    // open_ in step for end() to pop.
    if (!opens(name, attributes) && depth_ == 0) {
        open_.emplace_back();
        return true;
    }
    nb::object attrib; // made for the first attribute
    for (Attribute a : attributes) {
        if (!attrib.is_valid())
            attrib = nb::dict();
        checked_status(PyDict_SetItem(attrib.ptr(), tag(a.name).ptr(), make_str(a.value).ptr()));
    }
    nb::object e;
    if (depth_ > 0 && sub_element_.is_valid()) {
        nb::handle parent = open_.back();
        e = attrib.is_valid() ? call(sub_element_, {parent, tag(name), attrib})
                              : call(sub_element_, {parent, tag(name)});
    } else {
        e = attrib.is_valid() ? call(element_, {tag(name), attrib}) : call(element_, {tag(name)});
        if (depth_ > 0)
            call_method(open_.back(), names::append, {e});
    }
    ++depth_;
    last_ = e;
    open_.push_back(std::move(e));
    return true;
}

bool ElementBuilder::end(const char* name) {
    place();
    last_ = nb::object();
    tail_ = true;
    placed_ = false;
    if (stopped_)
        return true;
    nb::object e = std::move(open_.back());
    open_.pop_back();
    // depth_ drops only for a built element: with b inside root a, closing b leaves 1, closing a
    // leaves 0.
    const bool root = e.is_valid() && --depth_ == 0;
    last_ = e;
    closed(name, e, root);
    return true;
}

bool ElementBuilder::text(std::string_view piece) {
    if (last_.is_valid())
        gathered_.append(piece);
    return true;
}

bool ElementBuilder::comment() {
    place();
    return true;
}

// One str per name, as the standard reader keeps its names.
nb::object ElementBuilder::tag(const char* name) {
    const std::string_view key(name);
    auto found = tags_.find(key);
    if (found != tags_.end())
        return found->second;
    // Namespaced names arrive without the opening brace: "u}a" becomes "{u}a".
    nb::object text = std::strchr(name, '}') ? make_str(std::string("{") + name) : make_str(name);
    // The map's keys are views into spellings_, a deque because growing it at the end does not
    // move its strings.
    tags_.emplace(spellings_.emplace_back(key), text);
    return text;
}

void ElementBuilder::place() {
    if (gathered_.empty())
        return;
    if (last_.is_valid()) {
        nb::object text = make_str(gathered_);
        // A field already placed (before a comment), or one of another element type, is
        // extended as the tree builder extends it.
        if (placed_ || !reader_.standard(last_)) {
            // With "ab", a comment, then "cd", the comment places "ab" and the next tag makes it
            // "abcd".
            nb::object before = tail_ ? reader_.tail(last_) : reader_.text(last_);
            if (!before.is_none())
                text = add(before, text);
        }
        tail_ ? reader_.set_tail(last_, text) : reader_.set_text(last_, text);
        placed_ = true;
    }
    gathered_.clear();
}

} // namespace tarnel::xml
