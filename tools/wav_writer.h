// Writes the rendered stereo blocks to a WAV file through libsndfile, as
// 32-bit float or 16/24-bit PCM, and keeps the peak level. Main thread.
#pragma once

#include <sndfile.h>

#include <string>
#include <vector>

#include "options.h"
#include "output_file.h"
#include "scheduler.h"

class WavWriter : public BlockSink {
public:
    // Opens the output's temporary file; throws OutputError.
    WavWriter(const PendingOutput& output, int sampleRate, SampleFormat format);
    ~WavWriter() override;
    WavWriter(const WavWriter&) = delete;
    WavWriter& operator=(const WavWriter&) = delete;

    void consume(const float* left, const float* right, int32_t frames) override;
    void close();  // throws OutputError if the file could not be completed

    float peak() const { return peakMagnitude; }
    // Samples, either channel's, of magnitude 1 or more: a fixed-point file clips them.
    int64_t fullScaleSamples() const { return atFullScale; }
    int64_t frames() const { return framesWritten; }

private:
    SNDFILE* file = nullptr;
    std::string path;
    std::vector<float> interleaved;
    float peakMagnitude = 0.0F;
    int64_t atFullScale = 0;
    int64_t framesWritten = 0;
    bool failed = false;
};
