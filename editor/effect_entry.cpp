// The module's effect factory: a Lumivox effect with its editor. Called once
// per instance on the thread on which the host loads the plug-in.
#include "editor.h"
#include "vst_template.h"

namespace {

AEffEditor* makeEditor(CVSTTemplate* effect) { return new CEditor(effect); }

}  // namespace

AudioEffect* createEffectInstance(audioMasterCallback audioMaster) {
    return new CVSTTemplate(audioMaster, makeEditor);
}
