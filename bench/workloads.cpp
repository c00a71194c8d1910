#include "workloads.h"

#include "param_ids.h"

namespace {

constexpr float kSampleRate = 44100.0F;
constexpr int kMidiNotes[] = {60, 64, 67, 70, 72};
constexpr char kVelocity = 100;

void raiseAllHarmonics(CVSTTemplate& effect) {
    for (int32_t index = kParamHarm1; index <= kParamHarm5; ++index) {
        effect.setParameter(index, 1.0F);
    }
}

void holdFiveNotes(CVSTTemplate& effect) {
    VstMidiEvent notes[std::size(kMidiNotes)]{};
    struct {
        int32_t numEvents;
        intptr_t reserved;
        VstEvent* events[std::size(kMidiNotes)];
    } list{static_cast<int32_t>(std::size(kMidiNotes)), 0, {}};
    for (size_t i = 0; i < std::size(kMidiNotes); ++i) {
        notes[i].type = kVstMidiType;
        notes[i].byteSize = sizeof(VstMidiEvent);
        notes[i].midiData[0] = static_cast<char>(0x90);
        notes[i].midiData[1] = static_cast<char>(kMidiNotes[i]);
        notes[i].midiData[2] = kVelocity;
        list.events[i] = reinterpret_cast<VstEvent*>(&notes[i]);
    }
    effect.processEvents(reinterpret_cast<VstEvents*>(&list));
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
    return "?";
}

float midiSwitchOf(Workload workload) { return workload == Workload::kMidiFive ? 1.0F : 0.0F; }

std::unique_ptr<CVSTTemplate> makeEffect(Workload workload) {
    auto effect = std::make_unique<CVSTTemplate>(nullptr);
    effect->setSampleRate(kSampleRate);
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
