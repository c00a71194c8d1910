// Drives a loaded module through a whole render: blocks of at most the block
// size, split wherever a MIDI event falls so that each event reaches the
// plug-in at its exact sample, and hands every rendered block on. Main thread.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "vst_module.h"

struct ScheduledMidi {
    int64_t frame;  // sample position from the start of the render
    std::array<uint8_t, 3> bytes;
};

class BlockSink {
public:
    virtual ~BlockSink() = default;
    virtual void consume(const float* left, const float* right, int32_t frames) = 0;
};

struct RenderPlan {
    int64_t totalFrames = 0;
    int32_t blockSize = 512;
    std::vector<ScheduledMidi> events;  // sorted by frame; those at or past the end are dropped
};

// Calls the sinks with every block in order, and progress with the share of
// the render done so far (0 to 1) after each block.
void renderModule(const VstModule& module, const RenderPlan& plan, const std::vector<BlockSink*>& sinks,
                  const std::function<void(double)>& progress = {});
