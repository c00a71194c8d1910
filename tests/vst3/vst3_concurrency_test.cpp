// The host's two threads at once, as VST3 hosts run them: process on an audio
// thread with notes, parameter changes and the peak guard's reports, while
// the UI thread sets and reads values, saves and restores the state. Checked
// here for what must hold after it; in the tsan preset, ThreadSanitizer
// checks every access on the way (the handler's calls too, which must all
// come from the UI thread).
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "param_ids.h"
#include "vst3_host.h"

namespace {

TEST(Vst3Concurrency, ProcessWhileTheUiThreadSetsReadsSavesAndRestores) {
    Vst3Host host(LUMIVOX_VST3_BUNDLE_DIR);
    ASSERT_TRUE(host.ok()) << host.error();
    host.start(48000.0, 256);
    const std::vector<uint8_t> start = host.saveState();
    std::atomic<bool> done{false};
    std::atomic<int> blocks{0};
    std::thread audio([&] {
        std::vector<float> left;
        std::vector<float> right;
        for (int b = 0; b < 2000; ++b) {
            const std::vector<Vst3Point> changes{
                {kParamVolume, b % 256, 1.0},
                {kParamHarm1 + static_cast<uint32_t>(b % 5), 3, 1.0},
                {kParamSelect, 100, (b % 6) / 5.0}};
            const std::vector<Vst3Note> notes{{b % 200, (b & 1) != 0, 60, 0.7F}};
            host.process(256, left, right, changes, notes);
            blocks.fetch_add(1);
        }
        done = true;
    });
    int rounds = 0;
    while (!done) {
        host.setNormalized(kParamNote, (rounds % 100) / 100.0);
        host.setNormalized(kParamChords, (rounds % 5) / 4.0);
        (void)host.normalized(kParamVolume);
        const std::vector<uint8_t> state = host.saveState();
        EXPECT_EQ(host.restoreState(rounds % 2 == 0 ? state : start), V3_OK);
        ++rounds;
    }
    audio.join();
    EXPECT_EQ(blocks.load(), 2000);
    EXPECT_GT(rounds, 0);
}

}  // namespace
