// The editor as a VST 2.4 host sees it: the host's size question, open, close
// and idle, passed on to our window. UI thread.
#pragma once

#include <memory>

#include "aeff_editor.h"
#include "gui_editor.h"

class CVstEditorBridge : public AEffEditor {
public:
    CVstEditorBridge(AudioEffect* effect, std::unique_ptr<CGuiEditor> window);
    ~CVstEditorBridge() override;
    CVstEditorBridge(const CVstEditorBridge&) = delete;
    CVstEditorBridge& operator=(const CVstEditorBridge&) = delete;

    bool getRect(ERect** size) override;
    bool open(void* parentWindow) override;
    void close() override;
    void idle() override;

    [[nodiscard]] CGuiEditor& window() const { return *gui; }

private:
    std::unique_ptr<CGuiEditor> gui;
    ERect rect{};
};
