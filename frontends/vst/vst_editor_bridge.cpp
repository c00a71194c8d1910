#include "vst_editor_bridge.h"

#include "audio_effect.h"

namespace {

// The host's name of the ability to resize a plug-in's window.
constexpr const char* kSizeWindow = "sizeWindow";

}  // namespace

VstEditorBridge::VstEditorBridge(AudioEffect* effect, std::unique_ptr<CGuiEditor> window)
    : AEffEditor(effect), gui(std::move(window)) {
    updateRect();
}

VstEditorBridge::~VstEditorBridge() = default;

void VstEditorBridge::updateRect() {
    const CRect size = gui->scaledSize();
    rect.top = 0;
    rect.left = 0;
    rect.bottom = static_cast<int16_t>(size.height());
    rect.right = static_cast<int16_t>(size.width());
}

bool VstEditorBridge::hostResizesWindows() const {
    const audioMasterCallback host = effect != nullptr ? effect->getHostCallback() : nullptr;
    return host != nullptr && host(effect->getAeffect(), audioMasterCanDo, 0, 0,
                                   const_cast<char*>(kSizeWindow), 0.0F) == 1;
}

bool VstEditorBridge::getRect(ERect** size) {
    if (size == nullptr) {
        return false;
    }
    *size = &rect;
    return true;
}

bool VstEditorBridge::open(void* parentWindow) {
    AEffEditor::open(parentWindow);
    // Asked at each opening: a host may answer differently for another window.
    if (hostResizesWindows()) {
        gui->setScaleRequests([this](double scale) { rescale(scale); });
        const bool opened = gui->open(parentWindow);
        // The system's scale the first time; later openings keep the user's zoom.
        if (!openedInResizingHost) {
            openedInResizingHost = true;
            rescale(PlatformWindow::systemScaleOf(parentWindow));
        }
        return opened;
    }
    gui->setScaleRequests(nullptr);
    rescale(kMinScale);
    return gui->open(parentWindow);
}

void VstEditorBridge::rescale(double scale) {
    const CRect before = gui->scaledSize();
    gui->setScale(scale);
    updateRect();
    const CRect after = gui->scaledSize();
    if (gui->takesScaleRequests() && gui->isOpen() &&
        (after.width() != before.width() || after.height() != before.height())) {
        effect->getHostCallback()(effect->getAeffect(), audioMasterSizeWindow, after.width(),
                                  after.height(), nullptr, 0.0F);
    }
}

void VstEditorBridge::close() {
    gui->close();
    gui->setScaleRequests(nullptr);
    AEffEditor::close();
}

void VstEditorBridge::idle() { gui->idle(); }
