// A saved state restored through each format's own state path into a new
// instance of that format: the new instance must hold every value the saved
// one held and render, sample for sample, what the saved one renders. Every
// parameter stands away from its default, each value derived from the
// parameter table, so that a parameter the restore forgets to apply shows up
// here without a test of its own. The shipped LV2 presets are checked against
// their values set by hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <unistd.h>

#include "instrument.h"
#include "param_table.h"

#if defined(LUMIVOX_STATE_VST)
#include "aeffect.h"
#include "module_host.h"
#endif
#if defined(LUMIVOX_STATE_VST3)
#include "vst3_host.h"
#endif
#if defined(LUMIVOX_STATE_CLAP)
#include "clap_host.h"
#endif
#if defined(LUMIVOX_STATE_LV2)
#include <lv2/atom/forge.h>
#include <lv2/patch/patch.h>
#include "factory_presets.h"
#include "lv2_ports.h"
#include "lv2_test_host.h"
#include "lv2_uris.h"
#endif
#if defined(LUMIVOX_STATE_STANDALONE)
#include "controller_map.h"
#include "instrument_setup.h"
#include "period_renderer.h"
#endif

namespace {

constexpr double kRate = 48000.0;
constexpr int32_t kBlock = 256;

using Midi = std::array<uint8_t, 3>;

struct Stereo {
    std::vector<float> left;
    std::vector<float> right;
};

// One instance of a format as its host drives it: values in the core's
// normalized form (a menu's entry position), which the format's side turns
// into its own; MIDI at the first frame of a render; the state through the
// format's own save and restore.
class Subject {
public:
    virtual ~Subject() = default;
    virtual void set(int32_t index, float normalized) = 0;
    // The value as the format reports it, in its own form.
    [[nodiscard]] virtual double value(int32_t index) = 0;
    virtual Stereo render(int32_t frames, const std::vector<Midi>& midi) = 0;
    // Takes over the state of saved, an instance of the same format.
    virtual bool restoreFrom(Subject& saved) = 0;
    // Loads a Scala scale as the format lets a user: through its own state
    // path where only the editor could (the state with the texts in it), as
    // the host's file property in LV2, from the command line standalone.
    virtual bool takeScale(const std::string& scl, const std::string& kbm) = 0;
};

// A state's bytes with a scale's texts in them.
std::vector<uint8_t> withScale(const std::vector<uint8_t>& bytes, const std::string& scl,
                               const std::string& kbm) {
    std::optional<InstrumentState> state = state_format::decode(bytes, Instrument::neutralState());
    if (!state) {
        return {};
    }
    state->scaleText = scl;
    state->mappingText = kbm;
    std::vector<uint8_t> out(state_format::kMaxEncodedSize);
    out.resize(state_format::encode(*state, out));
    return out;
}

#if defined(LUMIVOX_STATE_VST)
class VstSubject final : public Subject {
public:
    VstSubject() {
        host.dispatch(effSetSampleRate, 0, 0, nullptr, static_cast<float>(kRate));
        host.dispatch(effSetBlockSize, 0, kBlock);
        host.dispatch(effMainsChanged, 0, 1);
    }
    void set(int32_t index, float normalized) override { host.setParameter(index, normalized); }
    double value(int32_t index) override { return host.getParameter(index); }
    Stereo render(int32_t frames, const std::vector<Midi>& midi) override {
        Stereo out;
        std::vector<float> left;
        std::vector<float> right;
        for (int32_t done = 0; done < frames; done += kBlock) {
            if (done == 0 && !midi.empty()) {
                std::vector<std::vector<uint8_t>> messages;
                for (const Midi& m : midi) {
                    messages.emplace_back(m.begin(), m.end());
                }
                host.sendMidi(messages);
            }
            left.assign(kBlock, 0.0F);
            right.assign(kBlock, 0.0F);
            host.process(left, right, std::min(kBlock, frames - done));
            out.left.insert(out.left.end(), left.begin(), left.end());
            out.right.insert(out.right.end(), right.begin(), right.end());
        }
        return out;
    }
    bool restoreFrom(Subject& saved) override {
        auto& from = static_cast<VstSubject&>(saved);
        void* data = nullptr;
        const intptr_t size = from.host.dispatch(effGetChunk, 0, 0, static_cast<void*>(&data));
        if (size <= 0 || data == nullptr) {
            return false;
        }
        std::vector<uint8_t> bytes(static_cast<const uint8_t*>(data),
                                   static_cast<const uint8_t*>(data) + size);
        return host.dispatch(effSetChunk, 0, static_cast<intptr_t>(bytes.size()), bytes.data()) ==
               1;
    }
    bool takeScale(const std::string& scl, const std::string& kbm) override {
        void* data = nullptr;
        const intptr_t size = host.dispatch(effGetChunk, 0, 0, static_cast<void*>(&data));
        if (size <= 0 || data == nullptr) {
            return false;
        }
        std::vector<uint8_t> bytes =
            withScale({static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size},
                      scl, kbm);
        return host.dispatch(effSetChunk, 0, static_cast<intptr_t>(bytes.size()), bytes.data()) ==
               1;
    }

private:
    ModuleHost host{lumivoxModulePath()};
};
#endif

#if defined(LUMIVOX_STATE_VST3)
// Which of the two objects a VST3 host hands the state to; hosts give it to
// both, the processor first.
enum class Vst3Restore { kSetState, kSetComponentState, kBoth };

class Vst3Subject final : public Subject {
public:
    explicit Vst3Subject(Vst3Restore how) : how(how) { host.start(kRate, kBlock); }
    void set(int32_t index, float normalized) override {
        const auto id = static_cast<uint32_t>(index);
        const std::span<const char* const> entries = paramRow(index).entries;
        // A VST3 menu runs from 0 to 1 in steps of one entry.
        const double value =
            entries.empty() ? normalized : normalized / static_cast<double>(entries.size() - 1);
        host.setNormalized(id, value);
    }
    double value(int32_t index) override { return host.normalized(static_cast<uint32_t>(index)); }
    Stereo render(int32_t frames, const std::vector<Midi>& midi) override {
        Stereo out;
        std::vector<float> left;
        std::vector<float> right;
        for (int32_t done = 0; done < frames; done += kBlock) {
            std::vector<Vst3Note> notes;
            for (const Midi& m : midi) {
                if (done == 0) {
                    notes.push_back({0, (m[0] & 0xF0) == 0x90 && m[2] != 0,
                                     static_cast<int16_t>(m[1]),
                                     static_cast<float>(m[2]) / 127.0F});
                }
            }
            host.process(std::min(kBlock, frames - done), left, right, {}, notes);
            out.left.insert(out.left.end(), left.begin(), left.end());
            out.right.insert(out.right.end(), right.begin(), right.end());
        }
        return out;
    }
    bool restoreFrom(Subject& saved) override {
        const std::vector<uint8_t> bytes = static_cast<Vst3Subject&>(saved).host.saveState();
        bool ok = !bytes.empty();
        if (how != Vst3Restore::kSetComponentState) {
            ok = ok && host.restoreState(bytes) == V3_OK;
        }
        if (how != Vst3Restore::kSetState) {
            ok = ok && host.restoreControllerState(bytes) == V3_OK;
        }
        return ok;
    }
    bool takeScale(const std::string& scl, const std::string& kbm) override {
        const std::vector<uint8_t> bytes = withScale(host.saveState(), scl, kbm);
        return !bytes.empty() && host.restoreState(bytes) == V3_OK &&
               host.restoreControllerState(bytes) == V3_OK;
    }

private:
    Vst3Host host{LUMIVOX_VST3_BUNDLE_DIR};
    Vst3Restore how;
};
#endif

#if defined(LUMIVOX_STATE_CLAP)
class ClapSubject final : public Subject {
public:
    ClapSubject() { instance.activate(kRate, kBlock); }
    ~ClapSubject() override { instance.deactivate(); }
    ClapSubject(const ClapSubject&) = delete;
    ClapSubject& operator=(const ClapSubject&) = delete;
    void set(int32_t index, float normalized) override {
        ClapEventList list;
        list.paramValue(0, static_cast<clap_id>(index), normalized);
        instance.flush(list);
    }
    double value(int32_t index) override {
        return instance.paramValue(static_cast<clap_id>(index));
    }
    Stereo render(int32_t frames, const std::vector<Midi>& midi) override {
        Stereo out;
        std::vector<float> left;
        std::vector<float> right;
        for (int32_t done = 0; done < frames; done += kBlock) {
            ClapEventList events;
            for (const Midi& m : midi) {
                if (done == 0) {
                    events.midi(0, m[0], m[1], m[2]);
                }
            }
            instance.process(static_cast<uint32_t>(std::min(kBlock, frames - done)), events, left,
                             right);
            out.left.insert(out.left.end(), left.begin(), left.end());
            out.right.insert(out.right.end(), right.begin(), right.end());
        }
        return out;
    }
    bool restoreFrom(Subject& saved) override {
        std::vector<uint8_t> bytes;
        return static_cast<ClapSubject&>(saved).instance.saveState(bytes) &&
               instance.loadState(bytes);
    }
    bool takeScale(const std::string& scl, const std::string& kbm) override {
        std::vector<uint8_t> bytes;
        return instance.saveState(bytes) && instance.loadState(withScale(bytes, scl, kbm));
    }

private:
    static ClapModule& module() {
        static ClapModule opened{LUMIVOX_CLAP_MODULE_PATH};
        return opened;
    }
    ClapInstance instance{module()};
};
#endif

#if defined(LUMIVOX_STATE_LV2)
TestWorld& lv2World() {
    static TestWorld world;
    return world;
}

struct LilvStateDeleter {
    void operator()(LilvState* state) const { lilv_state_free(state); }
};

class Lv2Subject final : public Subject {
public:
    // A port's change reaches the plug-in at its next run; while it is
    // bypassed (the engine then renders nothing) one frame runs at once, so
    // that changes that depend on each other (the voice selection and the
    // levels) arrive one at a time, as a user makes them.
    void set(int32_t index, float normalized) override {
        const float plain = plainFromNormalized(kParamDefaults[index], normalized);
        instance.setPort(index, lv2_ports::portFromPlain(index, plain));
        if (instance.port(kParamBypass) != 0.0F) {
            instance.render(1, 1);
        }
    }
    double value(int32_t index) override { return instance.port(index); }
    Stereo render(int32_t frames, const std::vector<Midi>& midi) override {
        std::vector<TestMidi> events;
        for (const Midi& m : midi) {
            events.push_back({0, m});
        }
        StereoRender out = instance.render(frames, kBlock, events);
        return {std::move(out.left), std::move(out.right)};
    }
    bool restoreFrom(Subject& saved) override {
        const std::unique_ptr<LilvState, LilvStateDeleter> state(
            static_cast<Lv2Subject&>(saved).instance.save());
        if (state == nullptr) {
            return false;
        }
        instance.restore(state.get());
        return true;
    }
    void load(const LilvState* preset) { instance.restore(preset); }
    bool takeScale(const std::string& scl, const std::string& kbm) override {
        const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                             ("lumivox-state-scale-" + std::to_string(getpid()));
        std::filesystem::create_directories(folder);
        std::ofstream(folder / "taken.scl") << scl;
        std::ofstream(folder / "taken.kbm") << kbm;
        std::vector<uint8_t> buffer(512 + folder.string().size());
        UridMap& urids = lv2World().urids();
        LV2_Atom_Forge forge{};
        lv2_atom_forge_init(&forge, static_cast<LV2_URID_Map*>(urids.mapFeature()->data));
        lv2_atom_forge_set_buffer(&forge, buffer.data(), buffer.size());
        LV2_Atom_Forge_Frame frame{};
        const std::string path = (folder / "taken.scl").string();
        lv2_atom_forge_object(&forge, &frame, 0, urids.map(LV2_PATCH__Set));
        lv2_atom_forge_key(&forge, urids.map(LV2_PATCH__property));
        lv2_atom_forge_urid(&forge, urids.map(lv2_uris::kScaleFile));
        lv2_atom_forge_key(&forge, urids.map(LV2_PATCH__value));
        lv2_atom_forge_path(&forge, path.c_str(), static_cast<uint32_t>(path.size() + 1));
        lv2_atom_forge_pop(&forge, &frame);
        buffer.resize(sizeof(LV2_Atom) + reinterpret_cast<LV2_Atom*>(buffer.data())->size);
        instance.runWithAtoms(1, {buffer});
        std::filesystem::remove_all(folder);
        return true;
    }

private:
    TestInstance instance{lv2World()};
};
#endif

#if defined(LUMIVOX_STATE_STANDALONE)
class MidiAtTheStart final : public MidiEventSource {
public:
    explicit MidiAtTheStart(const std::vector<Midi>& midi) : messages(midi) {}
    [[nodiscard]] uint32_t count() const override { return static_cast<uint32_t>(messages.size()); }
    bool get(uint32_t index, MidiEventView& event) const override {
        event = {0, messages[index].data(), messages[index].size()};
        return true;
    }

private:
    const std::vector<Midi>& messages;
};

// The program's instrument, its state file (one per instance, in the
// temporary folder) and its period's render.
class StandaloneSubject final : public Subject {
public:
    StandaloneSubject() {
        static int made = 0;
        statePath = (std::filesystem::temp_directory_path() /
                     ("lumivox-state-restore-" + std::to_string(getpid()) + "-" +
                      std::to_string(made++) + ".state"))
                        .string();
    }
    ~StandaloneSubject() override { std::filesystem::remove(statePath); }
    StandaloneSubject(const StandaloneSubject&) = delete;
    StandaloneSubject& operator=(const StandaloneSubject&) = delete;
    void set(int32_t index, float normalized) override {
        instrument.setParameter(index, normalized);
    }
    double value(int32_t index) override { return instrument.getParameter(index); }
    Stereo render(int32_t frames, const std::vector<Midi>& midi) override {
        Stereo out{std::vector<float>(static_cast<size_t>(frames)),
                   std::vector<float>(static_cast<size_t>(frames))};
        const std::vector<Midi> none;
        for (int32_t done = 0; done < frames; done += kBlock) {
            const MidiAtTheStart events(done == 0 ? midi : none);
            renderer.render(events, out.left.data() + done, out.right.data() + done,
                            static_cast<uint32_t>(std::min(kBlock, frames - done)), kRate);
        }
        return out;
    }
    bool restoreFrom(Subject& saved) override {
        auto& from = static_cast<StandaloneSubject&>(saved);
        StartState start;
        start.statePath = from.statePath;
        if (saveInstrumentState(from.instrument, start)) {
            return false;
        }
        StandaloneOptions options;
        options.statePath = from.statePath;
        return !prepareInstrument(instrument, options).problem.has_value();
    }
    bool takeScale(const std::string& scl, const std::string& kbm) override {
        return !instrument.loadScale(scl, kbm).has_value();
    }

private:
    Instrument instrument;
    ControllerMap controllers;
    PeriodRenderer renderer{instrument, controllers};
    std::string statePath;
};
#endif

// A value away from the default of every row of the table: a menu's next
// entry, a switch's other position, and a continuous value 0.37 of the way
// from its default.
float awayFromDefault(int32_t index) {
    const ParamEntry& row = kParamDefaults[index];
    const float normalizedDefault = normalizedFromPlain(row, row.defaultValue);
    const std::span<const char* const> entries = row.entries;
    if (!entries.empty()) {
        const auto position = static_cast<size_t>(std::lround(normalizedDefault));
        return static_cast<float>((position + 1) % entries.size());
    }
    if (row.kind == ParamKind::Switch) {
        return normalizedDefault < 0.5F ? 1.0F : 0.0F;
    }
    return normalizedDefault + 0.37F <= 1.0F ? normalizedDefault + 0.37F
                                             : normalizedDefault - 0.37F;
}

// What the saved instances hold: every parameter away from its default, and
// each voice's levels of its own (the selection shows voice 0's).
InstrumentState awayFromDefaults() {
    InstrumentState state = Instrument::defaultState();
    for (int32_t i = 0; i < kNumParams; ++i) {
        state.normalized[i] = awayFromDefault(i);
        state.plain[i] = plainFromNormalized(kParamDefaults[i], state.normalized[i]);
    }
    for (int32_t v = 0; v < kNumVoices; ++v) {
        for (int32_t h = 0; h < kNumHarmonics; ++h) {
            // As a level set through its parameter comes out.
            const int32_t index = kParamHarm1 + h;
            const float level = state.plain[index] * (1.0F - 0.15F * static_cast<float>(v));
            state.levels[v][h] =
                v == 0 ? state.plain[index]
                       : plainFromNormalized(kParamDefaults[index], normalizeValue(index, level));
        }
    }
    state.chordType = state.plain[kParamMidi] != 0.0F
                          ? kChordMidiVoices
                          : static_cast<int32_t>(state.plain[kParamChords]);
    return state;
}

// Sets a subject to a state as a user would, through its parameters: bypassed
// while it is set (so that the engine renders nothing before the first
// sound), the switch and values first, then every voice's levels through
// the selection, then the selection and Bypass as the state has them.
void setTo(Subject& subject, const InstrumentState& state) {
    subject.set(kParamBypass, 1.0F);
    for (int32_t i = 0; i < kNumParams; ++i) {
        const bool setLater =
            i == kParamBypass || i == kParamSelect || (i >= kParamHarm1 && i <= kParamHarm5);
        if (!setLater) {
            subject.set(i, state.normalized[i]);
        }
    }
    for (int32_t v = 0; v < kNumVoices; ++v) {
        subject.set(kParamSelect, static_cast<float>(v + 1));
        for (int32_t h = 0; h < kNumHarmonics; ++h) {
            subject.set(kParamHarm1 + h, normalizeValue(kParamHarm1 + h, state.levels[v][h]));
        }
    }
    subject.set(kParamSelect, state.normalized[kParamSelect]);
    subject.set(kParamBypass, state.normalized[kParamBypass]);
}

// What both instances play after the state: a block as the state leaves it
// (bypassed), then five notes from silence (every voice a note, so that no
// oscillator runs on a pitch only one of them had), their release, and the
// chord once MIDI is off. Smooth's fades are in each part.
std::vector<Stereo> play(Subject& subject) {
    const std::vector<Midi> on{
        {0x90, 60, 100}, {0x90, 64, 90}, {0x90, 67, 110}, {0x90, 71, 80}, {0x90, 74, 127}};
    std::vector<Midi> off;
    for (const Midi& m : on) {
        off.push_back({0x80, m[1], 0});
    }
    std::vector<Stereo> parts;
    parts.push_back(subject.render(kBlock, {}));
    subject.set(kParamBypass, 0.0F);
    parts.push_back(subject.render(16 * kBlock, on));
    parts.push_back(subject.render(8 * kBlock, off));
    subject.set(kParamMidi, 0.0F);
    parts.push_back(subject.render(16 * kBlock, {}));
    return parts;
}

int64_t firstDifference(const std::vector<float>& a, const std::vector<float>& b) {
    for (size_t n = 0; n < std::min(a.size(), b.size()); ++n) {
        if (std::bit_cast<uint32_t>(a[n]) != std::bit_cast<uint32_t>(b[n])) {
            return static_cast<int64_t>(n);
        }
    }
    return a.size() == b.size() ? -1 : static_cast<int64_t>(std::min(a.size(), b.size()));
}

double energy(const std::vector<float>& samples) {
    double sum = 0.0;
    for (const float s : samples) {
        sum += static_cast<double>(s) * s;
    }
    return sum;
}

struct Format {
    const char* name;
    std::function<std::unique_ptr<Subject>()> make;
};

const std::vector<Format>& formats() {
    static const std::vector<Format> rows {
#if defined(LUMIVOX_STATE_VST)
        {"VST 2.4 chunk", [] { return std::make_unique<VstSubject>(); }},
#endif
#if defined(LUMIVOX_STATE_VST3)
            {"VST3 setState", [] { return std::make_unique<Vst3Subject>(Vst3Restore::kSetState); }},
            {"VST3 setComponentState",
             [] { return std::make_unique<Vst3Subject>(Vst3Restore::kSetComponentState); }},
            {"VST3 both, as hosts do",
             [] { return std::make_unique<Vst3Subject>(Vst3Restore::kBoth); }},
#endif
#if defined(LUMIVOX_STATE_CLAP)
            {"CLAP state", [] { return std::make_unique<ClapSubject>(); }},
#endif
#if defined(LUMIVOX_STATE_LV2)
            {"LV2 state", [] { return std::make_unique<Lv2Subject>(); }},
#endif
#if defined(LUMIVOX_STATE_STANDALONE)
            {"standalone state file", [] { return std::make_unique<StandaloneSubject>(); }},
#endif
    };
    return rows;
}

// The state and the setting by hand agree: every value away from its
// default, the levels where the state puts them.
TEST(StateRestore, TheSavedInstanceHoldsEveryParameterAwayFromItsDefault) {
    const InstrumentState target = awayFromDefaults();
    Instrument instrument;
    const InstrumentState fresh = instrument.captureState();
    struct Direct final : Subject {
        Instrument& i;
        explicit Direct(Instrument& i) : i(i) {}
        void set(int32_t index, float normalized) override { i.setParameter(index, normalized); }
        double value(int32_t index) override { return i.getParameter(index); }
        Stereo render(int32_t, const std::vector<Midi>&) override { return {}; }
        bool restoreFrom(Subject&) override { return false; }
        bool takeScale(const std::string&, const std::string&) override { return false; }
    } direct(instrument);
    setTo(direct, target);
    const InstrumentState held = instrument.captureState();
    for (int32_t i = 0; i < kNumParams; ++i) {
        SCOPED_TRACE(kParamDefaults[i].name);
        EXPECT_NE(held.normalized[i], fresh.normalized[i]);
        EXPECT_EQ(held.normalized[i], target.normalized[i]);
        EXPECT_EQ(held.plain[i], target.plain[i]);
    }
    EXPECT_EQ(held.levels, target.levels);
    EXPECT_EQ(held.chordType, target.chordType);
}

TEST(StateRestore, ARestoredInstanceHoldsAndRendersWhatTheSavedOneDid) {
    const InstrumentState target = awayFromDefaults();
    ASSERT_FALSE(formats().empty());
    for (const Format& format : formats()) {
        SCOPED_TRACE(format.name);
        const std::unique_ptr<Subject> saved = format.make();
        const std::unique_ptr<Subject> restored = format.make();
        setTo(*saved, target);
        ASSERT_TRUE(restored->restoreFrom(*saved));
        for (int32_t i = 0; i < kNumParams; ++i) {
            EXPECT_EQ(restored->value(i), saved->value(i)) << kParamDefaults[i].name;
        }
        const std::vector<Stereo> expected = play(*saved);
        const std::vector<Stereo> got = play(*restored);
        ASSERT_EQ(got.size(), expected.size());
        for (size_t part = 0; part < got.size(); ++part) {
            SCOPED_TRACE("part " + std::to_string(part));
            if (part > 0) {
                ASSERT_GT(energy(expected[part].left), 1.0) << "the part sounds";
            }
            EXPECT_EQ(firstDifference(got[part].left, expected[part].left), -1);
            EXPECT_EQ(firstDifference(got[part].right, expected[part].right), -1);
        }
    }
}

#if defined(LUMIVOX_STATE_LV2)
// A preset as a host loads it sounds as its values set by hand: the same
// fades, to within the rounding of the ports' units (the values set by hand
// pass through them).
TEST(StateRestore, EveryLv2PresetSoundsAsItsValuesSetByHand) {
    TestWorld& world = lv2World();
    auto* map = static_cast<LV2_URID_Map*>(world.urids().mapFeature()->data);
    const std::span<const FactoryPreset> presets = factoryPresets();
    ASSERT_EQ(world.presetUris().size(), presets.size());
    for (const FactoryPreset& preset : presets) {
        SCOPED_TRACE(preset.label);
        const std::string uri = [&] {
            for (const std::string& u : world.presetUris()) {
                if (u.ends_with(preset.slug)) {
                    return u;
                }
            }
            return std::string{};
        }();
        ASSERT_FALSE(uri.empty());
        LilvNode* node = lilv_new_uri(world.world(), uri.c_str());
        const std::unique_ptr<LilvState, LilvStateDeleter> state(
            lilv_state_new_from_world(world.world(), map, node));
        lilv_node_free(node);
        ASSERT_NE(state, nullptr);

        Lv2Subject byHand;
        setTo(byHand, preset.state);
        Lv2Subject loaded;
        loaded.load(state.get());
        const std::vector<Stereo> expected = play(byHand);
        const std::vector<Stereo> got = play(loaded);
        for (size_t part = 1; part < got.size(); ++part) {
            SCOPED_TRACE("part " + std::to_string(part));
            ASSERT_GT(energy(expected[part].left), 1.0) << "the part sounds";
            double largest = 0.0;
            size_t where = 0;
            for (size_t n = 0; n < got[part].left.size(); ++n) {
                const double d =
                    std::fabs(static_cast<double>(got[part].left[n]) - expected[part].left[n]);
                if (d > largest) {
                    largest = d;
                    where = n;
                }
            }
            EXPECT_LT(largest, 1e-4) << "at frame " << where;
        }
    }
}
#endif

// A Scala scale comes back through every format's state path: the restored
// instance plays the saved one's samples in Scale, which differ from those
// of one without the scale.
TEST(StateRestore, AScaleComesBackThroughEveryFormatsStatePath) {
    std::string nineteen = "! nineteen.scl\nnineteen\n19\n";
    for (int step = 1; step <= 19; ++step) {
        nineteen += std::to_string(1200.0 * step / 19.0) + "\n";
    }
    const std::string mapping = "0\n0\n127\n60\n60\n300\n0\n";
    const std::vector<Midi> notes{{0x90, 61, 100}, {0x90, 64, 90}};
    for (const Format& format : formats()) {
        SCOPED_TRACE(format.name);
        const std::unique_ptr<Subject> saved = format.make();
        const std::unique_ptr<Subject> restored = format.make();
        const std::unique_ptr<Subject> without = format.make();
        for (Subject* subject : {saved.get(), without.get()}) {
            subject->set(kParamMidi, 1.0F);
            subject->set(kParamTuning, 2.0F);  // Scale
            subject->set(kParamHarm1, 0.8F);
        }
        ASSERT_TRUE(saved->takeScale(nineteen, mapping));
        ASSERT_TRUE(restored->restoreFrom(*saved));
        const Stereo expected = saved->render(8 * kBlock, notes);
        const Stereo got = restored->render(8 * kBlock, notes);
        ASSERT_GT(energy(expected.left), 1.0) << "it sounds";
        EXPECT_EQ(firstDifference(got.left, expected.left), -1);
        EXPECT_EQ(firstDifference(got.right, expected.right), -1);
        EXPECT_NE(firstDifference(without->render(8 * kBlock, notes).left, expected.left), -1)
            << "the scale tunes it";
    }
}

}  // namespace
