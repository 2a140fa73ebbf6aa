// Counts every heap allocation of the benchmark binary. There are two doors to the heap: C++'s
// operator new, and malloc, which Qt's containers and images call directly. Both are replaced
// here and both forward to glibc's own allocator (__libc_malloc and its relatives), so each
// allocation is counted exactly once and memory taken through one door may leave through the
// other. A definition of malloc in the executable takes the place of libc's for every shared
// library too, which is what lets Qt's allocations be seen.
//
// AddressSanitizer brings its own allocator, so a sanitized build counts nothing.

#include "bench/counting_allocator.h"

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <new>

namespace bench {
namespace {

std::atomic<std::uint64_t> Allocations{0};  // every allocation since start-up

void Count() { Allocations.fetch_add(1, std::memory_order_relaxed); }

}  // namespace

std::uint64_t AllocationCount() { return Allocations.load(std::memory_order_relaxed); }

}  // namespace bench

#ifndef __SANITIZE_ADDRESS__

extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* block, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
void __libc_free(void* block);

void* malloc(std::size_t size) noexcept {
    bench::Count();
    return __libc_malloc(size);
}

void* calloc(std::size_t count, std::size_t size) noexcept {
    bench::Count();
    return __libc_calloc(count, size);
}

// A resize may move the block, so it counts as an allocation.
void* realloc(void* block, std::size_t size) noexcept {
    bench::Count();
    return __libc_realloc(block, size);
}

void* memalign(std::size_t alignment, std::size_t size) noexcept {
    bench::Count();
    return __libc_memalign(alignment, size);
}

void* aligned_alloc(std::size_t alignment, std::size_t size) noexcept {
    return memalign(alignment, size);
}

int posix_memalign(void** block, std::size_t alignment, std::size_t size) noexcept {
    void* p = memalign(alignment, size);
    if (p == nullptr) return ENOMEM;
    *block = p;
    return 0;
}

void free(void* block) noexcept { __libc_free(block); }
}

namespace {

void* NewBlock(std::size_t size) {
    bench::Count();
    void* block = __libc_malloc(size == 0 ? 1 : size);
    if (block == nullptr) throw std::bad_alloc();
    return block;
}

void* NewAlignedBlock(std::size_t size, std::align_val_t alignment) {
    bench::Count();
    void* block = __libc_memalign(static_cast<std::size_t>(alignment), size == 0 ? 1 : size);
    if (block == nullptr) throw std::bad_alloc();
    return block;
}

}  // namespace

// The standard library's array and nothrow forms end in these operators.
void* operator new(std::size_t size) { return NewBlock(size); }
void* operator new(std::size_t size, std::align_val_t alignment) {
    return NewAlignedBlock(size, alignment);
}
void operator delete(void* block) noexcept { __libc_free(block); }
void operator delete(void* block, std::size_t) noexcept { __libc_free(block); }
void operator delete(void* block, std::align_val_t) noexcept { __libc_free(block); }
void operator delete(void* block, std::size_t, std::align_val_t) noexcept { __libc_free(block); }

#endif
