// The chord engine: five voices of five harmonic partials each, made by
// recursive sine oscillators, and the chord model that tunes voices 1 to 4
// from voice 0. Knows no host and no window. Settings are written from any
// thread; render runs on the audio thread and reads them once per call.
#pragma once

#include <array>
#include <cstdint>

#include "chord_voice.h"
#include "relaxed.h"
#include "render_state.h"

constexpr int kNumVoices = 5;

enum ChordType : int32_t {
    kChordDur = 0,
    kChordMol = 1,
    kChordTon = 2,
    kChordDur7 = 3,
    kChordDur12 = 4,
    kChordMidiVoices = 5,
};

class CChordEngine {
public:
    CChordEngine();

    void setVoiceFrequency(int32_t voiceIndex, float hz);
    // gain = log2(level); level must be above 0.
    void setVolume(float level);
    int32_t lastVoiceIndex() const;

    // Writes `frames` samples of one output channel. MIDI mode, in which every
    // voice plays voice 0's levels weighted by its velocity, holds for the call
    // when midiSwitch is exactly 1.
    void render(int32_t frames, float* out, double sampleRate, int32_t channel, float midiSwitch);

    // Chord model.
    void updateIntervals();
    void updateChordFrequencies();
    void setHarmonic(int32_t harmonicParam, float percent, float selection);

    // Semitones above voice 0 for voices 1, 2, ...; -1 ends the list. Written and
    // read by parameter changes, which may come on more than one host thread.
    std::array<Relaxed<int32_t>, kNumVoices> intervals{};
    Relaxed<float> gain{0.0F};
    Relaxed<int32_t> chordType{kChordDur};
    std::array<CChordVoice, kNumVoices> voices{};
    std::array<Relaxed<float>, kNumVoices> velocities{};
    Relaxed<bool> peaked{false};

private:
    // Whether a setting now differs from `previous`.
    bool settingsDiffer(double sampleRate, bool midiMode, const SettingsSnapshot& previous) const;
    // Fills `settings`, every field.
    void readSettings(double sampleRate, bool midiMode, SettingsSnapshot& settings) const;
    void buildLayout(const SettingsSnapshot& settings);
    // Brings a channel's oscillators to the current layout's coefficients.
    void fitChannel(int32_t channel);
    const VoiceCoefficients& coefficientsFor(int32_t voice, float frequency, double sampleRate);
    // Copies a channel's states into the block; returns whether the two
    // channels' states are the same.
    bool gatherStates(int32_t channel);
    void scatterStates(int32_t channel);
    bool takeChannelZeroRun(int32_t frames, float* out);
    void keepChannelZeroRun(int32_t frames, const float* out, bool channelsEqual,
                            bool reachedFullScale);

    // Audio thread only.
    RenderState renderState;
};

// Index of the voice that `selection` names (1 to 5 name voices 0 to 4), or -1
// when it names none. A selection of exactly 0 means all voices and is the
// caller's case.
int32_t selectedVoice(float selection);

// Index of the last voice that a chord type plays.
int32_t lastVoiceFor(int32_t chordType);
