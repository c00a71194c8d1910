// Reads a rendered WAV file and measures it as a listener would, with a
// windowed DFT evaluated at any frequency: independent of the tool's own FFT.
#pragma once

#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <string>
#include <vector>

#include "signal_measure.h"

struct WavContents {
    int sampleRate = 0;
    int format = 0;
    int channels = 0;
    std::vector<float> left;
    std::vector<float> right;
};

inline WavContents readWav(const std::string& path) {
    WavContents wav;
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (file == nullptr) {
        ADD_FAILURE() << "cannot read " << path;
        return wav;
    }
    wav.sampleRate = info.samplerate;
    wav.format = info.format;
    wav.channels = info.channels;
    std::vector<float> interleaved(static_cast<size_t>(info.frames * info.channels));
    sf_readf_float(file, interleaved.data(), info.frames);
    sf_close(file);
    for (size_t i = 0; i + 1 < interleaved.size() && info.channels == 2; i += 2) {
        wav.left.push_back(interleaved[i]);
        wav.right.push_back(interleaved[i + 1]);
    }
    return wav;
}

inline std::vector<float> slice(const std::vector<float>& samples, double fromSeconds, double toSeconds, double rate) {
    const auto from = static_cast<size_t>(fromSeconds * rate);
    const auto to = std::min(samples.size(), static_cast<size_t>(toSeconds * rate));
    return {samples.begin() + static_cast<std::ptrdiff_t>(from), samples.begin() + static_cast<std::ptrdiff_t>(to)};
}

// The frequency of the loudest partial between lowHz and highHz: a coarse
// scan on a short stretch, then finer and finer steps on the whole signal.
inline double strongestPartial(const std::vector<float>& samples, double rate, double lowHz, double highHz) {
    const std::vector<float> stretch(
        samples.begin(), samples.begin() + static_cast<std::ptrdiff_t>(std::min(samples.size(), size_t{16384})));
    const double coarseStep = rate / static_cast<double>(stretch.size());  // half the main lobe
    double best = lowHz;
    double bestLevel = -1;
    for (int step = 0; lowHz + step * coarseStep <= highHz; ++step) {
        const double hz = lowHz + step * coarseStep;
        const double level = toneAmplitude(stretch, hz, rate);
        if (level > bestLevel) {
            best = hz;
            bestLevel = level;
        }
    }
    double step = coarseStep / 4;
    double centre = best;
    while (step > 1e-4) {
        bestLevel = -1;
        for (int i = -6; i <= 6; ++i) {
            const double hz = centre + i * step;
            const double level = toneAmplitude(samples, hz, rate);
            if (level > bestLevel) {
                best = hz;
                bestLevel = level;
            }
        }
        centre = best;
        step /= 4;
    }
    return centre;
}
