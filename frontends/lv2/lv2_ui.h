// One LV2 UI instance: the editor over controls that mirror the plug-in's
// ports, embedded in the host's window (ui:parent) or, for hosts that cannot
// embed, in a top-level window of its own opened by the show interface. All
// of it on the host's UI thread; every piece of the window's work happens in
// idle.
#pragma once

#include <memory>

#include <lv2/options/options.h>
#include <lv2/ui/ui.h>
#include <lv2/urid/urid.h>

#include "editor.h"
#include "platform_window.h"
#include "ui_controls.h"

class LumivoxLv2Ui {
public:
    // hostResize: the host's ui:resize, told each size the window takes;
    // may be null.
    LumivoxLv2Ui(const LV2_URID_Map& map, LV2UI_Write_Function write, LV2UI_Controller controller,
                 const LV2UI_Touch* touch, const LV2UI_Resize* hostResize);
    ~LumivoxLv2Ui();
    LumivoxLv2Ui(const LumivoxLv2Ui&) = delete;
    LumivoxLv2Ui& operator=(const LumivoxLv2Ui&) = delete;

    // Opens the editor inside parent; answers the editor's window, or null.
    void* embed(void* parent);
    void portEvent(uint32_t port, uint32_t size, uint32_t format, const void* buffer);
    // Answers nonzero once a window of its own was closed by the user.
    int idle();
    // A top-level window of its own (show interface); false when none opens.
    bool show();
    void hide();
    // The host's options, at instantiation or later: a scale factor among
    // them scales the window and tells the host its new size.
    LV2_Options_Status setOptions(const LV2_Options_Option* options);
    // The host's window took width x height: the editor fills as much of it
    // as its aspect allows.
    int hostResized(int width, int height);

    [[nodiscard]] Editor& getEditor() { return editor; }

private:
    void applyScale(double scale);
    void tellHostTheSize();

    const LV2_URID_Map& map;
    const LV2UI_Resize* hostResize;
    Lv2UiControls controls;
    Editor editor;
    std::unique_ptr<PlatformTopLevelWindow> topLevel;
};
