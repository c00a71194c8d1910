// A pop-up menu: shows the picked entry's text; a click opens a list of the
// entries over the frame, and the entry clicked there becomes the value (its
// position, 0 for the first). UI thread only.
#pragma once

#include <string>
#include <vector>

#include "view.h"

class COptionMenu : public CControl {
public:
    COptionMenu(const CRect& size, CControlListener* listener, int32_t tag,
                CBitmap* background = nullptr, CBitmap* backgroundWhileClicked = nullptr,
                int32_t style = 0);
    ~COptionMenu() override;
    COptionMenu(const COptionMenu&) = delete;
    COptionMenu& operator=(const COptionMenu&) = delete;

    // index -1 appends; any other index inserts before that position.
    void addEntry(const char* text, int32_t index = -1);
    [[nodiscard]] int32_t getNbEntries() const { return static_cast<int32_t>(entries.size()); }
    [[nodiscard]] const char* getEntry(int32_t index) const;
    // The entry shown, -1 while none is.
    [[nodiscard]] int32_t getCurrentIndex() const { return current; }

    // Takes entry trunc(newValue) when it exists, else keeps the current one.
    void setValue(float newValue) override;

    void setFont(CFont newFont) { font = newFont; }
    void setFontColor(CColor color) { fontColor = color; }
    void setBackColor(CColor color) { backColor = color; }
    void setFrameColor(CColor color) { frameColor = color; }
    void setHoriAlign(CHoriTxtAlign align) { horiAlign = align; }

    void draw(CDrawContext& context) override;
    bool onMouseDown(CPoint where) override;
    [[nodiscard]] bool takesFocus() const override { return true; }
    // Space or Enter opens the list; arrows, Home and End pick the entry
    // beside, the first or the last.
    bool onKeyDown(GuiKey key, uint32_t character, int32_t modifiers) override;

    // The user picked an entry in the open list.
    void pick(int32_t index);
    // Where the list of entries opens, in frame coordinates.
    [[nodiscard]] CRect popupRect() const;
    void drawEntryList(CDrawContext& context, int32_t highlighted) const;

    static constexpr int32_t kEntryHeight = 16;

private:
    std::vector<std::string> entries;
    int32_t current = -1;
    CBitmap* backgroundWhileClicked;
    CFont font = kNormalFont;
    CColor fontColor = kWhiteCColor;
    CColor backColor = kBlackCColor;
    CColor frameColor = kBlackCColor;
    CHoriTxtAlign horiAlign = kCenterText;
};
