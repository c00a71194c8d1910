// The main thread at work while process renders on the audio thread, as a
// host and a user make it: the editor's changes and gestures, states saved
// and loaded, values read. Every state saved meanwhile loads again, the
// editor's reports reach the host through process, and ThreadSanitizer (the
// tsan preset builds this) watches every shared value.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "clap_host.h"
#include "clap_plugin.h"
#include "param_ids.h"

namespace {

constexpr uint32_t kBlock = 128;

TEST(ClapConcurrency, TheMainThreadWorksWhileProcessRenders) {
    const ClapModule module(clap_entry);
    ASSERT_NE(module.factory(), nullptr) << module.error();
    ClapInstance instance(module);
    ASSERT_NE(instance.plugin(), nullptr) << instance.error();
    Instrument& core = LumivoxClap::from(instance.plugin())->instrument();
    ASSERT_TRUE(instance.activate(48000.0, kBlock));

    // Made before the audio thread starts: the host's lists are not the plug-in's business.
    std::vector<ClapEventList> lists(16);
    for (size_t n = 0; n < lists.size(); ++n) {
        lists[n].noteOn(static_cast<uint32_t>(n), static_cast<int16_t>(48 + n), 0.7);
        lists[n].paramValue(64, kParamSelect, static_cast<double>(n % 6));
        lists[n].paramValue(100, kParamHarm1, 0.05 * static_cast<double>(n));
    }
    std::atomic<bool> done{false};
    std::thread audio([&] {
        std::vector<float> left(kBlock), right(kBlock);
        for (int block = 0; block < 3000; ++block) {
            instance.process(kBlock, lists[static_cast<size_t>(block) % lists.size()], left, right);
        }
        done = true;
    });

    int saved = 0;
    int loaded = 0;
    std::vector<uint8_t> state;
    for (int round = 0; !done && round < 4000; ++round) {
        core.beginGesture(kParamHarm2);
        core.setParameterAutomated(kParamHarm2, 0.01F * static_cast<float>(round % 100));
        core.endGesture(kParamHarm2);
        saved += instance.saveState(state) ? 1 : 0;
        loaded += instance.loadState(state) ? 1 : 0;
        (void)instance.paramValue(kParamVolume);
    }
    audio.join();
    instance.flush(ClapEventList{});  // what the last blocks left waiting
    ASSERT_LT(instance.outputEvents.size(), instance.outputEvents.capacity()) << "none lost";
    EXPECT_GT(saved, 0);
    EXPECT_EQ(loaded, saved);
    int begins = 0;
    int ends = 0;
    for (const ClapOutputEvent& e : instance.outputEvents) {
        if (e.paramId == kParamHarm2) {
            begins += e.type == CLAP_EVENT_PARAM_GESTURE_BEGIN ? 1 : 0;
            ends += e.type == CLAP_EVENT_PARAM_GESTURE_END ? 1 : 0;
        }
    }
    EXPECT_GT(begins, 0);
    EXPECT_EQ(begins, ends);
    EXPECT_EQ(instance.wrongThreadCalls, 0);
}

}  // namespace
