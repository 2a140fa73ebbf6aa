#pragma once
// varnello-cli's standard output: a stream over descriptor 1 that keeps the system's reason for a
// failed write, so that a full disk or a closed pipe is reported instead of lost.

#include <array>
#include <ostream>
#include <streambuf>
#include <string>

namespace cli {

class StandardOutput final : public std::ostream {
public:
    // Also gives each of the descriptors 0, 1 and 2 that is closed a read-only /dev/null, so that
    // no file the run opens lands on one of them and takes what is meant for the terminal; a
    // closed standard output then fails its first write with EBADF, as a closed one should.
    StandardOutput();

    // Writes what is buffered and closes descriptor 1, where a late write error can show; the
    // errno of the first failure, or 0.
    int Close();

    // The errno of the first failed write, or 0.
    int Error() const { return buffer_.error; }

private:
    struct Buffer final : std::streambuf {
        Buffer() { setp(space.data(), space.data() + space.size()); }
        int overflow(int c) override;
        std::streamsize xsputn(const char* data, std::streamsize size) override;
        int sync() override;
        bool Send(const char* data, std::size_t size);

        std::array<char, 64 * 1024> space;
        int error = 0;
    };
    Buffer buffer_;
};

// Why the writes to out failed, in words: the system's reason for the run's StandardOutput, a
// general one for any other stream.
std::string WriteFailure(const std::ostream& out);

// Flushes out, and closes it when it is the run's StandardOutput; false with the reason when
// anything written to it was lost.
bool FinishOutput(std::ostream& out, std::string& reason);

}  // namespace cli
