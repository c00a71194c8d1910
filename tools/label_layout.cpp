#include "label_layout.h"

#include <algorithm>

namespace {

// A run of labels packed side by side at the gap: where the first one sits
// and how many there are.
struct Run {
    double start;
    size_t first;
    size_t count;
};

}  // namespace

std::vector<double> spreadLabels(const std::vector<double>& wanted, double gap, double low, double high) {
    const size_t count = wanted.size();
    std::vector<double> placed(count);
    if (count == 0) {
        return placed;
    }
    const double needed = gap * static_cast<double>(count - 1);
    if (needed > high - low) {
        const double step = count > 1 ? (high - low) / static_cast<double>(count - 1) : 0.0;
        for (size_t i = 0; i < count; ++i) {
            placed[i] = low + step * static_cast<double>(i);
        }
        return placed;
    }
    // Runs that overlap merge into one, centred on the mean of what their
    // labels want (the placement that moves them least in the squared sense),
    // then held inside the range; a merged run may reach its left neighbour
    // again, so merging repeats leftwards.
    auto settle = [gap, low, high](Run& run, double sum) {
        const double span = gap * static_cast<double>(run.count - 1);
        run.start = std::clamp(sum / static_cast<double>(run.count), low, high - span);
    };
    std::vector<Run> runs;
    std::vector<double> offsetSums;  // per run: the sum of (wanted - offset inside the run)
    for (size_t i = 0; i < count; ++i) {
        runs.push_back({wanted[i], i, 1});
        offsetSums.push_back(wanted[i]);
        settle(runs.back(), offsetSums.back());
        while (runs.size() > 1) {
            Run& left = runs[runs.size() - 2];
            const Run& right = runs.back();
            if (left.start + gap * static_cast<double>(left.count) <= right.start) {
                break;
            }
            double sum = offsetSums[runs.size() - 2];
            for (size_t k = 0; k < right.count; ++k) {
                sum += wanted[right.first + k] - gap * static_cast<double>(left.count + k);
            }
            left.count += right.count;
            offsetSums[runs.size() - 2] = sum;
            runs.pop_back();
            offsetSums.pop_back();
            settle(runs.back(), sum);
        }
    }
    for (const Run& run : runs) {
        for (size_t k = 0; k < run.count; ++k) {
            placed[run.first + k] = run.start + gap * static_cast<double>(k);
        }
    }
    return placed;
}
