#pragma once
// Arrays of many megabytes, asked for on huge pages: taking their memory in 4 KiB pages, one fault
// each, costs more than half as much as filling them. The system may decline; the memory is the
// same either way.

#include <cstddef>
#include <memory>
#include <type_traits>

namespace exporter {

// Room for bytes, on huge pages when it is large; throws std::bad_alloc when there is none.
void* AllocateLarge(std::size_t bytes);

// count elements, left as the memory holds them until written.
template <typename T>
class LargeArray {
    static_assert(std::is_trivially_default_constructible_v<T>);

public:
    explicit LargeArray(std::size_t count)
        : data_(static_cast<T*>(AllocateLarge(count * sizeof(T)))) {}

    T* Data() const { return data_.get(); }
    T& operator[](std::size_t k) const { return data_[k]; }

private:
    struct Free {
        void operator()(T* data) const { std::free(data); }
    };
    std::unique_ptr<T[], Free> data_;
};

}  // namespace exporter
