#pragma once
// A zlib stream of rows of one length, compressed for what pictures and heightmaps are made of:
// runs of one pixel, rows much like the row above, and for heightmaps the short patterns that
// repeat along a row and from row to row.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace exporter {

// The matches a stream looks for.
enum class RowMatches : std::uint8_t {
    // Runs of the pixel before and repeats of the row above, which suit a picture's spans of one
    // colour.
    RunsAndAbove,
    // Those, and for rows of 16-bit grays (a filter byte, then two bytes a pixel: runDistance 2)
    // the two latest earlier pixels within reach whose next six bytes have the same hash as this
    // pixel's: the short patterns that the differences of flat facets repeat along a row and from
    // row to row.
    AnyEarlier,
};

class RowDeflater {
public:
    // Rows of rowBytes bytes, at least one, whose runs repeat every runDistance bytes: the bytes
    // of a pixel, 1 to 4 and at most rowBytes.
    RowDeflater(std::size_t rowBytes, std::size_t runDistance, RowMatches matches);
    RowDeflater(const RowDeflater&) = delete;
    RowDeflater& operator=(const RowDeflater&) = delete;

    // Where the next row's bytes go before CompressRow.
    std::span<std::uint8_t> NextRow();
    // Compresses the row put into NextRow() and appends the compressed bytes ready to out.
    void CompressRow(std::string& out);
    // Ends the stream after the last row, appending the rest of its bytes to out.
    void Finish(std::string& out);

    // Literals and matches in a block, after which it is sent at the end of a row. A heightmap's
    // rows make many more literals than a picture's, and their counts change little from block to
    // block, so that larger blocks save the time of making codes for hardly a byte more.
    static constexpr std::size_t BlockTokens(RowMatches matches) {
        return matches == RowMatches::AnyEarlier ? 65536 : 16384;
    }

private:
    // The bits of a stream, lowest first, stored eight bytes at a time into a buffer with room.
    struct Bits {
        std::uint8_t* at;           // the first byte not yet whole
        std::uint64_t pending = 0;  // the bits from there on
        unsigned pendingCount = 0;  // at most 7 between calls

        // At most 56 bits.
        void Put(std::uint64_t bits, unsigned count);
    };

    // Marks in startBits_ where a run or a repeat long enough to be taken may start, from the
    // row's sameBits_ and aboveBits_, and the bit after the row.
    template <bool Above>
    void MarkStarts();
    template <bool Above, bool Earlier>
    void Tokenize(const std::uint8_t* row);
    // The slot in the table of pixels seen of the pixel that begins there.
    std::uint32_t* SlotOf(const std::uint8_t* pixel);
    // Enters the pixel at this row's byte i into its slot, as the latest of the two.
    void Enter(std::uint32_t* slot, std::size_t i) const;
    // Enters the pixel at row[i] into its slot; where one of the two pixels the slot held begins a
    // match of at least six bytes and longer than length, makes length and distance (a token's
    // bits for it) those of the longer of them, counts the distance and gives true.
    bool FindEarlier(const std::uint8_t* row, std::size_t i, std::size_t limit, std::size_t& length,
                     std::uint32_t& distance);
    // Makes room in the buffer for this many more bytes.
    void Reserve(std::size_t bytes);
    void WriteBlock(bool last);
    void MoveBytes(std::string& out);

    std::size_t rowBytes_;
    std::size_t runDistance_;
    RowMatches matches_;
    bool aboveInReach_;  // whether a match can reach back to the row above
    bool firstRow_ = true;
    // The bytes a match may reach back to, this row after them, room for more rows and slack for
    // reads past the row; when the room is used up, the bytes in reach move to the front.
    std::size_t reach_;
    std::vector<std::uint8_t> window_;
    std::size_t rowAt_;          // where this row begins in the window
    std::uint32_t rowPosition_;  // where it begins in the stream, modulo 2^32
    // For each hash of six bytes, where in the stream, modulo 2^32, the two latest pixels that
    // begin with bytes of that hash were seen, the latest first (AnyEarlier).
    std::vector<std::uint32_t> lastSeen_;
    // For each byte of this row, a bit: whether it is the byte a pixel before, whether it is the
    // byte above, and whether a match may start there (RunsAndAbove). Runs and repeats are
    // counted in them, and the bytes between starts go as literals without a look at each.
    std::vector<std::uint64_t> sameBits_;
    std::vector<std::uint64_t> aboveBits_;
    std::vector<std::uint64_t> startBits_;
    // The block's literals and matches, packed by Tokenize, with room for the literals written
    // past a row, and the counts of their distances' symbols; their own symbols are counted when
    // the block is sent.
    std::vector<std::uint32_t> tokens_;
    std::size_t tokenCount_ = 0;
    std::vector<std::uint32_t> distanceCounts_;
    std::uint32_t adler_ = 1;
    std::vector<std::uint8_t> buffer_;  // the compressed bytes not yet handed on
    Bits bits_;
};

}  // namespace exporter
