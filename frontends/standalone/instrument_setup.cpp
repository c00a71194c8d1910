// Restoring, first-start settings, the command line's settings, saving;
// main thread.
#include "instrument_setup.h"

#include "first_start.h"
#include "instrument.h"
#include "param_ids.h"
#include "scale_files.h"
#include "state_file.h"

namespace {

// Far above any state this version writes, far below anything worth reading.
constexpr size_t kStateFileLimit = size_t{64} * 1024;
static_assert(kStateFileLimit >= state_format::kMaxEncodedSize, "a state file holds any state");

void applySettings(Instrument& instrument, const std::vector<Setting>& settings) {
    for (const Setting& setting : settings) {
        const ParameterChange change = resolveSetting(setting, true, kNumParams);
        instrument.setParameter(change.index, change.normalized);
    }
}

}  // namespace

void applyFirstStart(Instrument& instrument) { applySettings(instrument, firstStartSettings()); }

StartState prepareInstrument(Instrument& instrument, const StandaloneOptions& options) {
    StartState start;
    start.statePath = options.statePath.empty() ? defaultStatePath() : options.statePath;
    bool restored = false;
    if (!options.fresh && !start.statePath.empty()) {
        const StateRead read = readStateFile(start.statePath, kStateFileLimit);
        if (read.outcome == StateRead::Outcome::Failed) {
            start.problem = read.problem;
            start.pathIsFolder = read.isFolder;
        } else if (read.outcome == StateRead::Outcome::Read) {
            restored = instrument.restoreState(read.bytes);
            if (!restored) {
                start.problem = read.bytes.empty()
                                    ? "the file is empty"
                                    : "not a Lumivox state, damaged or of a newer version";
            }
        }
        if (start.problem) {
            start.keepFileAsItIs = true;
            start.problem =
                "cannot restore the state from " + start.statePath + ": " + *start.problem +
                "; starting from the first-start settings, and " +
                (start.pathIsFolder ? "nothing is saved there" : "the file is kept as it is");
        }
    }
    if (!restored) {
        applyFirstStart(instrument);
    }
    if (options.sclPath) {
        const ScaleFiles files = readScaleFiles(*options.sclPath, options.kbmPath);
        if (auto refused = instrument.loadScale(files.scale, files.mapping)) {
            throw SettingError(*refused);
        }
    }
    if (options.midiMode) {
        applySettings(instrument, {midiModeSetting()});
    }
    applySettings(instrument, options.settings);
    return start;
}

std::optional<std::string> saveInstrumentState(Instrument& instrument, const StartState& start) {
    if (start.statePath.empty()) {
        return "no place for the state (neither XDG_CONFIG_HOME nor HOME is set): use --state FILE";
    }
    if (auto problem = writeStateFile(start.statePath, instrument.saveState())) {
        return "the state was not saved: " + *problem;
    }
    return std::nullopt;
}
