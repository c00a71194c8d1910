// Construction of the editor and the building of its window in one pass.
// UI thread.
#include "editor.h"

#include <cstdio>

#include "bitmap.h"
#include "debug_output.h"
#include "editor_layout.h"
#include "embedded_bitmaps.h"

namespace {

using namespace editor_layout;

// The slots index both Images and kImageIds, so the two must keep the same order; kImages comes
// last because it is the count and not an image.
enum ImageSlot : size_t { kTrack, kHandle, kReadOnlyTrack, kReadOnlyHandle, kButtonFaces, kImages };
static_assert(kImages == 5, "Editor::Images holds one pointer per image");
constexpr std::array<int32_t, kImages> kImageIds{129, 130, 131, 132, 133};

// Where no debugger output exists, the rows' diagnostic lines go to standard
// error while this is set.
constexpr const char* kDebugVariable = "LUMIVOX_DEBUG";

}  // namespace

// The base gets the window's size before anything is built. Ten control rows fit one column (10 /
// 15 + 1 = 1), which gives 360 by 290 pixels; Smooth is not counted, as its row has a fixed place
// below the menus. The instrument must outlive the editor, which keeps a reference to it and calls
// it again in the destructor.
Editor::Editor(InstrumentControls& controls)
    : CGuiEditor(windowRect(kNumControlRows)), controls(controls) {
    // From here on parameterChanged can be called, but it returns at once until open has set
    // windowOpen.
    controls.setView(this);
}

// The instrument lets go of its view first, then the window is torn down. The call names
// Editor::close because virtual dispatch does not reach beyond this class in a destructor.
Editor::~Editor() {
    controls.setView(nullptr);
    Editor::close();
}

// Builds every control from the instrument's present values, then publishes the window to the
// other threads. The control tables are filled at the same indexes on each open; updateControls,
// showDimming and showHelp test frame before they read them.
bool Editor::open(void* parentWindow) {
    // Hosts may open again without closing, into a new parent; the old window
    // goes first, or it and its controls would be lost with their memory.
    if (frame != nullptr) {
        close();
    }
    CGuiEditor::open(parentWindow);
    // Must come before the CBitmap objects below, which are made from ids alone.
    registerEditorBitmaps();

    // Held in a local until all views are in: while frame is null, a focus, hover or value report
    // that arrives during the building returns early and never meets half-filled tables.
    auto* window = new CFrame(windowRect(kNumControlRows), parentWindow, this, scale);
    window->setTransparency(false);
    window->setBackgroundColor(kBlackCColor);
    Images images{};
    for (size_t i = 0; i < kImages; ++i) {
        images[i] = new CBitmap(kImageIds[i]);
    }
    addNameLabels(*window, images);
    addSlidersAndButtons(*window, images);
    addNumberDisplays(*window, images);
    addValueLabels(*window, images);
    addMenu(*window, kParamChords, kChordMenuRect);
    addMenu(*window, kParamSelect, kVoiceMenuRect);
    addMenu(*window, kParamTuning, kTuningMenuRect);
    scaleMenu.add(*window, this, kScaleMenuTag, controls);
    addHelpAndField(*window);
    for (CBitmap* image : images) {
        // Gives up the reference that new gave this method. It has to follow the add calls, so
        // that the controls using a bitmap hold references of their own by then.
        image->forget();
    }

    // Only now does the window count as open: a change that arrived while it
    // was being built is already in the values just read.
    frame = window;
    // Needs frame, and returns without effect while it is null.
    showDimming();
    // A thread that saw windowOpen set just before the last close may have posted after close
    // cleared the list; such a leftover must not reach the new controls.
    pending.clear();
    // Relaxed is enough because the release store after it publishes this value too:
    // parameterChanged reads windowOpen with acquire before it reads uiThread. Swapping the two
    // stores would let another thread compare itself with an old id.
    uiThread.store(std::this_thread::get_id(), std::memory_order_relaxed);
    windowOpen.store(true, std::memory_order_release);
    return true;
}

// Indexes without a row are skipped and keep a null entry, which the updating code takes to mean
// that there is nothing to change. The track image sets the height, so that names line up with the
// sliders.
void Editor::addNameLabels(CFrame& window, const Images& images) {
    const int32_t height = images[kTrack]->getHeight();
    for (int32_t i = 0; i < kNumParams; ++i) {
        if (!hasControlRow(i)) {
            continue;
        }
        // For example, parameter 3 gets y = 40 + 3 * 16 = 88 and its name spans x 10 to 50; Smooth
        // gets y = 252.
        const RowPlace place = paramRowPlace(i);
        const int32_t left = place.x + kNameLeft;
        auto* label = new CTextLabel({left, place.y, left + kNameWidth, place.y + height}, nullptr,
                                     nullptr, 0);
        nameLabels[static_cast<size_t>(i)] = label;
        label->setHoriAlign(kLeftText);
        label->setFont(kNormalFontSmall);
        label->setFontColor(isReadOnly(i) ? kGreenCColor : kYellowCColor);
        label->setBackColor(kBlackCColor);
        label->setFrameColor(kBlackCColor);
        label->setText(paramRow(i).name);
        window.addView(label);
    }
}

// Gives each row either a button or a slider, never both. The parameter's index is the control's
// tag, by which valueChanged, beginEdit and endEdit know what was moved.
void Editor::addSlidersAndButtons(CFrame& window, const Images& images) {
    const CBitmap& track = *images[kTrack];
    const CBitmap& handle = *images[kHandle];
    const CBitmap& faces = *images[kButtonFaces];
    for (int32_t i = 0; i < kNumParams; ++i) {
        if (!hasControlRow(i)) {
            continue;
        }
        const RowPlace place = paramRowPlace(i);
        const int32_t left = place.x + kControlLeft;
        const float value = controls.getParameter(i);
        CControl* control = nullptr;
        if (paramRow(i).kind == ParamKind::Switch) {
            // The view is half as high as the image, which stacks the two faces of the button.
            auto* button = new COnOffButton(
                {left, place.y, left + faces.getWidth(), place.y + faces.getHeight() / 2}, this, i,
                images[kButtonFaces], 0);
            onOffButtons[static_cast<size_t>(i)] = button;
            control = button;
        } else {
            const bool readOnly = isReadOnly(i);
            // At the value 1 the handle's right edge stops one pixel short of
            // the track's end.
            const int32_t rightLimit = left + track.getWidth() - handle.getWidth() - 1;
            // With a track 100 and a handle 10 pixels wide, left is 60 and rightLimit 60 + 100 -
            // 10 - 1 = 149: the handle then ends at 159 and the track at 160.
            auto* slider = new CHorizontalSlider(
                {left, place.y, left + track.getWidth(), place.y + track.getHeight()}, this, i,
                left, rightLimit, images[readOnly ? kReadOnlyHandle : kHandle],
                images[readOnly ? kReadOnlyTrack : kTrack], {0, 0}, kLeft);
            slider->setOffsetHandle({0, 1});
            // The table holds the default as a plain value, while the slider works with normalized
            // ones.
            slider->setDefaultValue(normalizeValue(i, paramRow(i).defaultValue));
            sliders[static_cast<size_t>(i)] = slider;
            control = slider;
        }
        control->setValue(value);
        if (isReadOnly(i)) {
            // An output is only shown: the mouse cannot move it, and idle fetches its value again
            // each time.
            control->setMouseEnabled(false);
        }
        window.addView(control);

        char line[64];
        // snprintf cuts a line that would not fit, so a very large value cannot write past the
        // buffer.
        std::snprintf(line, sizeof line, "i = %d value = %f; \n", i, static_cast<double>(value));
        debugOutput(line, kDebugVariable);
    }
}

void Editor::addNumberDisplays(CFrame& window, const Images& images) {
    const int32_t height = images[kTrack]->getHeight();
    for (int32_t i = 0; i < kNumParams; ++i) {
        if (!hasControlRow(i)) {
            continue;
        }
        const RowPlace place = paramRowPlace(i);
        const int32_t left = place.x + kControlLeft + images[kTrack]->getWidth() + kGapAfterControl;
        auto* display =
            new CParamDisplay({left, place.y, left + kNumberWidth, place.y + height}, nullptr, 1);
        numberDisplays[static_cast<size_t>(i)] = display;
        // The listener and tag are what lead a request to type a value to editRequested, so
        // outputs get neither.
        if (!isReadOnly(i)) {
            display->setListener(this, i);
        }
        display->setFont(kNormalFontSmall);
        display->setBackColor(kBlackCColor);
        display->setFrameColor(kGreyCColor);
        display->setFontColor(kGreyCColor);
        display->setValue(controls.getParameter(i));
        window.addView(display);
    }
}

void Editor::addValueLabels(CFrame& window, const Images& images) {
    const int32_t height = images[kTrack]->getHeight();
    for (int32_t i = 0; i < kNumParams; ++i) {
        if (!hasControlRow(i)) {
            continue;
        }
        const RowPlace place = paramRowPlace(i);
        // The number display starts kGapAfterControl after the track and is 30 wide; the offset of
        // 40 from the same start leaves 10 pixels between it and this text. editRequested lays the
        // typing field over this rectangle.
        const int32_t left =
            place.x + kControlLeft + images[kTrack]->getWidth() + kGapAfterControl + kValueOffset;
        auto* label = new CTextLabel({left, place.y, left + kValueWidth, place.y + height}, nullptr,
                                     nullptr, 2);
        valueLabels[static_cast<size_t>(i)] = label;
        if (!isReadOnly(i)) {
            label->setListener(this, i);
        }
        label->setHoriAlign(kRightText);
        label->setFont(kNormalFontSmall);
        label->setFontColor(isReadOnly(i) ? kGreenCColor : kWhiteCColor);
        label->setBackColor(kBlackCColor);
        label->setFrameColor(kBlackCColor);
        label->setText(valueText(i).c_str());
        window.addView(label);
    }
}

// The value of a menu's parameter is the entry's position, not a fraction of 1: it passes unscaled
// in both directions. The entries must therefore stay in the table's order.
void Editor::addMenu(CFrame& window, int32_t index, const CRect& size) {
    auto* menu = new COptionMenu(size, this, index, nullptr, nullptr, 0);
    optionMenus[static_cast<size_t>(index)] = menu;
    for (const char* text : paramRow(index).entries) {
        // An index of -1 appends the entry at the end.
        menu->addEntry(text, -1);
    }
    menu->setHoriAlign(kCenterText);
    menu->setBackColor(kBlackCColor);
    menu->setFrameColor(kGreyCColor);
    menu->setFontColor(kGreyCColor);
    // Shows the current entry from the start rather than a blank menu.
    menu->setValue(controls.getParameter(index));
    window.addView(menu);
}

void Editor::addHelpAndField(CFrame& window) {
    helpLabel = new CTextLabel(kHelpRect, nullptr, nullptr, 0);
    helpLabel->setHoriAlign(kLeftText);
    helpLabel->setFont(kNormalFontSmall);
    helpLabel->setFontColor(kGreyCColor);
    helpLabel->setBackColor(kBlackCColor);
    helpLabel->setFrameColor(kBlackCColor);
    helpLabel->setMouseEnabled(false);
    window.addView(helpLabel);
    // Last, so that it lies over the value it is typed for.
    textField = new CTextEdit({}, *this);
    window.addView(textField);
}

// Reads the value from the instrument at the time of the call, so the text shows what was stored
// even if the caller holds another value. The unit follows after a space.
ParamText Editor::valueText(int32_t index) const {
    const ParamEntry& row = paramRow(index);
    ParamText text = param_text::numberText(row, controls.plainValue(index));
    text.append(" ");
    text.append(row.label);
    return text;
}

// Outputs are computed by the instrument: they take no mouse or typed input, and idle polls them.
bool Editor::isReadOnly(int32_t index) const { return paramRow(index).output; }
