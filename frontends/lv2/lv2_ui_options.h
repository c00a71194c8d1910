// The host's options that the UI reads: the scale factor of the host's
// interface (ui:scaleFactor), given at instantiation or later through the
// options interface. Any thread.
#pragma once

#include <optional>

#include <lv2/options/options.h>
#include <lv2/urid/urid.h>

// The scale factor among options (a list ended by an option with key 0 and
// no value), in whichever number type the host wrote it; nothing when it is
// absent or no positive finite number.
std::optional<double> scaleFactorOption(const LV2_Options_Option* options, const LV2_URID_Map& map);
