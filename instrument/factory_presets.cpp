// The registrations behind the shipped presets, each made a whole state as
// the instrument saves one. Built once on first use, any thread.
#include "factory_presets.h"

#include <array>
#include <cstring>

#include "instrument.h"
#include "param_table.h"

namespace {

using Levels = std::array<float, kNumHarmonics>;

struct Registration {
    const char* slug;
    const char* label;
    int32_t chordType;  // kChordMidiVoices: the MIDI switch on
    float volume;       // level, 0.001 to 1
    float smoothMs;     // Smooth: where chord changes or notes should glide in
    // Voice 0 to 4; with one voice given, every voice sounds it.
    std::array<Levels, kNumVoices> voices;
    bool perVoice;
};

// One preset a row, its levels aligned in columns, which the formatter would
// fold into lines.
// clang-format off
constexpr std::array<Registration, 6> kRegistrations{{
    {"warm-organ",     "Warm Organ",     kChordDur,  0.25F, 5.0F,
     {{{100, 50, 25, 12, 6}}}, false},
    {"hollow-minor",   "Hollow Minor",   kChordMol,  0.3F,  0.0F,
     {{{100, 0, 35, 0, 15}}}, false},
    {"bright-seventh", "Bright Seventh", kChordDur7, 0.12F, 0.0F,
     {{{80, 60, 45, 30, 20}}}, false},
    {"open-fifths",    "Open Fifths",    kChordTon,  0.3F,  20.0F,
     {{{100, 20, 8, 3, 1}}}, false},
    // Bells keep their instant strike.
    {"bell-cluster",   "Bell Cluster",   kChordDur12, 0.05F, 0.0F,
     {{{100, 10, 40, 5, 25}, {60, 40, 10, 30, 5}, {90, 5, 5, 50, 10},
       {40, 70, 20, 10, 30}, {70, 15, 60, 5, 5}}}, true},
    {"soft-keys",      "Soft Keys",      kChordMidiVoices, 0.2F, 8.0F,
     {{{100, 30, 10, 5, 2}}}, false},
}};
// clang-format on

void setPlain(InstrumentState& state, int32_t index, float plain) {
    state.plain[index] = plain;
    state.normalized[index] = normalizedFromPlain(kParamDefaults[index], plain);
}

InstrumentState stateOf(const Registration& registration) {
    InstrumentState state = Instrument::defaultState();
    const bool midi = registration.chordType == kChordMidiVoices;
    state.chordType = registration.chordType;
    setPlain(state, kParamMidi, midi ? 1.0F : 0.0F);
    setPlain(state, kParamChords, midi ? 0.0F : static_cast<float>(registration.chordType));
    setPlain(state, kParamVolume, registration.volume);
    setPlain(state, kParamSmooth, registration.smoothMs);
    // A registration of different voices shows the first; one of equal voices "All the same".
    setPlain(state, kParamSelect, registration.perVoice ? 1.0F : 0.0F);
    for (int32_t v = 0; v < kNumVoices; ++v) {
        state.levels[v] = registration.perVoice ? registration.voices[v] : registration.voices[0];
    }
    for (int32_t h = 0; h < kNumHarmonics; ++h) {
        setPlain(state, kParamHarm1 + h, state.levels[0][h]);
    }
    std::strncpy(state.programName.data(), registration.label, identity::kMaxProgramNameLen);
    return state;
}

std::array<FactoryPreset, kRegistrations.size()> buildPresets() {
    std::array<FactoryPreset, kRegistrations.size()> presets{};
    for (size_t i = 0; i < kRegistrations.size(); ++i) {
        presets[i] = {kRegistrations[i].slug, kRegistrations[i].label, stateOf(kRegistrations[i])};
    }
    return presets;
}

}  // namespace

std::span<const FactoryPreset> factoryPresets() {
    static const std::array<FactoryPreset, kRegistrations.size()> presets = buildPresets();
    return presets;
}
