// The editor as a VST 2.4 host sees it: the host's size question, open, close
// and idle, passed on to our window. The window is 360 x 290 unless the host
// says it resizes plug-in windows (canDo "sizeWindow"); then it first opens
// at the system's scale for the host's window and takes the zoom keys and the
// system's later scales, each time asking the host for the new size
// (audioMasterSizeWindow). UI thread.
#pragma once

#include <memory>

#include "aeff_editor.h"
#include "gui_editor.h"

class VstEditorBridge : public AEffEditor {
public:
    VstEditorBridge(AudioEffect* effect, std::unique_ptr<CGuiEditor> window);
    ~VstEditorBridge() override;
    VstEditorBridge(const VstEditorBridge&) = delete;
    VstEditorBridge& operator=(const VstEditorBridge&) = delete;

    bool getRect(ERect** size) override;
    bool open(void* parentWindow) override;
    void close() override;
    void idle() override;

    [[nodiscard]] CGuiEditor& window() const { return *gui; }

private:
    [[nodiscard]] bool hostResizesWindows() const;
    // Takes scale, and asks the host for the window's new size.
    void rescale(double scale);
    void updateRect();

    std::unique_ptr<CGuiEditor> gui;
    ERect rect{};
    bool openedInResizingHost = false;
};
