// The audio callback. Audio thread; allocates nothing.
#include "vst_template.h"

void CVSTTemplate::processReplacing(float** inputs, float** outputs, int32_t sampleFrames) {
    core.process(inputs, outputs, sampleFrames, getSampleRate());
}
