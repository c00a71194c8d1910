// The editor as a VST 2.4 host sees it: the host's size question, open, close
// and idle, passed on to our window. UI thread.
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
    std::unique_ptr<CGuiEditor> gui;
    ERect rect{};
};
