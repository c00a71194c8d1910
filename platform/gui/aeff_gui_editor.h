// The editor base of plug-ins built with this kit: the window size that the
// host asks for and the frame that shows the controls while the window is
// open. UI thread, except that the effect calls setParameter from any thread.
#pragma once

#include "aeff_editor.h"
#include "frame.h"

class AEffGUIEditor : public AEffEditor {
public:
    explicit AEffGUIEditor(AudioEffect* effect);
    // Takes a window that is still open down with it.
    ~AEffGUIEditor() override;
    AEffGUIEditor(const AEffGUIEditor&) = delete;
    AEffGUIEditor& operator=(const AEffGUIEditor&) = delete;

    bool getRect(ERect** size) override;
    // Keeps the host's window; the derived editor builds the frame.
    bool open(void* window) override;
    void idle() override;

    [[nodiscard]] CFrame* getFrame() const { return frame; }

protected:
    ERect rect{};
    CFrame* frame = nullptr;
};
