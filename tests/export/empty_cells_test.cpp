#include "export/empty_cells.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(EmptyCells, FindsTheFirstCellLeftInAStretch) {
    constexpr std::int64_t None = -1;
    struct Case {
        std::uint32_t side, row, takenFrom, takenTo, from, to;
        std::int64_t first;
    };
    constexpr Case cases[] = {
        {64, 0, 0, 62, 0, 63, 63},               // the last cell of a row of one word
        {64, 0, 0, 63, 0, 63, None},             // a full row
        {64, 0, 0, 63, 63, 63, None},            // a stretch of its last cell alone
        {130, 1, 0, 127, 5, 129, 128},           // past two full words into the third
        {130, 1, 3, 127, 0, 129, 0},             // before the cells taken
        {4097, 3, 0, 4095, 0, 4096, 4096},       // the last word, past the first summary word's 64
        {8193, 8192, 0, 8191, 0, 8192, 8192},    // the last row's last cell, past two summary words
        {8193, 2, 100, 8000, 100, 8000, None},   // a stretch wholly taken
        {8193, 2, 100, 8000, 4000, 8192, 8001},  // the first cell after those taken
        {8193, 2, 100, 8000, 4000, 8000, None},  // which lies past the stretch's end
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "side " << c.side << ", row " << c.row << ", "
                                        << c.takenFrom << ".." << c.takenTo << " taken");
        exporter::EmptyCells empty(c.side);
        for (std::uint32_t k = c.takenFrom; k <= c.takenTo; ++k) empty.Take(c.row, k);
        const std::optional<std::uint32_t> first = empty.First(c.row, c.from, c.to);
        EXPECT_EQ(first ? std::int64_t{*first} : None, c.first);
        // The rows beside keep all their cells.
        for (const std::uint32_t beside : {c.row - 1, c.row + 1}) {
            if (beside >= c.side) continue;  // no row there (the row before row 0 wraps)
            EXPECT_EQ(empty.First(beside, c.from, c.to), c.from);
        }
    }
}

}  // namespace

namespace {

// A row is passed over once its every cell is taken, by single cells or by stretches, whatever
// the bits past its last column; a row with one cell left is not.
TEST(EmptyCells, RowsWithEveryCellTakenArePassedOver) {
    struct Case {
        std::uint32_t side;
        std::vector<std::uint32_t> full;  // rows taken whole, by stretches
        std::uint32_t oneLeft;            // a row taken but for its last cell (side: none)
        std::uint32_t from, next;
    };
    const Case cases[] = {
        {1, {0}, 1, 0, 1},            // the only row full: none left
        {64, {0, 1, 2}, 64, 0, 3},    // rows of one whole word
        {130, {5, 6, 7}, 8, 5, 8},    // a last word of two cells; row 8 keeps its last cell
        {130, {5, 6, 7}, 130, 6, 8},  // from inside the full rows
        {130, {5, 6, 7}, 130, 4, 4},  // a row before them
        {8193, {8190, 8192}, 8191, 8190, 8191},  // three summary words a row
        {8193, {8190, 8192}, 8193, 8192, 8193},  // the last row full
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "side " << c.side << ", from row " << c.from);
        exporter::EmptyCells empty(c.side);
        for (const std::uint32_t r : c.full) {
            // Half by single cells, half as one stretch.
            for (std::uint32_t k = 0; k < c.side / 2; ++k) empty.Take(r, k);
            empty.TakeStretch(r, c.side / 2, c.side - 1);
        }
        if (c.oneLeft < c.side) empty.TakeStretch(c.oneLeft, 0, c.side - 2);
        EXPECT_EQ(empty.NextRow(c.from), c.next);
        if (c.oneLeft < c.side) {
            EXPECT_EQ(empty.First(c.oneLeft, 0, c.side - 1), c.side - 1);
        }
    }
}

}  // namespace
