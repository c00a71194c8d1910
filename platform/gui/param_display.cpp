// Drawing and settings of the passive text fields; UI thread.
#include "param_display.h"

#include <cstdio>

#include "bitmap.h"
#include "draw/draw_context.h"

CParamDisplay::CParamDisplay(const CRect& size, CBitmap* background, int32_t /*style*/)
    : CControl(size, nullptr, -1, background) {}

void CParamDisplay::setFont(CFont newFont) {
    font = newFont;
    setDirty();
}

void CParamDisplay::setFontColor(CColor color) {
    fontColor = color;
    setDirty();
}

void CParamDisplay::setBackColor(CColor color) {
    backColor = color;
    setDirty();
}

void CParamDisplay::setFrameColor(CColor color) {
    frameColor = color;
    setDirty();
}

void CParamDisplay::setHoriAlign(CHoriTxtAlign align) {
    horiAlign = align;
    setDirty();
}

std::string CParamDisplay::displayText() const {
    char text[32];
    std::snprintf(text, sizeof text, "%2.2f", static_cast<double>(value));
    return text;
}

void CParamDisplay::draw(CDrawContext& context) {
    if (background != nullptr && background->isLoaded()) {
        context.drawBitmap(*background, size, {0, 0}, false);
    } else {
        context.fillRect(size, backColor);
    }
    context.frameRect(size, frameColor);
    context.drawText(displayText().c_str(), size, font, fontColor, horiAlign);
}

bool CParamDisplay::onClick(CPoint /*where*/, int32_t /*modifiers*/, bool doubleClick) {
    if (doubleClick && listener != nullptr) {
        listener->editRequested(this);
    }
    return false;
}

CTextLabel::CTextLabel(const CRect& size, const char* text, CBitmap* background, int32_t style)
    : CParamDisplay(size, background, style), text(text != nullptr ? text : "") {}

void CTextLabel::setText(const char* newText) {
    const char* given = newText != nullptr ? newText : "";
    if (text != given) {
        text = given;
        setDirty();
    }
}
