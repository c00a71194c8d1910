#include "vst_template.h"

AudioEffect* createEffectInstance(audioMasterCallback audioMaster) {
    return new LumivoxVst2(audioMaster);
}
