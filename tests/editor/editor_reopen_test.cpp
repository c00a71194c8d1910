// A host that opens the editor again without closing it first, as some do
// when they move the window to a new parent: the earlier window is released.
#include <malloc.h>

#include "editor_fixture.h"

TEST_F(EditorTest, OpeningAgainWithoutClosingReleasesTheEarlierWindow) {
    openOffscreen();
    editor->close();
    const size_t before = mallinfo2().uordblks;
    for (int round = 0; round < 20; ++round) {
        openOffscreen();
        openOffscreen();
        editor->close();
    }
    const size_t after = mallinfo2().uordblks;
    // Each window held about 60 KB; twenty lost ones would be over a megabyte.
    constexpr size_t kAllowance = size_t{64} * 1024;
    EXPECT_LT(after, before + kAllowance) << "heap in use grew from " << before << " to " << after;
    openOffscreen();
    // Eleven rows of four views each, three menus, the scale's menu and line,
    // the typing field and the explanation line.
    EXPECT_EQ(editor->getFrame()->getViews().size(), 51U);
}
