// The standard controls, each wrapping one Qt widget: TLabel (a caption),
// TButton (a push button), TEdit (a one-line text box) and TComboBox (a list
// to choose from, optionally editable), TListBox (a list shown whole),
// TGroupBox (a framed, captioned area holding controls), TCheckBox and
// TScrollBar.
//
// Changes made in code fire what the component library fires: SetText fires
// OnChange; SetItemIndex and changes to Items fire nothing.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/vcl/controls.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/strings.h"

namespace vcl {

// A line of text on its parent. It has no window handle and takes no input.
class TLabel : public TControl {
public:
    explicit TLabel(TComponent* owner);

    std::wstring Caption() const;
    void SetCaption(const std::wstring& caption);
};

class TButton : public TWinControl {
public:
    explicit TButton(TComponent* owner);

    std::wstring Caption() const;
    void SetCaption(const std::wstring& caption);
    // Given to the form's ModalResult when the button is clicked; a modal
    // form then ends (its close events agreeing).
    TModalResult ModalResult() const { return modalResult_; }
    void SetModalResult(TModalResult result) { modalResult_ = result; }
    // Enter clicks the default button, unless another button has the focus.
    bool Default() const { return default_; }
    void SetDefault(bool value) { default_ = value; }
    // Escape clicks the cancel button.
    bool Cancel() const { return cancel_; }
    void SetCancel(bool value) { cancel_ = value; }

    // What a press does: the form's ModalResult first (so OnClick may still
    // take it back), then OnClick.
    virtual void Click();
    bool DialogKey(std::uint16_t key, bool focusedButton) override;

    TNotifyEvent OnClick;

private:
    TModalResult modalResult_ = 0;
    bool default_ = false;
    bool cancel_ = false;
};

class TEdit : public TWinControl {
public:
    explicit TEdit(TComponent* owner);

    std::wstring Text() const;
    void SetText(const std::wstring& text);
    // Selects the whole text, so that typing replaces it.
    void SelectAll();
    // The selected text; empty when nothing is selected.
    std::wstring SelText() const;

    // After every change of the text, typed or set.
    TNotifyEvent OnChange;
};

enum TComboBoxStyle { csDropDown, csDropDownList };

class TComboBox : public TWinControl {
public:
    explicit TComboBox(TComponent* owner);
    ~TComboBox() override;

    TStrings& Items();
    // The chosen item; -1 for none.
    int ItemIndex() const;
    void SetItemIndex(int index);
    // csDropDown (the default) lets the user type; csDropDownList only chooses.
    TComboBoxStyle Style() const { return style_; }
    void SetStyle(TComboBoxStyle style);
    std::wstring Text() const;
    // Chooses the listed item of that text; an editable box shows any other
    // text as typed (no item chosen), a list-only box then chooses none.
    void SetText(const std::wstring& text);
    // Whether typing in an editable box completes a listed item (on at first).
    bool AutoComplete() const { return autoComplete_; }
    void SetAutoComplete(bool value);
    // How many items the dropped-down list shows before it scrolls.
    int DropDownCount() const;
    void SetDropDownCount(int count);

    // When the user chooses an item (not when code sets ItemIndex). Without
    // an OnSelect handler, the choice fires OnChange instead.
    TNotifyEvent OnSelect;
    // When the user chooses an item (without OnSelect) or types in the box.
    TNotifyEvent OnChange;

private:
    class ItemStrings;
    std::unique_ptr<ItemStrings> items_;
    TComboBoxStyle style_ = csDropDown;
    bool autoComplete_ = true;
};

// A list of lines, one of which may be chosen. A click or a key that
// chooses another line fires OnClick (TControl's), a double click
// OnDblClick; SetItemIndex and changes to Items fire nothing.
class TListBox : public TWinControl {
public:
    explicit TListBox(TComponent* owner);
    ~TListBox() override;

    TStrings& Items();
    // The chosen line; -1 for none.
    int ItemIndex() const;
    void SetItemIndex(int index);

    // What a user's choice of a line does: chooses it, then OnClick. The
    // list's widget calls it; tests may too.
    void Choose(int index);

private:
    class ItemStrings;
    std::unique_ptr<ItemStrings> items_;
};

// A frame with a caption along its top edge; the controls placed on it
// are positioned in its area as on a panel.
class TGroupBox : public TWinControl {
public:
    explicit TGroupBox(TComponent* owner);

    std::wstring Caption() const;
    void SetCaption(const std::wstring& caption);
};

// A box to tick with its caption. SetChecked fires OnClick when the state
// changes, as a click does.
class TCheckBox : public TWinControl {
public:
    explicit TCheckBox(TComponent* owner);

    std::wstring Caption() const;
    void SetCaption(const std::wstring& caption);
    bool Checked() const;
    void SetChecked(bool checked);

    TNotifyEvent OnClick;
};

enum TScrollBarKind { sbHorizontal, sbVertical };
// What the user did to a scroll bar; scEndScroll follows the end of a drag.
enum TScrollCode { scLineUp, scLineDown, scPageUp, scPageDown, scPosition, scTrack, scTop, scBottom, scEndScroll };
using TScrollEvent = std::function<void(TObject* Sender, TScrollCode ScrollCode, int& ScrollPos)>;

// A scroll bar holding the component library's values: Min, Max (the whole
// size), Position, the page (thumb) size and the small and large changes.
// The user reaches Min … Max − page + 1. It ignores the wheel, so the
// window it sits on gets the turns.
class TScrollBar : public TWinControl {
public:
    explicit TScrollBar(TComponent* owner);

    TScrollBarKind Kind() const { return kind_; }
    void SetKind(TScrollBarKind kind);
    int Min() const { return min_; }
    int Max() const { return max_; }
    // Max below min is raised to min.
    void SetRange(int min, int max);
    int Position() const { return position_; }
    // Clamped to Min … Max; fires OnChange (not OnScroll) when it changes.
    void SetPosition(int position);
    int PageSize() const { return page_; }
    void SetPageSize(int page);
    int SmallChange() const { return smallChange_; }
    int LargeChange() const { return largeChange_; }
    void SetChanges(int smallChange, int largeChange);

    // A user's action with the position it leads to: OnScroll may change
    // the position, which is then taken (clamped) and fires OnChange. The
    // bar's own widget calls it; tests may too.
    void Scroll(TScrollCode code, int position);

    TScrollEvent OnScroll;
    TNotifyEvent OnChange;

private:
    void Apply();
    TScrollBarKind kind_ = sbHorizontal;
    int min_ = 0, max_ = 100, position_ = 0, page_ = 0;
    int smallChange_ = 1, largeChange_ = 1;
};

}  // namespace vcl
