// Typing, drawing and ending of the one-line field; UI thread.
#include "text_edit.h"

#include "draw/draw_context.h"
#include "frame.h"

namespace {

constexpr CColor kFieldBack{32, 32, 32, 255};
constexpr CColor kErrorColor{255, 80, 80, 255};
constexpr CColor kCaretColor{255, 200, 0, 255};

}  // namespace

CTextEdit::CTextEdit(const CRect& size, CTextEditListener& listener)
    : CView(size), listener(listener) {
    setVisible(false);
}

void CTextEdit::begin(const CRect& rect, const std::string& startText, int32_t forTag) {
    if (frame != nullptr && isVisible()) {
        frame->invalidate(size);
    }
    size = rect;
    text = startText.substr(0, kMaxLength);
    error.clear();
    tag = forTag;
    setVisible(true);
    setDirty();
    if (frame != nullptr) {
        frame->setFocus(this);
    }
}

void CTextEdit::end() {
    if (!isVisible()) {
        return;
    }
    setVisible(false);
    if (frame != nullptr && frame->getFocus() == this) {
        handingOver = true;
        frame->setFocus(nullptr);
        handingOver = false;
    }
}

void CTextEdit::showError(const std::string& message) {
    error = message;
    setDirty();
}

void CTextEdit::draw(CDrawContext& context) {
    context.fillRect(size, kFieldBack);
    context.frameRect(size, error.empty() ? kCaretColor : kErrorColor);
    if (!error.empty()) {
        context.drawText(error.c_str(), size, kNormalFontSmall, kErrorColor, kLeftText);
        return;
    }
    // The caret stands after the text: a bar drawn as a character keeps
    // the field to one drawing call per text.
    const std::string shown = text + "|";
    context.drawText(shown.c_str(), size, kNormalFontSmall, kWhiteCColor, kLeftText);
}

bool CTextEdit::onKeyDown(GuiKey key, uint32_t character, int32_t /*modifiers*/) {
    if (!isVisible()) {
        return false;
    }
    // After an error the next key goes on from the text typed.
    if (!error.empty() && key != GuiKey::Enter) {
        error.clear();
        setDirty();
    }
    switch (key) {
    case GuiKey::Enter:
        if (error.empty()) {
            handingOver = true;
            listener.textEntered(*this, text);
            handingOver = false;
        }
        return true;
    case GuiKey::Escape:
        end();
        listener.textCancelled(*this);
        return true;
    case GuiKey::Backspace:
    case GuiKey::Delete:
        if (!text.empty()) {
            text.pop_back();
            setDirty();
        }
        return true;
    case GuiKey::Space:
        character = ' ';
        [[fallthrough]];
    case GuiKey::Character:
        if (character >= 0x20 && character < 0x7F && text.size() < kMaxLength) {
            text.push_back(static_cast<char>(character));
            setDirty();
        }
        return true;
    default:
        // Tab and the arrows leave the field to the frame: Tab cancels by
        // moving the keyboard on.
        return key != GuiKey::Tab && key != GuiKey::BackTab;
    }
}

void CTextEdit::onFocusChanged(bool focused) {
    if (!focused && isVisible() && !handingOver) {
        setVisible(false);
        listener.textCancelled(*this);
    }
}
