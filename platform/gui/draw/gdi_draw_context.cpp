// GDI drawing for the kit; UI thread.
#include "draw/gdi_draw_context.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

uint32_t premultiplied(CColor color) {
    const auto scale = [&color](uint8_t channel) {
        return static_cast<uint32_t>((channel * color.alpha + 127) / 255);
    };
    return (static_cast<uint32_t>(color.alpha) << 24) | (scale(color.red) << 16) |
           (scale(color.green) << 8) | scale(color.blue);
}

}  // namespace

GdiFonts::~GdiFonts() { release(); }

void GdiFonts::release() {
    for (HFONT& font : fonts) {
        if (font != nullptr) {
            DeleteObject(font);
            font = nullptr;
        }
    }
}

void GdiFonts::setScale(double newScale) {
    if (newScale != scale) {
        release();
        scale = newScale;
    }
}

HFONT GdiFonts::get(CFont font) {
    const auto slot =
        static_cast<size_t>(font >= 0 && static_cast<size_t>(font) < kSlots ? font : kNormalFont);
    if (fonts[slot] == nullptr) {
        const CFontDescription description = fontDescription(font);
        // A negative height asks for the em height, the size cairo uses on Linux.
        fonts[slot] = CreateFontA(-static_cast<int>(std::lround(description.pixelHeight * scale)),
                                  0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, ANSI_CHARSET,
                                  OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY,
                                  DEFAULT_PITCH | FF_SWISS, description.family);
    }
    return fonts[slot];
}

GdiDrawContext::GdiDrawContext(HDC dc, uint32_t* pixels, int32_t width, int32_t height,
                               GdiFonts& fonts, double scale)
    : dc(dc),
      pixels(pixels),
      width(width),
      height(height),
      fonts(fonts),
      scale(clampScale(scale)),
      clip{0, 0, width, height} {
    fonts.setScale(this->scale);
    SaveDC(dc);
    SetBkMode(dc, TRANSPARENT);
    SetTextAlign(dc, TA_BASELINE | TA_LEFT | TA_NOUPDATECP);
}

GdiDrawContext::~GdiDrawContext() {
    GdiFlush();
    RestoreDC(dc, -1);
}

void GdiDrawContext::setClip(const CRect& logicalClip) {
    const CRect newClip = toDevice(logicalClip, scale);
    clip = {std::max(0, newClip.left), std::max(0, newClip.top), std::min(width, newClip.right),
            std::min(height, newClip.bottom)};
    HRGN region = CreateRectRgn(clip.left, clip.top, std::max(clip.left, clip.right),
                                std::max(clip.top, clip.bottom));
    SelectClipRgn(dc, region);
    DeleteObject(region);
}

CRect GdiDrawContext::clipped(const CRect& rect) const {
    return {std::max(rect.left, clip.left), std::max(rect.top, clip.top),
            std::min(rect.right, clip.right), std::min(rect.bottom, clip.bottom)};
}

void GdiDrawContext::blend(int32_t x, int32_t y, uint32_t source) {
    const uint32_t alpha = source >> 24;
    uint32_t& target =
        pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
    if (alpha == 255) {
        target = source & 0x00FFFFFFU;
        return;
    }
    if (alpha == 0) {
        return;
    }
    uint32_t out = 0;
    for (uint32_t shift = 0; shift <= 16; shift += 8) {
        const uint32_t s = (source >> shift) & 0xFFU;
        const uint32_t d = (target >> shift) & 0xFFU;
        out |= std::min<uint32_t>(255, s + (d * (255 - alpha) + 127) / 255) << shift;
    }
    target = out;
}

void GdiDrawContext::fillRect(const CRect& rect, CColor color) {
    fillDevice(toDevice(rect, scale), color);
}

void GdiDrawContext::fillDevice(const CRect& device, CColor color) {
    // GDI may still hold text drawn into the same pixels.
    GdiFlush();
    const CRect area = clipped(device);
    const uint32_t source = premultiplied(color);
    for (int32_t y = area.top; y < area.bottom; ++y) {
        for (int32_t x = area.left; x < area.right; ++x) {
            blend(x, y, source);
        }
    }
}

void GdiDrawContext::frameRect(const CRect& rect, CColor color) {
    if (rect.isEmpty()) {
        return;
    }
    // A logical pixel's line: whole device pixels, never thinner than one.
    const CRect d = toDevice(rect, scale);
    const int32_t line = std::max<int32_t>(1, static_cast<int32_t>(std::lround(scale)));
    fillDevice({d.left, d.top, d.right, std::min(d.bottom, d.top + line)}, color);
    fillDevice({d.left, std::max(d.top, d.bottom - line), d.right, d.bottom}, color);
    fillDevice({d.left, d.top + line, std::min(d.right, d.left + line), d.bottom - line}, color);
    fillDevice({std::max(d.left, d.right - line), d.top + line, d.right, d.bottom - line}, color);
}

void GdiDrawContext::drawBitmap(const CBitmap& bitmap, const CRect& dest, CPoint source,
                                bool whiteIsTransparent) {
    if (!bitmap.isLoaded() || dest.isEmpty()) {
        return;
    }
    GdiFlush();
    const uint32_t* image = whiteIsTransparent ? bitmap.whiteKeyedPixels() : bitmap.opaquePixels();
    // Each image pixel becomes a block of whole device pixels: the nearest
    // image pixel to each device pixel's centre.
    const CRect device = toDevice(dest, scale);
    const CRect area = clipped(device);
    const double across = static_cast<double>(dest.width()) / device.width();
    const double down = static_cast<double>(dest.height()) / device.height();
    for (int32_t y = area.top; y < area.bottom; ++y) {
        const int32_t sy =
            source.y + static_cast<int32_t>(std::floor((y - device.top + 0.5) * down));
        if (sy < 0 || sy >= bitmap.getHeight()) {
            continue;
        }
        for (int32_t x = area.left; x < area.right; ++x) {
            const int32_t sx =
                source.x + static_cast<int32_t>(std::floor((x - device.left + 0.5) * across));
            if (sx >= 0 && sx < bitmap.getWidth()) {
                blend(x, y,
                      image[static_cast<size_t>(sy) * static_cast<size_t>(bitmap.getWidth()) +
                            static_cast<size_t>(sx)]);
            }
        }
    }
}

void GdiDrawContext::drawText(const char* text, const CRect& box, CFont font, CColor color,
                              CHoriTxtAlign align) {
    if (text == nullptr || text[0] == '\0' || box.isEmpty()) {
        return;
    }
    const int length = static_cast<int>(std::strlen(text));
    const CRect device = toDevice(box, scale);
    SaveDC(dc);
    IntersectClipRect(dc, device.left, device.top, device.right, device.bottom);
    SelectObject(dc, fonts.get(font));
    SetTextColor(dc, RGB(color.red, color.green, color.blue));
    TEXTMETRICA metrics{};
    GetTextMetricsA(dc, &metrics);
    SIZE extent{};
    GetTextExtentPoint32A(dc, text, length, &extent);

    // The baseline centres ascent and descent in the box, as in the other backends.
    // At scale 1 in whole pixels, as the window always placed its text.
    const double x = scale == 1.0 ? alignedTextLeft(box, static_cast<int32_t>(extent.cx), align)
                                  : alignedTextLeft(box, extent.cx / scale, align) * scale;
    const auto baseline = static_cast<int32_t>(
        std::lround(device.top + (device.height() + metrics.tmAscent - metrics.tmDescent) / 2.0));
    TextOutA(dc, static_cast<int32_t>(std::lround(x)), baseline, text, length);
    RestoreDC(dc, -1);
    GdiFlush();
}
