// A pattern here is a chain of fixed segments joined by lazy gaps (".*?" under DOTALL):
//   F0 gap1 F1 gap2 ... Fk
// Each fixed segment after F0 begins with a line break and a literal marker. Whether the rest of a
// chain matches from a gap's start y depends on y alone and holds exactly while y is at most
// L_j, the last position where F_j matches with an end from which the rest still matches; the
// L_j are found once per text, from the last segment back. A gap then takes the first position, and
// a fixed segment the first of its endings in the pattern's order, from which the rest matches:
// what backtracking finds, in time linear in the text. A block that is one gap between two markers
// is codec/text's lazy block.
#include "sld_scan.h"

#include <algorithm>
#include <cstring>

namespace tarnel::sedrona::sld {

namespace {

enum class Op : uint8_t { Lit, LB, Star, Plus, One, Digits, Ascii, Open, Close };

struct Tok {
    Op op;
    Text lit = {};
    int group = -1;
};

using Segment = std::vector<Tok>;

struct Chain {
    std::vector<Segment> segments; // F0 ... Fk
    std::vector<int> gaps;         // the group of gap j (1-based in segments), -1 for none
};

Tok lit(Text t) {
    return {Op::Lit, t};
}
constexpr Tok lb{Op::LB};
constexpr Tok star{Op::Star};
constexpr Tok plus{Op::Plus};
constexpr Tok one{Op::One};
Tok open(int g) {
    return {Op::Open, {}, g};
}
Tok close(int g) {
    return {Op::Close, {}, g};
}

// The start of the code point that ends at `i`.
size_t previous(Text s, size_t i) {
    do
        --i;
    while (i > 0 && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80);
    return i;
}

bool space_at(Text s, size_t i, size_t& next) {
    if (i >= s.size())
        return false;
    char32_t cp;
    const size_t n = decode(s, i, cp);
    if (!is_space(cp))
        return false;
    next = i + n;
    return true;
}

// Matches one fixed segment at a position: the first ending in the pattern's order that is at most
// `limit`, with the segment's groups. A run followed by a token that refuses its characters gives
// nothing back, so only a run of blanks before a line break is tried shorter, once per length;
// the end of a run of blanks is remembered for the positions inside it.
class SegmentMatcher {
  public:
    SegmentMatcher(Text s, const Segment& segment, DigitTest digit)
        : s_(s), segment_(segment), digit_(digit) {}

    size_t first_end(size_t at, size_t limit, Span* groups) {
        limit_ = limit;
        groups_ = groups;
        return match(0, at);
    }

  private:
    size_t match(size_t k, size_t pos) {
        if (k == segment_.size())
            return pos <= limit_ ? pos : npos;
        return step(k, pos);
    }

    // Whether the token after k (past group marks) matches neither blanks nor line breaks.
    bool solid_after(size_t k) const {
        for (size_t j = k + 1; j < segment_.size(); ++j) {
            const Tok& t = segment_[j];
            if (t.op == Op::Open || t.op == Op::Close)
                continue;
            if (t.op == Op::Lit) {
                char32_t cp;
                decode(t.lit, 0, cp);
                return !is_space(cp);
            }
            return t.op == Op::Digits || t.op == Op::Ascii;
        }
        return false;
    }

    size_t blank_run_end(size_t pos) {
        if (!(pos >= run_begin_ && pos <= run_end_)) {
            run_begin_ = pos;
            run_end_ = space_run(s_, pos);
        }
        return run_end_;
    }

    // Tries the run ends from `last` back to `first`, code point by code point.
    size_t backwards(size_t k, size_t first, size_t last) {
        for (size_t p = last;; p = previous(s_, p)) {
            const size_t r = match(k + 1, p);
            if (r != npos || p == first)
                return r;
        }
    }

    size_t step(size_t k, size_t pos) {
        const Tok& t = segment_[k];
        switch (t.op) {
        case Op::Lit:
            return starts(s_, pos, t.lit) ? match(k + 1, pos + t.lit.size()) : npos;
        case Op::LB: {
            if (pos >= s_.size())
                return npos;
            if (s_[pos] == '\r' && pos + 1 < s_.size() && s_[pos + 1] == '\n') {
                const size_t r = match(k + 1, pos + 2);
                if (r != npos)
                    return r;
            }
            return s_[pos] == '\n' || s_[pos] == '\r' ? match(k + 1, pos + 1) : npos;
        }
        case Op::Star:
        case Op::Plus: {
            const size_t last = blank_run_end(pos);
            if (t.op == Op::Plus && last == pos)
                return npos;
            if (solid_after(k))
                return match(k + 1, last);
            size_t first = pos;
            if (t.op == Op::Plus)
                space_at(s_, pos, first);
            return backwards(k, first, last);
        }
        case Op::One: {
            size_t next;
            return space_at(s_, pos, next) ? match(k + 1, next) : npos;
        }
        case Op::Digits:
        case Op::Ascii: {
            // Every token after a digit run in these patterns refuses a digit.
            size_t last = pos;
            if (t.op == Op::Ascii)
                while (last < s_.size() && s_[last] >= '0' && s_[last] <= '9')
                    ++last;
            else
                last = digit_run(s_, pos, digit_);
            return last == pos ? npos : match(k + 1, last);
        }
        case Op::Open: {
            const size_t r = match(k + 1, pos);
            if (r != npos)
                groups_[t.group].begin = pos;
            return r;
        }
        case Op::Close: {
            const size_t r = match(k + 1, pos);
            if (r != npos)
                groups_[t.group].end = pos;
            return r;
        }
        }
        return npos;
    }

    Text s_;
    const Segment& segment_;
    DigitTest digit_;
    size_t limit_ = npos;
    Span* groups_ = nullptr;
    size_t run_begin_ = npos, run_end_ = npos;
};

// The chain's state for one text: the candidate positions of each fixed segment and its L_j.
class ChainScanner {
  public:
    ChainScanner(Text s, const Chain& chain, DigitTest digit) : s_(s), chain_(chain) {
        for (const Segment& segment : chain.segments)
            matchers_.emplace_back(s, segment, digit);
    }

  private:
    // The candidates and limits of the segments after F0, from the first F0 marker on: no match
    // starts before it.
    void prepare(size_t first) {
        prepared_ = true;
        const size_t k = chain_.segments.size() - 1;
        candidates_.resize(k + 1);
        limits_.assign(k + 2, npos);
        for (size_t j = k; j >= 1; --j) {
            std::vector<size_t>& at = candidates_[j];
            const Text marker = chain_.segments[j][1].lit;
            for (size_t q = find_from(s_, marker, first); q != npos;
                 q = find_from(s_, marker, q + 1)) {
                if (q >= 2 && s_[q - 2] == '\r' && s_[q - 1] == '\n')
                    at.push_back(q - 2);
                if (q >= 1 && (s_[q - 1] == '\n' || s_[q - 1] == '\r'))
                    at.push_back(q - 1);
            }
            Span scratch[3];
            size_t found = npos;
            for (auto e = at.rbegin(); e != at.rend(); ++e)
                if (matchers_[j].first_end(*e, limits_[j + 1], scratch) != npos) {
                    found = *e;
                    break;
                }
            if (found == npos) {
                possible_ = false;
                return;
            }
            limits_[j] = found;
        }
    }

  public:
    Match search(size_t from) {
        Match m;
        const Text marker = chain_.segments[0][0].lit;
        size_t i = find_from(s_, marker, from);
        if (i != npos && !prepared_)
            prepare(i);
        if (!possible_)
            return m;
        for (; i != npos; i = find_from(s_, marker, i + 1)) {
            Span groups[3];
            size_t y = matchers_[0].first_end(i, limits_[1], groups);
            if (y == npos)
                continue;
            for (size_t j = 1; j < chain_.segments.size(); ++j) {
                const std::vector<size_t>& at = candidates_[j];
                Span ignored[3];
                for (auto e = std::lower_bound(at.begin(), at.end(), y); e != at.end(); ++e) {
                    const size_t r = matchers_[j].first_end(*e, limits_[j + 1], ignored);
                    if (r == npos)
                        continue;
                    if (chain_.gaps[j] >= 0)
                        groups[chain_.gaps[j]] = {y, *e};
                    y = r;
                    break;
                }
            }
            m.begin = i;
            m.end = y;
            std::copy(groups, groups + 3, m.groups);
            return m;
        }
        return m;
    }

  private:
    Text s_;
    const Chain& chain_;
    std::vector<SegmentMatcher> matchers_;
    std::vector<std::vector<size_t>> candidates_;
    std::vector<size_t> limits_;
    bool prepared_ = false;
    bool possible_ = true;
};

// The blocks that are one lazy group between two markers.
struct Enclosed {
    Text open, close;
    bool break_after;
};
const Enclosed* enclosed(Block block) {
    static constexpr Enclosed results{"[Results]", "[End of Results]", false};
    static constexpr Enclosed vertical{"[Vertical]", "[End of Vertical]", false};
    static constexpr Enclosed depths{"[Depths]", "[End of Depths]", true};
    static constexpr Enclosed leakages{"[Leakages]", "[End of Leakages]", true};
    static constexpr Enclosed drained{"[Drained Layers]", "[End of Drained Layers]", true};
    switch (block) {
    case Block::Results:
        return &results;
    case Block::Vertical:
        return &vertical;
    case Block::Depths:
        return &depths;
    case Block::Leakages:
        return &leakages;
    case Block::DrainedLayers:
        return &drained;
    default:
        return nullptr;
    }
}

Match match_of(const BlockMatch& b) {
    Match m;
    m.begin = b.begin;
    m.end = b.end;
    m.groups[0] = b.data;
    return m;
}

Chain headers_chain(Text open_marker, std::vector<Segment> rest, std::vector<int> gaps) {
    std::vector<Segment> segments{{lit(open_marker), lb, lit("[Column Indication]"), lb}};
    for (Segment& p : rest)
        segments.push_back(std::move(p));
    gaps.insert(gaps.begin(), -1);
    return {std::move(segments), std::move(gaps)};
}

const Chain& chain_of(Block block) {
    static const Chain time_settlement{{{lit("[Time-Settlement per Load]"),
                                         lb,
                                         star,
                                         open(0),
                                         {Op::Digits},
                                         close(0),
                                         plus,
                                         lit("="),
                                         plus,
                                         lit("Time"),
                                         one,
                                         lit("step"),
                                         one,
                                         lit("count"),
                                         star,
                                         lb,
                                         star,
                                         open(1),
                                         {Op::Digits},
                                         close(1),
                                         plus,
                                         lit("="),
                                         plus,
                                         lit("Load"),
                                         one,
                                         lit("step"),
                                         one,
                                         lit("count"),
                                         star,
                                         lb},
                                        {lb, lit("[End of Time-Settlement per Load]")}},
                                       {-1, 2}};
    static const Chain stresses =
        headers_chain("[Stresses]",
                      {{lb,
                        lit("[End of Column Indication]"),
                        lb,
                        lit("[Stress Data]"),
                        lb,
                        star,
                        {Op::Ascii},
                        plus,
                        lit("="),
                        plus,
                        lit("Depth step count"),
                        lb},
                       {lb, lit("[End of Stress Data]"), lb, lit("[End of Stresses]")}},
                      {0, 1});
    static const Chain time_dependent = headers_chain(
        "[Time-dependent Data]",
        {{lb, lit("[End of Column Indication]"), lb}, {lb, lit("[End of Time dependent Data]")}},
        {0, 1});
    static const Chain time_block{{{lit("[Vertical Data at Time]"),
                                    lb,
                                    star,
                                    open(0),
                                    {Op::Digits},
                                    lit("."),
                                    {Op::Digits},
                                    close(0),
                                    plus,
                                    lit("="),
                                    plus,
                                    lit("Time"),
                                    one,
                                    lit("in"),
                                    one,
                                    lit("days"),
                                    lb},
                                   {lb, lit("[End of Vertical Data at Time]")}},
                                  {-1, 1}};
    static const Chain residual =
        headers_chain("[RESIDUAL SETTLEMENTS]",
                      {{lb, lit("[End of Column Indication]"), lb, lit("[DATA COUNT]"), lb},
                       {lb, lit("[END OF DATA COUNT]"), lb, lit("[RESIDUAL SETTLEMENT DATA]"), lb},
                       {lb, lit("[END OF RESIDUAL SETTLEMENT DATA]")}},
                      {0, -1, 1});
    switch (block) {
    case Block::TimeSettlement:
        return time_settlement;
    case Block::Stresses:
        return stresses;
    case Block::TimeDependent:
        return time_dependent;
    case Block::TimeBlock:
        return time_block;
    default:
        return residual;
    }
}

} // namespace

Match search(Text s, Block block, DigitTest digit) {
    if (const Enclosed* e = enclosed(block)) {
        const std::vector<BlockMatch> found =
            find_blocks(s, e->open, e->close, e->break_after, true);
        return found.empty() ? Match{} : match_of(found[0]);
    }
    ChainScanner scanner(s, chain_of(block), digit);
    return scanner.search(0);
}

std::vector<Match> find_all(Text s, Block block, DigitTest digit) {
    std::vector<Match> all;
    if (const Enclosed* e = enclosed(block)) {
        for (const BlockMatch& b : find_blocks(s, e->open, e->close, e->break_after))
            all.push_back(match_of(b));
        return all;
    }
    ChainScanner scanner(s, chain_of(block), digit);
    for (Match m = scanner.search(0); m.found(); m = scanner.search(m.end))
        all.push_back(m);
    return all;
}

Span data_group(const Match& m, Block block) {
    switch (block) {
    case Block::Stresses:
    case Block::TimeDependent:
    case Block::TimeBlock:
    case Block::Residual:
        return m.groups[1];
    case Block::TimeSettlement:
        return m.groups[2];
    default:
        return m.groups[0];
    }
}

std::vector<Coordinate> find_coordinates(Text s) {
    struct Tail {
        size_t first, equals, axis, end; // TAIL positions are [first, equals)
    };
    std::vector<Tail> tails;
    constexpr Text word = "co-ordinate";
    for (size_t c = find_from(s, word, 0); c != npos; c = find_from(s, word, c + 1)) {
        if (c < 4)
            continue;
        const size_t blank = previous(s, c);
        char32_t cp;
        decode(s, blank, cp);
        if (!is_space(cp) || blank < 3)
            continue;
        const size_t axis = blank - 1;
        if (s[axis] != 'X' && s[axis] != 'Z' && s[axis] != '|')
            continue;
        if (s[axis - 1] != ' ')
            continue;
        // \s+ before the blank, back to "="
        size_t p = axis - 1;
        size_t count = 0;
        while (p > 0) {
            const size_t q = previous(s, p);
            decode(s, q, cp);
            if (!is_space(cp))
                break;
            p = q;
            ++count;
        }
        if (count == 0 || p == 0 || s[p - 1] != '=')
            continue;
        const size_t equals = p - 1;
        size_t first = equals;
        while (first > 0) {
            const size_t q = previous(s, first);
            decode(s, q, cp);
            if (!is_space(cp))
                break;
            first = q;
        }
        if (first == equals)
            continue;
        tails.push_back({first, equals, axis, c + word.size()});
    }
    std::vector<Coordinate> found;
    size_t pos = 0;
    size_t t = 0;
    while (t < tails.size()) {
        size_t a = pos;
        bool matched = false;
        while (!matched) {
            while (t < tails.size() && tails[t].equals <= a)
                ++t;
            if (t == tails.size())
                break;
            const size_t line_end = std::min(s.find('\n', a), s.size());
            const size_t j = std::max(tails[t].first, a);
            if (j <= line_end) {
                found.push_back({{a, j}, {tails[t].axis, tails[t].axis + 1}});
                pos = tails[t].end;
                ++t;
                matched = true;
            } else if (line_end == s.size()) {
                t = tails.size();
            } else {
                a = line_end + 1;
            }
        }
    }
    return found;
}

Span find_file_name(Text s) {
    // ".*" ends at the next line feed, else gives back up to the last carriage return; both are
    // found once, as the starts only move forward.
    constexpr Text word = "FILENAME";
    size_t line_end = 0;
    const size_t last_cr = s.rfind('\r');
    for (size_t f = find_from(s, word, 0); f != npos; f = find_from(s, word, f + 1)) {
        const size_t run = space_run(s, f + word.size());
        if (run == f + word.size() || !starts(s, run, ": "))
            continue;
        const size_t begin = run + 2;
        if (line_end != npos && line_end < begin)
            line_end = s.find('\n', begin);
        if (line_end != npos)
            return {begin, line_end};
        if (last_cr != npos && last_cr >= begin)
            return {begin, last_cr};
    }
    return {};
}

} // namespace tarnel::sedrona::sld
