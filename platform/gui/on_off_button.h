// A button that toggles between 0 and 1 on each click. Its image holds two
// faces stacked: the top one for 0, the bottom one for any other value.
// UI thread only.
#pragma once

#include "view.h"

class COnOffButton : public CControl {
public:
    COnOffButton(const CRect& size, CControlListener* listener, int32_t tag, CBitmap* background,
                 int32_t style = 0);

    void draw(CDrawContext& context) override;
    bool onMouseDown(CPoint where) override;
    [[nodiscard]] bool takesFocus() const override { return true; }
    // Space or Enter toggles.
    bool onKeyDown(GuiKey key, uint32_t character, int32_t modifiers) override;
};
