// A horizontal slider: a handle image that moves over a background image.
// The value runs from 0 to 1 while the handle's left edge moves from minPos
// to maxPos (frame coordinates). UI thread only.
#pragma once

#include "view.h"

inline constexpr int32_t kLeft = 1 << 3;   // value 0 at the left end
inline constexpr int32_t kRight = 1 << 4;  // value 0 at the right end

class CHorizontalSlider : public CControl {
public:
    // Takes its own references to both images.
    CHorizontalSlider(const CRect& size, CControlListener* listener, int32_t tag, int32_t minPos,
                      int32_t maxPos, CBitmap* handle, CBitmap* background, CPoint offset = {},
                      int32_t style = kLeft);
    ~CHorizontalSlider() override;
    CHorizontalSlider(const CHorizontalSlider&) = delete;
    CHorizontalSlider& operator=(const CHorizontalSlider&) = delete;

    // Where the handle sits relative to the slider's top-left corner (y only:
    // x follows the value).
    void setOffsetHandle(CPoint offset) { handleOffset = offset; }
    // The handle's left edge for the current value.
    [[nodiscard]] int32_t handleLeft() const;

    // The value that Ctrl+click and a double click go back to.
    void setDefaultValue(float value) { defaultValue = value; }
    // How far an arrow key moves the value, and with Shift.
    static constexpr float kKeyStep = 0.01F;
    static constexpr float kFineKeyStep = 0.001F;

    void draw(CDrawContext& context) override;
    bool onMouseDown(CPoint where) override;
    bool onClick(CPoint where, int32_t modifiers, bool doubleClick) override;
    [[nodiscard]] bool takesFocus() const override { return true; }
    bool onKeyDown(GuiKey key, uint32_t character, int32_t modifiers) override;
    void onMouseMoved(CPoint where) override;
    void onMouseUp(CPoint where) override;

private:
    void dragTo(CPoint where);

    int32_t minPos;
    int32_t maxPos;
    CBitmap* handle;
    CPoint backgroundOffset;
    CPoint handleOffset{};
    int32_t style;
    int32_t grabOffset = 0;  // pointer x minus handle left edge during a drag
    float defaultValue = 0.0F;
};
