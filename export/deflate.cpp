// Each row is compressed as literals and matches. Two distances are always tried: the run
// distance (the bytes of a pixel), which continues a run of one pixel, and the length of a row,
// which repeats the row above. At each byte the longer of the two is taken when it is long enough,
// the run when both are as long, for its distance costs no extra bits; else the byte goes as a
// literal. A repeat is not taken where a literal and a run from the next byte would cover as much.
// With AnyEarlier, a pixel that no match covers to the end of the row is also looked up in a
// table of the two latest pixels seen for each hash of six bytes, and the longer match with them
// is taken where it is longer still: a greedy search over a hash table, of pixels only, two to a
// slot, with fewer lookups where they keep missing. A match ends with its row. Bytes are compared
// eight at a time; a picture's row first has a bit made for each byte, 16 bytes at a time, that
// tells whether it equals the byte a pixel before and the byte above, and from those a bit where
// three equal the byte before or six the bytes above: its runs and repeats are counted in bits,
// and the bytes before the next such start go as literals without a look at each. The literals
// and matches of a block, BlockTokens or a row more, are kept and then sent with Huffman codes
// made for their counts, the lengths of the codes themselves sent as runs. The stream ends with
// the rows' Adler-32 checksum.

#include "export/deflate.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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
// The bytes whose hash finds earlier pixels (AnyEarlier): three pixels. A shorter match found
// there comes from another six bytes of the same hash.
constexpr std::size_t HashedBytes = 6;
// The pixels that begin in this many last bytes of a match are entered into the table of pixels
// seen, so that what follows the match is found again; entering every pixel of a long match would
// cost more time than it saves bytes.
constexpr std::size_t EnteredTail = 8;
// AnyEarlier's pixels, 16-bit grays, which begin at the odd bytes of a row, after its filter byte.
constexpr std::size_t PixelBytes = 2;
// Lookups that keep missing, as on rough ground, are spread out: after 16 k misses in a row the
// next lookup waits until k pixels on.
constexpr std::size_t MissesPerPixelOn = 16;
// The bytes past a row that its compares, eight bytes at a time, and its literals, 16 at a time,
// may read.
constexpr std::size_t ReadPast = 16;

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

// A literal or match as a token: its symbol in bits 0-8, a length's extra bits in 9-13, its
// distance's symbol in 14-18 (NoDistance for a literal) and the distance's extra bits in 19-31.
constexpr std::uint32_t SymbolMask = 0x1FF;
constexpr std::uint32_t ExtraShift = 9;
constexpr std::uint32_t DistanceShift = 14;
constexpr std::uint32_t DistanceSymbolMask = 0x1F;
constexpr std::uint32_t DistanceExtraShift = 19;
constexpr std::uint32_t NoDistance = DistanceSymbolCount;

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

// The symbol of each distance: of 1 to 256 at distance - 1, of the longer ones, whose symbols
// change every 128 or more, at 256 + (distance - 1) / 128.
constexpr std::array<std::uint8_t, 512> MakeDistanceSymbols() {
    std::array<std::uint8_t, 512> symbols{};
    for (std::size_t code = 0; code < DistanceBase.size(); ++code) {
        const std::size_t end =
            code + 1 < DistanceBase.size() ? DistanceBase[code + 1] : Window + 1;
        for (std::size_t distance = DistanceBase[code]; distance < end; ++distance) {
            const std::size_t at = distance <= 256 ? distance - 1 : 256 + (distance - 1) / 128;
            symbols[at] = static_cast<std::uint8_t>(code);
        }
    }
    return symbols;
}
constexpr std::array<std::uint8_t, 512> DistanceSymbols = MakeDistanceSymbols();

// A token's bits for a distance of 1 to Window: its symbol and extra bits.
std::uint32_t DistanceBits(std::size_t distance) {
    const std::size_t symbol =
        DistanceSymbols[distance <= 256 ? distance - 1 : 256 + (distance - 1) / 128];
    return static_cast<std::uint32_t>(symbol << DistanceShift | (distance - DistanceBase[symbol])
                                                                    << DistanceExtraShift);
}

std::uint64_t Load64(const std::uint8_t* p) {
    std::uint64_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// The eight bytes at p as a number, the first lowest, whatever the machine's byte order.
std::uint64_t LoadLittle64(const std::uint8_t* p) {
    if constexpr (std::endian::native == std::endian::little) {
        return Load64(p);
    } else {
        std::uint64_t v = 0;
        for (unsigned i = 0; i < 8; ++i) v |= std::uint64_t{p[i]} << 8 * i;
        return v;
    }
}

// The slot of the HashedBytes at p in the table of pixels seen, by Fibonacci hashing, which
// spreads numbers that differ in any of their bytes; reads 8 bytes.
constexpr unsigned SlotBits = 15;
std::size_t SeenSlot(const std::uint8_t* p) {
    const std::uint64_t hashed = LoadLittle64(p) << (64 - 8 * HashedBytes);
    return static_cast<std::size_t>((hashed * 0x9E3779B97F4A7C15u) >> (64 - SlotBits));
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

// Sets bit i of bits (bit i % 64 of word i / 64) to whether a[i] == b[i], for i < n, and clears
// the bits after. SSE2 compares 16 bytes at a time.
void EqualBytes(const std::uint8_t* a, const std::uint8_t* b, std::size_t n,
                std::span<std::uint64_t> bits) {
    // The bits of count bytes from i on, at most 64, the first lowest.
    const auto compare = [&](std::size_t i, std::size_t count) {
        std::uint64_t equal = 0;
        std::size_t k = 0;
#if defined(__SSE2__)
        for (; k + 16 <= count; k += 16) {
            const __m128i same =
                _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i + k)),
                               _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i + k)));
            equal |= std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(same))} << k;
        }
#endif
        for (; k < count; ++k) equal |= std::uint64_t{a[i + k] == b[i + k]} << k;
        return equal;
    };
    std::size_t word = 0;
    for (; 64 * word + 64 <= n; ++word) bits[word] = compare(64 * word, 64);
    if (64 * word < n) {
        bits[word] = compare(64 * word, n - 64 * word);
        ++word;
    }
    std::fill(bits.begin() + static_cast<std::ptrdiff_t>(word), bits.end(), std::uint64_t{0});
}

// How many bits from bit i on are set, at most limit. Reads the word after the last it counts
// in.
std::size_t OnesFrom(const std::uint64_t* bits, std::size_t i, std::size_t limit) {
    std::size_t ones = 0;
    for (;;) {
        // The 64 bits from i + ones on.
        const std::size_t at = i + ones;
        const unsigned shift = at % 64;
        const std::uint64_t next = bits[at / 64] >> shift | (bits[at / 64 + 1] << 1)
                                                                << (63 - shift);
        const auto counted = static_cast<std::size_t>(std::countr_one(next));
        ones += counted;
        if (counted < 64 || ones >= limit) return std::min(ones, limit);
    }
}

// The first set bit from bit i on, of which there is one.
std::size_t NextSet(const std::uint64_t* bits, std::size_t i) {
    std::size_t word = i / 64;
    std::uint64_t rest = bits[word] >> i % 64;
    if (rest != 0) return i + static_cast<std::size_t>(std::countr_zero(rest));
    while ((rest = bits[++word]) == 0) {}
    return 64 * word + static_cast<std::size_t>(std::countr_zero(rest));
}

// The Adler-32 checksum goes over its bytes this many at a time.
constexpr std::size_t AdlerStep = 32;
// The steps between reductions of the sums: 4096 bytes, within the 5552 after which the sums could
// overflow 32 bits, and so few that the sum of a column of bytes, at most 128 * 255, is a signed
// 16-bit number, which SSE2 multiplies and adds.
constexpr std::size_t AdlerSteps = 128;

// What whole steps of bytes add to the checksum's two sums: the sum of the bytes, and each byte
// weighted by its distance from their end.
struct AdlerSums {
    std::uint32_t sum;
    std::uint32_t weighted;
};

// At most AdlerSteps steps.
AdlerSums SumSteps(const std::uint8_t* p, std::size_t steps) {
#if defined(__SSE2__)
    // Each of the 32 columns of bytes summed in 16 bits, and the sum of the steps before each
    // step summed; the weights of the columns come in at the end, by multiply-adds.
    const __m128i zero = _mm_setzero_si128();
    __m128i sum = zero, before = zero;
    __m128i columns[4] = {zero, zero, zero, zero};
    for (std::size_t s = 0; s < steps; ++s, p += AdlerStep) {
        const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16));
        before = _mm_add_epi32(before, sum);
        sum = _mm_add_epi32(sum, _mm_add_epi32(_mm_sad_epu8(low, zero), _mm_sad_epu8(high, zero)));
        columns[0] = _mm_add_epi16(columns[0], _mm_unpacklo_epi8(low, zero));
        columns[1] = _mm_add_epi16(columns[1], _mm_unpackhi_epi8(low, zero));
        columns[2] = _mm_add_epi16(columns[2], _mm_unpacklo_epi8(high, zero));
        columns[3] = _mm_add_epi16(columns[3], _mm_unpackhi_epi8(high, zero));
    }
    const __m128i weighted = _mm_add_epi32(
        _mm_add_epi32(_mm_madd_epi16(columns[0], _mm_setr_epi16(32, 31, 30, 29, 28, 27, 26, 25)),
                      _mm_madd_epi16(columns[1], _mm_setr_epi16(24, 23, 22, 21, 20, 19, 18, 17))),
        _mm_add_epi32(_mm_madd_epi16(columns[2], _mm_setr_epi16(16, 15, 14, 13, 12, 11, 10, 9)),
                      _mm_madd_epi16(columns[3], _mm_setr_epi16(8, 7, 6, 5, 4, 3, 2, 1))));
    // The sums of bytes stand in the two 64-bit halves, the weighted sums in four 32-bit lanes.
    std::array<std::uint32_t, 4> sums, befores, weights;
    _mm_storeu_si128(reinterpret_cast<__m128i*>(sums.data()), sum);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(befores.data()), before);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(weights.data()), weighted);
    return {sums[0] + sums[2], static_cast<std::uint32_t>(AdlerStep) * (befores[0] + befores[2]) +
                                   weights[0] + weights[1] + weights[2] + weights[3]};
#else
    AdlerSums sums{0, 0};
    for (std::size_t s = 0; s < steps; ++s, p += AdlerStep) {
        sums.weighted += static_cast<std::uint32_t>(AdlerStep) * sums.sum;
        for (std::size_t k = 0; k < AdlerStep; ++k) {
            sums.sum += p[k];
            sums.weighted += static_cast<std::uint32_t>(AdlerStep - k) * p[k];
        }
    }
    return sums;
#endif
}

// The Adler-32 checksum continued over bytes, its sums reduced after every AdlerSteps steps.
std::uint32_t Adler32(std::uint32_t adler, std::span<const std::uint8_t> bytes) {
    constexpr std::uint32_t Modulus = 65521;
    std::uint32_t a = adler & 0xFFFFu;
    std::uint32_t b = adler >> 16;
    const std::uint8_t* p = bytes.data();
    for (std::size_t left = bytes.size(); left > 0;) {
        const std::size_t steps = std::min(left / AdlerStep, AdlerSteps);
        const AdlerSums sums = SumSteps(p, steps);
        b += static_cast<std::uint32_t>(steps * AdlerStep) * a + sums.weighted;
        a += sums.sum;
        p += steps * AdlerStep;
        left -= steps * AdlerStep;
        // The bytes short of a step, at the end.
        if (steps < AdlerSteps) {
            for (; left > 0; --left) {
                a += *p++;
                b += a;
            }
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

// Inlined into the loops that send tokens, which are the most of a block's time.
[[gnu::always_inline]] inline void RowDeflater::Bits::Put(std::uint64_t bits, unsigned count) {
    pending |= bits << pendingCount;
    pendingCount += count;
    Store64(at, pending);
    const unsigned whole = pendingCount / 8;
    at += whole;
    pending >>= 8 * whole;
    pendingCount -= 8 * whole;
}

RowDeflater::RowDeflater(std::size_t rowBytes, std::size_t runDistance, RowMatches matches)
    : rowBytes_(rowBytes),
      runDistance_(runDistance),
      matches_(matches),
      aboveInReach_(rowBytes <= Window),
      reach_(matches == RowMatches::AnyEarlier ? Window : rowBytes),
      // The room holds one row where matches reach the row above only, and that row moves to the
      // front after each. With AnyEarlier it holds three windows or a row, whichever is more, so
      // that the bytes in reach move at most once for every three times as many compressed.
      window_(reach_ +
              (matches == RowMatches::AnyEarlier ? std::max(rowBytes, 3 * Window) : rowBytes) +
              ReadPast),
      rowAt_(reach_),
      rowPosition_(0),
      lastSeen_(matches == RowMatches::AnyEarlier ? 2 * (std::size_t{1} << SlotBits) : 0),
      // A word past the row's bits, which reads of two words at a time may reach, and one more
      // for the bit after the row.
      sameBits_(matches == RowMatches::AnyEarlier ? 0 : (rowBytes + 63) / 64 + 2),
      aboveBits_(sameBits_.size()),
      startBits_(sameBits_.size()),
      tokens_(BlockTokens(matches) + rowBytes + ReadPast),
      distanceCounts_(DistanceSymbolCount),
      buffer_(BlockTokens(RowMatches::RunsAndAbove)),
      bits_{buffer_.data()} {
    // Deflate with a window of 32 KiB, compressed for speed; the check bits make the two bytes a
    // multiple of 31.
    bits_.Put(0x78, 8);
    bits_.Put(0x01, 8);
}

std::span<std::uint8_t> RowDeflater::NextRow() { return {window_.data() + rowAt_, rowBytes_}; }

void RowDeflater::CompressRow(std::string& out) {
    const std::span<const std::uint8_t> row = NextRow();
    adler_ = Adler32(adler_, row);
    const bool above = aboveInReach_ && !firstRow_;
    if (matches_ == RowMatches::AnyEarlier) {
        above ? Tokenize<true, true>(row.data()) : Tokenize<false, true>(row.data());
    } else {
        above ? Tokenize<true, false>(row.data()) : Tokenize<false, false>(row.data());
    }
    firstRow_ = false;
    rowAt_ += rowBytes_;
    rowPosition_ += static_cast<std::uint32_t>(rowBytes_);
    if (rowAt_ + rowBytes_ + ReadPast > window_.size()) {
        std::memmove(window_.data(), window_.data() + rowAt_ - reach_, reach_);
        rowAt_ = reach_;
    }
    if (tokenCount_ >= BlockTokens(matches_)) WriteBlock(false);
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

std::uint32_t* RowDeflater::SlotOf(const std::uint8_t* pixel) {
    return &lastSeen_[2 * SeenSlot(pixel)];
}

void RowDeflater::Enter(std::uint32_t* slot, std::size_t i) const {
    slot[1] = slot[0];
    slot[0] = rowPosition_ + static_cast<std::uint32_t>(i);
}

// Inlined into Tokenize's loop, where its arguments stay in registers; as a call it cost a
// twentieth of a heightmap's time.
[[gnu::always_inline]] inline bool RowDeflater::FindEarlier(const std::uint8_t* row, std::size_t i,
                                                            std::size_t limit, std::size_t& length,
                                                            std::uint32_t& distance) {
    const std::uint32_t here = rowPosition_ + static_cast<std::uint32_t>(i);
    std::uint32_t* slot = SlotOf(row + i);
    const std::uint32_t latest = slot[0];
    const std::uint32_t before = slot[1];
    Enter(slot, i);
    bool found = false;
    const auto tryPosition = [&](std::uint32_t position) {
        // An empty entry holds the stream's first byte, in reach for the first 32 KiB. Positions
        // wrap at 2^32, and so do their differences: an entry from 4 GiB back may seem near, but
        // its bytes are compared like any other's, so it can only give a true match.
        const std::uint32_t back = here - position;
        if (back - 1 >= Window) return;
        const std::size_t matched = MatchLength(row + i, back, limit);
        if (matched >= HashedBytes && matched > length) {
            length = matched;
            distance = DistanceBits(back);
            found = true;
        }
    };
    tryPosition(latest);
    tryPosition(before);
    if (found) ++distanceCounts_[distance >> DistanceShift & DistanceSymbolMask];
    return found;
}

template <bool Above>
void RowDeflater::MarkStarts() {
    static_assert(MinMatch == 3 && MinRepeat == 6, "starts are three bytes of a run, six above");
    const std::size_t words = (rowBytes_ + 63) / 64;
    const std::uint64_t* same = sameBits_.data();
    const std::uint64_t* above = aboveBits_.data();
    for (std::size_t w = 0; w < words; ++w) {
        // The 64 bits from bit 64 w + by on.
        const auto from = [w](const std::uint64_t* bits, unsigned by) {
            return by == 0 ? bits[w] : bits[w] >> by | bits[w + 1] << (64 - by);
        };
        std::uint64_t starts = from(same, 0) & from(same, 1) & from(same, 2);
        if constexpr (Above) {
            starts |= from(above, 0) & from(above, 1) & from(above, 2) & from(above, 3) &
                      from(above, 4) & from(above, 5);
        }
        startBits_[w] = starts;
    }
    startBits_[words] = 0;
    startBits_[rowBytes_ / 64] |= std::uint64_t{1} << rowBytes_ % 64;
}

template <bool Above, bool Earlier>
void RowDeflater::Tokenize(const std::uint8_t* row) {
    constexpr std::uint32_t Literal = NoDistance << DistanceShift;
    const std::size_t size = rowBytes_;
    // A heightmap's rows, mostly literals, have their bytes compared where each match is looked
    // for; a picture's, mostly matches, have their equal bytes marked first.
    if constexpr (!Earlier) {
        EqualBytes(row, row - runDistance_, size, sameBits_);
        if constexpr (Above) EqualBytes(row, row - size, size, aboveBits_);
        MarkStarts<Above>();
    }
    // The bytes from at on, at most limit, that continue a run or repeat the row above.
    const auto runFrom = [this, row](std::size_t at, std::size_t limit) {
        return Earlier ? MatchLength(row + at, runDistance_, limit)
                       : OnesFrom(sameBits_.data(), at, limit);
    };
    const auto repeatFrom = [this, row, size](std::size_t at, std::size_t limit) {
        return Earlier ? MatchLength(row + at, size, limit)
                       : OnesFrom(aboveBits_.data(), at, limit);
    };
    std::uint32_t* token = tokens_.data() + tokenCount_;
    // Runs and repeats, whose distances are the same all along, are counted at the end.
    const std::uint32_t runBits = DistanceBits(runDistance_);
    const std::uint32_t repeatBits = Above ? DistanceBits(size) : 0;
    std::uint32_t runs = 0;
    std::uint32_t repeats = 0;
    std::size_t i = 0;
    std::size_t misses = 0;      // lookups of earlier pixels that found nothing since one did
    std::size_t nextLookup = 0;  // the first byte where the next one may be
    // The stream's first pixel has none before it.
    if (firstRow_) {
        for (; i < std::min(runDistance_, size); ++i) {
            *token++ = row[i] | Literal;
        }
    }
    while (i < size) {
        if constexpr (!Earlier) {
            // The bytes before the next start of a match go as literals, 16 at a time: the
            // tokens past the last are overwritten by the next.
            const std::size_t start = NextSet(startBits_.data(), i);
            for (std::size_t j = i; j < start; j += 16) {
                for (std::size_t k = 0; k < 16; ++k) token[j - i + k] = row[j + k] | Literal;
            }
            token += start - i;
            i = start;
            if (i == size) break;
        }
        const std::size_t limit = std::min(MaxMatch, size - i);
        const std::size_t run = runFrom(i, limit);
        std::size_t repeat = Above ? repeatFrom(i, limit) : 0;
        // Where no run starts, this byte as a literal and a run from the next one often cover as
        // much as a repeat, in far fewer bits.
        if (repeat >= MinRepeat && run < MinMatch && limit > 1 &&
            1 + runFrom(i + 1, limit - 1) >= repeat) {
            repeat = 0;
        }
        if (repeat < MinRepeat) repeat = 0;
        std::size_t length = std::max(run, repeat);
        bool earlier = false;
        std::uint32_t earlierDistance = 0;
        if constexpr (Earlier) {
            if (length < limit && i % PixelBytes == 1 && i >= nextLookup) {
                earlier = FindEarlier(row, i, limit, length, earlierDistance);
                misses = earlier ? 0 : misses + 1;
                nextLookup = i + PixelBytes * (misses / MissesPerPixelOn);
            }
        }
        if (length < MinMatch) {
            *token++ = row[i] | Literal;
            ++i;
            continue;
        }
        const LengthCode code = LengthCodes[length];
        std::uint32_t match = code.symbol | std::uint32_t{code.extra} << ExtraShift;
        if (earlier) {
            match |= earlierDistance;
        } else {
            const bool isRun = run >= repeat;
            match |= isRun ? runBits : repeatBits;
            runs += isRun ? 1 : 0;
            repeats += isRun ? 0 : 1;
        }
        *token++ = match;
        if constexpr (Earlier) {
            // From the first pixel after the match's start among its last bytes.
            const std::size_t end = i + length;
            for (std::size_t j = std::max(i + 1, end - std::min(length, EnteredTail)) | 1; j < end;
                 j += PixelBytes) {
                Enter(SlotOf(row + j), j);
            }
        }
        i += length;
    }
    tokenCount_ = static_cast<std::size_t>(token - tokens_.data());
    distanceCounts_[runBits >> DistanceShift & DistanceSymbolMask] += runs;
    distanceCounts_[repeatBits >> DistanceShift & DistanceSymbolMask] += repeats;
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
    // The symbols' counts, in four tables that take the tokens in turn, so that a count is seldom
    // added to right after it was.
    std::array<std::array<std::uint32_t, SymbolCount>, 4> counted{};
    const std::span<const std::uint32_t> tokens = std::span(tokens_).first(tokenCount_);
    std::size_t k = 0;
    for (; k + 4 <= tokens.size(); k += 4) {
        for (std::size_t t = 0; t < 4; ++t) ++counted[t][tokens[k + t] & SymbolMask];
    }
    for (; k < tokens.size(); ++k) ++counted[0][tokens[k] & SymbolMask];
    std::array<std::uint32_t, SymbolCount> symbolCounts{};
    for (std::size_t symbol = 0; symbol < SymbolCount; ++symbol) {
        for (const std::array<std::uint32_t, SymbolCount>& table : counted) {
            symbolCounts[symbol] += table[symbol];
        }
    }
    symbolCounts[EndOfBlock] = 1;

    std::array<std::uint8_t, SymbolCount + DistanceSymbolCount> lengths{};
    const std::span<std::uint8_t> symbolLengths = std::span(lengths).first(SymbolCount);
    const std::span<std::uint8_t> distanceLengths = std::span(lengths).subspan(SymbolCount);
    LimitedCodeLengths(symbolCounts, MaxCodeLength, symbolLengths);
    LimitedCodeLengths(distanceCounts_, MaxCodeLength, distanceLengths);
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

    // Each distance symbol's word and how many bits it takes with its extra bits, and none for a
    // literal.
    struct DistanceWord {
        std::uint16_t bits;
        std::uint8_t length;
        std::uint8_t count;
    };
    std::array<DistanceWord, DistanceSymbolCount + 1> distances{};
    for (std::size_t symbol = 0; symbol < DistanceSymbolCount; ++symbol) {
        const CodeWord word = distanceWords[symbol];
        distances[symbol] = {word.bits, word.length,
                             static_cast<std::uint8_t>(word.length + DistanceExtra[symbol])};
    }
    // The tokens go through a copy of the writer, whose fields then stay in registers, as do the
    // tokens' place and count, which the writer's stores would otherwise make the loop read again.
    Bits bits = bits_;
    for (const std::uint32_t token : tokens) {
        const std::uint32_t symbol = token & SymbolMask;
        const CodeWord word = symbolWords[symbol];
        const DistanceWord distance = distances[token >> DistanceShift & DistanceSymbolMask];
        const unsigned lengthCount = word.length + unsigned{SymbolExtra[symbol]};
        const std::uint64_t extra = token >> ExtraShift & 0x1Fu;
        const std::uint64_t distanceBits =
            distance.bits | std::uint64_t{token >> DistanceExtraShift} << distance.length;
        bits.Put(word.bits | extra << word.length | distanceBits << lengthCount,
                 lengthCount + distance.count);
    }
    bits.Put(symbolWords[EndOfBlock].bits, symbolWords[EndOfBlock].length);
    bits_ = bits;

    tokenCount_ = 0;
    std::fill(distanceCounts_.begin(), distanceCounts_.end(), 0u);
}

}  // namespace exporter
