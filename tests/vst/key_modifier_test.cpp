// Key requests reach the editor with a defined modifier whatever float the
// host passes.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "aeff_editor.h"
#include "vst_template.h"

namespace {

class KeyEditor : public AEffEditor {
public:
    using AEffEditor::AEffEditor;
    // Copies each key, as the reference need not outlive the call, and returns true so that the
    // dispatcher answers 1.
    bool onKeyDown(VstKeyCode& key) override {
        keys.push_back(key);
        return true;
    }
    std::vector<VstKeyCode> keys;
};

intptr_t VST_CALL host(AEffect*, int32_t opcode, int32_t, intptr_t, void*, float) {
    return opcode == audioMasterVersion ? kVstVersion : 0;
}

AEffEditor* makeKeyEditor(LumivoxVst2* effect) { return new KeyEditor(effect); }

TEST(KeyModifier, AModifierNoByteHoldsArrivesAsNone) {
    LumivoxVst2 effect(&host, &makeKeyEditor);
    // The cast holds because the effect's editor comes from makeKeyEditor.
    auto* editor = static_cast<KeyEditor*>(effect.getEditor());
    AEffect* record = effect.getAeffect();
    struct Case {
        float opt;
        unsigned char modifier;
    };
    // 3 and 255 fit a byte and pass unchanged. 300 must give 0, not the 44 that wrapping to eight
    // bits would leave; a plain cast of such floats, or of NAN, is undefined in C++.
    const std::vector<Case> cases{{3.0F, 3},  {255.0F, 255}, {300.0F, 0},
                                  {-1.0F, 0}, {1e9F, 0},     {NAN, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(record->dispatcher(record, effEditKeyDown, 'a', 1, nullptr, c.opt), 1);
    }
    // Stops here on a lost key, since the loop indexes both lists together.
    ASSERT_EQ(editor->keys.size(), cases.size());
    for (size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(editor->keys[i].modifier, cases[i].modifier) << "opt " << cases[i].opt;
        EXPECT_EQ(editor->keys[i].character, 'a');
    }
}

}  // namespace
