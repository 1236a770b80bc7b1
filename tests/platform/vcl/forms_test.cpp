/*
 * Tests the Qt-based TForm and TApplication. They cover how a modal dialog ends by button, key or
 * close box, and the order of its show, query, close and hide events. They also check what each
 * close action does, and how outer bounds, client size and window rectangles follow the frame
 * metrics modelled for each border style. Further tests cover centring on first show, painting
 * into the backing image, and CreateForm's main-form and reference rules. The last ones check an
 * MDI frame's document windows. The TApplication tests share Application(): each asserts it starts
 * with no main form and ends with DestroyComponents, so the next one starts empty. A modal run
 * needs testing::ExpectModal registered for the form's class name before ShowModal, which runs the
 * script once the form is modal.
 */
#include "platform/vcl/forms.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCloseEvent>
#include <QWidget>

#include <string>
#include <vector>

#include "platform/vcl/buttons.h"
#include "platform/vcl/standard_controls.h"
#include "platform/vcl/testing.h"
#include "platform/win/dib.h"
#include "platform/win/keyboard.h"
#include "platform/win/system_metrics.h"

namespace vcl {
namespace {

// Records the form's events in the order they run.
struct EventLog {
    std::vector<std::string> seen;
    void Watch(TForm& f) {
        f.OnShow = [this](TObject*) { seen.push_back("show"); };
        f.OnHide = [this](TObject*) { seen.push_back("hide"); };
        f.OnActivate = [this](TObject*) { seen.push_back("activate"); };
        // refuse counts down with each query. With refuse = 1, the first query logs "closequery
        // refused" and answers no (1 <= 0 is false). The second query sees 0 and answers yes.
        f.OnCloseQuery = [this](TObject*, bool& can) {
            seen.push_back(refuse > 0 ? "closequery refused" : "closequery");
            can = refuse-- <= 0;
        };
        f.OnClose = [this](TObject*, TCloseAction& action) {
            seen.push_back("close");
            // The action OnClose hands back decides what Close does next; caHide is the default
            // here.
            action = closeAction;
        };
    }
    int refuse = 0;  // how many close queries say no
    TCloseAction closeAction = caHide;
};

// A dialog as the program's dialogs are: OK is the default button, Cancel
// the cancel button.
class Dialog : public TForm {
public:
    Dialog() {
        // ExpectModal matches on this class name, so "TFormDialog" is the name every modal test
        // names.
        SetClassName("TFormDialog");
        SetBorderStyle(bsDialog);
        SetBounds(0, 0, 300, 200);
        Edit = New<TEdit>(this, "EditName", {8, 8, 120, 21});
        Check = New<TCheckBox>(this, "CheckBoxOption", {8, 40, 120, 17});
        Ok = New<TBitBtn>(this, "BitBtnOk", {8, 100, 75, 25});
        // The kinds give the buttons their results: the cases below show that a click on OK ends
        // with mrOk and a click on Cancel ends with mrCancel.
        Ok->SetKind(bkOK);
        Cancel = New<TBitBtn>(this, "BitBtnCancel", {100, 100, 75, 25});
        Cancel->SetKind(bkCancel);
    }
    TEdit* Edit;
    TCheckBox* Check;
    TBitBtn* Ok;
    TBitBtn* Cancel;
};

TEST(TForm, ModalEndingsGiveTheirResultAndRunTheCloseEvents) {
    struct Case {
        const char* name;
        std::function<void(Dialog&)> act;
        int refuse;
        TModalResult result;
        std::vector<std::string> events;
    };
    // This is the event order of every plain ending, from ShowModal to the hidden form.
    const std::vector<std::string> ended = {"show", "activate", "closequery", "close", "hide"};
    const std::vector<Case> cases = {
        {"OK button", [](Dialog& d) { testing::Click(d.Ok); }, 0, mrOk, ended},
        {"Cancel button", [](Dialog& d) { testing::Click(d.Cancel); }, 0, mrCancel, ended},
        {"close box",
         [](Dialog& d) {
             // A close-box ending answers mrCancel, the same as Escape.
             QCloseEvent e;
             QApplication::sendEvent(d.Widget(), &e);
             detail::CheckTopModalEnd();
         },
         0, mrCancel, ended},
        {"Escape in the edit",
         [](Dialog& d) {
             d.Edit->SetFocus();
             testing::Key(win::VK_ESCAPE);
         },
         0, mrCancel, ended},
        {"Enter in the edit",
         [](Dialog& d) {
             d.Edit->SetFocus();
             testing::Key(win::VK_RETURN);
         },
         0, mrOk, ended},
        // A check box is no button: Enter there still means the default one.
        {"Enter in the focused check box",
         [](Dialog& d) {
             d.Check->SetFocus();
             testing::Key(win::VK_RETURN);
         },
         0, mrOk, ended},
        {"Enter on the focused Cancel button",
         [](Dialog& d) {
             // A focused button takes Enter itself, so Enter here gives Cancel's mrCancel, not the
             // default button's mrOk.
             d.Cancel->SetFocus();
             testing::Key(win::VK_RETURN);
         },
         0, mrCancel, ended},
        {"close query refusing once",
         [](Dialog& d) {
             // With refuse = 1, the first click sets mrOk, but the refused query resets the result
             // to mrNone and the form stays modal. The second click ends it.
             testing::Click(d.Ok);
             EXPECT_EQ(d.ModalResult(), mrNone);  // refused: the form goes on
             testing::Click(d.Ok);
         },
         1,
         mrOk,
         {"show", "activate", "closequery refused", "closequery", "close", "hide"}},
    };
    // Each case gets a new dialog and log. The script is registered before ShowModal, which runs
    // it and then returns the result.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Dialog dialog;
        EventLog log;
        log.Watch(dialog);
        log.refuse = c.refuse;
        testing::ExpectModal("TFormDialog", [&](TForm&) { c.act(dialog); });
        EXPECT_EQ(dialog.ShowModal(), c.result);
        EXPECT_EQ(log.seen, c.events);
        // Whatever ended the run, the dialog is hidden and no longer modal afterwards.
        EXPECT_FALSE(dialog.Visible());
        EXPECT_FALSE(dialog.Modal());
    }
}

TEST(TForm, OnClickMayTakeTheButtonsModalResultBack) {
    Dialog dialog;
    int clicks = 0;
    // The button's result is already set when OnClick runs, which is why SetModalResult(mrNone)
    // can take it back on the first click.
    dialog.Ok->OnClick = [&](TObject*) {
        // A dialog that finds its input wrong stays open.
        if (++clicks == 1) dialog.SetModalResult(mrNone);
    };
    testing::ExpectModal("TFormDialog", [&](TForm&) {
        testing::Click(dialog.Ok);
        EXPECT_TRUE(dialog.Modal());
        testing::Click(dialog.Ok);
    });
    EXPECT_EQ(dialog.ShowModal(), mrOk);
    EXPECT_EQ(clicks, 2);
}

TEST(TForm, DisabledButtonsAndCloseActionNoneKeepTheFormOpen) {
    Dialog dialog;
    EventLog log;
    log.Watch(dialog);
    log.closeAction = caNone;
    testing::ExpectModal("TFormDialog", [&](TForm&) {
        // A disabled Cancel button answers neither Escape nor a click, so the result stays mrNone.
        dialog.Cancel->SetEnabled(false);
        testing::Key(win::VK_ESCAPE);
        testing::Click(dialog.Cancel);
        EXPECT_EQ(dialog.ModalResult(), mrNone);
        testing::Click(dialog.Ok);  // OnClose answers caNone
        EXPECT_EQ(dialog.ModalResult(), mrNone);
        // Once OnClose answers caHide again, the next OK click ends the run with mrOk.
        log.closeAction = caHide;
        testing::Click(dialog.Ok);
    });
    EXPECT_EQ(dialog.ShowModal(), mrOk);
}

TEST(TForm, ModalFormWithoutScriptOrLeftOpenIsAFaultAndAnswersCancel) {
    std::vector<std::string> faults;
    // The hook collects each fault as text instead of failing the test, so the three expected
    // faults can be checked.
    testing::Enable([&](const std::string& f) { faults.push_back(f); });
    {
        Dialog dialog;
        dialog.SetCaption(L"Name");
        // With no script registered, ShowModal reports a fault naming the class and caption and
        // answers mrCancel.
        EXPECT_EQ(dialog.ShowModal(), mrCancel);
        // An empty script leaves the form open. ShowModal reports it as still open, answers
        // mrCancel and hides the form.
        testing::ExpectModal("TFormDialog", [](TForm&) {});
        EXPECT_EQ(dialog.ShowModal(), mrCancel);
        EXPECT_FALSE(dialog.Visible());
        // This script is never used. testing::TearDown reports the leftover TFormOther script as
        // the third fault.
        testing::ExpectModal("TFormOther", [](TForm&) {});
        testing::TearDown();
    }
    // The hook goes back to failing the test on any fault, so later tests run strict again.
    testing::Enable([](const std::string& f) { ADD_FAILURE() << f; });
    ASSERT_EQ(faults.size(), 3u);
    EXPECT_NE(faults[0].find("TFormDialog \"Name\""), std::string::npos) << faults[0];
    EXPECT_NE(faults[1].find("still open"), std::string::npos) << faults[1];
    EXPECT_NE(faults[2].find("TFormOther"), std::string::npos) << faults[2];
}

TEST(TForm, CloseAskesTheQueryThenHidesFreesOrMinimises) {
    struct Case {
        TCloseAction action;
        bool visible;
        bool freed;
    };
    // Close asks the query, then does what OnClose answers. caHide hides the form, and caNone
    // leaves it shown. caFree destroys it once the events are processed. caMinimize keeps it
    // visible but minimised.
    for (const Case c : {Case{caHide, false, false}, Case{caNone, true, false}, Case{caFree, false, true},
                         Case{caMinimize, true, false}}) {
        SCOPED_TRACE(c.action);
        auto* form = new TForm;
        bool destroyed = false;
        form->OnDestroy = [&](TObject*) { destroyed = true; };
        EventLog log;
        log.Watch(*form);
        log.closeAction = c.action;
        form->Show();
        form->Close();
        QApplication::processEvents();  // a freed form goes once its events are done
        EXPECT_EQ(destroyed, c.freed);
        // A freed form is gone, so it is not touched again.
        if (c.freed) continue;
        EXPECT_EQ(form->Visible(), c.visible);
        if (c.action == caMinimize) EXPECT_EQ(form->WindowState(), wsMinimized);
        // Free destroys the form at once. Unlike caFree, it does not wait for the event loop.
        form->Free();
        EXPECT_TRUE(destroyed);
    }
}

TEST(TForm, BoundsIncludeTheModelledFrameOfEachBorderStyle) {
    using M = win::Metrics;
    struct Case {
        TFormBorderStyle style;
        int side;     // frame at the left, right and bottom
        int caption;  // caption bar above the top frame
    };
    // side is the frame on the left, right and bottom, and caption is the bar above the top frame.
    // With bsNone both are 0, so the client is the full 400 × 300.
    const Case cases[] = {
        {bsNone, 0, 0},
        {bsSingle, M::kDialogFrame, M::kCaption},
        {bsSizeable, M::kSizingFrame, M::kCaption},
        {bsDialog, M::kDialogFrame, M::kCaption},
        {bsToolWindow, M::kDialogFrame, M::kToolCaption},
        {bsSizeToolWin, M::kSizingFrame, M::kToolCaption},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        TForm form;
        form.SetBorderStyle(c.style);
        form.SetBounds(100, 50, 400, 300);
        form.Show();
        QApplication::processEvents();
        EXPECT_EQ(form.Left(), 100);
        EXPECT_EQ(form.Top(), 50);
        EXPECT_EQ(form.Width(), 400);
        EXPECT_EQ(form.Height(), 300);
        EXPECT_EQ(form.ClientWidth(), 400 - 2 * c.side);
        EXPECT_EQ(form.ClientHeight(), 300 - 2 * c.side - c.caption);
        // The window rectangle is the outer bounds: right = 100 + 400 = 500 and bottom = 50 + 300
        // = 350.
        win::RECT r;
        ASSERT_TRUE(win::GetWindowRect(form.Handle(), &r));
        EXPECT_EQ(r.left, 100);
        EXPECT_EQ(r.top, 50);
        EXPECT_EQ(r.right, 500);
        EXPECT_EQ(r.bottom, 350);
        // What the pen code does: the window's rectangle plus the frame metrics
        // gives the client origin.
        win::POINT origin{0, 0};
        ASSERT_TRUE(win::ClientToScreen(form.Handle(), &origin));
        EXPECT_EQ(origin.x, r.left + c.side);
        EXPECT_EQ(origin.y, r.top + c.side + c.caption);
        // For a sizeable frame, the modelled metrics must agree with what GetSystemMetrics reports
        // for frame and caption.
        if (c.style == bsSizeable) {
            EXPECT_EQ(origin.x, r.left + win::GetSystemMetrics(win::SM_CXFRAME));
            EXPECT_EQ(origin.y,
                      r.top + win::GetSystemMetrics(win::SM_CYFRAME) + win::GetSystemMetrics(win::SM_CYCAPTION));
        }
        // The client size is the backing image's: one pixel is one pixel.
        const testing::TSurface s = testing::Surface(form.Handle());
        EXPECT_EQ(s.Width, form.ClientWidth());
        EXPECT_EQ(s.Height, form.ClientHeight());
        EXPECT_EQ(form.Widget()->devicePixelRatioF(), 1.0);
        // Setting the client size grows the outer size by the frame. For example, the width
        // becomes 250 + 2 × side.
        form.SetClientWidth(250);
        form.SetClientHeight(120);
        EXPECT_EQ(form.Width(), 250 + 2 * c.side);
        EXPECT_EQ(form.Height(), 120 + 2 * c.side + c.caption);
        EXPECT_EQ(form.ClientWidth(), 250);
    }
}

TEST(TForm, SizingFromOutsideIsReadBackThroughTheFrame) {
    TForm form;
    form.SetBounds(10, 20, 300, 200);
    int resized = 0;
    form.OnResize = [&](TObject*) { ++resized; };
    form.Show();
    QApplication::processEvents();
    // The count is zeroed after showing, so only the outside resize is counted, and it must fire
    // OnResize exactly once.
    resized = 0;
    // setGeometry places the client area, and the form reads its outer bounds back through the
    // frame. The literals imply 4 at the sides and bottom and 27 above. Left is 40 - 4 = 36 and
    // Top is 60 - 27 = 33. Width is 500 + 2 × 4 = 508 and Height is 400 + 27 + 4 = 431.
    form.Widget()->setGeometry(40, 60, 500, 400);  // as a window manager would
    QApplication::processEvents();
    EXPECT_EQ(form.Left(), 40 - 4);
    EXPECT_EQ(form.Top(), 60 - 27);
    EXPECT_EQ(form.Width(), 508);
    EXPECT_EQ(form.Height(), 431);
    EXPECT_EQ(resized, 1);
}

TEST(TForm, ScreenCentredFormsCentreOnTheFreeAreaWhenFirstShown) {
    TForm form;
    form.SetPosition(poScreenCenter);
    form.SetBounds(0, 0, 200, 100);
    form.Show();
    const QRect a = QApplication::primaryScreen()->availableGeometry();
    // The form centres on the screen's available area. On an area 1920 wide starting at 0, Left
    // would be (1920 - 200) / 2 = 860.
    EXPECT_EQ(form.Left(), a.x() + (a.width() - 200) / 2);
    EXPECT_EQ(form.Top(), a.y() + (a.height() - 100) / 2);
    form.Hide();
    form.SetBounds(5, 6, 200, 100);
    form.Show();  // only the first show places it
    EXPECT_EQ(form.Left(), 5);
}

TEST(TForm, PaintRunsForInvalidPartsOnlyAndDrawsIntoTheBacking) {
    TForm form;
    form.SetBorderStyle(bsNone);
    form.SetBounds(0, 0, 40, 30);
    int paints = 0;
    std::uint32_t colour = 0x00FF0000;
    form.OnPaint = [&](TObject*) {
        ++paints;
        // Draw with GDI's copy into the client area through the form's canvas.
        void* bits = nullptr;
        const win::HBITMAP bmp = win::CreateDIBSection(0, 40, 30, &bits);
        std::fill_n(static_cast<std::uint32_t*>(bits), 40 * 30, colour);
        const win::HDC mem = win::CreateCompatibleDC(0);
        win::SelectObject(mem, bmp);
        // Drawing through the canvas handle writes into the form's backing image, which is what
        // the surface reads.
        win::BitBlt(form.Canvas()->Handle(), 0, 0, 40, 30, mem, 0, 0, win::SRCCOPY);
        win::DeleteDC(mem);
        win::DeleteObject(bmp);
    };
    form.Show();
    QApplication::processEvents();  // shown: it was all invalid
    form.Update();
    EXPECT_EQ(paints, 1);
    // The stored 0x00FF0000 reads back from the surface as 0xFFFF0000, with the top byte set.
    EXPECT_EQ(testing::Surface(form.Handle()).Pixel(5, 5), 0xFFFF0000u);
    form.Widget()->repaint();  // uncovering needs no paint: the backing is shown
    EXPECT_EQ(paints, 1);
    colour = 0x0000FF00;
    // Repaint paints at once, so the count reaches 2 and the new colour shows.
    form.Repaint();
    EXPECT_EQ(paints, 2);
    EXPECT_EQ(testing::Surface(form.Handle()).Pixel(5, 5), 0xFF00FF00u);
}

// A form whose OnCreate looks at the global it is created into.
struct Made : TForm {
    Made(TComponent* owner, Made** global) : TForm(owner) {
        // sawItself is true only if CreateForm stored the new form in the global before OnCreate
        // ran.
        OnCreate = [this, global](TObject*) { sawItself = *global == this; };
    }
    bool sawItself = false;
};
Made* gFirst = nullptr;
Made* gSecond = nullptr;

TEST(TApplication, CreateFormSetsTheReferenceBeforeOnCreateAndTheFirstIsMain) {
    TApplication& app = Application();
    ASSERT_EQ(app.MainForm(), nullptr);
    // CreateForm takes the global by reference and fills it in from what the factory returns.
    app.CreateForm(gFirst, [&] { return new Made(&app, &gFirst); });
    app.CreateForm(gSecond, [&] { return new Made(&app, &gSecond); });
    EXPECT_TRUE(gFirst->sawItself);
    EXPECT_TRUE(gSecond->sawItself);
    EXPECT_EQ(app.MainForm(), gFirst);
    EXPECT_EQ(gSecond->Owner(), &app);
    // DestroyComponents frees both forms and clears the main form. The globals are reset by hand
    // because they would point to freed forms.
    app.DestroyComponents();
    EXPECT_EQ(app.MainForm(), nullptr);
    gFirst = gSecond = nullptr;
}

TEST(TApplication, RestoringTheMainFormAndLosingTheActivationFireTheirEvents) {
    TApplication& app = Application();
    ASSERT_EQ(app.MainForm(), nullptr);
    TForm* main = nullptr;
    TForm* other = nullptr;
    // Without a factory, CreateForm makes a plain TForm. The first one made becomes the main form.
    app.CreateForm(main);
    app.CreateForm(other);
    std::vector<std::string> log;
    app.OnRestore = [&](TObject* sender) { log.push_back(sender == &app ? "restore" : "restore?"); };
    app.OnDeactivate = [&](TObject* sender) { log.push_back(sender == &app ? "deactivate" : "deactivate?"); };
    main->Show();
    other->Show();
    main->SetWindowState(wsMinimized);
    other->SetWindowState(wsMinimized);
    other->SetWindowState(wsNormal);  // not the main form: no restore
    // Only the main form leaving its minimised state fires OnRestore, once, with the application
    // as sender.
    main->SetWindowState(wsMaximized);
    QEvent deactivate(QEvent::ApplicationDeactivate);
    // The application's Qt deactivation event reaches OnDeactivate.
    QCoreApplication::sendEvent(QCoreApplication::instance(), &deactivate);
    EXPECT_EQ(log, (std::vector<std::string>{"restore", "deactivate"}));
    // The handlers capture the local log by reference, and Application() outlives this test, so
    // they are cleared before the log goes out of scope.
    app.OnRestore = nullptr;
    app.OnDeactivate = nullptr;
    app.DestroyComponents();
}

TEST(TForm, AFrameListsItsDocumentWindowsTopFirst) {
    TApplication& app = Application();
    ASSERT_EQ(app.MainForm(), nullptr);
    TForm* frame = nullptr;
    app.CreateForm(frame);
    frame->SetFormStyle(fsMDIForm);
    // The document windows are owned by the application, not the frame. The frame counts them by
    // their style alone, so the plain tool form is not among them.
    auto* a = new TForm(&app);
    a->SetFormStyle(fsMDIChild);
    auto* b = new TForm(&app);
    b->SetFormStyle(fsMDIChild);
    auto* tool = new TForm(&app);  // not a document window
    EXPECT_EQ(frame->MDIChildCount(), 2);
    // The last child made, b, is active and is listed first, so index 1 is a.
    EXPECT_EQ(frame->ActiveMDIChild(), b);
    EXPECT_EQ(frame->MDIChildren(1), a);
    a->Show();
    QApplication::setActiveWindow(a->Widget());
    EXPECT_EQ(frame->ActiveMDIChild(), a);
    // A tool window taking the focus leaves the active document as it was.
    tool->Show();
    QApplication::setActiveWindow(tool->Widget());
    EXPECT_EQ(frame->ActiveMDIChild(), a);
    a->Free();
    // Freeing a leaves b active and as the only child, so index 1 is empty.
    EXPECT_EQ(frame->ActiveMDIChild(), b);
    EXPECT_EQ(frame->MDIChildren(1), nullptr);
    app.DestroyComponents();
}

TEST(TForm, DocumentWindowsKeepTheirBoundsInsideTheFrameAlsoMaximised) {
    TApplication& app = Application();
    ASSERT_EQ(app.MainForm(), nullptr);
    TForm* frame = nullptr;
    app.CreateForm(frame);
    frame->SetFormStyle(fsMDIForm);
    frame->SetBounds(0, 0, 900, 700);
    frame->Show();
    auto* child = new TForm(&app);
    child->SetFormStyle(fsMDIChild);
    child->SetBounds(30, 40, 400, 300);
    child->Show();
    using M = win::Metrics;
    struct Case {
        TWindowState state;
        int clientWidth, clientHeight;
    };
    // The frame's area: its client less nothing (no strips here).
    const int areaW = frame->ClientWidth(), areaH = frame->ClientHeight();
    // The third case returns from maximised to normal. 392 × 269 must equal the first case's
    // computed client size, so the child regains its 400 × 300 bounds.
    for (const Case& c : {Case{wsNormal, 400 - 2 * M::kSizingFrame, 300 - 2 * M::kSizingFrame - M::kCaption},
                          Case{wsMaximized, areaW, areaH}, Case{wsNormal, 392, 269}}) {
        child->SetWindowState(c.state);
        EXPECT_EQ(child->WindowState(), c.state);
        EXPECT_EQ(child->ClientWidth(), c.clientWidth) << c.state;
        EXPECT_EQ(child->ClientHeight(), c.clientHeight) << c.state;
        // The window rectangle and the frame metrics give the client's origin.
        win::RECT r;
        ASSERT_TRUE(win::GetWindowRect(child->Handle(), &r));
        const QPoint origin = child->Widget()->mapToGlobal(QPoint(0, 0));
        // The drawn frame is where the window rectangle says.
        const QWidget* sub = child->Widget()->parentWidget();
        EXPECT_EQ(sub->mapToGlobal(QPoint(0, 0)), QPoint(r.left, r.top));
        EXPECT_EQ(sub->width(), r.right - r.left);
        EXPECT_EQ(origin.x(), r.left + win::GetSystemMetrics(win::SM_CXFRAME));
        EXPECT_EQ(origin.y(),
                  r.top + win::GetSystemMetrics(win::SM_CYFRAME) + win::GetSystemMetrics(win::SM_CYCAPTION));
    }
    // After maximising and restoring, the child's outer bounds are those it was given.
    EXPECT_EQ(child->Left(), 30);
    EXPECT_EQ(child->Top(), 40);
    EXPECT_EQ(child->Width(), 400);
    // Its close box asks the form, which decides.
    bool asked = false;
    child->OnCloseQuery = [&](TObject*, bool& canClose) {
        asked = true;
        canClose = false;
    };
    // Closing the frame widget, as its close box would, asks OnCloseQuery. The answer of false
    // keeps the child visible.
    child->Widget()->parentWidget()->close();
    app.ProcessMessages();
    EXPECT_TRUE(asked);
    EXPECT_TRUE(child->Visible());
    app.DestroyComponents();
}

}  // namespace
}  // namespace vcl
