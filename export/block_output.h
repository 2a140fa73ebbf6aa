#pragma once
// Bytes gathered into blocks of about a megabyte before they are handed on, so that a file of
// millions of triangles costs few writes and never lies in memory whole. The stream tells how far
// the writer has come as the blocks go, so every format that writes through it shows its
// progress alike.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

#include "export/progress.h"

namespace exporter {

// Where the bytes go, in pieces; false when a piece could not be taken, which ends the write.
using WriteBytes = std::function<bool(std::string_view bytes)>;

// What a streamed writer is given: where its bytes go, and whom to tell how far it has come.
struct StreamOutput {
    WriteBytes write;
    WorkProgress progress = {};
};

class BlockOutput {
public:
    // work: the writer's whole work, in units of its own (the mesh formats: the triangles or
    // vertices of every walk they make, a heightmap's rows), told to the progress as Flush
    // counts it off.
    BlockOutput(StreamOutput output, std::uint64_t work);

    // Room for up to size more bytes at the end, to be filled at once and closed with Used.
    char* Room(std::size_t size);
    // The end of what was filled since Room.
    void Used(char* end) { size_ = static_cast<std::size_t>(end - data_.get()); }
    void Append(std::string_view bytes);

    // Counts done more units of the work as done, then hands the bytes on once a block has
    // gathered; false when the writer failed.
    bool Flush(std::uint64_t done);
    // Hands on the rest; the work is then all done.
    bool Finish();

private:
    bool Send();

    StreamOutput output_;
    std::uint64_t work_;
    std::uint64_t done_ = 0;
    std::unique_ptr<char[]> data_;
    std::size_t capacity_ = 0;
    std::size_t size_ = 0;
};

}  // namespace exporter
