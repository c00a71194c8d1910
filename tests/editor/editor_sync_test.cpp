// The editor and the effect in step: user gestures reach the host as
// automation between beginEdit and endEdit, accepted changes come back to
// exactly the controls of their parameter, and changes from other threads
// wait for idle.
#include <array>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "editor_fixture.h"
#include "editor_layout.h"

namespace {

constexpr CPoint kBypassButton{75, 47};
constexpr CPoint kChordMenu{62, 222};
constexpr CPoint kVoiceMenu{250, 222};
// The lists open at the menu's top edge, pushed up to stay inside the window:
// the chord list from y = 210, the voice list from y = 290 - 6 * 16 = 194.
constexpr CPoint kDur7Entry{62, 210 + 3 * 16 + 8};
constexpr CPoint kThirdEntry{250, 194 + 3 * 16 + 8};

int32_t sliderY(int32_t row) { return 40 + 16 * row + 8; }

}  // namespace

TEST_F(EditorTest, TheWindowSizeIsKnownBeforeTheFirstOpen) {
    ERect* rect = nullptr;
    ASSERT_TRUE(effect->getEditor()->getRect(&rect));
    EXPECT_EQ(rect->top, 0);
    EXPECT_EQ(rect->left, 0);
    EXPECT_EQ(rect->bottom, 290);
    EXPECT_EQ(rect->right, 360);
    EXPECT_EQ(editor->getFrame(), nullptr);
}

TEST_F(EditorTest, RowsGetButtonsOrSlidersByKindAndTheTwoMenuParametersOnlyMenus) {
    openOffscreen();
    for (int32_t i = 0; i < kNumParams; ++i) {
        SCOPED_TRACE(i);
        const bool row = i < 10 || i == kParamSmooth;
        const bool button = i == 0 || i == 8 || i == 9;
        EXPECT_EQ(editor->onOffButtons[static_cast<size_t>(i)] != nullptr, button);
        EXPECT_EQ(editor->sliders[static_cast<size_t>(i)] != nullptr, row && !button);
        EXPECT_EQ(editor->nameLabels[static_cast<size_t>(i)] != nullptr, row);
        EXPECT_EQ(editor->valueLabels[static_cast<size_t>(i)] != nullptr, row);
        const bool menu = i == kParamChords || i == kParamSelect || i == kParamTuning;
        EXPECT_EQ(editor->optionMenus[static_cast<size_t>(i)] != nullptr, menu);
    }
    EXPECT_EQ(editor->valueLabels[kParamNote]->getText(), "440.0000 HZ");
    EXPECT_EQ(editor->valueLabels[kParamBypass]->getText(), "Off ");
    EXPECT_EQ(editor->optionMenus[kParamChords]->getCurrentIndex(), 0);
    EXPECT_EQ(editor->optionMenus[kParamSelect]->getCurrentIndex(), 0);
}

TEST_F(EditorTest, OpeningWritesOneDiagnosticLinePerRowWhenAsked) {
    ::setenv("LUMIVOX_DEBUG", "1", 1);
    testing::internal::CaptureStderr();
    openOffscreen();
    const std::string lines = testing::internal::GetCapturedStderr();
    ::unsetenv("LUMIVOX_DEBUG");
    EXPECT_EQ(lines.rfind("i = 0 value = 0.000000; \ni = 1 value = 0.337", 0), 0U) << lines;
    EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), 11);
    EXPECT_NE(lines.find("i = 9 value = 0.000000; \ni = 12 value = 0.100000; \n"),
              std::string::npos);

    editor->close();
    testing::internal::CaptureStderr();
    openOffscreen();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST_F(EditorTest, ClickingBypassAutomatesItInsideOneGesture) {
    CFrame& frame = openOffscreen();
    frame.onPointerDown(kBypassButton);
    frame.onPointerUp(kBypassButton);

    ASSERT_EQ(reports.size(), 3U);
    EXPECT_EQ(reports[0].opcode, audioMasterBeginEdit);
    EXPECT_EQ(reports[1].opcode, audioMasterAutomate);
    EXPECT_EQ(reports[1].index, kParamBypass);
    EXPECT_EQ(reports[1].value, 1.0F);
    EXPECT_EQ(reports[2].opcode, audioMasterEndEdit);
    EXPECT_EQ(reports[2].index, kParamBypass);
    EXPECT_EQ(editor->onOffButtons[kParamBypass]->getValue(), 1.0F);
    EXPECT_EQ(editor->valueLabels[kParamBypass]->getText(), "On ");
    EXPECT_EQ(editor->numberDisplays[kParamBypass]->getValue(), 1.0F);
}

// A row in the columns and Smooth's row below the menus alike.
TEST_F(EditorTest, DraggingASliderPastItsRightEndSetsOne) {
    const struct {
        int32_t index;
        const char* text;
    } kRows[] = {{kParamHarm2, "100.0000 %"}, {kParamSmooth, "500.0000 ms"}};
    for (const auto& row : kRows) {
        SCOPED_TRACE(row.index);
        editor->close();
        reports.clear();
        CFrame& frame = openOffscreen();
        const int32_t y = editor_layout::paramRowPlace(row.index).y + 8;
        frame.onPointerDown({62, y});  // on the handle at 0
        frame.onPointerMoved({150, y});
        frame.onPointerMoved({400, y});
        frame.onPointerUp({400, y});

        const std::vector<HostReport> automated = reportsOf(audioMasterAutomate);
        ASSERT_GE(automated.size(), 2U);
        EXPECT_EQ(automated.back().index, row.index);
        EXPECT_EQ(automated.back().value, 1.0F);
        EXPECT_EQ(reports.front().opcode, audioMasterBeginEdit);
        EXPECT_EQ(reports.back().opcode, audioMasterEndEdit);
        EXPECT_EQ(reportsOf(audioMasterBeginEdit).size(), 1U);
        EXPECT_EQ(reportsOf(audioMasterEndEdit).size(), 1U);
        EXPECT_EQ(editor->sliders[static_cast<size_t>(row.index)]->handleLeft(), 207);
        EXPECT_EQ(editor->valueLabels[static_cast<size_t>(row.index)]->getText(), row.text);
        EXPECT_EQ(effect->getParameter(row.index), 1.0F);
    }
}

TEST_F(EditorTest, AClickOnTheTrackCentresTheHandleThere) {
    CFrame& frame = openOffscreen();
    frame.onPointerDown({140, sliderY(kParamHarm1)});
    frame.onPointerUp({140, sliderY(kParamHarm1)});
    EXPECT_EQ(editor->sliders[kParamHarm1]->handleLeft(), 140 - 6);
}

TEST_F(EditorTest, PickingMenuEntriesAutomatesTheirPositions) {
    CFrame& frame = openOffscreen();
    frame.onPointerDown(kChordMenu);
    frame.onPointerUp(kChordMenu);
    ASSERT_TRUE(frame.isPopupOpen());
    frame.onPointerDown(kDur7Entry);
    frame.onPointerUp(kDur7Entry);
    EXPECT_FALSE(frame.isPopupOpen());
    frame.onPointerDown(kVoiceMenu);
    frame.onPointerDown(kThirdEntry);

    // Picking a voice also sets the five harmonic levels; only the menus count here.
    std::vector<HostReport> automated;
    for (const HostReport& r : reportsOf(audioMasterAutomate)) {
        if (r.index == kParamChords || r.index == kParamSelect) {
            automated.push_back(r);
        }
    }
    ASSERT_EQ(automated.size(), 2U);
    EXPECT_EQ(automated[0].index, kParamChords);
    EXPECT_EQ(automated[0].value, 3.0F);
    EXPECT_EQ(automated[1].index, kParamSelect);
    EXPECT_EQ(automated[1].value, 3.0F);
    EXPECT_EQ(reportsOf(audioMasterBeginEdit).size(), 2U);
    EXPECT_EQ(reportsOf(audioMasterEndEdit).size(), 2U);
    EXPECT_STREQ(editor->optionMenus[kParamChords]->getEntry(
                     editor->optionMenus[kParamChords]->getCurrentIndex()),
                 "DUR7");
    EXPECT_STREQ(editor->optionMenus[kParamSelect]->getEntry(
                     editor->optionMenus[kParamSelect]->getCurrentIndex()),
                 "Third");
}

TEST_F(EditorTest, AClickBesideAnOpenListClosesItAndPicksNothing) {
    CFrame& frame = openOffscreen();
    frame.onPointerDown(kChordMenu);
    frame.onPointerDown({300, 50});
    EXPECT_FALSE(frame.isPopupOpen());
    EXPECT_TRUE(reports.empty());
    EXPECT_EQ(editor->optionMenus[kParamChords]->getCurrentIndex(), 0);
}

TEST_F(EditorTest, MenusTakeTheWholePartOfAValueThatNamesAnEntry) {
    openOffscreen();
    COptionMenu& chords = *editor->optionMenus[kParamChords];
    for (const auto& [value, shown] : std::vector<std::pair<float, int>>{
             {2.0F, 2}, {0.7F, 0}, {7.0F, 0}, {4.0F, 4}, {-1.0F, 4}, {4.99F, 4}}) {
        SCOPED_TRACE(value);
        editor->parameterChanged(kParamChords, value);
        EXPECT_EQ(chords.getCurrentIndex(), shown);
    }
}

TEST_F(EditorTest, AChangeReachesOnlyTheControlsOfItsParameter) {
    CFrame& frame = openOffscreen();
    Picture picture(360, 290);
    picture.paint(frame);
    effect->setParameter(kParamVolume, 0.25F);

    std::vector<const CView*> changed;
    for (const auto& view : frame.getViews()) {
        if (view->isDirty()) {
            changed.push_back(view.get());
        }
    }
    const std::vector<const CView*> row7{editor->sliders[7], editor->numberDisplays[7],
                                         editor->valueLabels[7]};
    EXPECT_EQ(changed, row7);
    EXPECT_EQ(editor->sliders[7]->getValue(), 0.25F);
    EXPECT_EQ(editor->numberDisplays[7]->getValue(), 0.25F);

    picture.paint(frame);
    effect->setParameter(kParamChords, 2.0F);
    changed.clear();
    for (const auto& view : frame.getViews()) {
        if (view->isDirty()) {
            changed.push_back(view.get());
        }
    }
    EXPECT_EQ(changed, std::vector<const CView*>{editor->optionMenus[kParamChords]});
}

TEST_F(EditorTest, SwitchingMidiOnFromTheHostResetsTheVoiceMenu) {
    effect->setParameter(kParamSelect, 3.0F);
    openOffscreen();
    EXPECT_EQ(editor->optionMenus[kParamSelect]->getCurrentIndex(), 3);
    effect->setParameter(kParamMidi, 1.0F);
    EXPECT_EQ(editor->onOffButtons[kParamMidi]->getValue(), 1.0F);
    EXPECT_EQ(editor->valueLabels[kParamMidi]->getText(), "On ");
    EXPECT_EQ(editor->optionMenus[kParamSelect]->getCurrentIndex(), 0);
}

TEST_F(EditorTest, ChangesWhileClosedShowAtTheNextOpen) {
    openOffscreen();
    editor->close();
    editor->close();  // a second close does nothing
    EXPECT_EQ(editor->getFrame(), nullptr);
    effect->setParameter(kParamHarm3, 0.5F);
    effect->setParameter(kParamChords, 4.0F);
    openOffscreen();
    EXPECT_EQ(editor->sliders[kParamHarm3]->getValue(), 0.5F);
    EXPECT_EQ(editor->valueLabels[kParamHarm3]->getText(), "50.00000 %");
    EXPECT_EQ(editor->optionMenus[kParamChords]->getCurrentIndex(), 4);
}

TEST_F(EditorTest, ClosingDuringADragEndsTheGesture) {
    CFrame& frame = openOffscreen();
    frame.onPointerDown({62, sliderY(kParamNote)});
    frame.onPointerMoved({100, sliderY(kParamNote)});
    ASSERT_EQ(reportsOf(audioMasterEndEdit).size(), 0U);
    editor->close();
    const std::vector<HostReport> ended = reportsOf(audioMasterEndEdit);
    ASSERT_EQ(ended.size(), 1U);
    EXPECT_EQ(ended[0].index, kParamNote);
    EXPECT_EQ(reports.back().opcode, audioMasterEndEdit);
}

TEST_F(EditorTest, ChangesFromAnotherThreadWaitForIdleAndTheNewestWins) {
    openOffscreen();
    std::thread audio([this] {
        effect->setParameter(kParamHarm4, 0.2F);
        effect->setParameter(kParamHarm4, 0.6F);
        effect->setParameter(kParamVolume, 0.1F);
    });
    audio.join();
    EXPECT_EQ(editor->sliders[kParamHarm4]->getValue(), 0.0F);
    EXPECT_EQ(editor->valueLabels[kParamHarm4]->getText(), "0.000000 %");
    editor->idle();
    EXPECT_EQ(editor->sliders[kParamHarm4]->getValue(), 0.6F);
    EXPECT_EQ(editor->numberDisplays[kParamHarm4]->getValue(), 0.6F);
    EXPECT_EQ(editor->valueLabels[kParamHarm4]->getText(), "60.00000 %");
    EXPECT_EQ(editor->sliders[kParamVolume]->getValue(), 0.1F);
}

TEST_F(EditorTest, ANoteThatRetunesOnTheAudioThreadShowsAtTheNextIdle) {
    CFrame& frame = openOffscreen();
    Picture picture(360, 290);
    picture.paint(frame);
    std::thread audio([this] {
        VstMidiEvent note{};
        note.type = kVstMidiType;
        note.byteSize = sizeof note;
        note.midiData[0] = static_cast<char>(0x90);
        note.midiData[1] = 60;
        note.midiData[2] = 100;
        VstEvents list{};
        list.numEvents = 1;
        list.events[0] = reinterpret_cast<VstEvent*>(&note);
        effect->processEvents(&list);
        std::array<float, 64> left{};
        std::array<float, 64> right{};
        std::array<float*, 2> outputs{left.data(), right.data()};
        effect->processReplacing(nullptr, outputs.data(), 64);
    });
    audio.join();
    const float retuned = effect->getParameter(kParamNote);
    ASSERT_NE(retuned, editor->sliders[kParamNote]->getValue());
    for (const auto& view : frame.getViews()) {
        EXPECT_FALSE(view->isDirty()) << "nothing reaches the controls before idle";
    }

    editor->idle();
    EXPECT_EQ(editor->sliders[kParamNote]->getValue(), retuned);
    EXPECT_EQ(editor->numberDisplays[kParamNote]->getValue(), retuned);
    EXPECT_EQ(editor->valueLabels[kParamNote]->getText(), "261.6255 HZ");
    EXPECT_TRUE(editor->sliders[kParamNote]->isDirty());
}

TEST_F(EditorTest, ChangesFromAnotherThreadWhileClosedAreDropped) {
    openOffscreen();
    editor->close();
    std::thread audio([this] { effect->setParameter(kParamHarm5, 0.9F); });
    audio.join();
    effect->setParameter(kParamHarm5, 0.3F);
    openOffscreen();
    editor->idle();
    EXPECT_EQ(editor->sliders[kParamHarm5]->getValue(), 0.3F);
}

TEST_F(EditorTest, IdleWithNothingPendingTouchesNoControl) {
    CFrame& frame = openOffscreen();
    Picture picture(360, 290);
    picture.paint(frame);
    editor->idle();
    for (const auto& view : frame.getViews()) {
        EXPECT_FALSE(view->isDirty());
    }
}

TEST_F(EditorTest, BadIndicesChangeNothing) {
    openOffscreen();
    editor->parameterChanged(-1, 1.0F);
    editor->parameterChanged(kNumParams, 1.0F);
    std::thread other([this] { editor->parameterChanged(99, 1.0F); });
    other.join();
    editor->idle();
    EXPECT_EQ(editor->onOffButtons[kParamBypass]->getValue(), 0.0F);
}

TEST_F(EditorTest, OpeningAndClosingManyTimesLeavesTheSameWindow) {
    for (int round = 0; round < 40; ++round) {
        CFrame& frame = openOffscreen();
        frame.onPointerDown({62, sliderY(kParamHarm1)});
        editor->close();
    }
    openOffscreen();
    // Eleven rows of four views each, three menus, the scale's menu and line,
    // the typing field and the explanation line.
    EXPECT_EQ(editor->getFrame()->getViews().size(), 51U);
    EXPECT_EQ(reportsOf(audioMasterBeginEdit).size(), reportsOf(audioMasterEndEdit).size());
}

namespace {

// The scale's menu and line: the line shows what the instrument holds, the
// folder's files load from the menu, and so does the desktop's chooser (here
// a stand-in that answers a path); a refused file is named with its line.
class EditorScaleTest : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        std::string pattern =
            (std::filesystem::temp_directory_path() / "lumivox-scales.XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder = pattern;
        std::ofstream(folder + "/just.scl") << "Just major\n7\n9/8\n5/4\n4/3\n3/2\n5/3\n15/8\n2\n";
        std::ofstream(folder + "/just.kbm") << "0\n0\n127\n60\n69\n432\n0\n";
        std::ofstream(folder + "/zero.scl") << "Broken\n2\n3/2\n0/1\n";
        std::filesystem::create_directory(folder + "/bin");
        std::ofstream(folder + "/bin/zenity") << "#!/bin/sh\necho " << folder << "/just.scl\n";
        std::filesystem::permissions(folder + "/bin/zenity", std::filesystem::perms::owner_all);
        ::setenv("LUMIVOX_SCALES", folder.c_str(), 1);
        const char* path = std::getenv("PATH");
        savedPath = path != nullptr ? path : "";
    }
    void TearDown() override {
        ::unsetenv("LUMIVOX_SCALES");
        ::setenv("PATH", savedPath.c_str(), 1);
        std::filesystem::remove_all(folder);
        EditorTest::TearDown();
    }
    std::string line() const { return editor->scaleMenu.line->getText(); }

    std::string folder;
    std::string savedPath;
};

TEST_F(EditorScaleTest, TheLineShowsTheScaleAndTheMenuLoadsTheFoldersFiles) {
    openOffscreen();
    EXPECT_EQ(line(), "no scale: Tuning Scale plays Equal");
    ASSERT_EQ(editor->scaleMenu.menu->getNbEntries(), ScaleMenu::kFirstFile + 2);
    EXPECT_STREQ(editor->scaleMenu.menu->getEntry(ScaleMenu::kFirstFile), "just.scl");
    // Each load and clear tells the host that its session changed; the
    // refused file does not.
    const auto updates = [&] { return reportsOf(audioMasterUpdateDisplay).size(); };
    const size_t before = updates();
    editor->scaleMenu.menu->pick(ScaleMenu::kFirstFile);
    EXPECT_EQ(line(), "Just major");
    EXPECT_EQ(effect->instrument().scaleTexts()[1], "0\n0\n127\n60\n69\n432\n0\n") << "its mapping";
    EXPECT_EQ(updates(), before + 1);
    editor->scaleMenu.menu->pick(ScaleMenu::kFirstFile + 1);
    EXPECT_EQ(line(), "zero.scl: line 4 of the scale: '0/1' is a ratio of zero");
    EXPECT_EQ(effect->instrument().scaleDescription(), "Just major") << "nothing changed";
    EXPECT_EQ(updates(), before + 1);
    editor->scaleMenu.menu->pick(ScaleMenu::kNoScale);
    EXPECT_EQ(effect->instrument().scaleDescription(), "");
    EXPECT_EQ(updates(), before + 2);
    // A scale that a restored state brings shows at the next idle.
    effect->instrument().loadScale("From a state\n1\n2/1\n", "");
    editor->idle();
    EXPECT_EQ(line(), "From a state");
}

TEST_F(EditorScaleTest, TheDesktopsChooserAnswersInAnIdleAndTheFileLoads) {
    ::setenv("PATH", (folder + "/bin:" + savedPath).c_str(), 1);
    ASSERT_TRUE(FileChooser::available());
    openOffscreen();
    editor->scaleMenu.menu->pick(ScaleMenu::kOpenFile);
    EXPECT_EQ(editor->scaleMenu.menu->getCurrentIndex(), ScaleMenu::kTitle);
    for (int i = 0; i < 500 && effect->instrument().scaleDescription().empty(); ++i) {
        editor->idle();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(effect->instrument().scaleDescription(), "Just major");
    EXPECT_EQ(line(), "Just major");
}

}  // namespace
