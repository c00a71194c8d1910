// The module's effect factory: a Lumivox effect with its editor. Called once
// per instance on the thread on which the host loads the plug-in.
#include <memory>

#include "editor.h"
#include "vst_editor_bridge.h"
#include "vst_template.h"

namespace {

AEffEditor* makeEditor(LumivoxVst2* effect) {
    return new VstEditorBridge(effect, std::make_unique<Editor>(effect->instrument()));
}

}  // namespace

AudioEffect* createEffectInstance(audioMasterCallback audioMaster) {
    return new LumivoxVst2(audioMaster, makeEditor);
}
