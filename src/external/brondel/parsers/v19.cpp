// The table blocks of version 19:
//   \[(?P<name>[^\r\n]*?)\]LB\[TABLE\]LB\[COLUMN INDICATION\]LB(?P<columns>.*?)LB
//   \[END OF COLUMN INDICATION\]LB\[DATA\]LB(?P<data>.*?)LB\[END OF DATA\]LB\[END OF TABLE\]LB
//   \[END OF (?P=name)\](?:\r\n|\n|\r|\Z)
// under DOTALL, LB being (?:\r\n|\n|\r). A name cannot cross a line break, so the "]" that
// closes it is the last character of its line. The closing lines of the columns and of the data
// are indexed once, only those a line break precedes (no lazy group can end before the others);
// those of the data by the hash of the name they close, and the names of the openings of a line
// are hashed once per line, so every opening finds its closing line with one search.
#include "scan.h"

#include <algorithm>
#include <unordered_map>

namespace tarnel::brondel::scan {

namespace {

constexpr Text end_columns = "[END OF COLUMN INDICATION]";
constexpr Text end_data = "[END OF DATA]";

// The end of the literal `lit` after the first line break at `at`, or npos.
size_t after_line(Text s, size_t at, Text lit) {
    const size_t n = line_break(s, at);
    return n && starts(s, at + n, lit) ? at + n + lit.size() : npos;
}

// The position of the line break that ends a lazy group begun at `d` just before the closing
// line at `c`: the earliest of the two-character and one-character breaks, or npos.
size_t break_before(Text s, size_t d, size_t c) {
    if (c >= d + 2 && s[c - 2] == '\r' && s[c - 1] == '\n')
        return c - 2;
    if (c >= d + 1 && (s[c - 1] == '\n' || s[c - 1] == '\r'))
        return c - 1;
    return npos;
}

size_t segment_end(Text s, size_t i) {
    while (i < s.size() && s[i] != '\r' && s[i] != '\n')
        ++i;
    return i;
}

struct Closing {
    size_t at;   // the "[END OF DATA]" line
    size_t name; // its table's name, up to the "]" that ends the line
    size_t name_end;
    size_t end; // the end of the match
};

class TableFinder {
  public:
    explicit TableFinder(Text s) : s_(s) {
        auto after_break = [s](size_t c) {
            return c > 0 && (s[c - 1] == '\n' || s[c - 1] == '\r');
        };
        for (size_t c = s.find(end_columns); c != npos; c = s.find(end_columns, c + 1)) {
            if (!after_break(c))
                continue;
            const size_t o = after_line(s, c + end_columns.size(), "[DATA]");
            if (o != npos && line_break(s, o))
                columns_.push_back(c);
        }
        for (size_t c = s.find(end_data); c != npos; c = s.find(end_data, c + 1)) {
            if (!after_break(c))
                continue;
            size_t p = after_line(s, c + end_data.size(), "[END OF TABLE]");
            if (p == npos)
                continue;
            p = after_line(s, p, "[END OF ");
            if (p == npos)
                continue;
            const size_t e = segment_end(s, p);
            if (e == p || s[e - 1] != ']')
                continue;
            const size_t end = e + (e < s.size() ? line_break(s, e) : 0);
            const size_t index = closings_.size();
            closings_.push_back({c, p, e - 1, end});
            by_name_[TextHash::key(TextHash::of(s.substr(p, e - 1 - p)), e - 1 - p)].push_back(
                index);
        }
    }

    std::vector<Table> all() {
        std::vector<Table> tables;
        size_t pos = 0;
        size_t seg_end = 0;
        while ((pos = s_.find('[', pos)) != npos) {
            if (pos >= seg_end) {
                seg_end = segment_end(s_, pos);
                seg_begin_ = pos;
                suffix_.clear();
            }
            Table t;
            size_t end = match_at(pos, seg_end, t);
            if (end == npos) {
                ++pos;
                continue;
            }
            tables.push_back(t);
            pos = end;
        }
        return tables;
    }

  private:
    size_t match_at(size_t a, size_t seg_end, Table& t) {
        const size_t e = seg_end - 1;
        if (seg_end == a + 1 || s_[e] != ']')
            return npos;
        size_t o = after_line(s_, e + 1, "[TABLE]");
        if (o == npos || (o = after_line(s_, o, "[COLUMN INDICATION]")) == npos)
            return npos;
        t.name = {a + 1, e};
        const size_t n = line_break(s_, o);
        if (!n)
            return npos;
        size_t end = columns_from(o + n, t);
        if (end == npos && n == 2)
            end = columns_from(o + 1, t);
        return end;
    }

    // (?P<columns>.*?) from `cs` and the rest of the block.
    size_t columns_from(size_t cs, Table& t) {
        auto it = std::lower_bound(columns_.begin(), columns_.end(), cs + 1);
        if (it == columns_.end())
            return npos;
        // A later closing line leaves the data less room: only the first can match.
        t.columns = {cs, break_before(s_, cs, *it)};
        const size_t o = *it + end_columns.size();
        const size_t data = o + line_break(s_, o) + 6; // past "[DATA]"
        const size_t n = line_break(s_, data);
        size_t end = data_from(data + n, t);
        if (end == npos && n == 2)
            end = data_from(data + 1, t);
        return end;
    }

    // The hash of the name that begins at `b` of the current line and ends before its last "]":
    // the hashes of all its suffixes are taken at once, from the right.
    uint64_t name_hash(size_t b, size_t name_end) {
        if (suffix_.empty()) {
            suffix_.resize(name_end - seg_begin_ + 1, 0);
            for (size_t i = name_end; i-- > seg_begin_;)
                suffix_[i - seg_begin_] =
                    TextHash::add(TextHash::mul(suffix_[i + 1 - seg_begin_], TextHash::base()),
                                  static_cast<unsigned char>(s_[i]));
        }
        return suffix_[b - seg_begin_];
    }

    // (?P<data>.*?) from `d` up to the closing lines of a table of the same name.
    size_t data_from(size_t d, Table& t) {
        const Text name = t.name.of(s_);
        auto found = by_name_.find(TextHash::key(name_hash(t.name.begin, t.name.end), name.size()));
        if (found == by_name_.end())
            return npos;
        const std::vector<size_t>& list = found->second;
        auto it = std::lower_bound(list.begin(), list.end(), d + 1,
                                   [&](size_t i, size_t v) { return closings_[i].at < v; });
        for (; it != list.end(); ++it) {
            const Closing& c = closings_[*it];
            if (s_.substr(c.name, c.name_end - c.name) != name)
                continue;
            t.data = {d, break_before(s_, d, c.at)};
            return c.end;
        }
        return npos;
    }

    Text s_;
    std::vector<size_t> columns_;
    std::vector<Closing> closings_;
    std::unordered_map<uint64_t, std::vector<size_t>> by_name_;
    size_t seg_begin_ = 0;
    std::vector<uint64_t> suffix_; // name_hash's table for the current line, empty until needed
};

} // namespace

std::vector<Table> find_tables(Text s) {
    return TableFinder(s).all();
}

} // namespace tarnel::brondel::scan
