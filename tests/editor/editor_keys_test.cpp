// The editor from the keyboard: a table of key presses and typed texts, each
// with the value the parameter takes and what the host hears (one gesture
// per change), bad texts included; the way Tab walks the rows; resets by
// Ctrl+click and double click; what waits in MIDI mode; the explanation line.
#include <algorithm>
#include <string>

#include "editor_fixture.h"
#include "param_modes.h"
#include "param_table.h"
#include "param_text.h"

namespace {

// Drives the editor's focus and key handling through onKey and pointer events on an offscreen
// frame, and judges the outcome by the effect's parameters, the controls' state and the host
// reports gathered in the shared reports list. The table test gives each KeyCase a fresh window
// with default values, lets press feed the keys and has heard spell out the reports that came
// back. The reports list grows until it is cleared, so a test that counts after some preparation
// clears it first.
struct KeyCase {
    const char* keys;  // tokens; 'text' types the characters between the quotes
    int32_t focus;     // the row whose control has the keyboard first
    int32_t index;     // the row expected to change, or to stay
    const char*
        typed;  // what the value should be, read as the text module reads it; null: unchanged
    const char* fieldShows;  // what the field shows at the end; null: it is closed
};

// Expected values come from the same text module, so the table compares the editor with that
// module and not with fractions worked out by hand. A text the module cannot read gives -1, which
// none of the values here can equal, so a mistake in the table fails instead of matching by
// chance.
float normalizedOf(int32_t index, const char* text) {
    return param_text::normalizedFromText(paramRow(index), text).value_or(-1.0F);
}

}  // namespace

class EditorKeys : public EditorTest {
protected:
    // Looks for a slider, then an on/off button, then a menu. A parameter has at most one of them,
    // so the order decides nothing. The result is null when it has none, and the index must be
    // valid because it goes straight into the arrays.
    CControl* controlOf(int32_t index) const {
        const auto at = static_cast<size_t>(index);
        if (editor->sliders[at] != nullptr) {
            return editor->sliders[at];
        }
        if (editor->onOffButtons[at] != nullptr) {
            return editor->onOffButtons[at];
        }
        return editor->optionMenus[at];
    }

    // Reads the string once from left to right: blanks separate tokens, a quote opens a text to
    // type, and any other token names a key, with S- in front for shift. "Enter '-6 dB' Enter"
    // becomes seven calls of onKey: Enter, five characters, Enter. A quoted text needs its closing
    // quote, since reading goes on just after it.
    void press(CFrame& frame, const std::string& keys) {
        size_t at = 0;
        while (at < keys.size()) {
            if (keys[at] == ' ') {
                ++at;
                continue;
            }
            if (keys[at] == '\'') {
                const size_t end = keys.find('\'', at + 1);
                for (char c : keys.substr(at + 1, end - at - 1)) {
                    // A typed blank arrives as the Space key with its character code, while the
                    // token Space sends code 0. Texts such as '5 ms' therefore check that the open
                    // field takes the key as text.
                    frame.onKey(c == ' ' ? GuiKey::Space : GuiKey::Character,
                                static_cast<uint32_t>(c), 0);
                }
                at = end + 1;
                continue;
            }
            // The last token has no blank after it; find then gives npos, which min brings down to
            // the string's length.
            const size_t end = std::min(keys.find(' ', at), keys.size());
            const std::string token = keys.substr(at, end - at);
            at = end;
            // With position 0, rfind tests the prefix alone: S-Left gives shift and the name Left.
            const bool shift = token.rfind("S-", 0) == 0;
            const std::string name = shift ? token.substr(2) : token;
            static const std::vector<std::pair<std::string, GuiKey>> kKeys{
                {"Tab", GuiKey::Tab},     {"Left", GuiKey::Left},     {"Right", GuiKey::Right},
                {"Up", GuiKey::Up},       {"Down", GuiKey::Down},     {"Home", GuiKey::Home},
                {"End", GuiKey::End},     {"Enter", GuiKey::Enter},   {"Escape", GuiKey::Escape},
                {"Space", GuiKey::Space}, {"Back", GuiKey::Backspace}};
            bool known = false;
            for (const auto& [keyName, key] : kKeys) {
                if (keyName == name) {
                    frame.onKey(key, 0, shift ? kShiftModifier : 0);
                    known = true;
                }
            }
            // A misspelt token fails here by name instead of being skipped. The ASSERT leaves
            // press but not the test that called it, which runs on.
            ASSERT_TRUE(known) << token;
        }
    }

    // The host's reports of one parameter, in order: B begin, A automate, E end.
    std::string heard(int32_t index, float* last) const {
        std::string kinds;
        for (const HostReport& r : reports) {
            if (r.index != index) {
                continue;
            }
            if (r.opcode == audioMasterBeginEdit) {
                kinds += 'B';
            } else if (r.opcode == audioMasterEndEdit) {
                kinds += 'E';
            } else if (r.opcode == audioMasterAutomate) {
                // Each automate overwrites last, so the caller ends up with the newest value;
                // without one, last keeps what the caller put in.
                kinds += 'A';
                *last = r.value;
            }
        }
        return kinds;
    }
};

TEST_F(EditorKeys, KeysAndTypedTextsSetTheirValuesInOneGestureAndBadTextsNothing) {
    // The chord menu starts at DUR, entry 0, so Space Down Down Enter ends on entry 2, TON, and
    // moving through the open list must report nothing before Enter. In the 'x' case the refused
    // text stays in the field, so Back has to delete it before 300 is typed, and the refusal adds
    // no gesture of its own.
    const std::vector<KeyCase> cases{
        {"End", kParamNote, kParamNote, "1048 Hz", nullptr},
        {"Home", kParamNote, kParamNote, "130.5", nullptr},
        {"Enter '261.63' Enter", kParamNote, kParamNote, "261.63", nullptr},
        {"'261.63' Enter", kParamNote, kParamNote, "261.63", nullptr},
        {"Enter '-6 dB' Enter", kParamVolume, kParamVolume, "-6 dB", nullptr},
        {"Enter '5 ms' Enter", kParamSmooth, kParamSmooth, "5 ms", nullptr},
        {"'DUR7' Enter", kParamChords, kParamChords, "DUR7", nullptr},
        {"'dur12' Enter", kParamChords, kParamChords, "DUR12", nullptr},
        {"Down", kParamChords, kParamChords, "MOL", nullptr},
        {"End", kParamSelect, kParamSelect, "Fifth", nullptr},
        {"Space Down Down Enter", kParamChords, kParamChords, "TON", nullptr},
        {"Space", kParamBypass, kParamBypass, "On", nullptr},
        {"Enter", kParamPeaking, kParamPeaking, "On", nullptr},
        {"Enter '5000' Enter", kParamNote, kParamNote, "1048", nullptr},  // held in the range
        {"Enter 'abc' Enter", kParamNote, kParamNote, nullptr, Editor::kUnreadable},
        {"Enter '12 parsecs' Enter", kParamNote, kParamNote, nullptr, Editor::kUnreadable},
        {"'DUR8' Enter", kParamChords, kParamChords, nullptr, Editor::kUnreadable},
        {"Enter 'x' Enter Back '300' Enter", kParamNote, kParamNote, "300", nullptr},
        {"Enter '300' Escape", kParamNote, kParamNote, nullptr, nullptr},
        {"Enter 'abc' Enter Escape", kParamNote, kParamNote, nullptr, nullptr},
        {"Space Escape", kParamChords, kParamChords, nullptr, nullptr},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(testing::Message() << paramRow(c.focus).name << ": " << c.keys);
        // Closing drops a field that the case before left open with its error, and the defaults
        // keep one case's value out of the next.
        editor->close();
        for (int32_t i = 0; i < kNumParams; ++i) {
            effect->setParameter(i, normalizeValue(i, paramRow(i).defaultValue));
        }
        CFrame& frame = openOffscreen();
        frame.setFocus(controlOf(c.focus));
        ASSERT_EQ(frame.getFocus(), controlOf(c.focus));
        const float before = effect->getParameter(c.index);
        // Cleared after the resets and the focus, so that heard sees what the keys caused and
        // nothing earlier.
        reports.clear();
        press(frame, c.keys);
        float last = -1.0F;
        const std::string kinds = heard(c.index, &last);
        if (c.typed != nullptr) {
            const float expected = normalizedOf(c.index, c.typed);
            EXPECT_EQ(effect->getParameter(c.index), expected);
            // One letter of each kind shows that typing, opening a list or a refused try sent
            // nothing by itself; a value sent twice would read BAAE.
            EXPECT_EQ(kinds, "BAE");
            EXPECT_EQ(last, expected);
        } else {
            EXPECT_EQ(effect->getParameter(c.index), before);
            EXPECT_EQ(kinds, "");
        }
        if (c.fieldShows != nullptr) {
            ASSERT_TRUE(editor->textField->isEditing());
            EXPECT_EQ(editor->textField->getError(), c.fieldShows);
        } else {
            EXPECT_FALSE(editor->textField->isEditing());
        }
    }
}

// Harm1 starts at 0: two steps of 0.01 and one of 0.001 make 0.021, and one of each back leaves
// 0.01. The steps add up in floats, hence the comparison with a tolerance. Five key presses give
// five begins and five ends, so a gesture does not stretch over several keys.
TEST_F(EditorKeys, ArrowsStepAHundredthAndAThousandthWithShift) {
    CFrame& frame = openOffscreen();
    frame.setFocus(editor->sliders[kParamHarm1]);
    press(frame, "Right Right S-Right");
    EXPECT_FLOAT_EQ(effect->getParameter(kParamHarm1), 0.021F);
    press(frame, "S-Left Left");
    EXPECT_FLOAT_EQ(effect->getParameter(kParamHarm1), 0.01F);
    EXPECT_EQ(reportsOf(audioMasterBeginEdit).size(), 5U);
    EXPECT_EQ(reportsOf(audioMasterEndEdit).size(), 5U);
}

TEST_F(EditorKeys, TabWalksTheRowsInReadingOrderAndShiftTabBack) {
    CFrame& frame = openOffscreen();
    const std::vector<int32_t> order{kParamBypass,  kParamNote,  kParamHarm1,  kParamHarm2,
                                     kParamHarm3,   kParamHarm4, kParamHarm5,  kParamVolume,
                                     kParamPeaking, kParamMidi,  kParamChords, kParamTuning,
                                     kParamSelect,  kParamSmooth};
    // The Scala menu above the rows comes first.
    frame.onKey(GuiKey::Tab);
    EXPECT_EQ(frame.getFocus(), editor->scaleMenu.menu);
    for (const int32_t index : order) {
        frame.onKey(GuiKey::Tab);
        EXPECT_EQ(frame.getFocus(), controlOf(index)) << paramRow(index).name;
    }
    frame.onKey(GuiKey::Tab);
    EXPECT_EQ(frame.getFocus(), editor->scaleMenu.menu) << "wraps round";
    // Going back has two forms, a BackTab key of its own and Tab with the shift modifier. The
    // first is tried at the top, where it has to wrap to the last row.
    frame.onKey(GuiKey::BackTab);
    EXPECT_EQ(frame.getFocus(), controlOf(kParamSmooth));
    frame.onKey(GuiKey::Tab, 0, kShiftModifier);
    EXPECT_EQ(frame.getFocus(), controlOf(kParamSelect));
    EXPECT_TRUE(reports.empty()) << "moving the keyboard changes nothing";
}

TEST_F(EditorKeys, ClicksFocusAndCtrlClickOrADoubleClickResetASlider) {
    CFrame& frame = openOffscreen();
    // The middle of the Note row: rows start at 40 and are 16 high, so row 1 gives 40 + 16 + 8 =
    // 64.
    const int32_t y = 40 + 16 * kParamNote + 8;
    frame.onPointerDown({100, y});
    frame.onPointerUp({100, y});
    EXPECT_EQ(frame.getFocus(), editor->sliders[kParamNote]);
    // The default lies (440 - 130.5) / (1048 - 130.5), about 0.337, along the range. The click at
    // x = 100 falls left of the handle's place there, so it must have moved the value.
    const float dflt = normalizeValue(kParamNote, 440.0F);
    EXPECT_NE(effect->getParameter(kParamNote), dflt);
    reports.clear();
    // Everything is checked before any release: the reset is complete at the press, with its begin
    // and end already sent.
    frame.onPointerDown({100, y}, kControlModifier);
    EXPECT_EQ(effect->getParameter(kParamNote), dflt);
    EXPECT_EQ(reportsOf(audioMasterBeginEdit).size(), 1U);
    EXPECT_EQ(reportsOf(audioMasterEndEdit).size(), 1U);

    frame.onPointerDown({150, y});  // the first press of a pair drags
    frame.onPointerUp({150, y});
    EXPECT_NE(effect->getParameter(kParamNote), dflt);
    // The third argument marks the second press of a double click. It must reset the slider rather
    // than set it from the pointer, which is still where the drag left it.
    frame.onPointerDown({150, y}, 0, true);
    frame.onPointerUp({150, y});
    EXPECT_EQ(effect->getParameter(kParamNote), dflt);

    // A double click on the value's text opens the field there.
    const CRect value = editor->valueLabels[kParamNote]->getViewSize();
    frame.onPointerDown({value.left + 5, value.top + 5}, 0, true);
    ASSERT_TRUE(editor->textField->isEditing());
    EXPECT_EQ(frame.getFocus(), editor->textField);
    // A click elsewhere cancels it.
    frame.onPointerDown({300, 5});
    EXPECT_FALSE(editor->textField->isEditing());
}

TEST_F(EditorKeys, MidiModeDimsWhatWaitsAndItStillTakesValues) {
    CFrame& frame = openOffscreen();
    EXPECT_FALSE(editor->sliders[kParamNote]->isDimmed());
    // Set from the test's own thread, the change reaches the controls at once, so no idle is
    // needed before the checks.
    effect->setParameter(kParamMidi, 1.0F);
    for (int32_t i = 0; i < kNumParams; ++i) {
        CView* control = controlOf(i);
        if (control != nullptr) {
            EXPECT_EQ(control->isDimmed(), !paramActsInMode(i, 1.0F)) << paramRow(i).name;
        }
    }
    // Two controls are named outright, because the loop alone would also pass if paramActsInMode
    // held for every parameter and nothing were dimmed.
    EXPECT_TRUE(editor->sliders[kParamNote]->isDimmed());
    EXPECT_TRUE(editor->optionMenus[kParamChords]->isDimmed());
    frame.setFocus(editor->optionMenus[kParamChords]);
    press(frame, "'TON' Enter");
    // Dimming changes the look and locks nothing. A menu parameter holds the entry's position
    // itself, so TON is 2.0 and not a fraction of the range.
    EXPECT_EQ(effect->getParameter(kParamChords), 2.0F);
    effect->setParameter(kParamMidi, 0.0F);
    EXPECT_FALSE(editor->optionMenus[kParamChords]->isDimmed());
}

TEST_F(EditorKeys, TheLineBelowTheRowsExplainsThePointersControlOrElseTheKeyboards) {
    CFrame& frame = openOffscreen();
    EXPECT_EQ(editor->helpLabel->getText(), "");
    frame.onPointerMoved({62, 222});
    EXPECT_NE(editor->helpLabel->getText().find("DUR, major"), std::string::npos)
        << editor->helpLabel->getText();
    // The pointer still rests on the chord menu, so the new value alone must rewrite the line.
    effect->setParameter(kParamChords, 4.0F);
    EXPECT_NE(editor->helpLabel->getText().find("DUR12"), std::string::npos);
    frame.onPointerMoved({250, 222});
    EXPECT_NE(editor->helpLabel->getText().find("Vyber"), std::string::npos);
    // The focus moves while the pointer is still over the voice menu; the slider's text is due
    // once the pointer reaches an empty spot.
    frame.setFocus(editor->sliders[kParamSmooth]);
    frame.onPointerMoved({300, 5});  // nothing under the pointer
    EXPECT_NE(editor->helpLabel->getText().find("Smooth"), std::string::npos);
    // The line lies below the Smooth row, inside the window: no row moved for it.
    EXPECT_GE(editor->helpLabel->getViewSize().top, 268);
    EXPECT_LE(editor->helpLabel->getViewSize().bottom, 290);
}
