// The editor inside the host's window: X11 on Linux, win32 on Windows,
// embedded only, at the host's scale or the size the user drags, its aspect
// kept; where the host sets no scale, at the system's (the desktop's at
// create, the window's own DPI on Windows once the window is known). Its idle runs in the host's own
// loop, on the host's timer and, where the host watches descriptors, when the
// window's display connection has input; no thread of ours. Main thread.
#include <algorithm>
#include <cmath>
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
    // The size the host asks for next already answers the system's scale,
    // unless the host sets its own.
    hostSetScale = false;
    editor->setScale(PlatformWindow::systemScaleOf(nullptr));
    // The zoom keys: a size the host grants is the editor's new scale.
    if (hostGui != nullptr && hostGui->request_resize != nullptr) {
        editor->setScaleRequests([this](double scale) {
            const CRect size = toDevice(editor->getSize(), scale);
            if (hostGui->request_resize(host, static_cast<uint32_t>(size.width()),
                                        static_cast<uint32_t>(size.height()))) {
                editor->setScale(scale);
            }
        });
    }
    return true;
}

void LumivoxClap::guiDestroy() {
    if (!guiCreated) {
        return;
    }
    stopWatchingWindow();
    editor->close();
    editor->setScaleRequests(nullptr);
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
    // A window on a screen of another density than the system's first
    // answer (Windows, per monitor): the host is asked for that size.
    if (!hostSetScale) {
        const double windowScale = PlatformWindow::systemScaleOf(parent);
        const CRect size = toDevice(editor->getSize(), windowScale);
        if (windowScale != editor->getScale() && hostGui != nullptr &&
            hostGui->request_resize != nullptr &&
            hostGui->request_resize(host, static_cast<uint32_t>(size.width()),
                                    static_cast<uint32_t>(size.height()))) {
            editor->setScale(windowScale);
        }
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
    const CRect size = editor->scaledSize();
    width = static_cast<uint32_t>(size.width());
    height = static_cast<uint32_t>(size.height());
    return true;
}

bool LumivoxClap::guiSetScale(double scale) {
    if (offMainThread() || !std::isfinite(scale) || scale <= 0.0) {
        return false;
    }
    hostSetScale = true;
    editor->setScale(scale);
    return true;
}

bool LumivoxClap::guiResizeHints(clap_gui_resize_hints_t& hints) const {
    const CRect& size = editor->getSize();
    hints.can_resize_horizontally = true;
    hints.can_resize_vertically = true;
    hints.preserve_aspect_ratio = true;
    hints.aspect_ratio_width = static_cast<uint32_t>(size.width());
    hints.aspect_ratio_height = static_cast<uint32_t>(size.height());
    return true;
}

bool LumivoxClap::guiAdjustSize(uint32_t& width, uint32_t& height) const {
    const double scale =
        editor->scaleToFit(static_cast<int32_t>(std::min<uint32_t>(width, 1U << 20)),
                           static_cast<int32_t>(std::min<uint32_t>(height, 1U << 20)));
    const CRect fitted = toDevice(editor->getSize(), scale);
    width = static_cast<uint32_t>(fitted.width());
    height = static_cast<uint32_t>(fitted.height());
    return true;
}

bool LumivoxClap::guiSetSize(uint32_t width, uint32_t height) {
    if (offMainThread()) {
        return false;
    }
    uint32_t fittedWidth = width;
    uint32_t fittedHeight = height;
    guiAdjustSize(fittedWidth, fittedHeight);
    if (fittedWidth != width || fittedHeight != height) {
        return false;  // a size the editor cannot take exactly
    }
    editor->setScale(editor->scaleToFit(static_cast<int32_t>(width), static_cast<int32_t>(height)));
    return true;
}
