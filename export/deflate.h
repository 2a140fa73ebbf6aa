#pragma once
// A zlib stream of rows of one length, compressed for what pictures and heightmaps are made of:
// runs of one pixel, and rows much like the row above.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace exporter {

class RowDeflater {
public:
    // Rows of rowBytes bytes, at least one, whose runs repeat every runDistance bytes: the bytes
    // of a pixel, 1 to 4 and at most rowBytes.
    RowDeflater(std::size_t rowBytes, std::size_t runDistance);
    RowDeflater(const RowDeflater&) = delete;
    RowDeflater& operator=(const RowDeflater&) = delete;

    // Where the next row's bytes go before CompressRow.
    std::span<std::uint8_t> NextRow();
    // Compresses the row put into NextRow() and appends the compressed bytes ready to out.
    void CompressRow(std::string& out);
    // Ends the stream after the last row, appending the rest of its bytes to out.
    void Finish(std::string& out);

    // Literals and matches in a block, after which it is sent at the end of a row.
    static constexpr std::size_t BlockTokens = 16384;

private:
    // The bits of a stream, lowest first, stored eight bytes at a time into a buffer with room.
    struct Bits {
        std::uint8_t* at;           // the first byte not yet whole
        std::uint64_t pending = 0;  // the bits from there on
        unsigned pendingCount = 0;  // at most 7 between calls

        // At most 56 bits.
        void Put(std::uint64_t bits, unsigned count);
    };

    template <bool Above>
    void Tokenize(const std::uint8_t* row);
    // Makes room in the buffer for this many more bytes.
    void Reserve(std::size_t bytes);
    void WriteBlock(bool last);
    void MoveBytes(std::string& out);

    std::size_t rowBytes_;
    std::size_t runDistance_;
    bool aboveInReach_;  // whether a match can reach back to the row above
    bool firstRow_ = true;
    std::vector<std::uint8_t> window_;  // the row above, this row, slack for 8-byte reads
    // The block's literals and matches, packed by Tokenize, and the counts of their symbols.
    std::vector<std::uint32_t> tokens_;
    std::size_t tokenCount_ = 0;
    std::vector<std::uint32_t> symbolCounts_;
    std::uint32_t runs_ = 0;     // matches in the block that continue a run
    std::uint32_t repeats_ = 0;  // matches in the block that repeat the row above
    std::uint32_t adler_ = 1;
    std::vector<std::uint8_t> buffer_;  // the compressed bytes not yet handed on
    Bits bits_;
};

}  // namespace exporter
