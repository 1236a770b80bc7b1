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
#include "engine/document/color_management.h"
#include "engine/document/engine.h"
#include "engine/formats/native/kvp_file.h"
#include "engine/input/manager.h"
#include "platform/vcl/testing.h"
#include "platform/win/common_dialogs.h"
#include "tests/support/icc_profiles.h"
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
        win::SetColorDialogHook(nullptr);
        neet::AM()->Profiles()->ClearProfile();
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
    // A file of bytes in the test's folder; its path.
    std::wstring Write(const std::string& name, const std::vector<std::uint8_t>& bytes) {
        const fs::path path = fs::path(home_) / name;
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        return neet::utf8_to_unicode(path.string());
    }
    std::string home_;
};

// The red channel of a preview pixel and whether the grid's blue is in it.
bool Tinted(std::uint32_t argb) { return (argb & 0xFF) > ((argb >> 16) & 0xFF); }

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

// A typed size no int holds is saved at the int's end, not as whatever the
// conversion happens to give.
TEST_F(NewFormTest, AHugeTypedSizeIsSavedAtTheIntsEnd) {
    TFormNew* f = Start();
    f->EditWidth->SetText(L"1e12");
    f->EditWidthKeyUp(nullptr);
    EXPECT_EQ(f->StatusBar->SimpleText(), L"1000000000000 * 2000 pixel");
    f->SaveConfig();
    EXPECT_EQ(Saved("Width"), 2147483647);
    EXPECT_EQ(Saved("Height"), 2000);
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
    f->PageControl->ChoosePage(1);
    f->FormActivate(nullptr);
    EXPECT_FALSE(f->BitBtnOk->Enabled());
    EXPECT_EQ(f->StatusBar->SimpleText(), L"Create new from the .kvp file in the template folder");
    EXPECT_EQ(f->TemplateFilename(), L"");
    f->PageControl->ChoosePage(0);
    EXPECT_TRUE(f->BitBtnOk->Enabled());
}

// The two pages on a page control: the size page first; the template page
// turns OK off until a template is chosen and disables the profile groups.
TEST_F(NewFormTest, ThePagesAndWhatTheyEnable) {
    TFormNew* f = Start();
    f->Show();
    ASSERT_EQ(f->PageControl->PageCount(), 2);
    EXPECT_EQ(f->PageControl->ActivePage(), f->TabSheetSize);
    EXPECT_EQ(f->TabSheetSize->Caption(), L"サイズ指定");
    EXPECT_EQ(f->TabSheetTemplate->Caption(), L"テンプレートから");
    EXPECT_FALSE(f->PaintBoxPreview->Visible());
    EXPECT_FALSE(f->PaintBoxPreview2->Visible());
    EXPECT_EQ(f->ComboBoxType->DropDownCount(), 25);
    EXPECT_FALSE(f->ComboBoxDpi->AutoComplete());
    EXPECT_EQ(f->ComboBoxDpi->Style(), vcl::csDropDown);
    f->FormActivate(nullptr);
    EXPECT_EQ(f->EditWidth->SelText(), L"2000") << "typing replaces the width";

    struct Row {
        int page;
        bool ok, profiles;
        std::wstring status;
    };
    const Row rows[] = {
        {1, false, false, L"Create new from the .kvp file in the template folder"},
        {0, true, true, L"2000 * 2000 pixel"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.page);
        f->PageControl->ChoosePage(r.page);
        EXPECT_EQ(f->SizePageShown(), r.page == 0);
        EXPECT_EQ(f->BitBtnOk->Enabled(), r.ok);
        EXPECT_EQ(f->StatusBar->SimpleText(), r.status);
        for (vcl::TControl* c : std::initializer_list<vcl::TControl*>{
                 f->GroupBoxRGB, f->ComboBoxProfileRGB, f->LabelProfileRGB, f->GroupBoxCMYK, f->ComboBoxProfileCMYK})
            EXPECT_EQ(c->Enabled(), r.profiles);
    }
}

// The page preview: grey around the page, the page's background, and a blue
// line every centimetre; no grid while the resolution is no number.
TEST_F(NewFormTest, ThePreviewShowsThePageWithItsCentimetreGrid) {
    TFormNew* f = Start();
    f->Show();
    f->ComboBoxType->SetItemIndex(9);  // A4 at 600 dpi: 4960.6 × 7015.7 pixels
    f->ComboBoxTypeSelect(nullptr);
    const neet::CImageViewWin32& p = f->Preview();
    ASSERT_EQ(p.Width(), 150);
    ASSERT_EQ(p.Height(), 150);
    // The page fits 106 × 150 and sits at x 22; a centimetre is 5.05 pixels.
    struct Row {
        int x, y;
        bool page, line;
    };
    const Row rows[] = {
        {10, 77, false, false}, {21, 77, false, false}, {22, 77, true, true},   {27, 77, true, true},
        {24, 77, true, false},  {122, 77, true, true},  {127, 77, true, false}, {128, 77, false, false},
        {24, 0, true, true},    {24, 5, true, true},    {24, 3, true, false},   {24, 75, true, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::to_string(r.x) + "," + std::to_string(r.y));
        const std::uint32_t v = p.PixelGet(r.x, r.y).value;
        EXPECT_EQ(v == 0xFF707070u, !r.page);
        EXPECT_EQ(Tinted(v), r.line);
    }
    // Also on the page, at the paint box's place.
    const vcl::testing::TSurface s = vcl::testing::Surface(f->TabSheetSize->Handle());
    EXPECT_EQ(s.Pixel(f->PaintBoxPreview->Left() + 10, f->PaintBoxPreview->Top() + 75), 0xFF707070u);
    EXPECT_TRUE(Tinted(s.Pixel(f->PaintBoxPreview->Left() + 22, f->PaintBoxPreview->Top() + 75)));

    f->ComboBoxDpi->SetText(L"6o0");
    f->UpdateView();
    for (int x = 22; x < 128; ++x) EXPECT_FALSE(Tinted(p.PixelGet(x, 77).value)) << x;
}

// A page of a hundred million pixels at 1 dpi has lines closer than a
// pixel: each pixel column gets one, at once, instead of 254 million.
TEST_F(NewFormTest, AGridFinerThanAPixelIsDrawnOncePerColumn) {
    TFormNew* f = Start();
    f->Show();
    f->ComboBoxAlpha->SetItemIndex(1);  // white
    f->ComboBoxDpi->SetText(L"1");
    f->EditWidth->SetText(L"100000000");
    f->EditWidthKeyUp(nullptr);
    f->EditHeight->SetText(L"100000000");
    f->EditHeightKeyUp(nullptr);
    const neet::CImageViewWin32& p = f->Preview();
    for (int x = 0; x < 150; ++x) EXPECT_TRUE(Tinted(p.PixelGet(x, 75).value)) << x;
    EXPECT_EQ(p.PixelGet(3, 3).value, p.PixelGet(3, 100).value) << "one line a pixel, not many over each other";
}

// The swatch: a checker for a transparent background, the colour else; a
// click chooses an opaque colour and the colour background.
TEST_F(NewFormTest, TheSwatchAndTheColourChooser) {
    TFormNew* f = Start();
    f->Show();
    f->UpdateView();
    const neet::CImageViewWin32& sw = f->Swatch();
    ASSERT_EQ(sw.Width(), f->PaintBoxColor->Width());
    EXPECT_EQ(sw.PixelGet(2, 2).value, 0xFFFFFFFFu);
    EXPECT_EQ(sw.PixelGet(6, 2).value, 0xFFE0E0E0u);
    EXPECT_NE(sw.PixelGet(0, 5).value, 0xFFFFFFFFu) << "the frame";

    struct Row {
        bool ok;
        std::uint32_t answer;  // 0x00BBGGRR
        std::uint32_t colour;
        int alpha;
    };
    const Row rows[] = {{false, 0x000000FFu, 0xFFFFFFFFu, 0}, {true, 0x80663311u, 0xFF113366u, 1}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.ok);
        std::uint32_t offered = 0;
        win::SetColorDialogHook([&](win::CHOOSECOLORW& cc) {
            offered = cc.rgbResult;
            EXPECT_EQ(cc.Flags & (win::CC_FULLOPEN | win::CC_ANYCOLOR | win::CC_RGBINIT),
                      win::CC_FULLOPEN | win::CC_ANYCOLOR | win::CC_RGBINIT);
            cc.rgbResult = r.answer;
            return r.ok;
        });
        vcl::testing::MouseDown(f->PaintBoxColor, vcl::mbLeft, 5, 5);
        vcl::testing::MouseUp(f->PaintBoxColor, vcl::mbLeft, 5, 5);
        EXPECT_EQ(offered & 0xFFFFFFu, 0xFFFFFFu);
        EXPECT_EQ(f->BgColor, r.colour);
        EXPECT_EQ(f->ComboBoxAlpha->ItemIndex(), r.alpha);
        EXPECT_EQ(sw.PixelGet(5, 5).value, r.ok ? r.colour : 0xFFFFFFFFu);
    }
}

// The template page lists the folder's .kvp files at each activation; a
// chosen one shows its size and its thumbnail, a double click answers OK,
// and one gone since the listing is ignored.
TEST_F(NewFormTest, TheTemplatePageShowsTheChosenTemplate) {
    TFormNew* f = Start();
    const std::wstring folder = MainForm->TemplateFolder;
    {
        std::unique_ptr<neet::CMangaEngine> doc(neet::AM()->CreateCore(300, 150, neet::LayerType32Bpp, 300));
        ASSERT_TRUE(neet::SaveKVP(doc.get(), folder + L"b.kvp", nullptr));
        ASSERT_TRUE(neet::SaveKVP(doc.get(), folder + L"gone.kvp", nullptr));
    }
    std::ofstream(neet::unicode_to_utf8(folder + L"a.txt")) << "not a template";
    f->Show();
    f->PageControl->ChoosePage(1);
    f->FormActivate(nullptr);
    ASSERT_EQ(f->ListBoxTemplate->Items().Count(), 2);
    EXPECT_EQ(f->ListBoxTemplate->Items().Strings(0), L"b.kvp");
    EXPECT_FALSE(f->BitBtnOk->Enabled());

    fs::remove(neet::unicode_to_utf8(folder + L"gone.kvp"));
    f->ListBoxTemplate->Choose(1);
    EXPECT_FALSE(f->BitBtnOk->Enabled()) << "a file gone: nothing happens";
    EXPECT_EQ(f->TemplateFilename(), L"");

    f->ListBoxTemplate->Choose(0);
    EXPECT_TRUE(f->BitBtnOk->Enabled());
    EXPECT_EQ(f->StatusBar->SimpleText(), L"300 * 150 pixel");
    EXPECT_EQ(f->TemplateFilename(), folder + L"b.kvp");
    // The thumbnail fits the preview (150 × 75) in its middle.
    const neet::CImageViewWin32& p = f->Preview();
    EXPECT_EQ(p.PixelGet(75, 30).value, 0xFF707070u);
    EXPECT_NE(p.PixelGet(75, 75).value, 0xFF707070u);
    const vcl::testing::TSurface s = vcl::testing::Surface(f->TabSheetTemplate->Handle());
    EXPECT_NE(s.Pixel(f->PaintBoxPreview2->Left() + 75, f->PaintBoxPreview2->Top() + 75), 0xFF707070u);

    f->ListBoxTemplateDblClick(nullptr);
    EXPECT_EQ(f->ModalResult(), vcl::mrOk);
    f->SetModalResult(vcl::mrNone);
    // A new activation lists anew and chooses nothing.
    f->FormActivate(nullptr);
    EXPECT_EQ(f->ListBoxTemplate->ItemIndex(), -1);
    EXPECT_FALSE(f->BitBtnOk->Enabled());
}

// The profile lists: the two fixed entries, then the profiles the colour
// management found; a remembered path of the wrong colour space is dropped.
TEST_F(NewFormTest, ProfilesFollowTheFixedEntriesAndAreCheckedByColourSpace) {
    const std::wstring rgb = Write("rgb.icc", kvtest::LinearRGBProfile());
    const std::wstring cmyk = Write("cmyk.icc", kvtest::CMYKProfile());
    neet::AM()->Profiles()->AddProfile(rgb);
    neet::AM()->Profiles()->AddProfile(cmyk);
    TFormNew* f = Start();
    f->RGBProfile = cmyk;  // remembered, but not an RGB profile
    f->CMYKProfile = cmyk;
    f->FormShow(nullptr);
    ASSERT_EQ(f->ComboBoxProfileRGB->Items().Count(), 3);
    EXPECT_EQ(f->ComboBoxProfileRGB->Items().Strings(2), L"Linear RGB");
    EXPECT_EQ(f->ComboBoxProfileRGB->ItemIndex(), 0);
    EXPECT_EQ(f->ComboBoxProfileCMYK->Items().Strings(2), L"Crude CMYK");
    EXPECT_EQ(f->RGBProfile, L"");
    EXPECT_EQ(f->LabelProfileRGB->Caption(), L"-----");
    EXPECT_EQ(f->CMYKProfile, cmyk);
    EXPECT_EQ(f->LabelProfileCMYK->Caption(), L"Crude CMYK");

    struct Row {
        int index;
        std::wstring path, label;
    };
    const Row rows[] = {{2, rgb, L"Linear RGB"}, {0, rgb, L"Linear RGB"}, {1, L"", L"-----"}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.index);
        f->ComboBoxProfileRGB->SetItemIndex(r.index);
        f->ComboBoxProfileRGBSelect(nullptr);
        EXPECT_EQ(f->RGBProfile, r.path);
        EXPECT_EQ(f->LabelProfileRGB->Caption(), r.label);
    }
    // Built once: a second showing keeps the lists.
    neet::AM()->Profiles()->ClearProfile();
    f->FormShow(nullptr);
    EXPECT_EQ(f->ComboBoxProfileRGB->Items().Count(), 3);
    f->SaveConfig();
    std::wstring saved = L"x";
    neet::ConfigGetStrW(MainForm->MainConfig.Config, "NewWindow", "RGBProfile", saved);
    EXPECT_EQ(saved, L"");
}

}  // namespace
