/*
 * Tests the vcl control layer built on Qt widgets by creating controls on a TForm through New<>
 * with a name and bounds, sending Qt events straight to their widgets or through the vcl::testing
 * injectors, and comparing what the handlers saw. The ControlsTest fixture builds one shown form
 * with an edit and a combo box whose handlers append readable strings to log_. Tests read log_ and
 * clear it between phases, so each expectation covers only the steps since the last clear. Later
 * tests build their own stack TForm, and the mouse tests attach a MouseLog to a fresh form for
 * each table row.
 */
#include "platform/vcl/controls.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollBar>
#include <QWheelEvent>

#include <functional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/vcl/buttons.h"
#include "platform/vcl/common_controls.h"
#include "platform/vcl/ext_controls.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/standard_controls.h"
#include "platform/vcl/testing.h"
#include "platform/win/keyboard.h"

namespace vcl {
namespace {

// Sends a key event with no modifiers through QApplication::sendEvent, which delivers it
// synchronously, so the handlers have already run when this returns; repeat marks an auto-repeat
// event.
void Key(QWidget* w, QEvent::Type type, int key, const QString& text = QString(), bool repeat = false) {
    QKeyEvent e(type, key, Qt::NoModifier, text, repeat);
    QApplication::sendEvent(w, &e);
}

// Sends a vertical wheel event at (5,5) inside the widget; delta is Qt's angle delta, where 120 is
// one standard notch, and the pixel delta is left empty.
void Wheel(QWidget* w, int delta) {
    const QPointF local(5, 5);
    QWheelEvent e(local, w->mapToGlobal(local), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                  Qt::NoScrollPhase, false);
    QApplication::sendEvent(w, &e);
}

// A form with an edit and a combo box that records what its handlers see.
class ControlsTest : public ::testing::Test {
protected:
    // The form is 300x200 with the edit at (10,10) and the combo box at (10,40), both 80x21; it is
    // shown last so the tests start with visible widgets.
    void SetUp() override {
        form_ = new TForm;
        form_->SetBounds(0, 0, 300, 200);
        edit_ = New<TEdit>(form_, "EditWidth", {10, 10, 80, 21});
        combo_ = New<TComboBox>(form_, "ComboBoxUnit", {10, 40, 80, 21});
        form_->OnKeyDown = [this](TObject*, uint16_t& key, TShiftState) { log_.push_back("form down " + std::to_string(key)); };
        form_->OnKeyUp = [this](TObject*, uint16_t& key, TShiftState) { log_.push_back("form up " + std::to_string(key)); };
        // Setting handled stops the wheel at the form, so each turn is logged once.
        form_->OnMouseWheel = [this](TObject*, TShiftState, int delta, TPoint, bool& handled) {
            log_.push_back("form wheel " + std::to_string(delta));
            handled = true;
        };
        edit_->OnKeyUp = [this](TObject*, uint16_t& key, TShiftState) { log_.push_back("edit up " + std::to_string(key)); };
        edit_->OnChange = [this](TObject*) { log_.push_back("edit change"); };
        combo_->OnSelect = [this](TObject*) { log_.push_back("combo select"); };
        form_->Show();
    }
    // The controls were created with the form as owner, and the ownership test below checks that
    // an owner deletes its components, so only the form is deleted here.
    void TearDown() override { delete form_; }

    TForm* form_ = nullptr;
    TEdit* edit_ = nullptr;
    TComboBox* combo_ = nullptr;
    std::vector<std::string> log_;
};

TEST_F(ControlsTest, ControlsSitInTheirFormWithHandles) {
    EXPECT_EQ(form_->ControlCount(), 2);
    EXPECT_EQ(form_->FindComponent("EditWidth"), edit_);
    EXPECT_EQ(edit_->Parent(), form_);
    EXPECT_EQ(edit_->Widget()->parentWidget(), form_->Widget());
    EXPECT_EQ(edit_->Widget()->geometry(), QRect(10, 10, 80, 21));
    EXPECT_TRUE(edit_->Widget()->isVisible());
    EXPECT_NE(form_->Handle(), 0u);
    EXPECT_NE(edit_->Handle(), 0u);
    EXPECT_NE(edit_->Handle(), form_->Handle());
    edit_->SetEnabled(false);
    EXPECT_FALSE(edit_->Widget()->isEnabled());
    edit_->Hide();
    EXPECT_FALSE(edit_->Widget()->isVisible());
    delete combo_;  // a control deleted first leaves its form
    EXPECT_EQ(form_->ControlCount(), 1);
    // The deleted combo box left both the form's control list and its component list.
    EXPECT_EQ(form_->ComponentCount(), 1);
}

// Changes made by code fire OnChange for the edit but never OnSelect for the combo box; only the
// wheel turn at the end counts as a user's choice.
TEST_F(ControlsTest, CodeChangesFireWhatTheLibraryFires) {
    edit_->SetText(L"600");
    EXPECT_EQ(log_, std::vector<std::string>{"edit change"});
    log_.clear();
    combo_->Items().Add(L"pixel");
    combo_->Items().Add(L"cm");
    combo_->Items().Add(L"inch");
    EXPECT_EQ(combo_->ItemIndex(), -1);  // adding chooses nothing
    combo_->SetItemIndex(2);
    EXPECT_EQ(combo_->ItemIndex(), 2);
    EXPECT_EQ(combo_->Text(), L"inch");
    combo_->Items().Delete(0);
    // Deleting item 0 shifts "inch" from index 2 to 1, and the selection follows it.
    EXPECT_EQ(combo_->ItemIndex(), 1);
    combo_->SetItemIndex(7);
    EXPECT_EQ(combo_->ItemIndex(), -1);
    EXPECT_TRUE(log_.empty());
    // The user's choice fires OnSelect.
    combo_->SetStyle(csDropDownList);
    combo_->SetItemIndex(0);
    // A negative delta turns the wheel towards the user and moves the selection from item 0 to
    // item 1.
    Wheel(combo_->Widget(), -120);
    EXPECT_EQ(combo_->ItemIndex(), 1);
    EXPECT_EQ(log_, std::vector<std::string>{"combo select"});
}

TEST_F(ControlsTest, KeysBecomeMessagesForTheFocusedControl) {
    Key(edit_->Widget(), QEvent::KeyPress, Qt::Key_A, "a");
    Key(edit_->Widget(), QEvent::KeyRelease, Qt::Key_A, "a", true);  // a repeat's release is no release
    Key(edit_->Widget(), QEvent::KeyRelease, Qt::Key_A, "a");
    // The edit acts first (its text changes), then its events run; nothing
    // bubbles to the form.
    EXPECT_EQ(edit_->Text(), L"a");
    // 65 is Qt::Key_A, which equals 'A'; one "edit up" appears because the repeat's release was
    // skipped, and no "edit down" appears because the edit has no OnKeyDown.
    EXPECT_EQ(log_, (std::vector<std::string>{"edit change", "edit up 65"}));
    log_.clear();
    // Qt::Key_Space is 32, the same as ' '.
    Key(form_->Widget(), QEvent::KeyPress, Qt::Key_Space);
    Key(form_->Widget(), QEvent::KeyRelease, Qt::Key_Space);
    EXPECT_EQ(log_, (std::vector<std::string>{"form down 32", "form up 32"}));
}

TEST_F(ControlsTest, WheelComesInNotchesAndGoesOnToTheForm) {
    // Half a notch logs nothing; the second 60 completes one notch of 120, and -360 arrives as a
    // single event of three notches.
    Wheel(form_->Widget(), 60);
    EXPECT_TRUE(log_.empty());
    Wheel(form_->Widget(), 60);
    Wheel(form_->Widget(), -360);
    EXPECT_EQ(log_, (std::vector<std::string>{"form wheel 120", "form wheel -360"}));
    log_.clear();
    // An edit does not scroll: its parent gets the wheel.
    Wheel(edit_->Widget(), 120);
    EXPECT_EQ(log_, std::vector<std::string>{"form wheel 120"});
}

TEST_F(ControlsTest, ReplacedWindowProcTakesMessagesFromTheWidget) {
    std::vector<uint32_t> seen;
    const TWndMethod own = edit_->WindowProc;
    // The replacement records the message and never calls the saved method, so the key press never
    // reaches the widget.
    edit_->WindowProc = [&](TMessage& m) { seen.push_back(m.Msg); };
    Key(edit_->Widget(), QEvent::KeyPress, Qt::Key_B, "b");
    EXPECT_EQ(edit_->Text(), L"");  // taken before the widget saw it
    EXPECT_EQ(seen, std::vector<uint32_t>{win::WM_KEYDOWN});
    edit_->WindowProc = own;
    Key(edit_->Widget(), QEvent::KeyPress, Qt::Key_B, "b");
    EXPECT_EQ(edit_->Text(), L"b");
    // Perform sends a message without an event: the events run, the widget is not involved.
    log_.clear();
    // 'C' is 67 and travels as the key code of WM_KEYUP.
    edit_->Perform(win::WM_KEYUP, 'C', 0);
    EXPECT_EQ(log_, std::vector<std::string>{"edit up 67"});
}

// The bar keeps the library's values; the user reaches Max − page + 1; code
// fires OnChange only, a user's action OnScroll (which may change the
// position) and then OnChange; wheel turns go on to the form.
TEST_F(ControlsTest, ScrollBarKeepsLibraryValuesAndFiresWhatTheLibraryFires) {
    auto* bar = New<TScrollBar>(form_, "ScrollBarX", {0, 100, 200, 17});
    bar->OnScroll = [this](TObject*, TScrollCode code, int& pos) {
        log_.push_back("scroll " + std::to_string(code) + " " + std::to_string(pos));
        if (pos > 300) pos = 300;
    };
    bar->OnChange = [this, bar](TObject*) { log_.push_back("change " + std::to_string(bar->Position())); };
    // Page 100 over the range 0..500 gives the Qt maximum 500 − 100 + 1 = 401; the small change 16
    // becomes the Qt single step, while a page action moves by the large change 32.
    bar->SetPageSize(100);
    bar->SetRange(0, 500);
    bar->SetChanges(16, 32);
    auto* q = static_cast<QScrollBar*>(bar->Widget());
    EXPECT_EQ(q->maximum(), 401);
    EXPECT_EQ(q->pageStep(), 100);
    EXPECT_EQ(q->singleStep(), 16);
    // The position is clamped to the library range [0, 500], not to the Qt maximum 401, and each
    // set fires OnChange with the clamped value.
    bar->SetPosition(900);
    EXPECT_EQ(bar->Position(), 500);
    bar->SetPosition(-4);
    EXPECT_EQ(bar->Position(), 0);
    EXPECT_EQ(log_, (std::vector<std::string>{"change 500", "change 0"}));
    log_.clear();
    // A user's page-down from 0 fires OnScroll with scPageDown and 32, then OnChange, and the Qt
    // value follows to 32.
    q->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(bar->Position(), 32);
    EXPECT_EQ(q->value(), 32);
    // The handler caps 350 to 300, so OnChange and the position both report 300.
    bar->Scroll(scTrack, 350);
    EXPECT_EQ(bar->Position(), 300);
    EXPECT_EQ(log_, (std::vector<std::string>{"scroll " + std::to_string(scPageDown) + " 32", "change 32",
                                              "scroll " + std::to_string(scTrack) + " 350", "change 300"}));
    log_.clear();
    // The wheel passes through the bar to the form and leaves the position at 300.
    Wheel(bar->Widget(), 120);
    EXPECT_EQ(log_, std::vector<std::string>{"form wheel 120"});
    EXPECT_EQ(bar->Position(), 300);
}

TEST_F(ControlsTest, PanelHoldsControlsAndACaption) {
    auto* panel = New<TPanel>(form_, "PanelTransform", {0, 136, 300, 64});
    auto* button = New<TButton>(panel, "BitBtnOk", {4, 4, 60, 24});
    // A control created with a panel as owner gets its widget parented to the panel's widget.
    EXPECT_EQ(button->Widget()->parentWidget(), panel->Widget());
    panel->SetCaption(L"strip");
    EXPECT_EQ(panel->Caption(), L"strip");
    EXPECT_NE(panel->Handle(), 0u);
}

// Each Probe records its name when destroyed, so the order list shows that the owner deletes the
// last-created component first.
TEST(TComponent, OwnerDeletesItsComponentsLastFirst) {
    std::vector<std::string> order;
    struct Probe : TComponent {
        Probe(TComponent* owner, std::string n, std::vector<std::string>& o) : TComponent(owner), order(o) {
            SetName(n);
        }
        ~Probe() override { order.push_back(Name()); }
        std::vector<std::string>& order;
    };
    auto* owner = new TComponent(nullptr);
    new Probe(owner, "first", order);
    new Probe(owner, "second", order);
    delete owner;
    EXPECT_EQ(order, (std::vector<std::string>{"second", "first"}));
}

TEST(TBitBtn, KindBringsResultRoleAndCaption) {
    struct Case {
        TBitBtnKind kind;
        TModalResult result;
        bool isDefault;
        bool isCancel;
        const wchar_t* caption;
    };
    // OK and Yes become the default button, Cancel and No the cancel button, and bkCustom sets no
    // result, no role and an empty caption.
    const Case cases[] = {
        {bkOK, mrOk, true, false, L"OK"},      {bkCancel, mrCancel, false, true, L"Cancel"},
        {bkYes, mrYes, true, false, L"&Yes"},  {bkNo, mrNo, false, true, L"&No"},
        {bkCustom, mrNone, false, false, L""},
    };
    TForm form;
    for (const Case& c : cases) {
        auto* b = New<TBitBtn>(&form, "", {0, 0, 75, 25});
        b->SetKind(c.kind);
        EXPECT_EQ(b->ModalResult(), c.result) << c.kind;
        EXPECT_EQ(b->Default(), c.isDefault) << c.kind;
        EXPECT_EQ(b->Cancel(), c.isCancel) << c.kind;
        EXPECT_EQ(b->Caption(), c.caption) << c.kind;
    }
    // A caption given first stays.
    auto* own = New<TBitBtn>(&form, "", {0, 0, 75, 25});
    // A caption set before SetKind is kept; SetKind fills in only a caption that was not given.
    own->SetCaption(L"中断");
    own->SetKind(bkCancel);
    EXPECT_EQ(own->Caption(), L"中断");
}

TEST(TButton, ClickGivesTheFormItsResultBeforeOnClick) {
    TForm form;
    auto* b = New<TButton>(&form, "ButtonOk", {0, 0, 75, 25});
    b->SetModalResult(mrOk);
    TModalResult seenInClick = mrNone;
    // The handler reads the form's result, so it sees mrOk only if the click assigned it before
    // OnClick ran.
    b->OnClick = [&](TObject*) { seenInClick = form.ModalResult(); };
    form.Show();
    testing::Click(b);
    EXPECT_EQ(seenInClick, mrOk);
    // A disabled button takes no click.
    seenInClick = mrNone;
    // The first click left mrOk on the form, so it is reset before the disabled-button check.
    form.SetModalResult(mrNone);
    b->SetEnabled(false);
    testing::Click(b);
    EXPECT_EQ(seenInClick, mrNone);
}

TEST(TProgressBar, PositionStaysInItsRangeAndStepsRoundToMin) {
    TForm form;
    auto* bar = New<TProgressBar>(&form, "ProgressBar", {8, 12, 209, 17});
    // The pairs show the default range is 0..100, with 300 clamped to 100 and -5 to 0.
    const std::pair<int, int> set[] = {{0, 0}, {99, 99}, {100, 100}, {300, 100}, {-5, 0}};
    for (const auto& [given, kept] : set) {
        bar->SetPosition(given);
        EXPECT_EQ(bar->Position(), kept) << given;
    }
    bar->SetStep(30);
    bar->SetPosition(90);
    // 90 + 30 = 120 passes Max 100, and the expected 20 is the overshoot counted again from Min 0.
    bar->StepIt();
    EXPECT_EQ(bar->Position(), 20);
}

TEST(TStatusBar, SitsAlongTheBottomAndShowsTextOrPanels) {
    TForm form;
    // With no border the client area equals the bounds, so the 19-high bar sits at 100 − 19 = 81
    // and spans the full width of 300.
    form.SetBorderStyle(bsNone);
    form.SetBounds(0, 0, 300, 100);
    auto* status = New<TStatusBar>(&form, "StatusBar", {0, 0, 10, 19});
    EXPECT_EQ(status->Top(), 81);
    EXPECT_EQ(status->Width(), 300);
    form.SetBounds(0, 0, 200, 60);  // follows its form
    // After the resize to 200x60 the bar sits at 60 − 19 = 41.
    EXPECT_EQ(status->Top(), 41);
    EXPECT_EQ(status->Width(), 200);
    TStatusPanel* first = status->AddPanel();
    first->SetWidth(80);
    first->SetText(L"x 10");
    status->AddPanel()->SetText(L"hint");
    auto parts = status->Parts();
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(parts[0].text, L"x 10");
    EXPECT_EQ(parts[0].width, 80);
    // A panel with no width set reports -1.
    EXPECT_EQ(parts[1].width, -1);
    status->SetSimplePanel(true);
    status->SetSimpleText(L"3 seconds elapsed");
    // In simple mode Parts holds a single part with the simple text, and the panels are left out.
    parts = status->Parts();
    ASSERT_EQ(parts.size(), 1u);
    EXPECT_EQ(parts[0].text, L"3 seconds elapsed");
}

// On a borderless 200x100 form, top takes rows 0..10 and bottom takes rows 80..100; left (30 wide)
// and right (40 wide) fill the band between them, and client gets the rest, 30..160 by 10..80.
TEST(TWinControl, RealignPlacesStripsInOrderThenSidesThenClient) {
    TForm form;
    form.SetBorderStyle(bsNone);
    form.SetBounds(0, 0, 200, 100);
    auto make = [&](TAlign align, TBounds b) {
        auto* c = New<TEdit>(&form, "", b);
        c->SetAlign(align);
        return c;
    };
    TEdit* top = make(alTop, {0, 0, 10, 10});
    TEdit* bottom = make(alBottom, {0, 0, 10, 20});
    TEdit* left = make(alLeft, {0, 0, 30, 10});
    TEdit* right = make(alRight, {0, 0, 40, 10});
    TEdit* client = make(alClient, {0, 0, 5, 5});
    struct Want {
        TControl* c;
        TRect r;
    };
    for (const Want& w : {Want{top, {0, 0, 200, 10}}, Want{bottom, {0, 80, 200, 100}}, Want{left, {0, 10, 30, 80}},
                          Want{right, {160, 10, 200, 80}}, Want{client, {30, 10, 160, 80}}}) {
        const TRect r = w.c->BoundsRect();
        EXPECT_EQ(std::tie(r.Left, r.Top, r.Right, r.Bottom), std::tie(w.r.Left, w.r.Top, w.r.Right, w.r.Bottom));
    }
    top->Hide();  // a hidden strip leaves its place
    // Hiding the top strip gives its 10 rows to the side strips.
    EXPECT_EQ(left->Top(), 0);
}

}  // namespace
}  // namespace vcl

namespace vcl {
namespace {

// What a form's mouse handlers see, in order, with the shift state's double flag.
struct MouseLog {
    // Entries read "down<button>[d]@x,y", "up<button>", "move[L]@x,y", "click" and "dbl"; the
    // button number is 0 for mbLeft and 1 for mbRight.
    std::vector<std::string> events;
    void Attach(TForm& form) {
        form.OnMouseDown = [this](TObject*, TMouseButton b, TShiftState s, int x, int y) {
            events.push_back("down" + std::to_string(b) + (s.Contains(ssDouble) ? "d" : "") + "@" + std::to_string(x) +
                             "," + std::to_string(y));
        };
        form.OnMouseUp = [this](TObject*, TMouseButton b, TShiftState, int, int) {
            events.push_back("up" + std::to_string(b));
        };
        form.OnMouseMove = [this](TObject*, TShiftState s, int x, int y) {
            events.push_back(std::string("move") + (s.Contains(ssLeft) ? "L" : "") + "@" + std::to_string(x) + "," +
                             std::to_string(y));
        };
        form.OnClick = [this](TObject*) { events.push_back("click"); };
        form.OnDblClick = [this](TObject*) { events.push_back("dbl"); };
    }
};

// Each row drives the injectors on a fresh form and compares the full event sequence, including
// where click and dbl fall relative to the presses.
TEST(TControlMouse, ButtonsMovesAndTheDoubleClickComeInTheLibrarysOrder) {
    struct Row {
        const char* name;
        std::function<void(TForm&)> input;
        std::vector<std::string> expected;
    };
    const std::vector<Row> rows = {
        {"press, drag, release inside: a click before the release",
         [](TForm& f) {
             testing::MouseDown(&f, mbLeft, 10, 12);
             testing::MouseMove(&f, 20, 22, TShiftState(ssLeft));
             testing::MouseUp(&f, mbLeft, 20, 22);
         },
         {"down0@10,12", "moveL@20,22", "click", "up0"}},
        {"released outside: no click",
         [](TForm& f) {
             testing::MouseDown(&f, mbLeft, 10, 12);
             testing::MouseUp(&f, mbLeft, -5, 22);
         },
         {"down0@10,12", "up0"}},
        {"right button: no click",
         [](TForm& f) {
             testing::MouseDown(&f, mbRight, 3, 4);
             testing::MouseUp(&f, mbRight, 3, 4);
         },
         {"down1@3,4", "up1"}},
        {"double click: the second press is DblClick then a press with ssDouble",
         [](TForm& f) {
             testing::MouseDown(&f, mbLeft, 5, 6);
             testing::MouseUp(&f, mbLeft, 5, 6);
             testing::DblClick(&f, 5, 6);
         },
         {"down0@5,6", "click", "up0", "dbl", "down0d@5,6", "up0"}},
        {"a move without a button", [](TForm& f) { testing::MouseMove(&f, 7, 8); }, {"move@7,8"}},
    };
    // A new form for each row keeps handlers and any double-click state from carrying over between
    // rows.
    for (const Row& row : rows) {
        TForm form;
        form.SetBounds(0, 0, 200, 150);
        form.Show();
        MouseLog log;
        log.Attach(form);
        row.input(form);
        EXPECT_EQ(log.events, row.expected) << row.name;
    }
}

// The form sits at (30,40), so the handler gets the point in screen coordinates; mapping it back
// to client coordinates gives the injected (15,25).
TEST(TControlMouse, WheelInjectorDeliversClientPointThroughScreenCoordinates) {
    TForm form;
    form.SetBounds(30, 40, 200, 150);
    form.Show();
    int delta = 0;
    TPoint at;
    form.OnMouseWheel = [&](TObject*, TShiftState, int d, TPoint p, bool& handled) {
        delta = d;
        at = form.ScreenToClient(p);
        handled = true;
    };
    testing::Wheel(&form, 15, 25, -240);
    EXPECT_EQ(delta, -240);
    EXPECT_EQ(at.X, 15);
    EXPECT_EQ(at.Y, 25);
}

}  // namespace
}  // namespace vcl
