// Test-only module: the XML reader's events over a stream, in the form of ElementTree's, to be
// compared with iterparse.
#include "binding/binding.h"
#include "xml/reader.h"

#include <string>

namespace tarnel::bindtest_xml {

using namespace tarnel::binding;

namespace {

namespace names {
inline Name ParseError{"ParseError"};
inline Name append{"append"};
} // namespace names

// The module state's slot: xml.etree.ElementTree, whose ParseError the reader raises.
enum class Kept { ElementTree };

// ElementTree's form of a name: "{uri}local" for "uri}local".
nb::object universal(const char* name) {
    const std::string text = name;
    return make_str(text.find('}') == std::string::npos ? text : "{" + text);
}

// ("start", tag, attrib), ("end", tag) and the text between them in one str, kept until the next
// start or end as ElementTree's tree builder keeps it. After `limit` starts and ends it stops.
struct Recorder final : xml::Handler {
    nb::handle events;
    Py_ssize_t limit;
    std::string pending;

    Recorder(nb::handle events, Py_ssize_t limit) : events(events), limit(limit) {}

    bool counted(nb::object event) {
        if (!pending.empty()) {
            call_method(events, names::append, {make_str(pending)});
            pending.clear();
        }
        call_method(events, names::append, {event});
        return limit < 0 || --limit > 0;
    }
    bool start(const char* name, const xml::Attributes& attributes) override {
        nb::dict attrib;
        for (xml::Attribute attribute : attributes)
            attrib[universal(attribute.name)] = make_str(attribute.value);
        return counted(nb::make_tuple("start", universal(name), attrib));
    }
    bool end(const char* name) override { return counted(nb::make_tuple("end", universal(name))); }
    bool text(std::string_view piece) override {
        pending += piece;
        return true;
    }
};

// Appends the events of reading `stream` to `events` (through its append), so that they stay when
// the reading fails; gives "stopped" or "document".
nb::object read_events(Call& c) {
    auto [stream, events, limit] = c.args<3>();
    Recorder recorder(events, to_index(limit));
    nb::object parse_error =
        getattr(nb::handle(c.state().object(Kept::ElementTree)), names::ParseError);
    const xml::Ending ending = xml::read(stream, recorder, parse_error);
    return nb::str(ending == xml::Ending::Stopped ? "stopped" : "document");
}

// ("start", tag), ("end", tag) and "comment" as reported, "fed" after each piece; from the
// `finish_after`th start or end on, the reading ends with its current piece.
struct PieceRecorder final : xml::Handler {
    nb::handle events;
    Py_ssize_t finish_after;
    Py_ssize_t seen = 0;

    PieceRecorder(nb::handle events, Py_ssize_t finish_after)
        : events(events), finish_after(finish_after) {}

    bool counted(nb::object event) {
        call_method(events, names::append, {event});
        ++seen;
        return true;
    }
    bool start(const char* name, const xml::Attributes&) override {
        return counted(nb::make_tuple("start", universal(name)));
    }
    bool end(const char* name) override { return counted(nb::make_tuple("end", universal(name))); }
    bool comment() override {
        call_method(events, names::append, {nb::str("comment")});
        return true;
    }
    void fed() override { call_method(events, names::append, {nb::str("fed")}); }
    bool finishing() const override { return finish_after >= 0 && seen >= finish_after; }
};

nb::object read_pieces(Call& c) {
    auto [stream, events, finish_after] = c.args<3>();
    PieceRecorder recorder(events, to_index(finish_after));
    nb::object parse_error =
        getattr(nb::handle(c.state().object(Kept::ElementTree)), names::ParseError);
    const xml::Ending ending = xml::read(stream, recorder, parse_error);
    return nb::str(ending == xml::Ending::Stopped ? "stopped" : "document");
}

void body(Module& m) {
    m.state().keep(Kept::ElementTree, m.import_hidden("xml.etree.ElementTree"));
    m.function({"read_events", read_events, {arg("stream"), arg("events"), arg("limit").def(-1)}});
    m.function(
        {"read_pieces", read_pieces, {arg("stream"), arg("events"), arg("finish_after").def(-1)}});
}

const ModuleSpec definition{"tarnel._bindtest_xml", body};

} // namespace

} // namespace tarnel::bindtest_xml

TARNEL_MODULE(_bindtest_xml, tarnel::bindtest_xml::definition)
