// save() on a host thread while run() renders on the audio thread, as hosts
// save a session during playback: every state saved meanwhile is whole (it
// decodes, with its port values), and the audio thread is never held up.
// Built for ThreadSanitizer too, which watches the shared values.
#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <lv2/atom/atom.h>
#include <lv2/state/state.h>

#include "instrument.h"
#include "lv2_plugin.h"
#include "lv2_ports.h"
#include "lv2_urid_table.h"
#include "lv2_uris.h"

namespace {

constexpr uint32_t kBlock = 128;
constexpr size_t kAtomBytes = 4096;

struct SavedKeys {
    std::map<uint32_t, std::vector<uint8_t>> values;
};

LV2_State_Status storeCopy(LV2_State_Handle handle, uint32_t key, const void* value, size_t size,
                           uint32_t /*type*/, uint32_t /*flags*/) {
    const auto* bytes = static_cast<const uint8_t*>(value);
    static_cast<SavedKeys*>(handle)->values[key].assign(bytes, bytes + size);
    return LV2_STATE_SUCCESS;
}

TEST(Lv2Concurrency, StatesSavedDuringRunAreWhole) {
    // Built before the audio thread starts: it maps no URIs of its own later.
    UridTable urids;
    const LV2_URID stateKey = urids(lv2_uris::kStateKey);
    const LV2_URID portsKey = urids(lv2_uris::kPortsKey);
    LumivoxLv2 plugin(48000.0, urids.map());
    std::array<float, kNumParams> controls{};
    std::vector<uint64_t> events(kAtomBytes / 8);
    std::vector<uint64_t> notify(kAtomBytes / 8);
    std::vector<float> left(kBlock), right(kBlock);
    float volumeInForce = 0.0F;
    for (int32_t i = 0; i < kNumParams; ++i) {
        controls[static_cast<size_t>(i)] = lv2_ports::portRange(i).defaultValue;
        plugin.connectPort(lv2_ports::paramPort(i), &controls[static_cast<size_t>(i)]);
    }
    plugin.connectPort(lv2_ports::kControlIn, events.data());
    plugin.connectPort(lv2_ports::kAudioOutLeft, left.data());
    plugin.connectPort(lv2_ports::kAudioOutRight, right.data());
    plugin.connectPort(lv2_ports::kNotify, notify.data());
    plugin.connectPort(lv2_ports::kVolumeInForce, &volumeInForce);
    plugin.activate();
    const LV2_URID sequenceType = urids(LV2_ATOM__Sequence);

    std::atomic<bool> stop{false};
    std::atomic<int> cycles{0};
    // The host's port buffers belong to the audio thread, which moves them itself.
    std::thread audio([&] {
        for (int cycle = 0; !stop.load(std::memory_order_relaxed); ++cycle) {
            auto* sequence = reinterpret_cast<LV2_Atom_Sequence*>(events.data());
            sequence->atom = {sizeof(LV2_Atom_Sequence_Body), sequenceType};
            sequence->body = {0, 0};
            reinterpret_cast<LV2_Atom*>(notify.data())->size = kAtomBytes - sizeof(LV2_Atom);
            controls[kParamSelect] = static_cast<float>(cycle % 6);
            controls[kParamHarm1 + cycle % 5] = static_cast<float>(cycle % 100);
            controls[kParamChords] = static_cast<float>(cycle % 5);
            plugin.run(kBlock);
            cycles.fetch_add(1, std::memory_order_relaxed);
        }
    });

    // Saves overlap runs: they start once the audio thread runs, and go on
    // until it has rendered many blocks meanwhile.
    while (cycles.load(std::memory_order_relaxed) < 10) {
        std::this_thread::yield();
    }
    const int firstCycle = cycles.load(std::memory_order_relaxed);
    int whole = 0;
    int saves = 0;
    for (; saves < 300 || cycles.load(std::memory_order_relaxed) < firstCycle + 200; ++saves) {
        SavedKeys saved;
        ASSERT_EQ(plugin.save(storeCopy, &saved), LV2_STATE_SUCCESS);
        const auto state = saved.values.find(stateKey);
        const auto ports = saved.values.find(portsKey);
        ASSERT_NE(state, saved.values.end());
        ASSERT_NE(ports, saved.values.end());
        const bool decodes =
            state_format::decode(state->second, Instrument::defaultState()).has_value();
        EXPECT_TRUE(decodes) << "save " << saves;
        EXPECT_EQ(ports->second.size(), sizeof(LV2_Atom_Vector_Body) + kNumParams * sizeof(float));
        whole += decodes ? 1 : 0;
        std::this_thread::yield();
    }
    stop.store(true, std::memory_order_relaxed);
    audio.join();
    EXPECT_EQ(whole, saves);
}

}  // namespace
