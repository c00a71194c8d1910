// The state through the host's streams: the instrument's one binary form,
// written whole however little the stream takes per call, and read to its end
// before any of it is applied, so that a short or damaged stream changes
// nothing. Main thread.
#include <vector>

#include "clap_plugin.h"

namespace {

// Far more than any form of ours: a stream that goes on past it is not one.
constexpr size_t kMaxStateBytes = size_t{1} << 20;
constexpr size_t kReadPiece = 4096;

}  // namespace

bool LumivoxClap::saveState(const clap_ostream_t& stream) {
    if (stream.write == nullptr || offMainThread()) {
        return false;
    }
    const std::span<const uint8_t> bytes = core.saveState();
    size_t written = 0;
    while (written < bytes.size()) {
        const int64_t taken = stream.write(&stream, bytes.data() + written, bytes.size() - written);
        // Nothing taken is no progress either: give up rather than spin.
        if (taken <= 0 || static_cast<uint64_t>(taken) > bytes.size() - written) {
            return false;
        }
        written += static_cast<size_t>(taken);
    }
    return true;
}

bool LumivoxClap::loadState(const clap_istream_t& stream) {
    if (stream.read == nullptr || offMainThread()) {
        return false;
    }
    std::vector<uint8_t> bytes;
    for (;;) {
        const size_t before = bytes.size();
        if (before >= kMaxStateBytes) {
            return false;
        }
        bytes.resize(before + kReadPiece);
        const int64_t got = stream.read(&stream, bytes.data() + before, kReadPiece);
        if (got < 0 || static_cast<uint64_t>(got) > kReadPiece) {
            return false;
        }
        bytes.resize(before + static_cast<size_t>(got));
        if (got == 0) {
            break;  // the end of the stream
        }
    }
    return core.restoreState(bytes);
}
