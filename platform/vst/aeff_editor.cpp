#include "aeff_editor.h"

#include "audio_effect.h"

AEffEditor::AEffEditor(AudioEffect* effect) : effect(effect) {
    if (effect != nullptr) {
        effect->setEditor(this);
    }
}

AEffEditor::~AEffEditor() = default;

bool AEffEditor::getRect(ERect** rect) {
    *rect = nullptr;
    return false;
}

bool AEffEditor::open(void* window) {
    systemWindow = window;
    return false;
}

void AEffEditor::close() { systemWindow = nullptr; }

void AEffEditor::beginEdit(int32_t index) {
    if (effect != nullptr) {
        effect->beginEdit(index);
    }
}

void AEffEditor::endEdit(int32_t index) {
    if (effect != nullptr) {
        effect->endEdit(index);
    }
}
