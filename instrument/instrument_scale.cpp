// The loaded Scala scale: checked whole on the thread that loads it, its
// keys' frequencies handed to the audio thread as relaxed atomics, and its
// held notes retuned there at the next audio call. Any thread but the audio
// thread, except keyFrequency.
#include "instrument.h"

scala::Read<scala::Keys> Instrument::readScaleTexts(std::string_view scl, std::string_view kbm,
                                                    std::string& description) {
    const scala::Read<scala::Scale> scale = scala::readScale(scl);
    if (!scale.value) {
        return {std::nullopt, {scale.error.line, "scale: " + scale.error.message}};
    }
    scala::Mapping mapping = scala::standardMapping();
    if (!kbm.empty()) {
        scala::Read<scala::Mapping> read = scala::readMapping(kbm);
        if (!read.value) {
            return {std::nullopt, {read.error.line, "keyboard mapping: " + read.error.message}};
        }
        mapping = std::move(*read.value);
    }
    scala::Read<scala::Keys> keys = scala::keyFrequencies(*scale.value, mapping);
    if (!keys.value) {
        keys.error.message = "keyboard mapping: " + keys.error.message;
    }
    description = scale.value->description;
    return keys;
}

std::optional<std::string> Instrument::loadScale(std::string_view scl, std::string_view kbm) {
    if (scl.empty()) {
        clearScale();
        reportStateChanged();
        return std::nullopt;
    }
    std::string named;
    const scala::Read<scala::Keys> keys = readScaleTexts(scl, kbm, named);
    if (!keys.value) {
        // "scale: line 4: ..." reads as "line 4 of the scale: ...".
        const std::string& message = keys.error.message;
        const size_t colon = message.find(": ");
        return "line " + std::to_string(keys.error.line) + " of the " + message.substr(0, colon) +
               message.substr(colon);
    }
    takeScale(scl, kbm, std::move(named), keys.value->frequencies);
    reportStateChanged();
    return std::nullopt;
}

void Instrument::reportStateChanged() {
    if (host != nullptr) {
        host->stateChanged();
    }
}

void Instrument::takeScale(std::string_view scl, std::string_view kbm, std::string named,
                           const std::vector<float>& keys) {
    {
        const std::lock_guard<std::mutex> hold(scaleLock);
        scaleText = scl;
        mappingText = kbm;
        description = std::move(named);
    }
    const bool loaded = !scl.empty();
    for (size_t key = 0; key < scaleKeys.size(); ++key) {
        scaleKeys[key] = loaded && key < keys.size() ? keys[key] : 0.0F;
    }
    scaleLoaded = loaded;
    scaleChangeCount = scaleChangeCount.load() + 1;
    notesNeedTuning.store(true, std::memory_order_relaxed);
}

void Instrument::clearScale() { takeScale({}, {}, {}, {}); }

std::array<std::string, 2> Instrument::scaleTexts() const {
    const std::lock_guard<std::mutex> hold(scaleLock);
    return {scaleText, mappingText};
}

std::string Instrument::scaleDescription() const {
    const std::lock_guard<std::mutex> hold(scaleLock);
    return description;
}

float Instrument::keyFrequency(int32_t note) const {
    if (tuning == kTuningScale && scaleLoaded) {
        return scaleKeys[static_cast<size_t>(note & 0x7F)];
    }
    return noteFrequency(note);
}
