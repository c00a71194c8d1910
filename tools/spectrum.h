// The averaged spectrum of a render (Hann-windowed frames, half overlapping,
// of the mono sum) and the partials that sound in it. Fed block by block on
// the main thread while rendering.
#pragma once

#include <cstdint>
#include <vector>

#include "scheduler.h"

struct Spectrum {
    double binHz = 0.0;
    std::vector<double> levelDb;  // amplitude of a sine in each bin, dB re full scale
};

struct Partial {
    double hz;
    double levelDb;
};

class SpectrumAnalyzer : public BlockSink {
public:
    SpectrumAnalyzer(double sampleRate, int64_t totalFrames);
    void consume(const float* left, const float* right, int32_t frames) override;
    Spectrum finish();

private:
    void analyzeFrame(size_t usedLength);

    double rate;
    size_t frameSize;
    std::vector<double> pending;
    std::vector<double> powerSum;
    int framesAnalyzed = 0;
};

// The lines of steady tones: local maxima that stand within rangeDb of the
// loudest one and rise as a narrow line over their neighbours (a hump that the
// notes' edges spread is none), loudest first cut to maxCount, returned in
// order of frequency; their frequencies are refined between bins.
std::vector<Partial> soundingPartials(const Spectrum& spectrum, double rangeDb = 60.0, size_t maxCount = 48);
