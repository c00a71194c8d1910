// Parameter changes: every change, from the host, the editor, MIDI or the peak
// guard, goes through setParameter and takes effect in applyParameter. Runs on
// whichever thread made the change.
#include <cmath>
#include <limits>

#include "aeff_editor.h"
#include "vst_template.h"

namespace {

// Changes smaller than this are taken as the same value.
constexpr float kMinimumChange = 0.00001F;

// Levels that no mix can overflow: 25 partials of at most level / 250 times
// the swing of an oscillator whose coefficient is the float just below 2
// (0.9 / sqrt(2^-23), about 2607) times the gain of the largest Volume
// (log2 of the largest float, 128), with a margin of 16 for rounding.
constexpr double kLargestSwing = 2607.0;
constexpr double kLargestGain = 128.0;
constexpr double kMaxHarmonicPercent =
    std::numeric_limits<float>::max() * 250.0 / (25.0 * kLargestSwing * kLargestGain) / 16.0;

// The top chord voice sounds an octave above Note; it must stay a finite frequency.
constexpr double kMaxNoteHz = std::numeric_limits<float>::max() / 2.0;

bool isHarmonic(int32_t index) { return index >= kParamHarm1 && index <= kParamHarm5; }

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
    if (index == kParamVolume) {
        return plain + 1.0F > 0.0F;
    }
    if (isHarmonic(index)) {
        return std::fabs(static_cast<double>(plain)) <= kMaxHarmonicPercent;
    }
    return index != kParamNote || std::fabs(static_cast<double>(plain)) <= kMaxNoteHz;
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
