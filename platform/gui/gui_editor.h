// The editor base of windows built with this kit: the size of the window, the
// frame that shows the controls while it is open, and the gestures of those
// controls. It knows no plug-in format; a front end puts it where its host
// expects an editor. UI thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>

#include "frame.h"
#include "gui_types.h"

class CGuiEditor {
public:
    explicit CGuiEditor(const CRect& size);
    // Takes a window that is still open down with it.
    virtual ~CGuiEditor();
    CGuiEditor(const CGuiEditor&) = delete;
    CGuiEditor& operator=(const CGuiEditor&) = delete;

    // Opens inside the system window parent (null: a frame with no window,
    // which only draws where it is told to). The derived editor builds the frame.
    virtual bool open(void* parentWindow);
    // Opens in a top-level window of its own with that title, for a program
    // without a host; false, with nothing open, where there is no window
    // system to reach (no display).
    bool openTopLevel(const char* title);
    // The user asked to close the top-level window (never for one inside a host's).
    [[nodiscard]] bool closeRequested() const;
    virtual void close();
    // Input and redraw; every piece of the window's work happens here.
    virtual void idle();
    [[nodiscard]] bool isOpen() const { return frame != nullptr; }
    // The size in logical pixels, the same at every scale.
    [[nodiscard]] const CRect& getSize() const { return size; }

    // Device pixels per logical pixel, 1 to 4 (see toDevice); an open
    // window takes the new size at once, and the next open starts with it.
    void setScale(double newScale);
    [[nodiscard]] double getScale() const { return scale; }
    // The size in device pixels at the current scale: what hosts are told.
    [[nodiscard]] CRect scaledSize() const { return toDevice(size, scale); }
    // The scale at which the window fills about width x height device
    // pixels, keeping its aspect: the largest that fits, held inside 1 to 4.
    [[nodiscard]] double scaleToFit(int32_t width, int32_t height) const;
    [[nodiscard]] CFrame* getFrame() const { return frame; }
    [[nodiscard]] void* getParentWindow() const { return parentWindow; }

    // A front end whose host takes a new size of the window at any time
    // sets this: it hears every scale the user asks for with the zoom keys
    // (Ctrl with +, - or 0) and every scale the system asks for as the window
    // moves to another screen, and applies it (setScale) and tells its host.
    // Without it those requests change nothing.
    void setScaleRequests(std::function<void(double)> handler) {
        scaleRequests = std::move(handler);
    }
    [[nodiscard]] bool takesScaleRequests() const { return scaleRequests != nullptr; }
    enum class Zoom { In, Out, Reset };
    // The next zoom step up or down from the current scale, or scale 1.
    [[nodiscard]] double zoomed(Zoom step) const;
    // A zoom key or the system asked for another scale.
    void zoom(Zoom step);
    void systemScaleChanged(double newScale);

    // A control's gesture began or ended.
    virtual void beginEdit(int32_t /*tag*/) {}
    virtual void endEdit(int32_t /*tag*/) {}
    // The keyboard or the pointer moved to view (null: to none).
    virtual void focusChanged(CView* /*view*/) {}
    virtual void hoverChanged(CView* /*view*/) {}

protected:
    CRect size;
    CFrame* frame = nullptr;
    void* parentWindow = nullptr;
    double scale = 1.0;

private:
    std::unique_ptr<PlatformTopLevelWindow> topLevel;
    std::function<void(double)> scaleRequests;
};
