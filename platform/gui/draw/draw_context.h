// The one drawing interface that every control draws through, so that a
// window backend brings its own implementation and the controls stay the
// same. Coordinates are frame pixels. UI thread only.
#pragma once

#include "bitmap.h"
#include "gui_types.h"

class CDrawContext {
public:
    CDrawContext() = default;
    virtual ~CDrawContext() = default;
    CDrawContext(const CDrawContext&) = delete;
    CDrawContext& operator=(const CDrawContext&) = delete;

    // Limits all drawing to the rectangle until the next call.
    virtual void setClip(const CRect& clip) = 0;
    virtual void fillRect(const CRect& rect, CColor color) = 0;
    // A one-pixel border just inside the rectangle.
    virtual void frameRect(const CRect& rect, CColor color) = 0;
    // Copies the part of the bitmap that starts at source into dest.
    virtual void drawBitmap(const CBitmap& bitmap, const CRect& dest, CPoint source,
                            bool whiteIsTransparent) = 0;
    // One line of text, centred vertically in box and clipped to it.
    virtual void drawText(const char* text, const CRect& box, CFont font, CColor color,
                          CHoriTxtAlign align) = 0;
};

// Where a line of text `advance` wide starts in box: a 2-pixel inset at the
// aligned side, or centred. Every backend places text through this, in its
// own coordinate type, so that the windows look alike.
template <typename T>
T alignedTextLeft(const CRect& box, T advance, CHoriTxtAlign align) {
    constexpr T kInset = 2;
    if (align == kCenterText) {
        return box.left + (static_cast<T>(box.width()) - advance) / 2;
    }
    if (align == kRightText) {
        return box.right - kInset - advance;
    }
    return box.left + kInset;
}
