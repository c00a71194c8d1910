/*
 * Checks the table of parameter rows and the conversions it drives between three forms of a value:
 * the normalized position, the plain value the instrument keeps, and the value in the row's unit,
 * such as decibels for Volume. Some tests go through an instrument, to see what is stored and
 * reported; the others call the conversions on a row directly. Both rely on the same ranges, so a
 * change to a row's limits or curve shows up in several tests.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

#include "instrument_fixture.h"
#include "param_table.h"

namespace {

using ParamTableTest = InstrumentTest;

TEST_F(ParamTableTest, NormalizedValuesAtTheDefaults) {
    // The fixture's own instrument has had neutral settings written over it, so the defaults are
    // read from an untouched one.
    const Instrument fresh;
    // Note is linear over its range: 309.5 / 917.5 is about 0.337 for 440 Hz. Volume starts at
    // 0.001 rather than 0, so a gain of 0.5 sits at about 0.4995.
    EXPECT_NEAR(fresh.getParameter(kParamNote), (440.0 - 130.5) / (1048.0 - 130.5), 1e-7);
    EXPECT_NEAR(fresh.getParameter(kParamVolume), (0.5 - 0.001) / 0.999, 1e-7);
    for (int32_t i : {kParamBypass, kParamHarm1, kParamHarm5, kParamPeaking, kParamMidi,
                      kParamChords, kParamSelect}) {
        EXPECT_EQ(fresh.getParameter(i), 0.0F) << i;
    }
    // A new instance fades its edges over 5 ms and keeps below its ceiling.
    EXPECT_FLOAT_EQ(fresh.getParameter(kParamSmooth), 0.1F);
    EXPECT_EQ(fresh.paramValue(kParamSmooth), 5.0F);
    EXPECT_EQ(fresh.getParameter(kParamHeadroom), 1.0F);
    // Just before the table, just past it and far beyond: an index without a row reads as zero.
    for (const int32_t index : {-1, static_cast<int32_t>(kNumParams), 1000}) {
        EXPECT_EQ(instrument.getParameter(index), 0.0F) << index;
    }
}

// One half itself counts as on. The stored value is exactly 0 or 1, not the position that was
// handed in.
TEST_F(ParamTableTest, SwitchesTurnOnAtOneHalf) {
    instrument.storeNormalized(kParamBypass, 0.5F);
    EXPECT_EQ(instrument.paramValue(kParamBypass), 1.0F);
    instrument.storeNormalized(kParamBypass, 0.4999F);
    EXPECT_EQ(instrument.paramValue(kParamBypass), 0.0F);
}

// A menu's normalized value is not scaled to 0 to 1: 3.0 goes in, is kept and comes back as entry
// 3.
TEST_F(ParamTableTest, MenusKeepTheEntryPosition) {
    instrument.storeNormalized(kParamChords, 3.0F);
    EXPECT_EQ(instrument.paramValue(kParamChords), 3.0F);
    EXPECT_EQ(instrument.getParameter(kParamChords), 3.0F);
}

// Every row describes itself whole: a format reads nothing else.
TEST(ParamRows, DescribeEveryParameter) {
    std::set<std::string> symbols;
    for (int32_t i = 0; i < kNumParams; ++i) {
        const ParamEntry& row = paramRow(i);
        EXPECT_EQ(row.paramIndex, i);
        // The second member of insert's result is false when the symbol was already in the set.
        EXPECT_TRUE(symbols.insert(row.symbol).second) << row.symbol << " twice";
        EXPECT_LE(std::string(row.name).size(), 8U) << "VST 2.4 hosts show eight characters";
        EXPECT_LE(row.minValue, row.defaultValue) << row.name;
        EXPECT_LE(row.defaultValue, row.maxValue) << row.name;
        EXPECT_EQ(row.kind == ParamKind::Menu, !row.entries.empty()) << row.name;
        if (row.kind == ParamKind::Menu) {
            // Entries count from zero, so a menu of five has a maximum of 4.
            EXPECT_EQ(row.maxValue, static_cast<float>(row.entries.size() - 1)) << row.name;
        }
    }
    // Sessions store values under these: they never change.
    const char* stored[] = {"bypass", "note",    "harm1", "harm2",  "harm3", "harm4",  "harm5",
                            "volume", "peaking", "midi",  "chords", "voice", "smooth", "headroom"};
    // Pins the position as well as the text: a row inserted among these fourteen would shift the
    // later ones and fail here, while one added after them does not.
    for (int32_t i = 0; i < static_cast<int32_t>(std::size(stored)); ++i) {
        EXPECT_STREQ(paramRow(i).symbol, stored[i]);
    }
}

// Smooth's square curve: the short times get most of the travel, a value
// outside 0 to 1 is held at the ends, and the way back finds the position.
TEST(Curves, SmoothTakesTheSquareOfItsPosition) {
    // The range is 500 ms, so position 0.1 gives 0.01 * 500 = 5 ms and 0.5 gives 125 ms.
    const ParamEntry& smooth = paramRow(kParamSmooth);
    const struct {
        float normalized;
        float ms;
    } kCases[] = {{0.0F, 0.0F},   {0.1F, 5.0F},  {0.5F, 125.0F},
                  {1.0F, 500.0F}, {-0.5F, 0.0F}, {2.0F, 500.0F}};
    for (const auto& c : kCases) {
        EXPECT_FLOAT_EQ(plainFromNormalized(smooth, c.normalized), c.ms) << c.normalized;
        // The way back cannot recover a position outside the range: -0.5 became 0 ms, and 0 ms
        // leads to position 0.
        const float held = std::fmin(1.0F, std::fmax(0.0F, c.normalized));
        EXPECT_FLOAT_EQ(normalizedFromPlain(smooth, c.ms), held) << c.ms;
    }
    EXPECT_EQ(normalizeValue(kParamSmooth, 800.0F), 1.0F);
    EXPECT_EQ(normalizeValue(kParamSmooth, -3.0F), 0.0F);
}

TEST(Curves, ValuesInTheUnitAndTheirRanges) {
    const ParamEntry& volume = paramRow(kParamVolume);
    // Decibels are 20 * log10(gain), so 0.5 is -6.02 dB. The lowest gain, 0.001, gives the -60 dB
    // at the bottom of the unit range.
    EXPECT_FLOAT_EQ(static_cast<float>(unitFromPlain(volume, 0.5F)), -6.0206F);
    EXPECT_EQ(plainFromUnit(volume, 0.0), 1.0F);
    const UnitRange decibels = unitRange(volume);
    EXPECT_EQ(decibels.minimum, -60.0F);
    EXPECT_EQ(decibels.maximum, 0.0F);
    EXPECT_EQ(plainFromHeldUnit(volume, -80.0F), 0.001F) << "held at the lowest level";
    const ParamEntry& chords = paramRow(kParamChords);
    // Menus round to the nearest entry and then stop at the last, and a switch given 0.7 becomes
    // 1.
    EXPECT_EQ(plainFromHeldUnit(chords, 2.6F), 3.0F);
    EXPECT_EQ(plainFromHeldUnit(chords, 9.0F), 4.0F);
    EXPECT_EQ(plainFromHeldUnit(paramRow(kParamMidi), 0.7F), 1.0F);
    EXPECT_EQ(plainFromHeldUnit(paramRow(kParamNote), 2000.0F), 1048.0F);
    // Holding to the range does not remove a NaN, so a caller has to reject it before storing the
    // result.
    EXPECT_TRUE(std::isnan(plainFromHeldUnit(paramRow(kParamNote), NAN)));
    // Steps are the moves between positions, one fewer than the positions themselves: five chords
    // make 4 and a switch makes 1. Zero marks a continuous parameter.
    EXPECT_EQ(stepCount(chords), 4);
    EXPECT_EQ(stepCount(paramRow(kParamSelect)), 5);
    EXPECT_EQ(stepCount(paramRow(kParamPeaking)), 1);
    EXPECT_EQ(stepCount(paramRow(kParamNote)), 0);
}

TEST(NormalizeValue, HoldsToTheRowsRange) {
    EXPECT_EQ(normalizeValue(kParamNote, 2000.0F), 1.0F);
    EXPECT_EQ(normalizeValue(kParamNote, 100.0F), 0.0F);
    EXPECT_EQ(normalizeValue(kParamHarm1, 25.0F), 0.25F);
    EXPECT_EQ(normalizeValue(kParamHarm1, 150.0F), 1.0F);
    // Volume takes decibels here and answers with the gain itself, 10^(-6/20) = 0.50119, not with
    // its place between 0.001 and 1, which would be about 0.5007. A gain above 1, as from 3 dB, is
    // held at 1.
    EXPECT_FLOAT_EQ(normalizeValue(kParamVolume, -6.0F), 0.50118723F) << "decibels to gain";
    EXPECT_EQ(normalizeValue(kParamVolume, 3.0F), 1.0F);
    EXPECT_EQ(normalizeValue(kParamBypass, 1.0F), 0.0F) << "switches have no report mapping";
    EXPECT_EQ(normalizeValue(kNumParams, 1.0F), 0.0F);
}

// Values belong to the instance: building a second one neither resets the first nor picks up its
// settings.
TEST_F(ParamTableTest, ASecondInstanceLeavesTheFirstUntouched) {
    instrument.setParameter(kParamHarm1, 0.75F);
    instrument.setParameter(kParamNote, 1.0F);
    const Instrument second;
    EXPECT_EQ(instrument.paramValue(kParamHarm1), 75.0F);
    EXPECT_EQ(instrument.paramValue(kParamNote), 1048.0F);
    EXPECT_EQ(second.paramValue(kParamHarm1), 0.0F);
    EXPECT_EQ(second.paramValue(kParamNote), 440.0F);
}

// A format that speaks in plain units hands them over as they are; they land
// where a normalized format's value for the same text lands.
TEST_F(ParamTableTest, PlainChangesLandWhereNormalizedOnesDo) {
    for (const auto& [index, plain] :
         {std::pair{kParamNote, 261.6F}, std::pair{kParamHarm1, 30.0F},
          std::pair{kParamSmooth, 7.0F}, std::pair{kParamHarm2, 12.0F}}) {
        Instrument normalizedWay;
        normalizedWay.setParameter(index, normalizedFromPlain(paramRow(index), plain));
        instrument.setPlainParameter(index, plain);
        // Compared exactly, not nearly: both ways must round to the same float.
        EXPECT_EQ(instrument.paramValue(index), normalizedWay.paramValue(index)) << plain;
        EXPECT_EQ(instrument.getParameter(index), normalizedWay.getParameter(index)) << plain;
    }
    EXPECT_EQ(instrument.paramValue(kParamHarm2), 12.0F) << "exact where the grid holds it";
    EXPECT_EQ(instrument.chordEngine().voiceFrequency(0), instrument.paramValue(kParamNote));
    forget();
    // The loop above already set Note to 261.6, so this call repeats it.
    instrument.setPlainParameter(kParamNote, 261.6F);
    EXPECT_TRUE(recorder.reports.empty()) << "a repeat is no change";
    // A value that is not finite and an index outside the table are both dropped without a report.
    // Infinity is not held at the end of the range as 2000 Hz would be.
    for (const float bad : {NAN, INFINITY, -INFINITY}) {
        instrument.setPlainParameter(kParamNote, bad);
        instrument.setPlainParameter(kNumParams, 1.0F);
        instrument.setPlainParameter(-1, 1.0F);
    }
    EXPECT_TRUE(recorder.reports.empty());
}

}  // namespace
