// Builds Standard MIDI File bytes one track at a time, from delta times and
// raw event bytes: the demo song, and the songs the tests feed the reader.
// Any thread; no shared state.
#pragma once

#include <cstdint>
#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>

class TrackBuilder {
public:
    // Appends a delta time and the event's bytes as given (running status is
    // written simply by leaving the status byte out).
    TrackBuilder& at(uint32_t delta, std::initializer_list<uint8_t> bytes) {
        appendVariableLength(delta);
        body.insert(body.end(), bytes.begin(), bytes.end());
        return *this;
    }
    TrackBuilder& tempo(uint32_t delta, uint32_t microsPerQuarter) {
        return at(delta, {0xFF, 0x51, 0x03, static_cast<uint8_t>(microsPerQuarter >> 16),
                          static_cast<uint8_t>(microsPerQuarter >> 8), static_cast<uint8_t>(microsPerQuarter)});
    }
    TrackBuilder& end(uint32_t delta = 0) { return at(delta, {0xFF, 0x2F, 0x00}); }

    std::vector<uint8_t> body;

private:
    void appendVariableLength(uint32_t value) {
        std::vector<uint8_t> groups{static_cast<uint8_t>(value & 0x7F)};
        while ((value >>= 7) != 0) {
            groups.insert(groups.begin(), static_cast<uint8_t>((value & 0x7F) | 0x80));
        }
        body.insert(body.end(), groups.begin(), groups.end());
    }
};

inline void appendBigEndian(std::vector<uint8_t>& out, uint32_t value, int bytes) {
    for (int i = bytes - 1; i >= 0; --i) {
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
    }
}

inline std::vector<uint8_t> smfBytes(uint16_t format, uint16_t division, const std::vector<TrackBuilder>& tracks) {
    std::vector<uint8_t> out{'M', 'T', 'h', 'd'};
    appendBigEndian(out, 6, 4);
    appendBigEndian(out, format, 2);
    appendBigEndian(out, static_cast<uint32_t>(tracks.size()), 2);
    appendBigEndian(out, division, 2);
    for (const TrackBuilder& track : tracks) {
        out.insert(out.end(), {'M', 'T', 'r', 'k'});
        appendBigEndian(out, static_cast<uint32_t>(track.body.size()), 4);
        out.insert(out.end(), track.body.begin(), track.body.end());
    }
    return out;
}

// False when the file could not be written whole.
inline bool writeBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.close();
    return !out.fail();
}
