// libFuzzer target of the host boundary: the input is a script of host calls
// (dispatcher opcodes 0 to 80 with any index, value and option, parameters
// with any index and float bits, event lists of any MIDI bytes, types and
// sizes, blocks of -5 to 4096 frames, and the effect's own chunk cut short,
// with a bit flipped or with bytes overwritten, its checksum then written
// again or not) made through the effect record, as a host makes them. Every
// pointer is what a host may pass for its opcode. After each call the texts
// must fit their limits, every getParameter must be finite, the effect's chunk
// must read back with finite values, and every rendered sample must be finite;
// a damaged chunk that was not sealed again must be refused, and a refused one
// must change nothing. Runs on one thread.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include "editor.h"
#include "vst_editor_bridge.h"
#include "vst_template.h"

namespace {

constexpr int kMaxSteps = 200;
constexpr int kMaxFrames = 4096;
constexpr int kMaxEvents = 16;
constexpr int32_t kLastOpcode = 80;

[[noreturn]] void fail(const char* what, long detail) {
    std::fprintf(stderr, "host boundary: %s (%ld)\n", what, detail);
    std::abort();
}

// Reads the script from the front; past its end every value is 0.
class Script {
public:
    Script(const uint8_t* data, size_t size) : data(data), size(size) {}
    bool done() const { return position >= size; }
    template <typename T>
    T take() {
        T value{};
        const size_t n = position + sizeof(T) <= size ? sizeof(T) : size - std::min(position, size);
        std::memcpy(&value, data + position, n);
        position += sizeof(T);
        return value;
    }
    std::vector<char> bytes(size_t count) {
        std::vector<char> out;
        for (size_t i = 0; i < count && !done(); ++i) {
            out.push_back(static_cast<char>(take<uint8_t>()));
        }
        return out;
    }

private:
    const uint8_t* data;
    size_t size;
    size_t position = 0;
};

intptr_t VST_CALL host(AEffect* /*effect*/, int32_t opcode, int32_t /*index*/, intptr_t /*value*/,
                       void* /*ptr*/, float /*opt*/) {
    return opcode == audioMasterVersion ? kVstVersion : 0;
}

// The effect's own editor: effEditOpen with no host window opens it offscreen.
AEffEditor* makeEditor(LumivoxVst2* effect) {
    return new VstEditorBridge(effect, std::make_unique<Editor>(effect->instrument()));
}

// The longest text each text request may write, without its terminating zero.
int32_t textLimit(int32_t opcode) {
    switch (opcode) {
    case effGetParamLabel:
    case effGetParamDisplay:
    case effGetParamName:
        return kVstMaxParamStrLen;
    case effGetProgramName:
    case effGetProgramNameIndexed:
        return kVstMaxProgNameLen;
    case effGetEffectName:
        return kVstMaxEffectNameLen;
    case effGetVendorString:
    case effGetProductString:
    case effShellGetNextPlugin:
        return kVstMaxVendorStrLen;
    case effGetErrorText:
        return 255;
    default:
        return -1;
    }
}

// A text buffer of exactly limit + 1 bytes, so that AddressSanitizer sees any
// write past the limit; a written text must end inside it.
void checkedText(AEffect* record, int32_t opcode, int32_t index, intptr_t value, float opt) {
    const int32_t limit = textLimit(opcode);
    std::vector<char> text(static_cast<size_t>(limit) + 1, '\x01');
    record->dispatcher(record, opcode, index, value, text.data(), opt);
    bool written = false;
    bool terminated = false;
    for (char c : text) {
        written = written || c != '\x01';
        terminated = terminated || c == '\0';
    }
    if (written && !terminated) {
        fail("text not terminated inside its limit", opcode);
    }
}

// A list as hosts pass it: the trailing array holds numEvents pointers, each
// to a record of at least the size of a MIDI event, whatever its type says.
struct EventList {
    int32_t numEvents = 0;
    intptr_t reserved = 0;
    VstEvent* events[kMaxEvents]{};
};

void sendEvents(AEffect* record, Script& script) {
    EventList list;
    VstMidiEvent storage[kMaxEvents]{};
    list.numEvents = script.take<uint8_t>() % (kMaxEvents + 1);
    for (int32_t i = 0; i < list.numEvents; ++i) {
        VstMidiEvent& event = storage[i];
        const auto type = script.take<uint8_t>();
        event.type = type < 200 ? kVstMidiType : type - 200;  // mostly MIDI
        event.byteSize = script.take<int32_t>();
        event.deltaFrames = script.take<int32_t>();
        for (char& b : event.midiData) {
            b = static_cast<char>(script.take<uint8_t>());
        }
        list.events[i] = reinterpret_cast<VstEvent*>(&event);
    }
    record->dispatcher(record, effProcessEvents, 0, 0, &list, 0.0F);
}

void process(AEffect* record, Script& script) {
    static std::vector<float> left(kMaxFrames), right(kMaxFrames), inLeft(kMaxFrames),
        inRight(kMaxFrames);
    const int32_t frames = static_cast<int32_t>(script.take<uint16_t>() % (kMaxFrames + 6)) - 5;
    const auto mode = script.take<uint8_t>();
    for (int n = 0; n < kMaxFrames; ++n) {
        // A finite input, loud or quiet, so that Bypass has something to pass.
        inLeft[n] = (mode & 2) != 0 ? static_cast<float>((n * 37 % 101) - 50) / 25.0F : 0.0F;
        inRight[n] = inLeft[n];
        left[n] = 0.0F;
        right[n] = 0.0F;
    }
    float* inputs[2] = {inLeft.data(), inRight.data()};
    float* outputs[2] = {left.data(), right.data()};
    // Some hosts process in place.
    record->processReplacing(record, inputs, (mode & 1) != 0 ? inputs : outputs, frames);
    const float* out[2] = {(mode & 1) != 0 ? inLeft.data() : left.data(),
                           (mode & 1) != 0 ? inRight.data() : right.data()};
    for (const float* channel : out) {
        for (int n = 0; n < kMaxFrames; ++n) {
            if (!std::isfinite(channel[n])) {
                fail("output sample not finite", n);
            }
        }
    }
}

// One dispatcher call with the pointer its opcode takes. Returns false when the
// effect was closed.
bool dispatch(AEffect* record, Script& script) {
    const int32_t opcode = script.take<uint8_t>() % (kLastOpcode + 1);
    const auto index = script.take<int32_t>();
    auto value = static_cast<intptr_t>(script.take<int64_t>());
    const auto opt = script.take<float>();
    std::vector<char> payload = script.bytes(script.take<uint8_t>());
    payload.push_back('\0');
    std::vector<uint8_t> block(512, 0);  // a zeroed structure for the opcodes that fill one

    if (textLimit(opcode) >= 0) {
        checkedText(record, opcode, index, value, opt);
        return true;
    }
    void* ptr = nullptr;
    ERect* rect = nullptr;
    void* chunk = nullptr;
    void* arrangements[2] = {nullptr, nullptr};
    switch (opcode) {
    case effClose:
        record->dispatcher(record, effClose, index, value, nullptr, opt);
        return false;
    case effSetProgramName:
    case effCanDo:
    case effString2Parameter:
        ptr = payload.data();
        break;
    case effEditGetRect:
        ptr = &rect;
        break;
    case effGetChunk:
        ptr = &chunk;
        break;
    case effSetChunk:
        ptr = payload.data();
        value = static_cast<intptr_t>(payload.size());
        break;
    case effProcessEvents:
        sendEvents(record, script);
        return true;
    case effGetSpeakerArrangement:
        value = reinterpret_cast<intptr_t>(&arrangements[0]);
        ptr = &arrangements[1];
        break;
    case effSetSpeakerArrangement:
        value = reinterpret_cast<intptr_t>(block.data());
        ptr = block.data() + 256;
        break;
    case effEditDraw:
    case effGetInputProperties:
    case effGetOutputProperties:
    case effOfflineNotify:
    case effOfflinePrepare:
    case effOfflineRun:
    case effProcessVarIo:
    case effVendorSpecific:
    case effGetParameterProperties:
    case effGetMidiProgramName:
    case effGetCurrentMidiProgram:
    case effGetMidiProgramCategory:
    case effGetMidiKeyName:
        ptr = block.data();
        break;
    default:
        break;  // no pointer, and no window for effEditOpen
    }
    const intptr_t answer = record->dispatcher(record, opcode, index, value, ptr, opt);
    if (opcode == effEditGetRect && answer != 0 && rect == nullptr) {
        fail("a size answered without a rectangle", answer);
    }
    return true;
}

std::vector<uint8_t> currentChunk(AEffect* record) {
    void* data = nullptr;
    const intptr_t size = record->dispatcher(record, effGetChunk, 0, 0, &data, 0.0F);
    if (size <= 0 || data == nullptr) {
        fail("no chunk", size);
    }
    const auto* bytes = static_cast<const uint8_t*>(data);
    return {bytes, bytes + size};
}

// Writes the checksum of the form's last field again over all bytes before
// it, as the form's writer would, so that the damage reaches the checks behind
// the checksum.
void reseal(std::vector<uint8_t>& form) {
    constexpr size_t kChecksumField = 12;
    if (form.size() < 8 + kChecksumField) {
        return;
    }
    const size_t at = form.size() - kChecksumField;
    const uint32_t crc = state_format::checksum({form.data(), at});
    for (size_t i = 0; i < 4; ++i) {
        form[at + 8 + i] = static_cast<uint8_t>(crc >> (8 * i));
    }
}

// The effect's own chunk, cut short, with one bit flipped or with up to 15
// bytes overwritten, sealed again or not, set back.
void sendDamagedChunk(AEffect* record, Script& script) {
    const std::vector<uint8_t> before = currentChunk(record);
    std::vector<uint8_t> chunk = before;
    const auto where = script.take<uint16_t>();
    const auto mode = script.take<uint8_t>();
    const unsigned kind = mode & 3U;  // 0 cut, 1 a bit flipped, else overwritten
    switch (kind) {
    case 0:
        chunk.resize(where % chunk.size());
        break;
    case 1:
        chunk[(where / 8U) % chunk.size()] ^= static_cast<uint8_t>(1U << (where % 8U));
        break;
    default: {
        const size_t count = script.take<uint8_t>() % 16;
        for (size_t i = 0; i < count; ++i) {
            chunk[(where + i) % chunk.size()] = script.take<uint8_t>();
        }
        break;
    }
    }
    const bool resealed = (mode & 4U) != 0;
    if (resealed) {
        reseal(chunk);
    }
    std::vector<uint8_t> copy = chunk;
    const intptr_t taken =
        record->dispatcher(record, effSetChunk, 0, static_cast<intptr_t>(copy.size()),
                           copy.empty() ? nullptr : copy.data(), 0.0F);
    if (taken == 0 && currentChunk(record) != before) {
        fail("a refused chunk changed the state", static_cast<long>(chunk.size()));
    }
    if (taken != 0 && !resealed && chunk != before && kind < 2) {
        fail("a cut or flipped chunk passed its checksum", where);
    }
}

void checkState(AEffect* record) {
    // Whatever the effect took, its whole state reads back as finite values.
    const std::vector<uint8_t> chunk = currentChunk(record);
    const std::optional<InstrumentState> state =
        state_format::decode(chunk, Instrument::defaultState());
    if (!state) {
        fail("the effect's own chunk does not read back", static_cast<int64_t>(chunk.size()));
    }
    for (const auto& voice : state->levels) {
        for (const float level : voice) {
            if (!std::isfinite(level)) {
                fail("a level not finite", 0);
            }
        }
    }
    for (int32_t index = -1; index <= kNumParams; ++index) {
        if (!std::isfinite(record->getParameter(record, index))) {
            fail("getParameter not finite", index);
        }
    }
    for (int32_t index = 0; index < kNumParams; ++index) {
        for (int32_t opcode : {effGetParamDisplay, effGetParamName, effGetParamLabel}) {
            checkedText(record, opcode, index, 0, 0.0F);
        }
    }
    for (int32_t opcode :
         {effGetProgramName, effGetEffectName, effGetVendorString, effGetProductString}) {
        checkedText(record, opcode, 0, 0, 0.0F);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Script script(data, size);
    auto* effect = new LumivoxVst2(&host, &makeEditor);
    AEffect* record = effect->getAeffect();
    bool open = true;
    for (int step = 0; step < kMaxSteps && open && !script.done(); ++step) {
        switch (script.take<uint8_t>() % 6) {
        case 0:
            open = dispatch(record, script);
            break;
        case 1: {
            const auto index = script.take<int32_t>();
            record->setParameter(record, index, script.take<float>());
            break;
        }
        case 2:
            (void)record->getParameter(record, script.take<int32_t>());
            break;
        case 3:
            sendEvents(record, script);
            break;
        case 5:
            sendDamagedChunk(record, script);
            break;
        default:
            process(record, script);
            break;
        }
        if (open) {
            checkState(record);
        }
    }
    if (open) {
        record->dispatcher(record, effClose, 0, 0, nullptr, 0.0F);  // deletes the effect
    }
    return 0;
}
