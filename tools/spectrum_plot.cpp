#include "spectrum_plot.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "label_layout.h"

namespace {

constexpr int kWidth = 1100;
constexpr int kHeight = 610;
constexpr double kLeft = 70;
constexpr double kRight = 25;
// Above the plot, a band for the partials' labels.
constexpr double kTop = 95;
constexpr double kLabelBase = kTop - 14;
constexpr double kBottom = 55;
constexpr double kLowestHz = 20.0;
constexpr double kFloorDb = -120.0;

struct Axes {
    double lowHz;
    double highHz;
    double topDb;

    double x(double hz) const {
        return kLeft + (std::log10(hz) - std::log10(lowHz)) / (std::log10(highHz) - std::log10(lowHz)) *
                           (kWidth - kLeft - kRight);
    }
    double y(double db) const {
        const double clamped = std::clamp(db, kFloorDb, topDb);
        return kTop + (topDb - clamped) / (topDb - kFloorDb) * (kHeight - kTop - kBottom);
    }
};

std::string frequencyText(double hz) {
    char text[32];
    if (hz >= 1000.0) {
        std::snprintf(text, sizeof text, "%gk", hz / 1000.0);
    } else {
        std::snprintf(text, sizeof text, "%g", hz);
    }
    return text;
}

void drawGrid(cairo_t* cr, const Axes& axes) {
    cairo_set_font_size(cr, 12);
    cairo_set_line_width(cr, 1);
    for (int exponent = 1; std::pow(10.0, exponent) <= axes.highHz; ++exponent) {
        for (double step : {1.0, 2.0, 5.0}) {
            const double hz = std::pow(10.0, exponent) * step;
            if (hz < axes.lowHz || hz > axes.highHz) {
                continue;
            }
            const double x = std::round(axes.x(hz)) + 0.5;
            cairo_set_source_rgb(cr, 0.85, 0.85, 0.85);
            cairo_move_to(cr, x, kTop);
            cairo_line_to(cr, x, kHeight - kBottom);
            cairo_stroke(cr);
            cairo_set_source_rgb(cr, 0.2, 0.2, 0.2);
            cairo_move_to(cr, x - 10, kHeight - kBottom + 16);
            cairo_show_text(cr, frequencyText(hz).c_str());
        }
    }
    for (int step = 0; step * -20.0 >= kFloorDb; ++step) {
        const double db = step * -20.0;
        if (db > axes.topDb) {
            continue;
        }
        const double y = std::round(axes.y(db)) + 0.5;
        cairo_set_source_rgb(cr, 0.85, 0.85, 0.85);
        cairo_move_to(cr, kLeft, y);
        cairo_line_to(cr, kWidth - kRight, y);
        cairo_stroke(cr);
        cairo_set_source_rgb(cr, 0.2, 0.2, 0.2);
        cairo_move_to(cr, 12, y + 4);
        cairo_show_text(cr, (std::to_string(static_cast<int>(db)) + " dB").c_str());
    }
    cairo_move_to(cr, kWidth / 2.0 - 40, kHeight - 14);
    cairo_show_text(cr, "frequency (Hz)");
}

// Each pixel column shows the loudest bin that falls into it, so that a
// narrow partial is not lost between columns.
void drawCurve(cairo_t* cr, const Axes& axes, const Spectrum& spectrum) {
    cairo_set_source_rgb(cr, 0.1, 0.3, 0.7);
    cairo_set_line_width(cr, 1.2);
    bool started = false;
    const int firstColumn = static_cast<int>(kLeft);
    const int lastColumn = static_cast<int>(kWidth - kRight);
    const double logLow = std::log10(axes.lowHz);
    const double logSpan = std::log10(axes.highHz) - logLow;
    for (int column = firstColumn; column < lastColumn; ++column) {
        const double from = std::pow(10.0, logLow + (column - kLeft) / (lastColumn - kLeft) * logSpan);
        const double to = std::pow(10.0, logLow + (column + 1 - kLeft) / (lastColumn - kLeft) * logSpan);
        auto first = static_cast<size_t>(std::floor(from / spectrum.binHz));
        auto last = static_cast<size_t>(std::ceil(to / spectrum.binHz));
        last = std::min(last, spectrum.levelDb.size() - 1);
        if (first > last) {
            continue;
        }
        double level = spectrum.levelDb[first];
        for (size_t k = first; k <= last; ++k) {
            level = std::max(level, spectrum.levelDb[k]);
        }
        const double y = axes.y(level);
        if (started) {
            cairo_line_to(cr, column, y);
        } else {
            cairo_move_to(cr, column, y);
            started = true;
        }
    }
    cairo_stroke(cr);
}

void drawPartials(cairo_t* cr, const Axes& axes, const std::vector<Partial>& partials) {
    cairo_set_source_rgb(cr, 0.8, 0.1, 0.1);
    for (const Partial& p : partials) {
        if (p.hz >= axes.lowHz && p.hz <= axes.highHz) {
            cairo_arc(cr, axes.x(p.hz), axes.y(p.levelDb), 4, 0, 2 * M_PI);
            cairo_fill(cr);
        }
    }
}

// Every partial's frequency, written upwards in the band above the plot and
// led by a line to its mark. Close partials push their labels apart, so that
// no two labels overlap however near the partials lie.
void drawLabels(cairo_t* cr, const Axes& axes, std::vector<Partial> partials) {
    std::erase_if(partials, [&axes](const Partial& p) { return p.hz < axes.lowHz || p.hz > axes.highHz; });
    std::sort(partials.begin(), partials.end(), [](const Partial& a, const Partial& b) { return a.hz < b.hz; });
    cairo_set_font_size(cr, 11);
    cairo_font_extents_t font{};
    cairo_font_extents(cr, &font);
    // A label written upwards is as wide as a line of text is high.
    const double gap = font.ascent + font.descent + 2;
    std::vector<double> wanted;
    wanted.reserve(partials.size());
    for (const Partial& p : partials) {
        wanted.push_back(axes.x(p.hz));
    }
    const std::vector<double> placed = spreadLabels(wanted, gap, kLeft + gap / 2, kWidth - kRight - gap / 2);
    for (size_t i = 0; i < partials.size(); ++i) {
        const double x = placed[i];
        cairo_set_source_rgb(cr, 0.85, 0.55, 0.55);
        cairo_set_line_width(cr, 0.8);
        cairo_move_to(cr, x, kLabelBase + 3);
        cairo_line_to(cr, x, kTop - 3);
        cairo_line_to(cr, wanted[i], axes.y(partials[i].levelDb) - 5);
        cairo_stroke(cr);
        char label[32];
        std::snprintf(label, sizeof label, "%.1f", partials[i].hz);
        cairo_set_source_rgb(cr, 0.7, 0.05, 0.05);
        cairo_save(cr);
        cairo_move_to(cr, x + (font.ascent - font.descent) / 2, kLabelBase);
        cairo_rotate(cr, -M_PI / 2);
        cairo_show_text(cr, label);
        cairo_restore(cr);
    }
}

}  // namespace

void plotSpectrum(const Spectrum& spectrum, const std::vector<Partial>& partials, const std::string& title,
                  const PendingOutput& output) {
    const double nyquist = spectrum.binHz * static_cast<double>(spectrum.levelDb.size() - 1);
    double loudest = kFloorDb;
    for (double db : spectrum.levelDb) {
        loudest = std::max(loudest, db);
    }
    const Axes axes{kLowestHz, std::max(kLowestHz * 10, std::min(20000.0, nyquist)),
                    std::max(0.0, 10.0 * std::ceil(loudest / 10.0))};

    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kWidth, kHeight);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    drawGrid(cr, axes);
    cairo_save(cr);
    cairo_rectangle(cr, kLeft, kTop - 6, kWidth - kLeft - kRight, kHeight - kTop - kBottom + 6);
    cairo_clip(cr);
    drawCurve(cr, axes, spectrum);
    drawPartials(cr, axes, partials);
    cairo_restore(cr);
    drawLabels(cr, axes, partials);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_set_font_size(cr, 14);
    cairo_move_to(cr, kLeft, 22);
    cairo_show_text(cr, title.c_str());
    cairo_destroy(cr);
    const cairo_status_t status = cairo_surface_write_to_png(surface, output.temporaryPath().c_str());
    cairo_surface_destroy(surface);
    if (status != CAIRO_STATUS_SUCCESS) {
        throw OutputError("cannot write '" + output.finalPath() + "': " + cairo_status_to_string(status));
    }
}
