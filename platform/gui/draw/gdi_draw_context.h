// CDrawContext over a 32-bit top-down DIB section: shapes and bitmaps are
// written to its pixels directly, text goes through GDI with the kit's Arial
// fonts. The window layer blits the DIB to the screen. UI thread only.
#pragma once

#include <windows.h>

#include <array>

#include "draw/draw_context.h"

// One GDI font per standard font, for the life of a window.
class GdiFonts {
public:
    GdiFonts() = default;
    ~GdiFonts();
    GdiFonts(const GdiFonts&) = delete;
    GdiFonts& operator=(const GdiFonts&) = delete;

    HFONT get(CFont font);
    // Fonts of a new scale's size from now on.
    void setScale(double newScale);

private:
    void release();
    double scale = 1.0;
    static constexpr size_t kSlots = 16;
    std::array<HFONT, kSlots> fonts{};
};

class GdiDrawContext : public CDrawContext {
public:
    // pixels: width * height device pixels, 0x00RRGGBB, top row first,
    // selected into dc; scale device pixels to a logical one (see toDevice).
    GdiDrawContext(HDC dc, uint32_t* pixels, int32_t width, int32_t height, GdiFonts& fonts,
                   double scale = 1.0);
    ~GdiDrawContext() override;
    GdiDrawContext(const GdiDrawContext&) = delete;
    GdiDrawContext& operator=(const GdiDrawContext&) = delete;

    void setClip(const CRect& clip) override;
    void fillRect(const CRect& rect, CColor color) override;
    void frameRect(const CRect& rect, CColor color) override;
    void drawBitmap(const CBitmap& bitmap, const CRect& dest, CPoint source,
                    bool whiteIsTransparent) override;
    void drawText(const char* text, const CRect& box, CFont font, CColor color,
                  CHoriTxtAlign align) override;

private:
    // In device pixels, inside the clip.
    [[nodiscard]] CRect clipped(const CRect& device) const;
    void fillDevice(const CRect& device, CColor color);
    // Source-over of a premultiplied 0xAARRGGBB pixel.
    void blend(int32_t x, int32_t y, uint32_t premultiplied);

    HDC dc;
    uint32_t* pixels;
    int32_t width;
    int32_t height;
    GdiFonts& fonts;
    double scale;
    CRect clip;  // device pixels
};
