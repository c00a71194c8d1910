// Cairo drawing for the kit; UI thread.
#include "draw/cairo_draw_context.h"

#include <cairo-ft.h>
#include <fontconfig/fontconfig.h>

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

CairoDrawContext::CairoDrawContext(cairo_t* cairo) : cairo(cairo) { cairo_save(cairo); }

CairoDrawContext::~CairoDrawContext() { cairo_restore(cairo); }

void CairoDrawContext::setClip(const CRect& clip) {
    cairo_reset_clip(cairo);
    cairo_rectangle(cairo, clip.left, clip.top, clip.width(), clip.height());
    cairo_clip(cairo);
}

void CairoDrawContext::fillRect(const CRect& rect, CColor color) {
    setColor(cairo, color);
    cairo_rectangle(cairo, rect.left, rect.top, rect.width(), rect.height());
    cairo_fill(cairo);
}

void CairoDrawContext::frameRect(const CRect& rect, CColor color) {
    if (rect.isEmpty()) {
        return;
    }
    setColor(cairo, color);
    cairo_set_line_width(cairo, 1.0);
    // Half-pixel inset puts the line on whole pixels.
    cairo_rectangle(cairo, rect.left + 0.5, rect.top + 0.5, rect.width() - 1.0,
                    rect.height() - 1.0);
    cairo_stroke(cairo);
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
    cairo_save(cairo);
    cairo_rectangle(cairo, dest.left, dest.top, dest.width(), dest.height());
    cairo_clip(cairo);
    cairo_set_source_surface(cairo, image, dest.left - source.x, dest.top - source.y);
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
    cairo_save(cairo);
    cairo_rectangle(cairo, box.left, box.top, box.width(), box.height());
    cairo_clip(cairo);
    cairo_set_font_face(cairo, face);
    cairo_set_font_size(cairo, fontDescription(font).pixelHeight);
    cairo_font_extents_t fontExtents{};
    cairo_font_extents(cairo, &fontExtents);
    cairo_text_extents_t textExtents{};
    cairo_text_extents(cairo, text, &textExtents);

    const double x = alignedTextLeft(box, textExtents.x_advance, align);
    const double baseline =
        box.top + (box.height() + fontExtents.ascent - fontExtents.descent) / 2.0;
    setColor(cairo, color);
    cairo_move_to(cairo, std::round(x), std::round(baseline));
    cairo_show_text(cairo, text);
    cairo_restore(cairo);
}
