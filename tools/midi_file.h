// Reads a Standard MIDI File (formats 0 and 1) into one time-ordered list of
// channel messages with their times in seconds. Called from the tool's main
// thread only, before rendering starts.
#pragma once

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

struct MidiFileError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct TimedMidiMessage {
    double seconds;
    std::array<uint8_t, 3> bytes;  // status and up to two data bytes, unused ones 0
};

struct MidiSong {
    int format = 0;
    // Channel messages of every track merged by time; at equal times the
    // earlier track, then the earlier event in its track, comes first.
    std::vector<TimedMidiMessage> messages;
    // When the last note ends (its note-off, or the last event if a note is
    // never released); 0 for a song without notes.
    double lastNoteEndSeconds = 0.0;
};

// Throws MidiFileError naming what is wrong with the bytes.
MidiSong parseMidiFile(const std::vector<uint8_t>& bytes);
// Throws MidiFileError when the file cannot be read, or as parseMidiFile.
MidiSong readMidiFile(const std::string& path);
// The song with only the messages of one channel (0 to 15, as in the status
// byte), and the end of that channel's last note.
MidiSong onlyChannel(const MidiSong& song, uint8_t channel);
