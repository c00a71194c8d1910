// Fixed scenarios that a host plays through a loaded module: chords,
// harmonics, MIDI notes in both MIDI modes, the peak guard, bypass and bad
// host input. Every build of the module must render them to the same bits.
// Host thread.
#pragma once

#include <string>
#include <vector>

#include "effect_calls.h"

struct RenderResult {
    // Per block: the left samples, the right samples, then every
    // parameter value as the host reads it after the block.
    std::vector<float> samples;
    // The effect's identity and, after each scenario, each parameter's name,
    // display text and label.
    std::string texts;
    // Scenarios that did not do what they exist to exercise (a silent chord, a
    // peak guard that never acted): a match of such renders would prove little.
    std::vector<std::string> failures;
};

RenderResult renderScenarios(effect_calls::EntryPoint entry);
