#pragma once
// Temporary files that a terminating signal must not leave behind. While a temporary is
// remembered here, SIGINT, SIGTERM, SIGHUP, SIGPIPE (a reader gone) or SIGXFSZ (over the file
// size limit) removes it before the process ends with the signal's usual action. The list has a
// fixed size and the handler only unlinks names, so it is safe to run at any point; a signal the
// process ignores, or handles itself, is left alone.

#include <signal.h>

namespace files {

// While alive, the signals above wait, so that a file is never made, renamed or removed without
// the list knowing it.
class SignalsHeld {
public:
    SignalsHeld();
    SignalsHeld(const SignalsHeld&) = delete;
    SignalsHeld& operator=(const SignalsHeld&) = delete;
    ~SignalsHeld();

private:
    sigset_t saved_;  // the thread's signal mask before
};

// Remembers the temporary's path (absolute, or relative to a working folder that stays) and
// returns its slot; NoSlot when the list is full or the path too long, and the file then outlives
// a signal. The first call sets up the handlers.
inline constexpr int NoSlot = -1;
int RememberTemporary(const char* path);

// Forgets the slot once its file is renamed or removed; NoSlot does nothing.
void ForgetTemporary(int slot);

}  // namespace files
