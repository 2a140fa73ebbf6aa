#pragma once
// How far a long piece of work of the exports has come, for a bar to show: done of total, in
// units the work chooses, told as it goes, never backwards, and done equal to total when it is
// complete. An empty hook is told nothing, and costs a test of it a step.

#include <cstdint>
#include <functional>

namespace exporter {

using WorkProgress = std::function<void(std::uint64_t done, std::uint64_t total)>;

}  // namespace exporter
