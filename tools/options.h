// The command line of lumivox-render: what to load, how to render and where
// to write. Parsed once on the main thread before anything is loaded.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "param_settings.h"

struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

enum class SampleFormat { Float32, Pcm16, Pcm24 };

struct RenderOptions {
    std::string pluginPath;  // empty: the module beside the tool
    int sampleRate = 44100;
    int blockSize = 512;
    double seconds = 2.0;
    double tailSeconds = 1.0;
    std::string outputPath = "lumivox.wav";
    SampleFormat format = SampleFormat::Float32;
    std::vector<Setting> settings;
    std::optional<std::string> midiPath;
    bool midiMode = false;
    std::optional<uint8_t> midiChannel;  // 0 to 15 as in the status byte; none: every channel
    bool listParameters = false;
    std::optional<std::string> plotPath;
    std::optional<std::string> sclPath;
    std::optional<std::string> kbmPath;
    bool showHelp = false;
    bool showVersion = false;
};

// Throws UsageError naming the first bad argument.
RenderOptions parseOptions(const std::vector<std::string>& arguments);

std::string helpText();
