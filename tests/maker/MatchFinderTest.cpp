/*
 * Checks ComputeTableDelta, which describes a new table as copies of ranges of the old table plus
 * literal runs, and ApplyTableDelta, which rebuilds the new table from them. Each case builds an
 * old/new pair from seeded random bytes and puts the delta through CheckedApply, which first
 * checks the ordering and bounds the applier relies on. The case then requires the exact new table
 * back and an EncodedSize within its bound. The bounds are written as sums in which the delta
 * itself costs 8 bytes, each copy 12, and each run 8 plus its bytes.
 */
#include "patch/MatchFinder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace kelvaro {
namespace {

using Bytes = std::vector<std::uint8_t>;

// A fixed seed gives every case the same bytes on each run, so a failing bound reproduces.
Bytes RandomBytes(std::size_t n, std::uint32_t seed)
{
    std::mt19937 rng(seed);
    Bytes b(n);
    for (auto& c : b) {
        c = static_cast<std::uint8_t>(rng());
    }
    return b;
}

// Checks what the engine relies on and returns the rebuilt table.
Bytes CheckedApply(const Bytes& oldTable, const Bytes& newTable, const TableDelta& delta)
{
    // Copies must be non-empty, lie inside both tables, and come in rising destination order
    // without overlapping, though two copies may touch.
    for (std::size_t k = 0; k < delta.copies.size(); ++k) {
        const CopyRange& c = delta.copies[k];
        EXPECT_GT(c.len, 0u);
        EXPECT_LE(std::size_t{c.src} + c.len, oldTable.size());
        EXPECT_LE(std::size_t{c.dst} + c.len, newTable.size());
        if (k > 0) {
            EXPECT_GE(c.dst, delta.copies[k - 1].dst + delta.copies[k - 1].len);
        }
    }
    // Runs are stricter than copies: at least one byte must separate two runs, so adjacent runs
    // never appear as separate pieces. A run may lie on top of a copy.
    for (std::size_t k = 0; k < delta.literals.size(); ++k) {
        const LiteralRun& r = delta.literals[k];
        EXPECT_GT(r.len, 0u);
        EXPECT_LE(std::size_t{r.dst} + r.len, newTable.size());
        if (k > 0) {
            EXPECT_GT(r.dst, delta.literals[k - 1].dst + delta.literals[k - 1].len);
        }
    }
    Bytes rebuilt;
    // A LiteralRun holds only a position and a length, so the applier takes the run's bytes from
    // newTable; the output size is passed separately.
    EXPECT_TRUE(ApplyTableDelta(oldTable, newTable, delta, newTable.size(), rebuilt));
    return rebuilt;
}

struct DeltaCase {
    std::string name;
    std::function<void(Bytes& oldTable, Bytes& newTable)> make;
    // Compared with EncodedSize, using the per-piece costs given above.
    std::uint64_t maxEncodedSize;  // what the delta may cost at most
};

std::vector<DeltaCase> Cases()
{
    return {
        {"Identical", [](Bytes& o, Bytes& n) { o = RandomBytes(50000, 1); n = o; }, 8 + 12},
        {"InsertedBytesShiftTheRest",
         [](Bytes& o, Bytes& n) {
             o = RandomBytes(200000, 2);
             n = o;
             // Three inserted bytes split the table into two copies around a 3-byte run: 8 + 2 *
             // 12 + 8 + 3 = 43 bytes.
             n.insert(n.begin() + 1234, {1, 2, 3});
         },
         8 + 2 * 12 + 8 + 3},
        {"DeletedBytes",
         [](Bytes& o, Bytes& n) {
             o = RandomBytes(200000, 3);
             n = o;
             // Removing 1000 bytes at offset 777 leaves two copies and no run.
             n.erase(n.begin() + 777, n.begin() + 1777);
         },
         8 + 2 * 12},
        {"GrownAtTheEnd",
         [](Bytes& o, Bytes& n) {
             o = RandomBytes(100000, 4);
             n = o;
             const Bytes tail = RandomBytes(500, 44);
             n.insert(n.end(), tail.begin(), tail.end());
         },
         8 + 12 + 8 + 500},
        {"ShrunkAtTheEnd",
         [](Bytes& o, Bytes& n) {
             o = RandomBytes(100000, 5);
             // The new table is the first 60001 old bytes, which one copy covers.
             n.assign(o.begin(), o.begin() + 60001);
         },
         8 + 12},
        {"SingleByteSubstitutions",
         [](Bytes& o, Bytes& n) {
             o = RandomBytes(400000, 6);
             n = o;
             // One copy covers everything; each substitution is one 9-byte run on top.
             for (std::size_t at = 1000; at < n.size(); at += 2000) {
                 n[at] ^= 0xA5;
             }
         },
         8 + 12 + 200 * 9},
        {"SubstitutionsToZeroBytes",
         [](Bytes& o, Bytes& n) {
             o = RandomBytes(100000, 17);
             // After this the old table holds no zero byte, so each zero written into the new
             // table differs from the old byte under the copy.
             std::replace(o.begin(), o.end(), std::uint8_t{0}, std::uint8_t{1});
             n = o;
             // A zero byte costs nothing where nothing is copied, but leaving it uncovered
             // would split the copy around it.
             for (std::size_t at = 5000; at < n.size(); at += 5000) {
                 n[at] = 0;
             }
         },
         8 + 12 + 19 * 9},
        {"BlocksSwapped",
         [](Bytes& o, Bytes& n) {
             o = RandomBytes(100000, 7);
             n.assign(o.begin() + 40000, o.end());
             // The two blocks trade places, so two copies suffice, one from old offset 40000 and
             // one from 0.
             n.insert(n.end(), o.begin(), o.begin() + 40000);
         },
         8 + 2 * 12},
        {"RewrittenEntirely",
         [](Bytes& o, Bytes& n) {
             o = RandomBytes(30000, 8);
             // Unrelated random tables get no copy: the bound allows one run over all 30000 bytes,
             // with 64 bytes to spare.
             n = RandomBytes(30000, 9);
         },
         8 + 8 + 30000 + 64},
        {"ZeroedTable",
         [](Bytes& o, Bytes& n) {
             o = RandomBytes(30000, 10);
             // An all-zero table is bounded by the base cost alone, since zero bytes outside every
             // copy need no run.
             n.assign(30000, 0);
         },
         8},
        {"ZeroRunsInsideChangedData",
         [](Bytes& o, Bytes& n) {
             o = RandomBytes(30000, 11);
             n = RandomBytes(30000, 12);
             // Bytes 1000 to 19999 become zero, leaving 1000 + 10000 = 11000 non-zero bytes in two
             // runs.
             std::fill(n.begin() + 1000, n.begin() + 20000, 0);
         },
         8 + 2 * 8 + 11000 + 64},
        {"RepetitiveData",
         [](Bytes& o, Bytes& n) {
             o.clear();
             for (int k = 0; k < 20000; ++k) {
                 // The period-4 text matches itself at many offsets, yet the bound still allows
                 // only two copies and one 2-byte run.
                 o.push_back(static_cast<std::uint8_t>("ABCD"[k % 4]));
             }
             n = o;
             n.insert(n.begin() + 5000, {'x', 'y'});
         },
         8 + 2 * 12 + 8 + 2},
        {"EmptyOldTable", [](Bytes& o, Bytes& n) { o.clear(); n = RandomBytes(100, 13); }, 8 + 8 + 100},
        {"EmptyNewTable", [](Bytes& o, Bytes& n) { o = RandomBytes(100, 14); n.clear(); }, 8},
        {"TablesShorterThanASeed",
         [](Bytes& o, Bytes& n) {
             // Tables of five and six bytes: the bound leaves room for one run of all six bytes
             // and no copy.
             o = {1, 2, 3, 4, 5};
             n = {1, 2, 9, 4, 5, 6};
         },
         8 + 8 + 6},
        {"ManyEditsOfVaryingLength",
         [](Bytes& o, Bytes& n) {
             o = RandomBytes(300000, 15);
             n = o;
             std::mt19937 rng(16);
             for (int k = 0; k < 300; ++k) {
                 // Keeping at below size - 100 leaves room for the at most 40 bytes that are
                 // erased or overwritten.
                 const std::size_t at = rng() % (n.size() - 100);
                 const std::size_t len = rng() % 40 + 1;
                 // Edits cycle through erasing len bytes, inserting len bytes of 0x5A, and
                 // overwriting len bytes with random values.
                 switch (k % 3) {
                 case 0:
                     n.erase(n.begin() + static_cast<std::ptrdiff_t>(at),
                             n.begin() + static_cast<std::ptrdiff_t>(at + len));
                     break;
                 case 1:
                     n.insert(n.begin() + static_cast<std::ptrdiff_t>(at), len, 0x5A);
                     break;
                 default:
                     for (std::size_t j = 0; j < len; ++j) {
                         n[at + j] = static_cast<std::uint8_t>(rng());
                     }
                 }
             }
         },
         // At most a copy, a run and its data per edit.
         8 + 300 * (12 + 8 + 40)},
    };
}

class TableDeltaTest : public ::testing::TestWithParam<DeltaCase> {};

TEST_P(TableDeltaTest, RebuildsTheRevisedTableAtLowCost)
{
    Bytes oldTable;
    Bytes newTable;
    GetParam().make(oldTable, newTable);
    const TableDelta delta = ComputeTableDelta(oldTable, newTable);
    EXPECT_EQ(CheckedApply(oldTable, newTable, delta), newTable);
    EXPECT_LE(delta.EncodedSize(), GetParam().maxEncodedSize);
}

INSTANTIATE_TEST_SUITE_P(Pairs, TableDeltaTest, ::testing::ValuesIn(Cases()),
                         [](const auto& param) { return param.param.name; });

TEST(TableDeltaTest, LargeTableWithFewEditsCostsAFewKilobytes)
{
    // 15 MiB of random data, about the size of a large CFF table.
    Bytes oldTable = RandomBytes(15u << 20, 21);
    Bytes newTable = oldTable;
    newTable.insert(newTable.begin() + 3000000, 700, 0x33);  // a redrawn glyph
    newTable.erase(newTable.begin() + 9000000, newTable.begin() + 9000400);
    // One byte is incremented every MiB from offset 100, giving 15 single-byte changes on top of
    // the insertion and the deletion.
    for (std::size_t at = 100; at < newTable.size(); at += 1u << 20) {
        newTable[at] = static_cast<std::uint8_t>(newTable[at] + 1);
    }
    const TableDelta delta = ComputeTableDelta(oldTable, newTable);
    EXPECT_EQ(CheckedApply(oldTable, newTable, delta), newTable);
    EXPECT_LT(delta.EncodedSize(), 2000u);
}

TEST(TableDeltaTest, NewBytesEqualToTheCopiedSourceAreNotSent)
{
    // Every 64th byte differs: one copy over the whole table, short runs on top of it.
    Bytes oldTable = RandomBytes(64 * 100, 22);
    Bytes newTable = oldTable;
    for (std::size_t at = 0; at < newTable.size(); at += 64) {
        newTable[at] ^= 1;
    }
    const TableDelta delta = ComputeTableDelta(oldTable, newTable);
    EXPECT_EQ(CheckedApply(oldTable, newTable, delta), newTable);
    // A run laid over a copy counts as literal: the 100 flipped bytes are sent and every other
    // byte is taken from old.
    ASSERT_EQ(delta.copies.size(), 1u);
    EXPECT_EQ(delta.copies[0].len, newTable.size());
    EXPECT_EQ(delta.LiteralBytes(), 100u);
    EXPECT_EQ(delta.BytesFromOld(), newTable.size() - 100);
}

TEST(TableDeltaTest, ApplyRefusesPiecesOutsideEitherTable)
{
    const Bytes oldTable(10, 1);
    const Bytes newTable(10, 2);
    Bytes out;
    TableDelta copyTooLong;
    // A copy and a run, each too long for what is left of the ten-byte tables, must make the
    // applier fail.
    copyTooLong.copies.push_back(CopyRange{5, 6, 0});
    EXPECT_FALSE(ApplyTableDelta(oldTable, newTable, copyTooLong, 10, out));
    TableDelta runTooLong;
    runTooLong.literals.push_back(LiteralRun{8, 3});
    EXPECT_FALSE(ApplyTableDelta(oldTable, newTable, runTooLong, 10, out));
}

}  // namespace
}  // namespace kelvaro
