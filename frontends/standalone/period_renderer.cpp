// The period cut at event frames, and the MIDI messages the standalone takes.
// Audio thread only.
#include "period_renderer.h"

#include <algorithm>

#include "instrument.h"

namespace {

constexpr uint8_t kNoteOff = 0x80;
constexpr uint8_t kNoteOn = 0x90;
constexpr uint8_t kControlChange = 0xB0;
constexpr uint8_t kSustain = 64;
constexpr uint8_t kAllSoundOff = 120;
constexpr uint8_t kAllNotesOff = 123;

}  // namespace

void PeriodRenderer::render(const MidiEventSource& events, float* left, float* right,
                            uint32_t frames, double sampleRate) {
    // The instrument leaves a channel alone while it has nothing to play.
    std::fill(left, left + frames, 0.0F);
    std::fill(right, right + frames, 0.0F);
    uint32_t position = 0;
    const uint32_t count = events.count();
    for (uint32_t i = 0; i < count; ++i) {
        MidiEventView event{};
        if (!events.get(i, event)) {
            continue;
        }
        const uint32_t at = std::clamp(event.frame, position, frames);
        if (at > position) {
            renderFrames(left, right, position, at, sampleRate);
            position = at;
        }
        deliver(event);
    }
    if (position < frames) {
        renderFrames(left, right, position, frames, sampleRate);
    }
}

void PeriodRenderer::renderFrames(float* left, float* right, uint32_t first, uint32_t end,
                                  double sampleRate) {
    float* outputs[2] = {left + first, right + first};
    instrument.process(nullptr, outputs, static_cast<int32_t>(end - first), sampleRate);
}

void PeriodRenderer::deliver(const MidiEventView& event) {
    if (event.bytes == nullptr || event.size < 3 || event.bytes[1] > 0x7F ||
        event.bytes[2] > 0x7F) {
        return;
    }
    const uint8_t kind = event.bytes[0] & 0xF0;
    if (channel && (event.bytes[0] & 0x0F) != *channel) {
        return;
    }
    if (kind == kNoteOn || kind == kNoteOff) {
        instrument.handleMidi(event.bytes[0], event.bytes[1], event.bytes[2]);
    } else if (kind == kControlChange) {
        const uint8_t controller = event.bytes[1];
        if (controller == kSustain || controller == kAllSoundOff || controller == kAllNotesOff) {
            instrument.handleMidi(event.bytes[0], controller, event.bytes[2]);
        } else if (const std::optional<int32_t> parameter = controllers.parameterOf(controller)) {
            instrument.setParameter(*parameter, controllerValue(*parameter, event.bytes[2]));
        }
    }
}
