// What MIDI says about the expression of each channel, apart from its notes:
// the pitch wheel and its range (registered parameter 0), the MPE zones that
// the MPE configuration message (registered parameter 6 on a zone's manager
// channel) sets up, channel pressure and controller 74. It keeps the state
// only; the instrument decides what each value does to which voice. Written
// and read on the thread that delivers events (the audio thread): bounded
// work per message, nothing allocated.
#pragma once

#include <array>
#include <cstdint>

class MidiExpression {
public:
    static constexpr int32_t kChannels = 16;
    static constexpr int32_t kBendCentre = 8192;
    // The ranges a channel starts with: the MPE specification's for a zone's
    // members and its manager; others take the default range.
    static constexpr float kMemberBendRange = 48.0F;
    static constexpr float kManagerBendRange = 2.0F;

    // A zone of member channels around its manager: the lower zone's manager
    // is channel 0 and its members follow it, the upper's is channel 15 and
    // its members precede it. No members: no zone.
    struct Zone {
        int32_t manager;
        int32_t members = 0;
        [[nodiscard]] bool holds(int32_t channel) const;
    };

    MidiExpression();

    // Takes a pitch bend, channel pressure or controller message it keeps
    // state for (bend, pressure, 74, and 101, 100, 6, 38, which make
    // registered parameters); answers whether it took it. Other messages
    // change nothing.
    bool take(uint8_t status, uint8_t data1, uint8_t data2);

    // The range of channels outside any zone, in semitones (0 to 48); a
    // registered parameter 0 on a channel replaces it there.
    void setDefaultBendRange(float semitones);
    // MPE for hosts that cannot send the configuration message: on, a lower
    // zone of every other channel; off, no zone.
    void setMpe(bool on);

    // The bend of a channel in semitones, its own range applied; for a member
    // of a zone the manager's bend is added, which moves the whole zone.
    [[nodiscard]] double bendSemitones(int32_t channel) const;
    // Channel pressure 0 to 1 (1 until a pressure message arrives).
    [[nodiscard]] float pressure(int32_t channel) const;
    // Controller 74 as 0 to 127 (64, "as set", until one arrives).
    [[nodiscard]] int32_t brightness(int32_t channel) const;
    [[nodiscard]] float bendRange(int32_t channel) const;
    [[nodiscard]] const Zone& lowerZone() const { return lower; }
    [[nodiscard]] const Zone& upperZone() const { return upper; }
    // Whether the channel is a member of a zone: its notes and expressions
    // are its own.
    [[nodiscard]] bool isMember(int32_t channel) const;
    // Back to the start: wheels at centre, no pressure, ranges at their
    // defaults. Zones stay as configured.
    void resetControllers();

private:
    struct Channel {
        int32_t bend = kBendCentre;
        float range = 2.0F;
        float pressure = 1.0F;
        int32_t brightness = 64;
        // The registered parameter that data entry addresses; 127/127 is none.
        int32_t parameterMsb = 127;
        int32_t parameterLsb = 127;
        bool rangeSet = false;
    };

    void takeController(int32_t channel, int32_t controller, int32_t value);
    void takeDataEntry(int32_t channel, bool coarse, int32_t value);
    void configureZone(int32_t manager, int32_t members);
    void applyZoneRanges();
    [[nodiscard]] static bool isChannel(int32_t channel) {
        return channel >= 0 && channel < kChannels;
    }

    std::array<Channel, kChannels> channels{};
    Zone lower{0};
    Zone upper{kChannels - 1};
    float defaultRange = 2.0F;
};
