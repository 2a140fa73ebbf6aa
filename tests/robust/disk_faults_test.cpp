// Faults of the disk and of the file system around saving and loading a landscape. Each case
// checks the whole promise of the file module: the call fails with a reason a user can act on, the
// landscape in memory is untouched, a file that was already at the target keeps every byte, and
// no temporary file is left behind in the folder.
//
// Root passes every permission check, so the cases about permissions drop the effective ids to
// those of "nobody" around the one call under test when the suite runs as root (as CI does).

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "terrain/grid.h"
#include "terrain/landscape_file.h"
#include "terrain/state.h"
#include "tests/support/full_disk.h"
#include "tests/support/landscapes.h"
#include "tests/support/temp_dir.h"
#include "tests/support/terrain_state_guard.h"

namespace {

namespace fs = std::filesystem;
using namespace terrain;
using test_support::EntriesOf;
using test_support::ExpectUnchanged;
using test_support::GenerateSeeded;
using test_support::ReadBytes;
using test_support::TempDir;
using test_support::TerrainStateGuard;
using test_support::WriteBytes;
using Bytes = std::vector<std::uint8_t>;

// A 1-ply landscape file: CornerB, CornerA and CornerC at values that differ from anything the
// fixture generates.
constexpr TVertex OnePlyRecords[] = {{0, 0, 10}, {5000, 0, 20}, {2500, 5000, -30}};
const Bytes OnePlyFile = test_support::LandscapeBytes(1, OnePlyRecords);

// Who makes the call under test: the test process itself, or an unprivileged user.
enum class Caller : std::uint8_t { Process, Unprivileged };

// While alive, the process runs with the effective ids of an unprivileged user if it is root and
// the caller is to be unprivileged, so that permissions bind; otherwise nothing changes.
class CallerIds {
public:
    explicit CallerIds(Caller caller) {
        if (caller != Caller::Unprivileged || ::geteuid() != 0) return;
        dropped_ = ::setegid(Nobody) == 0 && ::seteuid(Nobody) == 0;
        if (!dropped_) Restore();
    }
    CallerIds(const CallerIds&) = delete;
    CallerIds& operator=(const CallerIds&) = delete;
    ~CallerIds() {
        if (dropped_) Restore();
    }
    // False when root could not give up its privilege, so permission checks would not bind.
    bool Effective() const { return dropped_ || ::geteuid() != 0; }

private:
    static constexpr ::uid_t Nobody = 65534;
    static void Restore() {
        // Ids go back in the reverse order: only a root user may reset the group.
        [[maybe_unused]] const int user = ::seteuid(0);
        [[maybe_unused]] const int group = ::setegid(0);
    }
    bool dropped_ = false;
};

constexpr const char* RootStaysRoot =
    "running as root without the right to change the effective user, so no permission would bind";

// A 3-ply landscape in memory and an empty folder that an unprivileged user can enter.
class DiskFaults : public testing::Test {
protected:
    DiskFaults() {
        GenerateSeeded(3, 1991);
        fs::permissions(folder_,
                        fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read |
                            fs::perms::others_exec,
                        fs::perm_options::add);
    }
    ~DiskFaults() override {
        // Sub-folders made read-only by a case must be writable again before they can go.
        std::error_code ignored;
        for (const auto& entry : fs::recursive_directory_iterator(folder_, ignored)) {
            fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ignored);
        }
    }

    // A fresh sub-folder with the given files in it.
    fs::path MakeFolder(const std::string& name, std::initializer_list<std::string> files = {}) {
        const fs::path made = folder_ / name;
        fs::create_directory(made);
        fs::permissions(made,
                        fs::perms::owner_all | fs::perms::others_exec | fs::perms::others_read);
        for (const std::string& file : files) WriteBytes(made / file, OnePlyFile);
        return made;
    }

    TerrainStateGuard guard_;
    TempDir temp_;
    const fs::path& folder_ = temp_.path();
};

// A save that must fail: where it goes and what it must not disturb.
struct SaveSetUp {
    fs::path target;
    fs::path folder;   // the folder a temporary file would be made in
    bool earlierFile;  // whether target holds OnePlyFile that must survive
};

void ExpectFailedSave(const SaveSetUp& setUp, const char* reason, Caller caller) {
    const TerrainState before = TerrainState::Current();
    const std::set<std::string> entries = EntriesOf(setUp.folder);
    FileError error;
    bool saved = false;
    {
        const CallerIds ids(caller);
        if (caller == Caller::Unprivileged) {
            ASSERT_TRUE(ids.Effective()) << RootStaysRoot;
        }
        saved = SaveLandscape(setUp.target, &error);
    }
    EXPECT_FALSE(saved);
    EXPECT_NE(error.reason.find(reason), std::string::npos) << "reason: " << error.reason;
    ExpectUnchanged(before);
    if (setUp.earlierFile) {
        EXPECT_EQ(ReadBytes(setUp.target), OnePlyFile);
    }
    EXPECT_EQ(EntriesOf(setUp.folder), entries) << "a file was left in " << setUp.folder;
}

TEST_F(DiskFaults, SaveFailsAndLosesNothing) {
    enum class Fault : std::uint8_t { DeviceFull, DiskFull, FolderName, MissingFolder };
    struct Case {
        const char* what;
        Fault fault;
        const char* reason;
    };
    constexpr Case cases[] = {
        // a device that takes no bytes: written in place, it cannot be renamed over
        {"/dev/full", Fault::DeviceFull, "No space left on device"},
        // the disk fills while the temporary file is written; the old file must survive
        {"disk full", Fault::DiskFull, "File too large"},
        // the target names a folder, which must keep its contents
        {"folder name", Fault::FolderName, "is a folder"},
        // the folder of the target does not exist
        {"missing folder", Fault::MissingFolder, "No such file or directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        switch (c.fault) {
        case Fault::DeviceFull:
            ExpectFailedSave({"/dev/full", "/dev", false}, c.reason, Caller::Process);
            break;
        case Fault::DiskFull: {
            const fs::path at = MakeFolder("full", {"old.vn"});
            const test_support::FullDisk full(16);  // less than any landscape file
            ExpectFailedSave({at / "old.vn", at, true}, c.reason, Caller::Process);
            break;
        }
        case Fault::FolderName: {
            const fs::path at = MakeFolder("parent");
            MakeFolder("parent/named.vn", {"inside.vn"});
            ExpectFailedSave({at / "named.vn", at, false}, c.reason, Caller::Process);
            EXPECT_EQ(ReadBytes(at / "named.vn" / "inside.vn"), OnePlyFile);
            break;
        }
        case Fault::MissingFolder:
            ExpectFailedSave({folder_ / "absent" / "new.vn", folder_, false}, c.reason,
                             Caller::Process);
            break;
        }
    }
}

TEST_F(DiskFaults, SaveFailsWithoutWritePermission) {
    if (!CallerIds(Caller::Unprivileged).Effective()) GTEST_SKIP() << RootStaysRoot;
    struct Case {
        const char* what;
        fs::perms folder;  // permissions of the folder that holds the target
        fs::perms file;    // permissions of the earlier file at the target
    };
    constexpr fs::perms readOnly =
        fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
    constexpr fs::perms readOnlyFolder =
        readOnly | fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec;
    constexpr Case cases[] = {
        // no new file can be made beside the target
        {"read-only folder", readOnlyFolder, fs::perms::all},
        // the folder is open, but the user protected the file itself; a rename alone would
        // have replaced it
        {"read-only file", fs::perms::all, readOnly},
    };
    int made = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path at = MakeFolder("ro" + std::to_string(made++), {"old.vn"});
        fs::permissions(at / "old.vn", c.file);
        fs::permissions(at, c.folder);
        ExpectFailedSave({at / "old.vn", at, true}, "Permission denied", Caller::Unprivileged);
    }
}

TEST_F(DiskFaults, SaveThroughASymbolicLinkReplacesTheLinkedFileAndKeepsTheLink) {
    const fs::path maps = MakeFolder("maps", {"real.vn"});
    const fs::path link = folder_ / "current.vn";
    fs::create_symlink(maps / "real.vn", link);
    FileError error;
    ASSERT_TRUE(SaveLandscape(link, &error)) << error.reason;
    EXPECT_TRUE(fs::is_symlink(link));
    const Bytes saved = ReadBytes(maps / "real.vn");
    ASSERT_EQ(saved.size(), 91u);  // 1 + 6 x 15 records at 3 plys
    EXPECT_EQ(saved[0], 3);
    EXPECT_EQ(EntriesOf(maps), std::set<std::string>{"real.vn"});
    EXPECT_EQ(EntriesOf(folder_), (std::set<std::string>{"current.vn", "maps"}));
}

void ExpectFailedLoad(const fs::path& file, const char* reason, Caller caller,
                      LoadFrom from = LoadFrom::AnyFile) {
    const TerrainState before = TerrainState::Current();
    const Bytes content = fs::is_regular_file(file) ? ReadBytes(file) : Bytes{};
    FileError error;
    bool loaded = false;
    {
        const CallerIds ids(caller);
        if (caller == Caller::Unprivileged) {
            ASSERT_TRUE(ids.Effective()) << RootStaysRoot;
        }
        loaded = LoadLandscape(file, &error, from);
    }
    EXPECT_FALSE(loaded);
    EXPECT_NE(error.reason.find(reason), std::string::npos) << "reason: " << error.reason;
    ExpectUnchanged(before);
    if (fs::is_regular_file(file)) {
        EXPECT_EQ(ReadBytes(file), content);
    }
}

TEST_F(DiskFaults, LoadOfAFolderFailsAndChangesNothing) {
    const fs::path holder = MakeFolder("holder.vn", {"inside.vn"});
    ExpectFailedLoad(holder, "is a folder", Caller::Process);
}

// Opening a FIFO for reading waits for a writer unless it asks not to; a load must never wait
// there. A pipe with a writer (what a shell's process substitution hands over) is read to its end.
TEST_F(DiskFaults, LoadWaitsForNoWriterAndTakesAPipesBytes) {
    const fs::path fifo = folder_ / "nobody-writes.vn";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    struct Case {
        const char* what;
        fs::path file;
        LoadFrom from;
        const char* reason;
    };
    const Case cases[] = {
        // read at once, and empty, as no writer is there
        {"a FIFO that no one writes", fifo, LoadFrom::AnyFile,
         "not a landscape file: the file is empty"},
        // the window takes regular files only and reads nothing else
        {"a FIFO for the window", fifo, LoadFrom::RegularFile, "not a regular file"},
        {"a device for the window", "/dev/null", LoadFrom::RegularFile, "not a regular file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ExpectFailedLoad(c.file, c.reason, Caller::Process, c.from);
    }
    int ends[2] = {-1, -1};
    ASSERT_EQ(::pipe(ends), 0);
    ASSERT_EQ(::write(ends[1], OnePlyFile.data(), OnePlyFile.size()),
              static_cast<ssize_t>(OnePlyFile.size()));
    ::close(ends[1]);
    FileError error;
    EXPECT_TRUE(LoadLandscape("/dev/fd/" + std::to_string(ends[0]), &error)) << error.reason;
    ::close(ends[0]);
    EXPECT_EQ(Plys, 1);
    EXPECT_EQ(VertexGrid[2].Z, -30);
}

TEST_F(DiskFaults, LoadOfAnUnreadableFileFailsAndChangesNothing) {
    if (!CallerIds(Caller::Unprivileged).Effective()) GTEST_SKIP() << RootStaysRoot;
    const fs::path file = folder_ / "secret.vn";
    WriteBytes(file, OnePlyFile);
    fs::permissions(file, fs::perms::none);
    ExpectFailedLoad(file, "Permission denied", Caller::Unprivileged);
}

}  // namespace
