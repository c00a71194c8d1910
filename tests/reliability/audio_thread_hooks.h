// Counts heap calls and lock acquisitions made by the current thread while it
// is marked as the audio thread. The counting replaces malloc and its kin and
// the pthread locking calls for the whole test binary (see the .cpp), so it
// cannot be combined with a sanitizer that replaces them too.
#pragma once

#include <cstdint>

struct AudioThreadCounts {
    int64_t heapCalls;
    int64_t lockCalls;
};

// Marks the calling thread; counting covers only marked stretches.
void beginAudioStretch();
void endAudioStretch();
AudioThreadCounts audioThreadCounts();
void resetAudioThreadCounts();
