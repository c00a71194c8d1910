// The mirror of the plug-in's values and the messages that keep it: port
// values and the plug-in's reports in, the user's changes out. UI thread.
#include "ui_controls.h"

#include <cmath>

#include <lv2/atom/util.h>
#include <lv2/patch/patch.h>

#include "lv2_ports.h"
#include "lv2_uris.h"
#include "param_table.h"

namespace {

// Room for the largest message the UI sends.
constexpr size_t kMessageBytes = 256;

}  // namespace

Lv2UiControls::Lv2UiControls(const LV2_URID_Map& map, LV2UI_Write_Function write,
                             LV2UI_Controller controller, const LV2UI_Touch* touch)
    : write(write),
      controller(controller),
      touch(touch),
      eventTransfer(map.map(map.handle, LV2_ATOM__eventTransfer)),
      atomObject(map.map(map.handle, LV2_ATOM__Object)),
      atomFloat(map.map(map.handle, LV2_ATOM__Float)),
      values(map.map(map.handle, lv2_uris::kValues)),
      plainKey(map.map(map.handle, lv2_uris::kPlain)),
      request(map.map(map.handle, lv2_uris::kRequest)),
      set(map.map(map.handle, lv2_uris::kSet)),
      indexKey(map.map(map.handle, lv2_uris::kIndex)),
      valueKey(map.map(map.handle, lv2_uris::kValue)),
      patchSet(map.map(map.handle, LV2_PATCH__Set)),
      patchProperty(map.map(map.handle, LV2_PATCH__property)),
      patchValue(map.map(map.handle, LV2_PATCH__value)),
      atomPath(map.map(map.handle, LV2_ATOM__Path)),
      atomUrid(map.map(map.handle, LV2_ATOM__URID)),
      scaleFile(map.map(map.handle, lv2_uris::kScaleFile)),
      message(kMessageBytes) {
    lv2_atom_forge_init(&forge, const_cast<LV2_URID_Map*>(&map));
    for (int32_t i = 0; i < kNumParams; ++i) {
        plain[static_cast<size_t>(i)] = paramRow(i).defaultValue;
    }
}

float Lv2UiControls::getParameter(int32_t index) const {
    return isParamIndex(index) ? normalizedFromPlain(paramRow(index), plainValue(index)) : 0.0F;
}

void Lv2UiControls::setParameterAutomated(int32_t index, float normalized) {
    if (!isParamIndex(index) || !std::isfinite(normalized)) {
        return;
    }
    const float portValue =
        lv2_ports::portFromPlain(index, plainFromNormalized(paramRow(index), normalized));
    write(controller, lv2_ports::paramPort(index), sizeof(float), 0, &portValue);
    // The port may hold this value already (the selected voice's levels are
    // not the ports'), and then the plug-in would see no move: say it outright.
    lv2_atom_forge_set_buffer(&forge, message.data(), message.size());
    LV2_Atom_Forge_Frame frame{};
    const LV2_Atom_Forge_Ref object = lv2_atom_forge_object(&forge, &frame, 0, set);
    lv2_atom_forge_key(&forge, indexKey);
    lv2_atom_forge_int(&forge, index);
    lv2_atom_forge_key(&forge, valueKey);
    lv2_atom_forge_float(&forge, portValue);
    lv2_atom_forge_pop(&forge, &frame);
    if (object != 0) {
        sendToPlugin(*reinterpret_cast<const LV2_Atom*>(message.data()));
    }
    takePlain(index, lv2_ports::plainFromPort(index, portValue));
}

void Lv2UiControls::beginGesture(int32_t index) {
    if (isParamIndex(index)) {
        grabbed[static_cast<size_t>(index)] = true;
    }
    if (touch != nullptr && isParamIndex(index)) {
        touch->touch(touch->handle, lv2_ports::paramPort(index), true);
    }
}

void Lv2UiControls::endGesture(int32_t index) {
    if (isParamIndex(index)) {
        grabbed[static_cast<size_t>(index)] = false;
    }
    if (touch != nullptr && isParamIndex(index)) {
        touch->touch(touch->handle, lv2_ports::paramPort(index), false);
    }
}

void Lv2UiControls::requestValues() {
    lv2_atom_forge_set_buffer(&forge, message.data(), message.size());
    LV2_Atom_Forge_Frame frame{};
    if (lv2_atom_forge_object(&forge, &frame, 0, request) != 0) {
        lv2_atom_forge_pop(&forge, &frame);
        sendToPlugin(*reinterpret_cast<const LV2_Atom*>(message.data()));
    }
}

void Lv2UiControls::sendToPlugin(const LV2_Atom& atom) {
    write(controller, lv2_ports::kControlIn, static_cast<uint32_t>(sizeof(LV2_Atom) + atom.size),
          eventTransfer, &atom);
}

void Lv2UiControls::portEvent(uint32_t port, uint32_t size, uint32_t format, const void* buffer) {
    if (buffer == nullptr) {
        return;
    }
    if (const int32_t index = lv2_ports::portParam(port);
        format == 0 && size == sizeof(float) && index >= 0) {
        if (heardFromPlugin) {
            return;  // the plug-in reports what it made of the port
        }
        takePlain(index, lv2_ports::plainFromPort(index, *static_cast<const float*>(buffer)));
    } else if (format == eventTransfer && port == lv2_ports::kNotify && size >= sizeof(LV2_Atom)) {
        const auto& atom = *static_cast<const LV2_Atom*>(buffer);
        if (sizeof(LV2_Atom) + atom.size <= size) {
            takeAtom(atom);
        }
    }
}

void Lv2UiControls::takeAtom(const LV2_Atom& atom) {
    if (atom.type != atomObject || atom.size < sizeof(LV2_Atom_Object_Body)) {
        return;
    }
    const auto& object = reinterpret_cast<const LV2_Atom_Object&>(atom);
    if (object.body.otype == patchSet) {
        takeFileReport(object);
        return;
    }
    if (object.body.otype != values) {
        return;
    }
    const LV2_Atom* plainAtom = nullptr;
    lv2_atom_object_get(&object, plainKey, &plainAtom, 0);
    if (plainAtom == nullptr || plainAtom->size < sizeof(LV2_Atom_Vector_Body)) {
        return;
    }
    const auto* vector = reinterpret_cast<const LV2_Atom_Vector*>(plainAtom);
    const uint32_t count = (plainAtom->size - sizeof(LV2_Atom_Vector_Body)) / sizeof(float);
    if (vector->body.child_type != atomFloat || vector->body.child_size != sizeof(float) ||
        count != kNumParams) {
        return;
    }
    heardFromPlugin = true;
    const auto* reported = reinterpret_cast<const float*>(&vector->body + 1);
    for (int32_t i = 0; i < kNumParams; ++i) {
        if (std::isfinite(reported[i]) && !grabbed[static_cast<size_t>(i)]) {
            takePlain(i, reported[i]);
        }
    }
}

void Lv2UiControls::takePlain(int32_t index, float value) {
    if (std::isnan(value) || plain[static_cast<size_t>(index)] == value) {
        return;
    }
    plain[static_cast<size_t>(index)] = value;
    if (view != nullptr) {
        view->parameterChanged(index, getParameter(index));
    }
}
