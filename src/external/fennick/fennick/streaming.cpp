// RcsOutputFileParser: the result XML streamed through the XML reader, section by section, with
// standard elements built inside sections only and each section emptied when the next is asked
// for.
#include "readers.h"

#include "binding/iterator.h"
#include "xml/builder.h"
#include "xml/reader.h"

#include <cstring>
#include <memory>
#include <vector>

namespace tarnel::fennick::names {
Name _file{"_file"}, _id{"_id"}, _pos{"_pos"}, _reset_file{"_reset_file"}, clear{"clear"},
    Element{"Element"}, id_{"id_"}, section_results{"section_results"}, seek{"seek"},
    SubElement{"SubElement"}, tell{"tell"};
} // namespace tarnel::fennick::names

namespace tarnel::fennick::readers {

namespace {

// The section elements of a document, elements built only inside sections; completed sections
// are queued until handed out.
class SectionBuilder final : public xml::ElementBuilder {
  public:
    SectionBuilder(nb::handle element_class, nb::handle sub_element)
        : ElementBuilder(element_class, sub_element) {}

    // Sections in the order of their end tags. SectionPass::next takes them from the front and
    // clears the vector once all are taken.
    std::vector<nb::object> done_;
    size_t taken_ = 0;

  private:
    static bool section(const char* name) {
        return std::strcmp(name, "SectionConcreteCheckResult") == 0;
    }
    bool opens(const char* name, const xml::Attributes&) override { return section(name); }
    // Nested sections are queued too, the inner first.
    void closed(const char* name, const nb::object& element, bool) override {
        if (element.is_valid() && section(name))
            done_.push_back(element);
    }
};

// The iterator behind section_results(). Each next() empties the section handed out before, then
// loops until it can hand out a queued section, raise a kept parse error or finish; failing that,
// it reads one more step. The queue comes first because the step that ended or failed may have
// completed sections too.
class SectionPass final : public IteratorState {
  public:
    SectionPass(nb::handle parser, nb::handle element_tree)
        : parser_(nb::borrow(parser)), element_class_(getattr(element_tree, names::Element)),
          sub_element_(getattr(element_tree, names::SubElement)),
          parse_error_(getattr(element_tree, names::ParseError)) {}

    nb::object next() override {
        // Opening waits for the first request, so creating the iterator does not move the stream.
        // Reading starts at offset 0, wherever the stream stood.
        if (!builder_) {
            stream_ = getattr(parser_, names::_file);
            call_method(stream_, names::seek, {nb::int_(0)});
            builder_ = std::make_unique<SectionBuilder>(element_class_, sub_element_);
            reading_ = std::make_unique<xml::Reading>(stream_, *builder_, parse_error_);
        }
        // The SectionResult given out holds this same element, so its results must be read before
        // the next section is asked for. After list(parser.section_results()) every element has
        // been emptied; only the ids, stored apart, remain.
        if (handed_.is_valid()) {
            call_method(handed_, names::clear);
            handed_ = nb::object();
        }
        for (;;) {
            if (builder_->taken_ < builder_->done_.size()) {
                nb::object element = builder_->done_[builder_->taken_];
                // Emptied and stepped over before the id is read: the queue no longer keeps the
                // element alive, and an error below does not bring the same section back.
                builder_->done_[builder_->taken_++] = nb::object();
                nb::object id = integer(text_of(child(element, "SectionId")));
                // Looked up on the parser, so a subclass can supply its own SectionResult.
                nb::object section = call(getattr(parser_, names::SectionResult), {id, element});
                handed_ = element;
                return section;
            }
            // Reached only when taken_ equals the queue's size, so no waiting section is lost and
            // the queue does not grow with the document.
            builder_->done_.clear();
            builder_->taken_ = 0;
            // If sections 1 and 2 end before malformed markup, both are handed out and the third
            // request raises here. failure_ is emptied first, so the error is raised once.
            if (failure_.is_valid()) {
                nb::object failure = failure_;
                failure_ = nb::object();
                PyErr_SetObject(type_of(failure).ptr(), failure.ptr());
                throw_pending();
            }
            // A pass given up halfway does not get here, which is why section_result resets the
            // file itself.
            if (ended_) {
                call_method(parser_, names::_reset_file);
                return {};
            }
            try {
                // A non-null result marks the end of the document. The loop still goes round
                // again, as this step may have queued a section.
                ended_ = reading_->step() != nullptr;
            } catch (nb::python_error& e) {
                // The sections that ended before the fault are handed out first.
                if (!e.matches(parse_error_))
                    throw;
                failure_ = nb::borrow(e.value());
            }
        }
    }

    // The reading goes first, as it was given a reference to the builder. The handed-out element
    // is let go but not cleared, so closing leaves the last section readable.
    void close() override {
        reading_.reset();
        builder_.reset();
        handed_ = nb::object();
    }

  private:
    nb::object parser_, element_class_, sub_element_, parse_error_, stream_;
    // Declared before reading_, so that plain destruction, which runs in reverse order, also ends
    // the reading before its builder.
    std::unique_ptr<SectionBuilder> builder_;
    std::unique_ptr<xml::Reading> reading_;
    nb::object handed_, failure_;
    bool ended_ = false;
};

// Each call makes a new pass, but the passes of one parser share its stream: starting a second
// seeks to 0 under the first, so run them one after another.
nb::object section_results(Call& c) {
    nb::handle et = c.state().object(Kept::ElementTree);
    return make_iterator(std::make_unique<SectionPass>(c.self(), et));
}

// Searches from the start of the file and stops at the first equal id. The pass is not advanced
// after the match, so the returned section is still filled. A search that finds nothing has run to
// the end and raises ParsingError.
nb::object section_result(Call& c) {
    auto [self, id] = c.args<2>();
    nb::object pass = call_method(self, names::section_results);
    while (nb::object section = next_item(pass)) {
        if (eq(getattr(section, names::id_), id)) {
            call_method(self, names::_reset_file);
            return section;
        }
    }
    not_available(c, "section with id '", id);
}

// Goes back to where the stream stood when the parser was made, not to 0. For a stream passed in
// at offset 120, a full pass reads from 0 and leaves it at 120.
nb::object reset_file(Call& c) {
    nb::handle self = c.self();
    call_method(getattr(self, names::_file), names::seek, {getattr(self, names::_pos)});
    return nb::none();
}

nb::object stream_position(Call& c) {
    return call_method(c[1], names::tell);
}

nb::object section_result_init(Call& c) {
    auto [self, id, element] = c.args<3>();
    setattr(self, names::_id, id);
    setattr(self, names::_element, element);
    return nb::none();
}

nb::object section_id(Call& c) {
    return getattr(c.self(), names::_id);
}

// Only the position is recorded here; nothing is parsed, so malformed XML shows up during
// iteration and not on construction.
nb::object parser_init(Call& c) {
    auto [self, xml_file] = c.args<2>();
    setattr(self, names::_pos, call_method(xml_file, names::tell));
    setattr(self, names::_file, xml_file);
    return nb::none();
}

// All result methods share section_getter and differ in the Getter that `native` points to. Only
// the address is kept, so `g` must outlive the definition.
FunctionDef getter(const char* name, const Getter& g, const char* doc,
                   const char* ret = "List[Optional[dict]]") {
    FunctionDef def{name, section_getter, {self_()}, Ann::expr(ret), doc};
    def.native = const_cast<Getter*>(&g);
    return def;
}

} // namespace

void bind_streaming(Module& m) {
    ClassBuilder parser(m, "RcsOutputFileParser", {},
                        " Streaming reader of the fennick result XML, section by section.\n\n"
                        "    Results that can be extracted per section, see SectionResult: "
                        "capacity, shear, torsion,\n"
                        "    interaction, crack_width, detailing, stress_limitation and "
                        "fatigue.\n\n"
                        "    Usage::\n\n"
                        "        parser = RcsOutputFileParser(xml_file)\n"
                        "        for section in parser.section_results():\n"
                        "            section.shear()\n\n"
                        "        section = parser.section_result(4)\n"
                        "        for extreme in section.extremes():\n"
                        "            extreme['capacity']\n    ");
    ClassBuilder section(parser, "SectionResult", {},
                         " Parsed result section, on which specific results can be retrieved. ");
    section.method({"__init__",
                    section_result_init,
                    {self_(), arg("id_", Ann::int_()), arg("element", Ann::expr("ET.Element"))},
                    Ann::returns_none(),
                    " Not for direct use: take the sections from "
                    ":meth:`RcsOutputFileParser.section_results`. "});
    section.property(
        {"id_", section_id, {self_()}, Ann::int_(), " The 'SectionId' of the current section. "});
    section.method(getter("capacity", capacity_getter,
                          " The capacity results of all extremes." FENNICK_PER_EXTREME));
    section.method(
        getter("shear", shear_getter, " The shear results of all extremes." FENNICK_PER_EXTREME));
    section.method(getter("torsion", torsion_getter,
                          " The torsion results of all extremes." FENNICK_PER_EXTREME));
    section.method(getter("interaction", interaction_getter,
                          " The interaction results of all extremes." FENNICK_PER_EXTREME));
    section.method(getter(
        "crack_width", crack_width_getter,
        " The short- and long-term crack width results of all extremes." FENNICK_PER_EXTREME));
    section.method(getter("detailing", detailing_getter,
                          " The unity checks of the longitudinal reinforcement and of the shear "
                          "reinforcement of all\n        extremes." FENNICK_PER_EXTREME));
    section.method(getter("stress_limitation", stress_limitation_getter,
                          " The short- and long-term stress limitation results of all "
                          "extremes." FENNICK_PER_EXTREME));
    section.method(getter("fatigue", fatigue_getter,
                          " The fatigue results of all extremes." FENNICK_PER_EXTREME));
    section.method({"extremes",
                    extremes,
                    {self_()},
                    Ann::expr("List[dict]"),
                    " All results combined per extreme for the current section. "});
    // SectionPass::next and the whole-file parser's result_method both find the class through this
    // attribute.
    parser.attr("SectionResult", section.finish());
    parser.method({"__init__",
                   parser_init,
                   {self_(), arg("xml_file", Ann::expr("BinaryIO"))},
                   Ann::returns_none(),
                   "\n        :param xml_file: fennick XML output file\n        "});
    parser.method({"section_results",
                   section_results,
                   {self_()},
                   Ann::expr("Iterator['RcsOutputFileParser.SectionResult']"),
                   " Iterate over the sections of the result file, one at a time. "});
    parser.method({"section_result",
                   section_result,
                   {self_(), arg("id_", Ann::int_())},
                   Ann::expr("'RcsOutputFileParser.SectionResult'"),
                   " The section with the given 'SectionId'. "});
    parser.method({"_reset_file", reset_file, {self_()}, Ann::returns_none()});
    parser.finish_and_bind();
}

} // namespace tarnel::fennick::readers

namespace tarnel::fennick {

void bind_readers(Module& m) {
    readers::bind_streaming(m);
    readers::bind_whole(m);
}

} // namespace tarnel::fennick
