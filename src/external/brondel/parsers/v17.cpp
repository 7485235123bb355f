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
// optional extra data. A block is solved over the positions its tables can end at, each once.
#include "scan.h"

#include <algorithm>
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
        for (size_t q; (q = content_line(p)) != npos;)
            p = q;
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
    size_t any_break(size_t p) const {
        const size_t n = line_break(s_, p);
        return n ? p + n : npos;
    }

    Text s_;
    DigitTest digit_;
};

// The end of the data of a block from `p0` whose closing line names `name`: where the first
// successful sequence of tables stops, or npos.
size_t block_data_end(Text s, const Tables& tables, size_t p0, Text name) {
    struct Node {
        size_t ends[4];
        int n;
        size_t result;
    };
    std::unordered_map<size_t, Node> nodes;
    std::vector<size_t> order{p0};
    nodes.emplace(p0, Node{});
    for (size_t i = 0; i < order.size(); ++i) {
        Node node{};
        node.n = tables.ends(order[i], node.ends);
        for (int k = 0; k < node.n; ++k)
            if (nodes.emplace(node.ends[k], Node{}).second)
                order.push_back(node.ends[k]);
        nodes[order[i]] = node;
    }
    // Every end lies after its start: solve from the last position back.
    std::vector<size_t> sorted = order;
    std::sort(sorted.begin(), sorted.end(), std::greater<>());
    const std::string closing = "[END OF " + std::string(name) + "]";
    for (size_t pos : sorted) {
        Node& node = nodes[pos];
        node.result = npos;
        for (int k = 0; k < node.n && node.result == npos; ++k)
            node.result = nodes[node.ends[k]].result;
        if (node.result == npos && pos != p0 && starts(s, pos, closing))
            node.result = pos;
    }
    return nodes[p0].result;
}

} // namespace

std::vector<ResultBlock> find_result_blocks(Text s, DigitTest digit, size_t from,
                                            bool from_line_start) {
    std::vector<ResultBlock> blocks;
    const Tables tables(s, digit);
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
        const size_t end = block_data_end(s, tables, e + 1, name.of(s));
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
