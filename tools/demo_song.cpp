// lumivox-demo-song: writes the demo's MIDI file, a short chord progression
// of up to four voices with a slowing tempo at the end, for MIDI mode.
// Single-threaded.
#include <cstdio>
#include <initializer_list>

#include "smf_builder.h"

namespace {

constexpr uint16_t kTicksPerQuarter = 480;
constexpr uint8_t kVelocity = 96;

void chord(TrackBuilder& track, uint32_t gapBefore, uint32_t length, std::initializer_list<uint8_t> notes) {
    uint32_t delta = gapBefore;
    for (uint8_t note : notes) {
        track.at(delta, {0x90, note, kVelocity});
        delta = 0;
    }
    delta = length;
    for (uint8_t note : notes) {
        track.at(delta, {0x80, note, 0});
        delta = 0;
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: lumivox-demo-song OUT.mid\n");
        return 2;
    }
    TrackBuilder conductor;
    conductor.tempo(0, 600000).tempo(kTicksPerQuarter * 8, 900000).end();  // 100 per minute, then slower

    TrackBuilder chords;
    const uint32_t half = kTicksPerQuarter * 2;
    const uint32_t breath = kTicksPerQuarter / 8;
    chord(chords, 0, half - breath, {48, 55, 64});           // C
    chord(chords, breath, half - breath, {45, 52, 60});      // A minor
    chord(chords, breath, half - breath, {41, 53, 57, 60});  // F
    chord(chords, breath, half - breath, {43, 53, 59, 62});  // G7
    chord(chords, breath, half * 2, {48, 55, 60, 64});       // C, held
    chords.end();

    if (!writeBytes(argv[1], smfBytes(1, kTicksPerQuarter, {conductor, chords}))) {
        std::fprintf(stderr, "lumivox-demo-song: cannot write '%s'\n", argv[1]);
        return 2;
    }
    return 0;
}
