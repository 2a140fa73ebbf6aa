#pragma once
// Prefix codes for a deflate block: the shortest code of at most a given length for the counts
// of its symbols, and the canonical code words that follow from the lengths alone.

#include <cstdint>
#include <span>

namespace exporter {

// One code word as a deflate stream sends it: its bits in the order they are sent, lowest first.
struct CodeWord {
    std::uint16_t bits = 0;
    std::uint8_t length = 0;  // 0: the symbol has no code
};

// The length of each symbol's code word (0 for a symbol of count 0), at most maxLength bits, so
// that the counts take the fewest bits. The code always has two words or more and is complete,
// as decoders require: when fewer than two symbols are counted, the first uncounted symbols are
// given a word too. Needs 2 to 288 counts, as many lengths, and maxLength from 1 to 15 with
// 2^maxLength >= counts.size().
void LimitedCodeLengths(std::span<const std::uint32_t> counts, std::uint8_t maxLength,
                        std::span<std::uint8_t> lengths);

// The canonical code of these lengths: shorter words first, words of one length in symbol order.
void CanonicalCode(std::span<const std::uint8_t> lengths, std::span<CodeWord> words);

}  // namespace exporter
