// One audio period of the standalone program: the period is cut at the frame
// of every incoming MIDI event, the events of a frame reach the instrument
// before the frames from there on are rendered, as the render tool delivers
// them to the plug-in. Notes and the instrument's own controllers (Sustain,
// All Sound Off, All Notes Off) go to the instrument; mapped controllers set
// their parameter.
// Audio thread only; nothing allocates, locks or waits.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "controller_map.h"

class Instrument;

struct MidiEventView {
    uint32_t frame;  // from the start of the period
    const uint8_t* bytes;
    size_t size;
};

// The period's events in the order they arrived, frames not decreasing.
class MidiEventSource {
public:
    MidiEventSource() = default;
    virtual ~MidiEventSource() = default;
    MidiEventSource(const MidiEventSource&) = delete;
    MidiEventSource& operator=(const MidiEventSource&) = delete;

    [[nodiscard]] virtual uint32_t count() const = 0;
    // False for an event that cannot be read: it is skipped.
    virtual bool get(uint32_t index, MidiEventView& event) const = 0;
};

class PeriodRenderer {
public:
    // channel: 0 to 15 as in the status byte; the other channels' messages
    // are dropped before anything else looks at them. None: every channel.
    PeriodRenderer(Instrument& instrument, const ControllerMap& controllers,
                   std::optional<uint8_t> channel = std::nullopt)
        : instrument(instrument), controllers(controllers), channel(channel) {}

    // Writes frames samples to left and right, cut as every front end cuts its
    // blocks: an event past the period takes effect at its last frame, one
    // before an earlier one at the first frame not yet rendered.
    void render(const MidiEventSource& events, float* left, float* right, uint32_t frames,
                double sampleRate);

private:
    void deliver(const MidiEventView& event);

    Instrument& instrument;
    const ControllerMap& controllers;
    std::optional<uint8_t> channel;
};
