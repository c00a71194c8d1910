// One effect driven from three threads at once, as hosts do: the audio thread
// delivers MIDI and renders 64-frame blocks, the user-interface thread moves
// every parameter, directly and through the controls of the editor's open
// (offscreen) window, idles and draws that window and reads the texts, and an
// automation thread plays back parameter lanes. Built with ThreadSanitizer,
// which must stay quiet.
#include <gtest/gtest.h>

#include <cairo.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <optional>
#include <random>
#include <span>
#include <thread>

#include "draw/cairo_draw_context.h"
#include "editor.h"
#include "quiet_host.h"
#include "vst_editor_bridge.h"

namespace {

constexpr int kBlock = 64;
constexpr auto kRunTime = std::chrono::seconds(3);

AEffEditor* makeEditor(LumivoxVst2* effect) {
    return new VstEditorBridge(effect, std::make_unique<Editor>(effect->instrument()));
}

// A user's gesture on the control of a parameter, as the window delivers it.
void moveControl(Editor& editor, int32_t index, float x) {
    CControl* control = nullptr;
    const auto at = static_cast<size_t>(index);
    if (editor.sliders[at] != nullptr) {
        control = editor.sliders[at];
    } else if (editor.onOffButtons[at] != nullptr) {
        control = editor.onOffButtons[at];
    } else if (editor.optionMenus[at] != nullptr) {
        control = editor.optionMenus[at];
        x = static_cast<float>(static_cast<int>(x * 5.0F));  // an entry of the menu
    }
    if (control != nullptr) {
        control->setValue(x);
        editor.valueChanged(nullptr, control);
    }
}

struct AudioReport {
    int64_t blocks = 0;
    int64_t loudBlocks = 0;  // a sample reached full scale
    int64_t soundingBlocks = 0;
    int64_t nonFinite = 0;
    float lowestVolume = 1.0F;
};

// The audio thread: events, then the block, then the checks.
AudioReport playAudio(LumivoxVst2& effect, const std::atomic<bool>& stop) {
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

// The user-interface thread: opens the window, then sweeps each parameter in
// turn over 0 to 1, by turns directly and through its control, idles the
// window, draws it now and then, and reads back what a host window shows.
void moveEveryParameter(LumivoxVst2& effect, const std::atomic<bool>& stop, int& windowsDrawn) {
    AEffect* record = effect.getAeffect();
    auto& editor =
        static_cast<Editor&>(static_cast<VstEditorBridge*>(effect.getEditor())->window());
    record->dispatcher(record, effEditOpen, 0, 0, nullptr, 0.0F);  // no host window: offscreen
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 360, 290);
    char text[kVstMaxVendorStrLen + 1];
    int step = 0;
    while (!stop.load(std::memory_order_relaxed)) {
        for (int32_t index = 0; index < kNumParams; ++index) {
            float x = static_cast<float>((step * 7 + index * 3) % 21) / 20.0F;
            // Bypass held off most of the time so that the engine keeps rendering.
            x = index == kParamBypass && step % 8 != 0 ? 0.0F : x;
            if ((step + index) % 2 == 0) {
                effect.setParameter(index, x);
            } else {
                moveControl(editor, index, x);
            }
            record->dispatcher(record, effGetParamDisplay, index, 0, text, 0.0F);
            record->dispatcher(record, effGetParamName, index, 0, text, 0.0F);
            (void)effect.getParameter(index);
        }
        ERect* rect = nullptr;
        record->dispatcher(record, effEditGetRect, 0, 0, &rect, 0.0F);
        record->dispatcher(record, effEditIdle, 0, 0, nullptr, 0.0F);
        if (step % 4 == 0 && editor.getFrame() != nullptr) {
            cairo_t* cairo = cairo_create(surface);
            {
                CairoDrawContext context(cairo);
                editor.getFrame()->draw(context);
            }
            ++windowsDrawn;
            cairo_destroy(cairo);
        }
        ++step;
    }
    record->dispatcher(record, effEditClose, 0, 0, nullptr, 0.0F);
    cairo_surface_destroy(surface);
}

// The automation thread: lanes for the levels, Volume, Note and the menus,
// through the record's entry as a host calls it.
void automate(AEffect* record, const std::atomic<bool>& stop) {
    std::minstd_rand random(5);
    std::uniform_real_distribution<float> unit(0.0F, 1.0F);
    while (!stop.load(std::memory_order_relaxed)) {
        const auto index =
            static_cast<int32_t>(kParamNote + random() % (kParamSelect - kParamNote + 1));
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
    auto effect = QuietHost::makeEffect(&makeEditor);
    ASSERT_NE(effect->getEditor(), nullptr);
    std::atomic<bool> stop{false};
    AudioReport report;
    std::thread audio([&] { report = playAudio(*effect, stop); });
    int windowsDrawn = 0;
    std::thread ui([&] { moveEveryParameter(*effect, stop, windowsDrawn); });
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
    EXPECT_GT(windowsDrawn, 10) << "the editor's window was not open";
}

// Sessions saved and restored while audio runs, as Ardour does it, with the
// restores on a thread of their own: every chunk taken holds one restore's
// levels whole, never a mix.
TEST(Concurrency, ChunksTakenAndSetWhileAudioRuns) {
    auto effect = QuietHost::makeEffect();
    std::array<std::vector<uint8_t>, 2> sessions;
    std::array<InstrumentState, 2> expected;
    for (size_t s = 0; s < sessions.size(); ++s) {
        auto source = QuietHost::makeEffect();
        source->setParameter(kParamHarm1, 0.6F);
        source->setParameter(kParamSelect, static_cast<float>(s + 2));
        source->setParameter(kParamHarm2, s == 0 ? 0.8F : 0.3F);
        const std::span<const uint8_t> bytes = source->instrument().saveState();
        sessions[s].assign(bytes.begin(), bytes.end());
        expected[s] = *state_format::decode(sessions[s], Instrument::defaultState());
    }

    const auto before = effect->instrument().captureState().levels;
    std::atomic<bool> stop{false};
    AudioReport report;
    std::thread audio([&] { report = playAudio(*effect, stop); });
    AEffect* record = effect->getAeffect();
    std::atomic<int> restores{0};
    std::thread restorer([&] {
        for (size_t s = 0; !stop.load(std::memory_order_relaxed); s ^= 1U) {
            std::vector<uint8_t>& next = sessions[s];
            if (record->dispatcher(record, effSetChunk, 0, static_cast<intptr_t>(next.size()),
                                   next.data(), 0.0F) != 0) {
                restores.fetch_add(1, std::memory_order_relaxed);
            }
            std::this_thread::yield();
        }
    });
    int taken = 0;
    int mixed = 0;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (std::chrono::steady_clock::now() < end) {
        void* data = nullptr;
        const intptr_t size = record->dispatcher(record, effGetChunk, 0, 0, &data, 0.0F);
        const std::optional<InstrumentState> state =
            state_format::decode({static_cast<const uint8_t*>(data), static_cast<size_t>(size)},
                                 Instrument::defaultState());
        ASSERT_TRUE(state.has_value());
        ++taken;
        mixed += state->levels != before && state->levels != expected[0].levels &&
                         state->levels != expected[1].levels
                     ? 1
                     : 0;
    }
    stop = true;
    audio.join();
    restorer.join();

    EXPECT_GT(restores.load(), 100);
    EXPECT_GT(taken, 100);
    EXPECT_EQ(mixed, 0);
    EXPECT_EQ(report.nonFinite, 0);
    EXPECT_GT(report.soundingBlocks, 10);
}

}  // namespace
