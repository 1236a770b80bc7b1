// The controls the dialogs are built of: page controls, list boxes, group
// boxes, paint boxes, up-downs bound to edits, and the edit's selection.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QListWidget>
#include <QMouseEvent>
#include <QTabWidget>

#include <algorithm>
#include <cstdint>
#include <cwchar>
#include <functional>
#include <string>
#include <vector>

#include "platform/vcl/common_controls.h"
#include "platform/vcl/ext_controls.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/standard_controls.h"
#include "platform/vcl/testing.h"
#include "platform/vcl/timer.h"
#include "platform/vcl/up_down.h"
#include "platform/win/dib.h"

namespace vcl {
namespace {

// Each TEST_F gets a fresh fixture, so every test starts with a new 400 × 300 form and an empty
// log_. The event handlers push names into log_ in the order they run, and the tests compare the
// whole list.
class DialogControlsTest : public ::testing::Test {
protected:
    void SetUp() override {
        form_ = new TForm;
        form_->SetBounds(0, 0, 400, 300);
    }
    void TearDown() override { delete form_; }
    std::vector<std::string> log_;
    TForm* form_ = nullptr;
};

// Code changes of the page fire no OnChange (the new page's OnShow runs); a
// tab the user chooses fires both; controls placed on a page show with it.
TEST_F(DialogControlsTest, PageControlPagesAndWhatTheirChangesFire) {
    // The braces give left, top, width and height in the parent's coordinates. The group box test
    // below shows this: {64, 18, 50, 21} reads back as QRect(64, 18, 50, 21).
    auto* pages = New<TPageControl>(form_, "PageControl", {8, 8, 300, 200});
    auto* first = New<TTabSheet>(pages, "TabSheetSize", {0, 0, 10, 10});
    first->SetCaption(L"Size");
    auto* second = New<TTabSheet>(pages, "TabSheetTemplate", {0, 0, 10, 10});
    second->SetCaption(L"Template");
    auto* edit = New<TEdit>(second, "EditOnSecond", {4, 4, 60, 21});
    pages->OnChange = [this](TObject*) { log_.push_back("change"); };
    first->OnShow = [this](TObject*) { log_.push_back("show first"); };
    second->OnShow = [this](TObject*) { log_.push_back("show second"); };
    form_->Show();

    // The Qt widget is cast so the test can check the tabs themselves and, in the last row, change
    // the page as a click on a tab would.
    auto* tabs = static_cast<QTabWidget*>(pages->Widget());
    ASSERT_EQ(pages->PageCount(), 2);
    EXPECT_EQ(tabs->tabText(1), QString("Template"));
    EXPECT_EQ(second->PageIndex(), 1);
    // The first sheet made on the control is the active page before any change.
    EXPECT_EQ(pages->ActivePage(), first);
    EXPECT_EQ(edit->Widget()->parentWidget(), second->Widget());
    // The edit sits on the second page, which is not active, so it stays hidden even though the
    // form is shown.
    EXPECT_FALSE(edit->Widget()->isVisible());

    struct Row {
        const char* what;
        std::function<void()> act;
        TTabSheet* active;
        std::vector<std::string> fired;
    };
    // The rows run in order, and each starts on the page the row before it left. Row two asks for
    // page 1, which is already active, so nothing fires. In the user rows OnShow runs before
    // OnChange.
    const Row rows[] = {
        {"code", [&] { pages->SetActivePage(second); }, second, {"show second"}},
        {"code, same page", [&] { pages->SetActivePageIndex(1); }, second, {}},
        {"user", [&] { pages->ChoosePage(0); }, first, {"show first", "change"}},
        {"user on the tabs", [&] { tabs->setCurrentIndex(1); }, second, {"show second", "change"}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // The log is cleared for each row, so each row's expected list holds only its own events.
        log_.clear();
        r.act();
        EXPECT_EQ(pages->ActivePage(), r.active);
        EXPECT_EQ(log_, r.fired);
    }
    // The last row left the second page active, so the edit placed on it now shows.
    EXPECT_TRUE(edit->Widget()->isVisible());
    // A page may go before its page control.
    delete first;
    // Deleting the sheet removes it from the control's count and from the Qt tab widget alike.
    EXPECT_EQ(pages->PageCount(), 1);
    EXPECT_EQ(tabs->count(), 1);
}

// A list box: code changes are silent and leave no line chosen where none
// was; the user's choice fires OnClick, a double click OnDblClick.
TEST_F(DialogControlsTest, ListBoxChoosesSilentlyInCodeAndLoudlyForTheUser) {
    auto* list = New<TListBox>(form_, "ListBoxStyle", {8, 8, 200, 100});
    list->OnClick = [&](TObject*) { log_.push_back("click " + std::to_string(list->ItemIndex())); };
    list->OnDblClick = [&](TObject*) { log_.push_back("dblclick " + std::to_string(list->ItemIndex())); };
    form_->Show();
    // Adding lines chooses none, so ItemIndex stays -1.
    for (const wchar_t* s : {L"a", L"b", L"c"}) list->Items().Add(s);
    EXPECT_EQ(list->ItemIndex(), -1);
    list->SetItemIndex(1);
    EXPECT_EQ(list->ItemIndex(), 1);
    // Deleting the chosen line clears the choice and does not move it to a neighbour.
    list->Items().Delete(1);
    EXPECT_EQ(list->ItemIndex(), -1) << "the chosen line went";
    // Only "a" and "c" are left, so index 7 is out of range and leaves the choice at -1 instead of
    // failing.
    list->SetItemIndex(7);
    EXPECT_EQ(list->ItemIndex(), -1);
    // Add, SetItemIndex and Delete are all code changes, so none of them logged a click.
    EXPECT_TRUE(log_.empty());

    // Choose acts as the user would, so OnClick runs with ItemIndex already at 1.
    list->Choose(1);
    auto* widget = static_cast<QListWidget*>(list->Widget());
    widget->setCurrentRow(0);  // as the arrow keys or a click choose
    // The signal is emitted by hand. The handler reads ItemIndex 0, which setCurrentRow left.
    emit widget->itemDoubleClicked(widget->item(0));
    // The "click 0" entry shows that a current-row change on the Qt widget counts as the user's
    // choice.
    EXPECT_EQ(log_, (std::vector<std::string>{"click 1", "click 0", "dblclick 0"}));
    // Clearing the lines also clears the choice.
    list->Items().Clear();
    EXPECT_EQ(list->ItemIndex(), -1);
    EXPECT_EQ(list->Items().Count(), 0);
}

TEST_F(DialogControlsTest, GroupBoxCaptionsAndHoldsControls) {
    // The edit is placed at {64, 18} inside the group, so its geometry is relative to the group,
    // not to the form.
    auto* group = New<TGroupBox>(form_, "GroupBoxDiv", {8, 8, 150, 80});
    group->SetCaption(L"Divide Num");
    auto* edit = New<TEdit>(group, "EditRow", {64, 18, 50, 21});
    form_->Show();
    EXPECT_EQ(group->Caption(), L"Divide Num");
    // After Show the group has a non-zero Handle.
    EXPECT_NE(group->Handle(), 0u);
    EXPECT_EQ(edit->Widget()->parentWidget(), group->Widget());
    EXPECT_EQ(edit->Widget()->geometry(), QRect(64, 18, 50, 21));
}

// A paint box draws in its parent's paint cycle at its place; hidden, it
// neither paints nor takes the mouse, which goes on to the form.
TEST_F(DialogControlsTest, PaintBoxPaintsWithItsParentAndPassesTheMouseWhenHidden) {
    // The box sits at 20, 30 on the form, which is the offset later seen in the form's mouse
    // coordinates.
    auto* box = New<TPaintBox>(form_, "PaintBoxColor", {20, 30, 40, 21});
    box->OnPaint = [&](TObject*) { log_.push_back("box paint"); };
    box->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int x, int y) {
        log_.push_back("box down " + std::to_string(x) + "," + std::to_string(y));
    };
    form_->OnPaint = [&](TObject*) { log_.push_back("form paint"); };
    form_->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int x, int y) {
        log_.push_back("form down " + std::to_string(x) + "," + std::to_string(y));
    };
    form_->Show();
    // Processing the pending events and then Update lets the first paint cycle run. It yields one
    // form paint and then the box's paint, in that order.
    QApplication::processEvents();
    form_->Update();
    // The testing helpers take coordinates relative to the box. No OnMouseUp is set, so the
    // release adds nothing to the log.
    testing::MouseDown(box, mbLeft, 3, 4);
    testing::MouseUp(box, mbLeft, 3, 4);
    EXPECT_EQ(box->Widget()->geometry(), QRect(20, 30, 40, 21));
    EXPECT_EQ(log_, (std::vector<std::string>{"form paint", "box paint", "box down 3,4"}));

    log_.clear();
    box->SetEnabled(false);
    // Raw Qt events are sent straight to the box's widget. The form gets the press at the box's
    // place plus the point: 20 + 3 = 23 and 30 + 4 = 34.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(3, 4), box->Widget()->mapToGlobal(QPointF(3, 4)),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(box->Widget(), &press);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(3, 4), box->Widget()->mapToGlobal(QPointF(3, 4)),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(box->Widget(), &release);
    EXPECT_EQ(log_, (std::vector<std::string>{"form down 23,34"})) << "disabled: the form gets the press";

    log_.clear();
    box->SetEnabled(true);
    // With the box hidden, a full repaint of the form logs only the form's own paint.
    box->Hide();
    form_->Repaint();
    QApplication::processEvents();
    EXPECT_EQ(log_, (std::vector<std::string>{"form paint"}));
}

// What a form draws at a place on a page shows there, and comes back when
// the page is painted again.
TEST_F(DialogControlsTest, ATabSheetShowsWhatItsFormDrawsOnIt) {
    auto* pages = New<TPageControl>(form_, "PageControl", {8, 8, 300, 200});
    auto* sheet = New<TTabSheet>(pages, "TabSheetSize", {0, 0, 10, 10});
    auto* box = New<TPaintBox>(sheet, "PaintBoxPreview", {10, 10, 20, 20});
    // The hidden box only marks the rectangle 10, 10, 20 × 20 where the form draws. It paints
    // nothing itself.
    box->Hide();
    // A blue 20 × 20 bitmap.
    void* bits = nullptr;
    // CreateDIBSection returns the bitmap and, through bits, its pixel memory. The fill_n over 20
    // × 20 uint32 values treats that memory as one 32-bit value per pixel.
    const win::HBITMAP bitmap = win::CreateDIBSection(0, 20, 20, &bits);
    ASSERT_NE(bitmap, 0u);
    std::fill_n(static_cast<std::uint32_t*>(bits), 20 * 20, 0xFF0000FFu);
    // The memory DC holds the bitmap as the source that BitBlt copies from in the form's handler.
    const win::HDC memory = win::CreateCompatibleDC(0);
    win::SelectObject(memory, bitmap);
    int paints = 0;
    // The form's handler draws onto the sheet's DC at the box's place. The test expects this
    // drawing to survive a repaint of the sheet.
    form_->OnPaint = [&](TObject*) {
        ++paints;
        const win::HDC dc = win::GetDC(sheet->Handle());
        win::BitBlt(dc, box->Left(), box->Top(), box->Width(), box->Height(), memory, 0, 0, win::SRCCOPY);
        win::ReleaseDC(sheet->Handle(), dc);
    };
    form_->Show();
    QApplication::processEvents();
    // Repainting the sheet must bring the blue back. Pixel 15, 15 lies inside the 10..30 square,
    // while 5, 5 lies outside it.
    sheet->Widget()->repaint();
    EXPECT_GE(paints, 1);
    const testing::TSurface s = testing::Surface(sheet->Handle());
    // A width over 30 makes sure both sampled points fall inside the surface.
    ASSERT_GT(s.Width, 30);
    EXPECT_EQ(s.Pixel(15, 15), 0xFF0000FFu);
    EXPECT_NE(s.Pixel(5, 5), 0xFF0000FFu);
    // The memory DC and the bitmap are freed only after the checks, because the paint handler
    // reads from them.
    win::DeleteDC(memory);
    win::DeleteObject(bitmap);
}

// An up-down bound to an edit shows plain integers in it, steps from the
// number typed there, keeps within its range, and reads a typed number as
// its position; SetPosition fires only the edit's OnChange.
TEST_F(DialogControlsTest, UpDownBoundToAnEditStepsFromTheTypedNumber) {
    auto* edit = New<TEdit>(form_, "EditRow", {8, 8, 50, 21});
    auto* spin = New<TUpDown>(form_, "UpDownRow", {58, 8, 17, 21});
    spin->SetMin(1);
    spin->SetMax(1500);
    // Once bound, the up-down writes its position into the edit as text and reads the edit's text
    // back as its position.
    spin->SetAssociate(edit);
    edit->OnChange = [&](TObject*) {
        const std::wstring text = edit->Text();
        log_.push_back("edit " + std::string(text.begin(), text.end()));
    };
    spin->OnClick = [&](TObject*, TUDBtnType b) { log_.push_back(b == btNext ? "next" : "prev"); };
    form_->Show();

    // SetPosition changes the edit's text, which fires the edit's OnChange once. The log shows no
    // OnClick.
    spin->SetPosition(1200);
    EXPECT_EQ(edit->Text(), L"1200") << "no thousands separator";
    EXPECT_EQ(log_, (std::vector<std::string>{"edit 1200"}));

    struct Row {
        const wchar_t* typed;
        TUDBtnType button;
        int position;
        const wchar_t* shown;
    };
    // Each row starts at 1200 and then types text. "7" steps to 8 or 6, from the typed number and
    // not from 1200. "1" stays at the minimum and "1500" stays at the maximum. "x" is no number,
    // so the step goes from 1200 to 1201. " 40 " is read despite its spaces, giving 39. "9999" is
    // first held to 1500 and then steps down to 1499.
    const Row rows[] = {
        {L"7", btNext, 8, L"8"},          {L"7", btPrev, 6, L"6"},       {L"1", btPrev, 1, L"1"},
        {L"1500", btNext, 1500, L"1500"}, {L"x", btNext, 1201, L"1201"}, {L" 40 ", btPrev, 39, L"39"},
        {L"9999", btPrev, 1499, L"1499"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.typed, r.typed + wcslen(r.typed)));
        spin->SetPosition(1200);
        // SetText fires the edit's OnChange too, but the rows check only the position and the
        // text.
        edit->SetText(r.typed);
        spin->Step(r.button);
        EXPECT_EQ(spin->Position(), r.position);
        EXPECT_EQ(edit->Text(), r.shown);
    }
    // Typing alone moves the position, with no step.
    edit->SetText(L"33");
    EXPECT_EQ(spin->Position(), 33) << "what the user typed";
    // 0 lies below the minimum of 1, so the position is held at 1.
    edit->SetText(L"0");
    EXPECT_EQ(spin->Position(), 1) << "kept within the range";
}

// A press on an arrow steps at once; held, the timer steps again until the
// release, which fires OnMouseUp after the steps.
TEST_F(DialogControlsTest, AHeldArrowRepeatsUntilReleased) {
    auto* edit = New<TEdit>(form_, "EditCount", {8, 8, 50, 21});
    // The control is 22 high. y = 3 hits the upper arrow (btNext) and y = 18 hits the lower arrow
    // (btPrev).
    auto* spin = New<TUpDown>(form_, "UpDownCount", {58, 8, 17, 22});
    spin->SetAssociate(edit);
    spin->SetPosition(5);
    spin->OnClick = [&](TObject*, TUDBtnType b) { log_.push_back(b == btNext ? "next" : "prev"); };
    spin->OnMouseUp = [&](TObject*, TMouseButton, TShiftState, int, int) {
        log_.push_back("up at " + std::to_string(spin->Position()));
    };
    form_->Show();

    testing::MouseDown(spin, mbLeft, 8, 3);  // the upper arrow
    // A press steps once at once and starts the repeat timer.
    EXPECT_TRUE(spin->RepeatTimer()->Enabled());
    // Fire runs the timer's step directly. So 5 becomes 6 on the press, then 7 and 8 on the two
    // fires.
    spin->RepeatTimer()->Fire();
    spin->RepeatTimer()->Fire();
    // The release stops the timer. OnMouseUp runs after the three steps, so it logs position 8.
    testing::MouseUp(spin, mbLeft, 8, 3);
    EXPECT_FALSE(spin->RepeatTimer()->Enabled());
    EXPECT_EQ(edit->Text(), L"8");
    // A quick press and release on the lower arrow steps once, from 8 to 7.
    testing::MouseDown(spin, mbLeft, 8, 18);  // the lower arrow
    testing::MouseUp(spin, mbLeft, 8, 18);
    EXPECT_EQ(log_, (std::vector<std::string>{"next", "next", "next", "up at 8", "prev", "up at 7"}));

    log_.clear();
    // While disabled, a press neither steps (the text stays 7) nor starts the timer.
    spin->SetEnabled(false);
    testing::MouseDown(spin, mbLeft, 8, 3);
    testing::MouseUp(spin, mbLeft, 8, 3);
    EXPECT_EQ(edit->Text(), L"7");
    EXPECT_FALSE(spin->RepeatTimer()->Enabled());
}

TEST_F(DialogControlsTest, EditSelectsAllAndComboBoxOptions) {
    auto* edit = New<TEdit>(form_, "EditWidth", {8, 8, 80, 21});
    auto* combo = New<TComboBox>(form_, "ComboBoxDpi", {8, 40, 80, 21});
    form_->Show();
    edit->SetText(L"2000");
    // SetText selects nothing.
    EXPECT_EQ(edit->SelText(), L"");
    edit->SelectAll();
    EXPECT_EQ(edit->SelText(), L"2000");

    auto* box = static_cast<QComboBox*>(combo->Widget());
    for (const wchar_t* s : {L"1200", L"600"}) combo->Items().Add(s);
    // Once lines are added, the combo's Qt widget has a completer.
    EXPECT_NE(box->completer(), nullptr);
    combo->SetAutoComplete(false);
    EXPECT_EQ(box->completer(), nullptr);
    // Switching to csDropDownList and back gives the combo a new line edit. The AutoComplete
    // setting of false must still hold for it.
    combo->SetStyle(csDropDownList);
    combo->SetStyle(csDropDown);
    EXPECT_EQ(box->completer(), nullptr) << "kept off for a new line edit";
    combo->SetText(L"72");
    // Turning auto-complete back on does not change the text, even though "72" is not among the
    // lines.
    combo->SetAutoComplete(true);
    EXPECT_NE(box->completer(), nullptr);
    EXPECT_EQ(combo->Text(), L"72");
    combo->SetDropDownCount(25);
    EXPECT_EQ(combo->DropDownCount(), 25);
}

}  // namespace
}  // namespace vcl
