#pragma once
// The cells of a square raster that nothing has taken yet, row by row: one bit a cell, and over
// them one bit a word of 64 cells, set while the word has a cell left. Finding the first empty
// cell of a stretch then takes a few steps however many cells before it are taken, so filling
// the raster costs a step per cell taken and per stretch asked for, never per cell passed over.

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
          summary_(side * summaryWords_, 0) {
        // The cells past the last column have bits too, but no search reaches them; the words
        // past the last have none, so that a search never reads beyond its row.
        for (std::size_t r = 0; r < side; ++r) {
            for (std::size_t w = 0; w < words_; ++w) summary_[r * summaryWords_ + w / 64] |= Bit(w);
        }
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

    void Take(std::uint32_t r, std::uint32_t k) {
        std::uint64_t& word = cells_[r * words_ + k / 64];
        word &= ~Bit(k);
        if (word == 0) summary_[r * summaryWords_ + k / 64 / 64] &= ~Bit(k / 64);
    }

private:
    static std::uint64_t Bit(std::size_t index) { return std::uint64_t{1} << index % 64; }

    std::size_t words_;         // cell words in a row
    std::size_t summaryWords_;  // summary words in a row
    std::vector<std::uint64_t> cells_;
    std::vector<std::uint64_t> summary_;
};

}  // namespace exporter
