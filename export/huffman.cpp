// Code lengths by package-merge. The counted symbols are sorted by count, lightest first. For each
// bit a word may have, from the last one up to the first, a list is made of the symbols and of
// the pairs ("packages") of the list below, merged by weight. The first 2n - 2 items of the top
// list are the cheapest choice of n words; a symbol's word has one bit for every list in which it
// is chosen, alone or inside a chosen package, and the packages chosen in one list choose the
// first two items of the list below for each. The symbols chosen in a list are always its
// lightest ones, so knowing how many symbols lead each list is enough to count the bits.

#include "export/huffman.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

namespace exporter {
namespace {

// Deflate's words have at most 15 bits, its alphabets at most 288 symbols.
constexpr std::size_t MaxWordLength = 15;
constexpr std::size_t MaxSymbols = 288;

struct Leaf {
    std::uint32_t count;
    std::uint16_t symbol;
};

// The symbols that need a word, lightest first, with ties in symbol order so that the same
// counts always give the same code.
std::vector<Leaf> Leaves(std::span<const std::uint32_t> counts) {
    std::vector<Leaf> leaves;
    for (std::size_t s = 0; s < counts.size(); ++s) {
        if (counts[s] > 0) leaves.push_back({counts[s], static_cast<std::uint16_t>(s)});
    }
    for (std::size_t s = 0; leaves.size() < 2; ++s) {
        if (counts[s] == 0) leaves.push_back({0, static_cast<std::uint16_t>(s)});
    }
    std::sort(leaves.begin(), leaves.end(), [](const Leaf& a, const Leaf& b) {
        return a.count != b.count ? a.count < b.count : a.symbol < b.symbol;
    });
    return leaves;
}

std::uint16_t Reversed(std::uint32_t code, std::uint8_t length) {
    std::uint32_t reversed = 0;
    for (std::uint8_t i = 0; i < length; ++i) reversed = reversed << 1 | (code >> i & 1u);
    return static_cast<std::uint16_t>(reversed);
}

}  // namespace

void LimitedCodeLengths(std::span<const std::uint32_t> counts, std::uint8_t maxLength,
                        std::span<std::uint8_t> lengths) {
    const std::vector<Leaf> leaves = Leaves(counts);
    const std::size_t n = leaves.size();
    // symbolsIn[level][k]: how many of the first k items of the list of that level are symbols;
    // level 0 is the first bit of a word. A list has fewer than 2n items.
    std::array<std::array<std::uint16_t, 2 * MaxSymbols>, MaxWordLength> symbolsIn;
    std::array<std::uint64_t, 2 * MaxSymbols> weights;
    std::array<std::uint64_t, 2 * MaxSymbols> merged;
    std::size_t items = n;
    for (std::size_t i = 0; i < n; ++i) weights[i] = leaves[i].count;
    for (std::size_t k = 0; k <= n; ++k) {
        symbolsIn[maxLength - 1u][k] = static_cast<std::uint16_t>(k);
    }
    for (std::size_t level = maxLength - 1u; level-- > 0;) {
        std::array<std::uint16_t, 2 * MaxSymbols>& symbols = symbolsIn[level];
        const std::size_t pairs = items / 2;
        const std::size_t itemsBelow = items;
        std::size_t leaf = 0;
        std::size_t pair = 0;
        for (items = 0; leaf < n || pair < pairs; ++items) {
            symbols[items] = static_cast<std::uint16_t>(leaf);
            const std::uint64_t package =
                pair < pairs ? weights[2 * pair] + weights[2 * pair + 1] : UINT64_MAX;
            if (leaf < n && leaves[leaf].count <= package) {
                merged[items] = leaves[leaf++].count;
            } else {
                merged[items] = package;
                ++pair;
            }
        }
        symbols[items] = static_cast<std::uint16_t>(leaf);
        // A list the same as the one below makes every list above it the same again.
        if (items == itemsBelow &&
            std::equal(merged.begin(), merged.begin() + items, weights.begin())) {
            for (std::size_t above = level; above-- > 0;) {
                std::copy_n(symbols.begin(), items + 1, symbolsIn[above].begin());
            }
            break;
        }
        weights.swap(merged);
    }
    std::fill(lengths.begin(), lengths.end(), std::uint8_t{0});
    std::size_t chosen = 2 * n - 2;
    for (std::size_t level = 0; level < maxLength; ++level) {
        const std::size_t symbols = symbolsIn[level][chosen];
        for (std::size_t i = 0; i < symbols; ++i) ++lengths[leaves[i].symbol];
        chosen = 2 * (chosen - symbols);
    }
}

void CanonicalCode(std::span<const std::uint8_t> lengths, std::span<CodeWord> words) {
    std::array<std::uint32_t, MaxWordLength + 1> perLength{};
    for (const std::uint8_t length : lengths) ++perLength[length];
    perLength[0] = 0;
    std::array<std::uint32_t, MaxWordLength + 1> next{};
    std::uint32_t code = 0;
    for (std::size_t bits = 1; bits <= MaxWordLength; ++bits) {
        code = (code + perLength[bits - 1]) << 1;
        next[bits] = code;
    }
    for (std::size_t s = 0; s < lengths.size(); ++s) {
        const std::uint8_t length = lengths[s];
        words[s] = length == 0 ? CodeWord{} : CodeWord{Reversed(next[length]++, length), length};
    }
}

}  // namespace exporter
