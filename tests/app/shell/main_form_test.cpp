#include "app/shell/main_form.h"

#include <gtest/gtest.h>

#include "engine/base/system.h"

TEST(TMainForm, IsTitledAndCaptionsEngineMessageBoxes) {
    neet::NDialog::SetTitle(L"");
    TMainForm form;
    EXPECT_EQ(form.Caption(), L"kovrin+");
    EXPECT_EQ(neet::NDialog::gDialogTitle, L"kovrin+");
}
