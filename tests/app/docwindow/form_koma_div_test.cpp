/*
 * Tests the frame division dialog as the document window opens it through DivFrameRectN. SetUp
 * creates the dialog form, sets the frame gaps to 2 and 6 with unit 1, and opens a 300 × 260 white
 * page. Open registers a script for the next modal TFormKomaDiv and then calls DivFrameRectN. The
 * script reads or edits the dialog and may set its result; any result left unset becomes Cancel,
 * so only scripts that choose OK change the document.
 */
#include "app/docwindow/form_koma_div.h"

#include <gtest/gtest.h>

#include <string>

#include "app/docwindow/doc_window.h"
#include "engine/document/engine.h"
#include "engine/document/layer.h"
#include "engine/document/system_settings.h"
#include "engine/document/undo.h"
#include "engine/document/vector_object.h"
#include "engine/image/image_view.h"
#include "engine/input/canvas.h"
#include "engine/input/event.h"
#include "engine/input/manager.h"
#include "platform/vcl/testing.h"
#include "tests/app/docwindow/doc_window_fixture.h"

namespace {

class KomaDivTest : public DocWindowTest {
protected:
    void SetUp() override {
        DocWindowTest::SetUp();
        // The dialog that DivFrameRectN shows is created here, once for each test.
        vcl::Application().CreateForm(FormKomaDiv);
        neet::CMangaSystem* system = neet::AM()->System();
        system->frameMarginX = 2;
        system->frameMarginY = 6;
        system->frameMarginUnit = 1;
        ASSERT_TRUE(MainForm->OpenProject(WhitePng("k.png", 300, 260), false, false));
        child_ = Child(0);
    }
    // Opens the dialog from the window; script answers it.
    void Open(std::function<void(TFormKomaDiv& f)> script) {
        // The handler is matched by the form's class name and must be in place before
        // DivFrameRectN shows the dialog.
        vcl::testing::ExpectModal("TFormKomaDiv", [script](vcl::TForm& form) {
            auto& f = dynamic_cast<TFormKomaDiv&>(form);
            script(f);
            if (f.ModalResult() == vcl::mrNone) f.SetModalResult(vcl::mrCancel);
        });
        child_->DivFrameRectN();
    }
    TMDIChild* child_ = nullptr;
};

// It opens 2 × 1 with OK on, the gaps of the settings, the unit chosen;
// a 1 × 1 grid turns OK off at the next key release or spin step.
TEST_F(KomaDivTest, OpensTwoByOneAndOneByOneTurnsOkOff) {
    Open([](TFormKomaDiv& f) {
        EXPECT_EQ(f.ClientWidth(), 265);
        EXPECT_EQ(f.ClientHeight(), 235);
        EXPECT_EQ(f.Caption(), L"Divide Frame");
        EXPECT_EQ(f.UpDownRow->Position(), 2);
        EXPECT_EQ(f.UpDownColumn->Position(), 1);
        EXPECT_TRUE(f.BitBtnOk->Enabled());
        EXPECT_EQ(f.EditFrameMarginX->Text(), L"2");
        EXPECT_EQ(f.EditFrameMarginY->Text(), L"6");
        EXPECT_EQ(f.ComboBoxFrameMarginUnit->ItemIndex(), 1);
        EXPECT_EQ(f.EditRow->SelText(), L"2") << "the row text selected";
        EXPECT_EQ(f.GroupBoxDiv->Caption(), L"Divide Num");
        EXPECT_EQ(f.EditRow->Parent(), f.GroupBoxDiv);
        EXPECT_EQ(f.GroupBoxInterval->Caption(), L"Interval");
        EXPECT_FALSE(f.PaintBox->Visible());
        EXPECT_EQ(f.UpDownRow->Associate(), f.EditRow);
        // Setting the text alone does not check the grid; only the key-up handler does, and a 1 ×
        // 1 grid divides nothing, so OK turns off.
        f.EditRow->SetText(L"1");
        EXPECT_TRUE(f.BitBtnOk->Enabled()) << "not before the key release";
        std::uint16_t key = '1';
        f.EditRowKeyUp(f.EditRow, key, {});
        EXPECT_FALSE(f.BitBtnOk->Enabled());
        // A click on the column's upper arrow steps it to 2.
        vcl::testing::MouseDown(f.UpDownColumn, vcl::mbLeft, 8, 2);
        vcl::testing::MouseUp(f.UpDownColumn, vcl::mbLeft, 8, 2);
        EXPECT_TRUE(f.BitBtnOk->Enabled());
        EXPECT_EQ(f.EditColumn->Text(), L"2");
    });
}

// Typed gaps stay for the next opening until "Initialize".
TEST_F(KomaDivTest, TypedGapsStayUntilInitialize) {
    // The typed 9 outlives the dialog and wins over the setting changed to 4 until the Initialize
    // button reloads the settings.
    Open([](TFormKomaDiv& f) { f.EditFrameMarginX->SetText(L"9"); });
    neet::AM()->System()->frameMarginX = 4;
    Open([](TFormKomaDiv& f) {
        EXPECT_EQ(f.EditFrameMarginX->Text(), L"9");
        vcl::testing::Click(f.ButtonInit);
        EXPECT_EQ(f.EditFrameMarginX->Text(), L"4");
    });
}

// A 3 × 2 preview: lines at x 37 and y 26 and 53, on the dialog's surface.
TEST_F(KomaDivTest, TheThreeByTwoPreview) {
    Open([](TFormKomaDiv& f) {
        f.UpDownRow->SetPosition(3);
        f.UpDownColumn->SetPosition(2);
        // The mouse-up handler is called directly so the preview is redrawn for the new 3 × 2
        // grid.
        f.UpDownColumnMouseUp(f.UpDownColumn, vcl::mbLeft, {}, 0, 0);
        const neet::CImageViewWin32& p = f.Preview();
        // In a 75 × 80 preview, two columns put the line at 75 / 2 → 37, and three rows put lines
        // at 80 / 3 → 26 and 53. The border is black.
        ASSERT_EQ(p.Width(), 75);
        ASSERT_EQ(p.Height(), 80);
        for (int x = 1; x < 74; ++x)
            for (int y = 1; y < 79; ++y) {
                const bool line = x == 37 || y == 26 || y == 53;
                EXPECT_EQ(p.PixelGet(x, y).value, line ? 0xFF000000u : 0xFFFFFFFFu) << x << "," << y;
            }
        EXPECT_EQ(p.PixelGet(0, 40).value, 0xFF000000u);
        EXPECT_EQ(p.PixelGet(74, 79).value, 0xFF000000u);
        // Reads the painted dialog, so preview pixels sit at the PaintBox's offset.
        const vcl::testing::TSurface s = vcl::testing::Surface(f.Handle());
        const int l = f.PaintBox->Left(), t = f.PaintBox->Top();
        EXPECT_EQ(s.Pixel(l + 37, t + 10), 0xFF000000u);
        EXPECT_EQ(s.Pixel(l + 10, t + 53), 0xFF000000u);
        EXPECT_EQ(s.Pixel(l + 10, t + 10), 0xFFFFFFFFu);
    });
}

// The spins step from the numbers typed in their edits, and the typed
// numbers are what the division takes.
TEST_F(KomaDivTest, SpinsStepFromTypedNumbers) {
    Open([](TFormKomaDiv& f) {
        struct Row {
            vcl::TEdit* edit;
            vcl::TUpDown* spin;
            const wchar_t* typed;
            int y;  // 2 the upper arrow, 18 the lower
            const wchar_t* shown;
        };
        // Each spin steps from the edit's typed text: 7 up gives 8, 5 down gives 4, 12 up gives
        // 13, and 0 down stays 0.
        const Row rows[] = {
            {f.EditRow, f.UpDownRow, L"7", 2, L"8"},
            {f.EditColumn, f.UpDownColumn, L"5", 18, L"4"},
            {f.EditFrameMarginX, f.UpDownFrameMarginX, L"12", 2, L"13"},
            {f.EditFrameMarginY, f.UpDownFrameMarginY, L"0", 18, L"0"},
        };
        for (const Row& r : rows) {
            r.edit->SetText(r.typed);
            vcl::testing::MouseDown(r.spin, vcl::mbLeft, 8, r.y);
            vcl::testing::MouseUp(r.spin, vcl::mbLeft, 8, r.y);
            EXPECT_EQ(r.edit->Text(), r.shown);
        }
    });
}

// OK cuts the panel under the press into the grid, as one step.
TEST_F(KomaDivTest, OkCutsTheGrid) {
    neet::CMangaEngine* doc = child_->DocCanvas()->Core();
    // Builds a vector layer, current and the only one selected, holding one frame over the whole
    // 300 × 260 page.
    neet::CMangaLayer* l = doc->layers.add(nullptr);
    l->document = doc;
    l->kind = neet::LayerTypeVector;
    l->Initialize(300, 260);
    l->ResizeThumb();
    l->id = 1000;
    const int i = doc->layers.Count() - 1;
    doc->layers.entries.SetCurrent(i);
    doc->layers.marks.SetCurrent(i);
    doc->layers.ClearSelected();
    doc->layers.SetSelected(i, true);
    neet::CMangaVector* v = l->objects.add(static_cast<int*>(nullptr));
    v->SetParent(doc);
    v->SetFrameRect(0, 0, 300, 260, 1);
    // The press point, the page centre, picks the frame to cut.
    child_->DocCanvas()->Event()->Mouse()->downImageX = 150;
    child_->DocCanvas()->Event()->Mouse()->downImageY = 130;
    Open([](TFormKomaDiv& f) {
        f.EditRow->SetText(L"3");  // typed, not stepped
        f.UpDownColumn->SetPosition(2);
        // Text that is not a number; the widths checked below meet with no gap.
        f.EditFrameMarginX->SetText(L"x");
        f.EditFrameMarginY->SetText(L"5");
        f.SetModalResult(vcl::mrOk);
    });
    // 3 rows × 2 columns give 6 frames in place of the one.
    EXPECT_EQ(l->objects.Count(), 6);
    // The whole cut can be undone.
    ASSERT_TRUE(child_->DocCanvas()->Event()->Undo()->CanUndo());
    // Both gaps 0: the pieces meet.
    EXPECT_EQ(l->objects.Item(0)->rect.w + l->objects.Item(1)->rect.w, 300);
}

}  // namespace
