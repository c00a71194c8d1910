// The reference render through the built module; test main thread.
#include "module_reference.h"

#include <algorithm>

#include "module_host.h"

namespace {

// One stretch of frames to render. Lead-in stretches have kept false: they are played only to
// bring the module to the state it has when the recording begins.
struct Period {
    uint32_t start;
    uint32_t frames;
    bool kept;
};

}  // namespace

ReferenceRender renderThroughModule(const std::vector<ParameterChange>& settings, double sampleRate,
                                    uint32_t firstFrame, uint32_t firstPeriodFrames,
                                    const std::vector<RecordedPeriod>& periods,
                                    const std::vector<TimedMidi>& events) {
    ReferenceRender result;
    ModuleHost host(lumivoxModulePath());
    // A failure leaves loaded false and both channels empty. A zero firstPeriodFrames must stop
    // here, since the lead-in loop below would never advance.
    if (host.effect() == nullptr || periods.empty() || firstPeriodFrames == 0) {
        return result;
    }
    host.dispatch(effSetSampleRate, 0, 0, nullptr, static_cast<float>(sampleRate));
    host.dispatch(effSetBlockSize, 0, firstPeriodFrames);
    host.dispatch(effMainsChanged, 0, 1);
    for (const ParameterChange& change : settings) {
        host.setParameter(change.index, change.normalized);
    }
    result.loaded = true;

    std::vector<Period> plan;
    // Ends on equality, so it also works where the frame counter wraps, but the distance must be a
    // whole multiple of firstPeriodFrames: from 1000 to 1512 by 256 gives periods at 1000 and
    // 1256.
    for (uint32_t start = firstFrame; start != periods.front().start; start += firstPeriodFrames) {
        plan.push_back({start, firstPeriodFrames, false});
    }
    for (const RecordedPeriod& period : periods) {
        plan.push_back({period.start, period.frames, true});
    }

    auto nextEvent = events.begin();
    std::vector<float> left;
    std::vector<float> right;
    for (const Period& period : plan) {
        uint32_t position = 0;
        while (position < period.frames) {
            std::vector<std::vector<uint8_t>> due;
            // Offsets are unsigned differences, which survive a wrap of the frame counter. Only
            // the front event is examined, so events must come in frame order; those sharing a
            // frame go out in one sendMidi call.
            while (nextEvent != events.end() && nextEvent->frame - period.start <= position &&
                   static_cast<int32_t>(nextEvent->frame - period.start) >= 0) {
                due.emplace_back(nextEvent->bytes.begin(), nextEvent->bytes.end());
                ++nextEvent;
            }
            if (!due.empty()) {
                host.sendMidi(due);
            }
            // Cut at the next event, so that it takes effect on its exact frame. With events at
            // offsets 77, 77 and 80 in a period of 256, the slices are 77, 3 and 176 frames.
            // Events due at position are already consumed, so end lies beyond it and the loop
            // advances.
            uint32_t end = period.frames;
            if (nextEvent != events.end() && nextEvent->frame - period.start < period.frames) {
                end = nextEvent->frame - period.start;
            }
            const auto frames = static_cast<int32_t>(end - position);
            left.assign(static_cast<size_t>(frames), 0.0F);
            right.assign(static_cast<size_t>(frames), 0.0F);
            host.process(left, right, frames);
            if (period.kept) {
                result.left.insert(result.left.end(), left.begin(), left.end());
                result.right.insert(result.right.end(), right.begin(), right.end());
            }
            position = end;
        }
    }
    return result;
}
