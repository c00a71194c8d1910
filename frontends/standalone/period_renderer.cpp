// The period cut at event frames, and the MIDI messages the standalone takes.
// Audio thread only.
#include "period_renderer.h"

#include "block_cutter.h"
#include "instrument.h"
#include "midi_messages.h"

void PeriodRenderer::render(const MidiEventSource& events, float* left, float* right,
                            uint32_t frames, double sampleRate) {
    // JACK's buffers hold the last period's samples: what the instrument
    // leaves alone is cleared.
    float* outputs[2] = {left, right};
    BlockCutter block(instrument, nullptr, outputs, static_cast<int32_t>(frames), sampleRate,
                      BlockCutter::Untouched::kClear);
    const uint32_t count = events.count();
    for (uint32_t i = 0; i < count; ++i) {
        MidiEventView event{};
        if (!events.get(i, event)) {
            continue;
        }
        // Rendering up to the event before delivering it makes it take effect at its own frame:
        // events at 10, 10 and 40 in a 64-frame period are delivered after frames 0 to 9, with
        // nothing rendered between the two at 10, and after frames 10 to 39.
        block.renderUntil(event.frame);
        deliver(event);
    }
    block.finish();
}

void PeriodRenderer::deliver(const MidiEventView& event) {
    // Only messages with two data bytes pass, so Program Change and Channel Pressure end here, as
    // does a data byte with its top bit set.
    if (event.bytes == nullptr || event.size < 3 || event.bytes[1] > 0x7F ||
        event.bytes[2] > 0x7F) {
        return;
    }
    const uint8_t kind = event.bytes[0] & 0xF0;
    if (channel && (event.bytes[0] & 0x0F) != *channel) {
        return;
    }
    if (kind == midi::kNoteOn || kind == midi::kNoteOff) {
        instrument.handleMidi(event.bytes[0], event.bytes[1], event.bytes[2]);
    } else if (kind == midi::kControlChange) {
        const uint8_t controller = event.bytes[1];
        // Tested before the map, so a mapping of one of these three numbers cannot take it away
        // from the instrument.
        if (controller == midi::kSustain || controller == midi::kAllSoundOff ||
            controller == midi::kAllNotesOff) {
            instrument.handleMidi(event.bytes[0], controller, event.bytes[2]);
        } else if (const std::optional<int32_t> parameter = controllers.parameterOf(controller)) {
            instrument.setParameter(*parameter, controllerValue(*parameter, event.bytes[2]));
        }
    }
}
