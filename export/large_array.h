#pragma once
// Arrays of many megabytes, left as the memory holds them until written, on the pages their use
// asks for.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <type_traits>
#include <vector>

namespace exporter {

// Huge pages spare an array one fault for each 4 KiB page, which costs more than half as much as
// filling it, while free huge pages are at hand; the system may decline, and the memory is the
// same either way. A virtual machine that hands its free memory back to the host, as the machine
// of doc/performance.md does, takes huge pages from the memory handed back once the few at hand
// are gone, and the host fills each again: there an STL of --refine 5 after a pause of three
// seconds spent 0.27 to 0.29 s of system time with every array on huge pages and 0.04 to 0.10 s
// with the solid's on ordinary pages, which cost it some 40 ms more in runs back to back. The
// solid's arrays take ordinary pages, the refined heights huge ones.
enum class Pages : std::uint8_t { Huge, Ordinary };

// Room for bytes, on huge pages when asked for and large; throws std::bad_alloc when there is
// none.
void* AllocateLarge(std::size_t bytes, Pages pages);

// count elements, left as the memory holds them until written.
template <typename T>
class LargeArray {
    static_assert(std::is_trivially_default_constructible_v<T>);

public:
    LargeArray(std::size_t count, Pages pages)
        : data_(static_cast<T*>(AllocateLarge(count * sizeof(T), pages))) {}

    T* Data() const { return data_.get(); }
    T& operator[](std::size_t k) const { return data_[k]; }

private:
    struct Free {
        void operator()(T* data) const { std::free(data); }
    };
    std::unique_ptr<T[], Free> data_;
};

// Values appended one at a time, in large arrays of a few megabytes on ordinary pages that never
// move, so that a list of millions, whose length no one knows beforehand, grows without copying
// itself or holding room for twice its length.
template <typename T>
class LargeList {
public:
    void PushBack(const T& v) {
        if (used_ == ChunkLength) {
            chunks_.emplace_back(ChunkLength, Pages::Ordinary);
            used_ = 0;
        }
        chunks_.back()[used_++] = v;
    }

    std::size_t Size() const { return chunks_.size() * ChunkLength - (ChunkLength - used_); }

    // Hands visit every value in order; stops, false, as soon as visit returns false.
    template <typename Visit>
    bool ForEach(Visit&& visit) const {
        for (std::size_t c = 0; c < chunks_.size(); ++c) {
            const std::size_t length = c + 1 == chunks_.size() ? used_ : ChunkLength;
            for (std::size_t k = 0; k < length; ++k) {
                if (!visit(chunks_[c][k])) return false;
            }
        }
        return true;
    }

private:
    static constexpr std::size_t ChunkLength = (std::size_t{4} << 20) / sizeof(T);

    std::vector<LargeArray<T>> chunks_;
    std::size_t used_ = ChunkLength;  // of the last array
};

}  // namespace exporter
