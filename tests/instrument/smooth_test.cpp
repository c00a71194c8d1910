// Smooth as a player hears it from the instrument: the largest step between
// two samples at every kind of amplitude change, against the largest step
// of the sound while it holds still, and the slots that MIDI notes take
// while released notes fade.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

#include "instrument_fixture.h"

namespace {

constexpr int kOn = 0x90;
constexpr int kOff = 0x80;
constexpr float kSmooth5Ms = 0.1F;  // normalized: the curve is the square of the position
constexpr int32_t kRate = 44100;

class SmoothTest : public InstrumentTest {
public:
    void play(const std::vector<std::vector<int>>& messages) { noteEvents(messages); }

    // Renders both channels and keeps channel 0; every block's channels must agree.
    void render(int32_t frames) {
        std::vector<float> left(static_cast<size_t>(frames));
        std::vector<float> right(static_cast<size_t>(frames));
        float* outputs[2] = {left.data(), right.data()};
        instrument.process(nullptr, outputs, frames, kRate);
        channelsAlike = channelsAlike && left == right;
        played.insert(played.end(), left.begin(), left.end());
    }
    void renderSeconds(double seconds) {
        const auto frames = static_cast<int32_t>(seconds * kRate);
        for (int32_t done = 0; done < frames; done += 256) {
            render(std::min<int32_t>(256, frames - done));
        }
    }
    [[nodiscard]] size_t now() const { return played.size(); }
    // The largest |x[n] - x[n-1]| for n in [from, to).
    [[nodiscard]] double largestStep(size_t from, size_t to) const {
        double largest = 0.0;
        for (size_t n = std::max<size_t>(from, 1); n < to && n < played.size(); ++n) {
            largest = std::max(largest, std::fabs(static_cast<double>(played[n]) - played[n - 1]));
        }
        return largest;
    }

    std::vector<float> played;
    bool channelsAlike = true;
};

void setLevels(Instrument& instrument, const std::vector<float>& percent) {
    for (size_t h = 0; h < percent.size(); ++h) {
        instrument.setParameter(kParamHarm1 + static_cast<int32_t>(h), percent[h] / 100.0F);
    }
}

// One change of amplitude: the sound before it, the change, and whether it
// plays in MIDI mode.
struct Edge {
    const char* what;
    bool midi;
    std::function<void(SmoothTest&, Instrument&)> before;
    std::function<void(SmoothTest&, Instrument&)> change;
};

void chordOn(SmoothTest& t) { t.play({{kOn, 60, 100}, {kOn, 64, 100}, {kOn, 67, 100}}); }
void chordOff(SmoothTest& t) { t.play({{kOff, 60, 0}, {kOff, 64, 0}, {kOff, 67, 0}}); }

class SmoothClicks : public SmoothTest {
protected:
    // Plays the edge and answers the largest step in the 20 ms after it over
    // the largest step of the steady sound on either side (away from the edge).
    double edgeOverHeld(const Edge& edge, float smooth) {
        played.clear();
        channelsAlike = true;
        renew();
        instrument.setParameter(kParamMidi, edge.midi ? 1.0F : 0.0F);
        // Quiet enough for five voices never to reach the peak guard.
        setLevels(instrument, {40, 20, 10, 0, 4});
        instrument.setParameter(kParamSmooth, smooth);
        edge.before(*this, instrument);
        renderSeconds(0.3);
        const size_t at = now();
        edge.change(*this, instrument);
        renderSeconds(0.3);
        const auto ms = [](double m) { return static_cast<size_t>(m * kRate / 1000.0); };
        const double held = std::max(largestStep(at - ms(200), at - ms(20)),
                                     largestStep(at + ms(50), at + ms(250)));
        return largestStep(at - 1, at + ms(20)) / held;
    }
};

// At every kind of change the largest step with Smooth 5 ms stays within 1.5
// times the steady sound's; with Smooth 0 the same change clicks, which
// shows that the fixture finds the fault. Both figures are printed. (The peak
// guard lowers Volume through the same parameter path as the Volume case.)
TEST_F(SmoothClicks, EveryChangeOfAmplitudeRampsWithoutAStep) {
    const Edge kEdges[] = {
        {"note-on of a chord", true, [](SmoothTest&, Instrument&) {},
         [](SmoothTest& t, Instrument&) { chordOn(t); }},
        {"note-off of a chord", true, [](SmoothTest& t, Instrument&) { chordOn(t); },
         [](SmoothTest& t, Instrument&) { chordOff(t); }},
        {"velocity of a held note", true,
         [](SmoothTest& t, Instrument&) {
             t.play({{kOn, 62, 20}});
         },
         [](SmoothTest& t, Instrument&) {
             t.play({{kOn, 62, 127}});
         }},
        {"chord DUR to DUR7", false,
         [](SmoothTest&, Instrument& e) { e.setParameter(kParamChords, 0.0F); },
         [](SmoothTest&, Instrument& e) { e.setParameter(kParamChords, 3.0F); }},
        {"chord TON to DUR12", false,
         [](SmoothTest&, Instrument& e) { e.setParameter(kParamChords, 2.0F); },
         [](SmoothTest&, Instrument& e) { e.setParameter(kParamChords, 4.0F); }},
        {"harmonic level", false, [](SmoothTest&, Instrument& e) { setLevels(e, {5}); },
         [](SmoothTest&, Instrument& e) { setLevels(e, {100}); }},
        {"Volume", false, [](SmoothTest&, Instrument& e) { e.setParameter(kParamVolume, 0.02F); },
         [](SmoothTest&, Instrument& e) { e.setParameter(kParamVolume, 1.0F); }},
    };
    for (const Edge& edge : kEdges) {
        SCOPED_TRACE(edge.what);
        const double smoothed = edgeOverHeld(edge, kSmooth5Ms);
        EXPECT_TRUE(channelsAlike);
        const double plain = edgeOverHeld(edge, 0.0F);
        std::printf(
            "%-26s largest step at the edge / while held: Smooth 5 ms %.3f, Smooth 0 %.3f\n",
            edge.what, smoothed, plain);
        EXPECT_LE(smoothed, 1.5);
        EXPECT_GT(plain, 1.5);
    }
}

class SmoothSlots : public SmoothTest {
protected:
    void SetUp() override {
        renew();
        instrument.setParameter(kParamMidi, 1.0F);
        setLevels(instrument, {80, 40});
    }
    std::vector<int> slots() const {
        std::vector<int> notes;
        for (int s = 0; s < kNumVoiceSlots; ++s) {
            notes.push_back(instrument.voiceNote(s));
        }
        return notes;
    }
};

// A step of a performance: note messages in one list, then frames rendered.
struct Step {
    std::vector<std::vector<int>> messages;
    int32_t frames;
};

struct SlotCase {
    const char* what;
    std::vector<Step> steps;
    std::vector<int> withSmooth;
    std::vector<int> withoutSmooth;
};

// Which slot a note takes while released notes fade (Smooth 5 ms = 221
// frames), and without Smooth, where a released slot is free at once.
TEST_F(SmoothSlots, AFadingSlotTakesNoNewPitchUntilItIsSilent) {
    const SlotCase kCases[] = {
        {"a release and a new note in one list",
         {{{{kOn, 60, 100}, {kOn, 64, 100}}, 512}, {{{kOff, 60, 0}, {kOn, 67, 100}}, 0}},
         {-1, 64, 67, -1, -1},
         {67, 64, -1, -1, -1}},
        {"after the fade the lowest free slot",
         {{{{kOn, 60, 100}, {kOn, 64, 100}}, 512}, {{{kOff, 60, 0}}, 512}, {{{kOn, 67, 100}}, 0}},
         {67, 64, -1, -1, -1},
         {67, 64, -1, -1, -1}},
        {"a key pressed again takes its fading slot back",
         {{{{kOn, 50, 100}, {kOn, 60, 100}}, 512},
          {{{kOff, 50, 0}}, 512},
          {{{kOff, 60, 0}}, 64},
          {{{kOn, 60, 100}}, 0}},
         {-1, 60, -1, -1, -1},
         {60, -1, -1, -1, -1}},
        {"no silent slot: the quietest fading one",
         {{{{kOn, 60, 100}, {kOn, 61, 100}, {kOn, 62, 100}, {kOn, 63, 100}, {kOn, 64, 100}}, 512},
          {{{kOff, 63, 0}}, 150},
          {{{kOff, 61, 0}}, 10},
          {{{kOn, 70, 100}}, 0}},
         {60, -1, 62, 70, 64},
         {60, 70, 62, -1, 64}},
        {"every slot held: a sixth note is never heard",
         {{{{kOn, 60, 100}, {kOn, 61, 100}, {kOn, 62, 100}, {kOn, 63, 100}, {kOn, 64, 100}}, 512},
          {{{kOn, 65, 100}}, 0}},
         {60, 61, 62, 63, 64},
         {60, 61, 62, 63, 64}},
    };
    for (const SlotCase& c : kCases) {
        for (const bool smooth : {true, false}) {
            SCOPED_TRACE(std::string(c.what) + (smooth ? ", Smooth 5 ms" : ", Smooth 0"));
            SetUp();
            instrument.setParameter(kParamSmooth, smooth ? kSmooth5Ms : 0.0F);
            for (const Step& step : c.steps) {
                noteEvents(step.messages);
                if (step.frames > 0) {
                    render(step.frames);
                }
            }
            EXPECT_EQ(slots(), smooth ? c.withSmooth : c.withoutSmooth);
        }
    }
}

// A released note fades at its own pitch; once taken again the slot turns
// to the new pitch with no step in the wave.
TEST_F(SmoothSlots, AStolenFadingSlotChangesPitchWithoutAStep) {
    instrument.setParameter(kParamSmooth, kSmooth5Ms);
    noteEvents({{kOn, 60, 100}, {kOn, 61, 100}, {kOn, 62, 100}, {kOn, 63, 100}, {kOn, 64, 100}});
    render(4096);
    const double held = largestStep(1024, now());
    noteEvents({{kOff, 62, 0}});
    EXPECT_EQ(engine().voiceFrequency(2), noteFrequency(62)) << "fading at its pitch";
    render(50);
    noteEvents({{kOn, 84, 100}});
    const size_t at = now();
    render(1024);
    EXPECT_EQ(instrument.voiceNote(2), 84);
    EXPECT_LE(largestStep(at - 1, now()), 1.5 * std::max(held, largestStep(at + 512, now())));
}

}  // namespace
