// Each row is compressed as literals and matches of two distances only: the run distance (the
// bytes of a pixel), which continues a run of one pixel, and the length of a row, which repeats
// the row above. At each byte the longer of the two is taken when it is long enough, the run when
// both are as long, for its distance costs no extra bits; else the byte goes as a literal. A
// repeat is not taken where a literal and a run from the next byte would cover as much. A match
// ends with its row. Bytes are compared eight at a time. The literals and matches of a
// block, BlockTokens or a row more, are kept and then sent with Huffman codes made for their
// counts, the lengths of the codes themselves sent as runs. The stream ends with the rows'
// Adler-32 checksum.

#include "export/deflate.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include "export/huffman.h"

namespace exporter {
namespace {

constexpr std::size_t MinMatch = 3;
constexpr std::size_t MaxMatch = 258;
// A repeat of the row above needs up to 13 extra bits for its distance; a shorter one costs more
// than its bytes as literals in pictures and heightmaps alike.
constexpr std::size_t MinRepeat = 6;
// The farthest back a match may reach.
constexpr std::size_t Window = 32768;

constexpr std::size_t EndOfBlock = 256;
constexpr std::size_t SymbolCount = 286;  // literals, the end of the block, lengths
constexpr std::size_t DistanceSymbolCount = 30;
constexpr std::uint8_t MaxCodeLength = 15;
constexpr std::uint8_t MaxLengthCodeLength = 7;

constexpr std::array<std::uint16_t, 29> LengthBase = {3,  4,  5,  6,   7,   8,   9,   10,  11, 13,
                                                      15, 17, 19, 23,  27,  31,  35,  43,  51, 59,
                                                      67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr std::array<std::uint8_t, 29> LengthExtra = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                                      2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr std::array<std::uint16_t, 30> DistanceBase = {
    1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
    193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr std::array<std::uint8_t, 30> DistanceExtra = {0, 0, 0,  0,  1,  1,  2,  2,  3,  3,
                                                        4, 4, 5,  5,  6,  6,  7,  7,  8,  8,
                                                        9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

// The order in which a block header gives the lengths of the code-length code.
constexpr std::array<std::uint8_t, 19> LengthCodeOrder = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                                          11, 4,  12, 3, 13, 2, 14, 1, 15};

// A literal or match as a token: its symbol in bits 0-8, a length's extra bits in 9-13, and in
// 14-15 the kind of its distance: none for a literal, the run distance, or the row above.
constexpr std::uint32_t SymbolMask = 0x1FF;
constexpr std::uint32_t ExtraShift = 9;
constexpr std::uint32_t KindShift = 14;
constexpr std::uint32_t RunBefore = 1;
constexpr std::uint32_t RowAbove = 2;

// The symbol of each length of a match and the value of its extra bits.
struct LengthCode {
    std::uint16_t symbol;
    std::uint8_t extra;
};

constexpr std::array<LengthCode, MaxMatch + 1> MakeLengthCodes() {
    std::array<LengthCode, MaxMatch + 1> codes{};
    for (std::size_t code = 0; code < LengthBase.size(); ++code) {
        const std::size_t end = code + 1 < LengthBase.size() ? LengthBase[code + 1] : MaxMatch + 1;
        for (std::size_t length = LengthBase[code]; length < end; ++length) {
            codes[length] = {static_cast<std::uint16_t>(EndOfBlock + 1 + code),
                             static_cast<std::uint8_t>(length - LengthBase[code])};
        }
    }
    return codes;
}
constexpr std::array<LengthCode, MaxMatch + 1> LengthCodes = MakeLengthCodes();

// The extra bits each symbol is followed by.
constexpr std::array<std::uint8_t, SymbolCount> MakeSymbolExtra() {
    std::array<std::uint8_t, SymbolCount> extra{};
    for (std::size_t code = 0; code < LengthExtra.size(); ++code) {
        extra[EndOfBlock + 1 + code] = LengthExtra[code];
    }
    return extra;
}
constexpr std::array<std::uint8_t, SymbolCount> SymbolExtra = MakeSymbolExtra();

std::size_t DistanceSymbol(std::size_t distance) {
    std::size_t symbol = 0;
    while (symbol + 1 < DistanceBase.size() && DistanceBase[symbol + 1] <= distance) ++symbol;
    return symbol;
}

std::uint64_t Load64(const std::uint8_t* p) {
    std::uint64_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// How many bytes from p on repeat those distance bytes before, at most limit; reads up to 8
// bytes past p + limit.
std::size_t MatchLength(const std::uint8_t* p, std::size_t distance, std::size_t limit) {
    for (std::size_t length = 0; length < limit; length += 8) {
        const std::uint64_t differ = Load64(p + length) ^ Load64(p + length - distance);
        if (differ != 0) {
            const auto same = std::endian::native == std::endian::little
                                  ? std::countr_zero(differ) / 8
                                  : std::countl_zero(differ) / 8;
            return std::min(length + static_cast<std::size_t>(same), limit);
        }
    }
    return limit;
}

// Stores the eight bytes of v at p, the lowest first.
void Store64(std::uint8_t* p, std::uint64_t v) {
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(p, &v, sizeof v);
    } else {
        for (unsigned i = 0; i < 8; ++i) p[i] = static_cast<std::uint8_t>(v >> 8 * i);
    }
}

// The Adler-32 checksum continued over bytes. Its two sums cannot overflow 32 bits within 5552
// bytes; they are reduced after every 5536, a whole number of steps. 32 bytes at a time, the second
// sum grows by 32 times the first and each byte weighted by its distance from the end; the products
// fit in 16 bits, which lets the compiler use the machine's 16-bit multiply-adds.
std::uint32_t Adler32(std::uint32_t adler, std::span<const std::uint8_t> bytes) {
    constexpr std::uint32_t Modulus = 65521;
    constexpr std::size_t Step = 32;
    constexpr std::size_t MostUnreduced = 5552 / Step * Step;
    std::uint32_t a = adler & 0xFFFFu;
    std::uint32_t b = adler >> 16;
    const std::uint8_t* p = bytes.data();
    for (std::size_t left = bytes.size(); left > 0;) {
        std::size_t n = std::min(left, MostUnreduced);
        left -= n;
        for (; n >= Step; n -= Step, p += Step) {
            std::uint32_t sum = 0;
            std::uint32_t weighted = 0;
            for (std::size_t k = 0; k < Step; ++k) {
                sum += p[k];
                weighted += static_cast<std::uint32_t>(static_cast<std::int16_t>(Step - k) *
                                                       static_cast<std::int16_t>(p[k]));
            }
            b += static_cast<std::uint32_t>(Step) * a + weighted;
            a += sum;
        }
        for (; n > 0; --n) {
            a += *p++;
            b += a;
        }
        a %= Modulus;
        b %= Modulus;
    }
    return b << 16 | a;
}

// The code-length code of a block: the lengths of both codes as one sequence of symbols 0-15,
// with 16 repeating the length before 3 to 6 times, 17 and 18 giving 3 to 10 and 11 to 138 zeros.
struct LengthSymbol {
    std::uint8_t symbol;
    std::uint8_t extra;
};

constexpr std::array<std::uint8_t, 19> LengthSymbolExtraBits = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                                                0, 0, 0, 0, 0, 0, 2, 3, 7};

void AddRuns(std::span<const std::uint8_t> lengths, std::vector<LengthSymbol>& symbols) {
    for (std::size_t i = 0; i < lengths.size();) {
        const std::uint8_t length = lengths[i];
        std::size_t run = 1;
        while (i + run < lengths.size() && lengths[i + run] == length) ++run;
        i += run;
        if (length == 0) {
            for (; run >= 11; run -= std::min<std::size_t>(run, 138)) {
                symbols.push_back(
                    {18, static_cast<std::uint8_t>(std::min<std::size_t>(run, 138) - 11)});
            }
            if (run >= 3) {
                symbols.push_back({17, static_cast<std::uint8_t>(run - 3)});
                run = 0;
            }
        } else {
            symbols.push_back({length, 0});
            --run;
            for (; run >= 3; run -= std::min<std::size_t>(run, 6)) {
                symbols.push_back(
                    {16, static_cast<std::uint8_t>(std::min<std::size_t>(run, 6) - 3)});
            }
        }
        for (; run > 0; --run) symbols.push_back({length, 0});
    }
}

}  // namespace

void RowDeflater::Bits::Put(std::uint64_t bits, unsigned count) {
    pending |= bits << pendingCount;
    pendingCount += count;
    Store64(at, pending);
    const unsigned whole = pendingCount / 8;
    at += whole;
    pending >>= 8 * whole;
    pendingCount -= 8 * whole;
}

RowDeflater::RowDeflater(std::size_t rowBytes, std::size_t runDistance)
    : rowBytes_(rowBytes),
      runDistance_(runDistance),
      aboveInReach_(rowBytes <= Window),
      window_(2 * rowBytes + 8),
      tokens_(BlockTokens + rowBytes),
      symbolCounts_(SymbolCount),
      buffer_(BlockTokens),
      bits_{buffer_.data()} {
    // Deflate with a window of 32 KiB, compressed for speed; the check bits make the two bytes a
    // multiple of 31.
    bits_.Put(0x78, 8);
    bits_.Put(0x01, 8);
}

std::span<std::uint8_t> RowDeflater::NextRow() { return {window_.data() + rowBytes_, rowBytes_}; }

void RowDeflater::CompressRow(std::string& out) {
    const std::span<const std::uint8_t> row = NextRow();
    adler_ = Adler32(adler_, row);
    if (aboveInReach_ && !firstRow_) {
        Tokenize<true>(row.data());
    } else {
        Tokenize<false>(row.data());
    }
    std::memcpy(window_.data(), row.data(), rowBytes_);
    firstRow_ = false;
    if (tokenCount_ >= BlockTokens) WriteBlock(false);
    MoveBytes(out);
}

void RowDeflater::Finish(std::string& out) {
    if (tokenCount_ == 0) {
        // An empty last block in the fixed code: its header and the 7 zero bits of its end.
        Reserve(2);
        bits_.Put(0b011, 3);
        bits_.Put(0, 7);
    } else {
        WriteBlock(true);
    }
    Reserve(5);
    if (bits_.pendingCount > 0) bits_.Put(0, 8 - bits_.pendingCount);
    for (int shift = 24; shift >= 0; shift -= 8) bits_.Put(adler_ >> shift & 0xFFu, 8);
    MoveBytes(out);
}

template <bool Above>
void RowDeflater::Tokenize(const std::uint8_t* row) {
    const std::size_t size = rowBytes_;
    std::uint32_t* token = tokens_.data() + tokenCount_;
    std::uint32_t* counts = symbolCounts_.data();
    std::uint32_t runs = 0;
    std::uint32_t repeats = 0;
    std::size_t i = 0;
    // The stream's first pixel has none before it.
    if (firstRow_) {
        for (; i < std::min(runDistance_, size); ++i) {
            *token++ = row[i];
            ++counts[row[i]];
        }
    }
    while (i < size) {
        const std::size_t limit = std::min(MaxMatch, size - i);
        const std::size_t run = MatchLength(row + i, runDistance_, limit);
        std::size_t repeat = Above ? MatchLength(row + i, size, limit) : 0;
        // Where no run starts, this byte as a literal and a run from the next one often cover as
        // much as a repeat, in far fewer bits.
        if (repeat >= MinRepeat && run < MinMatch && limit > 1 &&
            1 + MatchLength(row + i + 1, runDistance_, limit - 1) >= repeat) {
            repeat = 0;
        }
        if (repeat < MinRepeat) repeat = 0;
        const std::size_t length = std::max(run, repeat);
        if (length < MinMatch) {
            *token++ = row[i];
            ++counts[row[i]];
            ++i;
            continue;
        }
        const LengthCode code = LengthCodes[length];
        const bool isRun = run >= repeat;
        *token++ = code.symbol | std::uint32_t{code.extra} << ExtraShift |
                   (isRun ? RunBefore : RowAbove) << KindShift;
        ++counts[code.symbol];
        runs += isRun ? 1 : 0;
        repeats += isRun ? 0 : 1;
        i += length;
    }
    tokenCount_ = static_cast<std::size_t>(token - tokens_.data());
    runs_ += runs;
    repeats_ += repeats;
}

void RowDeflater::Reserve(std::size_t bytes) {
    const auto used = static_cast<std::size_t>(bits_.at - buffer_.data());
    // Put stores eight bytes at a time.
    if (buffer_.size() < used + bytes + 8) {
        buffer_.resize(std::max(2 * buffer_.size(), used + bytes + 8));
        bits_.at = buffer_.data() + used;
    }
}

void RowDeflater::MoveBytes(std::string& out) {
    out.append(reinterpret_cast<const char*>(buffer_.data()),
               static_cast<std::size_t>(bits_.at - buffer_.data()));
    bits_.at = buffer_.data();
}

void RowDeflater::WriteBlock(bool last) {
    symbolCounts_[EndOfBlock] = 1;
    std::array<std::uint32_t, DistanceSymbolCount> distanceCounts{};
    distanceCounts[DistanceSymbol(runDistance_)] += runs_;
    if (aboveInReach_) distanceCounts[DistanceSymbol(rowBytes_)] += repeats_;

    std::array<std::uint8_t, SymbolCount + DistanceSymbolCount> lengths{};
    const std::span<std::uint8_t> symbolLengths = std::span(lengths).first(SymbolCount);
    const std::span<std::uint8_t> distanceLengths = std::span(lengths).subspan(SymbolCount);
    LimitedCodeLengths(symbolCounts_, MaxCodeLength, symbolLengths);
    LimitedCodeLengths(distanceCounts, MaxCodeLength, distanceLengths);
    std::size_t symbolsSent = SymbolCount;
    while (symbolLengths[symbolsSent - 1] == 0) --symbolsSent;
    std::size_t distancesSent = DistanceSymbolCount;
    while (distanceLengths[distancesSent - 1] == 0) --distancesSent;

    // The lengths of both codes, sent as one sequence of runs.
    std::array<std::uint8_t, SymbolCount + DistanceSymbolCount> sent{};
    const auto gap = static_cast<std::ptrdiff_t>(symbolsSent);
    std::copy_n(symbolLengths.begin(), symbolsSent, sent.begin());
    std::copy_n(distanceLengths.begin(), distancesSent, sent.begin() + gap);
    std::vector<LengthSymbol> runs;
    AddRuns(std::span(sent).first(symbolsSent + distancesSent), runs);
    std::array<std::uint32_t, 19> runCounts{};
    for (const LengthSymbol& r : runs) ++runCounts[r.symbol];
    std::array<std::uint8_t, 19> runLengths{};
    LimitedCodeLengths(runCounts, MaxLengthCodeLength, runLengths);
    std::array<CodeWord, 19> runWords{};
    CanonicalCode(runLengths, runWords);
    std::size_t lengthCodesSent = LengthCodeOrder.size();
    while (lengthCodesSent > 4 && runLengths[LengthCodeOrder[lengthCodesSent - 1]] == 0) {
        --lengthCodesSent;
    }

    std::array<CodeWord, SymbolCount> symbolWords{};
    CanonicalCode(symbolLengths, symbolWords);
    std::array<CodeWord, DistanceSymbolCount> distanceWords{};
    CanonicalCode(distanceLengths, distanceWords);

    // The header has 17 bits, 3 for each length of the code-length code and at most 14 for each
    // run; a token has at most 48 bits, the end of the block 15.
    Reserve(12 + 2 * runs.size() + 6 * tokenCount_);
    bits_.Put((last ? 1u : 0u) | 2u << 1, 3);
    bits_.Put(symbolsSent - 257, 5);
    bits_.Put(distancesSent - 1, 5);
    bits_.Put(lengthCodesSent - 4, 4);
    for (std::size_t i = 0; i < lengthCodesSent; ++i) {
        bits_.Put(runLengths[LengthCodeOrder[i]], 3);
    }
    for (const LengthSymbol& r : runs) {
        const CodeWord word = runWords[r.symbol];
        bits_.Put(word.bits | std::uint64_t{r.extra} << word.length,
                  word.length + unsigned{LengthSymbolExtraBits[r.symbol]});
    }

    // The distance's word and extra bits for each kind of token.
    struct Distance {
        std::uint64_t bits;
        unsigned count;
    };
    const auto distanceOf = [&distanceWords](std::size_t distance) {
        const std::size_t symbol = DistanceSymbol(distance);
        const CodeWord word = distanceWords[symbol];
        return Distance{word.bits | std::uint64_t{distance - DistanceBase[symbol]} << word.length,
                        word.length + unsigned{DistanceExtra[symbol]}};
    };
    std::array<Distance, 3> distances{};
    distances[RunBefore] = distanceOf(runDistance_);
    if (aboveInReach_) distances[RowAbove] = distanceOf(rowBytes_);
    // The tokens go through a copy of the writer, whose fields then stay in registers.
    Bits bits = bits_;
    for (std::size_t t = 0; t < tokenCount_; ++t) {
        const std::uint32_t token = tokens_[t];
        const std::uint32_t symbol = token & SymbolMask;
        const CodeWord word = symbolWords[symbol];
        const Distance& distance = distances[token >> KindShift];
        const unsigned lengthCount = word.length + unsigned{SymbolExtra[symbol]};
        const std::uint64_t extra = token >> ExtraShift & 0x1Fu;
        bits.Put(word.bits | extra << word.length | distance.bits << lengthCount,
                 lengthCount + distance.count);
    }
    bits.Put(symbolWords[EndOfBlock].bits, symbolWords[EndOfBlock].length);
    bits_ = bits;

    tokenCount_ = 0;
    runs_ = 0;
    repeats_ = 0;
    std::fill(symbolCounts_.begin(), symbolCounts_.end(), 0u);
}

}  // namespace exporter
