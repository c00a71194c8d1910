#include "workloads.h"

#include "midi_event_list.h"
#include "param_ids.h"

namespace {

constexpr float kSampleRate = 44100.0F;

void raiseAllHarmonics(LumivoxVst2& effect) {
    for (int32_t index = kParamHarm1; index <= kParamHarm5; ++index) {
        effect.setParameter(index, 1.0F);
    }
}

void holdFiveNotes(LumivoxVst2& effect) {
    MidiEventList notes;
    for (const uint8_t note : kMidiNotes) {
        notes.add({0x90, note, kVelocity});
    }
    effect.processEvents(notes.events());
    // The events belong to the next block: one of no frames takes them, so
    // that the references copy an engine that holds the notes.
    float* outputs[] = {nullptr, nullptr};
    effect.processReplacing(nullptr, outputs, 0);
}

}  // namespace

const char* workloadName(Workload workload) {
    switch (workload) {
    case Workload::kDur12Full:
        return "DUR12";
    case Workload::kTonOne:
        return "TON";
    case Workload::kMidiFive:
        return "MIDI5";
    case Workload::kDefaults:
        return "DEFAULTS";
    }
    // Reached only by a value outside the enumeration; without a default case, compilers can warn
    // about a workload left out above.
    return "?";
}

float midiSwitchOf(Workload workload) { return workload == Workload::kMidiFive ? 1.0F : 0.0F; }

std::unique_ptr<LumivoxVst2> makeEffect(Workload workload) {
    auto effect = std::make_unique<LumivoxVst2>(nullptr);
    effect->setSampleRate(kSampleRate);
    // The original design's render, which the literal reference follows:
    // edges at once and the peak guard.
    effect->setParameter(kParamSmooth, 0.0F);
    effect->setParameter(kParamHeadroom, 0.0F);
    switch (workload) {
    case Workload::kDur12Full:
        effect->setParameter(kParamChords, static_cast<float>(kChordDur12));
        raiseAllHarmonics(*effect);
        effect->setParameter(kParamPeaking, 1.0F);
        break;
    case Workload::kTonOne:
        effect->setParameter(kParamChords, static_cast<float>(kChordTon));
        effect->setParameter(kParamHarm1, 1.0F);
        break;
    case Workload::kMidiFive:
        effect->setParameter(kParamMidi, 1.0F);
        raiseAllHarmonics(*effect);
        effect->setParameter(kParamPeaking, 1.0F);
        holdFiveNotes(*effect);
        break;
    case Workload::kDefaults:
        break;
    }
    return effect;
}
