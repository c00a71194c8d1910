#include "options.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <string_view>

namespace {

double parseNumber(const std::string& option, const std::string& text) {
    errno = 0;
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    if (text.empty() || end != text.c_str() + text.size() || errno != 0 || !std::isfinite(value)) {
        throw UsageError(option + " needs a number, not '" + text + "'");
    }
    return value;
}

int parseWhole(const std::string& option, const std::string& text, int low, int high) {
    const double value = parseNumber(option, text);
    if (value != std::floor(value) || value < low || value > high) {
        throw UsageError(option + " must be a whole number from " + std::to_string(low) + " to " +
                         std::to_string(high) + ", not '" + text + "'");
    }
    return static_cast<int>(value);
}

double parseRange(const std::string& option, const std::string& text, double low, double high) {
    const double value = parseNumber(option, text);
    if (value < low || value > high) {
        throw UsageError(option + " must be from " + std::to_string(low) + " to " + std::to_string(high) + ", not '" +
                         text + "'");
    }
    return value;
}

// "1" to "16", digits only, as the standalone program takes it: "3x", " 3"
// and "+3" are refused, not read as 3.
uint8_t parseChannel(const std::string& text) {
    const bool digits = !text.empty() && text.size() <= 2 && text.find_first_not_of("0123456789") == std::string::npos;
    const int number = digits ? std::stoi(text) : 0;
    if (number < 1 || number > 16) {
        throw UsageError("--channel takes a MIDI channel from 1 to 16, not '" + text + "'");
    }
    return static_cast<uint8_t>(number - 1);
}

SampleFormat parseFormat(const std::string& text) {
    if (text == "float" || text == "32") {
        return SampleFormat::Float32;
    }
    if (text == "16") {
        return SampleFormat::Pcm16;
    }
    if (text == "24") {
        return SampleFormat::Pcm24;
    }
    throw UsageError("--format must be float, 16 or 24, not '" + text + "'");
}

// The plot is always PNG data, so any other name would mislabel the file.
bool namesAPngFile(const std::string& path) {
    constexpr std::string_view kExtension = ".png";
    const size_t slash = path.rfind('/');
    const std::string_view base = std::string_view(path).substr(slash == std::string::npos ? 0 : slash + 1);
    return base.size() > kExtension.size() &&
           std::equal(kExtension.begin(), kExtension.end(), base.end() - kExtension.size(),
                      [](char want, char got) { return want == std::tolower(static_cast<unsigned char>(got)); });
}

Setting settingOrUsageError(const std::string& option, const std::string& value) {
    try {
        return *settingFromOption(option, value);
    } catch (const SettingError& e) {
        throw UsageError(e.what());
    }
}

}  // namespace

RenderOptions parseOptions(const std::vector<std::string>& arguments) {
    RenderOptions options;
    bool secondsGiven = false;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& option = arguments[i];
        auto value = [&]() -> const std::string& {
            if (i + 1 >= arguments.size()) {
                throw UsageError(option + " needs a value");
            }
            return arguments[++i];
        };
        if (option == "-h" || option == "--help") {
            options.showHelp = true;
        } else if (option == "--version") {
            options.showVersion = true;
        } else if (option == "--plugin") {
            options.pluginPath = value();
        } else if (option == "--rate") {
            options.sampleRate = parseWhole(option, value(), 8000, 384000);
        } else if (option == "--block") {
            options.blockSize = parseWhole(option, value(), 1, 65536);
        } else if (option == "--seconds") {
            options.seconds = parseRange(option, value(), 0.001, 3600.0);
            secondsGiven = true;
        } else if (option == "--tail") {
            options.tailSeconds = parseRange(option, value(), 0.0, 600.0);
        } else if (option == "-o" || option == "--output") {
            options.outputPath = value();
        } else if (option == "--format") {
            options.format = parseFormat(value());
        } else if (option == "--set" || option == "--chord" || option == "--voice") {
            options.settings.push_back(settingOrUsageError(option, value()));
        } else if (option == "--midi") {
            options.midiPath = value();
        } else if (option == "--channel") {
            options.midiChannel = parseChannel(value());
        } else if (option == "--midi-mode") {
            options.midiMode = true;
        } else if (option == "--list") {
            options.listParameters = true;
        } else if (option == "--plot") {
            options.plotPath = value();
        } else if (option == "--scl") {
            options.sclPath = value();
        } else if (option == "--kbm") {
            options.kbmPath = value();
        } else {
            throw UsageError("unknown option '" + option + "' (see --help)");
        }
    }
    if (options.outputPath.empty()) {
        throw UsageError("-o needs a file name");
    }
    if (options.plotPath && !namesAPngFile(*options.plotPath)) {
        throw UsageError("--plot writes a PNG picture: its file name must end in .png, not '" + *options.plotPath +
                         "'");
    }
    if (options.kbmPath && !options.sclPath) {
        throw UsageError("--kbm needs --scl: a keyboard mapping maps the keys of a scale");
    }
    if (options.midiChannel && !options.midiPath) {
        throw UsageError("--channel needs --midi: it chooses the channel of the MIDI file that plays");
    }
    if (secondsGiven && options.midiPath) {
        throw UsageError(
            "--seconds and --midi do not go together: a MIDI render lasts until its last note "
            "ends plus --tail");
    }
    return options;
}

std::string helpText() {
    return R"(Usage: lumivox-render [options]

Loads a VST 2.4 module the way a host does, renders stereo audio and writes
it to a WAV file.

Module and rendering:
  --plugin PATH        module to load (default: Lumivox.so beside this tool,
                         else the installed ../lib/vst/Lumivox.so)
  --rate HZ            sample rate, 8000 to 384000 (default 44100)
  --block FRAMES       block size, 1 to 65536 (default 512)
  --seconds S          length of the render (default 2); not with --midi
  -o, --output FILE    WAV file to write (default lumivox.wav)
  --format F           float (32-bit, default), 16 or 24 (bit PCM)

Parameters, applied in the order given:
  --set NAME=VALUE     a Lumivox parameter by name, in its own unit:
                         Note=261.6 (or 261.6Hz), 1Harm=100 (or 100%),
                         Volume=-6dB (or a linear level 0.001 to 1),
                         Bypass=on, Peaking=off, MIDI=on,
                         Akordy=DUR7, Vyber=Third
  --set INDEX=VALUE    any module's parameter by index, normalized 0 to 1
  --chord NAME         DUR, MOL, TON, DUR7 or DUR12
  --voice NAME         which voice later levels reach: "All the same",
                         First, Second, Third, Fourth or Fifth
  --list               print every parameter (index, name, unit, display
                         text, normalized value and, for Lumivox, the value
                         as its texts read it) after the settings; no render

MIDI:
  --midi FILE          play a Standard MIDI File (format 0 or 1); the render
                         lasts until the last note ends plus --tail
  --tail S             seconds after the last note (default 1)
  --channel N          play only MIDI channel N, 1 to 16, of the file (its
                         notes and controllers; default: every channel),
                         e.g. 1 to leave out drums on channel 10
  --midi-mode          switch the MIDI parameter on first, so that notes
                         play as voices instead of retuning Note

Tuning:
  --set Tuning=Just    chords in just intonation over their root, and in
                         MIDI mode the held notes over the lowest
  --scl FILE           a Scala scale (.scl) for --set Tuning=Scale: MIDI
                         notes, and with MIDI mode off the root's retune,
                         play its keys (degree 0 on note 60 at 261.6256 Hz)
  --kbm FILE           a Scala keyboard mapping (.kbm) for that scale

Output:
  --plot FILE.png      also draw the render's spectrum, partials marked, as
                         a PNG picture (the name must end in .png)

Other:
  -h, --help           print this help
  --version            print the version

Examples:
  lumivox-render --chord TON --set 1Harm=100 -o a440.wav
  lumivox-render --chord DUR7 --set Note=261.6 --set 1Harm=100 \
      --set 3Harm=40 --set Volume=-6dB --seconds 4 -o c7.wav --plot c7.png
  lumivox-render --voice Third --set 2Harm=80 --chord DUR -o third.wav
  lumivox-render --midi song.mid --midi-mode --set 1Harm=80 --set 2Harm=30 \
      --format 24 -o song.wav
  lumivox-render --midi song.mid --midi-mode --channel 1 --set 1Harm=80 \
      -o melody.wav
  lumivox-render --midi song.mid --midi-mode --set Tuning=Scale \
      --scl 19edo.scl --set 1Harm=80 -o nineteen.wav
  lumivox-render --set Volume=-12dB --list
  lumivox-render --plugin other.so --set 3=0.25 -o other.wav

Errors are reported on one line with exit code 2; no output file is left.
)";
}
