// A full redraw of the editor at scale 1 and at 2, as its X11 window paints
// its backing image after a new scale or a first expose: every view of the
// frame drawn through cairo into an image of the window's device pixels.
// The copy of that image to the window is the X server's work and is not
// in it. The goal at 2: under 2 ms.
#include <benchmark/benchmark.h>

#include <cairo.h>

#include "draw/cairo_draw_context.h"
#include "editor.h"
#include "instrument.h"
#include "param_ids.h"

namespace {

void fullRedraw(benchmark::State& state) {
    const double scale = static_cast<double>(state.range(0)) / 100.0;
    Instrument instrument;
    // A lit button, handles off their ends and dimmed rows, as in use.
    instrument.setParameter(kParamBypass, 1.0F);
    instrument.setParameter(kParamHarm2, 0.6F);
    instrument.setParameter(kParamMidi, 1.0F);
    Editor editor(instrument);
    editor.setScale(scale);
    if (!editor.open(nullptr) || editor.getFrame() == nullptr) {
        state.SkipWithError("the editor did not open");
        return;
    }
    const CRect device = editor.scaledSize();
    cairo_surface_t* surface =
        cairo_image_surface_create(CAIRO_FORMAT_RGB24, device.width(), device.height());
    for (auto _ : state) {
        cairo_t* cairo = cairo_create(surface);
        {
            CairoDrawContext context(cairo, scale);
            editor.getFrame()->draw(context);
        }
        cairo_destroy(cairo);
        cairo_surface_flush(surface);
        benchmark::DoNotOptimize(cairo_image_surface_get_data(surface));
    }
    state.counters["device_pixels"] = static_cast<double>(device.width()) * device.height();
    cairo_surface_destroy(surface);
    editor.close();
}

}  // namespace

BENCHMARK(fullRedraw)
    ->ArgName("scale_percent")
    ->Arg(100)
    ->Arg(150)
    ->Arg(200)
    ->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
