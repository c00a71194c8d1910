// The audio callback: the block is cut at the frame of every queued event,
// and the queue is empty again for the next block's events. Audio thread;
// allocates nothing.
#include "vst_template.h"

void LumivoxVst2::processReplacing(float** inputs, float** outputs, int32_t sampleFrames) {
    BlockCutter block(core, inputs, outputs, sampleFrames, getSampleRate());
    pendingMidi.forEach([this, &block](const TimedMidi& event) {
        // A message the instrument ignores needs no cut: dense controller
        // streams cost nothing.
        if (core.takesMidi(event.bytes[0], event.bytes[1])) {
            block.renderUntil(event.frame);
            deliver(event);
        }
    });
    block.finish();
    pendingMidi.clear();
}
