// A small LV2 host over lilv for the tests: loads the built bundle, maps
// URIDs, and drives one plug-in instance through its ports block by block,
// with MIDI events at their frames, as a host's audio thread does. One
// thread.
#pragma once

#include <lilv/lilv.h>

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <lv2/atom/atom.h>
#include <lv2/urid/urid.h>
#include <lv2/worker/worker.h>

#include "lv2_ports.h"

struct TestMidi {
    int64_t frame;  // from the start of the render
    std::array<uint8_t, 3> bytes;
};

struct StereoRender {
    std::vector<float> left;
    std::vector<float> right;
};

class UridMap {
public:
    UridMap();
    LV2_URID map(const char* uri);
    const char* unmap(LV2_URID urid) const;
    const LV2_Feature* mapFeature() const { return &mapFeat; }
    const LV2_Feature* unmapFeature() const { return &unmapFeat; }

private:
    std::map<std::string, LV2_URID> ids;
    std::vector<std::string> uris;
    LV2_URID_Map mapData{};
    LV2_URID_Unmap unmapData{};
    LV2_Feature mapFeat{};
    LV2_Feature unmapFeat{};
};

// The world with the bundle loaded, shared by every instance of a test.
class TestWorld {
public:
    TestWorld();
    ~TestWorld();
    TestWorld(const TestWorld&) = delete;
    TestWorld& operator=(const TestWorld&) = delete;

    LilvWorld* world() const { return lilvWorld; }
    const LilvPlugin* plugin() const { return lumivox; }
    UridMap& urids() { return map; }
    // The presets' URIs, each loaded.
    std::vector<std::string> presetUris();

private:
    LilvWorld* lilvWorld = nullptr;
    const LilvPlugin* lumivox = nullptr;
    UridMap map;
};

class TestInstance {
public:
    static constexpr double kSampleRate = 48000.0;
    static constexpr uint32_t kMaxBlock = 4096;

    explicit TestInstance(TestWorld& world);
    ~TestInstance();
    TestInstance(const TestInstance&) = delete;
    TestInstance& operator=(const TestInstance&) = delete;

    // A control port's value as the host holds it, in the port's unit.
    void setPort(int32_t index, float value) { controls[static_cast<size_t>(index)] = value; }
    float port(int32_t index) const { return controls[static_cast<size_t>(index)]; }
    float volumeInForce() const { return volumeOut; }
    // Every input sample of each channel.
    void fillInputs(float left, float right);

    // Runs blocks of blockSize frames, events placed at their frames inside
    // them, and answers both outputs. The outputs are filled with a pattern
    // before each run, so a sample the plug-in does not write shows.
    StereoRender render(int64_t frames, uint32_t blockSize,
                        const std::vector<TestMidi>& events = {});
    // One run of frames, with the atoms given (already framed) as its input.
    void runWithAtoms(uint32_t frames, const std::vector<std::vector<uint8_t>>& objects);

    // The atoms the plug-in wrote to its notify port in the last run.
    std::vector<std::vector<uint8_t>> notifications() const;

    LilvInstance* instance() const { return lilvInstance; }
    TestWorld& world() const { return owner; }
    // Restores a lilv state into the instance, ports included (through setPort).
    void restore(const LilvState* state);
    // Saves the instance with its current port values.
    LilvState* save();

private:
    void clearInput();
    void appendEvent(uint32_t frame, uint32_t type, uint32_t size, const void* body);
    void runBlock(uint32_t frames);
    // The host's worker, as a host that does not render in real time has
    // it: work runs at once, inside the run that schedules it.
    static LV2_Worker_Status scheduleWork(LV2_Worker_Schedule_Handle handle, uint32_t size,
                                          const void* data);

    TestWorld& owner;
    LV2_Worker_Schedule schedule{};
    LV2_Feature scheduleFeature{};
    const LV2_Worker_Interface* worker = nullptr;
    LilvInstance* lilvInstance = nullptr;
    std::array<float, kNumParams> controls{};
    std::vector<uint64_t> controlIn;
    std::vector<uint64_t> notify;
    std::array<std::vector<float>, 2> audioIn;
    std::array<std::vector<float>, 2> audioOut;
    float volumeOut = 0.0F;
    LV2_URID midiEvent = 0;
    LV2_URID atomSequence = 0;
    LV2_URID atomChunk = 0;
};

// Goertzel magnitude of frequency hz in a mono signal, normalised so that a
// sine of amplitude a answers about a.
double toneMagnitude(const std::vector<float>& signal, double hz, double sampleRate);
