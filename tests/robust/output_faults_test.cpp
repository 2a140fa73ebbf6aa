// Faults around every kind of file varnello-cli writes, run on the real program: a disk that fills
// at any point, targets that are not regular files, and a standard output that takes nothing. A
// full disk is a file size limit (RLIMIT_FSIZE, with SIGXFSZ ignored), under which a write past
// the limit fails with EFBIG, as one fails with ENOSPC on a full disk, without root or a file
// system of its own.

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/child_process.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using test_support::ChildOutput;
using test_support::EntriesOf;
using test_support::RunChild;
using test_support::TempDir;
using Bytes = std::vector<std::uint8_t>;

const std::string Cli = VARNELLO_CLI;

// One kind of output: its options, where "@name" stands for a file in the test's folder, the
// files it writes there, its own first, and the --format that names it, if it has one.
struct Kind {
    const char* name;
    std::vector<std::string> options;
    std::vector<std::string> files;
    const char* format = "";
};

const std::vector<Kind>& Kinds() {
    static const std::vector<Kind> kinds = {
        {"svg picture", {"-o", "@p.svg"}, {"p.svg"}, "svg"},
        {"pdf picture", {"-o", "@p.pdf"}, {"p.pdf"}, "pdf"},
        {"png picture", {"-o", "@p.png"}, {"p.png"}, "png"},
        {"bmp picture", {"-o", "@p.bmp"}, {"p.bmp"}, "bmp"},
        {"stl mesh", {"--export", "@m.stl"}, {"m.stl"}, "stl"},
        {"ply mesh", {"--export", "@m.ply"}, {"m.ply"}, "ply"},
        {"obj mesh and its materials", {"--export", "@m.obj"}, {"m.obj", "m.mtl"}, "obj"},
        {"png heightmap and its sidecar", {"--heightmap", "@h.png"}, {"h.png", "h.json"}, "png"},
        {"pgm heightmap and its sidecar", {"--heightmap", "@h.pgm"}, {"h.pgm", "h.json"}, "pgm"},
        {"r16 heightmap and its sidecar",
         {"--refine", "1", "--heightmap", "@h.r16"},
         {"h.r16", "h.json"},
         "r16"},
        {"GeoTIFF heightmap",
         {"--heightmap-size", "16", "--heightmap", "@h.tif"},
         {"h.tif"},
         "tif"},
        {"trace", {"--trace", "@t.txt"}, {"t.txt"}},
        {"sweep of three pictures",
         {"--sweep", "100:300:100", "-o", "@f-%d.bmp"},
         {"f-100.bmp", "f-200.bmp", "f-300.bmp"},
         "bmp"},
        {"landscape file", {"--save", "@l.vn"}, {"l.vn"}},
    };
    return kinds;
}

bool IsGroup(const Kind& kind) { return kind.files.size() > 1 && kind.options[0] != "--sweep"; }

std::vector<std::string> Command(const Kind& kind, const fs::path& folder) {
    std::vector<std::string> args = {Cli,      "--plys",   "4",      "--seed", "7",
                                     "--mode", "rendered", "--size", "160x120"};
    for (const std::string& option : kind.options) {
        args.push_back(option.starts_with('@') ? (folder / option.substr(1)).string() : option);
    }
    return args;
}

// A PDF names the second it was made; anything else is the same byte for byte each run.
bool SameOutput(const std::string& file, const Bytes& a, const Bytes& b) {
    if (!file.ends_with(".pdf")) return a == b;
    return a.size() == b.size() && std::equal(a.begin(), a.begin() + 5, b.begin());
}

// What each kind writes when nothing goes wrong, file by file.
std::map<std::string, Bytes> Reference(const Kind& kind) {
    TempDir dir;
    const test_support::ChildEnd end = RunChild(Command(kind, dir.path()));
    EXPECT_EQ(end.exitCode, 0) << end.err;
    std::map<std::string, Bytes> files;
    for (const std::string& file : kind.files) files[file] = test_support::ReadBytes(dir / file);
    return files;
}

Bytes Earlier(const std::string& file) {
    const std::string text = "the earlier " + file + "\n";
    return {text.begin(), text.end()};
}

// Limits from nothing at all to one byte short of each file, all below the biggest file, so that
// every run meets a full disk somewhere.
std::set<rlim_t> Limits(const std::map<std::string, Bytes>& reference) {
    std::size_t biggest = 0;
    for (const auto& [file, bytes] : reference) biggest = std::max(biggest, bytes.size());
    std::set<rlim_t> limits = {0, 1};
    for (const auto& [file, bytes] : reference) {
        limits.insert(bytes.size() / 2);
        limits.insert(bytes.size() - 1);
    }
    std::erase_if(limits, [&](rlim_t limit) { return limit >= biggest; });
    return limits;
}

TEST(OutputFaults, AFullDiskAtAnyPointLeavesEveryEarlierFileWholeAndNoTemporary) {
    for (const Kind& kind : Kinds()) {
        SCOPED_TRACE(kind.name);
        const std::map<std::string, Bytes> reference = Reference(kind);
        for (const rlim_t limit : Limits(reference)) {
            SCOPED_TRACE(testing::Message() << "room for " << limit << " bytes");
            TempDir dir;
            for (const std::string& file : kind.files) {
                test_support::WriteBytes(dir / file, Earlier(file));
            }
            const std::set<std::string> before = EntriesOf(dir.path());
            const test_support::ChildEnd end =
                RunChild(Command(kind, dir.path()),
                         {.fileSizeLimit = limit, .output = ChildOutput::Captured});
            EXPECT_EQ(end.exitCode, 1);
            EXPECT_NE(end.err.find(dir.path().string()), std::string::npos) << end.err;
            EXPECT_NE(end.err.find("File too large"), std::string::npos) << end.err;
            EXPECT_EQ(EntriesOf(dir.path()), before) << "a temporary was left";
            // Each file is the earlier one or the whole new one; one that belongs with another
            // changes only with it.
            std::set<bool> replaced;
            for (const std::string& file : kind.files) {
                const Bytes now = test_support::ReadBytes(dir / file);
                const bool isNew = SameOutput(file, now, reference.at(file));
                EXPECT_TRUE(isNew || now == Earlier(file)) << file << " is cut short";
                replaced.insert(isNew);
            }
            if (IsGroup(kind)) {
                EXPECT_EQ(replaced.size(), 1u) << "one file of the group was replaced alone";
            }
        }
    }
}

// A file's inode and the time of its last change, or none: what tells that nothing made or
// replaced it, even where an earlier fault left one.
using FileStamp = std::optional<std::tuple<ino_t, time_t, long>>;

FileStamp StampOf(const fs::path& file) {
    struct stat info {};
    if (::lstat(file.c_str(), &info) != 0) return std::nullopt;
    return std::tuple{info.st_ino, info.st_ctim.tv_sec, info.st_ctim.tv_nsec};
}

// What a target written in place receives of the file that a regular target gets: the same,
// but that an .obj names no material library, as none is written beside it.
Bytes InPlaceBytes(const std::string& file, Bytes bytes) {
    if (!file.ends_with(".obj")) return bytes;
    const std::string library =
        "mtllib " + fs::path(file).replace_extension(".mtl").string() + "\n";
    const auto at = std::search(bytes.begin(), bytes.end(), library.begin(), library.end());
    EXPECT_NE(at, bytes.end()) << file << " names no library";
    if (at != bytes.end()) bytes.erase(at, at + static_cast<std::ptrdiff_t>(library.size()));
    return bytes;
}

// Readers of FIFOs, opened before the writer so that its open does not wait, and read while it
// runs so that it never waits on a full pipe.
class FifoReaders {
public:
    explicit FifoReaders(const std::vector<fs::path>& fifos) {
        for (const fs::path& fifo : fifos) {
            ::mkfifo(fifo.c_str(), 0644);
            readers_.push_back({::open(fifo.c_str(), O_RDONLY | O_NONBLOCK), {}});
        }
    }
    FifoReaders(const FifoReaders&) = delete;
    FifoReaders& operator=(const FifoReaders&) = delete;
    ~FifoReaders() {
        for (Reader& reader : readers_) ::close(reader.fd);
    }

    // Takes in whatever the FIFOs hold, waiting a little for more.
    void Drain() {
        std::vector<pollfd> polled;
        for (const Reader& reader : readers_) polled.push_back({reader.fd, POLLIN, 0});
        ::poll(polled.data(), polled.size(), 20);
        for (Reader& reader : readers_) {
            std::uint8_t chunk[65536];
            ssize_t n = 0;
            while ((n = ::read(reader.fd, chunk, sizeof chunk)) > 0) {
                reader.bytes.insert(reader.bytes.end(), chunk, chunk + n);
            }
        }
    }

    const Bytes& Received(std::size_t k) const { return readers_[k].bytes; }

private:
    struct Reader {
        int fd;
        Bytes bytes;
    };
    std::vector<Reader> readers_;
};

TEST(OutputFaults, DevicesFifosAndLinksToDevicesStayAndReceiveTheBytes) {
    enum class Target : std::uint8_t { DevNull, LinkToDevNull, Fifo };
    struct Case {
        const char* what;
        Target target;
    };
    constexpr Case cases[] = {
        // the device itself, beside which no .mtl or .json may land in /dev
        {"/dev/null", Target::DevNull},
        // a link in the folder, which must still point at the device afterwards
        {"a link to /dev/null", Target::LinkToDevNull},
        // a FIFO with a reader, which must get every byte, in place of a file put over it
        {"a FIFO with a reader", Target::Fifo},
    };
    for (const Kind& kind : Kinds()) {
        SCOPED_TRACE(kind.name);
        const std::map<std::string, Bytes> reference = Reference(kind);
        const bool sweep = kind.options[0] == "--sweep";
        // The targets of the kind: every picture of a sweep, else its own file.
        const std::vector<std::string> targets =
            sweep ? kind.files : std::vector<std::string>{kind.files[0]};
        for (const Case& c : cases) {
            // A sweep's pattern must hold its %d.
            if (c.target == Target::DevNull && sweep) continue;
            SCOPED_TRACE(c.what);
            TempDir dir;
            Kind aimed = kind;
            if (c.target == Target::DevNull) {
                // The device's name gives no format, so --format does.
                aimed.options.back() = "/dev/null";
                if (*kind.format)
                    aimed.options.insert(aimed.options.end(), {"--format", kind.format});
            }
            std::vector<fs::path> fifos;
            for (const std::string& target : targets) {
                if (c.target == Target::LinkToDevNull)
                    fs::create_symlink("/dev/null", dir / target);
                if (c.target == Target::Fifo) fifos.push_back(dir / target);
            }
            FifoReaders readers(fifos);
            const std::vector<FileStamp> besideDevice = {StampOf("/dev/null.mtl"),
                                                         StampOf("/dev/null.json")};
            test_support::Child child(Command(aimed, dir.path()));
            while (child.Running()) readers.Drain();
            readers.Drain();
            const test_support::ChildEnd end = child.Wait();
            ASSERT_EQ(end.exitCode, 0) << end.err;
            EXPECT_TRUE(fs::is_character_file("/dev/null"));
            for (std::size_t k = 0; k < targets.size(); ++k) {
                const fs::path target = dir / targets[k];
                if (c.target == Target::LinkToDevNull) {
                    EXPECT_TRUE(fs::is_symlink(target)) << target;
                    EXPECT_EQ(fs::read_symlink(target), "/dev/null");
                }
                if (c.target == Target::Fifo) {
                    EXPECT_TRUE(fs::is_fifo(target)) << target;
                    EXPECT_TRUE(SameOutput(targets[k], readers.Received(k),
                                           InPlaceBytes(targets[k], reference.at(targets[k]))))
                        << target << " received " << readers.Received(k).size() << " bytes";
                }
            }
            // A device or a FIFO has no place beside it for a .mtl or a .json: none is written.
            for (std::size_t k = targets.size(); k < kind.files.size(); ++k) {
                EXPECT_FALSE(fs::exists(dir / kind.files[k])) << kind.files[k];
            }
            EXPECT_EQ(besideDevice,
                      (std::vector{StampOf("/dev/null.mtl"), StampOf("/dev/null.json")}))
                << "a file beside /dev/null was made or replaced";
        }
    }
}

TEST(OutputFaults, ALostStandardOutputExitsOneWithTheReason) {
    struct Case {
        std::vector<std::string> options;
        const char* why;
    };
    const Case cases[] = {
        {{"--info"}, "a report"},
        {{"--help"}, "the help"},
        {{"--version"}, "the version"},
        {{"--trace", "-"}, "a trace"},
        {{"-o", "-", "--format", "png"}, "a picture"},
        {{"--export", "-", "--format", "stl"}, "a mesh"},
        {{"--heightmap", "-", "--format", "pgm"}, "a heightmap"},
    };
    struct Loss {
        ChildOutput output;
        const char* reason;
    };
    constexpr Loss losses[] = {
        {ChildOutput::Full, "No space left on device"},
        {ChildOutput::Closed, "Bad file descriptor"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        for (const Loss& loss : losses) {
            SCOPED_TRACE(loss.reason);
            std::vector<std::string> args = {Cli, "--plys", "3", "--seed", "5"};
            args.insert(args.end(), c.options.begin(), c.options.end());
            const test_support::ChildEnd end =
                RunChild(args, {.fileSizeLimit = std::nullopt, .output = loss.output});
            EXPECT_EQ(end.exitCode, 1);
            EXPECT_EQ(end.err, std::string("varnello-cli: cannot write standard output: ") +
                                   loss.reason + "\n");
        }
    }
}

// "-" and /dev/stdout are one stream when standard output is a pipe, as it is here.
TEST(OutputFaults, StandardOutputUnderTwoNamesIsOneFile) {
    const test_support::ChildEnd end =
        RunChild({Cli, "--plys", "2", "--trace", "-", "-o", "/dev/stdout", "--format", "png"});
    EXPECT_EQ(end.exitCode, 2);
    EXPECT_EQ(end.err, "varnello-cli: options --trace and -o write one file: standard output and "
                       "/dev/stdout\n");
    EXPECT_EQ(end.out, "");
}

// How the shell hands a file over as standard output.
enum class Redirect : std::uint8_t {
    Append,    // >> log
    AtOffset,  // ( echo HEADER; varnello-cli ... ) > out.txt: after what the shell wrote
};

// A name that reaches the process's own standard output is written there in place, where the
// shell left the offset, as "-" is; replacing the file it names would lose what came before.
TEST(OutputFaults, ANameOfStandardOutputIsWrittenWhereTheShellLeftIt) {
    const std::vector<std::string> common = {Cli, "--plys", "3", "--seed", "1"};
    struct Output {
        const char* what;
        std::vector<std::string> options;  // the name follows
        std::vector<std::string> format;
    };
    const Output outputs[] = {
        {"a trace", {"--trace"}, {}},
        // with no .json beside the log, whatever the name
        {"a heightmap", {"--heightmap"}, {"--format", "pgm"}},
    };
    const char* const names[] = {
        "-",                // the usual name
        "/dev/stdout",      // a link to /proc/self/fd/1
        "/dev/fd/1",        // the same through /dev/fd
        "/proc/self/fd/1",  // the descriptor itself
        "@log",             // the file the shell opened, by its own name
        "@link",            // and through a link to it
    };
    constexpr Redirect redirects[] = {Redirect::Append, Redirect::AtOffset};
    const std::string header = "HEADER\n";
    for (const Output& output : outputs) {
        SCOPED_TRACE(output.what);
        std::vector<std::string> alone = common;
        alone.insert(alone.end(), output.options.begin(), output.options.end());
        alone.push_back("-");
        alone.insert(alone.end(), output.format.begin(), output.format.end());
        const test_support::ChildEnd reference = RunChild(alone);
        ASSERT_EQ(reference.exitCode, 0) << reference.err;
        for (const char* name : names) {
            SCOPED_TRACE(name);
            for (const Redirect redirect : redirects) {
                SCOPED_TRACE(redirect == Redirect::Append ? ">> log" : "> log after a header");
                TempDir dir;
                const fs::path log = dir / "log";
                fs::create_symlink(log, dir / "link");
                int fd = -1;
                if (redirect == Redirect::Append) {
                    test_support::WriteBytes(log, Bytes(header.begin(), header.end()));
                    fd = ::open(log.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
                } else {
                    fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
                    ASSERT_EQ(::write(fd, header.data(), header.size()), 7);
                }
                ASSERT_GE(fd, 0);
                std::vector<std::string> args = alone;
                const std::string target = name;
                args[common.size() + output.options.size()] =
                    target.starts_with('@') ? (dir / target.substr(1)).string() : target;
                const test_support::ChildEnd end = RunChild(
                    args,
                    {.fileSizeLimit = std::nullopt, .output = ChildOutput::Given, .outputFd = fd});
                ::close(fd);
                EXPECT_EQ(end.exitCode, 0) << end.err;
                const Bytes written = test_support::ReadBytes(log);
                EXPECT_EQ(std::string(written.begin(), written.end()), header + reference.out);
                EXPECT_EQ(EntriesOf(dir.path()), (std::set<std::string>{"link", "log"}));
            }
        }
    }
}

// Memory that runs out ends a run as a full disk does: exit 1 with what the memory was for, each
// earlier file whole, no temporary. The picture's limits rise from too little for its pixels,
// through enough for them but not for their encoding, to enough, in steps finer than the
// encoding's share; the exports need far more than the picture.
TEST(OutputFaults, MemoryThatRunsOutExitsOneAndLeavesEveryEarlierFileWhole) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer reserves more address space than any limit here leaves";
#endif
    constexpr rlim_t MiB = 1024 * 1024;
    const auto expectNothingLost = [](const TempDir& dir, const std::vector<std::string>& files,
                                      const std::set<std::string>& before) {
        EXPECT_EQ(EntriesOf(dir.path()), before) << "a temporary was left";
        for (const std::string& file : files) {
            EXPECT_EQ(test_support::ReadBytes(dir / file), Earlier(file)) << file;
        }
    };
    TempDir dir;
    test_support::WriteBytes(dir / "p.png", Earlier("p.png"));
    std::optional<rlim_t> enough;
    for (rlim_t limit = 64 * MiB; !enough && limit <= 256 * MiB; limit += 2 * MiB) {
        SCOPED_TRACE(testing::Message() << "a limit of " << limit / MiB << " MiB");
        const std::set<std::string> before = EntriesOf(dir.path());
        const test_support::ChildEnd end =
            RunChild({Cli, "--plys", "1", "--seed", "1", "--size", "2000x2000", "-o",
                      (dir / "p.png").string()},
                     {.fileSizeLimit = std::nullopt, .addressSpaceLimit = limit});
        if (end.exitCode == 0) {
            enough = limit;
            break;
        }
        EXPECT_EQ(end.signal, 0) << "the run ended by a signal: " << end.err;
        if (end.exitCode == 127) continue;  // too little even to start
        EXPECT_EQ(end.exitCode, 1);
        // Libraries that Qt starts may complain first of the memory they lack (Fontconfig does).
        EXPECT_TRUE(end.err.ends_with("varnello-cli: cannot write " + (dir / "p.png").string() +
                                      ": not enough memory for a picture of 2000x2000 pixels\n"))
            << end.err;
        expectNothingLost(dir, {"p.png"}, before);
    }
    ASSERT_TRUE(enough) << "the picture never had enough memory";
    struct Case {
        std::vector<std::string> options;  // "@name" for a file in the folder
        std::vector<std::string> files;
        const char* reason;
    };
    const Case cases[] = {
        {{"--export", "@m.obj"}, {"m.obj", "m.mtl"}, "not enough memory for the mesh"},
        {{"--heightmap-size", "8193", "--heightmap", "@h.png"},
         {"h.png", "h.json"},
         "not enough memory for the heightmap of 8193x8193 cells"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        TempDir folder;
        for (const std::string& file : c.files) {
            test_support::WriteBytes(folder / file, Earlier(file));
        }
        const std::set<std::string> before = EntriesOf(folder.path());
        std::vector<std::string> args = {Cli, "--plys", "8", "--seed", "1", "--refine", "5"};
        for (const std::string& option : c.options) {
            args.push_back(option.starts_with('@') ? (folder / option.substr(1)).string() : option);
        }
        const test_support::ChildEnd end = RunChild(
            args, {.fileSizeLimit = std::nullopt, .addressSpaceLimit = *enough + 32 * MiB});
        EXPECT_EQ(end.exitCode, 1) << end.err;
        EXPECT_EQ(end.err, "varnello-cli: cannot export " + (folder / c.files[0]).string() + ": " +
                               c.reason + " refined by 5 levels\n");
        expectNothingLost(folder, c.files, before);
    }
}

}  // namespace
