// The UI module's one export: the descriptor of the X11 UI, and the C
// callbacks that lead into it. Every callback runs on the host's UI thread.
#include <cstring>
#include <new>

#include <lv2/options/options.h>
#include <lv2/ui/ui.h>
#include <lv2/urid/urid.h>

#include "lv2_ui.h"
#include "lv2_uris.h"

namespace {

LumivoxLv2Ui* uiOf(LV2UI_Handle handle) { return static_cast<LumivoxLv2Ui*>(handle); }

const void* findFeature(const LV2_Feature* const* features, const char* uri) {
    for (const LV2_Feature* const* f = features; f != nullptr && *f != nullptr; ++f) {
        if (std::strcmp((*f)->URI, uri) == 0) {
            return (*f)->data;
        }
    }
    return nullptr;
}

LV2UI_Handle instantiate(const LV2UI_Descriptor* /*descriptor*/, const char* pluginUri,
                         const char* /*bundlePath*/, LV2UI_Write_Function write,
                         LV2UI_Controller controller, LV2UI_Widget* widget,
                         const LV2_Feature* const* features) {
    const auto* map = static_cast<const LV2_URID_Map*>(findFeature(features, LV2_URID__map));
    if (map == nullptr || write == nullptr || pluginUri == nullptr ||
        std::strcmp(pluginUri, lv2_uris::kPlugin) != 0) {
        return nullptr;
    }
    const auto* touch = static_cast<const LV2UI_Touch*>(findFeature(features, LV2_UI__touch));
    const auto* resize = static_cast<const LV2UI_Resize*>(findFeature(features, LV2_UI__resize));
    auto* ui = new (std::nothrow) LumivoxLv2Ui(*map, write, controller, touch, resize);
    if (ui == nullptr) {
        return nullptr;
    }
    // The scale comes first, so that the window opens at its size.
    ui->setOptions(
        static_cast<const LV2_Options_Option*>(findFeature(features, LV2_OPTIONS__options)));
    // With no parent the host shows the UI through the show interface.
    void* parent = const_cast<void*>(findFeature(features, LV2_UI__parent));
    if (parent != nullptr) {
        void* window = ui->embed(parent);
        if (window == nullptr) {
            delete ui;
            return nullptr;
        }
        if (widget != nullptr) {
            *widget = window;
        }
        if (resize != nullptr) {
            const CRect size = ui->getEditor().scaledSize();
            resize->ui_resize(resize->handle, size.width(), size.height());
        }
    } else if (widget != nullptr) {
        *widget = nullptr;
    }
    return ui;
}

void cleanup(LV2UI_Handle handle) { delete uiOf(handle); }

void portEvent(LV2UI_Handle handle, uint32_t port, uint32_t size, uint32_t format,
               const void* buffer) {
    uiOf(handle)->portEvent(port, size, format, buffer);
}

int idle(LV2UI_Handle handle) { return uiOf(handle)->idle(); }

int show(LV2UI_Handle handle) { return uiOf(handle)->show() ? 0 : 1; }

int hide(LV2UI_Handle handle) {
    uiOf(handle)->hide();
    return 0;
}

// The host's side of ui:resize as the UI's interface: its handle is the UI.
int hostResized(LV2UI_Feature_Handle handle, int width, int height) {
    return uiOf(handle)->hostResized(width, height);
}

uint32_t getOptions(LV2_Handle /*handle*/, LV2_Options_Option* /*options*/) {
    return LV2_OPTIONS_ERR_UNKNOWN;
}

uint32_t setOptions(LV2_Handle handle, const LV2_Options_Option* options) {
    return uiOf(handle)->setOptions(options);
}

const void* extensionData(const char* uri) {
    static const LV2UI_Idle_Interface idleInterface{idle};
    static const LV2UI_Show_Interface showInterface{show, hide};
    static const LV2UI_Resize resizeInterface{nullptr, hostResized};
    static const LV2_Options_Interface optionsInterface{getOptions, setOptions};
    if (uri == nullptr) {
        return nullptr;
    }
    if (std::strcmp(uri, LV2_UI__idleInterface) == 0) {
        return &idleInterface;
    }
    if (std::strcmp(uri, LV2_UI__showInterface) == 0) {
        return &showInterface;
    }
    if (std::strcmp(uri, LV2_UI__resize) == 0) {
        return &resizeInterface;
    }
    if (std::strcmp(uri, LV2_OPTIONS__interface) == 0) {
        return &optionsInterface;
    }
    return nullptr;
}

const LV2UI_Descriptor kDescriptor{lv2_uris::kUi, instantiate, cleanup, portEvent, extensionData};

}  // namespace

extern "C" LV2_SYMBOL_EXPORT const LV2UI_Descriptor* lv2ui_descriptor(uint32_t index) {
    return index == 0 ? &kDescriptor : nullptr;
}
