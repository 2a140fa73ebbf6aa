#pragma once
// The cells of a square raster that nothing has taken yet, row by row: one bit a cell, and over
// them one bit a word of 64 cells, set while the word has a cell left. Finding the first empty
// cell of a stretch then takes a few steps however many cells before it are taken, so filling
// the raster costs a step per cell taken and per stretch asked for, never per cell passed over.
// Over the rows, a union-find leads from each row to the next that still has an empty cell, so
// a row whose every cell is taken costs nothing for those that come after.

#include <bit>
#include <cstdint>
#include <optional>
#include <vector>

namespace exporter {

class EmptyCells {
public:
    // side x side cells, all empty; side at least 1.
    explicit EmptyCells(std::uint32_t side)
        : words_((std::size_t{side} + 63) / 64),
          summaryWords_((words_ + 63) / 64),
          cells_(side * words_, ~std::uint64_t{0}),
          summary_(side * summaryWords_, 0),
          nextRow_(std::size_t{side} + 1) {
        // The bits past the last column are clear, so that a row is full once its cells are; the
        // words past the last have no summary bit, so that a search never reads beyond its row.
        const std::uint32_t tail = side % 64;
        for (std::size_t r = 0; r < side; ++r) {
            if (tail != 0) cells_[r * words_ + words_ - 1] = ~(~std::uint64_t{0} << tail);
            for (std::size_t w = 0; w < words_; ++w) summary_[r * summaryWords_ + w / 64] |= Bit(w);
        }
        for (std::uint32_t r = 0; r <= side; ++r) nextRow_[r] = r;
    }

    // The first empty cell of row r among columns from..to (to < side), if there is one.
    std::optional<std::uint32_t> First(std::uint32_t r, std::uint32_t from,
                                       std::uint32_t to) const {
        if (from > to) return std::nullopt;
        const std::uint64_t* row = &cells_[r * words_];
        std::size_t w = from / 64;
        std::uint64_t left = row[w] & ~std::uint64_t{0} << from % 64;
        if (left == 0) {
            const std::uint64_t* summary = &summary_[r * summaryWords_];
            std::size_t next = w + 1;
            for (;; next = (next / 64 + 1) * 64) {
                if (next * 64 > to) return std::nullopt;
                const std::uint64_t words = summary[next / 64] & ~std::uint64_t{0} << next % 64;
                if (words != 0) {
                    w = next / 64 * 64 + static_cast<std::size_t>(std::countr_zero(words));
                    break;
                }
            }
            left = row[w];
        }
        const std::size_t k = w * 64 + static_cast<std::size_t>(std::countr_zero(left));
        if (k > to) return std::nullopt;
        return static_cast<std::uint32_t>(k);
    }

    // The first row from r (r <= side) on that has an empty cell; side when none has.
    std::uint32_t NextRow(std::uint32_t r) {
        // Path halving: each row passed on the way is pointed two steps further.
        while (nextRow_[r] != r) {
            nextRow_[r] = nextRow_[nextRow_[r]];
            r = nextRow_[r];
        }
        return r;
    }

    void Take(std::uint32_t r, std::uint32_t k) { TakeBits(r, k / 64, Bit(k)); }

    // Takes columns from..to of row r (to < side); nothing when from > to.
    void TakeStretch(std::uint32_t r, std::uint32_t from, std::uint32_t to) {
        if (from > to) return;
        for (std::uint32_t w = from / 64; w <= to / 64; ++w) {
            const std::uint32_t low = w == from / 64 ? from % 64 : 0;
            const std::uint32_t high = w == to / 64 ? to % 64 : 63;
            TakeBits(r, w, (~std::uint64_t{0} << low) & (~std::uint64_t{0} >> (63 - high)));
        }
    }

private:
    static std::uint64_t Bit(std::size_t index) { return std::uint64_t{1} << index % 64; }

    // Takes the cells of the mask in word w of row r, and the row when that was its last.
    void TakeBits(std::uint32_t r, std::size_t w, std::uint64_t mask) {
        std::uint64_t& word = cells_[r * words_ + w];
        word &= ~mask;
        if (word != 0) return;
        std::uint64_t* summary = &summary_[r * summaryWords_];
        summary[w / 64] &= ~Bit(w);
        if (summary[w / 64] != 0) return;
        for (std::size_t s = 0; s < summaryWords_; ++s) {
            if (summary[s] != 0) return;
        }
        nextRow_[r] = r + 1;
    }

    std::size_t words_;         // cell words in a row
    std::size_t summaryWords_;  // summary words in a row
    std::vector<std::uint64_t> cells_;
    std::vector<std::uint64_t> summary_;
    std::vector<std::uint32_t> nextRow_;  // a row itself while it has an empty cell
};

}  // namespace exporter
