// What the plug-in module plays for the same settings and the same MIDI on
// the same periods: loaded as a host loads it, each period cut at the frames
// of its events as the standalone program and the render tool cut blocks.
// Test main thread.
#pragma once

#include <cstdint>
#include <vector>

#include "jack_probe.h"
#include "param_settings.h"

struct ReferenceRender {
    std::vector<float> left;
    std::vector<float> right;
    bool loaded = false;
};

// Renders every period of periods (consecutive, by their server frames),
// after the periods of firstPeriodFrames each from firstFrame up to the
// first of them, which the recording missed but the program processed.
// Answers the samples of periods only.
ReferenceRender renderThroughModule(const std::vector<ParameterChange>& settings, double sampleRate,
                                    uint32_t firstFrame, uint32_t firstPeriodFrames,
                                    const std::vector<RecordedPeriod>& periods,
                                    const std::vector<TimedMidi>& events);
