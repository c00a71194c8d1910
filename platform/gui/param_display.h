// Passive text fields: CParamDisplay shows its value with two decimals,
// CTextLabel a text of its own. UI thread only.
#pragma once

#include <string>

#include "view.h"

class CParamDisplay : public CControl {
public:
    explicit CParamDisplay(const CRect& size, CBitmap* background = nullptr, int32_t style = 0);

    void setFont(CFont newFont);
    void setFontColor(CColor color);
    void setBackColor(CColor color);
    void setFrameColor(CColor color);
    void setHoriAlign(CHoriTxtAlign align);
    [[nodiscard]] CHoriTxtAlign getHoriAlign() const { return horiAlign; }
    [[nodiscard]] CColor getFontColor() const { return fontColor; }
    [[nodiscard]] CFont getFont() const { return font; }

    void draw(CDrawContext& context) override;
    // A double click asks the listener, if any, to type a value.
    bool onClick(CPoint where, int32_t modifiers, bool doubleClick) override;

protected:
    // The text that draw shows.
    [[nodiscard]] virtual std::string displayText() const;

private:
    CFont font = kNormalFont;
    CColor fontColor = kWhiteCColor;
    CColor backColor = kBlackCColor;
    CColor frameColor = kBlackCColor;
    CHoriTxtAlign horiAlign = kCenterText;
};

class CTextLabel : public CParamDisplay {
public:
    CTextLabel(const CRect& size, const char* text = nullptr, CBitmap* background = nullptr,
               int32_t style = 0);

    // Copies the text; redraws only when it changed.
    void setText(const char* newText);
    [[nodiscard]] const std::string& getText() const { return text; }

protected:
    [[nodiscard]] std::string displayText() const override { return text; }

private:
    std::string text;
};
