// Cairo drawing for the kit; UI thread.
#include "draw/cairo_draw_context.h"

#include <cairo-ft.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

constexpr int32_t kFontSlots = 16;

void setColor(cairo_t* cairo, CColor color) {
    constexpr double kFull = 255.0;
    cairo_set_source_rgba(cairo, color.red / kFull, color.green / kFull, color.blue / kFull,
                          color.alpha / kFull);
}

// One face per standard font for the life of the process: resolving a font
// through fontconfig is far too slow to repeat on every paint.
cairo_font_face_t* fontFace(CFont font) {
    static std::array<cairo_font_face_t*, kFontSlots> faces{};
    const auto slot = static_cast<size_t>(font >= 0 && font < kFontSlots ? font : kNormalFont);
    if (faces[slot] == nullptr) {
        const CFontDescription description = fontDescription(font);
        FcPattern* pattern = FcPatternCreate();
        FcPatternAddString(pattern, FC_FAMILY,
                           reinterpret_cast<const FcChar8*>(description.family));
        FcPatternAddDouble(pattern, FC_PIXEL_SIZE, description.pixelHeight);
        FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result = FcResultNoMatch;
        FcPattern* match = FcFontMatch(nullptr, pattern, &result);
        FcPatternDestroy(pattern);
        if (match == nullptr) {
            return nullptr;
        }
        faces[slot] = cairo_ft_font_face_create_for_pattern(match);
        FcPatternDestroy(match);
    }
    return faces[slot];
}

}  // namespace

CairoDrawContext::CairoDrawContext(cairo_t* cairo, double scale)
    : cairo(cairo), scale(clampScale(scale)) {
    cairo_save(cairo);
}

CairoDrawContext::~CairoDrawContext() { cairo_restore(cairo); }

// Shapes are drawn in device pixels with their edges snapped (toDevice), so
// that no edge is ever smeared over two pixels; only text and bitmaps go
// through cairo's scaling.
void CairoDrawContext::setClip(const CRect& clip) {
    const CRect device = toDevice(clip, scale);
    cairo_reset_clip(cairo);
    cairo_rectangle(cairo, device.left, device.top, device.width(), device.height());
    cairo_clip(cairo);
}

void CairoDrawContext::fillDevice(const CRect& device, CColor color) {
    if (device.isEmpty()) {
        return;
    }
    setColor(cairo, color);
    cairo_rectangle(cairo, device.left, device.top, device.width(), device.height());
    cairo_fill(cairo);
}

void CairoDrawContext::fillRect(const CRect& rect, CColor color) {
    fillDevice(toDevice(rect, scale), color);
}

void CairoDrawContext::frameRect(const CRect& rect, CColor color) {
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

void CairoDrawContext::drawBitmap(const CBitmap& bitmap, const CRect& dest, CPoint source,
                                  bool whiteIsTransparent) {
    if (!bitmap.isLoaded() || dest.isEmpty()) {
        return;
    }
    const uint32_t* pixels = whiteIsTransparent ? bitmap.whiteKeyedPixels() : bitmap.opaquePixels();
    // Cairo only reads the pixels here; it wants a mutable pointer all the same.
    cairo_surface_t* image = cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char*>(const_cast<uint32_t*>(pixels)), CAIRO_FORMAT_ARGB32,
        bitmap.getWidth(), bitmap.getHeight(), bitmap.getWidth() * 4);
    const CRect device = toDevice(dest, scale);
    cairo_save(cairo);
    cairo_rectangle(cairo, device.left, device.top, device.width(), device.height());
    cairo_clip(cairo);
    // Each of the image's pixels becomes a block of whole device pixels:
    // its hard edges stay hard, where a smoothing filter would blur them.
    cairo_translate(cairo, device.left, device.top);
    cairo_scale(cairo, static_cast<double>(device.width()) / dest.width(),
                static_cast<double>(device.height()) / dest.height());
    cairo_set_source_surface(cairo, image, -source.x, -source.y);
    cairo_pattern_set_filter(cairo_get_source(cairo), CAIRO_FILTER_NEAREST);
    cairo_paint(cairo);
    cairo_restore(cairo);
    cairo_surface_destroy(image);
}

void CairoDrawContext::drawText(const char* text, const CRect& box, CFont font, CColor color,
                                CHoriTxtAlign align) {
    if (text == nullptr || text[0] == '\0' || box.isEmpty()) {
        return;
    }
    cairo_font_face_t* face = fontFace(font);
    if (face == nullptr) {
        return;
    }
    const CRect device = toDevice(box, scale);
    cairo_save(cairo);
    cairo_rectangle(cairo, device.left, device.top, device.width(), device.height());
    cairo_clip(cairo);
    // The glyphs are drawn at the device size, so they are as sharp as the
    // screen's own text; the position is measured in logical pixels and
    // then put on a whole device pixel.
    cairo_set_font_face(cairo, face);
    cairo_set_font_size(cairo, fontDescription(font).pixelHeight * scale);
    cairo_font_extents_t fontExtents{};
    cairo_font_extents(cairo, &fontExtents);
    cairo_text_extents_t textExtents{};
    cairo_text_extents(cairo, text, &textExtents);

    const double x = alignedTextLeft(box, textExtents.x_advance / scale, align);
    const double baseline =
        box.top + (box.height() + (fontExtents.ascent - fontExtents.descent) / scale) / 2.0;
    setColor(cairo, color);
    cairo_move_to(cairo, std::round(x * scale), std::round(baseline * scale));
    cairo_show_text(cairo, text);
    cairo_restore(cairo);
}
