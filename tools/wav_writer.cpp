#include "wav_writer.h"

#include <cmath>

WavWriter::WavWriter(const PendingOutput& output, int sampleRate, SampleFormat format) : path(output.finalPath()) {
    SF_INFO info{};
    info.samplerate = sampleRate;
    info.channels = 2;
    info.format = SF_FORMAT_WAV | (format == SampleFormat::Pcm16   ? SF_FORMAT_PCM_16
                                   : format == SampleFormat::Pcm24 ? SF_FORMAT_PCM_24
                                                                   : SF_FORMAT_FLOAT);
    file = sf_open(output.temporaryPath().c_str(), SFM_WRITE, &info);
    if (file == nullptr) {
        throw OutputError("cannot write '" + path + "': " + sf_strerror(nullptr));
    }
    // PCM files clip at full scale rather than wrap around.
    sf_command(file, SFC_SET_CLIPPING, nullptr, SF_TRUE);
}

WavWriter::~WavWriter() {
    if (file != nullptr) {
        sf_close(file);
    }
}

void WavWriter::consume(const float* left, const float* right, int32_t frames) {
    interleaved.resize(static_cast<size_t>(frames) * 2);
    for (int32_t i = 0; i < frames; ++i) {
        interleaved[2 * static_cast<size_t>(i)] = left[i];
        interleaved[2 * static_cast<size_t>(i) + 1] = right[i];
        peakMagnitude = std::fmax(peakMagnitude, std::fmax(std::fabs(left[i]), std::fabs(right[i])));
        atFullScale += (std::fabs(left[i]) >= 1.0F ? 1 : 0) + (std::fabs(right[i]) >= 1.0F ? 1 : 0);
    }
    if (sf_writef_float(file, interleaved.data(), frames) != frames) {
        failed = true;
    }
    framesWritten += frames;
}

void WavWriter::close() {
    const int closed = sf_close(file);
    file = nullptr;
    if (failed || closed != 0) {
        throw OutputError("cannot write '" + path + "': the disk refused the audio");
    }
}
