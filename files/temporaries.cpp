#include "files/temporaries.h"

#include <unistd.h>

#include <array>
#include <atomic>
#include <climits>
#include <cstring>
#include <mutex>

namespace files {
namespace {

constexpr std::array HandledSignals = {SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGXFSZ};

// A handful of outputs are open at once (a mesh and its materials, say); eight is ample.
constexpr std::size_t SlotCount = 8;

// A slot's path is written while it is not live, and read by the handler only while it is.
struct Slot {
    std::atomic<bool> live{false};
    std::array<char, PATH_MAX> path{};
};
static_assert(std::atomic<bool>::is_always_lock_free, "the signal handler reads the flags");

std::array<Slot, SlotCount> Slots;
std::mutex SlotsMutex;  // between threads that remember and forget; the handler takes no lock
std::once_flag HandlersInstalled;

sigset_t HandledSet() {
    sigset_t set;
    sigemptyset(&set);
    for (const int signal : HandledSignals) sigaddset(&set, signal);
    return set;
}

// Only async-signal-safe calls: unlink, sigaction and raise. The signal stays blocked while its
// handler runs, so raise delivers it with its usual action as soon as the handler returns.
void RemoveTemporariesAndEnd(int signal) {
    for (Slot& slot : Slots) {
        if (slot.live.load()) ::unlink(slot.path.data());
    }
    struct sigaction usual {};
    usual.sa_handler = SIG_DFL;
    sigemptyset(&usual.sa_mask);
    ::sigaction(signal, &usual, nullptr);
    ::raise(signal);
}

void InstallHandlers() {
    for (const int signal : HandledSignals) {
        struct sigaction before {};
        if (::sigaction(signal, nullptr, &before) != 0 || before.sa_handler != SIG_DFL) continue;
        struct sigaction handler {};
        handler.sa_handler = RemoveTemporariesAndEnd;
        handler.sa_mask = HandledSet();
        ::sigaction(signal, &handler, nullptr);
    }
}

}  // namespace

SignalsHeld::SignalsHeld() {
    const sigset_t held = HandledSet();
    ::pthread_sigmask(SIG_BLOCK, &held, &saved_);
}

SignalsHeld::~SignalsHeld() { ::pthread_sigmask(SIG_SETMASK, &saved_, nullptr); }

int RememberTemporary(const char* path) {
    std::call_once(HandlersInstalled, InstallHandlers);
    const std::size_t length = std::strlen(path);
    if (length >= PATH_MAX) return NoSlot;
    const std::lock_guard lock(SlotsMutex);
    for (std::size_t k = 0; k < SlotCount; ++k) {
        Slot& slot = Slots[k];
        if (slot.live.load()) continue;
        std::memcpy(slot.path.data(), path, length + 1);
        slot.live.store(true);
        return static_cast<int>(k);
    }
    return NoSlot;
}

void ForgetTemporary(int slot) {
    if (slot == NoSlot) return;
    const std::lock_guard lock(SlotsMutex);
    Slots[static_cast<std::size_t>(slot)].live.store(false);
}

}  // namespace files
