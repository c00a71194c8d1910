#include "vst3_keys.h"

namespace {

// The interface's virtual key codes that the editor acts on.
enum Vst3VirtualKey : int16_t {
    kBack = 1,
    kTab = 2,
    kReturn = 4,
    kEscape = 6,
    kSpace = 7,
    kEnd = 9,
    kHome = 10,
    kLeft = 11,
    kUp = 12,
    kRight = 13,
    kDown = 14,
    kEnter = 19,  // the keypad's
    kDelete = 22,
};

// Its modifier bits: "command" is Ctrl outside macOS.
constexpr int16_t kVst3Shift = 1 << 0;
constexpr int16_t kVst3Command = 1 << 2;
constexpr int16_t kVst3Control = 1 << 3;

std::optional<GuiKey> keyOfCode(int16_t code) {
    switch (code) {
    case kBack:
        return GuiKey::Backspace;
    case kTab:
        return GuiKey::Tab;
    case kReturn:
    case kEnter:
        return GuiKey::Enter;
    case kEscape:
        return GuiKey::Escape;
    case kSpace:
        return GuiKey::Space;
    case kEnd:
        return GuiKey::End;
    case kHome:
        return GuiKey::Home;
    case kLeft:
        return GuiKey::Left;
    case kUp:
        return GuiKey::Up;
    case kRight:
        return GuiKey::Right;
    case kDown:
        return GuiKey::Down;
    case kDelete:
        return GuiKey::Delete;
    default:
        return std::nullopt;
    }
}

}  // namespace

std::optional<Vst3Key> guiKeyOfVst3(int16_t character, int16_t virtualCode, int16_t modifiers) {
    int32_t ours = 0;
    if ((modifiers & kVst3Shift) != 0) {
        ours |= kShiftModifier;
    }
    if ((modifiers & (kVst3Command | kVst3Control)) != 0) {
        ours |= kControlModifier;
    }
    if (virtualCode != 0) {
        if (const std::optional<GuiKey> key = keyOfCode(virtualCode)) {
            return Vst3Key{*key, 0, ours};
        }
        return std::nullopt;
    }
    // UTF-16 as a signed 16-bit number: control characters are no text.
    const auto unit = static_cast<uint32_t>(static_cast<uint16_t>(character));
    if (unit == U' ') {
        return Vst3Key{GuiKey::Space, 0, ours};
    }
    if (unit < 0x20 || unit == 0x7F || (unit >= 0xD800 && unit <= 0xDFFF)) {
        return std::nullopt;
    }
    return Vst3Key{GuiKey::Character, unit, ours};
}
