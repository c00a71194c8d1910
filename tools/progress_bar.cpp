#include "progress_bar.h"

#include <unistd.h>

#include <cstdio>
#include <string>

namespace {
constexpr int kBarWidth = 40;
constexpr double kShortestShownSeconds = 1.0;
}  // namespace

ProgressBar::ProgressBar(double renderSeconds)
    : enabled(renderSeconds > kShortestShownSeconds && isatty(STDERR_FILENO) == 1) {}

ProgressBar::~ProgressBar() { finish(); }

void ProgressBar::update(double fraction) {
    if (!enabled) {
        return;
    }
    const int percent = static_cast<int>(fraction * 100.0);
    if (percent == shownPercent) {
        return;
    }
    shownPercent = percent;
    const int filled = percent * kBarWidth / 100;
    const std::string bar =
        std::string(static_cast<size_t>(filled), '#') + std::string(static_cast<size_t>(kBarWidth - filled), '.');
    std::fprintf(stderr, "\rrendering [%s] %3d%%", bar.c_str(), percent);
    std::fflush(stderr);
}

void ProgressBar::finish() {
    if (enabled && shownPercent >= 0) {
        std::fprintf(stderr, "\r%*s\r", kBarWidth + 20, "");
        std::fflush(stderr);
    }
    shownPercent = -1;
    enabled = false;
}
