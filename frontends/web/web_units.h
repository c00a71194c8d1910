// A plain value as the parameter's unit shows it, held inside the unit's
// range: what the page and the plug-in's hosts read back, as LV2 ports show
// it. Pure, any thread.
#pragma once

#include <cmath>

#include "param_table.h"

namespace web_units {

inline float unitFromPlain(const ParamEntry& row, float plain) {
    const UnitRange range = unitRange(row);
    if (row.curve == ParamCurve::Decibel && plain <= 0.0F) {
        return range.minimum;  // a level of 0 or less has no decibels
    }
    const auto value = static_cast<float>(::unitFromPlain(row, plain));
    return std::fmin(range.maximum, std::fmax(range.minimum, value));
}

}  // namespace web_units
