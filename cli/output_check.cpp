#include "cli/output_check.h"

#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "cli/export_commands.h"
#include "cli/output.h"
#include "cli/pdf_date.h"
#include "cli/sweep.h"
#include "cli/target_kind.h"
#include "files/safe_file.h"

namespace cli {
namespace {

namespace fs = std::filesystem;

// One file the run writes and the option that writes it; "-" is standard output.
struct Output {
    std::string_view option;
    fs::path file;
};

std::vector<Output> Outputs(const CliOptions& options) {
    std::vector<Output> outputs;
    if (options.save) outputs.push_back({"--save", *options.save});
    if (options.trace) outputs.push_back({"--trace", *options.trace});
    if (options.info) outputs.push_back({"--info", "-"});
    for (const SweepPicture& picture : PicturesOf(options)) outputs.push_back({"-o", picture.file});
    if (const auto& mesh = options.exportFile) {
        outputs.push_back({"--export", *mesh});
        if (options.exportFormat == FileFormat::Obj && HasFilesBeside(*mesh)) {
            outputs.push_back({"--export", MaterialLibraryOf(*mesh)});
        }
    }
    if (const auto& heightmap = options.heightmap) {
        outputs.push_back({"--heightmap", *heightmap});
        if (HasSidecar(options.heightmapFormat) && HasFilesBeside(*heightmap)) {
            outputs.push_back({"--heightmap", SidecarOf(*heightmap)});
        }
    }
    return outputs;
}

// Which file a name reaches: a file that exists (standard output's among them) by its device and
// inode, whatever the links and spellings on the way; a new one by the absolute path where it
// will be made, with the links on the way resolved (a dangling link's file where it points). A
// closed standard output is a file of its own. None for a character device named other than "-":
// a terminal or /dev/null keeps nothing that another output could spoil, while "-" is one stream
// however often it is named.
using FileKey = std::variant<std::pair<dev_t, ino_t>, std::string>;

std::optional<FileKey> KeyOf(const fs::path& file) {
    struct stat info {};
    const bool standard = file == "-";
    if (standard ? ::fstat(STDOUT_FILENO, &info) == 0 : ::stat(file.c_str(), &info) == 0) {
        if (S_ISCHR(info.st_mode) && !standard) return std::nullopt;
        return std::pair{info.st_dev, info.st_ino};
    }
    if (standard) return std::string("-");
    int unresolved = 0;
    std::error_code ignored;
    const fs::path made = files::ReplacedFile(file, unresolved);
    return fs::weakly_canonical(fs::absolute(made, ignored), ignored).string();
}

// The file --load reads when an output could spoil it: a regular file, by its device and inode,
// whatever the name that reaches it ("-" for standard input). A pipe, a FIFO or a terminal is
// read before anything is written, and keeps nothing to spoil.
std::optional<FileKey> InputKeyOf(const std::optional<fs::path>& load) {
    if (!load) return std::nullopt;
    struct stat info {};
    const bool found =
        *load == "-" ? ::fstat(STDIN_FILENO, &info) == 0 : ::stat(load->c_str(), &info) == 0;
    if (!found || !S_ISREG(info.st_mode)) return std::nullopt;
    return std::pair{info.st_dev, info.st_ino};
}

bool CheckCollisions(const CliOptions& options, CliFailure& failure) {
    const std::optional<FileKey> input = InputKeyOf(options.load);
    std::map<FileKey, Output> seen;
    for (const Output& output : Outputs(options)) {
        const std::optional<FileKey> key = KeyOf(output.file);
        if (!key) continue;
        if (key == input) {
            const std::string into = "option " + std::string(output.option) +
                                     " would write into the file --load reads: ";
            if (output.file == *options.load) return Refuse(failure, into + ShownName(output.file));
            return Refuse(failure,
                          into + ShownName(output.file) + " is " + ShownInput(*options.load));
        }
        const auto [at, added] = seen.emplace(*key, output);
        if (added) continue;
        const Output& first = at->second;
        if (first.option == output.option) {
            return Refuse(failure, "option " + std::string(output.option) + " would write " +
                                       ShownName(output.file) + " twice");
        }
        const std::string both =
            "options " + std::string(first.option) + " and " + std::string(output.option);
        if (first.file == output.file) {
            return Refuse(failure, both + " both write " + ShownName(output.file));
        }
        return Refuse(failure, both + " write one file: " + ShownName(first.file) + " and " +
                                   ShownName(output.file));
    }
    return true;
}

bool CheckBitmapSize(const CliOptions& options, CliFailure& failure) {
    if (!options.output || options.outputFormat != FileFormat::Bmp) return true;
    const std::int64_t bytes = BmpFileSize({options.width, options.height});
    if (bytes <= MaxBmpFileSize) return true;
    return Refuse(failure, "option --size: a .bmp picture of " + std::to_string(options.width) +
                               "x" + std::to_string(options.height) + " pixels takes " +
                               std::to_string(bytes) + " bytes, over the " +
                               std::to_string(MaxBmpFileSize) + " a BMP file can hold");
}

}  // namespace

bool CheckOutputs(const CliOptions& options, CliFailure& failure) {
    return CheckCollisions(options, failure) && CheckBitmapSize(options, failure);
}

bool CheckSomethingAsked(const CliOptions& options, CliFailure& failure) {
    const bool asked = options.info || options.save || options.trace || options.output ||
                       options.exportFile || options.heightmap || options.help || options.version;
    if (asked) return true;
    return Refuse(failure,
                  "nothing to do: ask for --info, --save, --trace, -o, --export or --heightmap "
                  "(see --help)");
}

bool CheckEnvironment(const CliOptions& options, CliFailure& failure) {
    const std::vector<SweepPicture> pictures = PicturesOf(options);
    if (pictures.empty() || options.outputFormat != FileFormat::Pdf) return true;
    std::optional<std::int64_t> epoch;
    std::string why;
    if (SourceDateEpoch(epoch, why)) return true;
    return Fail(failure,
                {"cannot write " + ShownName(pictures.front().file) + ": " + why, ExitIoError});
}

}  // namespace cli
