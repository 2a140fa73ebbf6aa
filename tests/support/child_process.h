#pragma once
// A program run as a child process, for what only a real process shows: its exit status or the
// signal that ended it, a file size or memory limit, and a standard output that is full, closed
// or a file handed over.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace test_support {

// What the child's standard output is.
enum class ChildOutput : std::uint8_t {
    Captured,  // a pipe this side reads
    Full,      // /dev/full, which takes no byte
    Closed,    // no descriptor 1 at all
    Given,     // ChildSetUp::outputFd, as a shell's > or >> hands a file over
};

struct ChildSetUp {
    // RLIMIT_FSIZE in bytes, with SIGXFSZ ignored, so that a write past it fails with EFBIG as on
    // a full disk; no root and no file system of its own needed.
    std::optional<rlim_t> fileSizeLimit;
    ChildOutput output = ChildOutput::Captured;
    int outputFd = -1;  // for ChildOutput::Given; it keeps its offset and its flags
    // RLIMIT_AS in bytes, so that memory runs out as on a small machine: an allocation past it
    // fails, where without a limit the system would promise the memory and kill the process
    // later. Too small a limit fails the start itself, with exit status 127.
    std::optional<rlim_t> addressSpaceLimit{};
};

struct ChildEnd {
    int exitCode = -1;  // -1 when a signal ended it
    int signal = 0;     // the signal that ended it, or 0
    std::string out, err;
};

class Child {
public:
    Child(const std::vector<std::string>& args, const ChildSetUp& setUp = {}) {
        int outPipe[2] = {-1, -1};
        int errPipe[2] = {-1, -1};
        if (::pipe2(outPipe, O_CLOEXEC) != 0 || ::pipe2(errPipe, O_CLOEXEC) != 0) return;
        std::vector<char*> argv;
        for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        pid_ = ::fork();
        if (pid_ == 0) {
            // Only async-signal-safe calls between fork and exec. The child starts as a shell
            // starts a program, with no signal blocked or ignored that this process might have.
            sigset_t none;
            sigemptyset(&none);
            ::sigprocmask(SIG_SETMASK, &none, nullptr);
            for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGXFSZ}) {
                ::signal(signal, SIG_DFL);
            }
            if (setUp.fileSizeLimit) {
                ::signal(SIGXFSZ, SIG_IGN);
                const rlimit limit{*setUp.fileSizeLimit, *setUp.fileSizeLimit};
                ::setrlimit(RLIMIT_FSIZE, &limit);
            }
            if (setUp.addressSpaceLimit) {
                const rlimit limit{*setUp.addressSpaceLimit, *setUp.addressSpaceLimit};
                ::setrlimit(RLIMIT_AS, &limit);
            }
            switch (setUp.output) {
            case ChildOutput::Captured:
                ::dup2(outPipe[1], STDOUT_FILENO);
                break;
            case ChildOutput::Full: {
                const int full = ::open("/dev/full", O_WRONLY);
                ::dup2(full, STDOUT_FILENO);
                break;
            }
            case ChildOutput::Closed:
                ::close(STDOUT_FILENO);
                break;
            case ChildOutput::Given:
                ::dup2(setUp.outputFd, STDOUT_FILENO);
                break;
            }
            ::dup2(errPipe[1], STDERR_FILENO);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        ::close(outPipe[1]);
        ::close(errPipe[1]);
        out_ = outPipe[0];
        err_ = errPipe[0];
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    ~Child() {
        if (pid_ > 0 && !ended_) {
            ::kill(pid_, SIGKILL);
            Wait();
        }
    }

    pid_t pid() const { return pid_; }

    // Whether the child still runs; its end is kept for Wait.
    bool Running() {
        if (ended_) return false;
        const pid_t done = ::waitpid(pid_, &status_, WNOHANG);
        ended_ = done == pid_ || done < 0;
        return !ended_;
    }

    // Reads both streams to their ends, then waits for the child.
    ChildEnd Wait() {
        ChildEnd end;
        std::array<pollfd, 2> streams = {pollfd{out_, POLLIN, 0}, pollfd{err_, POLLIN, 0}};
        std::array<std::string*, 2> texts = {&end.out, &end.err};
        while (streams[0].fd >= 0 || streams[1].fd >= 0) {
            if (::poll(streams.data(), streams.size(), -1) < 0) break;
            for (std::size_t k = 0; k < streams.size(); ++k) {
                if (streams[k].fd < 0 || streams[k].revents == 0) continue;
                char chunk[65536];
                const ssize_t n = ::read(streams[k].fd, chunk, sizeof chunk);
                if (n > 0) {
                    texts[k]->append(chunk, static_cast<std::size_t>(n));
                } else {
                    ::close(streams[k].fd);
                    streams[k].fd = -1;
                }
            }
        }
        while (!ended_ && ::waitpid(pid_, &status_, 0) < 0 && errno == EINTR) {}
        ended_ = true;
        if (WIFEXITED(status_)) end.exitCode = WEXITSTATUS(status_);
        if (WIFSIGNALED(status_)) end.signal = WTERMSIG(status_);
        return end;
    }

private:
    pid_t pid_ = -1;
    int out_ = -1;
    int err_ = -1;
    bool ended_ = false;
    int status_ = 0;
};

// Runs the program to its end.
inline ChildEnd RunChild(const std::vector<std::string>& args, const ChildSetUp& setUp = {}) {
    Child child(args, setUp);
    return child.Wait();
}

}  // namespace test_support
