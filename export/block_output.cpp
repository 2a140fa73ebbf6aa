#include "export/block_output.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace exporter {
namespace {

constexpr std::size_t BlockSize = std::size_t{1} << 20;

}  // namespace

BlockOutput::BlockOutput(StreamOutput output, std::uint64_t work)
    : output_(std::move(output)), work_(work) {}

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

bool BlockOutput::Flush(std::uint64_t done) {
    // Should a writer count more than the work it gave, the progress still never passes it.
    done_ = std::min(work_, done_ + done);
    if (output_.progress) output_.progress(done_, work_);
    return size_ < BlockSize || Send();
}

bool BlockOutput::Finish() {
    if (!(size_ == 0 || Send())) return false;
    if (output_.progress && done_ < work_) output_.progress(work_, work_);
    return true;
}

bool BlockOutput::Send() {
    const bool sent = output_.write({data_.get(), size_});
    size_ = 0;
    return sent;
}

}  // namespace exporter
