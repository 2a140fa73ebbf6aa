// Start-up as the user sees it: runs a program on the X display and reports when the last change
// to its windows reached the screen. Every top-level window the program creates gets a DAMAGE
// object that reports each drawing into it; once no drawing has come for the quiet time, the
// program is stopped and the time from its start to the last drawing is printed in
// milliseconds, with the number of drawings seen.
//   damage_watch QUIET_MS TIMEOUT_MS PROGRAM [ARGUMENTS...]

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/damage.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double MillisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

struct Connection {
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    Connection() = default;
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    ~Connection() { xcb_disconnect(c); }
};

// The DAMAGE extension's first event code, or -1 where the server has none.
int DamageEventBase(xcb_connection_t* c) {
    const xcb_query_extension_reply_t* ext = xcb_get_extension_data(c, &xcb_damage_id);
    if (!ext || !ext->present) return -1;
    std::unique_ptr<xcb_damage_query_version_reply_t, decltype(&std::free)> version(
        xcb_damage_query_version_reply(c, xcb_damage_query_version(c, 1, 1), nullptr), &std::free);
    return version ? ext->first_event : -1;
}

pid_t Start(char** argv) {
    const pid_t pid = fork();
    if (pid == 0) {
        execvp(argv[0], argv);
        std::perror(argv[0]);
        _exit(127);
    }
    return pid;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: damage_watch QUIET_MS TIMEOUT_MS PROGRAM [ARGUMENTS...]\n");
        return 2;
    }
    const double quietMs = std::atof(argv[1]), timeoutMs = std::atof(argv[2]);
    Connection x;
    if (xcb_connection_has_error(x.c)) {
        std::fprintf(stderr, "damage_watch: cannot open the display %s\n",
                     std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "(unset)");
        return 1;
    }
    const int damageEvent = DamageEventBase(x.c);
    if (damageEvent < 0) {
        std::fprintf(stderr, "damage_watch: the X server has no DAMAGE extension\n");
        return 1;
    }
    // New top-level windows are the root's children; their creation is reported on the root.
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(x.c)).data->root;
    const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(x.c, root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(x.c);

    const Clock::time_point start = Clock::now();
    const pid_t child = Start(argv + 3);
    if (child < 0) {
        std::perror("damage_watch: fork");
        return 1;
    }
    double lastDamageMs = -1;
    int damages = 0;
    bool exited = false;
    pollfd fd{xcb_get_file_descriptor(x.c), POLLIN, 0};
    for (;;) {
        while (xcb_generic_event_t* e = xcb_poll_for_event(x.c)) {
            const int type = e->response_type & 0x7F;
            if (type == XCB_CREATE_NOTIFY) {
                const auto* created = reinterpret_cast<xcb_create_notify_event_t*>(e);
                xcb_damage_create(x.c, xcb_generate_id(x.c), created->window,
                                  XCB_DAMAGE_REPORT_LEVEL_RAW_RECTANGLES);
                xcb_flush(x.c);
            } else if (type == damageEvent + XCB_DAMAGE_NOTIFY) {
                lastDamageMs = MillisecondsSince(start);
                ++damages;
            }
            std::free(e);
        }
        if (!exited && waitpid(child, nullptr, WNOHANG) == child) exited = true;
        const double now = MillisecondsSince(start);
        const bool settled = lastDamageMs >= 0 && now - lastDamageMs >= quietMs;
        if (settled || (exited && now - std::max(lastDamageMs, 0.0) >= quietMs)) break;
        if (now >= timeoutMs) {
            std::fprintf(stderr, "damage_watch: no settled picture within %.0f ms\n", timeoutMs);
            if (!exited) kill(child, SIGKILL);
            return 1;
        }
        poll(&fd, 1, 10);
    }
    if (!exited) {
        kill(child, SIGTERM);
        waitpid(child, nullptr, 0);
    }
    if (damages == 0) {
        std::fprintf(stderr, "damage_watch: %s drew nothing\n", argv[3]);
        return 1;
    }
    std::printf("%.3f %d\n", lastDamageMs, damages);
    return 0;
}
