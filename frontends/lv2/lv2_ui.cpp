// Embedding, the show interface's own window and idle. Host's UI thread.
#include "lv2_ui.h"

#include "identity.h"

LumivoxLv2Ui::LumivoxLv2Ui(const LV2_URID_Map& map, LV2UI_Write_Function write,
                           LV2UI_Controller controller, const LV2UI_Touch* touch)
    : controls(map, write, controller, touch), editor(controls) {
    controls.requestValues();
}

LumivoxLv2Ui::~LumivoxLv2Ui() { hide(); }

void* LumivoxLv2Ui::embed(void* parent) {
    if (!editor.open(parent) || editor.getFrame() == nullptr) {
        return nullptr;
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
    topLevel = PlatformTopLevelWindow::create(identity::kEffectName, editor.getSize());
    if (topLevel == nullptr) {
        return false;
    }
    editor.open(topLevel->nativeHandle());
    return true;
}

void LumivoxLv2Ui::hide() {
    if (topLevel == nullptr) {
        return;
    }
    editor.close();
    topLevel.reset();
}
