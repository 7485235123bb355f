// OutputFileParser: result tables read out of melvar's output XML. While the class holds the
// module's own methods, get_result is one streaming search that holds only the candidate tables,
// compactly, and builds the Python result once; otherwise the methods meet through the class and
// work on real ElementTree elements, built only for the candidate tables.
#include "model.h"

#include "xml/builder.h"
#include "xml/reader.h"

#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tarnel::melvar_model {

namespace names {
inline Name MelvarParsingError{"MelvarParsingError"};
inline Name Element{"Element"};
inline Name _NS{"_NS"};
inline Name _get_table_element{"_get_table_element"};
inline Name _result_element_to_dict{"_result_element_to_dict"};
inline Name _tag_without_ns{"_tag_without_ns"};
inline Name find{"find"};
inline Name findall{"findall"};
inline Name get{"get"};
inline Name attrib{"attrib"};
inline Name tag{"tag"};
inline Name append{"append"};
inline Name clear{"clear"};
inline Name replace{"replace"};
inline Name rpartition{"rpartition"};
inline Name melvar{"melvar"};
// Paths in ElementPath syntax. The prefix is resolved through the class's _NS mapping, so it must
// equal the key that bind_output_parser puts there.
inline Name obj_path{"melvar:obj"};
inline Name h_path{"melvar:h"};
inline Name row_path{"melvar:row"};
inline Name h{"h"};
inline Name p{"p"};
inline Name t{"t"};
inline Name v{"v"};
inline Name brace{"}"};
} // namespace names

namespace {

// ---- Names and messages -------------------------------------------------------------------------

// The local name of a reader name ("uri}local" or "local").
const char* local_of(const char* name) {
    // Searches from the end, so a URI that itself holds a brace still splits at the right place:
    // "urn:x}h" gives "h". A name without a brace comes back as the same pointer, which
    // in_namespace relies on to tell that there is no namespace.
    const char* brace = std::strrchr(name, '}');
    return brace ? brace + 1 : name;
}

// The UTF-8 text of a str, or none for one that no document text can equal (lone surrogates).
std::optional<std::string> utf8_of(nb::handle text) {
    Py_ssize_t size = 0;
    const char* data = PyUnicode_AsUTF8AndSize(text.ptr(), &size);
    if (!data) {
        PyErr_Clear();
        return std::nullopt;
    }
    // Built with the size, so an embedded NUL stays in the string and makes it unequal to an
    // attribute's C string instead of being cut short there.
    return std::string(data, size_t(size));
}

[[noreturn]] void raise_parsing(const Call& c, nb::object message) {
    raise_with(c.global(names::MelvarParsingError), message);
}

// The %S fields are formatted with str(), so a table name of None appears as 'None'. The parent is
// mentioned only when it took part in the search.
[[noreturn]] void raise_not_found(const Call& c, nb::handle table_name, nb::handle parent,
                                  bool has_parent) {
    raise_parsing(c, has_parent ? checked(PyUnicode_FromFormat(
                                      "Cannot find table '%S' in output XML for parent '%S'",
                                      table_name.ptr(), parent.ptr()))
                                : checked(PyUnicode_FromFormat(
                                      "Cannot find table '%S' in output XML", table_name.ptr())));
}

[[noreturn]] void raise_no_results(const Call& c, nb::handle table_name) {
    raise_parsing(c, checked(PyUnicode_FromFormat("No results were found in XML table '%S'.",
                                                  table_name.ptr())));
}

[[noreturn]] void raise_no_headers(const Call& c) {
    raise_parsing(c, make_str("No result headers were found in the provided XML table."));
}

// What the table search compares: each table's "name" with `table_name` and `parent`.
struct TableNames {
    bool has_parent = false; // parent neither None nor ""
    std::optional<std::string> parent;
    bool unnamed = false; // table_name None: a table without a "name" matches
    std::optional<std::string> target;

    TableNames(nb::handle table_name, nb::handle parent_name) {
        // Reads the length directly, which requires a str: a parent that is not None must already
        // be one here. An empty parent counts as no parent at all.
        has_parent = !parent_name.is_none() && PyUnicode_GET_LENGTH(parent_name.ptr()) > 0;
        if (has_parent)
            parent = utf8_of(parent_name);
        unnamed = table_name.is_none();
        // If a name has no UTF-8 form the optional stays empty and no table equals it. For the
        // parent, has_parent is still true then, so no candidate is ever accepted and the search
        // ends as not found.
        if (!unnamed)
            target = utf8_of(table_name);
    }

    // A table's part in the search, from its start tag: a parent, or a candidate for the
    // result. The parent test comes first, so a parent is never a candidate.
    struct Standing {
        bool parent = false;
        bool candidate = false;
    };
    // With table_name "Reactions" and parent "RC1", a table named "RC1" is a parent, one named
    // "Reactions" a candidate, and one named "Forces" neither. When both names are "RC1", such a
    // table is a parent only, so nothing can be found.
    Standing of(const xml::Attributes& attributes) const {
        const char* name = attributes.find("name");
        Standing part;
        part.parent = has_parent && name && parent && *parent == name;
        part.candidate = !part.parent && (unnamed ? !name : (name && target && *target == name));
        return part;
    }
};

nb::object get_table_element(Call& c);
nb::object result_element_to_dict(Call& c);
nb::object tag_without_ns(Call& c);

// Reading a class method from a class gives a bound method whose self is that class. A subclass
// that merely inherits the method therefore passes, while an override, or a method bound to some
// other class, does not.
bool own_class_method(nb::handle cls, Name& name, Impl impl) {
    nb::object member = find_attr(cls, name);
    return member.is_valid() && PyMethod_Check(member.ptr()) &&
           PyMethod_GET_SELF(member.ptr()) == cls.ptr() &&
           runs(PyMethod_GET_FUNCTION(member.ptr()), impl);
}

// A static method read from the class is the bare function, so there is no self to compare.
bool own_tag_method(nb::handle cls) {
    nb::object member = find_attr(cls, names::_tag_without_ns);
    return member.is_valid() && runs(member, tag_without_ns);
}

// The URI of an `_NS` that ElementPath reads as a plain prefix map of "melvar".
std::optional<std::string> namespace_uri(nb::handle ns) {
    // Only an exact dict with "melvar" as its sole key will do, since the compact search knows one
    // URI and one prefix. Anything else sends the caller to the path through real elements.
    if (!ns.is_valid() || !PyDict_CheckExact(ns.ptr()) || PyDict_GET_SIZE(ns.ptr()) != 1)
        return std::nullopt;
    PyObject* uri = PyDict_GetItemWithError(ns.ptr(), names::melvar.ptr());
    // A null result means either a missing key or a failed lookup; only the second leaves an error
    // set, and that one must be passed on.
    if (!uri) {
        if (PyErr_Occurred())
            throw_pending();
        return std::nullopt;
    }
    // "{*}" is ElementPath's wildcard namespace.
    if (!PyUnicode_CheckExact(uri) || PyUnicode_CompareWithASCIIString(uri, "*") == 0)
        return std::nullopt;
    return utf8_of(uri);
}

// The URI of the output namespace while `cls` holds the module's own three methods and a plain
// `_NS`; otherwise none, and the methods meet through the class.
std::optional<std::string> fast_namespace(nb::handle cls) {
    // One replaced method is enough to give up the fast path, because the compact search calls
    // none of the three and would pass over an override silently.
    if (!own_class_method(cls, names::_get_table_element, get_table_element) ||
        !own_class_method(cls, names::_result_element_to_dict, result_element_to_dict) ||
        !own_tag_method(cls))
        return std::nullopt;
    return namespace_uri(find_attr(cls, names::_NS));
}

// The exception class handed to xml::read on both paths, so that malformed XML is reported alike
// whichever one runs.
nb::object parse_error(const Call& c) {
    return getattr(nb::handle(c.state().object(Kept::ElementTree)), names::ParseError);
}

// ---- The compact search -------------------------------------------------------------------------

constexpr uint32_t none = UINT32_MAX;
// The mark for a missing attribute. It can't be 0, which is the pool offset of the first text
// kept.
constexpr uint64_t absent = UINT64_MAX;

// What an element is to the candidate tables around it. An element has a part only through its
// parent's (or as a candidate itself), so the parts of one candidate form a tree.
enum Part : uint8_t {
    // Bits, not plain values, because one element can play several parts: a matching table that is
    // a child of a candidate's obj is Candidate and Result at once, 1 | 4 = 5.
    Candidate = 1, // a table that may be the result
    Obj = 2,       // a candidate's first obj
    Result = 4,    // a child of such an obj
    Header = 8,    // a result's first h
    Row = 16,      // a result's row
    HeaderCell = 32,
    RowCell = 64,
};

// One element with a part; its children are those with a part through it, in document order.
// Texts are offsets into the search's pool (a length, then the bytes).
struct Node {
    // Children form a chain of indices into Search::nodes. Indices stay valid when the vector
    // grows, where pointers would not; last allows appending without walking the chain.
    uint32_t first = none, last = none, next = none;
    uint32_t name = none; // the local name's index in the name table
    uint8_t parts = 0;
    // Set when the first such child opens, so that a second obj or h gets no part for it, just as
    // ElementPath's find returns the first match.
    bool has_obj = false, has_header = false;
    uint64_t h = absent, t = absent, v = absent;
};

// Lets the map be searched with a string_view, without building a std::string for each element
// met.
struct TransparentHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

// The local names of the recorded elements, each kept once, with its str once it is built.
class NameTable {
  public:
    // Indices are handed out densely from 0 and never change, so callers can use them to index
    // plain vectors. A new name may move names_, so a reference from text() must not be held
    // across this call.
    uint32_t index(std::string_view name) {
        auto found = index_.find(name);
        if (found != index_.end())
            return found->second;
        const auto at = uint32_t(names_.size());
        names_.emplace_back(name);
        index_.emplace(names_.back(), at);
        return at;
    }
    size_t size() const { return names_.size(); }
    const std::string& text(uint32_t at) const { return names_[at]; }
    // Makes each str on first use and shares it afterwards. The handle is borrowed from strs_ and
    // lives as long as the table does.
    nb::handle str(uint32_t at) {
        if (strs_.size() < names_.size())
            strs_.resize(names_.size());
        if (!strs_[at].is_valid())
            strs_[at] = make_str(names_[at]);
        return strs_[at];
    }

  private:
    std::vector<std::string> names_;
    std::unordered_map<std::string, uint32_t, TransparentHash, std::equal_to<>> index_;
    std::vector<nb::object> strs_;
};

// The streaming half of the fast path. start and end keep one Open entry per open element and
// record a Node only for those with a part; once reading has stopped, result turns the nodes under
// found into Python objects. Both names and uri are borrowed, so the caller must keep them alive
// for as long as the search.
struct Search final : xml::Handler {
    const TableNames& names;
    std::string_view uri;

    struct Open {
        uint32_t node = none;
        bool table = false;
        TableNames::Standing part;
    };
    // Holds an entry for elements without a node as well. Their node is none, which is how a child
    // learns that it gets no part through its parent.
    std::vector<Open> open;
    std::vector<Node> nodes;
    std::string pool;
    NameTable local_names;
    // Candidates can nest, so this counts the open ones; the recorded data may be dropped only
    // when the outermost closes.
    size_t open_candidates = 0;
    bool parent_found = false;
    uint32_t found = none;

    Search(const TableNames& names, std::string_view uri) : names(names), uri(uri) {}

    // The URI is what lies before the brace. In "urn:tarnel:melvar:io}h" the local name starts at
    // 21, so 21 - 1 = 20 bytes are compared with the URI.
    bool in_namespace(const char* name, const char* local) const {
        return local != name && size_t(local - 1 - name) == uri.size() &&
               std::memcmp(name, uri.data(), uri.size()) == 0;
    }

    // A missing attribute becomes absent, an empty one a stored text of length 0. The difference
    // survives into the result as None against "".
    uint64_t keep(const char* text) {
        if (!text)
            return absent;
        const uint64_t at = pool.size();
        const auto size = uint32_t(std::strlen(text));
        pool.append(reinterpret_cast<const char*>(&size), sizeof size);
        pool.append(text, size);
        return at;
    }
    // Copies the length out because an offset need not be aligned for a uint32_t. The view points
    // into the pool and is good only until the pool next grows or is cleared.
    std::string_view text(uint64_t at) const {
        uint32_t size;
        std::memcpy(&size, pool.data() + at, sizeof size);
        return {pool.data() + at + sizeof size, size};
    }

    bool start(const char* name, const xml::Attributes& attributes) override {
        const char* local = local_of(name);
        Open element;
        // Tables are recognised by local name in any namespace, whereas obj, h and row below must
        // also lie in the output namespace.
        if (std::strcmp(local, "table") == 0) {
            element.table = true;
            element.part = names.of(attributes);
        }
        uint8_t parts = element.part.candidate ? Candidate : 0;
        const uint32_t parent = open.empty() ? none : open.back().node;
        if (parent != none) {
            Node& p = nodes[parent];
            const bool ns = in_namespace(name, local);
            if (p.parts & Candidate && ns && !p.has_obj && std::strcmp(local, "obj") == 0) {
                parts |= Obj;
                p.has_obj = true;
            }
            // Any child of the obj is a result, whatever its name or namespace; the same holds
            // below for the cells of a header or a row.
            if (p.parts & Obj)
                parts |= Result;
            if (p.parts & Result && ns) {
                if (!p.has_header && std::strcmp(local, "h") == 0) {
                    parts |= Header;
                    p.has_header = true;
                } else if (std::strcmp(local, "row") == 0) {
                    parts |= Row;
                }
            }
            if (p.parts & Header)
                parts |= HeaderCell;
            if (p.parts & Row)
                parts |= RowCell;
        }
        if (parts) {
            // Node numbers must stay below none, or a real node would read as the end of a chain.
            if (nodes.size() >= none)
                throw std::bad_alloc();
            element.node = uint32_t(nodes.size());
            Node node;
            node.parts = parts;
            // Only these parts have their local name read later: a result as its fallback key, the
            // cells to match columns. Other nodes keep none.
            if (parts & (Result | HeaderCell | RowCell))
                node.name = local_names.index(local);
            if (parts & Result)
                node.h = keep(attributes.find("h"));
            if (parts & HeaderCell)
                node.t = keep(attributes.find("t"));
            if (parts & RowCell)
                node.v = keep(attributes.find("v"));
            nodes.push_back(node);
            // A child with a part only as a candidate is nothing to its parent.
            if (parent != none && parts != Candidate) {
                // Fetched again on purpose: the push_back above may have moved the vector, and
                // with it the parent node.
                Node& p = nodes[parent];
                if (p.last == none)
                    p.first = element.node;
                else
                    nodes[p.last].next = element.node;
                p.last = element.node;
            }
            if (parts & Candidate)
                ++open_candidates;
        }
        // Pushed even when nothing was recorded, since end pops one entry per element.
        open.push_back(element);
        return true;
    }

    // clear(): attributes and children go, the shell stays where it is.
    void clear(uint32_t at) {
        // A passed-over parent table that lies outside the candidates has no node, and so nothing
        // to clear.
        if (at == none)
            return;
        Node& node = nodes[at];
        // Unlinks the children but leaves their nodes in the vector, because indices of open
        // elements must keep their meaning. The space is given back when the outermost candidate
        // closes.
        node.first = node.last = none;
        node.h = node.t = node.v = absent;
    }

    // The verdict on a table falls at its end tag. A parent counts only once it has closed, so a
    // matching table nested inside it is passed over, and the first candidate to close after it is
    // taken.
    bool end(const char*) override {
        const Open element = open.back();
        open.pop_back();
        if (element.table) {
            if (element.part.parent) {
                parent_found = true;
                clear(element.node);
            } else if (element.part.candidate && (!names.has_parent || parent_found)) {
                // Returns before the clean-up below, which could empty the very nodes and pool
                // that result still has to read.
                found = element.node;
                return false;
            } else {
                clear(element.node);
            }
        }
        // Nothing recorded lies outside the candidates.
        if (element.part.candidate && --open_candidates == 0) {
            // Numbering starts again at 0, which is harmless as no open element refers to a node
            // any more. The name table is kept, since the same few names tend to come back.
            nodes.clear();
            pool.clear();
        }
        return true;
    }

    uint32_t first_with(uint32_t at, Part part) const {
        for (uint32_t child = nodes[at].first; child != none; child = nodes[child].next)
            if (nodes[child].parts & part)
                return child;
        return none;
    }

    nb::object value(uint64_t at) const { return at == absent ? nb::none() : make_str(text(at)); }

    // _result_element_to_dict on the recorded result `at`.
    nb::object result_dict(const Call& c, uint32_t at) {
        // Matches header cells to row cells by name: every "h" in a header cell's name becomes
        // "p". Header cells h1 (t="Node") and h2 (t="Fx") give the columns p1 and p2, so a row
        // with p1 (v="3") and p2 (v="7.5") appends "3" to the list under "Node" and "7.5" to the
        // one under "Fx".
        const uint32_t header = first_with(at, Header);
        if (header == none)
            raise_no_headers(c);
        // The columns: each key's place among the distinct keys and the title it maps to.
        struct Column {
            uint32_t key;
            uint64_t title;
        };
        std::vector<Column> columns;
        std::vector<uint32_t> column_of(local_names.size(), none);
        nb::dict result;
        for (uint32_t cell = nodes[header].first; cell != none; cell = nodes[cell].next) {
            // A copy, both because it is rewritten and because index below may move the stored
            // names.
            std::string key = local_names.text(nodes[cell].name);
            for (char& ch : key)
                if (ch == 'h')
                    ch = 'p';
            const uint32_t k = local_names.index(key);
            // A converted key may be new to the name table, in which case its index lies just past
            // the end of column_of.
            if (k >= column_of.size())
                column_of.resize(local_names.size(), none);
            // A key met twice keeps its first place but takes the later title, which is how the
            // headers dict of the element path behaves.
            if (column_of[k] == none) {
                column_of[k] = uint32_t(columns.size());
                columns.push_back({k, nodes[cell].t});
            } else {
                columns[column_of[k]].title = nodes[cell].t;
            }
            // Equal titles share the list made last.
            set_item(result, value(nodes[cell].t), nb::list());
        }
        std::vector<PyObject*> lists; // borrowed from `result`
        // Collected only after the header loop, because a repeated title replaces its list there.
        // Two columns titled "F" thus point to the same list, and a row with "1" and "2" adds both
        // to it. The pointers stay good because result is not changed again.
        lists.reserve(columns.size());
        for (const Column& column : columns)
            lists.push_back(get_item(result, value(column.title)).ptr());
        column_of.resize(local_names.size(), none);

        std::vector<uint64_t> row;
        // The chain holds the header next to the rows, so other children are skipped. Rows that
        // stand before the header count too.
        for (uint32_t r = nodes[at].first; r != none; r = nodes[r].next) {
            if (!(nodes[r].parts & Row))
                continue;
            // Refilled for each row, so a column without a cell in this row appends None and the
            // columns stay aligned. If a cell name occurs twice in a row, the later value wins.
            row.assign(columns.size(), absent);
            uint32_t stray = none; // the first cell name that is no column key
            for (uint32_t cell = nodes[r].first; cell != none; cell = nodes[cell].next) {
                const uint32_t name = nodes[cell].name;
                // With columns p1 and p2, a cell p3 has no entry here and becomes the stray key,
                // reported as KeyError 'p3' after the two columns have been appended.
                const uint32_t column = name < column_of.size() ? column_of[name] : none;
                if (column != none)
                    row[column] = nodes[cell].v;
                else if (stray == none)
                    stray = name;
            }
            // The columns are appended before the first stray key fails, as the row mapping
            // holds them first.
            for (size_t i = 0; i < columns.size(); ++i)
                checked_status(PyList_Append(lists[i], value(row[i]).ptr()));
            if (stray != none)
                raise_with(PyExc_KeyError, local_names.str(stray));
        }
        return std::move(result);
    }

    // Call only when found is set. A table without an obj and one whose obj is empty raise the
    // same error. Results that share a name collapse into one entry, the later replacing the
    // earlier.
    nb::object result(const Call& c, nb::handle table_name) {
        const uint32_t obj = first_with(found, Obj);
        if (obj == none)
            raise_no_results(c, table_name);
        nb::dict result;
        if (nodes[obj].first == none)
            raise_no_results(c, table_name);
        for (uint32_t r = nodes[obj].first; r != none; r = nodes[r].next) {
            nb::object converted = result_dict(c, r);
            const Node& node = nodes[r];
            set_item(result, node.h == absent ? local_names.str(node.name) : make_str(text(node.h)),
                     converted);
        }
        return std::move(result);
    }
};

// The names, the search and the URI behind it all live until the result is built, which happens
// only after reading has ended; a table that is not found thus costs no Python result.
nb::object fast_result(Call& c, std::string_view uri) {
    auto [cls, file, table_name, parent] = c.args<4>();
    TableNames names(table_name, parent);
    Search search(names, uri);
    xml::read(file, search, parse_error(c));
    if (search.found == none)
        raise_not_found(c, table_name, parent, names.has_parent);
    return search.result(c, table_name);
}

// ---- Real elements --------------------------------------------------------------------------

// The candidate tables as ElementTree's tree builder holds them under iterparse: tables passed
// over cleared once their piece has been read (so a tail that arrives later is kept), the search
// ended with the piece of the match. Nothing outside the candidates is built.
class TableBuilder final : public xml::ElementBuilder {
  public:
    // Keeps only a reference to the names, so they must outlive the builder, as the local in
    // get_table_element does.
    TableBuilder(const TableNames& names, nb::handle element_type)
        : ElementBuilder(element_type), names_(names) {}

    // The match, and at the same time the flag that finishing() reports.
    nb::object found;

  private:
    struct Open {
        bool table = false;
        TableNames::Standing part;
    };

    bool opens(const char* name, const xml::Attributes& attributes) override {
        Open element;
        if (std::strcmp(local_of(name), "table") == 0) {
            element.table = true;
            element.part = names_.of(attributes);
        }
        // Pushed for any element, table or not, because closed pops one entry each time.
        open_.push_back(element);
        return element.part.candidate;
    }

    // Takes the same decisions in the same order as Search::end; a change to one needs the other,
    // or the two paths will pick different tables. The element is not valid for a table outside
    // the candidates, hence the checks before keeping it.
    void closed(const char*, const nb::object& element, bool) override {
        const Open closed = open_.back();
        open_.pop_back();
        if (!closed.table)
            return;
        if (closed.part.parent) {
            parent_found_ = true;
            if (element.is_valid())
                to_clear_.push_back(element);
        } else if (closed.part.candidate && (!names_.has_parent || parent_found_)) {
            found = element;
            stop();
        } else if (element.is_valid()) {
            to_clear_.push_back(element);
        }
    }

    // Element.clear() drops the tail along with attributes, text and children, which is why the
    // moment of the call matters. Emptying the list afterwards keeps an element from being cleared
    // a second time, which would take a tail that arrived since.
    void fed() override {
        for (nb::object& element : to_clear_)
            call_method(element, names::clear);
        to_clear_.clear();
    }

    bool finishing() const override { return found.is_valid(); }

    const TableNames& names_;
    std::vector<Open> open_;
    bool parent_found_ = false;
    std::vector<nb::object> to_clear_;
};

// ---- The methods ----------------------------------------------------------------------------

nb::object get_table_element(Call& c) {
    // Does not move the stream itself; get_result rewinds it before calling this through the
    // class.
    auto [cls, file, table_name, parent] = c.args<4>();
    TableNames names(table_name, parent);
    nb::object element_type =
        getattr(nb::handle(c.state().object(Kept::ElementTree)), names::Element);
    TableBuilder builder(names, element_type);
    xml::read(file, builder, parse_error(c));
    if (!builder.found.is_valid())
        raise_not_found(c, table_name, parent, names.has_parent);
    return builder.found;
}

// The local name of a tag: what follows the last "}".
nb::object local_name(nb::handle tag) {
    // A tag that is not an exact str is asked for its own rpartition. Item 2 is the part after the
    // brace, or the whole text when there is none.
    if (!PyUnicode_CheckExact(tag.ptr()))
        return item(call_method(tag, names::rpartition, {names::brace}), 2);
    const Py_ssize_t size = PyUnicode_GET_LENGTH(tag.ptr());
    // Searches backwards; -1 means no brace and -2 an error. For "{urn:x}row" the brace is at 6,
    // so the substring from 7 to 10 is "row".
    const Py_ssize_t brace = PyUnicode_FindChar(tag.ptr(), '}', 0, size, -1);
    if (brace == -2)
        throw_pending();
    if (brace < 0)
        return nb::borrow(tag);
    return checked(PyUnicode_Substring(tag.ptr(), brace + 1, size));
}

nb::object tag_without_ns(Call& c) {
    auto [elem] = c.args<1>();
    return local_name(getattr(elem, names::tag));
}

// `cls._tag_without_ns(elem)`, computed here while it is the module's own.
struct TagOf {
    nb::handle cls;
    bool own;
    // The check is made once per conversion, not per cell, so the many calls that follow need no
    // further look at the class.
    explicit TagOf(nb::handle cls) : cls(cls), own(own_tag_method(cls)) {}
    nb::object operator()(nb::handle elem) const {
        return own ? local_name(getattr(elem, names::tag))
                   : call_method(cls, names::_tag_without_ns, {elem});
    }
};

// The conversion on real elements, whose outcome result_dict has to reproduce. It goes over the
// header twice, first for key to title and then for title to list, and afterwards sends each row's
// values through both mappings.
nb::object result_element_to_dict(Call& c) {
    auto [cls, element] = c.args<2>();
    nb::object ns = getattr(cls, names::_NS);
    nb::object header = call_method(element, names::find, {names::h_path, ns});
    // Compared with None, not tested for truth, as an Element without children has counted as
    // false; an empty header is still a header.
    if (header.is_none())
        raise_no_headers(c);
    const TagOf tag_of(cls);

    nb::dict headers;
    nb::object cells = iterate(header);
    while (nb::object cell = next_item(cells)) {
        nb::object key = tag_of(cell);
        // The count of -1 replaces each "h" in the name, so "hh1" becomes "pp1". A str subclass or
        // another type goes through its own replace method.
        key = PyUnicode_CheckExact(key.ptr())
                  ? checked(PyUnicode_Replace(key.ptr(), names::h.ptr(), names::p.ptr(), -1))
                  : call_method(key, names::replace, {names::h, names::p});
        // get returns None for a missing "t", so an untitled column is filed under the key None.
        set_item(headers, key, call_method(cell, names::get, {names::t}));
    }
    nb::dict result;
    cells = iterate(header);
    while (nb::object cell = next_item(cells))
        set_item(result, call_method(cell, names::get, {names::t}), nb::list());

    nb::object rows = iterate(call_method(element, names::findall, {names::row_path, ns}));
    while (nb::object row = next_item(rows)) {
        // Starts with all header keys set to None. That supplies the value for missing cells and
        // puts the header's keys ahead of any stray one.
        nb::dict row_dict;
        for (auto [key, value] : headers)
            set_item(row_dict, key, nb::none());
        nb::object row_cells = iterate(row);
        while (nb::object cell = next_item(row_cells))
            set_item(row_dict, tag_of(cell), call_method(cell, names::get, {names::v}));
        for (auto [key, value] : row_dict) {
            // A cell name that no header cell produced is absent from headers, so this lookup is
            // where a stray key fails.
            nb::object values = get_item(result, get_item(headers, key));
            call_method(values, names::append, {value});
        }
    }
    return std::move(result);
}

nb::object get_result(Call& c) {
    auto [cls, file, table_name, parent] = c.args<4>();
    // Taken before the rewind, so that the stream can be put back where the caller had it and
    // several tables can be read in turn.
    nb::object position = call_method(file, names::tell);
    call_method(file, names::seek, {nb::int_(0)});

    nb::object result;
    // Decided anew on each call, so a method or _NS replaced on the class takes effect with the
    // next one.
    if (std::optional<std::string> uri = fast_namespace(cls)) {
        result = fast_result(c, *uri);
    } else {
        // Each step goes through cls, so an override in a subclass is the one that runs.
        nb::object table = call_method(cls, names::_get_table_element, {file, table_name, parent});
        nb::object obj =
            call_method(table, names::find, {names::obj_path, getattr(cls, names::_NS)});
        if (obj.is_none())
            raise_no_results(c, table_name);
        nb::dict results;
        nb::object children = iterate(obj);
        while (nb::object child = next_item(children)) {
            nb::object converted = call_method(cls, names::_result_element_to_dict, {child});
            // Asks the attribute mapping directly, so that a missing "h" shows up as a KeyError
            // and the local tag name stands in. An empty "h" is present and stays the key; any
            // error but KeyError is passed on.
            nb::object name =
                nb::steal(PyObject_GetItem(getattr(child, names::attrib).ptr(), names::h.ptr()));
            if (!name.is_valid()) {
                if (!PyErr_ExceptionMatches(PyExc_KeyError))
                    throw_pending();
                PyErr_Clear();
                name = call_method(cls, names::_tag_without_ns, {child});
            }
            set_item(results, name, converted);
        }
        // Reached when the obj exists but has no children, the counterpart of the empty-chain
        // check in Search::result.
        if (PyDict_GET_SIZE(results.ptr()) == 0)
            raise_no_results(c, table_name);
        result = std::move(results);
    }
    call_method(file, names::seek, {position});
    return result;
}

} // namespace

void bind_output_parser(Module& m) {
    ClassBuilder cls(m, "OutputFileParser", {},
                     " Reads result tables out of the output XML of a melvar analysis.\n\n"
                     "    Each table is read from the start of the stream; afterwards the stream "
                     "is put back where it\n    stood, so several tables can be read one after "
                     "another from one open stream::\n\n"
                     "        reactions = OutputFileParser.get_result(output, 'Reactions')\n"
                     "        forces = OutputFileParser.get_result(output, '2D internal forces')\n"
                     "    ");
    // One key in a plain dict is exactly the shape namespace_uri accepts. A second prefix added
    // here would turn off the compact search for all calls.
    nb::dict ns;
    set_item(ns, names::melvar, make_str(output_namespace));
    cls.attr("_NS", ns);
    // The functions registered here are the ones fast_namespace compares with, so another function
    // under one of the three helper names means the slower path. The parameter order is also the
    // order in which each function unpacks c.args. For _get_table_element, parent must stay
    // positional, as get_result passes it that way.
    cls.class_method({"get_result",
                      get_result,
                      {cls_(), arg("file", Ann::expr("BinaryIO")), arg("table_name", Ann::str()),
                       kwonly("parent", Ann::str()).def_none()},
                      Ann::expr("Dict[str, dict]"),
                      " Reads one result table of the output XML.\n\n"
                      "        :param file: the output XML, a seekable binary stream\n"
                      "        :param table_name: the \"name\" attribute of the table element "
                      "(e.g. \"Result classes - UGT\")\n"
                      "        :param parent: the name of the parent, e.g. a result class. When "
                      "the I/O document of melvar\n"
                      "            indents tables, several tables bear the same name; a parent "
                      "name selects the one that\n"
                      "            follows the table of that name (one level of indenting). "
                      "Without a parent the first\n"
                      "            table of that name is returned.\n"
                      "        :return: result name to a mapping of column title to the values "
                      "of its rows, as texts\n"
                      "        :raises MelvarParsingError: the table cannot be found, or the "
                      "table holds no results\n        "})
        .class_method({"_get_table_element",
                       get_table_element,
                       {cls_(), arg("file", Ann::expr("BinaryIO")), arg("table_name", Ann::str()),
                        arg("parent", Ann::str()).def_none()},
                       Ann::expr("ET.Element")})
        .class_method({"_result_element_to_dict",
                       result_element_to_dict,
                       {cls_(), arg("element", Ann::expr("ET.Element"))},
                       Ann::expr("Dict[str, list]")})
        .static_method({"_tag_without_ns",
                        tag_without_ns,
                        {arg("elem", Ann::expr("ET.Element"))},
                        Ann::str()});
    cls.finish_and_bind();
}

} // namespace tarnel::melvar_model
