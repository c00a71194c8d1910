// Taking and restoring the whole state. A snapshot may be taken on any thread
// while others change settings: it reads again while a write ran meanwhile, so
// it never waits for the audio thread and never holds half of a restore.
#include <atomic>
#include <thread>

#include "bounded_text.h"
#include "instrument.h"

namespace {

// Far more than any burst of writes a host causes; a snapshot that still
// overlaps writes after this many keeps its last reading.
constexpr int kSnapshotAttempts = 100000;

}  // namespace

// The acquiring count keeps the writes after it; the releasing one keeps them before.
Instrument::WriteBracket::WriteBracket(Instrument& instrument) : owner(instrument) {
    owner.writesStarted.fetch_add(1, std::memory_order_acquire);
}

Instrument::WriteBracket::~WriteBracket() {
    owner.writesFinished.fetch_add(1, std::memory_order_release);
}

namespace {

InstrumentState stateOfValues(float ParamEntry::*value) {
    InstrumentState state;
    for (int32_t i = 0; i < kNumParams; ++i) {
        const ParamEntry& row = kParamDefaults[i];
        state.plain[i] = row.*value;
        state.normalized[i] = normalizedFromPlain(row, row.*value);
    }
    vst_strncpy(state.programName.data(), identity::kDefaultProgramName,
                identity::kMaxProgramNameLen);
    return state;
}

}  // namespace

InstrumentState Instrument::defaultState() { return stateOfValues(&ParamEntry::defaultValue); }

InstrumentState Instrument::neutralState() { return stateOfValues(&ParamEntry::neutralValue); }

InstrumentState Instrument::captureState() const {
    InstrumentState state;
    for (int attempt = 0; attempt < kSnapshotAttempts; ++attempt) {
        const uint32_t finished = writesFinished.load(std::memory_order_acquire);
        const uint32_t started = writesStarted.load(std::memory_order_acquire);
        for (int32_t i = 0; i < kNumParams; ++i) {
            state.normalized[i] = paramCache[i];
            state.plain[i] = params.value(i);
        }
        for (int32_t v = 0; v < kNumVoices; ++v) {
            for (int32_t h = 0; h < kNumHarmonics; ++h) {
                state.levels[v][h] = engine.harmonicLevel(v, h);
            }
        }
        state.chordType = engine.chordType();
        for (size_t i = 0; i < programName.size(); ++i) {
            state.programName[i] = programName[i];
        }
        const std::array<std::string, 2> texts = scaleTexts();
        state.scaleText = texts[0];
        state.mappingText = texts[1];
        // A read-modify-write that releases keeps the reads above before it.
        const uint32_t startedSince = writesStarted.fetch_add(0, std::memory_order_acq_rel);
        if (started == finished && startedSince == started) {
            break;
        }
        // Not the audio thread: it may let the writer finish.
        std::this_thread::yield();
    }
    state.programName.back() = '\0';
    return state;
}

std::span<const uint8_t> Instrument::saveState() {
    const size_t used = state_format::encode(captureState(), savedState);
    return {savedState.data(), used};
}

bool Instrument::restoreState(std::span<const uint8_t> bytes) {
    const std::optional<InstrumentState> state = state_format::decode(bytes, neutralState());
    return state.has_value() && applyState(*state, true);
}

bool Instrument::applyState(const InstrumentState& state) { return applyState(state, false); }

bool Instrument::applyState(const InstrumentState& state, bool withScale) {
    for (int32_t i = 0; i < kNumParams; ++i) {
        if (!acceptsValue(i, state.normalized[i]) || !isAcceptedPlain(i, state.plain[i])) {
            return false;
        }
    }
    for (const auto& voice : state.levels) {
        for (const float level : voice) {
            if (!isAcceptedLevel(level)) {
                return false;
            }
        }
    }
    if (state.chordType < kChordDur || state.chordType > kChordMidiVoices) {
        return false;
    }
    std::string named;
    std::vector<float> keys;
    if (withScale && !state.scaleText.empty()) {
        const scala::Read<scala::Keys> read =
            readScaleTexts(state.scaleText, state.mappingText, named);
        if (!read.value) {
            return false;
        }
        keys = read.value->frequencies;
    }
    {
        const WriteBracket bracket(*this);
        const bool wasMidiMode = engine.chordType() == kChordMidiVoices;
        for (int32_t i = 0; i < kNumParams; ++i) {
            params.setValue(i, state.plain[i]);
            paramCache[i] = state.normalized[i];
        }
        applyStateToEngine(state);
        if (state.chordType == kChordMidiVoices && !wasMidiMode) {
            notesSeen = false;  // as when the switch turns MIDI mode on
        }
        setProgramName(state.programName.data());
        if (withScale) {
            takeScale(state.scaleText,
                      state.scaleText.empty() ? std::string_view{} : state.mappingText,
                      std::move(named), keys);
        }
    }
    announceAll();
    return true;
}

void Instrument::applyStateToEngine(const InstrumentState& state) {
    // Smooth first, so that a render that meets the values halfway in
    // already glides to them, as the saved instance did.
    engine.setSmoothTime(state.plain[kParamSmooth]);
    applyHeadroom();  // the parameters are stored already
    engine.setVolume(state.plain[kParamVolume] + 1.0F);
    for (int32_t v = 0; v < kNumVoices; ++v) {
        for (int32_t h = 0; h < kNumHarmonics; ++h) {
            engine.setHarmonicLevel(v, h, state.levels[v][h]);
        }
    }
    engine.setChordType(state.chordType);
    applyTuning(state.normalized[kParamTuning]);
    // Tuned as the chord menu tunes; in MIDI mode the held notes keep theirs.
    if (state.chordType != kChordMidiVoices) {
        engine.setVoiceFrequency(0, state.plain[kParamNote]);
        engine.updateIntervals();
        engine.updateChordFrequencies();
    }
}

void Instrument::announceAll() {
    if (view != nullptr) {
        for (int32_t i = 0; i < kNumParams; ++i) {
            view->parameterChanged(i, paramCache[i]);
        }
    }
    if (host != nullptr) {
        host->reloadAll();
    }
}
