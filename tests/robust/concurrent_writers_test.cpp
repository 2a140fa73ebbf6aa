// varnello-cli's writers as real processes: two at once on one heightmap, and one ended by a
// signal in the middle of writing.

#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/child_process.h"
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

bool HoldsTemporary(const fs::path& folder) {
    for (const std::string& name : EntriesOf(folder)) {
        if (name.starts_with(".h.json.")) return true;
    }
    return false;
}

// The heightmap goes into a FIFO whose pipe holds one page, and this side reads nothing, so the
// writer stops at a known point: its sidecar written and synced to a temporary, the heightmap
// waiting on the full pipe. The signal must take the temporary with it.
TEST(ConcurrentWriters, ASignalRemovesTheTemporaryOfAWriterItEnds) {
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(strsignal(signal));
        TempDir dir;
        const std::vector<std::uint8_t> earlier = {'{', '}', '\n'};
        test_support::WriteBytes(dir / "h.json", earlier);
        ASSERT_EQ(::mkfifo((dir / "h.pgm").c_str(), 0644), 0);
        const int reader = ::open((dir / "h.pgm").c_str(), O_RDONLY | O_NONBLOCK);
        ASSERT_GE(reader, 0);
        constexpr int PipeSize = 4096;
        ASSERT_EQ(::fcntl(reader, F_SETPIPE_SZ, PipeSize), PipeSize);
        Child child(Heightmap("3", dir / "h.pgm"));
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        int held = 0;
        while (child.Running() && std::chrono::steady_clock::now() < deadline &&
               !(::ioctl(reader, FIONREAD, &held) == 0 && held == PipeSize &&
                 HoldsTemporary(dir.path()))) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        ASSERT_TRUE(HoldsTemporary(dir.path())) << "the writer never stopped at the full pipe";
        ::kill(child.pid(), signal);
        EXPECT_EQ(child.Wait().signal, signal);
        EXPECT_EQ(EntriesOf(dir.path()), (std::set<std::string>{"h.json", "h.pgm"}));
        EXPECT_EQ(ReadBytes(dir / "h.json"), earlier);
        EXPECT_TRUE(fs::is_fifo(dir / "h.pgm"));
        ::close(reader);
    }
}

}  // namespace
