// lumivox-render: loads a VST 2.4 module as a host does, applies settings,
// plays a MIDI file or a fixed length, and writes the result to a WAV file
// (and its spectrum to a PNG). Single-threaded; exit code 2 on any error.
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "identity.h"
#include "instrument.h"
#include "midi_file.h"
#include "options.h"
#include "output_file.h"
#include "param_ids.h"
#include "param_settings.h"
#include "parameter_list.h"
#include "progress_bar.h"
#include "scale_files.h"
#include "scheduler.h"
#include "spectrum.h"
#include "spectrum_plot.h"
#include "vst_module.h"
#include "wav_writer.h"

namespace {

constexpr int kErrorExit = 2;

std::string besideThisTool(const std::string& file) {
    char self[PATH_MAX] = {};
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0) {
        return file;
    }
    std::string path(self, static_cast<size_t>(length));
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? file : path.substr(0, slash + 1) + file;
}

// The build tree keeps the module beside the tool; an installed tool finds it
// in the plug-in folder of its own prefix (/usr/bin -> /usr/lib/vst), which
// is also the place an error names when the module is missing.
std::string defaultModulePath() {
    const std::string beside = besideThisTool(std::string(identity::kModuleBaseName) + ".so");
    return access(beside.c_str(), F_OK) == 0 ? beside : besideThisTool(LUMIVOX_MODULE_FROM_BINDIR);
}

RenderPlan planFor(const RenderOptions& options, const std::optional<MidiSong>& song) {
    RenderPlan plan;
    plan.blockSize = options.blockSize;
    const double rate = options.sampleRate;
    if (!song) {
        plan.totalFrames = std::llround(options.seconds * rate);
        return plan;
    }
    plan.totalFrames = static_cast<int64_t>(std::ceil((song->lastNoteEndSeconds + options.tailSeconds) * rate));
    for (const TimedMidiMessage& m : song->messages) {
        const int64_t frame = std::llround(m.seconds * rate);
        if (frame < plan.totalFrames) {
            plan.events.push_back({frame, m.bytes});
        }
    }
    return plan;
}

std::string formatName(SampleFormat format) {
    switch (format) {
    case SampleFormat::Pcm16:
        return "16-bit";
    case SampleFormat::Pcm24:
        return "24-bit";
    default:
        return "32-bit float";
    }
}

std::string decibelText(float peak) {
    if (peak <= 0.0F) {
        return "-inf dBFS";
    }
    char text[32];
    std::snprintf(text, sizeof text, "%.2f dBFS", 20.0 * std::log10(static_cast<double>(peak)));
    return text;
}

std::string guardText(const VstModule& module, const std::string& volumeBefore) {
    if (!module.isLumivox()) {
        return "no peak guard to report";
    }
    const AutomationWatch volume = module.automation();
    if (volume.reports == 0) {
        return "peak guard left Volume at " + volumeBefore + " dB";
    }
    return "peak guard lowered Volume " + std::to_string(volume.reports) + (volume.reports == 1 ? " time" : " times") +
           " (" + volumeBefore + " dB -> " + module.parameterDisplay(kParamVolume) + " dB)";
}

// Every level starts at 0 %, and only a harmonic parameter raises one (a voice
// selection copies levels, it makes none), so without such a change the
// instrument is silent.
bool raisesAHarmonicLevel(const std::vector<ParameterChange>& changes) {
    return std::any_of(changes.begin(), changes.end(), [](const ParameterChange& change) {
        return change.index >= kParamHarm1 && change.index <= kParamHarm5 && change.normalized > 0.0F;
    });
}

// The module takes a scale through its state: its chunk with the scale's
// texts in place of the ones it held.
void loadScale(VstModule& module, const ScaleFiles& files) {
    if (!module.isLumivox()) {
        throw SettingError("--scl needs a module that plays Lumivox's Tuning");
    }
    std::optional<InstrumentState> state = state_format::decode(module.chunk(), Instrument::neutralState());
    if (!state) {
        throw SettingError("the module's state cannot be read, so it cannot take a scale");
    }
    state->scaleText = files.scale;
    state->mappingText = files.mapping;
    std::vector<uint8_t> bytes(state_format::kMaxEncodedSize);
    bytes.resize(state_format::encode(*state, bytes));
    if (!module.setChunk(std::move(bytes))) {
        throw SettingError("the module refused the scale");
    }
}

int run(const std::vector<std::string>& arguments) {
    const RenderOptions options = parseOptions(arguments);
    if (options.showHelp) {
        std::fputs(helpText().c_str(), stdout);
        return 0;
    }
    if (options.showVersion) {
        std::printf("lumivox-render %s\n", identity::kVersionText);
        return 0;
    }
    VstModule module(options.pluginPath.empty() ? defaultModulePath() : options.pluginPath);

    if (options.sclPath) {
        loadScale(module, readScaleFiles(*options.sclPath, options.kbmPath));
    }
    std::vector<ParameterChange> changes;
    if (options.midiMode) {
        if (!module.isLumivox()) {
            throw SettingError("--midi-mode needs a module with Lumivox's MIDI parameter");
        }
        changes.push_back({kParamMidi, 1.0F});
    }
    for (const Setting& setting : options.settings) {
        changes.push_back(resolveSetting(setting, module.isLumivox(), module.numParams()));
    }
    std::optional<MidiSong> song;
    if (options.midiPath) {
        song = readMidiFile(*options.midiPath);
        if (options.midiChannel) {
            song = onlyChannel(*song, *options.midiChannel);
        }
    }

    module.setSampleRate(options.sampleRate);
    module.setBlockSize(options.blockSize);
    for (const ParameterChange& change : changes) {
        module.setParameter(change.index, change.normalized);
    }
    if (options.listParameters) {
        std::fputs(parameterListing(module).c_str(), stdout);
        return 0;
    }

    PendingOutput wavOutput(options.outputPath);
    std::optional<PendingOutput> plotOutput;
    if (options.plotPath) {
        plotOutput.emplace(*options.plotPath);
    }
    const RenderPlan plan = planFor(options, song);
    const double renderSeconds = static_cast<double>(plan.totalFrames) / options.sampleRate;

    WavWriter wav(wavOutput, options.sampleRate, options.format);
    std::optional<SpectrumAnalyzer> analyzer;
    std::vector<BlockSink*> sinks{&wav};
    if (plotOutput) {
        analyzer.emplace(options.sampleRate, plan.totalFrames);
        sinks.push_back(&*analyzer);
    }
    const std::string volumeBefore = module.isLumivox() ? module.parameterDisplay(kParamVolume) : "";
    module.watchAutomation(module.isLumivox() ? kParamVolume : -1);

    if (module.isLumivox() && !raisesAHarmonicLevel(changes)) {
        constexpr const char* kSilenceNote =
            "lumivox-render: every harmonic level is at 0 % (the default), so the render is silent; "
            "raise one, for example --set 1Harm=100\n";
        std::fputs(kSilenceNote, stderr);
    }
    ProgressBar bar(renderSeconds);
    module.resume();
    renderModule(module, plan, sinks, [&bar](double done) { bar.update(done); });
    module.suspend();
    bar.finish();

    wav.close();
    if (plotOutput) {
        const Spectrum spectrum = analyzer->finish();
        const std::string title = "Spectrum of " + options.outputPath + " (" + std::to_string(options.sampleRate) +
                                  " Hz, partials marked in Hz)";
        plotSpectrum(spectrum, soundingPartials(spectrum), title, *plotOutput);
    }
    wavOutput.commit();
    if (plotOutput) {
        plotOutput->commit();
    }

    char length[32];
    std::snprintf(length, sizeof length, "%.3f s", renderSeconds);
    std::printf("wrote %s: %s, %d Hz, stereo %s, peak %s, %s%s\n", options.outputPath.c_str(), length,
                options.sampleRate, formatName(options.format).c_str(), decibelText(wav.peak()).c_str(),
                guardText(module, volumeBefore).c_str(),
                options.plotPath ? (", spectrum in " + *options.plotPath).c_str() : "");
    if (wav.fullScaleSamples() > 0) {
        std::printf("warning: %lld samples reached full scale; a 16- or 24-bit copy clips them\n",
                    static_cast<long long>(wav.fullScaleSamples()));
    }
    if (module.isLumivox() && module.automation().reports > 0) {
        std::printf(
            "warning: the peak guard lowered Volume, and a state saved now keeps it lower;"
            " Headroom=Ceiling holds the level below full scale without moving Volume\n");
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        return run(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const std::exception& e) {
        std::fflush(stdout);
        std::fprintf(stderr, "lumivox-render: %s\n", e.what());
        return kErrorExit;
    }
}
