/*
 * Checks that the preferences, rasterize options and print dialogs take their captions and first
 * list items from the interface language. The test walks kCaptionRows, sets each row's locale,
 * creates the three forms through the application and compares their texts. It then destroys them
 * and clears the global form pointers, so the next row builds fresh forms under the next locale.
 * TearDown repeats that cleanup and restores locale 0, so a failed assertion leaves neither forms
 * nor a foreign locale behind for later tests.
 */
#include <gtest/gtest.h>

#include <string>

#include "app/panels/env_form.h"
#include "app/project/print_out_form.h"
#include "app/project/rasterize_option_form.h"
#include "engine/base/message.h"
#include "platform/vcl/forms.h"

namespace {

// The preferences, rasterize options and print dialogs as the program creates
// them in each interface language: their own captions and the list items they
// take from their message tables must agree on the language.
struct TCaptionRow {
    // The value handed to neet::SetSLocale; the rows use 0, 1 and 2.
    int locale;
    const wchar_t* envCaption;
    const wchar_t* envThumb;
    const wchar_t* envTailItem;
    const wchar_t* rasterCaption;
    const wchar_t* rasterDepth;
    const wchar_t* rasterDepthItem;
    const wchar_t* printCaption;
    const wchar_t* printPos;
    const wchar_t* printPosItem;
    // One text serves all three dialogs, because each has a cancel button that must read the same
    // in that language.
    const wchar_t* cancel;
};

// One row per locale, with every text the dialogs should show in it.
constexpr TCaptionRow kCaptionRows[] = {
    {0, L"環境設定", L"サムネイルを自動生成する", L"現在のブラシ設定のまま消しゴムモード", L"ラスタライズオプション",
     L"色深度", L"32bpp (カラー)", L"印刷オプション", L"印刷位置", L"左上", L"キャンセル"},
    {1, L"Environment Settings", L"Save Thumbnail Auto", L"Eraser (Use current brush setting)", L"Rasterize Option",
     L"Color Depth", L"32bpp (Color)", L"Print Option", L"Position", L"Upper Left", L"Cancel"},
    {2, L"首选项", L"自动生成缩略图", L"用当前的画笔设置切换到橡皮擦模式", L"栅格化选项", L"色深", L"32bpp (彩色)",
     L"打印选项", L"打印位置", L"左上", L"取消"},
};

class DialogCaptionsTest : public ::testing::Test {
protected:
    void TearDown() override {
        vcl::Application().DestroyComponents();
        // CreateForm filled these globals, so they are cleared to keep later code from reaching
        // destroyed forms.
        FormEnv = nullptr;
        FormRasterizeOption = nullptr;
        FormPrintOut = nullptr;
        // Locale 0 is restored so the next test starts from the default language.
        neet::SetSLocale(0);
    }
};

TEST_F(DialogCaptionsTest, EachDialogSpeaksTheInterfaceLanguage) {
    for (const TCaptionRow& row : kCaptionRows) {
        SCOPED_TRACE(row.locale);
        // The locale is set before the forms are created, since they take their texts as they are
        // built.
        neet::SetSLocale(row.locale);
        vcl::TApplication& app = vcl::Application();
        app.CreateForm(FormEnv);
        app.CreateForm(FormRasterizeOption);
        app.CreateForm(FormPrintOut);

        EXPECT_EQ(FormEnv->Caption(), row.envCaption);
        EXPECT_EQ(FormEnv->CheckBoxThumb->Caption(), row.envThumb);
        // The first item of the list, which comes from the form's message table rather than its
        // own caption.
        EXPECT_EQ(FormEnv->ComboBoxTail->Items()[0], row.envTailItem);
        EXPECT_EQ(FormEnv->BitBtnCancel->Caption(), row.cancel);
        EXPECT_EQ(FormRasterizeOption->Caption(), row.rasterCaption);
        EXPECT_EQ(FormRasterizeOption->LabelDepth->Caption(), row.rasterDepth);
        EXPECT_EQ(FormRasterizeOption->ComboBoxBpp->Items()[0], row.rasterDepthItem);
        EXPECT_EQ(FormRasterizeOption->BitBtnCancel->Caption(), row.cancel);
        EXPECT_EQ(FormPrintOut->Caption(), row.printCaption);
        EXPECT_EQ(FormPrintOut->LabelPos->Caption(), row.printPos);
        EXPECT_EQ(FormPrintOut->ComboBoxPos->Items()[0], row.printPosItem);
        EXPECT_EQ(FormPrintOut->BitBtnCancel->Caption(), row.cancel);

        // Each row destroys its forms, so the next row's CreateForm builds them again under the
        // new locale.
        app.DestroyComponents();
        FormEnv = nullptr;
        FormRasterizeOption = nullptr;
        FormPrintOut = nullptr;
    }
}

}  // namespace
