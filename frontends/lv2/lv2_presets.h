// The presets the bundle ships: named registrations, each a whole state of
// the instrument (Lumivox's defaults are silent). Built once, any thread.
#pragma once

#include <span>

#include "instrument_state.h"

struct Lv2Preset {
    const char* slug;   // the end of the preset's URI
    const char* label;  // the name hosts show
    InstrumentState state;
};

std::span<const Lv2Preset> lv2Presets();
