/*
 * Loads a plug-in module, obtains one effect from its entry and drives that effect through the
 * function pointers in its record. The constructor stops at the first failure and leaves the
 * effect null with the reason in the error text, so callers check that before anything else: the
 * wrappers dereference the record unchecked. Successful construction sends effOpen, and
 * destruction sends effClose.
 */
#include "module_host.h"

#include <array>

#include "midi_event_list.h"

std::string lumivoxModulePath() { return LUMIVOX_MODULE_PATH; }

ModuleHost::ModuleHost(const std::string& modulePath, intptr_t hostVersion) : library(modulePath) {
    // Set before create(), since a plug-in commonly asks for the host version inside its entry.
    versionAnswer = hostVersion;
    if (!library.loaded()) {
        loadError = library.error();
        return;
    }
    const VstEntry entry = library.entry("VSTPluginMain");
    if (entry == nullptr) {
        loadError = "no VSTPluginMain";
        return;
    }
    effectRecord = create(entry);
    if (effectRecord == nullptr) {
        loadError = "the entry returned no effect";
        return;
    }
    dispatch(effOpen);
}

ModuleHost::~ModuleHost() {
    // Null after a failed load, when nothing was opened.
    if (effectRecord != nullptr) {
        dispatch(effClose);
    }
}

intptr_t ModuleHost::dispatch(int32_t opcode, int32_t index, intptr_t value, void* ptr,
                              float opt) const {
    return effectRecord->dispatcher(effectRecord, opcode, index, value, ptr, opt);
}

void ModuleHost::setParameter(int32_t index, float value) const {
    effectRecord->setParameter(effectRecord, index, value);
}

float ModuleHost::getParameter(int32_t index) const {
    return effectRecord->getParameter(effectRecord, index);
}

std::string ModuleHost::text(int32_t opcode, int32_t index) const {
    // Zeroed, so a request the plug-in leaves unanswered reads as an empty string.
    char buffer[256] = {};
    dispatch(opcode, index, 0, buffer);
    return buffer;
}

void ModuleHost::process(std::vector<float>& left, std::vector<float>& right, int32_t frames,
                         const std::vector<float>* inLeft,
                         const std::vector<float>* inRight) const {
    // A negative count gives empty buffers, yet frames itself is passed on unchanged.
    const auto size = static_cast<size_t>(frames > 0 ? frames : 0);
    left.resize(size);
    right.resize(size);
    std::vector<float> silenceLeft(size), silenceRight(size);
    float* inputs[2] = {
        inLeft != nullptr ? const_cast<float*>(inLeft->data()) : silenceLeft.data(),
        inRight != nullptr ? const_cast<float*>(inRight->data()) : silenceRight.data()};
    float* outputs[2] = {left.data(), right.data()};
    effectRecord->processReplacing(effectRecord, inputs, outputs, frames);
}

void ModuleHost::sendMidi(const std::vector<std::vector<uint8_t>>& messages) const {
    MidiEventList list;
    for (const std::vector<uint8_t>& message : messages) {
        // Short messages are padded with zeros: {0xC1, 5} becomes C1 05 00.
        std::array<uint8_t, 3> bytes{};
        for (size_t b = 0; b < message.size() && b < bytes.size(); ++b) {
            bytes[b] = message[b];
        }
        list.add(bytes);
    }
    dispatch(effProcessEvents, 0, 0, list.events());
}
