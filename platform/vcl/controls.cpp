/*
 * Bridges Qt widgets to a Windows-style message model for the control classes. A MessageFilter
 * installed on each widget turns Qt key, wheel and mouse events into TMessage values and hands
 * them to WindowProc, which by default runs Dispatch. Dispatch lets the widget handle only the
 * event it is delivering now, through DefaultHandler, and then maps messages to the mouse, click,
 * key and wheel events. TControl keeps bounds, alignment and visibility and mirrors them onto its
 * widget, while TWinControl lays out aligned children, registers handles and routes Enter and
 * Escape to dialog keys.
 */
#include "platform/vcl/controls.h"
#include "platform/vcl/screen.h"
#include "platform/win/cursor_qt.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QWheelEvent>
#include <QWidget>

#include <algorithm>

#include "platform/win/dib.h"
#include "platform/win/keyboard.h"

namespace vcl {

namespace {

// Bit 0x8000 of the key state marks a key held down.
bool Held(int vk) { return (win::GetKeyState(vk) & 0x8000) != 0; }

// The shift state of a wheel message: buttons and Shift/Control from its key
// word; Alt, which the word does not carry, from the key state.
TShiftState WheelShiftState(std::uint16_t keys) {
    TShiftState s;
    if (keys & win::MK_SHIFT) s << ssShift;
    if (keys & win::MK_CONTROL) s << ssCtrl;
    if (keys & win::MK_LBUTTON) s << ssLeft;
    if (keys & win::MK_RBUTTON) s << ssRight;
    if (keys & win::MK_MBUTTON) s << ssMiddle;
    if (Held(win::VK_MENU)) s << ssAlt;
    return s;
}

// Builds the key word a wheel message carries; Alt has no bit here, so WheelShiftState reads it
// from the key state.
std::uint16_t WheelKeys(const QWheelEvent& e) {
    std::uint16_t keys = 0;
    if (e.modifiers() & Qt::ShiftModifier) keys |= win::MK_SHIFT;
    if (e.modifiers() & Qt::ControlModifier) keys |= win::MK_CONTROL;
    if (e.buttons() & Qt::LeftButton) keys |= win::MK_LBUTTON;
    if (e.buttons() & Qt::RightButton) keys |= win::MK_RBUTTON;
    if (e.buttons() & Qt::MiddleButton) keys |= win::MK_MBUTTON;
    return keys;
}

// Uses the same bits as WheelKeys, for mouse messages; DoMouseMessage decodes them back into a
// shift state.
std::uint16_t MouseKeys(const QMouseEvent& e) {
    std::uint16_t keys = 0;
    if (e.modifiers() & Qt::ShiftModifier) keys |= win::MK_SHIFT;
    if (e.modifiers() & Qt::ControlModifier) keys |= win::MK_CONTROL;
    if (e.buttons() & Qt::LeftButton) keys |= win::MK_LBUTTON;
    if (e.buttons() & Qt::RightButton) keys |= win::MK_RBUTTON;
    if (e.buttons() & Qt::MiddleButton) keys |= win::MK_MBUTTON;
    return keys;
}

// The message of a mouse event, 0 for a button we do not report. A double
// click's second press is the DBLCLK message.
std::uint32_t MouseMessage(const QMouseEvent& e) {
    if (e.type() == QEvent::MouseMove) return win::WM_MOUSEMOVE;
    int base = 0;
    switch (e.button()) {
    case Qt::LeftButton: base = win::WM_LBUTTONDOWN; break;
    case Qt::RightButton: base = win::WM_RBUTTONDOWN; break;
    case Qt::MiddleButton: base = win::WM_MBUTTONDOWN; break;
    default: return 0;
    }
    // Each button's messages are taken as three consecutive values: base is the press, base + 1
    // the release, and any other event type, the press of a double click, base + 2.
    if (e.type() == QEvent::MouseButtonPress) return static_cast<std::uint32_t>(base);
    if (e.type() == QEvent::MouseButtonRelease) return static_cast<std::uint32_t>(base + 1);
    return static_cast<std::uint32_t>(base + 2);
}

// Covers every value from WM_MOUSEMOVE through WM_MBUTTONDBLCLK.
bool IsMouseMessage(std::uint32_t msg) { return msg >= win::WM_MOUSEMOVE && msg <= win::WM_MBUTTONDBLCLK; }

win::LPARAM KeyData(const QKeyEvent& e, bool press) {
    return win::KeyMessageData(e.nativeScanCode(), press, e.isAutoRepeat(), false);
}

}  // namespace

// Reads the live key state rather than a message, so it describes the keyboard at the moment of
// the call.
TShiftState KeyboardStateToShiftState() {
    TShiftState s;
    if (Held(win::VK_SHIFT)) s << ssShift;
    if (Held(win::VK_MENU)) s << ssAlt;
    if (Held(win::VK_CONTROL)) s << ssCtrl;
    if (Held(win::VK_LBUTTON)) s << ssLeft;
    if (Held(win::VK_RBUTTON)) s << ssRight;
    if (Held(win::VK_MBUTTON)) s << ssMiddle;
    return s;
}

// --- TControl ---------------------------------------------------------------------------

struct TControl::Impl {
    // QPointer reads null once Qt has deleted the widget, as when its parent widget is deleted, so
    // Widget() gives null rather than a freed widget.
    QPointer<QWidget> widget;
    // The input event this control's own widget is delivering now; only that
    // event may go back to the widget.
    QEvent* ownEvent = nullptr;
};

TControl::TControl(TComponent* owner) : TComponent(owner), impl_(std::make_unique<Impl>()) {
    // Perform and the filter call WindowProc, so a replacement for it sees every message before
    // Dispatch.
    WindowProc = [this](TMessage& m) { WndProc(m); };
}

TControl::~TControl() {
    if (parent_ != nullptr) std::erase(parent_->controls_, this);
    // When Qt already deleted the widget, data() is null and the delete does nothing.
    delete impl_->widget.data();
}

QWidget* TControl::Widget() const { return impl_->widget.data(); }

void TControl::SetWidget(QWidget* widget) { impl_->widget = widget; }

void TControl::SetParent(TWinControl* parent) {
    if (parent == parent_) return;
    if (parent_ != nullptr) std::erase(parent_->controls_, this);
    parent_ = parent;
    if (parent_ != nullptr) parent_->controls_.push_back(this);
    if (QWidget* w = Widget()) {
        // The widget is re-parented under the parent's widget, or detached when there is no
        // parent.
        w->setParent(parent_ != nullptr ? parent_->Widget() : nullptr);
        w->setGeometry(Left(), Top(), Width(), Height());
        // A control shows with its parent; out of any parent it must not
        // become a window of its own.
        w->setVisible(visible_ && parent_ != nullptr);
    }
    // Only aligned controls need the parent to lay out its children again.
    if (parent_ != nullptr && align_ != alNone) parent_->Realign();
}

void TControl::SetBounds(int left, int top, int width, int height) {
    // While Realign is placing the control (placing_), the bounds go to the widget; otherwise an
    // aligned child only stores the request, and Realign then reads its width or height back.
    if (parent_ != nullptr && align_ != alNone && !placing_) {
        // An aligned control keeps the size across its edge; its parent places it.
        bounds_ = TRect{left, top, left + std::max(width, 0), top + std::max(height, 0)};
        parent_->Realign();
        return;
    }
    bounds_ = TRect{left, top, left + std::max(width, 0), top + std::max(height, 0)};
    // A negative width or height is stored as 0 before it reaches the widget.
    if (QWidget* w = Widget()) w->setGeometry(left, top, Width(), Height());
}

void TControl::SetAlign(TAlign align) {
    align_ = align;
    if (parent_ != nullptr) parent_->Realign();
}

bool TControl::DialogKey(std::uint16_t, bool) { return false; }

void TControl::SetEnabled(bool enabled) {
    enabled_ = enabled;
    if (QWidget* w = Widget()) w->setEnabled(enabled);
}

void TControl::SetVisible(bool visible) {
    visible_ = visible;
    // Without a parent the widget stays hidden, as in SetParent; the flag is kept for when a
    // parent is given.
    if (QWidget* w = Widget(); w != nullptr && parent_ != nullptr) w->setVisible(visible);
    if (parent_ != nullptr && align_ != alNone) parent_->Realign();
}

void TControl::WndProc(TMessage& message) { Dispatch(message); }

bool TControl::DefaultHandler(TMessage& message) {
    QWidget* w = Widget();
    // Only the event the filter is delivering right now may reach the widget: a message from
    // Perform has no event, and any other event differs from ownEvent, so both return false.
    if (w == nullptr || message.Event == nullptr || message.Event != impl_->ownEvent) return false;
    // The event is marked accepted first, so isAccepted afterwards shows whether the widget's
    // handler ignored it.
    message.Event->accept();
    // QObject::event is public; through it the widget's own handling runs.
    static_cast<QObject*>(w)->event(message.Event);
    return message.Event->isAccepted();
}

void TControl::Dispatch(TMessage& message) {
    // A wheel message goes to the widget first; if the widget does not take it the wheel events
    // get it, and if none handles it, it passes to the parent's WindowProc unchanged, screen
    // position included.
    if (message.Msg == win::WM_MOUSEWHEEL) {
        if (DefaultHandler(message)) return;  // the widget scrolled itself
        const TShiftState shift = WheelShiftState(win::LOWORD(message.WParam));
        const TPoint pos{win::GET_X_LPARAM(message.LParam), win::GET_Y_LPARAM(message.LParam)};
        if (DoMouseWheel(shift, win::GET_WHEEL_DELTA_WPARAM(message.WParam), pos)) {
            // A result of 1 marks the wheel as handled.
            message.Result = 1;
            return;
        }
        if (parent_ != nullptr) parent_->WindowProc(message);
        return;
    }
    // Other messages reach the widget first; mouse messages then become the control's own events.
    DefaultHandler(message);
    if (IsMouseMessage(message.Msg)) DoMouseMessage(message);
}

void TControl::SetCursor(TCursor cursor) {
    cursor_ = cursor;
    QWidget* w = Widget();
    if (w == nullptr) return;
    switch (cursor) {
    case crDefault: w->unsetCursor(); break;
    case crIBeam: w->setCursor(Qt::IBeamCursor); break;
    case crHourGlass: w->setCursor(Qt::WaitCursor); break;
    case crNo: w->setCursor(Qt::ForbiddenCursor); break;
    default:
        // Positive values are looked up among the screen's cursors; any other value falls back to
        // the default cursor.
        if (cursor > 0)
            w->setCursor(win::CursorOf(Screen().Cursors(cursor)));
        else
            w->unsetCursor();
        break;
    }
}

TPoint TControl::ScreenToClient(TPoint screen) const {
    QWidget* w = Widget();
    // Without a widget the point comes back unchanged, as it does in ClientToScreen.
    if (w == nullptr) return screen;
    const QPoint p = w->mapFromGlobal(QPoint(screen.X, screen.Y));
    return {p.x(), p.y()};
}

TPoint TControl::ClientToScreen(TPoint client) const {
    QWidget* w = Widget();
    if (w == nullptr) return client;
    const QPoint p = w->mapToGlobal(QPoint(client.X, client.Y));
    return {p.x(), p.y()};
}

void TControl::DoMouseMessage(const TMessage& message) {
    const std::uint16_t keys = win::LOWORD(message.WParam);
    TShiftState shift;
    if (keys & win::MK_SHIFT) shift << ssShift;
    if (keys & win::MK_CONTROL) shift << ssCtrl;
    if (keys & win::MK_LBUTTON) shift << ssLeft;
    if (keys & win::MK_RBUTTON) shift << ssRight;
    if (keys & win::MK_MBUTTON) shift << ssMiddle;
    if (Held(win::VK_MENU)) shift << ssAlt;
    const int x = win::GET_X_LPARAM(message.LParam), y = win::GET_Y_LPARAM(message.LParam);
    if (message.Msg == win::WM_MOUSEMOVE) {
        if (OnMouseMove) OnMouseMove(this, shift, x, y);
        return;
    }
    // Each button's three messages follow the previous button's: for a right-button release, msg −
    // WM_LBUTTONDOWN is 4, which gives rel 1 and which 1.
    const std::uint32_t rel = (message.Msg - win::WM_LBUTTONDOWN) % 3;  // 0 down, 1 up, 2 double
    const std::uint32_t which = (message.Msg - win::WM_LBUTTONDOWN) / 3;
    const TMouseButton button = which == 0 ? mbLeft : which == 1 ? mbRight : mbMiddle;
    if (rel == 0) {
        // Only a left press arms a click; a press of any other button disarms it.
        clickArmed_ = button == mbLeft;
        if (OnMouseDown) OnMouseDown(this, button, shift, x, y);
    } else if (rel == 1) {
        // A click needs a left release inside the control's own rectangle after an armed press; a
        // release outside still gives OnMouseUp but no OnClick. OnClick fires before OnMouseUp.
        const bool click = clickArmed_ && button == mbLeft && x >= 0 && y >= 0 && x < Width() && y < Height();
        clickArmed_ = false;
        if (click && OnClick) OnClick(this);
        if (OnMouseUp) OnMouseUp(this, button, shift, x, y);
    } else {
        // The second press of a double click: no click follows its release.
        clickArmed_ = false;
        if (button == mbLeft && OnDblClick) OnDblClick(this);
        // The second press reaches OnMouseDown with ssDouble added, after OnDblClick.
        shift << ssDouble;
        if (OnMouseDown) OnMouseDown(this, button, shift, x, y);
    }
}

win::LRESULT TControl::Perform(std::uint32_t msg, win::WPARAM wParam, win::LPARAM lParam) {
    TMessage m;
    m.Msg = msg;
    m.WParam = wParam;
    m.LParam = lParam;
    // Perform passes no Qt event, so DefaultHandler hands nothing to the widget.
    WindowProc(m);
    return m.Result;
}

bool TControl::DoMouseWheel(TShiftState shift, int wheelDelta, TPoint mousePos) {
    bool handled = false;
    if (OnMouseWheel) OnMouseWheel(this, shift, wheelDelta, mousePos, handled);
    if (handled) return true;
    // The direction event runs only when OnMouseWheel left handled false; a negative delta is a
    // step down.
    const TMouseWheelUpDownEvent& step = wheelDelta < 0 ? OnMouseWheelDown : OnMouseWheelUp;
    if (step) step(this, shift, mousePos, handled);
    return handled;
}

// Turns the widget's key, wheel and mouse events into messages for
// WindowProc, and keeps them from Qt's own delivery (Dispatch gives them to
// the widget).
class TControl::MessageFilter : public QObject {
public:
    explicit MessageFilter(TControl* owner) : owner_(owner) {}

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        // Events for other objects pass on to Qt untouched.
        if (watched != owner_->Widget()) return false;
        // A disabled control takes no mouse; Qt then hands it to the parent.
        if (!owner_->Enabled() && dynamic_cast<TWinControl*>(owner_) == nullptr) return false;
        TMessage m;
        switch (e->type()) {
            case QEvent::KeyPress:
            case QEvent::KeyRelease: {
                const auto* k = static_cast<QKeyEvent*>(e);
                const bool press = e->type() == QEvent::KeyPress;
                // X11 repeats a held key as release and press pairs; the
                // releases are not real.
                if (!press && k->isAutoRepeat()) return false;
                const int vk = win::VirtualKeyOf(*k);
                // Keys with no virtual key code pass on to Qt untouched.
                if (vk == 0) return false;
                m.Msg = press ? win::WM_KEYDOWN : win::WM_KEYUP;
                m.WParam = static_cast<win::WPARAM>(vk);
                m.LParam = KeyData(*k, press);
                break;
            }
            case QEvent::Wheel: {
                const auto* w = static_cast<QWheelEvent*>(e);
                if (w->angleDelta().y() == 0) return false;  // sideways only
                // Fine-grained wheels (touch pads) send parts of a notch:
                // collect them and send whole notches.
                wheel_ += w->angleDelta().y();
                // With WHEEL_DELTA at its Windows value of 120, two events of 60 give totals of 60
                // and then 120, so the second sends one notch and leaves 0. The clamp keeps
                // notches × 120 within a signed 16-bit delta (273 × 120 = 32760).
                const int notches = std::clamp(wheel_ / win::WHEEL_DELTA, -273, 273);
                // A partial notch is swallowed so that Qt does not scroll the widget by it either.
                if (notches == 0) return true;
                wheel_ -= notches * win::WHEEL_DELTA;
                const auto delta = static_cast<std::int16_t>(notches * win::WHEEL_DELTA);
                const QPoint g = w->globalPosition().toPoint();
                m.Msg = win::WM_MOUSEWHEEL;
                m.WParam = win::MAKELONG(WheelKeys(*w), static_cast<std::uint16_t>(delta));
                // The wheel position is global, in screen coordinates, with each axis cut to 16
                // bits.
                m.LParam = static_cast<win::LPARAM>(
                    win::MAKELONG(static_cast<std::uint16_t>(g.x()), static_cast<std::uint16_t>(g.y())));
                break;
            }
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonRelease:
            case QEvent::MouseButtonDblClick:
            case QEvent::MouseMove: {
                const auto* me = static_cast<QMouseEvent*>(e);
                m.Msg = MouseMessage(*me);
                if (m.Msg == 0) return false;
                // Mouse positions are local to the widget, again cut to 16 bits per axis.
                const QPoint p = me->position().toPoint();
                m.WParam = MouseKeys(*me);
                m.LParam = static_cast<win::LPARAM>(
                    win::MAKELONG(static_cast<std::uint16_t>(p.x()), static_cast<std::uint16_t>(p.y())));
                break;
            }
            default:
                return false;
        }
        m.Event = e;
        // ownEvent is saved and restored around the call, so an event delivered during the handler
        // does not lose the outer one. The control owns this filter, so the QPointer on the filter
        // shows whether the control survived the handler.
        QEvent*& own = owner_->impl_->ownEvent;
        QEvent* const outer = own;
        own = e;
        const QPointer<QObject> alive(this);
        owner_->WindowProc(m);
        if (!alive.isNull()) own = outer;  // the handler may have deleted the control
        // A graphic control's widget ignores the mouse, which would then go
        // on to the parent as well.
        if (!alive.isNull() && m.Msg != win::WM_MOUSEWHEEL && IsMouseMessage(m.Msg) &&
            dynamic_cast<TWinControl*>(owner_) == nullptr)
            e->accept();
        // Returning true stops Qt's own delivery; the widget saw the event only if Dispatch passed
        // it on through DefaultHandler.
        return true;
    }

private:
    // The control owns this filter, so the pointer stays valid for the filter's whole life.
    TControl* owner_;
    // Wheel angle left over from partial notches, carried from one event to the next.
    int wheel_ = 0;
};

// --- TGraphicControl --------------------------------------------------------------------

TGraphicControl::TGraphicControl(TComponent* owner) : TControl(owner) {
    auto* widget = new QWidget;
    // Paints nothing: what the parent draws at its place shows through.
    widget->setAttribute(Qt::WA_NoSystemBackground);
    widget->setMouseTracking(true);
    SetWidget(widget);
    filter_ = std::make_unique<MessageFilter>(this);
    widget->installEventFilter(filter_.get());
}

// The filter goes in the derived destructor, before ~TControl deletes the widget, so that deletion
// sends no events through it.
TGraphicControl::~TGraphicControl() { filter_.reset(); }

// --- TWinControl ------------------------------------------------------------------------

TWinControl::TWinControl(TComponent* owner) : TControl(owner) {}

void TWinControl::SetImeMode(TImeMode mode) {
    imeMode_ = mode;
    // imDisable turns input-method input off on the widget; any other mode turns it on.
    if (QWidget* w = Widget()) w->setAttribute(Qt::WA_InputMethodEnabled, mode != imDisable);
}

TWinControl::~TWinControl() {
    // The derived parts are gone: end every connection into them, then the
    // components, then the widget (its children die with it).
    win::SetWindowProcedure(handle_, nullptr);
    filter_.reset();
    DestroyComponents();
    // Children that outlive this control find a null parent instead of a pointer to it.
    for (TControl* c : controls_) c->parent_ = nullptr;
    controls_.clear();
    // Deleting the widget deletes its Qt children as well; their QPointers then read null, so the
    // children's own destructors delete nothing a second time.
    delete Widget();
}

void TWinControl::CreateHandle(QWidget* widget, bool surface) {
    SetWidget(widget);
    // A surface is registered as a window, which also receives WM_PAINT through the procedure; any
    // other widget is registered as a control.
    handle_ = surface ? win::RegisterWindow(widget) : win::RegisterControl(widget);
    filter_ = std::make_unique<MessageFilter>(this);
    widget->installEventFilter(filter_.get());
    // Moves without a button arrive on surfaces, as they do on Windows.
    if (surface) widget->setMouseTracking(true);
    // Messages sent to the handle (and a surface's WM_PAINT) go through WindowProc.
    win::SetWindowProcedure(handle_, [this](TMessage& m) { WindowProc(m); });
}

int TWinControl::ClientWidth() const {
    QWidget* w = Widget();
    // Without a widget the client size falls back to the stored bounds.
    return w != nullptr ? w->width() : Width();
}

int TWinControl::ClientHeight() const {
    QWidget* w = Widget();
    return w != nullptr ? w->height() : Height();
}

// Lays out the visible children in three passes, in list order: top and bottom strips span the
// width, then left and right strips fill the height between them, then each alClient child gets
// the remaining rectangle. For a 200 × 150 client with a 19-high bottom bar and a 50-wide left
// panel, the bar goes to (0, 131, 200, 19), the panel to (0, 0, 50, 131) and a client child to
// (50, 0, 150, 131).
void TWinControl::Realign() {
    int top = 0, bottom = ClientHeight(), left = 0, right = ClientWidth();
    auto place = [](TControl* c, int l, int t, int w, int h) {
        // placing_ makes SetBounds apply the position to the widget instead of calling Realign
        // again.
        c->placing_ = true;
        c->SetBounds(l, t, std::max(w, 0), std::max(h, 0));
        c->placing_ = false;
    };
    for (TControl* c : controls_) {
        if (!c->Visible()) continue;
        if (c->Align() == alTop) {
            place(c, 0, top, right, c->Height());
            top += c->Height();
        } else if (c->Align() == alBottom) {
            bottom -= c->Height();
            place(c, 0, bottom, ClientWidth(), c->Height());
        }
    }
    for (TControl* c : controls_) {
        if (!c->Visible()) continue;
        if (c->Align() == alLeft) {
            place(c, left, top, c->Width(), bottom - top);
            left += c->Width();
        } else if (c->Align() == alRight) {
            right -= c->Width();
            place(c, right, top, c->Width(), bottom - top);
        }
    }
    for (TControl* c : controls_)
        if (c->Visible() && c->Align() == alClient) place(c, left, top, right - left, bottom - top);
}

// Connections made with this context end when the filter is reset in the destructor.
QObject* TWinControl::SignalContext() const { return filter_.get(); }

// Paints the visible graphic children in list order, so a later one paints over an earlier one.
void TWinControl::PaintControls() {
    for (TControl* c : controls_)
        if (auto* g = dynamic_cast<TGraphicControl*>(c); g != nullptr && g->Visible()) g->Paint();
}

TControl* TWinControl::Controls(int i) const {
    return i >= 0 && i < ControlCount() ? controls_[static_cast<size_t>(i)] : nullptr;
}

void TWinControl::SetFocus() {
    if (QWidget* w = Widget()) w->setFocus(Qt::OtherFocusReason);
}

bool TWinControl::Focused() const {
    QWidget* w = Widget();
    return w != nullptr && w->hasFocus();
}

void TWinControl::Dispatch(TMessage& message) {
    // Only key messages are handled here; everything else takes the TControl path.
    if (message.Msg != win::WM_KEYDOWN && message.Msg != win::WM_KEYUP) {
        TControl::Dispatch(message);
        return;
    }
    // The widget sees the key before OnKeyDown does.
    DefaultHandler(message);
    // key is passed by reference, so a handler may change it; the Enter and Escape test below sees
    // the new value, so setting it to 0 in OnKeyDown keeps the key from the form's buttons.
    auto key = static_cast<std::uint16_t>(message.WParam);
    if (message.Msg == win::WM_KEYUP) {
        DoKeyUp(key, KeyboardStateToShiftState());
        return;
    }
    DoKeyDown(key, KeyboardStateToShiftState());
    // Enter and Escape that the control and its handlers left go to the
    // buttons of its form (the default and the cancel button). Only a
    // focused push button keeps Enter for itself; a check box does not.
    if (key == win::VK_RETURN || key == win::VK_ESCAPE) {
        // Climbs to the topmost parent, then offers the key down the whole tree from there.
        TWinControl* form = this;
        while (form->Parent() != nullptr) form = form->Parent();
        QWidget* focus = form->Widget() != nullptr ? form->Widget()->focusWidget() : nullptr;
        // focusedButton is true only when the form's focus widget is a QPushButton.
        form->OfferDialogKey(key, qobject_cast<QPushButton*>(focus) != nullptr);
    }
}

// Searches depth-first in child order, each control before its own children, and the first
// DialogKey that returns true ends the search; TControl's own DialogKey always returns false.
bool TWinControl::OfferDialogKey(std::uint16_t key, bool focusedButton) {
    for (TControl* c : controls_) {
        if (c->DialogKey(key, focusedButton)) return true;
        auto* w = dynamic_cast<TWinControl*>(c);
        if (w != nullptr && w->OfferDialogKey(key, focusedButton)) return true;
    }
    return false;
}

void TWinControl::DoKeyDown(std::uint16_t& key, TShiftState shift) {
    if (OnKeyDown) OnKeyDown(this, key, shift);
}

void TWinControl::DoKeyUp(std::uint16_t& key, TShiftState shift) {
    if (OnKeyUp) OnKeyUp(this, key, shift);
}

}  // namespace vcl
