// Turns a setting as a user types it ("Volume=-6dB", "Akordy=DUR7", "3=0.25")
// into the parameter index and normalized value a host sends. Lumivox's names,
// ranges and menu texts come from its parameter table; any other module is
// addressed by index. Main thread only.
#pragma once

#include <cstdint>
#include <stdexcept>

#include "options.h"

struct SettingError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct ParameterChange {
    int32_t index;
    float normalized;
};

// Throws SettingError naming the unknown name, menu text or the value outside the range.
ParameterChange resolveSetting(const Setting& setting, bool moduleIsLumivox, int32_t numParams);
