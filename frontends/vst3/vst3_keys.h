// The keys a VST3 host hands the view (its virtual key codes, its modifier
// bits, or a UTF-16 character) as the GUI kit's keys. Any thread.
#pragma once

#include <cstdint>
#include <optional>

#include "gui_types.h"

struct Vst3Key {
    GuiKey key;
    uint32_t character;  // for GuiKey::Character only
    int32_t modifiers;   // kShiftModifier, kControlModifier
};

// Nothing for a key the editor has no use for (function keys, a bare
// modifier), which the host may then use itself.
std::optional<Vst3Key> guiKeyOfVst3(int16_t character, int16_t virtualCode, int16_t modifiers);
