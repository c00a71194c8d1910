// The chord model: the interval lists of the chord types and the tuning of
// voices 1 to 4 from voice 0, and the settings that need more than a store.
// Called on whichever thread changes a parameter.
#include "chord_engine.h"

#include <cmath>

namespace {

constexpr int32_t kEndOfList = -1;

// Interval lists by chord type; types without a list sound the root alone.
constexpr std::array<std::array<int32_t, kNumVoices>, 5> kChordIntervals{{
    {4, 7, kEndOfList},
    {3, 7, kEndOfList},
    {kEndOfList},
    {4, 7, 10, kEndOfList},
    {4, 7, 10, 12, kEndOfList},
}};

// The ratios of just intonation by chord type, numerator and denominator of
// voice 1 up over the root: DUR 4:5:6, MOL 10:12:15, DUR7 4:5:6:7 with the
// harmonic seventh, DUR12 that with the octave.
struct Ratio {
    uint32_t numerator;
    uint32_t denominator;
};
constexpr std::array<std::array<Ratio, kNumVoices - 1>, 5> kJustRatios{{
    {{{5, 4}, {3, 2}}},
    {{{6, 5}, {3, 2}}},
    {{}},
    {{{5, 4}, {3, 2}, {7, 4}}},
    {{{5, 4}, {3, 2}, {7, 4}, {2, 1}}},
}};

uint32_t packRatio(int32_t voice, VoiceRatio ratio) {
    if (ratio.numerator == 0 || ratio.numerator > VoiceRatio::kMaxNumerator ||
        ratio.denominator == 0 || ratio.denominator > VoiceRatio::kMaxDenominator ||
        ratio.reference < 0 || ratio.reference >= kNumVoices || ratio.reference == voice) {
        return 0;
    }
    return (static_cast<uint32_t>(ratio.reference) << 29) | (ratio.denominator << 24) |
           ratio.numerator;
}

// The single-precision value nearest the twelfth root of two.
constexpr float kSemitoneRatio = 1.0594631F;

}  // namespace

ChordEngine::ChordEngine() {
    for (int32_t i = 0; i < kNumVoices; ++i) {
        intervals[i] = kChordIntervals[kChordDur][i];
    }
}

void ChordEngine::setVolume(float level) {
    const auto numerator = static_cast<float>(std::log10(static_cast<double>(level)));
    const auto denominator = static_cast<float>(std::log10(2.0));
    currentGain =
        static_cast<float>(static_cast<double>(numerator) / static_cast<double>(denominator));
}

void ChordEngine::setSmoothTime(float milliseconds) {
    smoothMillis = std::isfinite(milliseconds) && milliseconds > 0.0F ? milliseconds : 0.0F;
}

float ChordEngine::smoothTime() const { return smoothMillis.load(); }

void ChordEngine::setCeiling(float level) {
    ceilingLevel = std::isfinite(level) && level > 0.0F ? level : 0.0F;
}

float ChordEngine::ceiling() const { return ceilingLevel.load(); }

int32_t ChordEngine::lastVoiceIndex() const { return lastVoiceFor(currentChordType.load()); }

int32_t lastVoiceFor(int32_t chordType) {
    switch (chordType) {
    case kChordDur:
    case kChordMol:
        return 2;
    case kChordDur7:
        return 3;
    case kChordDur12:
    case kChordMidiVoices:
        return 4;
    default:
        return 0;
    }
}

void ChordEngine::updateIntervals() {
    const int32_t type = currentChordType;
    if (type < kChordDur || type > kChordDur12) {
        intervals[0] = kEndOfList;
        return;
    }
    // Elements behind the end of the list keep what they held.
    for (int32_t i = 0; i < kNumVoices; ++i) {
        intervals[i] = kChordIntervals[type][i];
        if (kChordIntervals[type][i] == kEndOfList) {
            break;
        }
    }
}

void ChordEngine::setJustChords(bool just) { justChordModel = just; }

bool ChordEngine::justChords() const { return justChordModel.load(); }

void ChordEngine::setVoiceRatio(int32_t voice, VoiceRatio ratio) {
    if (isVoice(voice)) {
        ratios[voice] = packRatio(voice, ratio);
    }
}

VoiceRatio ChordEngine::voiceRatio(int32_t voice) const {
    const uint32_t bits = isVoice(voice) ? ratios[voice].load() : 0U;
    if (bits == 0) {
        return {};
    }
    return {static_cast<int32_t>(packedRatioReference(bits)), packedRatioNumerator(bits),
            packedRatioDenominator(bits)};
}

void ChordEngine::setVoiceGlides(int32_t voice, bool glides) {
    if (!isVoice(voice)) {
        return;
    }
    const uint32_t bit = 1U << static_cast<uint32_t>(voice);
    const uint32_t others = glidingVoices.load() & ~bit;
    glidingVoices = glides ? others | bit : others;
}

void ChordEngine::updateChordFrequencies() {
    const int32_t type = currentChordType;
    if (type != kChordMidiVoices) {
        updateChordRatios(type);
    }
    if (justChordModel && type >= kChordDur && type <= kChordDur12) {
        return;
    }
    const double root = voices[0].frequency;
    for (int32_t i = 1; i <= lastVoiceIndex() && i < kNumVoices; ++i) {
        const int32_t semitones = intervals[i - 1];
        if (semitones == kEndOfList) {
            break;
        }
        const auto ratio =
            static_cast<float>(std::pow(static_cast<double>(kSemitoneRatio),
                                        static_cast<double>(static_cast<float>(semitones))));
        voices[i].frequency = static_cast<float>(static_cast<double>(ratio) * root);
    }
}

void ChordEngine::updateChordRatios(int32_t type) {
    const bool just = justChordModel && type >= kChordDur && type <= kChordDur12;
    const double root = voices[0].frequency;
    for (int32_t v = 1; v < kNumVoices; ++v) {
        const Ratio ratio = just ? kJustRatios[type][v - 1] : Ratio{0, 1};
        if (ratio.numerator == 0) {
            // A voice the chord drops keeps the pitch it had, as its own.
            ratios[v] = 0;
            continue;
        }
        ratios[v] = packRatio(v, {0, ratio.numerator, ratio.denominator});
        // What a voice tuned by its ratio sounds at, for whoever asks.
        voices[v].frequency = static_cast<float>(root * ratio.numerator / ratio.denominator);
    }
}

int32_t selectedVoice(float selection) {
    const double voice = std::trunc(static_cast<double>(selection) - 1.0);
    return voice >= 0.0 && voice < kNumVoices ? static_cast<int32_t>(voice) : -1;
}

void ChordEngine::setHarmonic(int32_t harmonic, float percent, float selection) {
    if (!isHarmonic(harmonic)) {
        return;
    }
    if (selection == 0.0F) {
        for (auto& voice : voices) {
            voice.harmonics[harmonic] = percent;
        }
    } else if (const int32_t v = selectedVoice(selection); v >= 0) {
        voices[v].harmonics[harmonic] = percent;
    }
}
