// Standard ElementTree elements built from the XML reader's events, as iterparse's tree builder
// builds them, inside the regions of the document that a reader chooses; and the access to the
// standard element type's tag, text and tail that its readers share.
#pragma once

#include "xml/reader.h"

#include "binding/binding.h"

#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tarnel::xml {

using binding::Name;

namespace names {
inline Name tag{"tag"}, text{"text"}, tail{"tail"}, append{"append"};
} // namespace names

// The element type of the standard tree's C accelerator, whose iter, findall and find walk the
// children exactly as its sequence protocol gives them.
bool standard_element_type(PyTypeObject* type);

// An attribute of the standard element type read through its data descriptor: the type's own
// attribute, which no instance dict can shadow.
class ElementField {
  public:
    ElementField() = default;
    ElementField(PyTypeObject* type, Name& name);
    nb::object operator()(nb::handle e) const {
        return get_ ? binding::checked(
                          get_(descriptor_.ptr(), e.ptr(), reinterpret_cast<PyObject*>(type_)))
                    : binding::getattr(e, *name_);
    }
    void set(nb::handle e, nb::handle value) const {
        if (set_)
            binding::checked_status(set_(descriptor_.ptr(), e.ptr(), value.ptr()));
        else
            binding::setattr(e, *name_, value);
    }

  private:
    PyTypeObject* type_ = nullptr;
    nb::object descriptor_;
    Name* name_ = nullptr;
    descrgetfunc get_ = nullptr;
    descrsetfunc set_ = nullptr;
};

// Tags, texts and tails of elements, through the standard type's descriptors where it is theirs.
class ElementReader {
  public:
    bool standard(nb::handle e) {
        PyTypeObject* type = Py_TYPE(e.ptr());
        return type == type_ || learn(type);
    }
    nb::object tag(nb::handle e) { return standard(e) ? tag_(e) : binding::getattr(e, names::tag); }
    nb::object text(nb::handle e) {
        return standard(e) ? text_(e) : binding::getattr(e, names::text);
    }
    nb::object tail(nb::handle e) {
        return standard(e) ? tail_(e) : binding::getattr(e, names::tail);
    }
    void set_text(nb::handle e, nb::handle value) {
        standard(e) ? text_.set(e, value) : binding::setattr(e, names::text, value);
    }
    void set_tail(nb::handle e, nb::handle value) {
        standard(e) ? tail_.set(e, value) : binding::setattr(e, names::tail, value);
    }

  private:
    bool learn(PyTypeObject* type);
    PyTypeObject* type_ = nullptr;
    ElementField tag_, text_, tail_;
};

// The elements of the regions a reader chooses, built as ElementTree's tree builder builds them
// under iterparse: names as "{uri}local", one str per name; the character data gathered between
// two tags placed as the text of the element opened last or the tail of the one closed last,
// when the next start, end or comment comes, and extending what a comment's placing left there.
// Elements outside every region are not built, and text there is dropped.
class ElementBuilder : public Handler {
  public:
    bool start(const char* name, const Attributes& attributes) final;
    bool end(const char* name) final;
    bool text(std::string_view piece) final;
    bool comment() final;

  protected:
    // A region's root is made by calling `element` with its tag and, when it has attributes,
    // the dict of them; an element within a region likewise, then given to its parent's
    // append, or, with `sub_element`, by calling that with the parent first.
    explicit ElementBuilder(nb::handle element, nb::handle sub_element = nb::handle())
        : element_(element), sub_element_(sub_element) {}
    ~ElementBuilder() = default;

    // Asked at each start tag until stop(), inside regions too: whether the element opens a
    // region (heeded outside every region).
    virtual bool opens(const char* name, const Attributes& attributes) = 0;
    // Told at each end tag until stop(): the name and the element closed, invalid outside every
    // region, and whether it was its region's root. Its tail is placed when the next tag comes.
    virtual void closed(const char* name, const nb::object& element, bool root) = 0;

    // Nothing is built or reported from here on; the character data gathered already is still
    // placed at the next tag.
    void stop() { stopped_ = true; }

  private:
    nb::object tag(const char* name);
    void place();

    nb::handle element_, sub_element_;
    ElementReader reader_;
    std::deque<std::string> spellings_; // the keys of tags_
    std::unordered_map<std::string_view, nb::object> tags_;
    std::vector<nb::object> open_; // invalid outside the regions
    size_t depth_ = 0;             // the open elements inside a region
    bool stopped_ = false;
    // Where the gathered character data goes: the text or tail of `last_`; `placed_` once a
    // comment placed some there.
    nb::object last_;
    bool tail_ = false;
    bool placed_ = false;
    std::string gathered_;
};

} // namespace tarnel::xml
