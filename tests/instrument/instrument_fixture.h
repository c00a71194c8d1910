// The instrument on its own, over a host and a view that record what it
// tells them: no plug-in format in between.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "instrument.h"
#include "neutral_settings.h"

struct Report {
    enum class Kind { Automate, Begin, End, Reload, Changed, StateChanged };
    Kind kind;
    int32_t index;
    float value;
};

class RecordingHost final : public InstrumentHost, public InstrumentView {
public:
    void automate(int32_t index, float normalized) override {
        reports.push_back({Report::Kind::Automate, index, normalized});
    }
    void beginGesture(int32_t index) override {
        reports.push_back({Report::Kind::Begin, index, 0});
    }
    void endGesture(int32_t index) override { reports.push_back({Report::Kind::End, index, 0}); }
    void reloadAll() override { reports.push_back({Report::Kind::Reload, -1, 0}); }
    void stateChanged() override { reports.push_back({Report::Kind::StateChanged, -1, 0}); }
    void parameterChanged(int32_t index, float normalized) override {
        reports.push_back({Report::Kind::Changed, index, normalized});
    }

    [[nodiscard]] std::vector<Report> of(Report::Kind kind) const {
        std::vector<Report> found;
        for (const Report& report : reports) {
            if (report.kind == kind) {
                found.push_back(report);
            }
        }
        return found;
    }

    std::vector<Report> reports;
};

class InstrumentTest : public testing::Test {
protected:
    static constexpr double kSampleRate = 44100.0;

    // The instrument of the original design: the options added since at
    // their neutral values, as a test of one of them changes it.
    InstrumentTest() {
        neutralize();
        instrument.setView(&recorder);
    }
    ~InstrumentTest() override { instrument.setView(nullptr); }
    InstrumentTest(const InstrumentTest&) = delete;
    InstrumentTest& operator=(const InstrumentTest&) = delete;

    // A new instance in place of the old one, as a new test starts with: its
    // oscillators at their start, and only its construction's reports kept.
    void renew() {
        instrument.setView(nullptr);
        made.reset();
        recorder.reports.clear();
        made.emplace(&recorder);
        neutralize();
        instrument.setView(&recorder);
    }

    void neutralize() {
        for (const NeutralSetting& setting : neutralSettings()) {
            instrument.setParameter(setting.index, setting.normalized);
        }
    }

    void forget() { recorder.reports.clear(); }
    [[nodiscard]] std::vector<Report> automations() const {
        return recorder.of(Report::Kind::Automate);
    }
    [[nodiscard]] std::vector<Report> changes() const { return recorder.of(Report::Kind::Changed); }
    [[nodiscard]] const ChordEngine& engine() const { return instrument.chordEngine(); }

    std::vector<float> renderLeft(int32_t frames) {
        std::vector<float> left(static_cast<size_t>(frames));
        std::vector<float> right(static_cast<size_t>(frames));
        float* outputs[2] = {left.data(), right.data()};
        instrument.process(nullptr, outputs, frames, kSampleRate);
        return left;
    }
    // Three-byte messages, handed over in order before the next block.
    void noteEvents(const std::vector<std::vector<int>>& messages) {
        for (const std::vector<int>& message : messages) {
            instrument.handleMidi(static_cast<uint8_t>(message[0]),
                                  static_cast<uint8_t>(message[1]),
                                  static_cast<uint8_t>(message[2]));
        }
    }

    RecordingHost recorder;

private:
    std::optional<Instrument> made{std::in_place, &recorder};

protected:
    // The same object across renew: the new instance is built in the old one's place.
    Instrument& instrument = *made;
};
