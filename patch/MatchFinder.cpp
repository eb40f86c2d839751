#include "patch/MatchFinder.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace kelvaro {

namespace {

// Seeds: the installed table is indexed by a hash of kWindow bytes at every kStride-th offset,
// so every common stretch of at least kWindow + kStride - 1 bytes is found.
constexpr std::size_t kWindow = 16;
constexpr std::size_t kStride = 4;
constexpr std::size_t kMaxCandidates = 24;
constexpr std::uint32_t kRollBase = 0x01000193u;
constexpr std::uint32_t kBucketMix = 0x9E3779B1u;
constexpr std::uint32_t kNoSeed = std::numeric_limits<std::uint32_t>::max();

// A copy in the middle of new bytes costs its own record and splits a run in two.
constexpr std::size_t kMinMatch = kCopyPieceCost + kLiteralPieceCost;

struct Match {
    std::size_t dst = 0;
    std::size_t src = 0;
    std::size_t len = 0;
};

std::uint32_t PowerOfBase(std::size_t exponent)
{
    std::uint32_t result = 1;
    for (std::size_t k = 0; k < exponent; ++k) {
        result *= kRollBase;
    }
    return result;
}

std::uint32_t WindowHash(const std::uint8_t* p)
{
    std::uint32_t h = 0;
    for (std::size_t k = 0; k < kWindow; ++k) {
        h = h * kRollBase + p[k];
    }
    return h;
}

class SeedIndex {
public:
    explicit SeedIndex(std::span<const std::uint8_t> table) : m_table(table)
    {
        if (table.size() < kWindow) {
            return;
        }
        const std::size_t seeds = (table.size() - kWindow) / kStride + 1;
        unsigned bits = 10;
        while (bits < 26 && (std::size_t{1} << bits) < seeds) {
            ++bits;
        }
        m_shift = 32 - bits;
        m_heads.assign(std::size_t{1} << bits, kNoSeed);
        m_next.assign(seeds, kNoSeed);
        // Inserted from the end so that each chain lists offsets in ascending order.
        for (std::size_t s = seeds; s-- > 0;) {
            const std::size_t bucket = Bucket(WindowHash(table.data() + s * kStride));
            m_next[s] = m_heads[bucket];
            m_heads[bucket] = static_cast<std::uint32_t>(s);
        }
    }

    bool Empty() const { return m_heads.empty(); }

    // Longest match for target[pos...] among the seeds with this hash, extended backwards no
    // further than backLimit bytes.
    Match Best(std::uint32_t hash, std::span<const std::uint8_t> target, std::size_t pos,
               std::size_t backLimit) const
    {
        Match best;
        const std::uint8_t* const t = target.data();
        const std::uint8_t* const o = m_table.data();
        const std::size_t maxForward = target.size() - pos;
        std::size_t tried = 0;
        for (std::uint32_t s = m_heads[Bucket(hash)]; s != kNoSeed && tried < kMaxCandidates;
             s = m_next[s], ++tried) {
            const std::size_t src = std::size_t{s} * kStride;
            if (std::memcmp(o + src, t + pos, kWindow) != 0) {
                continue;
            }
            std::size_t forward = kWindow;
            const std::size_t forwardCap = std::min(maxForward, m_table.size() - src);
            while (forward < forwardCap && o[src + forward] == t[pos + forward]) {
                ++forward;
            }
            std::size_t back = 0;
            const std::size_t backCap = std::min(backLimit, src);
            while (back < backCap && o[src - back - 1] == t[pos - back - 1]) {
                ++back;
            }
            if (forward + back > best.len) {
                best = Match{pos - back, src - back, forward + back};
                if (forward == maxForward && back == backLimit) {
                    break;  // nothing can be longer
                }
            }
        }
        return best;
    }

private:
    std::size_t Bucket(std::uint32_t hash) const { return (hash * kBucketMix) >> m_shift; }

    std::span<const std::uint8_t> m_table;
    unsigned m_shift = 0;
    std::vector<std::uint32_t> m_heads;
    std::vector<std::uint32_t> m_next;
};

// Greedy pass over the revised table: at each offset the longest match starting there (or
// reaching back into the bytes not yet covered); long runs of zero bytes are left uncovered
// because the engine's buffer is zero already.
std::vector<Match> FindMatches(std::span<const std::uint8_t> oldTable,
                               std::span<const std::uint8_t> newTable)
{
    std::vector<Match> matches;
    const SeedIndex index(oldTable);
    if (index.Empty() || newTable.size() < kWindow) {
        return matches;
    }
    const std::uint8_t* const t = newTable.data();
    const std::size_t n = newTable.size();
    const std::uint32_t outFactor = PowerOfBase(kWindow - 1);

    std::size_t uncoveredStart = 0;  // end of the last match
    std::size_t pos = 0;
    std::uint32_t hash = WindowHash(t);
    while (pos + kWindow <= n) {
        if (t[pos] == 0 && t[pos + kWindow - 1] == 0) {
            std::size_t zeroEnd = pos;
            while (zeroEnd < n && t[zeroEnd] == 0) {
                ++zeroEnd;
            }
            if (zeroEnd - pos >= kMinMatch) {
                pos = zeroEnd;
                if (pos + kWindow <= n) {
                    hash = WindowHash(t + pos);
                }
                continue;
            }
        }
        const Match m = index.Best(hash, newTable, pos, pos - uncoveredStart);
        if (m.len >= kMinMatch) {
            matches.push_back(m);
            pos = m.dst + m.len;
            uncoveredStart = pos;
            if (pos + kWindow <= n) {
                hash = WindowHash(t + pos);
            }
            continue;
        }
        if (pos + kWindow < n) {
            hash = (hash - t[pos] * outFactor) * kRollBase + t[pos + kWindow];
        }
        ++pos;
    }
    return matches;
}

// What a stretch of the revised table is built from before new bytes are laid over it.
struct Segment {
    std::size_t begin = 0;
    std::size_t end = 0;
    bool copy = false;
    std::ptrdiff_t shift = 0;  // source offset = destination offset - shift
};

class Planner {
public:
    Planner(std::span<const std::uint8_t> oldTable, std::span<const std::uint8_t> newTable)
        : m_old(oldTable), m_new(newTable)
    {
    }

    // Byte that a segment puts at destination j (0 where nothing is copied).
    int Reference(bool copy, std::ptrdiff_t shift, std::size_t j) const
    {
        if (!copy) {
            return 0;
        }
        return m_old[static_cast<std::size_t>(static_cast<std::ptrdiff_t>(j) - shift)];
    }

    bool Equal(bool copy, std::ptrdiff_t shift, std::size_t j) const
    {
        return Reference(copy, shift, j) == m_new[j];
    }

    // Destination range [lo, hi) over which a copy with this shift stays inside the old table.
    void CopyableRange(std::ptrdiff_t shift, std::size_t& lo, std::size_t& hi) const
    {
        const std::ptrdiff_t oldSize = static_cast<std::ptrdiff_t>(m_old.size());
        lo = shift > 0 ? static_cast<std::size_t>(shift) : 0;
        const std::ptrdiff_t top = oldSize + shift;
        hi = top > 0 ? static_cast<std::size_t>(top) : 0;
    }

    // Cost of the runs of new bytes that a stretch needs over a given reference.
    std::size_t RunCost(bool copy, std::ptrdiff_t shift, std::size_t begin, std::size_t end) const
    {
        std::size_t cost = 0;
        std::size_t j = begin;
        while (j < end) {
            if (Equal(copy, shift, j)) {
                ++j;
                continue;
            }
            std::size_t runEnd = j + 1;
            std::size_t equalRun = 0;
            std::size_t k = j + 1;
            while (k < end && equalRun <= kLiteralPieceCost) {
                if (Equal(copy, shift, k)) {
                    ++equalRun;
                } else {
                    equalRun = 0;
                    runEnd = k + 1;
                }
                ++k;
            }
            cost += kLiteralPieceCost + (runEnd - j);
            j = runEnd;
        }
        return cost;
    }

    // Splits a stretch that no match covers into up to three parts: the left copy carried on,
    // nothing, the right copy carried back; the split points maximise the bytes that need not
    // be sent, then the plain alternatives are compared by their exact cost.
    void FillGap(const Segment* left, const Segment* right, std::size_t begin, std::size_t end,
                 std::vector<Segment>& out) const
    {
        if (begin >= end) {
            return;
        }
        std::size_t leftHi = begin;  // left copy may reach up to leftHi
        if (left != nullptr) {
            std::size_t lo = 0;
            std::size_t hi = 0;
            CopyableRange(left->shift, lo, hi);
            leftHi = std::clamp(hi, begin, end);
        }
        std::size_t rightLo = end;  // right copy may reach down to rightLo
        if (right != nullptr) {
            std::size_t lo = 0;
            std::size_t hi = 0;
            CopyableRange(right->shift, lo, hi);
            rightLo = std::clamp(lo, begin, end);
        }

        // Score of a split (k1, k2): equal bytes of left over [begin, k1), of nothing over
        // [k1, k2), of right over [k2, end). Equal scores favour the zero reference.
        long long rightTotal = 0;
        if (right != nullptr) {
            for (std::size_t j = rightLo; j < end; ++j) {
                rightTotal += Equal(true, right->shift, j) ? 1 : 0;
            }
        }
        long long pa = 0;
        long long pz = 0;
        long long pb = 0;  // prefix sums over [begin, k)
        long long bestLeft = std::numeric_limits<long long>::min();
        std::size_t bestK1 = begin;
        long long bestScore = std::numeric_limits<long long>::min();
        std::size_t splitK1 = begin;
        std::size_t splitK2 = end;
        for (std::size_t k = begin;; ++k) {
            if (k <= leftHi && pa - pz > bestLeft) {
                bestLeft = pa - pz;
                bestK1 = k;
            }
            if (k >= rightLo) {
                const long long score = bestLeft + pz - pb + rightTotal;
                if (score > bestScore) {
                    bestScore = score;
                    splitK1 = bestK1;
                    splitK2 = k;
                }
            }
            if (k == end) {
                break;
            }
            if (left != nullptr && k < leftHi) {
                pa += Equal(true, left->shift, k) ? 1 : 0;
            }
            pz += m_new[k] == 0 ? 1 : 0;
            if (right != nullptr && k >= rightLo) {
                pb += Equal(true, right->shift, k) ? 1 : 0;
            }
        }

        struct Plan {
            std::size_t k1;
            std::size_t k2;
        };
        Plan plans[4] = {{splitK1, splitK2}, {begin, end}, {begin, end}, {begin, end}};
        std::size_t planCount = 2;
        if (leftHi == end) {
            plans[planCount++] = Plan{end, end};
        }
        if (rightLo == begin) {
            plans[planCount++] = Plan{begin, begin};
        }
        const bool sameShift = left != nullptr && right != nullptr && left->shift == right->shift;
        std::size_t bestCost = std::numeric_limits<std::size_t>::max();
        Plan chosen = plans[1];
        for (std::size_t p = 0; p < planCount; ++p) {
            const Plan& plan = plans[p];
            std::size_t cost = RunCost(false, 0, plan.k1, plan.k2);
            if (left != nullptr) {
                cost += RunCost(true, left->shift, begin, plan.k1);
            }
            if (right != nullptr) {
                cost += RunCost(true, right->shift, plan.k2, end);
            }
            if (sameShift && plan.k2 > plan.k1) {
                cost += kCopyPieceCost;  // the two copies stay apart instead of becoming one
            }
            if (cost < bestCost) {
                bestCost = cost;
                chosen = plan;
            }
        }
        if (left != nullptr && chosen.k1 > begin) {
            out.push_back(Segment{begin, chosen.k1, true, left->shift});
        }
        if (chosen.k2 > chosen.k1) {
            out.push_back(Segment{chosen.k1, chosen.k2, false, 0});
        }
        if (right != nullptr && end > chosen.k2) {
            out.push_back(Segment{chosen.k2, end, true, right->shift});
        }
    }

    // Every byte of the revised table gets a reference; neighbouring stretches with the same
    // reference become one.
    std::vector<Segment> Plan(const std::vector<Match>& matches) const
    {
        std::vector<Segment> raw;
        raw.reserve(matches.size() * 3 + 1);
        std::size_t cursor = 0;
        const Segment* previous = nullptr;
        std::vector<Segment> matchSegments;
        matchSegments.reserve(matches.size());
        for (const Match& m : matches) {
            matchSegments.push_back(Segment{m.dst, m.dst + m.len, true,
                                            static_cast<std::ptrdiff_t>(m.dst) -
                                                static_cast<std::ptrdiff_t>(m.src)});
        }
        for (const Segment& seg : matchSegments) {
            FillGap(previous, &seg, cursor, seg.begin, raw);
            raw.push_back(seg);
            cursor = seg.end;
            previous = &seg;
        }
        FillGap(previous, nullptr, cursor, m_new.size(), raw);

        std::vector<Segment> merged;
        merged.reserve(raw.size());
        for (const Segment& seg : raw) {
            if (!merged.empty() && merged.back().copy == seg.copy &&
                merged.back().shift == seg.shift && merged.back().end == seg.begin) {
                merged.back().end = seg.end;
            } else {
                merged.push_back(seg);
            }
        }
        return merged;
    }

    TableDelta Emit(const std::vector<Segment>& segments) const
    {
        TableDelta delta;
        for (const Segment& seg : segments) {
            if (seg.copy) {
                delta.copies.push_back(CopyRange{
                    static_cast<std::uint32_t>(static_cast<std::ptrdiff_t>(seg.begin) - seg.shift),
                    static_cast<std::uint32_t>(seg.end - seg.begin),
                    static_cast<std::uint32_t>(seg.begin)});
            }
        }
        // Runs of new bytes over the whole table; equal stretches of up to kLiteralPieceCost
        // bytes are sent inside a run rather than splitting it.
        std::size_t segIndex = 0;
        auto equalAt = [&](std::size_t j) {
            while (segments[segIndex].end <= j) {
                ++segIndex;
            }
            const Segment& seg = segments[segIndex];
            return Equal(seg.copy, seg.shift, j);
        };
        const std::size_t n = m_new.size();
        std::size_t j = 0;
        bool open = false;
        std::size_t runStart = 0;
        std::size_t runEnd = 0;
        while (j < n) {
            if (!equalAt(j)) {
                if (open && j - runEnd <= kLiteralPieceCost) {
                    runEnd = j + 1;
                } else {
                    if (open) {
                        delta.literals.push_back(
                            LiteralRun{static_cast<std::uint32_t>(runStart),
                                       static_cast<std::uint32_t>(runEnd - runStart)});
                    }
                    open = true;
                    runStart = j;
                    runEnd = j + 1;
                }
            }
            ++j;
        }
        if (open) {
            delta.literals.push_back(LiteralRun{static_cast<std::uint32_t>(runStart),
                                                static_cast<std::uint32_t>(runEnd - runStart)});
        }
        return delta;
    }

private:
    std::span<const std::uint8_t> m_old;
    std::span<const std::uint8_t> m_new;
};

}  // namespace

std::uint64_t TableDelta::LiteralBytes() const
{
    std::uint64_t total = 0;
    for (const LiteralRun& run : literals) {
        total += run.len;
    }
    return total;
}

std::uint64_t TableDelta::CopiedBytes() const
{
    std::uint64_t total = 0;
    for (const CopyRange& copy : copies) {
        total += copy.len;
    }
    return total;
}

std::uint64_t TableDelta::BytesFromOld() const
{
    std::uint64_t total = 0;
    std::size_t r = 0;
    for (const CopyRange& copy : copies) {
        const std::uint64_t begin = copy.dst;
        const std::uint64_t end = begin + copy.len;
        std::uint64_t covered = 0;
        while (r < literals.size() && std::uint64_t{literals[r].dst} + literals[r].len <= begin) {
            ++r;
        }
        for (std::size_t k = r; k < literals.size() && literals[k].dst < end; ++k) {
            const std::uint64_t lo = std::max<std::uint64_t>(begin, literals[k].dst);
            const std::uint64_t hi = std::min<std::uint64_t>(end, std::uint64_t{literals[k].dst} + literals[k].len);
            covered += hi - lo;
        }
        total += copy.len - covered;
    }
    return total;
}

std::uint64_t TableDelta::EncodedSize() const
{
    return 8 + kCopyPieceCost * copies.size() + kLiteralPieceCost * literals.size() + LiteralBytes();
}

TableDelta ComputeTableDelta(std::span<const std::uint8_t> oldTable,
                             std::span<const std::uint8_t> newTable)
{
    if (newTable.empty()) {
        return TableDelta{};
    }
    const Planner planner(oldTable, newTable);
    return planner.Emit(planner.Plan(FindMatches(oldTable, newTable)));
}

bool ApplyTableDelta(std::span<const std::uint8_t> oldTable, std::span<const std::uint8_t> newTable,
                     const TableDelta& delta, std::size_t newLength,
                     std::vector<std::uint8_t>& result)
{
    result.assign(newLength, 0);
    for (const CopyRange& copy : delta.copies) {
        if (std::size_t{copy.src} + copy.len > oldTable.size() ||
            std::size_t{copy.dst} + copy.len > newLength) {
            return false;
        }
        std::copy_n(oldTable.data() + copy.src, copy.len, result.data() + copy.dst);
    }
    for (const LiteralRun& run : delta.literals) {
        if (std::size_t{run.dst} + run.len > newLength ||
            std::size_t{run.dst} + run.len > newTable.size()) {
            return false;
        }
        std::copy_n(newTable.data() + run.dst, run.len, result.data() + run.dst);
    }
    return true;
}

}  // namespace kelvaro
