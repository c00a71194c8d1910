// The instrument as the LV2 UI sees it, apart from the plug-in: the
// plain values the plug-in last reported (or the host's port values before
// that), and the user's changes carried to the plug-in's ports through the
// host's write function. UI thread only: the host calls port_event there too.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include <lv2/atom/forge.h>
#include <lv2/ui/ui.h>
#include <lv2/urid/urid.h>

#include "instrument_controls.h"
#include "instrument_listener.h"
#include "param_ids.h"

class Lv2UiControls final : public InstrumentControls {
public:
    // touch may be null: the host then hears of no gestures.
    Lv2UiControls(const LV2_URID_Map& map, LV2UI_Write_Function write, LV2UI_Controller controller,
                  const LV2UI_Touch* touch);

    [[nodiscard]] float getParameter(int32_t index) const override;
    void setParameterAutomated(int32_t index, float normalized) override;
    void beginGesture(int32_t index) override;
    void endGesture(int32_t index) override;
    void setView(InstrumentView* newView) override { view = newView; }

    // What the host brings: a control port's value, or an atom from the
    // plug-in's notify port.
    void portEvent(uint32_t port, uint32_t size, uint32_t format, const void* buffer);
    // Asks the plug-in for its values.
    void requestValues();

    [[nodiscard]] float plainValue(int32_t index) const override {
        return plain[static_cast<size_t>(index)];
    }
    // The scale as the plug-in last announced its file (ui_scale_file.cpp).
    [[nodiscard]] std::string scaleDescription() const override { return description; }
    [[nodiscard]] uint32_t scaleChanges() const override { return descriptionChanges; }

private:
    void takePlain(int32_t index, float value);
    void takeAtom(const LV2_Atom& atom);
    void sendToPlugin(const LV2_Atom& atom);
    // A patch:Set of a file property from the plug-in: the scale's file is
    // read here for its description line.
    void takeFileReport(const LV2_Atom_Object& object);

    LV2UI_Write_Function write;
    LV2UI_Controller controller;
    const LV2UI_Touch* touch;
    InstrumentView* view = nullptr;
    LV2_Atom_Forge forge{};
    LV2_URID eventTransfer;
    LV2_URID atomObject;
    LV2_URID atomFloat;
    LV2_URID values;
    LV2_URID plainKey;
    LV2_URID request;
    LV2_URID set;
    LV2_URID indexKey;
    LV2_URID valueKey;
    LV2_URID patchSet;
    LV2_URID patchProperty;
    LV2_URID patchValue;
    LV2_URID atomPath;
    LV2_URID atomUrid;
    LV2_URID scaleFile;
    std::array<float, kNumParams> plain{};
    // Once the plug-in reports, its values rule: the host's control ports
    // may hold stale harmonic levels (another voice's) that would hide them.
    bool heardFromPlugin = false;
    // Controls under the user's hand: the plug-in's reports lag behind the
    // hand and would pull them back while they move.
    std::array<bool, kNumParams> grabbed{};
    std::vector<uint8_t> message;
    std::string description;
    uint32_t descriptionChanges = 0;
};
