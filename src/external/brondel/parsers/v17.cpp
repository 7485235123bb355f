// The result blocks of version 17 under MULTILINE, with the table pattern
//   (^(?P<cpt_name>([^\r\n].*))LB)?^(?P<pile_type>([^\r\n].*))LB
//   ^\s+PILE GROUP (?P<pile_group>\d+)LB^\s+\d+ : Number of piles in groupLB
//   ^(?P<piles>(^\s+\d+LB)*)^\s+\d+ : Number of data rowsLB^(?P<columns>([^\r\n].*))LB
//   (?P<frame>(^([^\r\n].*)LB)+)^LB(^(?P<extra_data>([^\r\n].*))LB^LB)?
// and the block pattern ^\[(?P<name>.+)\]LB(?P<data>(<table>)+)^\[END OF (?P=name)\].
//
// `^` holds only at the start of the text and after a line feed, and every line break but a
// table's last is followed by one: so all those breaks end at a line feed, each line of a table
// is one line of the text, and the only choices that matter are the optional CPT line and the
// optional extra data. The positions tables can end at are explored once for all blocks; a block
// is solved over those it reaches, once a line within its reach may close it.
#include "scan.h"

#include <algorithm>
#include <map>
#include <unordered_map>

namespace tarnel::brondel::scan {

namespace {

class Tables {
  public:
    Tables(Text s, DigitTest digit) : s_(s), digit_(digit) {}

    bool line_start(size_t p) const { return p == 0 || (p <= s_.size() && s_[p - 1] == '\n'); }

    // ^([^\r\n].*)LB with a line break that ends at a line feed: the position after it.
    size_t content_line(size_t p, Span* group = nullptr) const {
        if (p >= s_.size() || s_[p] == '\r' || s_[p] == '\n')
            return npos;
        const size_t e = s_.find('\n', p);
        if (e == npos)
            return npos;
        if (group)
            *group = {p, e};
        return e + 1;
    }

    // A line break at `p` that ends at a line feed.
    size_t feed_break(size_t p) const {
        if (p < s_.size() && s_[p] == '\n')
            return p + 1;
        if (p + 1 < s_.size() && s_[p] == '\r' && s_[p + 1] == '\n')
            return p + 2;
        return npos;
    }

    // ^\s+<prefix>(\d+)<suffix>LB: the position after it.
    size_t number_line(size_t p, Text prefix, Text suffix, Span* digits = nullptr) const {
        const size_t r = space_run(s_, p);
        if (r == p || !starts(s_, r, prefix))
            return npos;
        const size_t d = r + prefix.size();
        const size_t e = digit_run(s_, d, digit_);
        if (e == d || !starts(s_, e, suffix))
            return npos;
        if (digits)
            *digits = {d, e};
        return feed_break(e + suffix.size());
    }

    // A table up to its first empty line, with or without the CPT line: the empty line's start.
    size_t body(size_t p, bool cpt, ResultTable& t) const {
        t.cpt_name = {};
        if (cpt && (p = content_line(p, &t.cpt_name)) == npos)
            return npos;
        if ((p = content_line(p, &t.pile_type)) == npos)
            return npos;
        if ((p = number_line(p, "PILE GROUP ", "", &t.pile_group)) == npos)
            return npos;
        if ((p = number_line(p, "", " : Number of piles in group")) == npos)
            return npos;
        const size_t piles = p;
        for (size_t q; (q = number_line(p, "", "")) != npos;)
            p = q;
        t.piles = {piles, p};
        if ((p = number_line(p, "", " : Number of data rows")) == npos)
            return npos;
        if ((p = content_line(p, &t.columns)) == npos)
            return npos;
        const size_t frame = p;
        p = content_run(p);
        if (p == frame)
            return npos;
        t.frame = {frame, p};
        return p;
    }

    // The table of the finditer at line start `p`, alone in its text: its end, or npos.
    size_t alone(size_t p, ResultTable& t) const {
        for (bool cpt : {true, false}) {
            size_t q = body(p, cpt, t);
            if (q == npos || (q = any_break(q)) == npos)
                continue;
            if (line_start(q)) {
                const size_t x = content_line(q);
                if (x != npos) {
                    const size_t y = any_break(x);
                    if (y != npos)
                        return y;
                }
            }
            return q;
        }
        return npos;
    }

    // The ends of one table inside a block from `p`, in the order the pattern tries them.
    int ends(size_t p, size_t out[4]) const {
        int n = 0;
        ResultTable t;
        for (bool cpt : {true, false}) {
            size_t q = body(p, cpt, t);
            if (q == npos || (q = feed_break(q)) == npos)
                continue;
            const size_t x = content_line(q);
            const size_t y = x == npos ? npos : feed_break(x);
            if (y != npos)
                out[n++] = y;
            out[n++] = q;
        }
        return n;
    }

  private:
    // The end of the content lines from line start `p`. Every line start of a run found before
    // ends where the run ends, so each line is read once.
    size_t content_run(size_t p) const {
        auto next = runs_.upper_bound(p);
        if (next != runs_.begin() && p < std::prev(next)->second)
            return std::prev(next)->second;
        size_t q = p;
        while (true) {
            if (next != runs_.end() && q == next->first) {
                q = next->second;
                runs_.erase(next);
                break;
            }
            const size_t r = content_line(q);
            if (r == npos)
                break;
            q = r;
        }
        if (q > p)
            runs_[p] = q;
        return q;
    }

    size_t any_break(size_t p) const {
        const size_t n = line_break(s_, p);
        return n ? p + n : npos;
    }

    Text s_;
    DigitTest digit_;
    mutable std::map<size_t, size_t> runs_; // content_run's runs: their starts and ends
};

// The positions tables can end at, explored once for all blocks: the ends of one table from
// each, in the pattern's order, and the last position reachable through tables.
class Ends {
  public:
    struct Node {
        size_t ends[4];
        int n;
        size_t reach;
    };

    explicit Ends(const Tables& tables) : tables_(tables) {}

    Node at(size_t p) {
        if (!nodes_.contains(p))
            explore(p);
        return nodes_[p];
    }

  private:
    void explore(size_t p) {
        std::vector<size_t> fresh{p};
        nodes_.emplace(p, Node{});
        for (size_t i = 0; i < fresh.size(); ++i) {
            Node node{};
            node.n = tables_.ends(fresh[i], node.ends);
            for (int k = 0; k < node.n; ++k)
                if (nodes_.emplace(node.ends[k], Node{}).second)
                    fresh.push_back(node.ends[k]);
            nodes_[fresh[i]] = node;
        }
        // Every end lies after its start: from the last position back.
        std::sort(fresh.begin(), fresh.end(), std::greater<>());
        for (size_t pos : fresh) {
            Node& node = nodes_[pos];
            node.reach = pos;
            for (int k = 0; k < node.n; ++k)
                node.reach = std::max(node.reach, nodes_[node.ends[k]].reach);
        }
    }

    const Tables& tables_;
    std::unordered_map<size_t, Node> nodes_;
};

// The lines that can close a block: each begins with "[END OF " right after an empty line (as
// every table ends), indexed by the hash of every name it closes.
class Closings {
  public:
    explicit Closings(Text s) {
        constexpr Text key = "[END OF ";
        for (size_t c = s.find(key); c != npos; c = s.find(key, c + 1)) {
            if (c < 2 || s[c - 1] != '\n' ||
                (s[c - 2] != '\n' && (c < 3 || s[c - 2] != '\r' || s[c - 3] != '\n')))
                continue;
            const size_t b = c + key.size();
            uint64_t h = 0;
            uint64_t power = 1;
            for (size_t i = b; i < s.size() && s[i] != '\n'; ++i) {
                if (s[i] == ']' && i > b)
                    at_[TextHash::key(h, i - b)].push_back(c);
                h = TextHash::add(h, TextHash::mul(static_cast<unsigned char>(s[i]), power));
                power = TextHash::mul(power, TextHash::base());
            }
        }
    }

    // The last line in (after, last] that may close a block of this name, or npos.
    size_t last(Text name, size_t after, size_t last) const {
        auto found = at_.find(TextHash::key(TextHash::of(name), name.size()));
        if (found == at_.end())
            return npos;
        const std::vector<size_t>& list = found->second;
        auto it = std::upper_bound(list.begin(), list.end(), last);
        return it == list.begin() || *std::prev(it) <= after ? npos : *std::prev(it);
    }

  private:
    std::unordered_map<uint64_t, std::vector<size_t>> at_;
};

// The end of the data of a block from `p0` whose closing line names `name`: where the first
// successful sequence of tables stops, or npos. No position after `limit` closes the block, so
// none is visited.
size_t block_data_end(Text s, Ends& graph, size_t p0, Text name, size_t limit) {
    std::unordered_map<size_t, size_t> result{{p0, npos}};
    std::vector<size_t> order{p0};
    for (size_t i = 0; i < order.size(); ++i) {
        const Ends::Node node = graph.at(order[i]);
        for (int k = 0; k < node.n; ++k)
            if (node.ends[k] <= limit && result.emplace(node.ends[k], npos).second)
                order.push_back(node.ends[k]);
    }
    std::sort(order.begin(), order.end(), std::greater<>());
    const std::string closing = "[END OF " + std::string(name) + "]";
    for (size_t pos : order) {
        const Ends::Node node = graph.at(pos);
        size_t found = npos;
        for (int k = 0; k < node.n && found == npos; ++k)
            if (node.ends[k] <= limit)
                found = result[node.ends[k]];
        if (found == npos && pos != p0 && starts(s, pos, closing))
            found = pos;
        result[pos] = found;
    }
    return result[p0];
}

} // namespace

std::vector<ResultBlock> find_result_blocks(Text s, DigitTest digit, size_t from,
                                            bool from_line_start) {
    std::vector<ResultBlock> blocks;
    const Tables tables(s, digit);
    Ends graph(tables);
    const Closings closings(s);
    size_t pos = from;
    while (pos <= s.size()) {
        size_t p = pos;
        if (p == from ? !from_line_start : !tables.line_start(p)) {
            p = s.find('\n', p);
            if (p == npos)
                break;
            ++p;
        }
        pos = p + 1;
        if (p >= s.size() || s[p] != '[')
            continue;
        const size_t e = s.find('\n', p);
        if (e == npos)
            break;
        const size_t close = s[e - 1] == '\r' ? e - 2 : e - 1;
        if (close <= p + 1 || s[close] != ']')
            continue;
        const Span name{p + 1, close};
        // A block that no line within reach closes fails without a search.
        const size_t limit = closings.last(name.of(s), e + 1, graph.at(e + 1).reach);
        if (limit == npos)
            continue;
        const size_t end = block_data_end(s, graph, e + 1, name.of(s), limit);
        if (end == npos)
            continue;
        ResultBlock block{name, {}};
        const Text data = s.substr(e + 1, end - (e + 1));
        const Tables inside(data, digit);
        for (size_t q = 0; q <= data.size();) {
            if (!inside.line_start(q)) {
                q = data.find('\n', q);
                if (q == npos)
                    break;
                ++q;
                continue;
            }
            ResultTable t;
            const size_t table_end = inside.alone(q, t);
            if (table_end == npos) {
                ++q;
                continue;
            }
            for (Span* span :
                 {&t.cpt_name, &t.pile_type, &t.pile_group, &t.piles, &t.columns, &t.frame})
                if (span->found()) {
                    span->begin += e + 1;
                    span->end += e + 1;
                }
            block.tables.push_back(t);
            q = table_end;
        }
        blocks.push_back(std::move(block));
        pos = end + name.end - name.begin + 9;
    }
    return blocks;
}

} // namespace tarnel::brondel::scan
