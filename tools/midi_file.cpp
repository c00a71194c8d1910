#include "midi_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <map>

namespace {

constexpr uint32_t kDefaultMicrosPerQuarter = 500000;  // 120 beats per minute

struct TickedMessage {
    uint64_t tick;
    size_t track;
    size_t order;
    std::array<uint8_t, 3> bytes;
};

// Reads big-endian fields and variable-length quantities, refusing to read
// past the end so that a truncated file is an error and never a crash.
class ByteReader {
public:
    ByteReader(const std::vector<uint8_t>& data, size_t begin, size_t end, std::string where)
        : bytes(data), position(begin), limit(end), context(std::move(where)) {}

    bool atEnd() const { return position >= limit; }
    size_t offset() const { return position; }

    uint8_t byte() {
        need(1);
        return bytes[position++];
    }
    uint8_t peek() {
        need(1);
        return bytes[position];
    }
    uint32_t bigEndian(int count) {
        uint32_t value = 0;
        for (int i = 0; i < count; ++i) {
            value = (value << 8) | byte();
        }
        return value;
    }
    uint32_t variableLength() {
        uint32_t value = 0;
        for (int i = 0; i < 4; ++i) {
            const uint8_t b = byte();
            value = (value << 7) | (b & 0x7FU);
            if ((b & 0x80U) == 0) {
                return value;
            }
        }
        throw MidiFileError(context + ": variable-length number longer than four bytes");
    }
    void skip(size_t count) {
        need(count);
        position += count;
    }

private:
    void need(size_t count) const {
        if (position > limit || limit - position < count) {
            throw MidiFileError(context + ": truncated");
        }
    }

    const std::vector<uint8_t>& bytes;
    size_t position;
    size_t limit;
    std::string context;
};

size_t dataBytesOf(uint8_t status) {
    const uint8_t kind = status & 0xF0U;
    return kind == 0xC0 || kind == 0xD0 ? 1 : 2;
}

void readTrack(ByteReader& track, size_t trackIndex, std::vector<TickedMessage>& messages,
               std::map<uint64_t, uint32_t>& tempoChanges) {
    uint64_t tick = 0;
    uint8_t runningStatus = 0;
    size_t order = 0;
    while (!track.atEnd()) {
        tick += track.variableLength();
        uint8_t status = track.peek();
        if (status < 0x80) {
            if (runningStatus == 0) {
                throw MidiFileError("track " + std::to_string(trackIndex) +
                                    ": data byte without a status (running status unset)");
            }
            status = runningStatus;
        } else {
            track.byte();
        }
        if (status == 0xFF) {
            const uint8_t type = track.byte();
            const uint32_t length = track.variableLength();
            if (type == 0x51) {
                if (length != 3) {
                    throw MidiFileError("track " + std::to_string(trackIndex) + ": tempo event of length " +
                                        std::to_string(length));
                }
                const uint32_t micros = track.bigEndian(3);
                if (micros == 0) {
                    throw MidiFileError("track " + std::to_string(trackIndex) + ": tempo of zero");
                }
                tempoChanges[tick] = micros;
            } else {
                track.skip(length);
            }
            if (type == 0x2F) {
                return;  // end of track; anything after it is not part of the song
            }
            continue;
        }
        if (status == 0xF0 || status == 0xF7) {
            // The standard cancels running status here and at meta events; files
            // that keep using it across them are common, so it is kept instead.
            track.skip(track.variableLength());
            continue;
        }
        if (status > 0xF0) {
            throw MidiFileError("track " + std::to_string(trackIndex) + ": system message in a file");
        }
        runningStatus = status;
        TickedMessage message{tick, trackIndex, order++, {status, 0, 0}};
        for (size_t i = 0; i < dataBytesOf(status); ++i) {
            const uint8_t data = track.byte();
            if (data >= 0x80) {
                throw MidiFileError("track " + std::to_string(trackIndex) + ": status byte where data was expected");
            }
            message.bytes[i + 1] = data;
        }
        messages.push_back(message);
    }
}

// Seconds per tick at each tempo, accumulated segment by segment so that a
// tempo change affects only what follows it.
class TempoMap {
public:
    TempoMap(uint16_t division, const std::map<uint64_t, uint32_t>& changes) {
        if ((division & 0x8000U) != 0) {
            const int framesPerSecond = -static_cast<int8_t>(division >> 8);
            const int ticksPerFrame = division & 0xFF;
            const double fps = framesPerSecond == 29 ? 30000.0 / 1001.0 : framesPerSecond;
            if (ticksPerFrame == 0 ||
                (framesPerSecond != 24 && framesPerSecond != 25 && framesPerSecond != 29 && framesPerSecond != 30)) {
                throw MidiFileError("header: bad SMPTE division");
            }
            fixedSecondsPerTick = 1.0 / (fps * ticksPerFrame);
            return;
        }
        if (division == 0) {
            throw MidiFileError("header: zero ticks per quarter note");
        }
        ticksPerQuarter = division;
        segments.push_back({0, 0.0, kDefaultMicrosPerQuarter});
        for (const auto& [tick, micros] : changes) {
            const Segment& last = segments.back();
            const double start = last.startSeconds + secondsOver(last, tick - last.startTick);
            if (tick == last.startTick) {
                segments.back().microsPerQuarter = micros;
            } else {
                segments.push_back({tick, start, micros});
            }
        }
    }

    double seconds(uint64_t tick) const {
        if (fixedSecondsPerTick > 0) {
            return static_cast<double>(tick) * fixedSecondsPerTick;
        }
        auto after = std::upper_bound(segments.begin(), segments.end(), tick,
                                      [](uint64_t t, const Segment& s) { return t < s.startTick; });
        const Segment& segment = *std::prev(after);
        return segment.startSeconds + secondsOver(segment, tick - segment.startTick);
    }

private:
    struct Segment {
        uint64_t startTick;
        double startSeconds;
        uint32_t microsPerQuarter;
    };

    double secondsOver(const Segment& segment, uint64_t ticks) const {
        return static_cast<double>(ticks) * segment.microsPerQuarter / 1e6 / ticksPerQuarter;
    }

    double fixedSecondsPerTick = 0.0;
    double ticksPerQuarter = 0.0;
    std::vector<Segment> segments;
};

bool isNoteOn(const std::array<uint8_t, 3>& b) { return (b[0] & 0xF0U) == 0x90 && b[2] != 0; }
bool isNoteOff(const std::array<uint8_t, 3>& b) {
    return (b[0] & 0xF0U) == 0x80 || ((b[0] & 0xF0U) == 0x90 && b[2] == 0);
}

double lastNoteEnd(const std::vector<TimedMidiMessage>& messages) {
    bool anyNote = false;
    bool held = false;
    std::array<int, 128> holding{};
    double end = 0.0;
    for (const TimedMidiMessage& m : messages) {
        if (isNoteOn(m.bytes)) {
            anyNote = true;
            ++holding[m.bytes[1]];
            end = m.seconds;
        } else if (isNoteOff(m.bytes)) {
            holding[m.bytes[1]] = std::max(0, holding[m.bytes[1]] - 1);
            end = std::max(end, m.seconds);
        }
    }
    for (int count : holding) {
        held = held || count > 0;
    }
    if (held && !messages.empty()) {
        end = messages.back().seconds;  // a note never released sounds to the last event
    }
    return anyNote ? end : 0.0;
}

}  // namespace

MidiSong parseMidiFile(const std::vector<uint8_t>& bytes) {
    ByteReader header(bytes, 0, bytes.size(), "header");
    if (bytes.size() < 4 || header.bigEndian(4) != 0x4D546864U) {  // "MThd"
        throw MidiFileError("not a Standard MIDI File (no MThd header)");
    }
    const uint32_t headerLength = header.bigEndian(4);
    if (headerLength < 6) {
        throw MidiFileError("header: length " + std::to_string(headerLength) + " is below 6");
    }
    MidiSong song;
    song.format = static_cast<int>(header.bigEndian(2));
    const uint32_t trackCount = header.bigEndian(2);
    const auto division = static_cast<uint16_t>(header.bigEndian(2));
    header.skip(headerLength - 6);
    if (song.format != 0 && song.format != 1) {
        throw MidiFileError("format " + std::to_string(song.format) + " is not supported (only 0 and 1)");
    }
    if (song.format == 0 && trackCount != 1) {
        throw MidiFileError("format 0 with " + std::to_string(trackCount) + " tracks");
    }

    std::vector<TickedMessage> ticked;
    std::map<uint64_t, uint32_t> tempoChanges;
    size_t chunkStart = header.offset();
    for (uint32_t track = 0; track < trackCount;) {
        ByteReader chunk(bytes, chunkStart, bytes.size(), "track " + std::to_string(track));
        const uint32_t id = chunk.bigEndian(4);
        const uint32_t length = chunk.bigEndian(4);
        const size_t body = chunk.offset();
        if (bytes.size() - body < length) {
            throw MidiFileError("track " + std::to_string(track) + ": truncated");
        }
        if (id == 0x4D54726BU) {  // "MTrk"; other chunk types are skipped as the format asks
            ByteReader events(bytes, body, body + length, "track " + std::to_string(track));
            readTrack(events, track, ticked, tempoChanges);
            ++track;
        }
        chunkStart = body + length;
    }

    std::stable_sort(ticked.begin(), ticked.end(), [](const TickedMessage& a, const TickedMessage& b) {
        if (a.tick != b.tick) {
            return a.tick < b.tick;
        }
        return a.track != b.track ? a.track < b.track : a.order < b.order;
    });
    const TempoMap tempo(division, tempoChanges);
    song.messages.reserve(ticked.size());
    for (const TickedMessage& m : ticked) {
        song.messages.push_back({tempo.seconds(m.tick), m.bytes});
    }
    song.lastNoteEndSeconds = lastNoteEnd(song.messages);
    return song;
}

namespace {

// The whole file, or MidiFileError with the system's reason (a missing file,
// no permission, a directory).
std::vector<uint8_t> fileBytes(const std::string& path) {
    const auto reason = [&path] {
        return MidiFileError("cannot read MIDI file '" + path + "': " + std::strerror(errno));
    };
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        throw reason();
    }
    std::vector<uint8_t> bytes;
    uint8_t chunk[16384];
    size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) {
        bytes.insert(bytes.end(), chunk, chunk + got);
    }
    const bool failed = std::ferror(file) != 0;
    const int readErrno = errno;
    std::fclose(file);
    if (failed) {
        errno = readErrno;
        throw reason();
    }
    return bytes;
}

}  // namespace

MidiSong readMidiFile(const std::string& path) {
    const std::vector<uint8_t> bytes = fileBytes(path);
    try {
        return parseMidiFile(bytes);
    } catch (const MidiFileError& e) {
        throw MidiFileError("bad MIDI file '" + path + "': " + e.what());
    }
}

MidiSong onlyChannel(const MidiSong& song, uint8_t channel) {
    MidiSong kept;
    kept.format = song.format;
    std::copy_if(song.messages.begin(), song.messages.end(), std::back_inserter(kept.messages),
                 [channel](const TimedMidiMessage& m) { return (m.bytes[0] & 0x0FU) == channel; });
    kept.lastNoteEndSeconds = lastNoteEnd(kept.messages);
    return kept;
}
