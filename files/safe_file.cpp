#include "files/safe_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <optional>
#include <tuple>
#include <vector>

#include "files/temporaries.h"

namespace files {
namespace {

namespace fs = std::filesystem;

// Small writes gather here, so that a Qt writer's many pieces cost few system calls.
constexpr std::size_t BufferSize = 64 * 1024;

// The temporary's name repeats the target's, cut so that it stays within a file name's length.
constexpr std::size_t TemporaryStemLength = 200;

bool Fail(WriteError& error, std::string step, int code) {
    error = {std::move(step), std::strerror(code)};
    return false;
}

bool IsSpecial(const struct stat& info) { return !S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode); }

// Returns 0 or the errno of the failure.
int WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return 0;
}

// Returns 0 or the errno of a failed close, where a late write error can show.
int Close(int& fd) {
    if (fd < 0) return 0;
    const int result = ::close(fd);
    fd = -1;
    return result == 0 ? 0 : errno;
}

// Six letters that differ from call to call and from process to process: a counter, the process
// and the clock, stirred by splitmix64's finaliser. A name that is taken anyway makes the caller
// draw again.
std::string UniqueSuffix() {
    static std::atomic<std::uint64_t> calls{0};
    std::uint64_t mixed =
        calls.fetch_add(1) + (static_cast<std::uint64_t>(::getpid()) << 40) +
        static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    mixed = (mixed ^ (mixed >> 30)) * 0xBF58476D1CE4E5B9u;
    mixed = (mixed ^ (mixed >> 27)) * 0x94D049BB133111EBu;
    mixed ^= mixed >> 31;
    constexpr std::string_view Letters =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::string suffix;
    for (int k = 0; k < 6; ++k, mixed /= Letters.size()) suffix += Letters[mixed % Letters.size()];
    return suffix;
}

// The folders of a group's renames. Advisory locks on them are taken in one order (by device and
// inode) so that two groups never wait for each other, and released when the descriptors close. A
// lock on the folder holds across the renames in it, where one on the target would be lost with
// the file it replaces. A folder that cannot be opened for reading, or a file system without these
// locks, goes unlocked and unsynced.
class Folders {
public:
    Folders() = default;
    Folders(const Folders&) = delete;
    Folders& operator=(const Folders&) = delete;
    ~Folders() {
        for (Held& held : held_) Close(held.fd);
    }

    void Add(const fs::path& folder) {
        int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        struct stat info {};
        if (fd < 0) return;
        if (::fstat(fd, &info) != 0) {
            Close(fd);
            return;
        }
        held_.push_back({info.st_dev, info.st_ino, fd});
        std::ranges::sort(held_, {}, [](const Held& h) { return std::tie(h.device, h.inode); });
    }

    void LockAll() {
        for (std::size_t k = 0; k < held_.size(); ++k) {
            if (Repeated(k)) continue;
            while (::flock(held_[k].fd, LOCK_EX) != 0 && errno == EINTR) {}
        }
    }

    // Syncs each folder, so that the new names survive a crash; 0 or the errno of a failure. A
    // file system that cannot sync a folder (EINVAL) keeps its names its own way.
    int SyncAll() const {
        for (std::size_t k = 0; k < held_.size(); ++k) {
            if (Repeated(k) || ::fsync(held_[k].fd) == 0 || errno == EINVAL) continue;
            return errno;
        }
        return 0;
    }

private:
    struct Held {
        dev_t device;
        ino_t inode;
        int fd;
    };

    // Whether the folder at k is the one before it, opened under another name.
    bool Repeated(std::size_t k) const {
        return k > 0 && held_[k].device == held_[k - 1].device &&
               held_[k].inode == held_[k - 1].inode;
    }

    std::vector<Held> held_;
};

// The folder of a file, "." for a bare name.
fs::path FolderOf(const fs::path& file) {
    return file.parent_path().empty() ? fs::path(".") : file.parent_path();
}

// A hidden name beside the file that no file has yet, made by make(name), which returns 0 or the
// errno of its failure; the name, or none with the errno of the last failure.
template <typename Make>
std::optional<fs::path> MakeBeside(const fs::path& file, Make make, int& code) {
    const std::string stem = file.filename().string().substr(0, TemporaryStemLength);
    code = EEXIST;
    for (int attempt = 0; attempt < 100 && code == EEXIST; ++attempt) {
        fs::path name = FolderOf(file) / ("." + stem + "." + UniqueSuffix());
        code = make(name);
        if (code == 0) return name;
    }
    return std::nullopt;
}

}  // namespace

bool NamesSpecialFile(const fs::path& name) {
    struct stat info {};
    return ::stat(name.c_str(), &info) == 0 && IsSpecial(info);
}

fs::path ReplacedFile(const fs::path& target, int& code) {
    code = 0;
    fs::path file = target;
    // As many links as the system itself follows before it gives up with ELOOP.
    for (int link = 0; link < 40; ++link) {
        struct stat info {};
        if (::lstat(file.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return file;
        std::error_code unreadable;
        const fs::path points = fs::read_symlink(file, unreadable);
        if (unreadable) {
            code = unreadable.value();
            return file;
        }
        file = points.is_absolute() ? points : file.parent_path() / points;
    }
    code = ELOOP;
    return file;
}

std::string WriteError::Sentence() const {
    return step.empty() ? reason : "cannot " + step + ": " + reason;
}

struct OutputFile::State {
    State() = default;
    State(const State&) = delete;
    State& operator=(const State&) = delete;
    // An output dropped before its commit takes its temporary with it.
    ~State() {
        Close(fd);
        if (!temporaryLive) return;
        const SignalsHeld held;
        ::unlink(writePath.c_str());
        ForgetTemporary(slot);
    }

    // Makes the temporary beside the replaced file. A new file gets the mode the umask gives it;
    // one that replaces another stays private until it takes that file's mode at the commit.
    bool CreateTemporary(WriteError& error) {
        const ::mode_t mode = existed ? 0600 : 0666;
        const auto open = [&](const fs::path& name) {
            const SignalsHeld held;
            fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, mode);
            if (fd < 0) return errno;
            writePath = name;
            temporaryLive = true;
            slot = RememberTemporary(name.c_str());
            return 0;
        };
        int code = 0;
        if (MakeBeside(replaced, open, code)) return true;
        if (!existed) return Fail(error, "create", code);
        // The file itself may well be writable; what stops its replacement is its folder, where
        // the new file must be made first. A folder that exists and still says ENOENT belongs to
        // a file system that makes no files (/proc, /sys).
        const std::string why = code == ENOENT ? "the file system takes no new files"
                                               : std::string(std::strerror(code));
        error = {"replace it",
                 "no file can be made beside it in " + FolderOf(replaced).string() + ": " + why};
        return false;
    }

    // A write that failed fails the output for good, since what follows it cannot make a whole
    // file; true, with the first reason, once one has.
    bool Broken(WriteError& error) const {
        if (failure) error = *failure;
        return failure.has_value();
    }

    bool Send(std::string_view bytes, WriteError& error) {
        if (Broken(error)) return false;
        const int code = WriteAll(fd, bytes);
        if (code == 0) return true;
        Fail(error, "write", code);
        failure = error;
        return false;
    }

    bool Flush(WriteError& error) {
        const bool sent = Send({buffer.data(), buffer.size()}, error);
        buffer.clear();
        return sent;
    }

    // The owner and group of the file replaced, where the process may give them: only root may
    // give a file away, but an owner may still pass on the group.
    bool KeepOwner(WriteError& error) const {
        struct stat mine {};
        if (::fstat(fd, &mine) != 0) return Fail(error, "write", errno);
        if (mine.st_uid == earlier.st_uid && mine.st_gid == earlier.st_gid) return true;
        if (::fchown(fd, earlier.st_uid, earlier.st_gid) == 0) return true;
        if (errno != EPERM) return Fail(error, "write", errno);
        if (::fchown(fd, static_cast<uid_t>(-1), earlier.st_gid) == 0 || errno == EPERM) {
            return true;
        }
        return Fail(error, "write", errno);
    }

    // Everything but the rename: the last bytes written, and for a temporary the owner, the mode
    // (after the owner, whose change clears the set-id bits) and the data on the disk.
    bool Finish(WriteError& error) {
        if (!Flush(error)) return false;
        if (!inPlace && existed) {
            if (!KeepOwner(error)) return false;
            if (::fchmod(fd, earlier.st_mode & 07777) != 0) return Fail(error, "write", errno);
        }
        if (!inPlace && ::fsync(fd) != 0) return Fail(error, "write", errno);
        const int code = Close(fd);
        return code == 0 || Fail(error, "write", code);
    }

    // Renames the temporary over the replaced file; 0 or the errno of the failure. The caller
    // holds the signals, so that the list of temporaries always knows what is on the disk.
    int Replace() {
        if (::rename(writePath.c_str(), replaced.c_str()) != 0) return errno;
        temporaryLive = false;
        ForgetTemporary(slot);
        return 0;
    }

    // A second name for the file about to be replaced, by which Undo can put it back; none where
    // the file system has no hard links, and the replacement then cannot be undone.
    std::optional<fs::path> KeepAside() const {
        const auto link = [this](const fs::path& name) {
            return ::link(replaced.c_str(), name.c_str()) == 0 ? 0 : errno;
        };
        int code = 0;
        return MakeBeside(replaced, link, code);
    }

    // Takes back a Replace: the earlier file, kept aside, goes back in place, and a file that
    // was new is removed.
    void Undo(std::optional<fs::path>& aside) const {
        if (aside) {
            if (::rename(aside->c_str(), replaced.c_str()) == 0) aside.reset();
        } else if (!existed) {
            ::unlink(replaced.c_str());
        }
    }

    fs::path replaced;   // the file the rename replaces: the target, or the file it links to
    fs::path writePath;  // the temporary, or the target itself when written in place
    bool inPlace = false;
    bool existed = false;
    struct stat earlier {};  // the replaced file, when it existed
    int fd = -1;
    bool temporaryLive = false;
    int slot = NoSlot;
    std::vector<char> buffer;
    std::optional<WriteError> failure;
};

OutputFile::OutputFile() = default;
OutputFile::OutputFile(OutputFile&&) noexcept = default;
OutputFile& OutputFile::operator=(OutputFile&&) noexcept = default;
OutputFile::~OutputFile() = default;

bool OutputFile::Open(const fs::path& target, WriteError& error) {
    state_.reset();
    auto state = std::make_unique<State>();
    struct stat info {};
    const bool exists = ::stat(target.c_str(), &info) == 0;
    if (exists && S_ISDIR(info.st_mode)) {
        error = {"", "is a folder"};
        return false;
    }
    if (exists && IsSpecial(info)) {
        state->fd = ::open(target.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NOCTTY);
        if (state->fd < 0) return Fail(error, "open for writing", errno);
        state->inPlace = true;
        state->writePath = target;
        state_ = std::move(state);
        return true;
    }
    // A rename asks only the folder, so a file its owner protected would be replaced unasked.
    if (exists && ::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) {
        return Fail(error, "write", errno);
    }
    // Through a symbolic link the file it leads to is replaced, or made when the link dangles,
    // and the link stays.
    int unresolved = 0;
    state->replaced = ReplacedFile(target, unresolved);
    if (unresolved != 0) return Fail(error, "create", unresolved);
    if (exists) {
        state->existed = true;
        state->earlier = info;
    }
    if (!state->CreateTemporary(error)) return false;
    state_ = std::move(state);
    return true;
}

bool OutputFile::Write(std::string_view bytes, WriteError& error) {
    State& s = *state_;
    if (s.Broken(error)) return false;
    if (s.buffer.size() + bytes.size() > BufferSize && !s.Flush(error)) return false;
    if (bytes.size() >= BufferSize) return s.Send(bytes, error);  // at once, without a copy
    s.buffer.insert(s.buffer.end(), bytes.begin(), bytes.end());
    return true;
}

const fs::path& OutputFile::WritePath() const { return state_->writePath; }

bool OutputFile::InPlace() const { return state_->inPlace; }

bool OutputFile::Commit(WriteError& error) {
    std::size_t failed = 0;
    return CommitAll(std::span(this, 1), failed, error);
}

bool OutputFile::CommitAll(std::span<OutputFile> outputs, std::size_t& failed, WriteError& error) {
    // The regular files reach the disk before a target written in place gets its last bytes.
    for (const bool inPlace : {false, true}) {
        for (std::size_t k = 0; k < outputs.size(); ++k) {
            State& s = *outputs[k].state_;
            if (s.inPlace != inPlace) continue;
            if (!s.Finish(error)) {
                failed = k;
                return false;
            }
        }
    }
    // The regular outputs, by their places in the group, and their folders.
    std::vector<std::size_t> regular;
    Folders folders;
    for (std::size_t k = 0; k < outputs.size(); ++k) {
        if (outputs[k].state_->inPlace) continue;
        regular.push_back(k);
        folders.Add(FolderOf(outputs[k].state_->writePath));
    }
    const auto nth = [&](std::size_t n) -> State& { return *outputs[regular[n]].state_; };
    folders.LockAll();
    {
        // From before the first rename to after the last the signals wait, so that none can end
        // the run between two renames of a group.
        const SignalsHeld held;
        // Only what the renames before the last replace may need putting back.
        std::vector<std::optional<fs::path>> asides(regular.size());
        for (std::size_t n = 0; n + 1 < regular.size(); ++n) {
            if (nth(n).existed) asides[n] = nth(n).KeepAside();
        }
        std::size_t done = 0;
        int code = 0;
        while (done < regular.size() && (code = nth(done).Replace()) == 0) ++done;
        if (code != 0) {
            for (std::size_t n = done; n-- > 0;) nth(n).Undo(asides[n]);
        }
        for (const std::optional<fs::path>& aside : asides) {
            if (aside) ::unlink(aside->c_str());
        }
        if (code != 0) {
            failed = regular[done];
            return Fail(error, "replace the file", code);
        }
    }
    if (const int code = folders.SyncAll()) {
        failed = regular.front();
        return Fail(error, "sync the folder", code);
    }
    return true;
}

bool WriteWhole(const fs::path& file, std::string_view bytes, WriteError& error) {
    OutputFile output;
    return output.Open(file, error) && output.Write(bytes, error) && output.Commit(error);
}

bool WriteTogether(std::span<const FileBytes> files, std::size_t& failed, WriteError& error) {
    std::vector<OutputFile> outputs(files.size());
    for (std::size_t k = 0; k < files.size(); ++k) {
        if (!outputs[k].Open(files[k].file, error)) {
            failed = k;
            return false;
        }
    }
    for (const bool inPlace : {false, true}) {
        for (std::size_t k = 0; k < files.size(); ++k) {
            if (outputs[k].InPlace() == inPlace && !outputs[k].Write(files[k].bytes, error)) {
                failed = k;
                return false;
            }
        }
    }
    return CommitTogether(outputs, failed, error);
}

bool CommitTogether(std::span<OutputFile> outputs, std::size_t& failed, WriteError& error) {
    return OutputFile::CommitAll(outputs, failed, error);
}

}  // namespace files
