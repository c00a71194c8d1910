// A one-line field to type a value in: it shows the text with a caret,
// takes printable characters, Backspace and Delete, and hands the text to
// its listener on Enter. Escape, or the keyboard going elsewhere, cancels.
// The listener may answer a text it cannot read with showError, which the
// field shows in place of the text until the next key. UI thread only.
#pragma once

#include <string>

#include "view.h"

class CTextEdit;

class CTextEditListener {
public:
    CTextEditListener() = default;
    virtual ~CTextEditListener() = default;
    CTextEditListener(const CTextEditListener&) = delete;
    CTextEditListener& operator=(const CTextEditListener&) = delete;

    virtual void textEntered(CTextEdit& field, const std::string& text) = 0;
    virtual void textCancelled(CTextEdit& field) = 0;
};

class CTextEdit : public CView {
public:
    CTextEdit(const CRect& size, CTextEditListener& listener);

    // Starts typing over rect with text, for the caller's tag.
    void begin(const CRect& rect, const std::string& text, int32_t forTag);
    // Hides the field; its listener hears nothing.
    void end();
    [[nodiscard]] bool isEditing() const { return isVisible(); }
    [[nodiscard]] int32_t getTag() const { return tag; }
    [[nodiscard]] const std::string& getText() const { return text; }
    [[nodiscard]] const std::string& getError() const { return error; }
    void showError(const std::string& message);

    void draw(CDrawContext& context) override;
    bool onMouseDown(CPoint /*where*/) override { return false; }
    [[nodiscard]] bool takesFocus() const override { return true; }
    bool onKeyDown(GuiKey key, uint32_t character, int32_t modifiers) override;
    void onFocusChanged(bool focused) override;

    static constexpr size_t kMaxLength = 32;

private:
    CTextEditListener& listener;
    std::string text;
    std::string error;
    int32_t tag = -1;
    bool handingOver = false;  // the listener is being told; no cancel then
};
