#include "app/common/unit_size_manager.h"

#include <gtest/gtest.h>

#include "platform/vcl/forms.h"
#include "platform/win/keyboard.h"
#include "platform/win/testing.h"

namespace neet {
namespace {

// The size fields of a dialog: width and height edits, each with its units.
class UnitSizeManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        form_ = new vcl::TForm;
        widthEdit_ = vcl::New<vcl::TEdit>(form_, "EditWidth", {8, 8, 80, 21});
        heightEdit_ = vcl::New<vcl::TEdit>(form_, "EditHeight", {8, 36, 80, 21});
        widthUnit_ = vcl::New<vcl::TComboBox>(form_, "ComboBoxWidth", {96, 8, 80, 21});
        heightUnit_ = vcl::New<vcl::TComboBox>(form_, "ComboBoxHeight", {96, 36, 80, 21});
        for (vcl::TComboBox* box : {widthUnit_, heightUnit_}) {
            box->SetStyle(vcl::csDropDownList);
            for (const wchar_t* unit : {L"pixel", L"cm", L"inch", L"%"}) box->Items().Add(unit);
        }
        m_.Init(widthEdit_, widthUnit_, heightEdit_, heightUnit_);
        // As the dialogs do: every key released in an edit updates the size.
        widthEdit_->OnKeyUp = [this](vcl::TObject*, uint16_t&, vcl::TShiftState) { m_.OnWidthKeyUp(dpi_); };
        form_->Show();
        widthEdit_->SetFocus();
        vcl::Application().ProcessMessages();
    }
    void TearDown() override { delete form_; }

    // What the dialog does when the user picks a unit.
    void PickWidthUnit(int unit, int dpi) {
        widthUnit_->SetItemIndex(unit);
        m_.OnSelectUnitX(dpi);
    }
    // Types the text into the cleared width edit, key by key.
    void TypeWidth(const std::wstring& text, int dpi) {
        ASSERT_TRUE(widthEdit_->Focused());
        dpi_ = dpi;
        widthEdit_->SetText(L"");
        for (wchar_t c : text) {
            int vk = c >= L'a' && c <= L'z' ? c - L'a' + 'A' : c;
            if (c == L'.') vk = win::VK_OEM_PERIOD;
            if (c == L'-') vk = win::VK_OEM_MINUS;
            ASSERT_TRUE(win::testing::KeyDown(vk));
            ASSERT_TRUE(win::testing::KeyUp(vk));
        }
        ASSERT_EQ(widthEdit_->Text(), text);
    }

    vcl::TForm* form_ = nullptr;
    vcl::TEdit *widthEdit_ = nullptr, *heightEdit_ = nullptr;
    vcl::TComboBox *widthUnit_ = nullptr, *heightUnit_ = nullptr;
    CUnitSizeManager m_;
    int dpi_ = 600;
};

TEST_F(UnitSizeManagerTest, InitShowsPixels) {
    EXPECT_EQ(widthUnit_->ItemIndex(), 0);
    EXPECT_EQ(heightUnit_->ItemIndex(), 0);
    EXPECT_EQ(m_.width, 512);
    CUnitSizeManager halfBound;
    halfBound.Init(nullptr, nullptr, heightEdit_, heightUnit_);
    halfBound.SetX(1, 5.0, 600);  // nothing bound on that side: nothing happens
    EXPECT_EQ(halfBound.width, 512);
}

TEST_F(UnitSizeManagerTest, TypedSizesFollowTheUnitAndResolution) {
    struct Case {
        int dpi;
        std::wstring typedCm;   // typed with "cm" shown
        double pixels;          // the width kept
        std::wstring inch;      // shown after switching to inch
        std::wstring pixel;     // then to pixel
    } const cases[] = {
        {600, L"2.54", 600, L"1", L"600"},
        {300, L"2.54", 300, L"1", L"300"},
        {600, L"1", 600 / 2.54, L"0.39", L"236"},
        {300, L"10.16", 1200, L"4", L"1200"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dpi << " dpi, " << c.pixels);
        m_.SetUnitX(0, c.dpi);
        PickWidthUnit(1, c.dpi);
        TypeWidth(c.typedCm, c.dpi);
        EXPECT_NEAR(m_.width, c.pixels, 1e-9);
        PickWidthUnit(2, c.dpi);
        EXPECT_EQ(widthEdit_->Text(), c.inch);
        PickWidthUnit(0, c.dpi);
        EXPECT_EQ(widthEdit_->Text(), c.pixel);
        EXPECT_NEAR(m_.width, c.pixels, 1e-9);  // switching never changes the size
    }
}

TEST_F(UnitSizeManagerTest, PixelsRoundWhenSetAndTruncateWhenSwitched) {
    m_.SetUnitX(1, 600);
    m_.SetX(599.6, 600);
    EXPECT_EQ(m_.SizeStr(599.6, 600, 0, true), L"600");
    EXPECT_EQ(m_.SizeStr(-2.5, 600, 0, true), L"-3");
    EXPECT_EQ(m_.SizeStr(2.5, 600, 0, true), L"3");
    EXPECT_EQ(m_.SizeStr(10, 600, 4, true), L"");
    PickWidthUnit(0, 600);
    EXPECT_EQ(widthEdit_->Text(), L"599");
    EXPECT_EQ(m_.width, 599.6);
}

TEST_F(UnitSizeManagerTest, PercentIsOfTheSizeLastSet) {
    m_.Set(0, 0, 800, 400, 350);
    EXPECT_EQ(m_.referenceWidth, 800);
    EXPECT_EQ(widthEdit_->Text(), L"800");
    EXPECT_EQ(heightEdit_->Text(), L"400");
    PickWidthUnit(3, 350);
    EXPECT_EQ(widthEdit_->Text(), L"100");
    TypeWidth(L"50", 350);
    EXPECT_EQ(m_.width, 400);
    m_.SetX(1, 2.54, 600);  // a new size in cm is the new 100 %
    EXPECT_NEAR(m_.referenceWidth, 600, 1e-9);
    EXPECT_EQ(widthUnit_->ItemIndex(), 1);
}

TEST_F(UnitSizeManagerTest, ResolutionChangeKeepsPixelsOrPhysicalSize) {
    m_.Set(1, 0, 2.54, 600, 600);
    EXPECT_EQ(widthEdit_->Text(), L"2.54");
    m_.SetDpi(300);  // pixels stay
    EXPECT_NEAR(m_.width, 600, 1e-9);
    EXPECT_EQ(widthEdit_->Text(), L"5.08");
    EXPECT_EQ(heightEdit_->Text(), L"600");

    m_.Set(1, 0, 2.54, 600, 600);
    m_.UpdateDpi(300);  // centimetres stay; pixels follow, the pixel side keeps its pixels
    EXPECT_NEAR(m_.width, 300, 1e-9);
    EXPECT_EQ(widthEdit_->Text(), L"2.54");
    EXPECT_EQ(m_.height, 600);
    EXPECT_EQ(heightEdit_->Text(), L"600");
}

// Each key updates the size while the text is a number; a key that makes it
// something else leaves the size as the last number was.
TEST_F(UnitSizeManagerTest, LettersTypedLeaveTheWidth) {
    struct Case {
        std::wstring typed;
        double width;
    } const cases[] = {
        {L"abc", 640}, {L"12px", 12}, {L"7.5.1", 7.5}, {L"nan", 640}, {L"-", 640},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.typed);
        m_.Set(0, 1, 640, 2.54, 600);
        TypeWidth(c.typed, 600);
        EXPECT_EQ(m_.width, c.width);
        // A text that is no number keeps a resolution change from changing anything.
        m_.SetUnitY(1, 600);
        m_.UpdateDpi(300);
        EXPECT_NEAR(m_.height, 600, 1e-9);
        EXPECT_EQ(widthEdit_->Text(), c.typed);
    }
}

}  // namespace
}  // namespace neet
