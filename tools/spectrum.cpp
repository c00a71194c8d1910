#include "spectrum.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>

#include "fft.h"

namespace {

constexpr size_t kLongestFrame = 65536;
constexpr double kFloorDb = -200.0;

size_t frameSizeFor(int64_t totalFrames) {
    size_t size = 1024;
    while (size < kLongestFrame && static_cast<int64_t>(size) < totalFrames) {
        size <<= 1;
    }
    return size;
}

}  // namespace

SpectrumAnalyzer::SpectrumAnalyzer(double sampleRate, int64_t totalFrames)
    : rate(sampleRate), frameSize(frameSizeFor(totalFrames)), powerSum(frameSize / 2 + 1, 0.0) {
    pending.reserve(frameSize);
}

void SpectrumAnalyzer::consume(const float* left, const float* right, int32_t frames) {
    for (int32_t i = 0; i < frames; ++i) {
        pending.push_back(0.5 * (static_cast<double>(left[i]) + static_cast<double>(right[i])));
        if (pending.size() == frameSize) {
            analyzeFrame(frameSize);
            pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(frameSize / 2));
        }
    }
}

void SpectrumAnalyzer::analyzeFrame(size_t usedLength) {
    std::vector<std::complex<double>> data(frameSize);
    double windowSum = 0.0;
    for (size_t i = 0; i < usedLength; ++i) {
        const double w =
            0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * static_cast<double>(i) / static_cast<double>(usedLength));
        data[i] = w * pending[i];
        windowSum += w;
    }
    fftInPlace(data);
    // Scaled so that a full-scale sine reads 0 dB whatever the frame length.
    const double scale = windowSum > 0.0 ? 2.0 / windowSum : 0.0;
    for (size_t k = 0; k < powerSum.size(); ++k) {
        powerSum[k] += std::norm(data[k] * scale);
    }
    ++framesAnalyzed;
}

Spectrum SpectrumAnalyzer::finish() {
    if (framesAnalyzed == 0 && !pending.empty()) {
        analyzeFrame(pending.size());  // a render shorter than one frame
    }
    Spectrum spectrum;
    spectrum.binHz = rate / static_cast<double>(frameSize);
    spectrum.levelDb.resize(powerSum.size());
    for (size_t k = 0; k < powerSum.size(); ++k) {
        const double power = framesAnalyzed > 0 ? powerSum[k] / framesAnalyzed : 0.0;
        spectrum.levelDb[k] = power > 0.0 ? std::max(kFloorDb, 10.0 * std::log10(power)) : kFloorDb;
    }
    return spectrum;
}

std::vector<Partial> soundingPartials(const Spectrum& spectrum, double rangeDb, size_t maxCount) {
    const std::vector<double>& db = spectrum.levelDb;
    std::vector<Partial> found;
    if (db.size() < 8) {
        return found;
    }
    const double loudest = *std::max_element(db.begin() + 1, db.end());
    const double threshold = std::max(loudest - rangeDb, -120.0);
    // A partial must rule a quarter tone each side (and at least the Hann
    // window's main lobe), so that the side bands a changing level makes are
    // not taken for partials; chord tones lie a semitone or more apart.
    constexpr size_t kMainLobe = 3;
    // And it must be a line as narrow as the window makes a steady tone: just
    // outside the main lobe (two bins each side) such a tone has fallen by 13
    // dB or more, however quiet it is. What the notes' edges and the gaps
    // between chords spread over the spectrum rises as wide humps, a dB or
    // two over their neighbours, 35 to 45 dB below the tones.
    constexpr double kLineProminenceDb = 10.0;
    for (size_t k = kMainLobe; k + kMainLobe < db.size(); ++k) {
        if (db[k] < threshold) {
            continue;
        }
        const size_t reach = std::max(kMainLobe, static_cast<size_t>(0.03 * static_cast<double>(k)));
        const size_t from = k >= reach ? k - reach : 0;
        const size_t to = std::min(db.size() - 1, k + reach);
        bool isPeak = true;
        for (size_t j = from; j <= to && isPeak; ++j) {
            isPeak = j == k || (j < k ? db[j] < db[k] : db[j] <= db[k]);
        }
        if (!isPeak || db[k] - std::max(db[k - kMainLobe], db[k + kMainLobe]) < kLineProminenceDb) {
            continue;
        }
        // A parabola through the peak bin and its neighbours places the peak between bins.
        const double a = db[k - 1];
        const double b = db[k];
        const double c = db[k + 1];
        const double denominator = a - 2.0 * b + c;
        const double offset = denominator != 0.0 ? 0.5 * (a - c) / denominator : 0.0;
        found.push_back({(static_cast<double>(k) + offset) * spectrum.binHz, b - 0.25 * (a - c) * offset});
    }
    std::sort(found.begin(), found.end(), [](const Partial& x, const Partial& y) { return x.levelDb > y.levelDb; });
    if (found.size() > maxCount) {
        found.resize(maxCount);
    }
    std::sort(found.begin(), found.end(), [](const Partial& x, const Partial& y) { return x.hz < y.hz; });
    return found;
}
