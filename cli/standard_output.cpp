/*
 * Buffers standard output and hands it to write itself, so that the errno of the first failure is
 * kept. All buffered or large data leaves through Send, which does nothing more once an error is
 * set; the stream buffer's overrides report that as a failed stream operation. FinishOutput must
 * come last, because it closes the descriptor.
 */
#include "cli/standard_output.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace cli {

StandardOutput::StandardOutput() : std::ostream(nullptr) {
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        // The lowest free descriptor is the one that is closed.
        if (::fcntl(fd, F_GETFD) < 0 && errno == EBADF) ::open("/dev/null", O_RDONLY);
    }
    // The base was built with no buffer because buffer_ did not exist yet; attaching it here also
    // clears the bad state that a null buffer sets.
    rdbuf(&buffer_);
}

bool StandardOutput::Buffer::Send(const char* data, std::size_t size) {
    // write may take only part of the data, so the loop resumes after the bytes taken. An
    // interrupted call is repeated; any other error ends the loop.
    while (size > 0 && error == 0) {
        const ssize_t n = ::write(STDOUT_FILENO, data, size);
        if (n < 0) {
            if (errno != EINTR) error = errno;
            continue;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return error == 0;
}

int StandardOutput::Buffer::sync() {
    const bool sent = Send(pbase(), static_cast<std::size_t>(pptr() - pbase()));
    setp(space.data(), space.data() + space.size());
    return sent ? 0 : -1;
}

int StandardOutput::Buffer::overflow(int c) {
    if (sync() != 0) return traits_type::eof();
    // Called with eof, this only flushes, and must return something other than eof to mean
    // success.
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    *pptr() = traits_type::to_char_type(c);
    pbump(1);
    return c;
}

std::streamsize StandardOutput::Buffer::xsputn(const char* data, std::streamsize size) {
    if (size < epptr() - pptr()) {
        std::memcpy(pptr(), data, static_cast<std::size_t>(size));
        pbump(static_cast<int>(size));
        return size;
    }
    // A big piece goes out at once, after what is buffered.
    if (sync() != 0 || !Send(data, static_cast<std::size_t>(size))) return 0;
    return size;
}

int StandardOutput::Close() {
    flush();
    // An earlier write error is kept in preference to the one from close.
    if (::close(STDOUT_FILENO) != 0 && buffer_.error == 0) buffer_.error = errno;
    return buffer_.error;
}

std::string WriteFailure(const std::ostream& out) {
    const auto* standard = dynamic_cast<const StandardOutput*>(&out);
    if (standard && standard->Error() != 0) return std::strerror(standard->Error());
    return "the stream took no more bytes";
}

bool FinishOutput(std::ostream& out, std::string& reason) {
    auto* standard = dynamic_cast<StandardOutput*>(&out);
    const bool lost = standard ? standard->Close() != 0 : !out.flush();
    if (lost) reason = WriteFailure(out);
    return !lost;
}

}  // namespace cli
