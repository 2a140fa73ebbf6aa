#pragma once
// The files kept in tests/export/fixtures/ that writers must give again, byte for byte.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace export_test {

inline std::string Fixture(const std::string& file) {
    const std::vector<std::uint8_t> bytes =
        test_support::ReadBytes(std::filesystem::path(VARNELLO_EXPORT_FIXTURES) / file);
    return {bytes.begin(), bytes.end()};
}

// Names the first byte that differs rather than printing two files.
inline void ExpectSameBytes(const std::string& written, const std::string& file) {
    SCOPED_TRACE(file);
    const std::string fixture = Fixture(file);
    ASSERT_FALSE(fixture.empty());
    const auto [at, _] = std::ranges::mismatch(written, fixture);
    EXPECT_EQ(at - written.begin(), static_cast<std::ptrdiff_t>(fixture.size()))
        << "the bytes differ from offset " << (at - written.begin()) << " on (" << written.size()
        << " written, " << fixture.size() << " in the fixture)";
    EXPECT_EQ(written.size(), fixture.size());
}

}  // namespace export_test
