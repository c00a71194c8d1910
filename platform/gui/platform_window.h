// What a frame needs from the system's window layer: a child window inside
// the host's window that delivers mouse input and shows what the frame
// paints, and for programs without a host a top-level window with a title to
// put that child in. Each backend (x11/, win32/) implements them. UI thread
// only.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "gui_types.h"

class CDrawContext;

class PlatformWindowClient {
public:
    PlatformWindowClient() = default;
    virtual ~PlatformWindowClient() = default;
    PlatformWindowClient(const PlatformWindowClient&) = delete;
    PlatformWindowClient& operator=(const PlatformWindowClient&) = delete;

    // Positions in logical pixels: the window divides by its scale.
    // modifiers: kShiftModifier and kControlModifier; doubleClick: the
    // second press of a pair.
    virtual void onPointerDown(CPoint where, int32_t modifiers, bool doubleClick) = 0;
    virtual void onPointerMoved(CPoint where) = 0;
    virtual void onPointerUp(CPoint where) = 0;
    // A key pressed while the window has the keyboard; character is set for
    // GuiKey::Character only.
    virtual void onKey(GuiKey key, uint32_t character, int32_t modifiers) = 0;
    // Paints what changed, or everything; answers the area painted.
    virtual CRect paint(CDrawContext& context, bool everything) = 0;
    // Something changed since the last paint: an idle without it has nothing
    // to draw and may leave the window system alone.
    [[nodiscard]] virtual bool needsPaint() const = 0;
    // The window moved to a screen of another density: the scale the system
    // now asks of it (see PlatformWindow::systemScaleOf).
    virtual void onSystemScale(double /*scale*/) {}
};

class PlatformWindow {
public:
    PlatformWindow() = default;
    virtual ~PlatformWindow() = default;
    PlatformWindow(const PlatformWindow&) = delete;
    PlatformWindow& operator=(const PlatformWindow&) = delete;

    // Null when there is no parent or no window system to reach: the frame
    // then works without a window. size is in logical pixels; the window
    // takes toDevice(size, scale) device pixels of its parent.
    static std::unique_ptr<PlatformWindow> create(void* parent, const CRect& size, double scale,
                                                  PlatformWindowClient& client);
    // The scale the system asks of a window inside parent, 1 to 4: on
    // Windows the window's DPI over 96 (which stays 96 unless the host is
    // DPI aware, where the system stretches the host's window itself), on X11
    // the desktop's (PlatformTopLevelWindow::desktopScale).
    static double systemScaleOf(void* parent);

    // Hands every input event that arrived to the client.
    virtual void processEvents() = 0;
    // Has the client paint what changed and puts it on the screen.
    virtual void update() = 0;
    // Takes the new scale's device size and paints everything anew.
    virtual void setScale(double scale) = 0;
    // Asks the window system for the keyboard: a window inside a host's
    // gets no keys until it does.
    virtual void setKeyboardFocus() {}
    // The system's handle of the window.
    [[nodiscard]] virtual void* nativeHandle() const = 0;
    // A file descriptor that becomes readable when input for the window
    // arrives (the X connection), for a host's run loop to watch; -1 where
    // the system delivers input otherwise.
    [[nodiscard]] virtual int eventSource() const { return -1; }

    // Shows the system's own pop-up menu of entries at where (window pixels),
    // current marked, and waits for the user: answers the position picked, -1
    // for none, or kNoNativeMenu where the kit draws its own list instead.
    static constexpr int32_t kNoNativeMenu = -2;
    virtual int32_t popupMenu(const std::vector<std::string>& /*entries*/, int32_t /*current*/,
                              CPoint /*where*/) {
        return kNoNativeMenu;
    }
};

// A top-level window of the desktop, titled, that holds a frame's child
// window for a program that has no host to give it one. The user may drag
// its size between the bounds it allows, its aspect kept where the window
// manager honours that; the new size and the user closing it (the window
// manager's close button) are only recorded: the program decides what
// follows.
class PlatformTopLevelWindow {
public:
    PlatformTopLevelWindow() = default;
    virtual ~PlatformTopLevelWindow() = default;
    PlatformTopLevelWindow(const PlatformTopLevelWindow&) = delete;
    PlatformTopLevelWindow& operator=(const PlatformTopLevelWindow&) = delete;

    // Null when there is no window system to reach (no display) or the
    // system refused the window.
    static std::unique_ptr<PlatformTopLevelWindow> create(const std::string& title,
                                                          const CRect& size);

    // Takes every event that arrived for the window itself.
    virtual void processEvents() = 0;
    // Takes a new size (device pixels), as the editor's scale changes.
    virtual void resize(const CRect& /*size*/) {}
    // The sizes the user may drag it to, from smallest to largest, in the
    // aspect of smallest; until this is called, only the size it has.
    virtual void allowSizes(const CRect& /*smallest*/, const CRect& /*largest*/) {}
    // The size the user (or the window manager) gave it since the last call,
    // once; nothing when it has the size it was last given.
    virtual std::optional<CRect> takeUserSize() { return std::nullopt; }
    // The user asked to close the window, or it is gone.
    [[nodiscard]] virtual bool closeRequested() const = 0;
    // The system's handle: the parent to open a frame's window in.
    [[nodiscard]] virtual void* nativeHandle() const = 0;

    // The scale the desktop asks of windows, 1 to 4: GDK_SCALE where it is
    // set, else Xft.dpi of the X resource database over 96; 1 where neither
    // says (or no display answers).
    static double desktopScale();
};
