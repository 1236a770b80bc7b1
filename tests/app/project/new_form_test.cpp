#include "app/project/new_form.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/common/panel_calls.h"
#include "app/shell/main_form.h"
#include "engine/base/config_file.h"
#include "engine/base/message.h"
#include "engine/base/text.h"
#include "platform/vcl/testing.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;

class NewFormTest : public ::testing::Test {
protected:
    void SetUp() override {
        home_ = kvtest::MakeTempDir();
        setenv("XDG_CONFIG_HOME", home_.c_str(), 1);
        neet::SetSLocale(1);
    }
    void TearDown() override {
        vcl::Application().DestroyComponents();
        MainForm = nullptr;
        FormNew = nullptr;
        setenv("XDG_CONFIG_HOME", kvtest::ConfigHome().c_str(), 1);
        PanelCalls() = TPanelCalls();
        neet::SetSLocale(0);
    }
    TFormNew* Start() {
        vcl::TApplication& app = vcl::Application();
        app.CreateForm(MainForm, [&app] { return new TMainForm(&app); });
        app.CreateForm(FormNew);
        return FormNew;
    }
    void Restart() {
        MainForm->Close();
        vcl::Application().DestroyComponents();
        MainForm = nullptr;
        FormNew = nullptr;
        Start();
    }
    int Saved(const char* key) {
        int v = -1;
        neet::ConfigGetNum(MainForm->MainConfig.Config, "NewWindow", key, v);
        return v;
    }
    std::string home_;
};

TEST_F(NewFormTest, StartsWithTheDefaultsAndTheTexts) {
    TFormNew* f = Start();
    EXPECT_EQ(f->EditWidth->Text(), L"2000");
    EXPECT_EQ(f->EditHeight->Text(), L"2000");
    EXPECT_EQ(f->ComboBoxDpi->Text(), L"600");
    EXPECT_EQ(f->ComboBoxLayer->Text(), L"32bpp (Color)");
    EXPECT_EQ(f->ComboBoxAlpha->Text(), L"Transparent");
    ASSERT_EQ(f->ComboBoxType->Items().Count(), 23);
    EXPECT_EQ(f->ComboBoxType->Items().Strings(1), L"Doujin Manga");
    EXPECT_EQ(f->ComboBoxType->Items().Strings(22), L"B8 ( 6.4 x 9.1 cm )");
    EXPECT_EQ(f->StatusBar->SimpleText(), L"2000 * 2000 pixel");
    // The self-published page is 29.8 cm high.
    EXPECT_EQ(std::wstring(kPaperSizes[1].height), L"29.8");
    f->FormShow(nullptr);
    EXPECT_EQ(f->ComboBoxProfileRGB->Items().Count(), 2);
    EXPECT_EQ(f->ComboBoxProfileRGB->Text(), L"[ Select RGB Profile ]");
    EXPECT_EQ(f->ComboBoxProfileCMYK->Items().Strings(1), L"* Do not Color Management");
}

TEST_F(NewFormTest, A4At600DpiAndTheSavedTruncatedSize) {
    TFormNew* f = Start();
    f->Show();
    f->ComboBoxType->SetItemIndex(9);
    f->ComboBoxTypeSelect(nullptr);
    EXPECT_EQ(f->ComboBoxX->ItemIndex(), 1);
    EXPECT_EQ(f->ComboBoxY->ItemIndex(), 1);
    EXPECT_EQ(f->StatusBar->SimpleText(), L"4961 * 7016 pixel");
    f->SaveConfig();
    EXPECT_EQ(Saved("Width"), 4960);
    EXPECT_EQ(Saved("Height"), 7015);
    EXPECT_EQ(Saved("UnitX"), 1);
    // A key in a size edit clears the paper.
    f->EditWidthKeyUp(nullptr);
    EXPECT_EQ(f->ComboBoxType->ItemIndex(), -1);

    // 600 → 300 dpi in cm: the texts stay, the pixels halve.
    const std::wstring w = f->EditWidth->Text();
    f->ComboBoxDpi->SetText(L"300");
    f->UpdateDpi();
    EXPECT_EQ(f->EditWidth->Text(), w);
    EXPECT_NEAR(f->WidthPixels(), 21.0 * 300 / 2.54, 1e-6);
    // Back to pixels: the same pixels, shown whole.
    f->ComboBoxX->SetItemIndex(0);
    f->ComboBoxXSelect(nullptr);
    EXPECT_EQ(f->EditWidth->Text(), L"2480");
    EXPECT_NEAR(f->WidthPixels(), 21.0 * 300 / 2.54, 1e-6);
    // In pixels a new resolution keeps the pixels.
    f->ComboBoxDpi->SetText(L"150");
    f->UpdateDpi();
    EXPECT_NEAR(f->WidthPixels(), 21.0 * 300 / 2.54, 1e-6);
}

TEST_F(NewFormTest, LettersInTheResolutionChangeNoSize) {
    TFormNew* f = Start();
    f->ComboBoxDpi->SetText(L"6o0");
    f->EditWidth->SetText(L"500");
    f->EditWidthKeyUp(nullptr);
    EXPECT_EQ(f->WidthPixels(), 2000);
    int dpi = 0;
    EXPECT_FALSE(f->Resolution(dpi));
    f->SaveConfig();
    // Not written while the text is no number.
    EXPECT_EQ(Saved("Dpi"), -1);
}

TEST_F(NewFormTest, StylesAreListedNewestFirstAndEqualOnesMove) {
    TFormNew* f = Start();
    struct Row {
        double w, h;
        int unit, dpi;
        std::wstring line;
    };
    const Row rows[] = {
        {2000, 3000, 0, 350, L"2000 pixel * 3000 pixel (350 dpi)"},
        {21.0, 29.7, 1, 600, L"21.00 cm * 29.70 cm (600 dpi)"},
        {2000.004, 3000, 0, 350, L"2000 pixel * 3000 pixel (350 dpi)"},
    };
    for (const Row& r : rows) {
        neet::TMangaStyle s{r.w, r.h, r.unit, r.unit, r.dpi};
        f->Styles.Add(&s);
    }
    f->UpdateStyle();
    ASSERT_EQ(f->ListBoxStyle->Items().Count(), 2);
    EXPECT_EQ(f->ListBoxStyle->Items().Strings(0), rows[0].line);
    EXPECT_EQ(f->ListBoxStyle->Items().Strings(1), rows[1].line);
    for (int i = 0; i < 32; ++i) {
        neet::TMangaStyle s{100.0 + i, 100, 0, 0, 72};
        f->Styles.Add(&s);
    }
    EXPECT_EQ(f->Styles.styles.size(), 32u);
    EXPECT_EQ(f->Styles.styles.back().width, 100.0);

    // A click takes the style's size; Delete with nothing chosen removes nothing.
    f->UpdateStyle();
    f->ListBoxStyle->SetItemIndex(31);
    f->ListBoxStyleClick(nullptr);
    EXPECT_EQ(f->ComboBoxDpi->Text(), L"72");
    EXPECT_EQ(f->WidthPixels(), 100.0);
    EXPECT_TRUE(f->ButtonDelete->Enabled());
    f->ButtonDeleteClick(nullptr);
    EXPECT_EQ(f->Styles.styles.size(), 31u);
    f->ButtonDeleteClick(nullptr);
    EXPECT_EQ(f->Styles.styles.size(), 31u);

    // Kept in style.xml between runs, with the settings.
    f->ComboBoxLayer->SetItemIndex(0);
    Restart();
    EXPECT_EQ(FormNew->Styles.styles.size(), 31u);
    EXPECT_EQ(FormNew->ComboBoxLayer->ItemIndex(), 0);
    EXPECT_EQ(FormNew->ComboBoxDpi->Text(), L"72");
}

TEST_F(NewFormTest, AnEmptyTemplateFolderKeepsOkDisabled) {
    TFormNew* f = Start();
    f->ShowPage(false);
    f->FormActivate(nullptr);
    EXPECT_FALSE(f->BitBtnOk->Enabled());
    EXPECT_EQ(f->StatusBar->SimpleText(), L"Create new from the .kvp file in the template folder");
    EXPECT_EQ(f->TemplateFilename(), L"");
    f->ShowPage(true);
    EXPECT_TRUE(f->BitBtnOk->Enabled());
}

}  // namespace
