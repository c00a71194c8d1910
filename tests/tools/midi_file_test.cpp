// The MIDI-file reader: timing through tempo changes, running status, the
// merge of tracks, and a defined error for every damaged file.
#include <gtest/gtest.h>

#include <random>

#include "midi_file.h"
#include "smf_builder.h"

namespace {

using Bytes = std::array<uint8_t, 3>;

// At the default tempo one tick lasts 1/960 s, so 480 ticks are half a second.
constexpr uint16_t kTicksPerQuarter = 480;

TEST(MidiFile, RunningStatusRepeatsTheLastStatusAndVelocityZeroEndsTheNote) {
    TrackBuilder track;
    // The first number of each at() is a delta in ticks. {64, 90} and {60, 0} inherit 0x90, and
    // {7} inherits 0xC1, a status with a single data byte, so its third byte is expected to be
    // zero.
    track.at(0, {0x90, 60, 100}).at(0, {64, 90}).at(480, {60, 0}).at(0, {0xC1, 5}).at(0, {7}).end();
    const MidiSong song = parseMidiFile(smfBytes(0, kTicksPerQuarter, {track}));
    ASSERT_EQ(song.messages.size(), 5U);
    EXPECT_EQ(song.messages[1].bytes, (Bytes{0x90, 64, 90}));
    EXPECT_EQ(song.messages[2].bytes, (Bytes{0x90, 60, 0}));
    EXPECT_DOUBLE_EQ(song.messages[2].seconds, 0.5);  // one quarter at the default 120 per minute
    EXPECT_EQ(song.messages[4].bytes, (Bytes{0xC1, 7, 0})) << "one data byte under running status";
    // Note 64 is never released: it sounds to the last event.
    EXPECT_DOUBLE_EQ(song.lastNoteEndSeconds, 0.5);
}

TEST(MidiFile, RunningStatusSurvivesMetaEvents) {
    TrackBuilder track;
    // The text event (0xFF 0x01, length 2) stands between the status and the data bytes that rely
    // on it. It must neither clear the remembered 0x90 nor count as a message.
    track.at(0, {0x90, 60, 100}).at(0, {0xFF, 0x01, 0x02, 'h', 'i'}).at(240, {60, 0}).end();
    const MidiSong song = parseMidiFile(smfBytes(0, kTicksPerQuarter, {track}));
    ASSERT_EQ(song.messages.size(), 2U);
    EXPECT_EQ(song.messages[1].bytes, (Bytes{0x90, 60, 0}));
}

// Each stretch is timed by the tempo in force while it elapses. Applying the last tempo to the
// whole song would put the first note at 0.5 s instead of 1 s.
TEST(MidiFile, TempoChangesTimeOnlyWhatFollowsThem) {
    TrackBuilder track;
    track
        .tempo(0, 1000000)         // 60 per minute: a quarter is 1 s
        .at(480, {0x90, 60, 100})  // 1 s
        .tempo(480, 250000)        // at 2 s, 240 per minute
        .at(480, {0x80, 60, 0})    // 2 s + 0.25 s
        .tempo(0, 500000)
        .at(960, {0x90, 62, 1})  // + 2 × 0.5 s
        .at(480, {0x80, 62, 0})
        .end();
    const MidiSong song = parseMidiFile(smfBytes(0, kTicksPerQuarter, {track}));
    ASSERT_EQ(song.messages.size(), 4U);
    EXPECT_DOUBLE_EQ(song.messages[0].seconds, 1.0);
    EXPECT_DOUBLE_EQ(song.messages[1].seconds, 2.25);
    EXPECT_DOUBLE_EQ(song.messages[2].seconds, 3.25);
    EXPECT_DOUBLE_EQ(song.messages[3].seconds, 3.75);
    EXPECT_DOUBLE_EQ(song.lastNoteEndSeconds, 3.75);
}

TEST(MidiFile, FormatOneMergesTracksAndTakesTempoFromAnyTrack) {
    TrackBuilder conductor;
    // The second tempo takes effect at tick 960, which is 2 s in at one second per quarter. It
    // must also govern the melody track, although it is written in this one.
    conductor.tempo(0, 1000000).tempo(960, 500000).end();
    TrackBuilder melody;
    melody.at(480, {0x90, 60, 100}).at(960, {0x80, 60, 0}).end();  // ticks 480 and 1440
    TrackBuilder bass;
    // The system exclusive event at tick 480 is stepped over by its length of 2 and adds no
    // message, which keeps the total at four.
    bass.at(480, {0x91, 36, 80}).at(0, {0xF0, 0x02, 0x7E, 0xF7}).at(480, {0x81, 36, 0}).end();  // 480, 960
    const MidiSong song = parseMidiFile(smfBytes(1, kTicksPerQuarter, {conductor, melody, bass}));
    ASSERT_EQ(song.messages.size(), 4U);
    EXPECT_EQ(song.messages[0].bytes, (Bytes{0x90, 60, 100})) << "the earlier track first at equal times";
    EXPECT_EQ(song.messages[1].bytes, (Bytes{0x91, 36, 80}));
    EXPECT_DOUBLE_EQ(song.messages[2].seconds, 2.0);
    EXPECT_DOUBLE_EQ(song.messages[3].seconds, 2.5);  // 2 s, then one quarter at 120 per minute
    EXPECT_DOUBLE_EQ(song.lastNoteEndSeconds, 2.5);
}

TEST(MidiFile, SmpteDivisionCountsTicksPerSecond) {
    TrackBuilder track;
    track.at(100, {0x90, 60, 100}).end();
    // The high byte holds the negative frame rate in two's complement: -25 is 0xE7, and with 40
    // (0x28) below it the division is 0xE728. That makes 25 × 40 = 1000 ticks per second, so tick
    // 100 falls at 0.1 s.
    const auto division = static_cast<uint16_t>((static_cast<uint8_t>(-25) << 8) | 40);  // 25 frames of 40 ticks
    const MidiSong song = parseMidiFile(smfBytes(0, division, {track}));
    ASSERT_EQ(song.messages.size(), 1U);
    EXPECT_DOUBLE_EQ(song.messages[0].seconds, 0.1);
}

TEST(MidiFile, ChunksOfUnknownTypeAreSkipped) {
    TrackBuilder track;
    track.at(0, {0x90, 60, 100}).end();
    std::vector<uint8_t> bytes = smfBytes(0, kTicksPerQuarter, {track});
    const std::vector<uint8_t> alien{'X', 'Y', 'Z', 'W', 0, 0, 0, 2, 0xAA, 0xBB};
    // The MThd chunk is 8 bytes of type and length plus 6 of data, so offset 14 lies exactly
    // between the header and the track. The inserted chunk announces 2 bytes of data, which the
    // reader must jump over to find MTrk.
    bytes.insert(bytes.begin() + 14, alien.begin(), alien.end());
    EXPECT_EQ(parseMidiFile(bytes).messages.size(), 1U);
}

TEST(MidiFile, EveryTruncationOfAValidFileIsAnError) {
    TrackBuilder conductor;
    conductor.tempo(0, 600000).end();
    TrackBuilder notes;
    // 0x4000 is the smallest delta that needs three bytes as a variable-length quantity (two reach
    // 0x3FFF), so some cuts fall in the middle of a delta.
    notes.at(200, {0x90, 60, 100}).at(0x4000, {64, 90}).at(10, {0xF0, 0x01, 0xF7}).at(5, {0x80, 60, 0}).end();
    const std::vector<uint8_t> whole = smfBytes(1, kTicksPerQuarter, {conductor, notes});
    ASSERT_NO_THROW(parseMidiFile(whole));
    // Starts at the empty file and stops one byte short of the whole, which was parsed above to
    // show that the errors come from the cut alone.
    for (size_t length = 0; length < whole.size(); ++length) {
        const std::vector<uint8_t> cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(length));
        EXPECT_THROW(parseMidiFile(cut), MidiFileError) << "cut to " << length << " bytes";
    }
}

TEST(MidiFile, CorruptedBytesGiveASongOrAnErrorNeverACrash) {
    TrackBuilder conductor;
    conductor.tempo(0, 600000).end();
    TrackBuilder notes;
    notes.at(200, {0x90, 60, 100}).at(30, {64, 90}).at(10, {0xF0, 0x01, 0xF7}).at(5, {0x80, 60, 0}).end();
    const std::vector<uint8_t> whole = smfBytes(1, kTicksPerQuarter, {conductor, notes});
    // A fixed seed repeats the same sequence on every run, so a failing trial can be reproduced.
    std::mt19937 random(7);
    int rejected = 0;
    for (int trial = 0; trial < 3000; ++trial) {
        std::vector<uint8_t> bytes = whole;
        // One to three bytes are overwritten per trial. A position can be drawn twice or receive
        // the value it already had, so an accepted file is a legitimate outcome.
        for (int flips = 1 + trial % 3; flips > 0; --flips) {
            bytes[random() % bytes.size()] = static_cast<uint8_t>(random());
        }
        try {
            const MidiSong song = parseMidiFile(bytes);
            EXPECT_GE(song.lastNoteEndSeconds, 0.0);
        } catch (const MidiFileError&) {
            // Only MidiFileError counts as a rejection; an exception of another type leaves the
            // test body and fails the test.
            ++rejected;
        }
    }
    // Without a single rejection the trials would not have exercised the error paths.
    EXPECT_GT(rejected, 0);
}

struct DamagedFile {
    const char* what;
    std::vector<uint8_t> bytes;
    const char* message;
};

// Hands the bytes over as they are, bypassing at() and end(), so a body contains an end-of-track
// event only where the case spells one out.
std::vector<uint8_t> withTrackBody(uint16_t format, uint16_t division, std::vector<uint8_t> body) {
    TrackBuilder track;
    track.body = std::move(body);
    return smfBytes(format, division, {track});
}

TEST(MidiFile, DamagedFilesAreNamedErrors) {
    // Each case aims at one rule. In the endless delta, four bytes of 0x81 all have the
    // continuation bit set, which makes 0x01 a fifth byte where four are the limit. In the last
    // case the meta event claims 9 bytes and only one follows.
    const std::vector<DamagedFile> cases{
        {"empty", {}, "no MThd"},
        {"not MIDI", {'R', 'I', 'F', 'F', 0, 0, 0, 6, 0, 0, 0, 1, 1, 0xE0}, "no MThd"},
        {"short header", {'M', 'T', 'h', 'd', 0, 0, 0, 4, 0, 0, 0, 1}, "below 6"},
        {"format 2", withTrackBody(2, 480, {0, 0xFF, 0x2F, 0}), "format 2"},
        {"format 0 with two tracks", smfBytes(0, 480, {TrackBuilder{}.end(), TrackBuilder{}.end()}), "2 tracks"},
        {"zero division", withTrackBody(0, 0, {0, 0x90, 60, 1}), "zero ticks"},
        {"data byte first", withTrackBody(0, 480, {0, 60, 100}), "running status"},
        {"status inside a message", withTrackBody(0, 480, {0, 0x90, 60, 0x80}), "status byte"},
        {"endless delta", withTrackBody(0, 480, {0x81, 0x81, 0x81, 0x81, 0x01, 0x90, 60, 1}), "longer than four"},
        {"tempo too short", withTrackBody(0, 480, {0, 0xFF, 0x51, 2, 1, 2}), "tempo event of length 2"},
        {"tempo zero", withTrackBody(0, 480, {0, 0xFF, 0x51, 3, 0, 0, 0}), "tempo of zero"},
        {"meta past the track", withTrackBody(0, 480, {0, 0xFF, 0x01, 9, 'a'}), "truncated"},
    };
    for (const DamagedFile& c : cases) {
        try {
            parseMidiFile(c.bytes);
            // Reached only if the parser returned without throwing.
            ADD_FAILURE() << c.what << ": accepted";
        } catch (const MidiFileError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.what << ": " << e.what();
        }
    }
}

TEST(MidiFile, AMissingFileIsAnError) { EXPECT_THROW(readMidiFile("no/such/file.mid"), MidiFileError); }

}  // namespace
