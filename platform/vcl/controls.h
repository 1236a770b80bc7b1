// Controls: TControl (bounds, visibility, the window procedure) and
// TWinControl (a control with a window handle, child controls and keys).
//
// Each windowed control wraps one Qt widget, placed at absolute positions in
// its parent's client area. Input reaches the program as window messages:
// the widget's key and wheel events become WM_KEYDOWN, WM_KEYUP and
// WM_MOUSEWHEEL (in notches of WHEEL_DELTA) and go to the control's
// WindowProc, which defaults to WndProc and so to Dispatch. Dispatch lets the
// Qt widget act first, as a native control does, then fires the events
// (OnKeyDown, OnMouseWheel …). A replaced WindowProc that takes a message
// stops it there: the widget never sees it. A wheel message that neither the
// widget nor the control's events take goes on to the parent.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/vcl/component.h"
#include "platform/win/messages.h"

class QObject;
class QWidget;

namespace vcl {

using win::TMessage;

struct TPoint {
    int X = 0;
    int Y = 0;
};

struct TRect {
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
};

enum TShiftStateItem : std::uint16_t {
    ssShift = 0x01,
    ssAlt = 0x02,
    ssCtrl = 0x04,
    ssLeft = 0x08,
    ssRight = 0x10,
    ssMiddle = 0x20,
    ssDouble = 0x40,
};

// The modifier keys and mouse buttons held with an input event.
class TShiftState {
public:
    constexpr TShiftState() = default;
    constexpr explicit TShiftState(std::uint16_t bits) : bits_(bits) {}
    constexpr bool Contains(TShiftStateItem item) const { return (bits_ & item) != 0; }
    constexpr TShiftState& operator<<(TShiftStateItem item) {
        bits_ |= item;
        return *this;
    }
    constexpr bool operator==(const TShiftState&) const = default;
    constexpr std::uint16_t Bits() const { return bits_; }

private:
    std::uint16_t bits_ = 0;
};

// The keys and buttons held now, from the key-state table.
TShiftState KeyboardStateToShiftState();

class TControl;
class TWinControl;

// A control's cursor: the standard ones are 0 and below, the program's own
// cursors positive indices.
using TCursor = int;
constexpr TCursor crDefault = 0;
constexpr TCursor crIBeam = -4;
constexpr TCursor crHourGlass = -11;
constexpr TCursor crNo = -18;

enum TImeMode { imDisable, imClose, imOpen, imDontCare };

// Where a control sits in its parent: placed by its bounds (alNone), or
// stretched along an edge or over what the edges leave (see Realign).
enum TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };

using TNotifyEvent = std::function<void(TObject* Sender)>;
// Key is a virtual-key code.
using TKeyEvent = std::function<void(TObject* Sender, std::uint16_t& Key, TShiftState Shift)>;
using TMouseWheelEvent =
    std::function<void(TObject* Sender, TShiftState Shift, int WheelDelta, TPoint MousePos, bool& Handled)>;
using TMouseWheelUpDownEvent = std::function<void(TObject* Sender, TShiftState Shift, TPoint MousePos, bool& Handled)>;
using TWndMethod = std::function<void(TMessage& Message)>;
enum TMouseButton { mbLeft, mbRight, mbMiddle };
using TMouseEvent = std::function<void(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)>;
using TMouseMoveEvent = std::function<void(TObject* Sender, TShiftState Shift, int X, int Y)>;

class TControl : public TComponent {
public:
    explicit TControl(TComponent* owner);
    ~TControl() override;

    TWinControl* Parent() const { return parent_; }
    // Places the control in the parent's client area; null takes it out.
    virtual void SetParent(TWinControl* parent);

    // Bounds relative to the parent's client area (a form: on the screen).
    int Left() const { return bounds_.Left; }
    int Top() const { return bounds_.Top; }
    int Width() const { return bounds_.Right - bounds_.Left; }
    int Height() const { return bounds_.Bottom - bounds_.Top; }
    TRect BoundsRect() const { return bounds_; }
    virtual void SetBounds(int left, int top, int width, int height);
    void SetLeft(int v) { SetBounds(v, Top(), Width(), Height()); }
    void SetTop(int v) { SetBounds(Left(), v, Width(), Height()); }
    void SetWidth(int v) { SetBounds(Left(), Top(), v, Height()); }
    void SetHeight(int v) { SetBounds(Left(), Top(), Width(), v); }

    TAlign Align() const { return align_; }
    void SetAlign(TAlign align);

    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    // Whether the control is meant to show; it shows when its parent does.
    bool Visible() const { return visible_; }
    virtual void SetVisible(bool visible);
    void Show() { SetVisible(true); }
    void Hide() { SetVisible(false); }

    // The cursor over the control: a standard one (crDefault, crIBeam …) or
    // a positive index of the program's own cursors (Screen().Cursors).
    TCursor Cursor() const { return cursor_; }
    void SetCursor(TCursor cursor);

    // Every message of the control goes through here. It starts as WndProc;
    // a hook may put itself in and call the procedure it replaced.
    TWndMethod WindowProc;
    // The control's own procedure: Dispatch.
    virtual void WndProc(TMessage& message);
    // The default handling of each message; see the top of this file.
    virtual void Dispatch(TMessage& message);
    // Sends a message, without an input event, through WindowProc.
    win::LRESULT Perform(std::uint32_t msg, win::WPARAM wParam, win::LPARAM lParam);

    TMouseWheelEvent OnMouseWheel;
    // Mouse buttons and moves in client coordinates. A double click comes as
    // MouseDown, Click, MouseUp, DblClick, MouseDown with ssDouble, MouseUp.
    TMouseEvent OnMouseDown;
    TMouseEvent OnMouseUp;
    TMouseMoveEvent OnMouseMove;
    TNotifyEvent OnClick;
    TNotifyEvent OnDblClick;
    TMouseWheelUpDownEvent OnMouseWheelDown;
    TMouseWheelUpDownEvent OnMouseWheelUp;

    // A screen point in the control's client coordinates, and back.
    TPoint ScreenToClient(TPoint screen) const;
    TPoint ClientToScreen(TPoint client) const;

    // The Qt widget behind the control, for platform code; null for none.
    QWidget* Widget() const;

    // The form's Enter or Escape key, offered to each control until one acts
    // on it (a button clicks itself); true when it did. focusedButton tells
    // whether some button has the focus, which then takes Enter itself.
    virtual bool DialogKey(std::uint16_t key, bool focusedButton);

protected:
    // Turns the widget's input events into messages for WindowProc (see the
    // top of this file).
    class MessageFilter;
    // Records the bounds without moving the widget, for controls that place
    // their widget themselves (a form's frame lies outside its widget).
    void StoreBounds(const TRect& bounds) { bounds_ = bounds; }
    // Adopts the widget: the control deletes it unless Qt already did.
    void SetWidget(QWidget* widget);
    // Lets the widget handle the input event behind the message, when the
    // message came from this control's own widget. True when the widget took it.
    bool DefaultHandler(TMessage& message);
    // Runs OnMouseWheel, then OnMouseWheelDown or Up; true when handled.
    virtual bool DoMouseWheel(TShiftState shift, int wheelDelta, TPoint mousePos);
    // Fires the mouse events of a WM_MOUSEMOVE or button message.
    void DoMouseMessage(const TMessage& message);

private:
    friend class TWinControl;
    bool clickArmed_ = false;  // a single press whose release is a click
    struct Impl;
    std::unique_ptr<Impl> impl_;
    TWinControl* parent_ = nullptr;
    TRect bounds_;
    TAlign align_ = alNone;
    bool placing_ = false;  // Realign is setting the bounds
    bool enabled_ = true;
    bool visible_ = true;
    TCursor cursor_ = 0;
};

class TWinControl : public TControl {
public:
    explicit TWinControl(TComponent* owner);
    ~TWinControl() override;

    // The window handle; the same for the control's whole life.
    win::HWND Handle() const { return handle_; }
    int ControlCount() const { return static_cast<int>(controls_.size()); }
    TControl* Controls(int i) const;
    void SetFocus();
    bool Focused() const;
    // Whether an input method may take the keys: imDisable keeps it off.
    TImeMode ImeMode() const { return imeMode_; }
    void SetImeMode(TImeMode mode);
    // The size of the area the child controls are placed in.
    virtual int ClientWidth() const;
    virtual int ClientHeight() const;
    // Places the aligned child controls: the top and bottom strips in the
    // order they were added, then the left and right ones in the height that
    // is left, then the client ones over the rest.
    void Realign();

    void Dispatch(TMessage& message) override;
    // The paint cycle's last step: Paint of each visible graphic control on
    // this one, in the order they were placed.
    void PaintControls();

    TKeyEvent OnKeyDown;
    TKeyEvent OnKeyUp;

protected:
    // Adopts the widget and gives it a handle: with a surface (a form) the
    // widget shows a backing image that drawing goes to; a native control
    // paints itself.
    void CreateHandle(QWidget* widget, bool surface);
    // The context to connect the widget's signals with: the connections end
    // when the control's own parts do, before the widget goes.
    QObject* SignalContext() const;
    virtual void DoKeyDown(std::uint16_t& key, TShiftState shift);
    virtual void DoKeyUp(std::uint16_t& key, TShiftState shift);

private:
    friend class TControl;
    bool OfferDialogKey(std::uint16_t key, bool focusedButton);
    std::unique_ptr<MessageFilter> filter_;
    std::vector<TControl*> controls_;
    win::HWND handle_ = 0;
    TImeMode imeMode_ = imDontCare;
};

// A control without a window of its own (a paint box): it draws on its
// parent's surface at its place, and its widget, which paints nothing, only
// takes the mouse and shows the cursor. Hidden or disabled, it lets the mouse
// through to the parent.
class TGraphicControl : public TControl {
public:
    explicit TGraphicControl(TComponent* owner);
    ~TGraphicControl() override;

    // Draws the control; its parent's paint cycle calls it while it shows.
    virtual void Paint() {}

private:
    std::unique_ptr<MessageFilter> filter_;
};

// Creates a control owned by a form or panel, named, placed in it and sized:
// New<TEdit>(this, "EditWidth", {16, 8, 80, 21}).
struct TBounds {
    int Left = 0, Top = 0, Width = 0, Height = 0;
};
template <class T>
T* New(TWinControl* owner, const std::string& name, TBounds bounds) {
    T* control = new T(owner);
    control->SetName(name);
    control->SetParent(owner);
    control->SetBounds(bounds.Left, bounds.Top, bounds.Width, bounds.Height);
    return control;
}

}  // namespace vcl
