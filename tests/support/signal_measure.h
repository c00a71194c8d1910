// Measurements a listener would make of a rendered signal.
#pragma once

#include <cmath>
#include <vector>

// Frequency from the upward zero crossings, located by linear interpolation
// between samples; exact enough to tell 440 Hz from 440.07 Hz over a second.
inline double zeroCrossingFrequency(const std::vector<float>& samples, double sampleRate) {
    double first = -1;
    double last = -1;
    int crossings = 0;
    for (size_t n = 1; n < samples.size(); ++n) {
        const double a = samples[n - 1];
        const double b = samples[n];
        if (a < 0 && b >= 0) {
            const double t = static_cast<double>(n - 1) + (-a) / (b - a);
            if (first < 0) {
                first = t;
            }
            last = t;
            ++crossings;
        }
    }
    return crossings > 1 ? (crossings - 1) * sampleRate / (last - first) : 0.0;
}

inline float peakMagnitude(const std::vector<float>& samples) {
    float peak = 0;
    for (float s : samples) {
        peak = std::fmax(peak, std::fabs(s));
    }
    return peak;
}

// Amplitude of one frequency in the signal (a single-bin DFT with a Hann window).
inline double toneAmplitude(const std::vector<float>& samples, double hz, double sampleRate) {
    double re = 0;
    double im = 0;
    double windowSum = 0;
    const auto n = static_cast<double>(samples.size());
    for (size_t i = 0; i < samples.size(); ++i) {
        const double w = 0.5 - 0.5 * std::cos(2 * M_PI * static_cast<double>(i) / n);
        const double phase = 2 * M_PI * hz * static_cast<double>(i) / sampleRate;
        re += w * samples[i] * std::cos(phase);
        im += w * samples[i] * std::sin(phase);
        windowSum += w;
    }
    return 2 * std::sqrt(re * re + im * im) / windowSum;
}
