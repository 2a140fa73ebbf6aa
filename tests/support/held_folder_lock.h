#pragma once
// The advisory lock that the writer takes on a folder around a group's renames, held by a test,
// so that a writer there stops at a known point: its temporaries written and synced, none of its
// renames begun.

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace test_support {

class HeldFolderLock {
public:
    explicit HeldFolderLock(const std::filesystem::path& folder)
        : fd_(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
        struct stat info {};
        if (fd_ >= 0 && ::fstat(fd_, &info) == 0 && ::flock(fd_, LOCK_EX) == 0) {
            inode_ = info.st_ino;
        }
    }
    HeldFolderLock(const HeldFolderLock&) = delete;
    HeldFolderLock& operator=(const HeldFolderLock&) = delete;
    ~HeldFolderLock() { Release(); }

    // Whether the lock was taken.
    bool Held() const { return inode_ != 0; }

    // Waits, up to half a minute, for a writer to wait for the lock, as /proc/locks shows a
    // waiter; whether one came.
    bool AwaitWaiter() const {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!Waited()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    void Release() {
        if (fd_ < 0) return;
        ::flock(fd_, LOCK_UN);
        ::close(fd_);
        fd_ = -1;
    }

private:
    bool Waited() const {
        std::ifstream locks("/proc/locks");
        const std::string mark = ":" + std::to_string(inode_) + " ";
        for (std::string line; std::getline(locks, line);) {
            if (line.find("->") != std::string::npos && line.find("FLOCK") != std::string::npos &&
                line.find(mark) != std::string::npos) {
                return true;
            }
        }
        return false;
    }

    int fd_;
    ::ino_t inode_ = 0;
};

}  // namespace test_support
