// The editor base of windows built with this kit: the size of the window, the
// frame that shows the controls while it is open, and the gestures of those
// controls. It knows no plug-in format; a front end puts it where its host
// expects an editor. UI thread.
#pragma once

#include <cstdint>
#include <memory>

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
    [[nodiscard]] const CRect& getSize() const { return size; }
    [[nodiscard]] CFrame* getFrame() const { return frame; }
    [[nodiscard]] void* getParentWindow() const { return parentWindow; }

    // A control's gesture began or ended.
    virtual void beginEdit(int32_t /*tag*/) {}
    virtual void endEdit(int32_t /*tag*/) {}

protected:
    CRect size;
    CFrame* frame = nullptr;
    void* parentWindow = nullptr;

private:
    std::unique_ptr<PlatformTopLevelWindow> topLevel;
};
