// What a person sees in the editor window, drawn offscreen: rows in place,
// names and value texts, handle positions, button faces and menu texts.
#include <algorithm>

#include "editor_fixture.h"
#include "editor_layout.h"

namespace {

constexpr int kWidth = 360;
constexpr int kHeight = 290;

CRect rowRect(int row, int left, int right) {
    const int top = 40 + 16 * row;
    return {left, top, right, top + 16};
}

// The left edge of a slider's handle: the first bright pixel along a line of
// the row that the track's groove does not cross.
int handleLeftEdge(const Picture& picture, int row) {
    const int y = 40 + 16 * row + 5;
    for (int x = 60; x < 220; ++x) {
        if (brightness(picture.at(x, y)) > 120) {
            return x;
        }
    }
    return -1;
}

const DrawnText* findText(const std::vector<DrawnText>& texts, const std::string& text) {
    const auto it = std::find_if(texts.begin(), texts.end(),
                                 [&](const DrawnText& t) { return t.text == text; });
    return it == texts.end() ? nullptr : &*it;
}

bool sameRect(const CRect& a, const CRect& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

}  // namespace

class EditorRenderTest : public EditorTest {
protected:
    Picture picture{kWidth, kHeight};
};

TEST_F(EditorRenderTest, TheWindowAtItsDefaultsShowsTenRowsAndBothMenus) {
    CFrame& frame = openOffscreen();
    const std::vector<DrawnText> texts = picture.paint(frame);
    picture.save(LUMIVOX_TEST_OUTPUT_DIR "/editor_defaults.png");

    const std::vector<std::string> names{"Bypass", "Note",  "1Harm",  "2Harm",   "3Harm",
                                         "4Harm",  "5Harm", "Volume", "Peaking", "MIDI"};
    for (int row = 0; row < 10; ++row) {
        SCOPED_TRACE(names[static_cast<size_t>(row)]);
        const DrawnText* name = findText(texts, names[static_cast<size_t>(row)]);
        ASSERT_NE(name, nullptr);
        EXPECT_TRUE(sameRect(name->box, rowRect(row, 10, 50)));
        EXPECT_EQ(name->font, kNormalFontSmall);
        EXPECT_EQ(name->align, kLeftText);
        // Yellow ink in the name field, white ink at the right of the value field.
        EXPECT_GT(picture.count(rowRect(row, 10, 50), isYellow), 10);
        EXPECT_GT(picture.count(rowRect(row, 310, 350), isWhiteInk), 5);
        EXPECT_EQ(picture.count(rowRect(row, 271, 279), isWhiteInk), 0);
        // The numeric display's grey border.
        EXPECT_EQ(picture.at(230, 40 + 16 * row).r, 127);
        EXPECT_EQ(picture.at(259, 55 + 16 * row).r, 127);
    }

    const std::vector<std::pair<int, std::string>> values{
        {0, "Off "}, {1, "440.0000 HZ"}, {2, "0.000000 %"}, {7, "-6.02060 dB"}};
    for (const auto& [row, text] : values) {
        SCOPED_TRACE(text);
        const DrawnText* shown = findText(texts, text);
        ASSERT_NE(shown, nullptr);
        EXPECT_TRUE(sameRect(shown->box, rowRect(row, 270, 350)));
        EXPECT_EQ(shown->align, kRightText);
    }
    const DrawnText* note = findText(texts, "0.34");
    ASSERT_NE(note, nullptr);
    EXPECT_TRUE(sameRect(note->box, rowRect(1, 230, 260)));
    const DrawnText* volume = findText(texts, "0.50");
    ASSERT_NE(volume, nullptr);
    EXPECT_TRUE(sameRect(volume->box, rowRect(7, 230, 260)));

    const DrawnText* chord = findText(texts, "DUR");
    ASSERT_NE(chord, nullptr);
    EXPECT_TRUE(sameRect(chord->box, editor_layout::kChordMenuRect));
    EXPECT_EQ(chord->font, kNormalFont);
    const DrawnText* voice = findText(texts, "All the same");
    ASSERT_NE(voice, nullptr);
    EXPECT_TRUE(sameRect(voice->box, editor_layout::kVoiceMenuRect));
    EXPECT_GT(picture.count({42, 212, 83, 233}, isGreyInk), 10);
    EXPECT_GT(picture.count({202, 212, 298, 233}, isGreyInk), 20);

    // Nothing but black between the rows and the menus.
    EXPECT_EQ(picture.count({0, 200, kWidth, 210}, [](Rgb c) { return brightness(c) > 0; }), 0);
}

// Smooth's row, added after the others, sits in the strip below the menus in
// the columns of the rows above it; the window keeps its size and the strip
// keeps black margins to the menus and the window's edge.
TEST_F(EditorRenderTest, TheSmoothRowSitsInTheStripBelowTheMenus) {
    CFrame& frame = openOffscreen();
    EXPECT_TRUE(sameRect(frame.getViewSize(), {0, 0, kWidth, kHeight}));
    effect->setParameter(kParamSmooth, 0.5F);
    const std::vector<DrawnText> texts = picture.paint(frame);
    picture.save(LUMIVOX_TEST_OUTPUT_DIR "/editor_smooth.png");
    constexpr int kTop = editor_layout::kSmoothRowTop;
    const auto strip = [](int left, int right) { return CRect{left, kTop, right, kTop + 16}; };

    const DrawnText* name = findText(texts, "Smooth");
    ASSERT_NE(name, nullptr);
    EXPECT_TRUE(sameRect(name->box, strip(10, 50)));
    EXPECT_GT(picture.count(strip(10, 50), isYellow), 10);
    const DrawnText* shown = findText(texts, "125.0000 ms");
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(sameRect(shown->box, strip(270, 350)));
    const auto number = std::find_if(texts.begin(), texts.end(), [&](const DrawnText& t) {
        return sameRect(t.box, strip(230, 260));
    });
    ASSERT_NE(number, texts.end());
    EXPECT_EQ(number->text, "0.50");
    EXPECT_EQ(picture.at(230, kTop).r, 127);

    // The handle at the middle of its travel, as on the rows above.
    const int y = kTop + 5;
    int left = -1;
    for (int x = 60; x < 220 && left < 0; ++x) {
        left = brightness(picture.at(x, y)) > 120 ? x : -1;
    }
    EXPECT_EQ(left, 134);

    const auto lit = [](Rgb c) { return brightness(c) > 0; };
    EXPECT_EQ(picture.count({0, editor_layout::kChordMenuRect.bottom + 2, kWidth, kTop - 1}, lit),
              0);
    EXPECT_EQ(picture.count({0, kTop + 17, kWidth, kHeight}, lit), 0);
}

TEST_F(EditorRenderTest, SliderHandlesSitAtTheEndsAndTheMiddleOfTheirTravel) {
    CFrame& frame = openOffscreen();
    for (const auto& [value, left] :
         std::vector<std::pair<float, int>>{{0.0F, 60}, {0.5F, 134}, {1.0F, 207}}) {
        SCOPED_TRACE(value);
        effect->setParameter(kParamHarm1, value);
        picture.paint(frame);
        EXPECT_EQ(handleLeftEdge(picture, kParamHarm1), left);
        // The handle's see-through corner shows the track's lit top edge.
        EXPECT_EQ(picture.at(left, 41 + 16 * kParamHarm1).r, 56);
        EXPECT_EQ(picture.at(left + 1, 41 + 16 * kParamHarm1).r, 219);
    }
}

TEST_F(EditorRenderTest, ButtonsShowTheRaisedFaceForZeroAndTheSunkenFaceForOne) {
    CFrame& frame = openOffscreen();
    picture.paint(frame);
    EXPECT_GT(brightness(picture.at(61, 41)), 200);  // light upper-left edge
    EXPECT_EQ(brightness(picture.at(88, 53)), 0);    // dark lower-right edge
    effect->setParameter(kParamBypass, 1.0F);
    const std::vector<DrawnText> texts = picture.paint(frame);
    picture.save(LUMIVOX_TEST_OUTPUT_DIR "/editor_bypass_on.png");
    EXPECT_EQ(brightness(picture.at(61, 41)), 0);
    EXPECT_GT(brightness(picture.at(88, 53)), 200);
    EXPECT_NE(findText(texts, "On "), nullptr);
    EXPECT_NE(findText(texts, "1.00"), nullptr);
}

TEST_F(EditorRenderTest, MenusShowTheirPickedEntries) {
    CFrame& frame = openOffscreen();
    const int defaultInk = (picture.paint(frame), picture.count({202, 212, 298, 233}, isGreyInk));
    effect->setParameter(kParamChords, 3.0F);
    effect->setParameter(kParamSelect, 3.0F);
    const std::vector<DrawnText> texts = picture.paint(frame);
    picture.save(LUMIVOX_TEST_OUTPUT_DIR "/editor_menus.png");
    EXPECT_NE(findText(texts, "DUR7"), nullptr);
    EXPECT_NE(findText(texts, "Third"), nullptr);
    EXPECT_EQ(findText(texts, "All the same"), nullptr);
    // "Third" leaves less ink than "All the same".
    EXPECT_LT(picture.count({202, 212, 298, 233}, isGreyInk), defaultInk);
}

TEST_F(EditorRenderTest, AnOpenMenuListsItsEntriesInsideTheWindow) {
    CFrame& frame = openOffscreen();
    frame.onPointerDown({250, 222});
    ASSERT_TRUE(frame.isPopupOpen());
    const std::vector<DrawnText> texts = picture.paint(frame);
    picture.save(LUMIVOX_TEST_OUTPUT_DIR "/editor_voice_list.png");
    const std::vector<std::string> entries{"All the same", "First",  "Second",
                                           "Third",        "Fourth", "Fifth"};
    for (size_t i = 0; i < entries.size(); ++i) {
        SCOPED_TRACE(entries[i]);
        // The last drawing of each text is the list's, on top of everything.
        const auto it = std::find_if(texts.rbegin(), texts.rend(),
                                     [&](const DrawnText& t) { return t.text == entries[i]; });
        ASSERT_NE(it, texts.rend());
        const int top = 194 + 16 * static_cast<int>(i);
        EXPECT_TRUE(sameRect(it->box, {200, top, 300, top + 16}));
        EXPECT_GT(picture.count({202, top + 2, 298, top + 14}, isGreyInk), 5);
    }
    frame.onPointerDown({10, 10});
    EXPECT_FALSE(frame.isPopupOpen());
    // Closing the list repaints what it covered.
    picture.paint(frame);
    EXPECT_EQ(picture.count({200, 200, 300, 210}, isGreyInk), 0);
}
