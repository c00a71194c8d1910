// Saved state, restore orders, presets and the messages to the UI, through
// a lilv host and the plug-in's state interface.
#include <gtest/gtest.h>

#include <lv2/atom/forge.h>
#include <lv2/atom/util.h>
#include <lv2/patch/patch.h>
#include <lv2/state/state.h>

#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "lv2_ports.h"
#include "lv2_test_host.h"
#include "lv2_uris.h"
#include "param_table.h"

namespace {

using Levels = std::array<float, 5>;

// Used both as the block size and as a whole render length: render(kBlock, kBlock) is exactly one
// run of the plug-in, the shortest step that lets it see changed ports.
constexpr uint32_t kBlock = 256;

// lilv states come from a C API and must go back through lilv_state_free, so plain delete would be
// wrong; this also frees them when an ASSERT leaves a test early.
struct StateDeleter {
    void operator()(LilvState* state) const { lilv_state_free(state); }
};
using StatePtr = std::unique_ptr<LilvState, StateDeleter>;

// Relies on the five harmonic rows following kParamHarm1 without a gap in the parameter table. It
// writes port values only; the plug-in meets them in the next run, so callers render afterwards.
void setHarmonicPorts(TestInstance& instance, const Levels& levels) {
    for (int32_t h = 0; h < 5; ++h) {
        instance.setPort(kParamHarm1 + h, levels[static_cast<size_t>(h)]);
    }
}

// DUR7 with voice v sounding only harmonic v + 1, set through the ports as a
// user sets them; then voice 2 selected, so that the harmonic ports still hold
// voice 4's levels while the instrument shows voice 2's.
void givePerVoiceLevels(TestInstance& instance) {
    instance.setPort(kParamChords, 3.0F);
    instance.setPort(kParamVolume, -6.0F);
    // The selection gets a run of its own before the harmonic ports move, so the plug-in never
    // meets both changes in one run. Pass 0 writes {100, 0, 0, 0, 0} with voice 1 selected, pass 3
    // writes {0, 0, 0, 100, 0} with voice 4 selected.
    for (int32_t voice = 0; voice < 4; ++voice) {
        instance.setPort(kParamSelect, static_cast<float>(voice + 1));
        instance.render(kBlock, kBlock);
        Levels levels{};
        levels[static_cast<size_t>(voice)] = 100.0F;
        setHarmonicPorts(instance, levels);
        instance.render(kBlock, kBlock);
    }
    instance.setPort(kParamSelect, 2.0F);
    // This run carries only the new selection. The harmonic ports keep {0, 0, 0, 100, 0} from the
    // last pass, which is the mismatch the tests build on.
    instance.render(kBlock, kBlock);
}

// Measures the left channel only and drops the first 2400 frames, so that the start of the sound
// does not blur the reading. The render must be longer than that: of 24000 frames, 21600 are
// measured.
double magnitudeAt(const StereoRender& out, double hz) {
    const std::vector<float> settled(out.left.begin() + 2400, out.left.end());
    return toneMagnitude(settled, hz, TestInstance::kSampleRate);
}

// The four voices' own partials sound; the partials a lost level would add do not.
void expectPerVoiceSpectrum(const StereoRender& out) {
    const double semitone = std::pow(2.0, 1.0 / 12.0);
    // Root, major third, fifth and minor seventh above 440 Hz in equal temperament: about 440,
    // 554.4, 659.3 and 784 Hz.
    const std::array<double, 4> roots{440.0, 440.0 * std::pow(semitone, 4),
                                      440.0 * std::pow(semitone, 7),
                                      440.0 * std::pow(semitone, 10)};
    // Both start at the far end of their range, so the first partial measured on each side
    // replaces them.
    double weakest = 1e9;
    double loudestAbsent = 0.0;
    for (size_t voice = 0; voice < roots.size(); ++voice) {
        for (size_t h = 0; h < 5; ++h) {
            // Twenty readings, four expected and sixteen not. Voice index 1 should sound 2 x 554.4
            // = 1108.7 Hz, while its 554.4 Hz fundamental must be missing. Each expected partial
            // is more than 100 Hz away from the nearest unexpected one, so no reading is mistaken
            // for its neighbour.
            const double m = magnitudeAt(out, roots[voice] * static_cast<double>(h + 1));
            if (h == voice) {
                weakest = std::min(weakest, m);
            } else {
                loudestAbsent = std::max(loudestAbsent, m);
            }
        }
    }
    // An absolute floor, so that the ratio below is taken against a tone that really sounds.
    EXPECT_GT(weakest, 0.005);
    // A factor of 20 is about 26 dB between the quietest wanted partial and the loudest unwanted
    // one.
    EXPECT_LT(loudestAbsent, weakest / 20.0);
}

// Stricter than comparing floats: 0.0 and -0.0 count as different, and a NaN equals one with the
// same bits. The size test comes first, so memcmp never reads past the shorter vector.
bool sameBits(const std::vector<float>& a, const std::vector<float>& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
}

// The user pointer handed through lilv to emitPort. It borrows the instance, which must outlive
// the call that emits the values.
struct PortsOnly {
    TestInstance* instance;
};

// Called by lilv for the port values held in a state. The symbol is looked up in the parameter
// table; a symbol without a row, or a value that is not four bytes long, is passed over without an
// error.
void emitPort(const char* symbol, void* user, const void* value, uint32_t size, uint32_t /*type*/) {
    auto* target = static_cast<PortsOnly*>(user)->instance;
    for (int32_t i = 0; i < kNumParams; ++i) {
        if (std::strcmp(paramRow(i).symbol, symbol) == 0 && size == sizeof(float)) {
            float v = 0.0F;
            // The value arrives as an untyped pointer with no promise of alignment, hence a copy
            // instead of a cast.
            std::memcpy(&v, value, sizeof(v));
            target->setPort(i, v);
        }
    }
}

// The state interface's restore without lilv: the instance's own entry, with
// a retrieve that answers from a table.
struct Stored {
    // retrieveFrom hands out a pointer straight into this storage, so the table must stay alive
    // and unchanged while a restore runs.
    std::vector<uint8_t> bytes;
    LV2_URID type;
};
using StoredKeys = std::map<LV2_URID, Stored>;

// The handle is the StoredKeys table itself. A null result is how the state interface says that a
// key is not stored; size, type and flags are then left unwritten.
const void* retrieveFrom(LV2_State_Handle handle, uint32_t key, size_t* size, uint32_t* type,
                         uint32_t* flags) {
    const auto& keys = *static_cast<const StoredKeys*>(handle);
    const auto found = keys.find(key);
    if (found == keys.end()) {
        return nullptr;
    }
    *size = found->second.bytes.size();
    *type = found->second.type;
    *flags = LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE;
    return found->second.bytes.data();
}

// Returns the plug-in's own status, which lilv_state_restore does not pass on. Only stored keys
// are offered: the ports keep their values, so a caller that wants them changed must set them.
LV2_State_Status restoreDirect(TestInstance& instance, const StoredKeys& keys) {
    const auto* state = static_cast<const LV2_State_Interface*>(
        lilv_instance_get_extension_data(instance.instance(), LV2_STATE__interface));
    // The const_cast is needed only because the handle is a plain void pointer; retrieveFrom turns
    // it back to const and never writes through it. No flags and no features are given.
    return state->restore(lilv_instance_get_handle(instance.instance()), retrieveFrom,
                          const_cast<StoredKeys*>(&keys), 0, nullptr);
}

class Lv2State : public ::testing::Test {
protected:
    // googletest builds a new fixture for each test, so URIDs are shared by the instances within
    // one test and not between tests. The instances are locals of the test body and are therefore
    // gone before the world they refer to.
    TestWorld world;
};

TEST_F(Lv2State, PerVoiceLevelsComeBackWhateverOrderTheHostRestoresIn) {
    TestInstance original(world);
    givePerVoiceLevels(original);
    // Proves the sound before anything is saved, so that a later mismatch points at saving or
    // restoring and not at the setup.
    expectPerVoiceSpectrum(original.render(24000, kBlock));
    const StatePtr saved(original.save());
    ASSERT_NE(saved, nullptr);

    // lilv's order: the state, then the ports.
    TestInstance lilvOrder(world);
    // Restored before its first run, though already activated by the constructor. The ports are
    // written through the host's setPortValue callback in the same call.
    lilvOrder.restore(saved.get());
    // Also the bit-exact reference for the ports-first instance below, which likewise starts from
    // its very first frame.
    const StereoRender reference = lilvOrder.render(24000, kBlock);
    expectPerVoiceSpectrum(reference);

    // Ardour's: activated, a run at the defaults, the state, and the saved
    // port values only in the next run.
    TestInstance ardourOrder(world);
    ardourOrder.render(kBlock, kBlock);
    TestInstance silentTwin(world);
    silentTwin.render(kBlock, kBlock);
    const auto* state = static_cast<const LV2_State_Interface*>(
        lilv_instance_get_extension_data(ardourOrder.instance(), LV2_STATE__interface));
    ASSERT_NE(state, nullptr);
    // A null port callback makes lilv restore the plug-in's properties alone; the ports stay at
    // their defaults until the emit call below.
    lilv_state_restore(saved.get(), ardourOrder.instance(), nullptr, nullptr, 0, nullptr);
    PortsOnly target{&ardourOrder};
    lilv_state_emit_port_values(saved.get(), emitPort, &target);
    // Judged by its spectrum and not bit by bit, since this instance has already run one block
    // more than the reference.
    const StereoRender afterRun = ardourOrder.render(24000, kBlock);
    // The first block ran before the restore; from then on the same instrument.
    expectPerVoiceSpectrum(afterRun);

    // The ports first, then the state.
    TestInstance portsFirst(world);
    PortsOnly first{&portsFirst};
    // Writes the port buffers without a run in between, so the plug-in's restore is called before
    // it has processed any of these values.
    lilv_state_emit_port_values(saved.get(), emitPort, &first);
    lilv_state_restore(saved.get(), portsFirst.instance(), nullptr, nullptr, 0, nullptr);
    EXPECT_TRUE(sameBits(portsFirst.render(24000, kBlock).left, reference.left));
}

TEST_F(Lv2State, AStateWithoutOurKeyRestoresTheDefaultsAndABadOneChangesNothing) {
    UridMap& urids = world.urids();
    // The numbers must come from the map the instances were given, because a URID has no meaning
    // outside the map that issued it.
    const LV2_URID stateKey = urids.map(lv2_uris::kStateKey);
    const LV2_URID chunk = urids.map(LV2_ATOM__Chunk);
    const LV2_URID atomFloat = urids.map(LV2_ATOM__Float);
    const std::vector<uint8_t> garbage{'L', 'M', 'V', 'X', 9, 0, 0, 0, 1, 2, 3};
    // One row per kind of stored table. The status is what the plug-in's restore must return, and
    // the silent flag chooses which of the two checks on the sound applies.
    struct Case {
        const char* name;
        StoredKeys keys;
        LV2_State_Status status;
        bool silent;  // the defaults sound nothing; the settings do
    };
    const std::vector<Case> cases{
        {"no key of ours", {}, LV2_STATE_SUCCESS, true},
        {"a damaged form", {{stateKey, {garbage, chunk}}}, LV2_STATE_ERR_BAD_TYPE, false},
        {"a value of the wrong type",
         {{stateKey, {std::vector<uint8_t>(4, 0), atomFloat}}},
         LV2_STATE_ERR_BAD_TYPE,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both instances get the same ports and the same first run, but only one is restored. The
        // other is the measure of what "changes nothing" sounds like, down to the bit.
        TestInstance restored(world);
        TestInstance untouched(world);
        for (TestInstance* instance : {&restored, &untouched}) {
            instance->setPort(kParamSmooth, 0.0F);  // silent at once when the level goes
            instance->setPort(kParamHarm1, 100.0F);
            instance->render(kBlock, kBlock);
        }
        EXPECT_EQ(restoreDirect(restored, c.keys), c.status);
        // restoreDirect leaves the ports alone, so the harmonic port still holds 100 here and has
        // to be lowered by hand.
        if (c.silent) {
            // A host sets the ports to the state's, here the defaults.
            restored.setPort(kParamHarm1, 0.0F);
            untouched.setPort(kParamHarm1, 0.0F);
        }
        const StereoRender after = restored.render(4096, kBlock);
        // Squares are summed in double, where even the smallest float's square stays above zero.
        // An energy of exactly 0 therefore means that every sample is zero.
        double energy = 0.0;
        for (const float x : after.left) {
            energy += static_cast<double>(x) * x;
        }
        if (c.silent) {
            EXPECT_EQ(energy, 0.0);
        } else {
            // The twin is rendered with the same length and block size, as bit equality needs both
            // to have run the same sequence of blocks.
            EXPECT_TRUE(sameBits(after.left, untouched.render(4096, kBlock).left));
        }
    }
}

TEST_F(Lv2State, EveryPresetLoadsAndSoundsWithoutThePeakGuard) {
    const std::vector<std::string> presets = world.presetUris();
    // Without a minimum, an empty list would let the loop below pass without testing anything.
    EXPECT_GE(presets.size(), 4U);
    for (const std::string& uri : presets) {
        SCOPED_TRACE(uri);
        LilvNode* node = lilv_new_uri(world.world(), uri.c_str());
        // The world can build the state because presetUris has already loaded each preset's own
        // data; the URIs alone would not be enough.
        const StatePtr preset(lilv_state_new_from_world(
            world.world(), static_cast<LV2_URID_Map*>(world.urids().mapFeature()->data), node));
        // Freed before the ASSERT, which returns from the test on failure and would otherwise leak
        // the node.
        lilv_node_free(node);
        ASSERT_NE(preset, nullptr);
        TestInstance instance(world);
        instance.restore(preset.get());
        // What the preset asks for, taken before the run; the volume in force is compared with it
        // after the run.
        const float presetVolume = instance.port(kParamVolume);
        // Two notes held: a MIDI-voices preset needs them; a chord one takes the last.
        const StereoRender out =
            instance.render(48000, kBlock, {{0, {0x90, 57, 100}}, {0, {0x90, 64, 100}}});
        double energy = 0.0;
        float peak = 0.0F;
        for (const float x : out.left) {
            energy += static_cast<double>(x) * x;
            peak = std::max(peak, std::fabs(x));
        }
        // The root mean square, which a short click cannot lift as it lifts the peak. The floor of
        // 0.02 makes a nearly silent preset fail.
        EXPECT_GT(std::sqrt(energy / static_cast<double>(out.left.size())), 0.02);
        EXPECT_LE(peak, 1.0F);
        EXPECT_FLOAT_EQ(instance.volumeInForce(), presetVolume) << "the peak guard lowered Volume";
    }
}

// The values the plug-in sends its UI, read from the notify port.
std::vector<float> reportedPlain(TestWorld& world, const TestInstance& instance) {
    // Reads what the last run left in the notify port. Several reports in one run leave the
    // latest, and no report gives an empty vector, which a test can use to prove that nothing was
    // sent.
    UridMap& urids = world.urids();
    std::vector<float> plain;
    for (const auto& bytes : instance.notifications()) {
        const auto* object = reinterpret_cast<const LV2_Atom_Object*>(bytes.data());
        // The atom type is tested first, since otype exists only in an object's body.
        if (object->atom.type != urids.map(LV2_ATOM__Object) ||
            object->body.otype != urids.map(lv2_uris::kValues)) {
            continue;
        }
        const LV2_Atom* vector = nullptr;
        // The pointer stays null if the object lacks the key. The closing 0 ends the variable
        // argument list and must not be dropped.
        lv2_atom_object_get(object, urids.map(lv2_uris::kPlain), &vector, 0);
        if (vector != nullptr) {
            // The floats start right after the vector's header, which is the atom header plus the
            // element size and type.
            const auto* first = reinterpret_cast<const float*>(
                reinterpret_cast<const LV2_Atom_Vector*>(vector) + 1);
            // The atom's size counts the 8-byte vector body header as well, so a size of 48 means
            // (48 - 8) / 4 = 10 floats.
            plain.assign(first,
                         first + (vector->size - sizeof(LV2_Atom_Vector_Body)) / sizeof(float));
        }
    }
    return plain;
}

// Builds the UI's message as one object with an index and a value. Neither is checked here, so
// that a test can also send values the plug-in has to refuse.
std::vector<uint8_t> setMessage(UridMap& urids, int32_t index, float value) {
    std::vector<uint8_t> buffer(256);
    LV2_Atom_Forge forge{};
    lv2_atom_forge_init(&forge, static_cast<LV2_URID_Map*>(urids.mapFeature()->data));
    lv2_atom_forge_set_buffer(&forge, buffer.data(), buffer.size());
    // The forge keeps a pointer to this frame and enlarges the object's size with each write until
    // the pop, so the frame must live until then.
    LV2_Atom_Forge_Frame frame{};
    lv2_atom_forge_object(&forge, &frame, 0, urids.map(lv2_uris::kSet));
    lv2_atom_forge_key(&forge, urids.map(lv2_uris::kIndex));
    lv2_atom_forge_int(&forge, index);
    lv2_atom_forge_key(&forge, urids.map(lv2_uris::kValue));
    lv2_atom_forge_float(&forge, value);
    lv2_atom_forge_pop(&forge, &frame);
    // Cut to the header plus the body size the forge has counted. Here that is 8 + 56 = 64 bytes:
    // 8 for the object's id and type, and 24 for each padded property.
    buffer.resize(sizeof(LV2_Atom) + reinterpret_cast<LV2_Atom*>(buffer.data())->size);
    return buffer;
}

TEST_F(Lv2State, TheUiHearsTheSelectedVoicesLevelsAndItsSetReachesAPortThatHoldsTheValue) {
    TestInstance instance(world);
    givePerVoiceLevels(instance);
    // Voice 2 is selected; the harmonic ports still hold voice 4's levels.
    std::vector<float> plain = reportedPlain(world, instance);
    // Fatal on purpose: the lines below index the vector, which is empty if no report came.
    ASSERT_EQ(plain.size(), static_cast<size_t>(kNumParams));
    EXPECT_EQ(plain[kParamHarm2], 100.0F);
    EXPECT_EQ(plain[kParamHarm4], 0.0F);
    // The port and the report differ at this point, which shows that the report follows the
    // selected voice and not the port.
    EXPECT_EQ(instance.port(kParamHarm4), 100.0F);

    // The port already holds 100: only the message tells the plug-in.
    instance.runWithAtoms(kBlock, {setMessage(world.urids(), kParamHarm4, 100.0F)});
    // The notify buffer is prepared anew for each run, so this reads only the answer to the
    // message and not the earlier report.
    plain = reportedPlain(world, instance);
    ASSERT_EQ(plain.size(), static_cast<size_t>(kNumParams));
    EXPECT_EQ(plain[kParamHarm4], 100.0F);

    // Nothing changed, nothing sent; a bad message changes nothing.
    instance.runWithAtoms(kBlock, {setMessage(world.urids(), 99, 1.0F),
                                   setMessage(world.urids(), kParamNote, std::nanf(""))});
    EXPECT_TRUE(reportedPlain(world, instance).empty());
}

// The Scala files as the host's file choosers set them: a patch:Set of the
// scale's path (its .kbm beside it comes along) is loaded by the worker, and
// the state brings it back; a bad file changes nothing.
std::vector<uint8_t> fileMessage(UridMap& urids, const char* property, const std::string& path) {
    // The path has no fixed length, so it is added to the room kept for the object and its
    // properties.
    std::vector<uint8_t> buffer(256 + path.size());
    LV2_Atom_Forge forge{};
    lv2_atom_forge_init(&forge, static_cast<LV2_URID_Map*>(urids.mapFeature()->data));
    lv2_atom_forge_set_buffer(&forge, buffer.data(), buffer.size());
    LV2_Atom_Forge_Frame frame{};
    lv2_atom_forge_object(&forge, &frame, 0, urids.map(LV2_PATCH__Set));
    lv2_atom_forge_key(&forge, urids.map(LV2_PATCH__property));
    // Which file is meant travels as a value, the URID of the property, and not as a key of its
    // own.
    lv2_atom_forge_urid(&forge, urids.map(property));
    lv2_atom_forge_key(&forge, urids.map(LV2_PATCH__value));
    lv2_atom_forge_path(&forge, path.c_str(), static_cast<uint32_t>(path.size() + 1));
    lv2_atom_forge_pop(&forge, &frame);
    buffer.resize(sizeof(LV2_Atom) + reinterpret_cast<LV2_Atom*>(buffer.data())->size);
    return buffer;
}

// The file properties the plug-in announced in the last run, by property.
std::map<std::string, std::string> announcedFiles(TestWorld& world, const TestInstance& instance) {
    UridMap& urids = world.urids();
    std::map<std::string, std::string> files;
    for (const auto& bytes : instance.notifications()) {
        const auto* object = reinterpret_cast<const LV2_Atom_Object*>(bytes.data());
        if (object->atom.type != urids.map(LV2_ATOM__Object) ||
            object->body.otype != urids.map(LV2_PATCH__Set)) {
            continue;
        }
        const LV2_Atom* property = nullptr;
        const LV2_Atom* value = nullptr;
        lv2_atom_object_get(object, urids.map(LV2_PATCH__property), &property,
                            urids.map(LV2_PATCH__value), &value, 0);
        // The null tests come first because the type tests read through the pointers. A malformed
        // object fails the test but does not stop the loop, so the remaining announcements are
        // still collected.
        if (property == nullptr || value == nullptr ||
            property->type != urids.map(LV2_ATOM__URID) ||
            value->type != urids.map(LV2_ATOM__Path)) {
            ADD_FAILURE() << "a patch:Set without a URID property and a path";
            continue;
        }
        const LV2_URID which = reinterpret_cast<const LV2_Atom_URID*>(property)->body;
        // A property that is neither file gets a name too, so it makes the map differ from the
        // expected one and does not vanish unseen.
        const std::string name = which == urids.map(lv2_uris::kScaleFile)     ? "scale"
                                 : which == urids.map(lv2_uris::kMappingFile) ? "mapping"
                                                                              : "other";
        // Copied into a string that outlives the message. If a property is announced twice in one
        // run, the later path stays.
        files[name] = static_cast<const char*>(LV2_ATOM_BODY_CONST(value));
    }
    return files;
}

// A body-less object: the host's patch:Get, or the UI's request as it opens.
std::vector<uint8_t> emptyMessage(UridMap& urids, const char* type) {
    std::vector<uint8_t> buffer(64);
    LV2_Atom_Forge forge{};
    lv2_atom_forge_init(&forge, static_cast<LV2_URID_Map*>(urids.mapFeature()->data));
    lv2_atom_forge_set_buffer(&forge, buffer.data(), buffer.size());
    LV2_Atom_Forge_Frame frame{};
    lv2_atom_forge_object(&forge, &frame, 0, urids.map(type));
    lv2_atom_forge_pop(&forge, &frame);
    buffer.resize(sizeof(LV2_Atom) + reinterpret_cast<LV2_Atom*>(buffer.data())->size);
    return buffer;
}

TEST_F(Lv2State, AScaleFileSetByTheHostPlaysAndComesBackWithTheState) {
    const std::string folder = std::filesystem::temp_directory_path() / "lumivox-lv2-scales";
    std::filesystem::create_directories(folder);
    std::string nineteen = "nineteen\n19\n";
    for (int step = 1; step <= 19; ++step) {
        // The lines run from 63.157895 to 1200.000000. The decimal point matters: a Scala file
        // takes a pitch with one as cents and a pitch without one as a ratio.
        nineteen += std::to_string(1200.0 * step / 19.0) + "\n";
    }
    // The temporary stream closes at the end of the statement, so the file is complete on disk
    // before the plug-in is asked to read it.
    std::ofstream(folder + "/nineteen.scl") << nineteen;
    // A linear keyboard mapping: all notes from 0 to 127, the scale starting on note 60, and note
    // 60 tuned to 300 Hz.
    std::ofstream(folder + "/nineteen.kbm") << "0\n0\n127\n60\n60\n300\n0\n";
    // Ends after the note range, with no middle note, reference note or frequency, so it cannot be
    // used as a mapping.
    std::ofstream(folder + "/broken.kbm") << "0\n0\n127\n";

    TestInstance instance(world);
    instance.setPort(kParamTuning, 2.0F);  // Scale
    instance.setPort(kParamMidi, 1.0F);
    instance.setPort(kParamHarm1, 80.0F);
    EXPECT_TRUE(announcedFiles(world, instance).empty()) << "nothing loaded, nothing owed";
    instance.runWithAtoms(kBlock, {emptyMessage(world.urids(), LV2_PATCH__Get)});
    EXPECT_TRUE(announcedFiles(world, instance).empty());
    // The host does scheduled work inside the run that asks for it, so the load and its
    // announcement fall within this single run.
    instance.runWithAtoms(
        kBlock, {fileMessage(world.urids(), lv2_uris::kScaleFile, folder + "/nineteen.scl")});
    // The load announced to the host: the scale and the mapping beside it.
    const std::map<std::string, std::string> loaded{{"scale", folder + "/nineteen.scl"},
                                                    {"mapping", folder + "/nineteen.kbm"}};
    EXPECT_EQ(announcedFiles(world, instance), loaded);
    instance.runWithAtoms(
        kBlock, {fileMessage(world.urids(), lv2_uris::kMappingFile, folder + "/broken.kbm")});
    EXPECT_TRUE(announcedFiles(world, instance).empty()) << "a refused file is not announced";
    // Asked again after the refused file: the answer must still name the earlier mapping, so the
    // refusal replaced nothing.
    instance.runWithAtoms(kBlock, {emptyMessage(world.urids(), LV2_PATCH__Get)});
    EXPECT_EQ(announcedFiles(world, instance), loaded) << "the host's patch:Get answered";
    instance.runWithAtoms(kBlock, {emptyMessage(world.urids(), lv2_uris::kRequest)});
    EXPECT_EQ(announcedFiles(world, instance), loaded) << "a UI that opens learns them";
    // Note 61 is one step above the 300 Hz of note 60: 300 x 2^(1/19) is about 311.1 Hz.
    const double expected = 300.0 * std::pow(2.0, 1.0 / 19.0);
    // 80 % of a fundamental at the default Volume's gain, log2(1.5).
    const double level = 0.9 * 80.0 / 250.0 * std::log2(1.5);
    const StereoRender played = instance.render(48000, kBlock, {{0, {0x90, 61, 127}}});
    EXPECT_NEAR(toneMagnitude(played.left, expected, TestInstance::kSampleRate), level, 0.02);
    // About 317.8 Hz, where note 61 would sound in twelve equal steps; a tone there would mean the
    // scale was ignored.
    EXPECT_LT(
        toneMagnitude(played.left, 300.0 * std::pow(2.0, 1.0 / 12.0), TestInstance::kSampleRate),
        0.01);

    const std::unique_ptr<LilvState, StateDeleter> state(instance.save());
    TestInstance restored(world);
    restored.restore(state.get());
    // Announcements leave only through a run's notify port, so an empty run is needed before they
    // can be read.
    restored.runWithAtoms(kBlock, {});
    EXPECT_EQ(announcedFiles(world, restored), loaded) << "announced after the restore";
    // The restored instance never received a file message, so the pitch can only come from the
    // state.
    const StereoRender again = restored.render(48000, kBlock, {{0, {0x90, 61, 127}}});
    EXPECT_NEAR(toneMagnitude(again.left, expected, TestInstance::kSampleRate), level, 0.02);
    std::filesystem::remove_all(folder);
}

}  // namespace
