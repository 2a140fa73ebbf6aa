// The one writer of every file: what a rewritten file keeps, what a failure leaves, and how files
// that belong together are put in place. The program's own outputs over it are tested, as real
// processes, in tests/robust.

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "files/safe_file.h"
#include "tests/support/full_disk.h"
#include "tests/support/held_folder_lock.h"
#include "tests/support/temp_dir.h"

// What the next rename of this test program does, for the tests of a group's renames.
enum class RenameFault : std::uint8_t {
    None,
    SignalAfterIt,  // renames, then sends the process SIGTERM
    Fails,          // fails with EIO and renames nothing
};
// The faults of the renames to come, the first first.
std::vector<RenameFault> RenameFaults;

// Every rename of this program comes here, its own definition taking the place of the C
// library's, and goes on to the system's renameat unless a fault stops it.
extern "C" int rename(const char* from, const char* to) noexcept {
    const RenameFault fault = RenameFaults.empty() ? RenameFault::None : RenameFaults.front();
    if (!RenameFaults.empty()) RenameFaults.erase(RenameFaults.begin());
    if (fault == RenameFault::Fails) {
        errno = EIO;
        return -1;
    }
    const int result = ::renameat(AT_FDCWD, from, AT_FDCWD, to);
    if (fault == RenameFault::SignalAfterIt) ::kill(::getpid(), SIGTERM);
    return result;
}

namespace {

namespace fs = std::filesystem;
using files::WriteError;
using test_support::ReadBytes;
using test_support::TempDir;
using test_support::WriteBytes;
using Bytes = std::vector<std::uint8_t>;

const Bytes Earlier = {'o', 'l', 'd', '\n'};

Bytes AsBytes(std::string_view text) { return {text.begin(), text.end()}; }

::mode_t ModeOf(const fs::path& file) {
    struct stat info {};
    ::stat(file.c_str(), &info);
    return info.st_mode & 07777;
}

// Sets the process's umask while alive.
class Umask {
public:
    explicit Umask(::mode_t mask) : saved_(::umask(mask)) {}
    Umask(const Umask&) = delete;
    Umask& operator=(const Umask&) = delete;
    ~Umask() { ::umask(saved_); }

private:
    ::mode_t saved_;
};

TEST(SafeFile, ARewrittenFileKeepsItsModeAndANewOneTakesTheUmasks) {
    struct Case {
        const char* what;
        bool earlier;     // whether a file stands at the target
        ::mode_t mode;    // the earlier file's mode, or the umask for a new one
        ::mode_t result;  // the mode afterwards
    };
    constexpr Case cases[] = {
        {"shared with the group", true, 0640, 0640},
        {"private", true, 0600, 0600},
        {"read by others, written by none", true, 0444, 0444},
        // the set-user-id bit too, which a change of owner would clear
        {"set-user-id", true, 04755, 04755},
        {"new under the usual umask", false, 022, 0644},
        {"new under a strict umask", false, 077, 0600},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const fs::path file = dir / "out.txt";
        const Umask mask(c.earlier ? 022 : c.mode);
        if (c.earlier) {
            WriteBytes(file, Earlier);
            ::chmod(file.c_str(), c.mode);
        }
        WriteError error;
        // A read-only earlier file is refused to everyone but root, who may replace it.
        const bool writable = (c.mode & 0200) != 0 || !c.earlier || ::geteuid() == 0;
        ASSERT_EQ(files::WriteWhole(file, "new\n", error), writable) << error.Sentence();
        if (!writable) continue;
        EXPECT_EQ(ReadBytes(file), AsBytes("new\n"));
        EXPECT_EQ(ModeOf(file), c.result);
        EXPECT_EQ(dir.Entries().size(), 1u);
    }
}

TEST(SafeFile, ARewrittenFileKeepsItsOwnerAndGroupWhenRootRewritesIt) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root may give a file to another owner";
    constexpr ::uid_t Nobody = 65534;
    constexpr ::gid_t NoGroup = 65534;
    TempDir dir;
    const fs::path file = dir / "theirs.txt";
    WriteBytes(file, Earlier);
    ASSERT_EQ(::chown(file.c_str(), Nobody, NoGroup), 0);
    ASSERT_EQ(::chmod(file.c_str(), 0640), 0);
    WriteError error;
    ASSERT_TRUE(files::WriteWhole(file, "new\n", error)) << error.Sentence();
    struct stat info {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, Nobody);
    EXPECT_EQ(info.st_gid, NoGroup);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
}

// Once a write has failed, the file cannot be whole, even when later writes go through: the
// commit must fail with the first reason and leave the earlier file.
TEST(SafeFile, AFailedWriteFailsTheCommitForGood) {
    TempDir dir;
    const fs::path file = dir / "out.bin";
    WriteBytes(file, Earlier);
    {
        files::OutputFile output;
        WriteError error;
        ASSERT_TRUE(output.Open(file, error)) << error.Sentence();
        {
            const test_support::FullDisk full(1000);
            EXPECT_FALSE(output.Write(std::string(100000, 'x'), error));
            EXPECT_EQ(error.Sentence(), "cannot write: File too large");
        }
        error = {};
        EXPECT_FALSE(output.Write("more", error));
        EXPECT_FALSE(output.Commit(error));
        EXPECT_EQ(error.Sentence(), "cannot write: File too large");
    }
    EXPECT_EQ(ReadBytes(file), Earlier);
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"out.bin"});
}

TEST(SafeFile, AnOutputDroppedBeforeItsCommitLeavesTheTargetAsItWas) {
    TempDir dir;
    const fs::path file = dir / "out.bin";
    WriteBytes(file, Earlier);
    {
        files::OutputFile output;
        WriteError error;
        ASSERT_TRUE(output.Open(file, error));
        ASSERT_TRUE(output.Write("half of it", error));
    }
    EXPECT_EQ(ReadBytes(file), Earlier);
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"out.bin"});
}

TEST(SafeFile, ANameAsLongAsAFileNameMayBeIsWrittenAll) {
    TempDir dir;
    const fs::path file = dir / std::string(255, 'n');
    WriteError error;
    ASSERT_TRUE(files::WriteWhole(file, "long\n", error)) << error.Sentence();
    EXPECT_EQ(ReadBytes(file), AsBytes("long\n"));
    EXPECT_EQ(dir.Entries().size(), 1u);
}

// More outputs than the signal handler's list holds are written all the same.
TEST(SafeFile, ManyOutputsAtOnceAreAllWritten) {
    TempDir dir;
    std::vector<files::OutputFile> outputs(20);
    WriteError error;
    for (std::size_t k = 0; k < outputs.size(); ++k) {
        ASSERT_TRUE(outputs[k].Open(dir / std::to_string(k), error)) << error.Sentence();
        ASSERT_TRUE(outputs[k].Write(std::to_string(k), error));
    }
    for (files::OutputFile& output : outputs) ASSERT_TRUE(output.Commit(error));
    for (std::size_t k = 0; k < outputs.size(); ++k) {
        EXPECT_EQ(ReadBytes(dir / std::to_string(k)), AsBytes(std::to_string(k)));
    }
    EXPECT_EQ(dir.Entries().size(), outputs.size());
}

TEST(SafeFile, AGroupThatFailsLeavesEveryFileOfItAsItWas) {
    enum class Fault : std::uint8_t { FolderAtTheSecond, DiskFullAtTheSecond };
    struct Case {
        const char* what;
        Fault fault;
        const char* reason;
    };
    constexpr Case cases[] = {
        // the second target cannot even be opened
        {"a folder stands at the second", Fault::FolderAtTheSecond, "is a folder"},
        // the first fits on the disk, the second does not
        {"the disk fills at the second", Fault::DiskFullAtTheSecond,
         "cannot write: File too large"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        WriteBytes(dir / "mesh.obj", Earlier);
        if (c.fault == Fault::FolderAtTheSecond) {
            fs::create_directory(dir / "mesh.mtl");
        } else {
            WriteBytes(dir / "mesh.mtl", Earlier);
        }
        const std::vector<std::string> before = dir.Entries();
        const std::string small(100, 's'), big(5000, 'b');
        const files::FileBytes group[] = {{dir / "mesh.obj", small}, {dir / "mesh.mtl", big}};
        std::size_t failed = 0;
        WriteError error;
        {
            const test_support::FullDisk full(1000);
            EXPECT_FALSE(files::WriteTogether(group, failed, error));
        }
        EXPECT_EQ(failed, 1u);
        EXPECT_EQ(error.Sentence(), c.reason);
        EXPECT_EQ(ReadBytes(dir / "mesh.obj"), Earlier);
        EXPECT_EQ(dir.Entries(), before);
    }
}

// A writer of the group that holds the folder's lock keeps the others from renaming theirs until
// it lets go, so two groups never interleave.
TEST(SafeFile, AGroupIsRenamedOnlyUnderItsFoldersLock) {
    TempDir dir;
    WriteBytes(dir / "h.pgm", Earlier);
    WriteBytes(dir / "h.json", Earlier);
    test_support::HeldFolderLock lock(dir.path());
    ASSERT_TRUE(lock.Held());
    const std::string grays = "P5 grays", sidecar = "{\"sidecar\": 1}";
    bool written = false;
    std::thread writer([&] {
        const files::FileBytes group[] = {{dir / "h.pgm", grays}, {dir / "h.json", sidecar}};
        std::size_t failed = 0;
        WriteError error;
        written = files::WriteTogether(group, failed, error);
    });
    EXPECT_TRUE(lock.AwaitWaiter());
    // Both temporaries are written and wait beside the targets, which are as they were.
    EXPECT_EQ(dir.Entries().size(), 4u);
    EXPECT_EQ(ReadBytes(dir / "h.pgm"), Earlier);
    EXPECT_EQ(ReadBytes(dir / "h.json"), Earlier);
    lock.Release();
    writer.join();
    EXPECT_TRUE(written);
    EXPECT_EQ(ReadBytes(dir / "h.pgm"), AsBytes(grays));
    EXPECT_EQ(ReadBytes(dir / "h.json"), AsBytes(sidecar));
    EXPECT_EQ(dir.Entries().size(), 2u);
}

// A mesh and its materials over earlier ones, for the tests of a group's renames.
struct EarlierPair {
    explicit EarlierPair(const TempDir& dir) : mesh(dir / "mesh.obj"), library(dir / "mesh.mtl") {
        WriteBytes(mesh, Earlier);
        WriteBytes(library, Earlier);
    }
    bool WriteNew(std::size_t& failed, WriteError& error) const {
        const files::FileBytes group[] = {{mesh, "new mesh\n"}, {library, "new library\n"}};
        return files::WriteTogether(group, failed, error);
    }
    bool Old() const { return ReadBytes(mesh) == Earlier && ReadBytes(library) == Earlier; }
    bool New() const {
        return ReadBytes(mesh) == AsBytes("new mesh\n") &&
               ReadBytes(library) == AsBytes("new library\n");
    }
    fs::path mesh, library;
};

// A signal that comes between the two renames of a pair waits until both are done, so the
// process ends with the new pair; it must not end it with a new mesh beside the old materials.
TEST(SafeFile, ASignalBetweenTheRenamesOfAGroupEndsTheRunWithTheWholeGroupInPlace) {
    TempDir dir;
    const EarlierPair pair(dir);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        RenameFaults = {RenameFault::SignalAfterIt};
        std::size_t failed = 0;
        WriteError error;
        pair.WriteNew(failed, error);
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the signal never ended the writer";
    EXPECT_EQ(WTERMSIG(status), SIGTERM);
    EXPECT_TRUE(pair.New()) << (pair.Old() ? "both old" : "a mixed pair");
    EXPECT_EQ(dir.Entries().size(), 2u) << "a temporary or a file kept aside was left";
}

// A rename that fails after another succeeded takes that one back, so the group stays whole: the
// earlier file comes back from where it was kept aside, and a file that was new goes.
TEST(SafeFile, ARenameThatFailsAfterAnotherPutsTheGroupBack) {
    struct Case {
        const char* what;
        bool meshExisted;  // whether the first file of the group replaces one
    };
    constexpr Case cases[] = {
        {"both replace earlier files", true},
        {"the first file is new", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const EarlierPair pair(dir);
        if (!c.meshExisted) fs::remove(pair.mesh);
        const std::vector<std::string> before = dir.Entries();
        RenameFaults = {RenameFault::None, RenameFault::Fails};
        std::size_t failed = 0;
        WriteError error;
        EXPECT_FALSE(pair.WriteNew(failed, error));
        RenameFaults.clear();
        EXPECT_EQ(failed, 1u);
        EXPECT_EQ(error.Sentence(), "cannot replace the file: Input/output error");
        if (c.meshExisted) {
            EXPECT_EQ(ReadBytes(pair.mesh), Earlier);
        }
        EXPECT_EQ(ReadBytes(pair.library), Earlier);
        EXPECT_EQ(dir.Entries(), before) << "the new file, a temporary or a file kept aside stayed";
    }
}

// The names in the folder and its sub-folders, each from the folder on.
std::set<std::string> EveryEntry(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        names.insert(entry.path().lexically_relative(folder).string());
    }
    return names;
}

// What a rename cannot replace, and a write therefore goes into: a name, through its links,
// of what is neither a regular file nor a folder.
TEST(SafeFile, NamesSpecialFileForWhatIsNeitherAFileNorAFolder) {
    struct Case {
        const char* name;  // in the folder, or an absolute name
        bool special;
    };
    constexpr Case cases[] = {
        {"file.txt", false},      // a regular file, replaced whole
        {"sub", false},           // a folder, which the writer refuses
        {"missing.txt", false},   // no file yet: one is made
        {"dangling.txt", false},  // a link to no file: one is made where it points
        {"/dev/null", true},      // a character device
        {"fifo", true},           // a FIFO, which a reader may be waiting on
        {"to-null.txt", true},    // a link to a device is the device
        {"to-file.txt", false},   // a link to a regular file is the file
    };
    TempDir dir;
    WriteBytes(dir / "file.txt", Earlier);
    fs::create_directory(dir / "sub");
    fs::create_symlink("nowhere.txt", dir / "dangling.txt");
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    fs::create_symlink("/dev/null", dir / "to-null.txt");
    fs::create_symlink("file.txt", dir / "to-file.txt");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(files::NamesSpecialFile(dir / c.name), c.special);
    }
}

// A dangling symbolic link stays a link, and the file is made where it points, as cp makes it;
// where no file can be made there, nothing is written.
TEST(SafeFile, ADanglingLinkStaysALinkAndGetsItsFileWhereItPoints) {
    struct Case {
        const char* what;
        std::vector<std::pair<const char*, const char*>> links;  // name and where it points
        const char* made;    // the file that gets the bytes, or none
        const char* reason;  // the refusal, when none is made
    };
    const Case cases[] = {
        {"to a file in its folder", {{"out.txt", "real.txt"}}, "real.txt", ""},
        {"to a file in a sub-folder", {{"out.txt", "sub/real.txt"}}, "sub/real.txt", ""},
        // the last of the links is followed, and each stays
        {"through a second link",
         {{"out.txt", "next.txt"}, {"next.txt", "real.txt"}},
         "real.txt",
         ""},
        {"into a missing folder",
         {{"out.txt", "missing/real.txt"}},
         nullptr,
         "cannot create: No such file or directory"},
        {"in a loop",
         {{"out.txt", "next.txt"}, {"next.txt", "out.txt"}},
         nullptr,
         "cannot create: Too many levels of symbolic links"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        fs::create_directory(dir / "sub");
        for (const auto& [name, points] : c.links) fs::create_symlink(points, dir / name);
        WriteError error;
        EXPECT_EQ(files::WriteWhole(dir / "out.txt", "through\n", error), c.made != nullptr);
        EXPECT_EQ(error.Sentence(), c.made ? "" : c.reason);
        for (const auto& [name, points] : c.links) {
            EXPECT_TRUE(fs::is_symlink(dir / name)) << name;
            EXPECT_EQ(fs::read_symlink(dir / name), points);
        }
        std::set<std::string> expected = {"sub"};
        for (const auto& [name, points] : c.links) expected.insert(name);
        if (c.made) {
            EXPECT_EQ(ReadBytes(dir / c.made), AsBytes("through\n"));
            expected.insert(c.made);
        }
        EXPECT_EQ(EveryEntry(dir.path()), expected) << "a temporary was left";
    }
}

// A file its user may write but whose folder takes no new file cannot be replaced, and the
// refusal says so rather than that the file does not exist.
TEST(SafeFile, AFileWhoseFolderTakesNoNewFileIsRefusedWithTheFoldersReason) {
    WriteError error;
    EXPECT_FALSE(files::WriteWhole("/proc/self/comm", "renamed\n", error));
    EXPECT_EQ(error.Sentence(),
              "cannot replace it: no file can be made beside it in /proc/self: the file system "
              "takes no new files");
}

}  // namespace
