#pragma once
// The one way the programs write a file, so that a failure never costs the user a file.
//
// A regular target is written to a temporary beside it (beside the linked file, through a
// symbolic link, and the link stays; a dangling link gets its file where it points), every write
// checked, the data synced, the temporary given the mode of the file it replaces and, where the
// process may, its owner and group, and only then renamed over the target, and the folder synced.
// A failure at any point, a full disk or a signal included, leaves any earlier file as it was and
// no temporary behind. A target that is not a regular file (a device, a FIFO, /dev/stdout) cannot
// be replaced by a rename and is written in place. A folder is refused, and so is a file its user
// may not write, which the rename alone would replace unasked.

#include <cstddef>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace files {

// Why a write failed, in words fit for the user: what was being done ("create", "write",
// "replace the file", "open for writing") and the system's reason ("No space left on device").
// A reason that says it all ("is a folder") comes without a step.
struct WriteError {
    std::string step;
    std::string reason;

    // "cannot create: Permission denied", or the reason alone when there is no step.
    std::string Sentence() const;
};

// One file of a group and its whole contents.
struct FileBytes {
    std::filesystem::path file;
    std::string_view bytes;
};

// One file being written. Open it, write the bytes in any number of pieces, then Commit; an
// output dropped before its commit leaves the target as it was.
class OutputFile {
public:
    OutputFile();
    OutputFile(OutputFile&&) noexcept;
    OutputFile& operator=(OutputFile&&) noexcept;
    ~OutputFile();

    bool Open(const std::filesystem::path& target, WriteError& error);
    bool Write(std::string_view bytes, WriteError& error);

    // For a writer that opens files by name itself (a printer): the file to give it, the
    // temporary or, for a target written in place, the target. Commit then syncs and renames
    // what it wrote there.
    const std::filesystem::path& WritePath() const;
    // Whether the bytes go straight into the target, which is not a regular file.
    bool InPlace() const;

    // Writes what is buffered, syncs, closes and puts the file in place.
    bool Commit(WriteError& error);

private:
    friend bool CommitTogether(std::span<OutputFile> outputs, std::size_t& failed,
                               WriteError& error);
    // Syncs and closes every output, then renames the regular ones under their folders' locks.
    static bool CommitAll(std::span<OutputFile> outputs, std::size_t& failed, WriteError& error);

    struct State;
    std::unique_ptr<State> state_;
};

// Whether the name, its symbolic links followed, leads to what is neither a regular file nor a
// folder: a device, a FIFO, a socket. An OutputFile writes such a target in place, since no
// rename can replace it.
bool NamesSpecialFile(const std::filesystem::path& name);

// The file a write to target replaces, or makes: the target itself, or the file its symbolic
// links lead to, followed one by one as the system would, which need not exist yet (a dangling
// link gets its file made where it points). code is 0, or the errno that stopped the following.
std::filesystem::path ReplacedFile(const std::filesystem::path& target, int& code);

// Writes a file whole, as Open, Write and Commit do.
bool WriteWhole(const std::filesystem::path& file, std::string_view bytes, WriteError& error);

// Writes files that belong together (a mesh and its materials, a heightmap and its sidecar):
// every regular file is written and synced first, then the targets written in place, then, under
// an advisory lock on each folder that other writers of this program take too, every temporary
// is renamed, with the terminating signals held from the first rename to the last. Two runs that
// write the same group at once therefore end with one run's whole group, never a mix, and a
// signal ends a run with the group all old or all new. On failure, failed is the index of the
// file at fault, and every regular target is as it was: a rename that fails after others
// succeeded puts back the files they replaced, kept aside by a hard link meanwhile (where the
// file system has none, those renames stay). Only a folder that cannot be synced after the
// renames fails the group with its new files in place, whose names may then not survive a crash.
bool WriteTogether(std::span<const FileBytes> files, std::size_t& failed, WriteError& error);

// Commits outputs that belong together, each open and written in full, as WriteTogether does:
// for a file too large to hold in memory, written in pieces (a mesh beside its materials).
bool CommitTogether(std::span<OutputFile> outputs, std::size_t& failed, WriteError& error);

}  // namespace files
