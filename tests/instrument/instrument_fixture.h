// The instrument on its own, over a host and a view that record what it
// tells them: no plug-in format in between.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "instrument.h"

struct Report {
    enum class Kind { Automate, Begin, End, Reload, Changed };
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

    InstrumentTest() { instrument.setView(&recorder); }
    ~InstrumentTest() override { instrument.setView(nullptr); }
    InstrumentTest(const InstrumentTest&) = delete;
    InstrumentTest& operator=(const InstrumentTest&) = delete;

    void forget() { recorder.reports.clear(); }

    std::vector<float> renderLeft(int32_t frames) {
        std::vector<float> left(static_cast<size_t>(frames));
        std::vector<float> right(static_cast<size_t>(frames));
        float* outputs[2] = {left.data(), right.data()};
        instrument.process(nullptr, outputs, frames, kSampleRate);
        return left;
    }

    RecordingHost recorder;
    CInstrument instrument{&recorder};
};
