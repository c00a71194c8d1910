// The audio thread changing parameters while the UI thread idles and draws
// the window: no data race (this file also builds under ThreadSanitizer), and
// the window ends on the newest values.
#include <atomic>
#include <thread>

#include "editor_fixture.h"

TEST_F(EditorTest, TheAudioThreadChangesParametersWhileTheWindowIdlesAndDraws) {
    CFrame& frame = openOffscreen();
    Picture picture(360, 290);
    std::atomic<bool> done{false};
    std::thread audio([&] {
        for (int i = 1; i <= 2000; ++i) {
            effect->setParameter(kParamHarm1 + i % 5, static_cast<float>(i % 100) / 100.0F);
            effect->setParameter(kParamVolume, static_cast<float>(i) / 2000.0F);
        }
        done.store(true);
    });
    while (!done.load()) {
        editor->idle();
        picture.paint(frame);
    }
    audio.join();
    editor->idle();
    EXPECT_EQ(editor->sliders[kParamVolume]->getValue(), 1.0F);
    EXPECT_EQ(editor->numberDisplays[kParamVolume]->getValue(), 1.0F);
    // i = 1996 and 1999 were the last changes of these two rows.
    EXPECT_EQ(editor->sliders[kParamHarm1 + 1]->getValue(), 0.96F);
    EXPECT_EQ(editor->sliders[kParamHarm1 + 4]->getValue(), 0.99F);
}
