// What the standalone program plays on its first start and after --fresh:
// the instrument's own defaults are silent (every level 0 %) and, with MIDI
// mode off, would drone as soon as a level rose, so the program starts in
// MIDI mode with the demo's registration. Constants and pure functions.
#pragma once

#include <vector>

#include "param_settings.h"

// Applied in order to a new instance, through the same path as --set.
std::vector<Setting> firstStartSettings();
