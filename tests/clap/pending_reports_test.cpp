// The editor's reports on their way to the host: whatever the host's calls
// leave unread, every parameter's gestures arrive whole and in order, and the
// last value it hears is the newest the editor set.
#include <gtest/gtest.h>

#include <array>
#include <random>
#include <tuple>
#include <vector>

#include "pending_reports.h"

namespace {

// Plays the host's side of PendingReports. drainInto feeds each report into a Heard, which
// remembers for every parameter whether a gesture is open and which value came last, and counts a
// begin inside an open gesture or an end outside one as a fault. The first test posts random
// drags, drains at several intervals and compares what was heard with its own record of the newest
// values; the others check the order of reports and which begins and ends are held back. One Heard
// must serve all drains of a run, since a gesture may begin in one and end in another.
struct Heard {
    std::array<bool, kNumParams> open{};
    std::array<float, kNumParams> last{};
    int begins = 0;
    int ends = 0;
    int faults = 0;
};

void drainInto(PendingReports& reports, Heard& heard) {
    reports.drain([&](PendingReports::Kind kind, int32_t index, float value) {
        auto& open = heard.open[static_cast<size_t>(index)];
        switch (kind) {
        case PendingReports::kGestureBegin:
            heard.faults += open ? 1 : 0;
            open = true;
            ++heard.begins;
            break;
        case PendingReports::kGestureEnd:
            heard.faults += open ? 0 : 1;
            open = false;
            ++heard.ends;
            break;
        case PendingReports::kValue:
            heard.last[static_cast<size_t>(index)] = value;
            break;
        }
    });
}

TEST(PendingReports, GesturesArriveWholeAndTheNewestValueLastHoweverLittleTheHostReads) {
    // Drains from after every report to after several rings' worth.
    for (const int drainEvery : {1, 7, 100, 255, 256, 257, 1000, 5000}) {
        // Only the values inside drags count towards the interval, 1990 of them in a run. At 1000
        // there is one drain on the way, and at 5000 none, so the final drain alone must deliver
        // what is left of 3190 reports.
        SCOPED_TRACE(drainEvery);
        PendingReports reports;
        Heard heard;
        std::array<float, kNumParams> newest{};
        // Seeded with the interval, so each interval has its own sequence and a failure comes back
        // on the next run.
        std::mt19937 random(static_cast<uint32_t>(drainEvery));
        std::uniform_int_distribution<int32_t> param(0, kNumParams - 1);
        int posted = 0;
        for (int drag = 0; drag < 400; ++drag) {
            const int32_t index = param(random);
            reports.post(PendingReports::kGestureBegin, index);
            for (int step = 0; step < 1 + drag % 9; ++step) {
                // The step stays at 8 or below, so no drag repeats a value of another: drag 12
                // posts 120 to 123 and drag 13 starts at 130. An outdated value can therefore not
                // pass for the newest.
                const float value = static_cast<float>(drag * 10 + step);
                reports.post(PendingReports::kValue, index, value);
                newest[static_cast<size_t>(index)] = value;
                if (++posted % drainEvery == 0) {
                    drainInto(reports, heard);
                }
            }
            reports.post(PendingReports::kGestureEnd, index);
            // A change with no gesture, as a menu pick's neighbour makes.
            const int32_t other = param(random);
            reports.post(PendingReports::kValue, other, static_cast<float>(-drag));
            newest[static_cast<size_t>(other)] = static_cast<float>(-drag);
        }
        // Fetches what came after the last interval. Without it gestures could still be open and
        // last values missing.
        drainInto(reports, heard);
        EXPECT_EQ(heard.faults, 0);
        // Begins must balance ends, but their number is not held to the 400 drags posted.
        EXPECT_EQ(heard.begins, heard.ends);
        EXPECT_GT(heard.begins, 0);
        for (int32_t i = 0; i < kNumParams; ++i) {
            EXPECT_FALSE(heard.open[static_cast<size_t>(i)]);
            EXPECT_EQ(heard.last[static_cast<size_t>(i)], newest[static_cast<size_t>(i)]) << i;
        }
    }
}

TEST(PendingReports, ReportsKeepTheirOrderWhileThereIsRoom) {
    PendingReports reports;
    reports.post(PendingReports::kGestureBegin, 3);
    reports.post(PendingReports::kValue, 3, 0.25F);
    // A report for another parameter in the middle of 3's gesture, so that sorting or grouping by
    // parameter would show.
    reports.post(PendingReports::kValue, 5, 0.5F);
    reports.post(PendingReports::kValue, 3, 0.75F);
    reports.post(PendingReports::kGestureEnd, 3);
    std::vector<std::tuple<int, int32_t, float>> sent;
    reports.drain([&](PendingReports::Kind kind, int32_t index, float value) {
        sent.emplace_back(kind, index, value);
    });
    const std::vector<std::tuple<int, int32_t, float>> expected{
        {PendingReports::kGestureBegin, 3, 0.0F},
        {PendingReports::kValue, 3, 0.25F},
        {PendingReports::kValue, 5, 0.5F},
        {PendingReports::kValue, 3, 0.75F},
        {PendingReports::kGestureEnd, 3, 0.0F}};
    EXPECT_EQ(sent, expected);
    sent.clear();
    reports.drain([&](PendingReports::Kind kind, int32_t index, float value) {
        sent.emplace_back(kind, index, value);
    });
    EXPECT_TRUE(sent.empty()) << "each report goes out once";
}

TEST(PendingReports, AnEndWithoutItsBeginAndASecondBeginAreNotPassedOn) {
    PendingReports reports;
    // Parameter 2 gets an end with no begin and must not be heard of at all. Parameter 4 gets two
    // of each, of which one begin and one end may come through.
    reports.post(PendingReports::kGestureEnd, 2);
    reports.post(PendingReports::kGestureBegin, 4);
    reports.post(PendingReports::kGestureBegin, 4);
    reports.post(PendingReports::kGestureEnd, 4);
    reports.post(PendingReports::kGestureEnd, 4);
    Heard heard;
    drainInto(reports, heard);
    EXPECT_EQ(heard.faults, 0);
    EXPECT_EQ(heard.begins, 1);
    EXPECT_EQ(heard.ends, 1);
}

}  // namespace
