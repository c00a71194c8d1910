// The render call: runs on the audio thread and allocates nothing. It takes one
// snapshot of the settings, turns it into a block of sounding partials (kept
// while the settings stay as they are) and hands that to the fastest kernel
// the processor runs. Every kernel keeps the rounding of every step (floats
// stored, double arithmetic between two stores) because the output is
// defined to the bit.
#include <bit>
#include <cmath>
#include <cstring>
#include <numbers>

#include "chord_engine.h"
#include "kernel/kernel_select.h"

namespace {

using lumivox::kernel::KernelBlock;
using lumivox::kernel::kPaddedPartials;

constexpr double kLevelScale = 250.0;

// The recursion holds c^2 + s^2 - eps*c*s constant, so after a retune the same
// state stands for another amplitude; over many retunes that change compounds
// until the oscillator overflows. Rescaling the state to the constant it had
// keeps the amplitude; an unchanged coefficient leaves the state untouched.
void keepAmplitude(float& c, float& s, double oldEpsilon, double newEpsilon) {
    if (oldEpsilon == newEpsilon) {
        return;
    }
    const double cw = c;
    const double sw = s;
    const double before = cw * cw + sw * sw - oldEpsilon * cw * sw;
    const double after = cw * cw + sw * sw - newEpsilon * cw * sw;
    if (before > 0.0 && after > 0.0 && before != after && std::isfinite(before / after)) {
        const double scale = std::sqrt(before / after);
        c = static_cast<float>(cw * scale);
        s = static_cast<float>(sw * scale);
    }
}

// An entry's level and velocity, with the copies spread across the widest
// vector kept in step.
void setWeights(KernelBlock& block, int32_t i, double level, double velocity) {
    block.level[i] = level;
    block.velocity[i] = velocity;
    for (int lane = 0; lane < lumivox::kernel::kMaxLanes; ++lane) {
        block.levelLanes[i][lane] = level;
        block.velocityLanes[i][lane] = velocity;
    }
}

}  // namespace

template <typename Snapshot, typename Visit>
void CChordEngine::forEachSetting(double sampleRate, bool midiMode, Snapshot& snapshot,
                                  Visit&& visit) const {
    visit(std::bit_cast<uint64_t>(sampleRate), snapshot.sampleRateBits);
    visit(currentChordType.load(), snapshot.chordType);
    visit(std::bit_cast<uint32_t>(currentGain.load()), snapshot.gainBits);
    visit(midiMode, snapshot.midiMode);
    for (int32_t v = 0; v < kNumVoices; ++v) {
        const CChordVoice& voice = voices[v];
        visit(std::bit_cast<uint32_t>(voice.frequency.load()), snapshot.frequencyBits[v]);
        visit(std::bit_cast<uint32_t>(velocities[v].load()), snapshot.velocityBits[v]);
        for (int h = 0; h < kNumHarmonics; ++h) {
            visit(std::bit_cast<uint32_t>(voice.harmonics[h].load()), snapshot.percentBits[v][h]);
        }
    }
}

bool CChordEngine::settingsDiffer(double sampleRate, bool midiMode,
                                  const SettingsSnapshot& previous) const {
    // Compared as they are read, without branches and without keeping them:
    // nearly always every setting is what the layout was made from.
    uint64_t differ = 0;
    forEachSetting(sampleRate, midiMode, previous,
                   [&differ](auto bits, auto old) { differ |= static_cast<uint64_t>(bits ^ old); });
    return differ != 0;
}

void CChordEngine::readSettings(double sampleRate, bool midiMode,
                                SettingsSnapshot& settings) const {
    forEachSetting(sampleRate, midiMode, settings, [](auto bits, auto& field) { field = bits; });
}

const VoiceCoefficients& CChordEngine::coefficientsFor(int32_t voice, float frequency,
                                                       double sampleRate) {
    VoiceCoefficients& cached = renderState.coefficients[voice];
    const auto frequencyBits = std::bit_cast<uint32_t>(frequency);
    const auto sampleRateBits = std::bit_cast<uint64_t>(sampleRate);
    if (cached.valid && cached.frequencyBits == frequencyBits &&
        cached.sampleRateBits == sampleRateBits) {
        return cached;
    }
    const auto omega =
        static_cast<float>(2.0 * std::numbers::pi * static_cast<double>(frequency) / sampleRate);
    for (int k = 1; k <= kNumHarmonics; ++k) {
        const double step = k * static_cast<double>(omega);
        // At or above half the sample rate a partial would alias, and its
        // recursion would no longer stay bounded: it is left silent. So is one
        // just below, whose coefficient rounds to 2, where the recursion grows.
        const auto epsilon = static_cast<float>(2.0 * std::sin(step / 2.0));
        const bool sounds = std::fabs(step) < std::numbers::pi && std::fabs(epsilon) < 2.0F;
        cached.sounds[k - 1] = sounds;
        cached.epsilon[k - 1] = sounds ? static_cast<double>(epsilon) : 0.0;
    }
    cached.frequencyBits = frequencyBits;
    cached.sampleRateBits = sampleRateBits;
    cached.valid = true;
    return cached;
}

void CChordEngine::buildLayout(const SettingsSnapshot& settings) {
    KernelBlock& block = renderState.block;
    const auto sampleRate = std::bit_cast<double>(settings.sampleRateBits);
    block.midiMode = settings.midiMode;
    block.gain = std::bit_cast<float>(settings.gainBits);
    const int32_t lastVoice = lastVoiceFor(settings.chordType);
    int32_t count = 0;
    for (int32_t v = 0; v <= lastVoice; ++v) {
        const VoiceCoefficients& coefficients =
            coefficientsFor(v, std::bit_cast<float>(settings.frequencyBits[v]), sampleRate);
        // In MIDI mode every voice plays voice 0's levels.
        const uint32_t* percent = settings.percentBits[settings.midiMode ? 0 : v];
        for (int h = 0; h < kNumHarmonics; ++h) {
            if (!coefficients.sounds[h]) {
                continue;
            }
            block.epsilon[count] = coefficients.epsilon[h];
            const auto level = static_cast<double>(std::bit_cast<float>(percent[h]));
            setWeights(block, count, level / kLevelScale,
                       std::bit_cast<float>(settings.velocityBits[v]));
            renderState.slot[count] = static_cast<uint8_t>(v * kNumHarmonics + h);
            OscillatorStates& oscillators = voices[v].oscillators;
            renderState.cosHome[count] = &oscillators.cosState[h];
            renderState.sinHome[count] = &oscillators.sinState[h];
            ++count;
        }
    }
    block.count = count;
    block.splitTerms = lumivox::kernel::SplitTerms::kUnknown;
    for (int32_t i = count; i < kPaddedPartials; ++i) {
        block.epsilon[i] = 0.0;
        setWeights(block, i, 0.0, 0.0);
        block.cosState[i] = 0.0F;
        block.sinState[i] = 0.0F;
    }
    renderState.layoutSettings = settings;
    ++renderState.layout;
}

void CChordEngine::fitChannel(int32_t channel) {
    const KernelBlock& block = renderState.block;
    for (int32_t i = 0; i < block.count; ++i) {
        const int slot = renderState.slot[i];
        OscillatorStates& oscillators = voices[slot / kNumHarmonics].oscillators;
        const int h = slot % kNumHarmonics;
        float& lastEpsilon = oscillators.lastEpsilon[h][channel];
        keepAmplitude(oscillators.cosState[h][channel], oscillators.sinState[h][channel],
                      lastEpsilon, block.epsilon[i]);
        lastEpsilon = static_cast<float>(block.epsilon[i]);
    }
    renderState.channelLayout[channel] = renderState.layout;
}

bool CChordEngine::gatherStates(int32_t channel) {
    KernelBlock& block = renderState.block;
    uint32_t differ = 0;
    for (int32_t i = 0; i < block.count; ++i) {
        const float(&cosine)[kNumChannels] = *renderState.cosHome[i];
        const float(&sine)[kNumChannels] = *renderState.sinHome[i];
        block.cosState[i] = cosine[channel];
        block.sinState[i] = sine[channel];
        differ |= std::bit_cast<uint32_t>(cosine[0]) ^ std::bit_cast<uint32_t>(cosine[1]);
        differ |= std::bit_cast<uint32_t>(sine[0]) ^ std::bit_cast<uint32_t>(sine[1]);
    }
    return differ == 0;
}

void CChordEngine::scatterStates(int32_t channel) {
    const KernelBlock& block = renderState.block;
    for (int32_t i = 0; i < block.count; ++i) {
        (*renderState.cosHome[i])[channel] = block.cosState[i];
        (*renderState.sinHome[i])[channel] = block.sinState[i];
    }
}

bool CChordEngine::takeChannelZeroRun(int32_t frames, float* out) {
    // Channel 0's run is channel 1's when it was the call just before, both
    // channels started from the same states and channel 1 needed no fitting
    // (so that it starts from them now): nothing but render touches the
    // states, and the layout is the same. The block still holds the run's
    // final states.
    const ChannelRun& run = renderState.channelZero;
    if (!run.valid || !run.channelsEqual || run.call + 1 != renderState.calls ||
        run.frames != frames || run.layout != renderState.layout) {
        return false;
    }
    std::memcpy(out, run.output, sizeof(float) * static_cast<size_t>(frames));
    scatterStates(1);
    return true;
}

void CChordEngine::keepChannelZeroRun(int32_t frames, const float* out, bool channelsEqual,
                                      bool reachedFullScale) {
    ChannelRun& run = renderState.channelZero;
    run.valid = frames <= ChannelRun::kCapacity;
    if (!run.valid) {
        return;
    }
    run.call = renderState.calls;
    run.layout = renderState.layout;
    run.frames = frames;
    std::memcpy(run.output, out, sizeof(float) * static_cast<size_t>(frames));
    run.channelsEqual = channelsEqual && renderState.channelLayout[1] == renderState.layout;
    run.reachedFullScale = reachedFullScale;
}

void CChordEngine::render(int32_t frames, float* out, double sampleRate, int32_t channel,
                          float midiSwitch) {
    if (frames <= 0 || out == nullptr || channel < 0 || channel >= kNumChannels) {
        return;
    }
    namespace kernel = lumivox::kernel;
    ++renderState.calls;
    const bool midiMode = midiSwitch == 1.0F;
    if (renderState.layout == 0 ||
        settingsDiffer(sampleRate, midiMode, renderState.layoutSettings)) {
        // Read again for the snapshot: a setting that changed in between
        // is then in the layout, and the next call compares with it.
        SettingsSnapshot settings;
        readSettings(sampleRate, midiMode, settings);
        buildLayout(settings);
    }
    if (renderState.channelLayout[channel] != renderState.layout) {
        fitChannel(channel);
    }
    const bool reuse = kernel::channelReuseAllowed();
    bool reachedFullScale = false;
    if (reuse && channel == 1 && takeChannelZeroRun(frames, out)) {
        reachedFullScale = renderState.channelZero.reachedFullScale;
    } else {
        KernelBlock& block = renderState.block;
        const bool channelsEqual = gatherStates(channel);
        reachedFullScale = kernel::kernelFor(kernel::pathFor(block.count))(block, out, frames);
        if (reuse && channel == 0) {
            keepChannelZeroRun(frames, out, channelsEqual, reachedFullScale);
        }
        scatterStates(channel);
    }
    if (reachedFullScale) {
        peakReached = true;
    }
}
