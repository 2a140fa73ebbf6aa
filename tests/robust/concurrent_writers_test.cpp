// varnello-cli's writers as real processes: two at once on one heightmap, and one ended by a
// signal before its renames.

#include <signal.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/child_process.h"
#include "tests/support/held_folder_lock.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using test_support::Child;
using test_support::EntriesOf;
using test_support::ReadBytes;
using test_support::TempDir;
using Bytes = std::vector<std::uint8_t>;

const std::string Cli = VARNELLO_CLI;

std::vector<std::string> Heightmap(const char* seed, const fs::path& file) {
    return {Cli, "--plys", "8", "--seed", seed, "--heightmap", file.string()};
}

struct Pair {
    Bytes grays, sidecar;
    bool operator==(const Pair&) const = default;
};

Pair Written(const fs::path& folder) {
    return {ReadBytes(folder / "h.pgm"), ReadBytes(folder / "h.json")};
}

// Each pair ends with one writer's heightmap and that writer's sidecar, so that the sidecar maps
// the grays back to the heights they came from.
TEST(ConcurrentWriters, FortyPairsOfHeightmapWritersEndWithAMatchingPair) {
    TempDir alone;
    std::vector<Pair> expected;
    for (const char* seed : {"1", "2"}) {
        ASSERT_EQ(test_support::RunChild(Heightmap(seed, alone / "h.pgm")).exitCode, 0);
        expected.push_back(Written(alone.path()));
    }
    ASSERT_NE(expected[0], expected[1]);
    for (int pair = 0; pair < 40; ++pair) {
        SCOPED_TRACE(testing::Message() << "pair " << pair);
        TempDir dir;
        Child first(Heightmap("1", dir / "h.pgm"));
        Child second(Heightmap("2", dir / "h.pgm"));
        EXPECT_EQ(first.Wait().exitCode, 0);
        EXPECT_EQ(second.Wait().exitCode, 0);
        const Pair written = Written(dir.path());
        EXPECT_TRUE(written == expected[0] || written == expected[1]) << "a mixed pair";
        EXPECT_EQ(dir.Entries().size(), 2u);
    }
}

// The temporaries of a heightmap and its sidecar beside them.
bool HoldsTemporaries(const fs::path& folder) {
    int temporaries = 0;
    for (const std::string& name : EntriesOf(folder)) {
        temporaries += name.starts_with(".h.pgm.") || name.starts_with(".h.json.");
    }
    return temporaries == 2;
}

// This side holds the lock the writer takes around its renames, so the writer stops at a known
// point: both temporaries written and synced, neither renamed. The signal must take them with
// it and leave both earlier files.
TEST(ConcurrentWriters, ASignalRemovesTheTemporariesOfAWriterItEnds) {
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(strsignal(signal));
        TempDir dir;
        const std::vector<std::uint8_t> earlierGrays = {'P', '5'}, earlierSidecar = {'{', '}'};
        test_support::WriteBytes(dir / "h.pgm", earlierGrays);
        test_support::WriteBytes(dir / "h.json", earlierSidecar);
        test_support::HeldFolderLock lock(dir.path());
        ASSERT_TRUE(lock.Held());
        Child child(Heightmap("3", dir / "h.pgm"));
        ASSERT_TRUE(lock.AwaitWaiter()) << "the writer never waited for the lock";
        EXPECT_TRUE(HoldsTemporaries(dir.path()));
        ::kill(child.pid(), signal);
        EXPECT_EQ(child.Wait().signal, signal);
        EXPECT_EQ(EntriesOf(dir.path()), (std::set<std::string>{"h.json", "h.pgm"}));
        EXPECT_EQ(ReadBytes(dir / "h.pgm"), earlierGrays);
        EXPECT_EQ(ReadBytes(dir / "h.json"), earlierSidecar);
    }
}

}  // namespace
