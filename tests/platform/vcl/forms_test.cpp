#include "platform/vcl/forms.h"

#include <gtest/gtest.h>

TEST(TForm, KeepsCaptionAndBounds) {
    vcl::TForm form;
    form.SetCaption(L"kovrin+ テスト");
    form.SetBounds(10, 20, 300, 200);
    EXPECT_EQ(form.Caption(), L"kovrin+ テスト");
    EXPECT_EQ(form.Width(), 300);
    EXPECT_EQ(form.Height(), 200);
}

TEST(TForm, ShowHideAndCloseCallsOnClose) {
    vcl::TForm form;
    int closed = 0;
    form.OnClose = [&](vcl::TForm* sender) {
        EXPECT_EQ(sender, &form);
        ++closed;
    };
    form.Show();
    EXPECT_TRUE(form.Visible());
    form.Close();
    EXPECT_FALSE(form.Visible());
    EXPECT_EQ(closed, 1);
}
