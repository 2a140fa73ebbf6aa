#pragma once
// Bytes gathered into blocks of about a megabyte before they are handed on, so that a file of
// millions of triangles costs few writes and never lies in memory whole.

#include <cstddef>
#include <functional>
#include <memory>
#include <string_view>

namespace exporter {

// Where the bytes go, in pieces; false when a piece could not be taken, which ends the write.
using WriteBytes = std::function<bool(std::string_view bytes)>;

class BlockOutput {
public:
    explicit BlockOutput(WriteBytes write);

    // Room for up to size more bytes at the end, to be filled at once and closed with Used.
    char* Room(std::size_t size);
    // The end of what was filled since Room.
    void Used(char* end) { size_ = static_cast<std::size_t>(end - data_.get()); }
    void Append(std::string_view bytes);

    // Hands the bytes on once a block has gathered; false when the writer failed.
    bool Flush();
    // Hands on the rest.
    bool Finish();

private:
    bool Send();

    WriteBytes write_;
    std::unique_ptr<char[]> data_;
    std::size_t capacity_ = 0;
    std::size_t size_ = 0;
};

}  // namespace exporter
