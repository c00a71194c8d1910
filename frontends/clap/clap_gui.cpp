// The editor inside the host's window: X11 on Linux, win32 on Windows,
// embedded only, of the editor's one size. Its idle runs in the host's own
// loop, on the host's timer and, where the host watches descriptors, when the
// window's display connection has input; no thread of ours. Main thread.
#include <cstdint>
#include <cstring>

#include "clap_plugin.h"
#include "editor.h"

namespace {

// About thirty redraws a second, as the other front ends' hosts idle them.
constexpr uint32_t kIdlePeriodMs = 33;

#if defined(_WIN32)
constexpr const char* kWindowApi = CLAP_WINDOW_API_WIN32;
#else
constexpr const char* kWindowApi = CLAP_WINDOW_API_X11;
#endif

}  // namespace

const char* clapWindowApi() { return kWindowApi; }

bool LumivoxClap::guiCreate(const char* api, bool floating) {
    if (api == nullptr || std::strcmp(api, kWindowApi) != 0 || floating || offMainThread()) {
        return false;
    }
    if (guiCreated) {
        return true;
    }
    // Without the host's timer nothing would ever draw the window.
    if (hostTimers == nullptr || hostTimers->register_timer == nullptr ||
        !hostTimers->register_timer(host, kIdlePeriodMs, &timerId)) {
        timerId = CLAP_INVALID_ID;
        return false;
    }
    guiCreated = true;
    return true;
}

void LumivoxClap::guiDestroy() {
    if (!guiCreated) {
        return;
    }
    stopWatchingWindow();
    editor->close();
    if (hostTimers != nullptr && hostTimers->unregister_timer != nullptr &&
        timerId != CLAP_INVALID_ID) {
        hostTimers->unregister_timer(host, timerId);
    }
    timerId = CLAP_INVALID_ID;
    guiCreated = false;
}

bool LumivoxClap::guiSetParent(const clap_window_t& window) {
    if (!guiCreated || window.api == nullptr || std::strcmp(window.api, kWindowApi) != 0 ||
        offMainThread()) {
        return false;
    }
    stopWatchingWindow();
#if defined(_WIN32)
    void* parent = window.win32;
#else
    // Hosts hand an X11 window over as its ID; the kit takes it in a pointer.
    // NOLINTNEXTLINE(performance-no-int-to-ptr)
    void* parent = reinterpret_cast<void*>(static_cast<uintptr_t>(window.x11));
#endif
    if (parent == nullptr || !editor->open(parent) || editor->getFrame() == nullptr ||
        !editor->getFrame()->hasWindow()) {
        editor->close();
        return false;
    }
    const int fd = editor->getFrame()->eventSource();
    if (fd >= 0 && hostFds != nullptr && hostFds->register_fd != nullptr &&
        hostFds->register_fd(host, fd, CLAP_POSIX_FD_READ)) {
        watchedFd = fd;
    }
    return true;
}

void LumivoxClap::stopWatchingWindow() {
    if (watchedFd >= 0 && hostFds != nullptr && hostFds->unregister_fd != nullptr) {
        hostFds->unregister_fd(host, watchedFd);
    }
    watchedFd = -1;
}

void LumivoxClap::guiIdle() {
    if (guiCreated && editor->isOpen()) {
        editor->idle();
    }
}

bool LumivoxClap::guiSize(uint32_t& width, uint32_t& height) const {
    const CRect& size = editor->getSize();
    width = static_cast<uint32_t>(size.width());
    height = static_cast<uint32_t>(size.height());
    return true;
}
