// The factory presets every front end offers its hosts: named registrations,
// each a whole state of the instrument (Lumivox's defaults are silent), in
// the order hosts list them. Built once, on first use, any thread.
#pragma once

#include <span>

#include "instrument_state.h"

struct FactoryPreset {
    const char* slug;   // a name for files and URIs
    const char* label;  // the name hosts show
    InstrumentState state;
};

std::span<const FactoryPreset> factoryPresets();
