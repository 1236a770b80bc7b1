/*
 * Tests CHookMessage, which, once Set with a form, a control and a mask, sends that control's
 * key-down, key-up or wheel messages to the form. The fixture builds a form holding an edit and a
 * drop-down combo, and logs which handler receives each key. Checking the edit's text shows
 * whether the key still reached the edit. hook_ exists from construction and is destroyed in
 * TearDown.
 */
#include "app/common/hook_message.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/vcl/standard_controls.h"
#include "platform/win/testing.h"

namespace {

// A panel whose combo box and edit hand their keys and wheel to the panel, so
// shortcuts work whichever control has the focus.
class HookMessageTest : public ::testing::Test {
protected:
    // Focus is put on the edit so synthesised keys go to it. ProcessMessages lets the focus change
    // settle before the assertion.
    void SetUp() override {
        form_ = new vcl::TForm;
        form_->SetBounds(0, 0, 240, 120);
        edit_ = vcl::New<vcl::TEdit>(form_, "EditName", {8, 8, 100, 21});
        combo_ = vcl::New<vcl::TComboBox>(form_, "ComboBoxBlend", {8, 40, 100, 21});
        combo_->SetStyle(vcl::csDropDownList);
        for (const wchar_t* s : {L"normal", L"multiply", L"screen"}) combo_->Items().Add(s);
        combo_->SetItemIndex(0);
        // Each handler logs its owner and the key code as a number, so 'A' logs "edit down 65".
        auto record = [this](const char* who) {
            return [this, who](vcl::TObject*, uint16_t& key, vcl::TShiftState) {
                log_.push_back(std::string(who) + " " + std::to_string(key));
            };
        };
        form_->OnKeyDown = record("form down");
        form_->OnKeyUp = record("form up");
        edit_->OnKeyDown = record("edit down");
        edit_->OnKeyUp = record("edit up");
        form_->OnMouseWheel = [this](vcl::TObject*, vcl::TShiftState, int delta, vcl::TPoint, bool& handled) {
            log_.push_back("form wheel " + std::to_string(delta));
            handled = true;
        };
        form_->Show();
        edit_->SetFocus();
        vcl::Application().ProcessMessages();
        ASSERT_TRUE(edit_->Focused());
    }
    // The hook is destroyed while the form and its controls still exist.
    void TearDown() override {
        hook_.reset();
        delete form_;
    }
    void Tap(int vk) {
        win::testing::KeyDown(vk);
        win::testing::KeyUp(vk);
    }

    vcl::TForm* form_ = nullptr;
    vcl::TEdit* edit_ = nullptr;
    vcl::TComboBox* combo_ = nullptr;
    std::unique_ptr<CHookMessage> hook_ = std::make_unique<CHookMessage>();
    std::vector<std::string> log_;
};

TEST_F(HookMessageTest, WithoutAHookTheEditKeepsItsKeys) {
    Tap('A');
    EXPECT_EQ(edit_->Text(), L"a");
    EXPECT_EQ(log_, (std::vector<std::string>{"edit down 65", "edit up 65"}));
}

// Mask 7 sends both key messages to the form and the edit stays empty. Hooking only key down also
// leaves the edit empty, while hooking only key up still lets it type "a".
TEST_F(HookMessageTest, MaskDecidesWhichMessagesGoToTheForm) {
    struct Case {
        int32_t mask;
        std::vector<std::string> log;
        std::wstring text;
    } const cases[] = {
        {7, {"form down 65", "form up 65"}, L""},
        {CHookMessage::kKeyDown, {"form down 65", "edit up 65"}, L""},
        {CHookMessage::kKeyUp, {"edit down 65", "form up 65"}, L"a"},
        {CHookMessage::kWheel, {"edit down 65", "edit up 65"}, L"a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mask);
        // Text and log are reset for each case, and Set is called again on the same hook.
        edit_->SetText(L"");
        log_.clear();
        hook_->Set(form_, edit_, c.mask);
        Tap('A');
        EXPECT_EQ(log_, c.log);
        EXPECT_EQ(edit_->Text(), c.text);
    }
}

// Unhooked, a -120 wheel step moves the list from index 0 to 1. Hooked, the index stays at 1 and
// only the form logs the step.
TEST_F(HookMessageTest, WheelOnAHookedListGoesToTheForm) {
    win::testing::Wheel(combo_->Handle(), -120);
    EXPECT_EQ(combo_->ItemIndex(), 1);  // unhooked, the list scrolls itself
    EXPECT_TRUE(log_.empty());
    CHookMessage comboHook;
    comboHook.Set(form_, combo_, 7);
    win::testing::Wheel(combo_->Handle(), -120);
    EXPECT_EQ(combo_->ItemIndex(), 1);
    EXPECT_EQ(log_, std::vector<std::string>{"form wheel -120"});
}

// After a double Set and a reset, keys reach the edit unchanged.
TEST_F(HookMessageTest, DestroyingTheHookGivesTheProcedureBack) {
    hook_->Set(form_, edit_, 7);
    hook_->Set(form_, edit_, 7);  // set twice, still one procedure to give back
    hook_.reset();
    Tap('B');
    EXPECT_EQ(edit_->Text(), L"b");
    EXPECT_EQ(log_, (std::vector<std::string>{"edit down 66", "edit up 66"}));
    CHookMessage neverSet;  // destroying a hook that was never set does nothing
}

}  // namespace
