#include "export/block_output.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace exporter {
namespace {

constexpr std::size_t BlockSize = std::size_t{1} << 20;

}  // namespace

BlockOutput::BlockOutput(WriteBytes write) : write_(std::move(write)) {}

char* BlockOutput::Room(std::size_t size) {
    if (size_ + size > capacity_) {
        // A row of a refined surface can run past a block; the buffer grows to hold it.
        const std::size_t capacity = std::max({BlockSize, 2 * capacity_, size_ + size});
        auto data = std::make_unique<char[]>(capacity);
        if (size_ > 0) std::memcpy(data.get(), data_.get(), size_);
        data_ = std::move(data);
        capacity_ = capacity;
    }
    return data_.get() + size_;
}

void BlockOutput::Append(std::string_view bytes) {
    char* at = Room(bytes.size());
    if (!bytes.empty()) std::memcpy(at, bytes.data(), bytes.size());
    Used(at + bytes.size());
}

bool BlockOutput::Flush() { return size_ < BlockSize || Send(); }

bool BlockOutput::Finish() { return size_ == 0 || Send(); }

bool BlockOutput::Send() {
    const bool sent = write_({data_.get(), size_});
    size_ = 0;
    return sent;
}

}  // namespace exporter
