// The XML reader shared by the output-file readers: expat over a Python byte or text stream,
// giving the events, errors and stream positions of xml.etree.ElementTree.iterparse on the same
// stream.
#pragma once

#include <nanobind/nanobind.h>

#include <cstring>
#include <string_view>

namespace tarnel::xml {

namespace nb = nanobind;

// Names and values are UTF-8. A name in a namespace is "uri}local", so only a name outside
// every namespace equals a plain name, as the standard reader's names do.
struct Attribute {
    const char* name;
    const char* value;
};

// The attributes of a start tag, in document order, then those defaulted by the DTD.
class Attributes {
  public:
    explicit Attributes(const char* const* pairs) : pairs_(pairs) {}

    // The value of attribute `name`, or null.
    const char* find(const char* name) const {
        for (const char* const* p = pairs_; *p; p += 2)
            if (std::strcmp(p[0], name) == 0)
                return p[1];
        return nullptr;
    }

    struct End {};
    class Iterator {
      public:
        explicit Iterator(const char* const* at) : at_(at) {}
        Attribute operator*() const { return {at_[0], at_[1]}; }
        Iterator& operator++() {
            at_ += 2;
            return *this;
        }
        bool operator==(End) const { return *at_ == nullptr; }

      private:
        const char* const* at_;
    };
    Iterator begin() const { return Iterator(pairs_); }
    End end() const { return {}; }

  private:
    const char* const* pairs_;
};

// What a reading reports, in document order. Returning false stops the reading there. An
// exception thrown by a handler stops it too and leaves `read` unchanged.
class Handler {
  public:
    virtual bool start(const char* name, const Attributes& attributes);
    virtual bool end(const char* name);
    // Character data of the innermost open element, in one or more pieces (entities and
    // character references expanded, CDATA sections as their content).
    virtual bool text(std::string_view piece);
    // A comment. It carries nothing, but ElementTree's tree builder places the text gathered
    // before it into the tree there.
    virtual bool comment();
    // After the events of each piece that the reading fed, as iterparse's loop sees them: one
    // piece's at a time, after the tree builder has seen the whole piece.
    virtual void fed();
    // Whether the reading is to end with the current piece, asked after each piece: its remaining
    // events are reported first and an error after them is not raised (iterparse reports it only
    // after the events before it, when its loop has ended; only the error of the end of the
    // document, from iterparse's close, comes first), `fed` is called, and `read` returns Stopped.
    virtual bool finishing() const;

  protected:
    ~Handler() = default;
};

enum class Ending { Document, Stopped };

// Reads `stream` (an object whose read(size) gives bytes or str, in any mix) from where it stands
// to the end of the document (a piece that is not true, whatever its type or length, such as b""
// or None), or until a handler stops. iterparse's pieces are what its reads of 16 KiB give; they
// are counted across the reading's own reads, whatever each gives: a read from a piece's start
// that gives less than a piece and than asked is such a piece, any other stream's pieces are
// 16 KiB, and a piece's events come once the whole piece is read. A str piece is read as its
// UTF-8, the document's declared encoding passed over, as iterparse reads a text stream; a
// character without UTF-8 (a lone surrogate) raises the codec's error of iterparse's piece that
// holds it, after the events of its pieces before it. A document that is not well-formed raises
// `parse_error` (ElementTree's ParseError) with the standard reader's text, `code` and
// `position`; the stream then stands where iterparse leaves it for a document whose tokens fit in
// its read size. An encoding that Python's codecs decode as single bytes is read as the standard
// reader reads it.
Ending read(nb::handle stream, Handler& handler, nb::handle parse_error);

// The same reading one piece at a time, for a reader that hands out what it found between
// pieces: step() reads and reports one piece and gives the ending once there is one (no further
// step is then made). A failure leaves the reading unusable.
class Reading {
  public:
    Reading(nb::handle stream, Handler& handler, nb::handle parse_error);
    ~Reading();
    Reading(const Reading&) = delete;
    Reading& operator=(const Reading&) = delete;
    // Null while the document goes on.
    const Ending* step();

  private:
    struct State;
    State* state_;
};

} // namespace tarnel::xml
