// One effect driven from three threads at once, as hosts do: the audio thread
// delivers MIDI and renders 64-frame blocks, the user-interface thread moves
// every parameter and reads the texts, and an automation thread plays back
// parameter lanes. Built with ThreadSanitizer, which must stay quiet.
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <random>
#include <thread>

#include "aeff_editor.h"
#include "quiet_host.h"

namespace {

constexpr int kBlock = 64;
constexpr auto kRunTime = std::chrono::seconds(3);

// The editor base stands in for the window: every accepted change reaches its
// hook on the thread that made it, and the host's window requests reach it.
AEffEditor* makePlainEditor(CVSTTemplate* effect) { return new AEffEditor(effect); }

struct AudioReport {
    int64_t blocks = 0;
    int64_t loudBlocks = 0;     // a sample reached full scale
    int64_t soundingBlocks = 0;
    int64_t nonFinite = 0;
    float lowestVolume = 1.0F;
};

// The audio thread: events, then the block, then the checks.
AudioReport playAudio(CVSTTemplate& effect, const std::atomic<bool>& stop) {
    AEffect* record = effect.getAeffect();
    std::array<float, kBlock> inLeft{}, inRight{}, outLeft{}, outRight{};
    float* inputs[2] = {inLeft.data(), inRight.data()};
    float* outputs[2] = {outLeft.data(), outRight.data()};
    MidiBlock<8> midi;
    std::minstd_rand random(11);
    AudioReport report;
    while (!stop.load(std::memory_order_relaxed)) {
        midi.clear();
        const auto note = static_cast<uint8_t>(36 + random() % 60);
        midi.add(random() % 2 == 0 ? 0x90 : 0x80, note, static_cast<uint8_t>(random() % 128));
        if (random() % 16 == 0) {
            midi.add(0xB0, 123, 0);  // all notes off, as at transport stop
        }
        record->dispatcher(record, effProcessEvents, 0, 0, midi.events(), 0.0F);
        outLeft.fill(0.0F);
        outRight.fill(0.0F);
        record->processReplacing(record, inputs, outputs, kBlock);
        bool loud = false;
        bool sounding = false;
        for (const auto* channel : {&outLeft, &outRight}) {
            for (float s : *channel) {
                report.nonFinite += std::isfinite(s) ? 0 : 1;
                loud = loud || std::fabs(s) >= 1.0F;
                sounding = sounding || s != 0.0F;
            }
        }
        report.loudBlocks += loud ? 1 : 0;
        report.soundingBlocks += sounding ? 1 : 0;
        report.lowestVolume = std::min(report.lowestVolume, effect.paramValue(kParamVolume));
        ++report.blocks;
    }
    return report;
}

// The user-interface thread: sweeps each parameter in turn over 0 to 1 and
// reads back what a host window shows.
void moveEveryParameter(CVSTTemplate& effect, const std::atomic<bool>& stop) {
    AEffect* record = effect.getAeffect();
    char text[kVstMaxVendorStrLen + 1];
    int step = 0;
    while (!stop.load(std::memory_order_relaxed)) {
        for (int32_t index = 0; index < kNumParams; ++index) {
            const float x = static_cast<float>((step * 7 + index * 3) % 21) / 20.0F;
            // Bypass held off most of the time so that the engine keeps rendering.
            effect.setParameter(index, index == kParamBypass && step % 8 != 0 ? 0.0F : x);
            record->dispatcher(record, effGetParamDisplay, index, 0, text, 0.0F);
            record->dispatcher(record, effGetParamName, index, 0, text, 0.0F);
            (void)effect.getParameter(index);
        }
        ERect* rect = nullptr;
        record->dispatcher(record, effEditGetRect, 0, 0, &rect, 0.0F);
        record->dispatcher(record, effEditIdle, 0, 0, nullptr, 0.0F);
        ++step;
    }
}

// The automation thread: lanes for the levels, Volume, Note and the menus,
// through the record's entry as a host calls it.
void automate(AEffect* record, const std::atomic<bool>& stop) {
    std::minstd_rand random(5);
    std::uniform_real_distribution<float> unit(0.0F, 1.0F);
    while (!stop.load(std::memory_order_relaxed)) {
        const auto index = static_cast<int32_t>(kParamNote + random() % (kParamSelect - kParamNote + 1));
        float x = unit(random);
        if (index == kParamChords) {
            x = static_cast<float>(random() % 5);
        } else if (index == kParamSelect) {
            x = static_cast<float>(random() % 6);
        } else if (index >= kParamHarm1 && index <= kParamVolume) {
            x = 0.5F + x / 2.0F;  // loud enough that the guard acts
        }
        record->setParameter(record, index, x);
        (void)record->getParameter(record, index);
        std::this_thread::yield();
    }
}

TEST(Concurrency, AudioUserInterfaceAndAutomationThreadsTogether) {
    auto effect = QuietHost::makeEffect(&makePlainEditor);
    ASSERT_NE(effect->getEditor(), nullptr);
    std::atomic<bool> stop{false};
    AudioReport report;
    std::thread audio([&] { report = playAudio(*effect, stop); });
    std::thread ui([&] { moveEveryParameter(*effect, stop); });
    std::thread host([&] { automate(effect->getAeffect(), stop); });
    std::this_thread::sleep_for(kRunTime);
    stop = true;
    audio.join();
    ui.join();
    host.join();

    EXPECT_EQ(report.nonFinite, 0);
    EXPECT_GE(report.lowestVolume, 0.001F);
    // The run must have exercised what it is about.
    EXPECT_GT(report.blocks, 100);
    EXPECT_GT(report.soundingBlocks, 10);
    EXPECT_GT(report.loudBlocks, 0) << "the peak guard never had work";
}

}  // namespace
