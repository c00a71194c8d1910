// The Scala readers: good files of every kind the published format allows,
// and bad or hostile ones, each refused at its line.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "instrument.h"
#include "scala_files.h"

namespace {

// The key frequencies of a scale through a mapping (the standard one when
// kbm is empty); the test fails when either is refused.
std::vector<float> keysOf(const std::string& scl, const std::string& kbm = "") {
    // Failures are recorded with EXPECT, since the fatal ASSERT macros need a function that
    // returns void. The function therefore has to carry on sensibly after a refusal.
    const scala::Read<scala::Scale> scale = scala::readScale(scl);
    EXPECT_TRUE(scale.value) << scale.error.text();
    scala::Mapping mapping = scala::standardMapping();
    if (!kbm.empty()) {
        const scala::Read<scala::Mapping> read = scala::readMapping(kbm);
        EXPECT_TRUE(read.value) << read.error.text();
        if (read.value) {
            mapping = *read.value;
        }
    }
    // A refused scale has no value to dereference. The empty result then also fails a caller that
    // checks for 128 keys.
    if (!scale.value) {
        return {};
    }
    const scala::Read<scala::Keys> keys = scala::keyFrequencies(*scale.value, mapping);
    EXPECT_TRUE(keys.value) << keys.error.text();
    return keys.value ? keys.value->frequencies : std::vector<float>{};
}

// The pitches carry a decimal point because that is what marks cents in a Scala file; a bare 100
// would be the ratio 100/1. Degree 0 is not listed, and the twelfth pitch, 1200.0, is the octave
// at which the scale repeats.
std::string equalTwelve() {
    std::string text = "! equal.scl\n!\n12 equal steps\n 12\n!\n";
    for (int step = 1; step <= 12; ++step) {
        text += " " + std::to_string(step * 100) + ".0\n";
    }
    return text;
}

constexpr double kMiddleC = 261.6255653005986;  // 440 Hz * 2^(-9/12)

struct KeyCase {
    const char* what;
    std::string scl;
    // Empty selects the standard mapping in keysOf.
    std::string kbm;
    int key;
    double hz;  // 0: silent
};

class GoodScalaFiles : public testing::TestWithParam<KeyCase> {};

TEST_P(GoodScalaFiles, PlayEachKeyAtItsPitch) {
    const KeyCase& c = GetParam();
    const std::vector<float> keys = keysOf(c.scl, c.kbm);
    // Fatal, because the lookup below would run past the end of a shorter vector.
    ASSERT_EQ(keys.size(), 128U);
    const float got = keys[static_cast<size_t>(c.key)];
    // Silence is compared exactly: the tolerance below is a share of the expected pitch and would
    // shrink to zero here. At 440 Hz that share is 0.00044 Hz.
    if (c.hz == 0.0) {
        EXPECT_EQ(got, 0.0F);
    } else {
        EXPECT_NEAR(got, c.hz, c.hz * 1e-6);
    }
}

// Degree 0 is the unwritten 1/1 and the closing 2 is the period, so seven pitches fill seven keys
// per octave. With degree 0 on key 60, key 64 is degree 4, or 3/2, and key 59 is degree 6 one
// octave down: 15/8 / 2 = 15/16.
const std::string kJustMajor =
    "! just.scl\nA just major scale\n7\n9/8\n5/4\n4/3\n3/2 the fifth\n5/3\n15/8\n2\n";
// std::to_string writes six decimals, 63.157895 for the first step, and that rounding is far below
// the tolerance of the pitch test.
const std::string kNineteen = [] {
    std::string text = "19 equal\n19\n";
    for (int step = 1; step <= 19; ++step) {
        text += std::to_string(1200.0 * step / 19.0) + "\n";
    }
    return text;
}();
// White keys only, A at 432 Hz; the black keys do not sound.
const std::string kWhiteKeys =
    "! white.kbm\n12\n0\n127\n60\n69\n432.0\n7\n0\nx\n1\nx\n2\n3\nx\n4\nx\n5\nx\n6\n";

// Some cases worked out: 38 keys down in 19 equal steps is two periods, a quarter of middle C. A
// map of size 8 with three entries written leaves key 63, its fourth place, silent. A map of size
// 0 is linear, so key 61 is degree 1 and sounds at 300 * 9/8 = 337.5 Hz.
INSTANTIATE_TEST_SUITE_P(
    Files, GoodScalaFiles,
    testing::Values(
        KeyCase{"cents, degree 0 on middle C", equalTwelve(), "", 60, kMiddleC},
        KeyCase{"cents, an octave up", equalTwelve(), "", 72, 2 * kMiddleC},
        KeyCase{"cents, below the reference", equalTwelve(), "", 57, 220.0},
        KeyCase{"ratios and remarks", kJustMajor, "", 64, kMiddleC * 1.5},
        KeyCase{"a whole number as n/1", kJustMajor, "", 67, kMiddleC * 2},
        KeyCase{"ratios below degree 0", kJustMajor, "", 59, kMiddleC * 15 / 16},
        KeyCase{"19-EDO note 61", kNineteen, "", 61, kMiddleC* std::pow(2.0, 1.0 / 19.0)},
        KeyCase{"19-EDO two periods down", kNineteen, "", 60 - 38, kMiddleC / 4},
        KeyCase{"a scale of 1/1 alone", "one note\n0\n", "", 90, kMiddleC},
        KeyCase{"negative cents", "down\n2\n-50.0\n1200.\n", "", 61,
                kMiddleC* std::pow(2.0, -50.0 / 1200)},
        KeyCase{"CRLF lines and tabs", "crlf\r\n\t2\r\n\t3/2\t fifth\r\n 2/1\r\n", "", 61,
                kMiddleC * 1.5},
        KeyCase{"mapping: the reference key at its frequency", kJustMajor, kWhiteKeys, 69, 432.0},
        KeyCase{"mapping: a white key over it", kJustMajor, kWhiteKeys, 71, 432.0 * 9 / 8},
        KeyCase{"mapping: middle C under it", kJustMajor, kWhiteKeys, 60, 432.0 * 3 / 5},
        KeyCase{"mapping: a black key is silent", kJustMajor, kWhiteKeys, 61, 0.0},
        KeyCase{"mapping: entries left out are silent", kJustMajor,
                "8\n0\n127\n60\n60\n261.6256\n7\n0\n1\n2\n", 63, 0.0},
        KeyCase{"mapping: keys outside first to last are silent", kJustMajor,
                "0\n48\n72\n60\n60\n261.6256\n0\n", 73, 0.0},
        KeyCase{"mapping: linear inside them", kJustMajor, "0\n48\n72\n60\n60\n300\n0\n", 61,
                300.0 * 9 / 8}),
    [](const auto& info) {
        // GoogleTest accepts letters, digits and underscores in a case name and needs the names
        // within a suite to differ, so two descriptions must not vary in punctuation alone.
        std::string name;
        for (const char c : std::string(info.param.what)) {
            // The cast matters because std::isalnum is undefined for a negative char.
            name += std::isalnum(static_cast<unsigned char>(c)) != 0 ? c : '_';
        }
        return name;
    });

TEST(ScalaFiles, TwelveEqualStepsOfACentPlayTheEqualTemperedKeysToTheBit) {
    const std::vector<float> keys = keysOf(equalTwelve());
    for (int key = 0; key < 128; ++key) {
        // Exact equality on purpose: cents that are whole semitones must give the very floats of
        // noteFrequency, not merely close ones.
        EXPECT_EQ(keys[static_cast<size_t>(key)], noteFrequency(key)) << key;
    }
    // The same through a mapping of A4 at 440 Hz.
    const std::vector<float> mapped = keysOf(equalTwelve(), "0\n0\n127\n69\n69\n440.0\n12\n");
    for (int key = 0; key < 128; ++key) {
        EXPECT_EQ(mapped[static_cast<size_t>(key)], noteFrequency(key)) << key;
    }
}

TEST(ScalaFiles, TheDescriptionIsTheFirstLineThatIsNoComment) {
    EXPECT_EQ(scala::readScale(kJustMajor).value->description, "A just major scale");
    // Just lines that begin with an exclamation mark are skipped. The empty second line is itself
    // the description, and the count follows it.
    EXPECT_EQ(scala::readScale("!\n\n1\n2/1\n").value->description, "");
}

struct BadFile {
    const char* what;
    bool mapping;  // a .kbm, else a .scl
    std::string text;
    int line;
    const char* message;  // a part of it
};

class BadScalaFiles : public testing::TestWithParam<BadFile> {};

TEST_P(BadScalaFiles, AreRefusedWithTheirLine) {
    const BadFile& c = GetParam();
    // The two readers return different types, so the branches meet in the error, which both share.
    const scala::Error error =
        c.mapping ? scala::readMapping(c.text).error : scala::readScale(c.text).error;
    if (c.mapping) {
        EXPECT_FALSE(scala::readMapping(c.text).value);
    } else {
        EXPECT_FALSE(scala::readScale(c.text).value);
    }
    EXPECT_EQ(error.line, c.line) << error.text();
    EXPECT_NE(error.message.find(c.message), std::string::npos) << error.text();
}

// The first three lines are a complete scale of one note and the fourth is one long comment.
// Length is thus the sole reason to refuse it: the text exceeds the limit by the 11 bytes of those
// three lines.
const std::string kHugeScale = "huge\n1\n2/1\n" + std::string(scala::kMaxScaleBytes, '!');

INSTANTIATE_TEST_SUITE_P(
    Files, BadScalaFiles,
    testing::Values(
        BadFile{"empty", false, "", 1, "no description"},
        BadFile{"only comments", false, "! a\n! b\n", 3, "no description"},
        BadFile{"no count", false, "desc\n", 2, "number of notes"},
        BadFile{"count not a number", false, "desc\ntwelve\n", 2, "'twelve'"},
        BadFile{"count negative", false, "desc\n-3\n", 2, "not a whole number"},
        BadFile{"too many notes", false, "desc\n5000\n", 2, "more than 1024"},
        BadFile{"missing notes", false, "desc\n3\n9/8\n! c\n5/4\n", 6, "after 2 of its 3"},
        BadFile{"zero ratio", false, "desc\n2\n0/1\n2/1\n", 3, "ratio of zero"},
        BadFile{"zero denominator", false, "desc\n2\n3/0\n2/1\n", 3, "ratio of zero"},
        BadFile{"negative ratio", false, "desc\n2\n3/2\n-2/1\n", 4, "negative ratio"},
        BadFile{"negative denominator", false, "desc\n1\n3/-2\n", 3, "negative ratio"},
        BadFile{"not a pitch", false, "desc\n1\nfifth\n", 3, "'fifth'"},
        BadFile{"a period alone", false, "desc\n1\n.\n", 3, "cents"},
        BadFile{"a numerator past every double", false, "desc\n1\n99999999999999999999/1\n", 3,
                "not a ratio"},
        BadFile{"too long", false, kHugeScale, 4, "longer than"},
        BadFile{"mapping empty", true, "", 1, "size of the map"},
        BadFile{"mapping size not a number", true, "twelve\n", 1, "'twelve'"},
        BadFile{"mapping key past 127", true, "12\n0\n128\n", 3, "outside 0 to 127"},
        BadFile{"mapping without frequency", true, "12\n0\n127\n60\n69\n", 6, "frequency"},
        BadFile{"mapping frequency zero", true, "0\n0\n127\n60\n69\n0\n12\n", 6, "above 0"},
        BadFile{"mapping frequency not a number", true, "0\n0\n127\n60\n69\n4x0\n12\n", 6, "'4x0'"},
        BadFile{"mapping without octave degree", true, "0\n0\n127\n60\n69\n440\n", 7, "octave"},
        BadFile{"mapping entry not a degree", true, "2\n0\n127\n60\n69\n440\n2\n0\ny\n", 9, "'y'"},
        BadFile{"mapping too long", true, std::string(scala::kMaxMappingBytes + 1, '\n'), 8193,
                "longer than"}),
    [](const auto& info) {
        std::string name;
        for (const char c : std::string(info.param.what)) {
            name += std::isalnum(static_cast<unsigned char>(c)) != 0 ? c : '_';
        }
        return name;
    });

TEST(ScalaFiles, AReferenceKeyWithoutADegreeIsRefusedAtItsLine) {
    const scala::Read<scala::Scale> scale = scala::readScale(kJustMajor);
    const scala::Read<scala::Mapping> mapping = scala::readMapping(kWhiteKeys);
    // Both files are good by themselves; the conflict made below shows up when keyFrequencies
    // combines them.
    ASSERT_TRUE(scale.value && mapping.value);
    scala::Mapping blackReference = *mapping.value;
    // Key 61 falls on an x in the map, so it has no degree from which the other keys could be
    // tuned.
    blackReference.referenceKey = 61;
    const scala::Read<scala::Keys> keys = scala::keyFrequencies(*scale.value, blackReference);
    EXPECT_FALSE(keys.value);
    EXPECT_EQ(keys.error.line, 6);
    EXPECT_NE(keys.error.message.find("reference key 61"), std::string::npos);
}

}  // namespace
