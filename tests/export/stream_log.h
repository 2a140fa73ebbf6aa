#pragma once
// What a streamed writer hands on, gathered in one string, and what it told of its progress.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "export/block_output.h"

namespace export_test {

struct StreamLog {
    std::string bytes;
    std::vector<std::pair<std::uint64_t, std::uint64_t>> told;  // done and total, in order

    exporter::StreamOutput Output() {
        return {
            [this](std::string_view piece) {
                bytes.append(piece);
                return true;
            },
            [this](std::uint64_t done, std::uint64_t total) { told.emplace_back(done, total); }};
    }
};

}  // namespace export_test
