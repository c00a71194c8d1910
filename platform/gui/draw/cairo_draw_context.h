// CDrawContext over a cairo context, with text through fontconfig. The
// caller keeps the cairo context alive; its target holds device pixels,
// scale to a logical one. UI thread only.
#pragma once

#include <cairo.h>

#include "draw/draw_context.h"

class CairoDrawContext : public CDrawContext {
public:
    explicit CairoDrawContext(cairo_t* cairo, double scale = 1.0);
    ~CairoDrawContext() override;
    CairoDrawContext(const CairoDrawContext&) = delete;
    CairoDrawContext& operator=(const CairoDrawContext&) = delete;

    void setClip(const CRect& clip) override;
    void fillRect(const CRect& rect, CColor color) override;
    void frameRect(const CRect& rect, CColor color) override;
    void drawBitmap(const CBitmap& bitmap, const CRect& dest, CPoint source,
                    bool whiteIsTransparent) override;
    void drawText(const char* text, const CRect& box, CFont font, CColor color,
                  CHoriTxtAlign align) override;

private:
    // Fills a rectangle of device pixels.
    void fillDevice(const CRect& device, CColor color);

    cairo_t* cairo;
    double scale;
};
