#pragma once
// Heap allocations made by the benchmark binary, counted by the allocator that
// counting_allocator.cpp puts in place of the standard one.

#include <cstdint>

#include <benchmark/benchmark.h>

namespace bench {

// Allocations (operator new, malloc and their relatives) since the program started.
std::uint64_t AllocationCount();

// Counts the allocations from its construction to Report, which stores them as the counter
// "allocs", averaged over the iterations: the allocations of one pass of the loop.
class AllocationMeter {
public:
    AllocationMeter() : start_(AllocationCount()) {}
    void Report(benchmark::State& state) const {
        state.counters["allocs"] = benchmark::Counter(
            static_cast<double>(AllocationCount() - start_), benchmark::Counter::kAvgIterations);
    }

private:
    std::uint64_t start_;
};

}  // namespace bench
