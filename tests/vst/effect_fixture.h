// An effect object with a host that records what the effect reports.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "vst_template.h"

struct Report {
    int32_t opcode;
    int32_t index;
    float value;
};

class EffectTest : public testing::Test {
protected:
    static intptr_t VST_CALL host(AEffect* effect, int32_t opcode, int32_t index,
                                  intptr_t /*value*/, void* /*ptr*/, float opt) {
        // Answered before current is looked at, so the version is right even with no fixture
        // active.
        if (opcode == audioMasterVersion) {
            return kVstVersion;
        }
        // A null effect or user is let through because user is set only after the constructor
        // returns; a report made during construction still counts.
        if (current != nullptr &&
            (effect == nullptr || effect->user == nullptr || effect->user == current)) {
            current->reports.push_back({opcode, index, opt});
        }
        return 0;
    }

    void SetUp() override {
        // Set before the effect exists, so calls from its constructor find a fixture to record in.
        current = this;
        effect = std::make_unique<LumivoxVst2>(&EffectTest::host);
        effect->getAeffect()->user = this;
    }
    // Members die in reverse order, reports before effect, so a call from the effect's destructor
    // must no longer find this fixture.
    void TearDown() override { current = nullptr; }

    std::vector<Report> automations() const {
        std::vector<Report> found;
        for (const Report& r : reports) {
            if (r.opcode == audioMasterAutomate) {
                found.push_back(r);
            }
        }
        return found;
    }

    std::vector<float> renderLeft(int frames) {
        std::vector<float> left(static_cast<size_t>(frames)), right(static_cast<size_t>(frames));
        float* outputs[2] = {left.data(), right.data()};
        effect->processReplacing(nullptr, outputs, frames);
        return left;
    }
    // One list of MIDI messages, every one at the block's first frame.
    void sendEvents(const std::vector<std::vector<int>>& messages) {
        // Sized once, so the pointers taken below stay valid. Zeroed fields put each event at
        // frame 0. Each message needs at least three bytes, as the loop reads three.
        std::vector<VstMidiEvent> midi(messages.size());
        std::vector<VstEvent*> pointers;
        for (size_t i = 0; i < messages.size(); ++i) {
            midi[i].type = kVstMidiType;
            midi[i].byteSize = 24;  // as some hosts send it
            for (size_t b = 0; b < 3; ++b) {
                midi[i].midiData[b] = static_cast<char>(messages[i][b]);
            }
            pointers.push_back(reinterpret_cast<VstEvent*>(&midi[i]));
        }
        // VstEvents ends in a short array, so a longer list needs its own room: pointer-sized
        // words for the header and every entry, aligned for both.
        std::vector<uintptr_t> storage(2 + pointers.size() + 2);
        auto* list = reinterpret_cast<VstEvents*>(storage.data());
        list->numEvents = static_cast<int32_t>(pointers.size());
        for (size_t i = 0; i < pointers.size(); ++i) {
            list->events[i] = pointers[i];
        }
        // The list and its events die on return, so notes due in the next block must be held by
        // the effect itself.
        EXPECT_EQ(effect->processEvents(list), 1);
    }

    // The callback is a plain function with no fixture argument, so it finds the running test
    // here.
    static inline EffectTest* current = nullptr;
    std::unique_ptr<LumivoxVst2> effect;
    std::vector<Report> reports;
};
