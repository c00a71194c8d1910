#include "scheduler.h"

#include <algorithm>

#include "midi_event_list.h"

void renderModule(const VstModule& module, const RenderPlan& plan, const std::vector<BlockSink*>& sinks,
                  const std::function<void(double)>& progress) {
    const auto blockFrames = static_cast<size_t>(std::max(1, plan.blockSize));
    // Plug-ins may read two inputs even as instruments, and may leave an
    // output untouched (Lumivox does in MIDI mode before the first note).
    // Channels past the first two are given buffers and then ignored.
    const auto inputCount = static_cast<size_t>(std::max(2, module.numInputs()));
    const auto outputCount = static_cast<size_t>(std::max(2, module.numOutputs()));
    std::vector<std::vector<float>> inBuffers(inputCount, std::vector<float>(blockFrames));
    std::vector<std::vector<float>> outBuffers(outputCount, std::vector<float>(blockFrames));
    std::vector<float*> inputs;
    std::vector<float*> outputs;
    inputs.reserve(inputCount);
    outputs.reserve(outputCount);
    for (auto& b : inBuffers) {
        inputs.push_back(b.data());
    }
    for (auto& b : outBuffers) {
        outputs.push_back(b.data());
    }
    MidiEventList list;

    auto nextEvent = plan.events.cbegin();
    int64_t position = 0;
    while (position < plan.totalFrames) {
        if (nextEvent != plan.events.cend() && nextEvent->frame <= position) {
            auto past = nextEvent;
            while (past != plan.events.cend() && past->frame <= position) {
                ++past;
            }
            list.clear();
            for (auto event = nextEvent; event != past; ++event) {
                list.add(event->bytes);  // the block starts at the event
            }
            module.processEvents(list.events());
            nextEvent = past;
        }
        int64_t end = std::min(plan.totalFrames, position + static_cast<int64_t>(blockFrames));
        if (nextEvent != plan.events.cend()) {
            end = std::min(end, nextEvent->frame);
        }
        const auto frames = static_cast<int32_t>(end - position);
        for (auto& b : outBuffers) {
            std::fill(b.begin(), b.end(), 0.0F);
        }
        module.processReplacing(inputs.data(), outputs.data(), frames);
        for (BlockSink* sink : sinks) {
            sink->consume(outputs[0], outputs[1], frames);
        }
        position = end;
        if (progress) {
            progress(static_cast<double>(position) / static_cast<double>(plan.totalFrames));
        }
    }
}
