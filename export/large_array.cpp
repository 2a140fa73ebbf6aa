/*
 * Takes blocks from the C heap, on either path, so std::free releases them.
 */
#include "export/large_array.h"

#include <sys/mman.h>

#include <cstdlib>
#include <new>

namespace exporter {
namespace {

constexpr std::size_t HugePage = std::size_t{2} << 20;

}  // namespace

void* AllocateLarge(std::size_t bytes, Pages pages) {
    void* memory = nullptr;
    if (pages == Pages::Ordinary || bytes < 2 * HugePage) {
        // malloc(0) may return null, which would pass for failure below.
        memory = std::malloc(bytes == 0 ? 1 : bytes);
    } else {
        // Whole huge pages, as aligned_alloc wants multiples of the alignment: 5 MiB becomes 6.
        const std::size_t whole = (bytes + HugePage - 1) / HugePage * HugePage;
        memory = std::aligned_alloc(HugePage, whole);
        if (memory) ::madvise(memory, whole, MADV_HUGEPAGE);
    }
    if (!memory) throw std::bad_alloc();
    return memory;
}

}  // namespace exporter
