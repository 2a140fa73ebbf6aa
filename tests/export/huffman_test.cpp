// Code lengths checked against worked examples and, over random counts, against the cheapest
// lengths found by trying every assignment, with the two rules a deflate decoder enforces: no
// word longer than the limit, and a complete code.

#include "export/huffman.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

namespace {

using exporter::CodeWord;

std::vector<std::uint8_t> Lengths(const std::vector<std::uint32_t>& counts,
                                  std::uint8_t maxLength) {
    std::vector<std::uint8_t> lengths(counts.size(), 99);
    exporter::LimitedCodeLengths(counts, maxLength, lengths);
    return lengths;
}

std::uint64_t Cost(const std::vector<std::uint32_t>& counts,
                   const std::vector<std::uint8_t>& lengths) {
    std::uint64_t bits = 0;
    for (std::size_t s = 0; s < counts.size(); ++s) bits += std::uint64_t{counts[s]} * lengths[s];
    return bits;
}

// The sum of 2^-length over the words, in units of 2^-15: exactly 2^15 for a complete code.
std::uint32_t KraftSum(const std::vector<std::uint8_t>& lengths) {
    std::uint32_t sum = 0;
    for (const std::uint8_t length : lengths) {
        if (length > 0) sum += std::uint32_t{1} << (15 - length);
    }
    return sum;
}

// The fewest bits for these counts with words of 1 to maxLength bits, every counted symbol
// having one, found by trying every assignment of lengths.
std::uint64_t CheapestByTrial(const std::vector<std::uint32_t>& counts, std::uint8_t maxLength) {
    std::vector<std::uint8_t> lengths(counts.size(), 1);
    std::uint64_t best = UINT64_MAX;
    while (true) {
        std::uint32_t kraft = 0;
        for (std::size_t s = 0; s < counts.size(); ++s) {
            if (counts[s] > 0) kraft += std::uint32_t{1} << (15 - lengths[s]);
        }
        if (kraft <= std::uint32_t{1} << 15) {
            std::uint64_t bits = 0;
            for (std::size_t s = 0; s < counts.size(); ++s) {
                bits += std::uint64_t{counts[s]} * lengths[s];
            }
            best = std::min(best, bits);
        }
        std::size_t s = 0;
        while (s < lengths.size() && lengths[s] == maxLength) lengths[s++] = 1;
        if (s == lengths.size()) return best;
        ++lengths[s];
    }
}

TEST(LimitedCodeLengths, GivesTheWorkedExamplesLengths) {
    struct Case {
        const char* name;
        std::vector<std::uint32_t> counts;
        std::uint8_t maxLength;
        std::vector<std::uint8_t> lengths;
    };
    const Case cases[] = {
        // Huffman's tree: 1 + 1 = 2, 2 + 2 = 4, 4 + 4.
        {"a skewed code within the limit", {4, 2, 1, 1}, 15, {1, 2, 3, 3}},
        // The limit flattens it; the dearer symbols keep the shorter words.
        {"the same counts limited to two bits", {4, 2, 1, 1}, 2, {2, 2, 2, 2}},
        // Fibonacci counts make the deepest tree, 1 to 5 bits here. Six words of at most three
        // bits can only be four of three and two of two, the two dearest symbols taking those.
        {"Fibonacci counts limited to three bits", {1, 1, 2, 3, 5, 8}, 3, {3, 3, 3, 3, 2, 2}},
        {"the same counts unlimited", {1, 1, 2, 3, 5, 8}, 15, {5, 5, 4, 3, 2, 1}},
        {"symbols of no count get no word", {0, 7, 0, 3, 3, 0}, 15, {0, 1, 0, 2, 2, 0}},
        // A decoder needs two words: the first uncounted symbol is given the other one.
        {"a single counted symbol", {0, 0, 9, 0}, 15, {1, 0, 1, 0}},
        {"nothing counted", {0, 0, 0}, 7, {1, 1, 0}},
        {"equal counts: a balanced code", {5, 5, 5, 5, 5, 5, 5, 5}, 15, {3, 3, 3, 3, 3, 3, 3, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Lengths(c.counts, c.maxLength), c.lengths);
    }
}

TEST(LimitedCodeLengths, KeepsDeflatesLimitsForTheDeepestTreesOfItsAlphabets) {
    // Fibonacci counts over a whole alphabet would need words of up to 285 bits without a limit.
    struct Case {
        const char* name;
        std::size_t symbols;
        std::uint8_t maxLength;
    };
    constexpr Case cases[] = {
        {"literals and lengths", 286, 15},
        {"distances", 30, 15},
        {"the code-length code", 19, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::uint32_t> counts(c.symbols);
        std::uint32_t a = 1, b = 1;
        for (std::uint32_t& count : counts) {
            count = a;
            // Capped where the sums would overflow; past the cap the counts are still far too
            // skewed for the limit.
            const std::uint32_t next = std::min<std::uint32_t>(a + b, 1u << 30);
            a = b;
            b = next;
        }
        const std::vector<std::uint8_t> lengths = Lengths(counts, c.maxLength);
        EXPECT_EQ(*std::max_element(lengths.begin(), lengths.end()), c.maxLength);
        EXPECT_EQ(std::count(lengths.begin(), lengths.end(), 0), 0);
        EXPECT_EQ(KraftSum(lengths), 1u << 15);
    }
}

TEST(LimitedCodeLengths, AreTheCheapestCompleteCodeWithinTheLimit) {
    std::mt19937 random(15);
    for (int round = 0; round < 300; ++round) {
        const auto symbols = std::uniform_int_distribution<std::size_t>(2, 6)(random);
        const auto maxLength = static_cast<std::uint8_t>(
            std::uniform_int_distribution<int>(symbols <= 4 ? 2 : 3, 5)(random));
        std::vector<std::uint32_t> counts(symbols);
        // Counts of very different sizes, and zeros, so that the limit often binds.
        for (std::uint32_t& count : counts) {
            const int scale = std::uniform_int_distribution<int>(0, 12)(random);
            count = scale == 0
                        ? 0
                        : std::uniform_int_distribution<std::uint32_t>(1, 1u << scale)(random);
        }
        SCOPED_TRACE(testing::Message() << "round " << round << ", limit " << int{maxLength});
        const std::vector<std::uint8_t> lengths = Lengths(counts, maxLength);
        for (std::size_t s = 0; s < symbols; ++s) {
            EXPECT_LE(lengths[s], maxLength);
            if (counts[s] > 0) {
                EXPECT_GT(lengths[s], 0);
            }
        }
        EXPECT_EQ(KraftSum(lengths), 1u << 15);
        EXPECT_EQ(Cost(counts, lengths), CheapestByTrial(counts, maxLength));
    }
}

TEST(CanonicalCode, NumbersTheWordsOfEachLengthInSymbolOrder) {
    // The worked example of the deflate format: lengths (3, 3, 3, 3, 3, 2, 4, 4) for A to H give
    // 010, 011, 100, 101, 110, 00, 1110, 1111, written first bit first.
    const std::vector<std::uint8_t> lengths = {3, 3, 3, 3, 3, 2, 4, 4, 0};
    const std::vector<const char*> expected = {"010", "011",  "100",  "101", "110",
                                               "00",  "1110", "1111", ""};
    std::vector<CodeWord> words(lengths.size());
    exporter::CanonicalCode(lengths, words);
    for (std::size_t s = 0; s < lengths.size(); ++s) {
        SCOPED_TRACE(testing::Message() << "symbol " << s);
        // Sent lowest bit first, so the lowest bit is the word's first.
        std::string sent;
        for (unsigned bit = 0; bit < words[s].length; ++bit) {
            sent += (words[s].bits >> bit & 1u) ? '1' : '0';
        }
        EXPECT_EQ(sent, expected[s]);
        EXPECT_EQ(words[s].length, lengths[s]);
    }
}

}  // namespace
