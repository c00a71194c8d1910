// The plain render, one sample and one partial at a time, straight from the
// definition of the sound: what every fast path of the engine must match to
// the bit. Test code only; runs on the calling thread.
#pragma once

#include <cstdint>

#include "chord_engine.h"

// Renders with the engine's settings and advances its oscillators; returns
// whether a sample reached full scale (the engine's own peak flag is render's).
bool referenceRender(ChordEngine& engine, int32_t frames, float* out, double sampleRate,
                     int32_t channel, float midiSwitch);
