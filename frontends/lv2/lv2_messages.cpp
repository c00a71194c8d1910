// The conversation with the UI over the atom ports: requests and values in,
// the instrument's values out. Audio thread; the forge writes into the
// host's buffer and allocates nothing.
#include <bit>

#include <lv2/atom/util.h>

#include "lv2_plugin.h"

void LumivoxLv2::takeMessage(const LV2_Atom_Object& message) {
    if (message.body.otype == urids.request) {
        // A UI that opens after a load learns the files too.
        valuesRequested = true;
        filesOwed = true;
        return;
    }
    if (message.body.otype == urids.patchSet) {
        takeFileSet(message);
        return;
    }
    if (message.body.otype == urids.patchGet) {
        // With or without a property: ours are only the two files.
        filesOwed = true;
        return;
    }
    if (message.body.otype != urids.set) {
        return;
    }
    const LV2_Atom* index = nullptr;
    const LV2_Atom* value = nullptr;
    lv2_atom_object_get(&message, urids.index, &index, urids.value, &value, 0);
    if (index == nullptr || value == nullptr || index->type != urids.atomInt ||
        value->type != urids.atomFloat) {
        return;
    }
    const int32_t param = reinterpret_cast<const LV2_Atom_Int*>(index)->body;
    if (!isParamIndex(param)) {
        return;
    }
    // The port may already hold this value, so that run sees no move; the
    // message carries the user's intent all the same.
    core.setPlainParameter(param, lv2_ports::plainFromPort(
                                      param, reinterpret_cast<const LV2_Atom_Float*>(value)->body));
}

void LumivoxLv2::sendValues(uint32_t frames) {
    if (notify == nullptr) {
        return;
    }
    // A forge of this call's own: its stack of frames ends with the call.
    LV2_Atom_Forge forge = forgeTemplate;
    const uint32_t capacity = notify->atom.size;
    lv2_atom_forge_set_buffer(&forge, reinterpret_cast<uint8_t*>(notify), capacity);
    LV2_Atom_Forge_Frame sequence{};
    if (lv2_atom_forge_sequence_head(&forge, &sequence, 0) == 0) {
        return;  // not even room for an empty sequence
    }
    std::array<float, kNumParams> plain{};
    bool changed = valuesRequested;
    for (int32_t i = 0; i < kNumParams; ++i) {
        plain[i] = core.paramValue(i);
        changed =
            changed || std::bit_cast<uint32_t>(plain[i]) != std::bit_cast<uint32_t>(sentPlain[i]);
    }
    sendFiles(forge, frames > 0 ? frames - 1 : 0);
    if (changed) {
        // A buffer too small for the message leaves it for the next run.
        LV2_Atom_Forge_Frame object{};
        if (lv2_atom_forge_frame_time(&forge, frames > 0 ? frames - 1 : 0) != 0 &&
            lv2_atom_forge_object(&forge, &object, 0, urids.values) != 0) {
            const bool written = lv2_atom_forge_key(&forge, urids.plain) != 0 &&
                                 lv2_atom_forge_vector(&forge, sizeof(float), urids.atomFloat,
                                                       kNumParams, plain.data()) != 0;
            lv2_atom_forge_pop(&forge, &object);
            if (written) {
                sentPlain = plain;
                valuesRequested = false;
            }
        }
    }
    lv2_atom_forge_pop(&forge, &sequence);
}
