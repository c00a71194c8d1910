// Embedding, the show interface's own window and idle. Host's UI thread.
#include "lv2_ui.h"

#include <algorithm>

#include "identity.h"
#include "lv2_ui_options.h"

LumivoxLv2Ui::LumivoxLv2Ui(const LV2_URID_Map& map, LV2UI_Write_Function write,
                           LV2UI_Controller controller, const LV2UI_Touch* touch,
                           const LV2UI_Resize* hostResize)
    : map(map), hostResize(hostResize), controls(map, write, controller, touch), editor(controls) {
    controls.requestValues();
}

LumivoxLv2Ui::~LumivoxLv2Ui() { hide(); }

void* LumivoxLv2Ui::embed(void* parent) {
    if (!editor.open(parent) || editor.getFrame() == nullptr) {
        return nullptr;
    }
    // The zoom keys, where the host hears of the new size.
    if (hostResize != nullptr && hostResize->ui_resize != nullptr) {
        editor.setScaleRequests([this](double scale) { applyScale(scale); });
    }
    return editor.getFrame()->nativeWindow();
}

void LumivoxLv2Ui::portEvent(uint32_t port, uint32_t size, uint32_t format, const void* buffer) {
    controls.portEvent(port, size, format, buffer);
}

int LumivoxLv2Ui::idle() {
    if (topLevel != nullptr) {
        topLevel->processEvents();
        if (topLevel->closeRequested()) {
            hide();
            return 1;
        }
    }
    if (editor.isOpen()) {
        editor.idle();
    }
    return 0;
}

bool LumivoxLv2Ui::show() {
    if (topLevel != nullptr) {
        return true;
    }
    topLevel = PlatformTopLevelWindow::create(identity::kEffectName, editor.scaledSize());
    if (topLevel == nullptr) {
        return false;
    }
    editor.open(topLevel->nativeHandle());
    // The window is ours: the zoom keys resize it (applyScale).
    editor.setScaleRequests([this](double scale) { applyScale(scale); });
    return true;
}

void LumivoxLv2Ui::hide() {
    if (topLevel == nullptr) {
        return;
    }
    editor.close();
    topLevel.reset();
}

LV2_Options_Status LumivoxLv2Ui::setOptions(const LV2_Options_Option* options) {
    if (const std::optional<double> scale = scaleFactorOption(options, map)) {
        applyScale(*scale);
        return LV2_OPTIONS_SUCCESS;
    }
    return LV2_OPTIONS_ERR_UNKNOWN;
}

int LumivoxLv2Ui::hostResized(int width, int height) {
    if (width <= 0 || height <= 0) {
        return 1;
    }
    const CRect now = editor.scaledSize();
    if (width == now.width() && height == now.height()) {
        return 0;  // the size asked for came back: the scale stays exactly
    }
    // Far past any screen, so that the products below stay in range.
    constexpr int kLargest = 1 << 20;
    applyScale(editor.scaleToFit(std::min(width, kLargest), std::min(height, kLargest)));
    return 0;
}

void LumivoxLv2Ui::applyScale(double scale) {
    const double before = editor.getScale();
    editor.setScale(scale);
    if (editor.getScale() == before) {
        return;
    }
    if (topLevel != nullptr) {
        topLevel->resize(editor.scaledSize());
    }
    tellHostTheSize();
}

void LumivoxLv2Ui::tellHostTheSize() {
    if (hostResize != nullptr && hostResize->ui_resize != nullptr && editor.isOpen()) {
        const CRect size = editor.scaledSize();
        hostResize->ui_resize(hostResize->handle, size.width(), size.height());
    }
}
