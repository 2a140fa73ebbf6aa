// Feeds arbitrary bytes to the landscape file reader, as a file from anywhere would reach it.
// Any input must either be refused with a reason or load, and nothing may read or write outside
// the grid on the way; the sanitizers of this build turn every such fault into a crash.

#include <cstddef>
#include <cstdint>
#include <span>

#include "terrain/landscape_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    terrain::FileError error;
    terrain::DecodeLandscape(std::span(data, size), &error);
    return 0;
}
