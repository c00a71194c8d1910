// Parameter changes: every change, from the host, the editor, MIDI or the peak
// guard, goes through setParameter and takes effect in applyParameter. Runs on
// whichever thread made the change.
#include <cmath>

#include "aeff_editor.h"
#include "vst_template.h"

namespace {

// Changes smaller than this are taken as the same value.
constexpr float kMinimumChange = 0.00001F;

}  // namespace

bool CVSTTemplate::acceptsValue(int32_t index, float x) const {
    if (!std::isfinite(x)) {
        return false;
    }
    const float plain = plainFromNormalized(params.row(index), x);
    if (!std::isfinite(plain)) {
        return false;
    }
    // The gain is log2(Volume + 1): a level that is not above 0 has none.
    return index != kParamVolume || plain + 1.0F > 0.0F;
}

void CVSTTemplate::setParameter(int32_t index, float x) {
    if (!isParamIndex(index) || paramReadOnly(index) != 0) {
        return;
    }
    if (std::fabs(paramCache[index] - x) < kMinimumChange || !acceptsValue(index, x)) {
        return;
    }
    storeNormalized(index, x);
    applyParameter(index, x);
    paramCache[index] = x;
    if (editor != nullptr) {
        editor->setParameter(index, x);
    }
}

void CVSTTemplate::applyParameter(int32_t index, float x) {
    switch (index) {
    case kParamNote:
        engine.voices[0].frequency = paramValue(kParamNote);
        engine.updateChordFrequencies();
        break;
    case kParamHarm1:
    case kParamHarm2:
    case kParamHarm3:
    case kParamHarm4:
    case kParamHarm5:
        engine.setHarmonic(index, paramValue(index), paramValue(kParamSelect));
        break;
    case kParamVolume:
        engine.setVolume(paramValue(kParamVolume) + 1.0F);
        break;
    case kParamMidi:
        if (x == 1.0F) {
            engine.chordType = kChordMidiVoices;
            notesSeen = false;
            setParameterAutomated(kParamSelect, 0.0F);
        } else {
            applyParameter(kParamChords, paramValue(kParamChords));
        }
        break;
    case kParamChords:
        if (paramValue(kParamMidi) != 0.0F) {
            break;
        }
        for (int32_t type = kChordDur; type <= kChordDur12; ++type) {
            if (x == static_cast<float>(type)) {
                engine.chordType = type;
            }
        }
        engine.voices[0].frequency = paramValue(kParamNote);
        engine.updateIntervals();
        engine.updateChordFrequencies();
        break;
    case kParamSelect:
        selectVoice(x);
        break;
    default:  // Bypass and Peaking are read where they act
        break;
    }
}

void CVSTTemplate::selectVoice(float x) {
    int32_t source = 0;
    if (x == 0.0F) {
        // "All the same": every voice takes voice 0's levels.
        for (int32_t h = 0; h < kNumHarmonics; ++h) {
            const float level = engine.voices[0].harmonics[h];
            for (auto& voice : engine.voices) {
                voice.harmonics[h] = level;
            }
        }
    } else {
        source = selectedVoice(x);
        if (source < 0) {
            return;  // names no voice
        }
    }
    // Show the chosen voice's levels on the five harmonic parameters.
    for (int32_t h = 0; h < kNumHarmonics; ++h) {
        const int32_t param = kParamHarm1 + h;
        setParameterAutomated(param, normalizeValue(param, engine.voices[source].harmonics[h]));
    }
}
