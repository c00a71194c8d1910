// Where the editor's controls sit: rows of 16 pixels in columns of 15 rows,
// 360 pixels wide per column. Constants and pure functions, any thread.
#pragma once

#include <cstdint>

#include "gui_types.h"
#include "param_ids.h"

namespace editor_layout {

inline constexpr int32_t kRowsPerColumn = 15;
inline constexpr int32_t kColumnWidth = 360;
inline constexpr int32_t kFirstRowTop = 40;
inline constexpr int32_t kRowPitch = 16;
inline constexpr int32_t kNameLeft = 10;
inline constexpr int32_t kNameWidth = 40;
inline constexpr int32_t kControlLeft = kNameLeft + 50;
inline constexpr int32_t kGapAfterControl = 10;
inline constexpr int32_t kNumberWidth = 30;
inline constexpr int32_t kValueOffset = 40;
inline constexpr int32_t kValueWidth = 80;

inline constexpr CRect kChordMenuRect{40, 210, 85, 235};
inline constexpr CRect kVoiceMenuRect{200, 210, 300, 235};
// Tuning, added later, takes the gap between the two menus.
inline constexpr CRect kTuningMenuRect{105, 210, 180, 235};
// The strip below the menus holds the row of Smooth, added after the others,
// so that the window keeps its size and every older row its place.
inline constexpr int32_t kSmoothRowTop = 252;
// The explanation line sits in the empty strip below the Smooth row.
inline constexpr CRect kHelpRect{10, 271, 350, 287};

// The strip above the rows: the Scala scale's menu and its description line.
inline constexpr CRect kScaleMenuRect{10, 12, 90, 28};
inline constexpr CRect kScaleLabelRect{100, 12, 350, 28};

// The window for rows control rows: whole columns of kRowsPerColumn rows
// and 50 pixels below them.
constexpr CRect windowRect(int32_t rows) {
    const int32_t columns = rows / kRowsPerColumn + 1;
    return {0, 0, kColumnWidth * columns, kRowsPerColumn * kRowPitch + 50};
}

struct RowPlace {
    int32_t x;  // the column's shift
    int32_t y;  // the row's top
};

constexpr RowPlace rowPlace(int32_t row) {
    return {kColumnWidth * (row / kRowsPerColumn),
            kFirstRowTop + kRowPitch * (row % kRowsPerColumn)};
}

// The place of parameter index's row: the first rows in column order, Smooth
// in the strip below the menus.
constexpr RowPlace paramRowPlace(int32_t index) {
    return index == kParamSmooth ? RowPlace{0, kSmoothRowTop} : rowPlace(index);
}

}  // namespace editor_layout
