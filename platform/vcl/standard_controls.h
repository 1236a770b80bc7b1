// The standard controls, each wrapping one Qt widget: TEdit (a one-line text
// box) and TComboBox (a list to choose from, optionally editable).
//
// Changes made in code fire what the component library fires: SetText fires
// OnChange; SetItemIndex and changes to Items fire nothing.
#pragma once

#include <memory>
#include <string>

#include "platform/vcl/controls.h"
#include "platform/vcl/strings.h"

namespace vcl {

class TEdit : public TWinControl {
public:
    explicit TEdit(TComponent* owner);

    std::wstring Text() const;
    void SetText(const std::wstring& text);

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

    // When the user chooses an item (not when code sets ItemIndex). Without
    // an OnSelect handler, the choice fires OnChange instead.
    TNotifyEvent OnSelect;
    // When the user chooses an item (without OnSelect) or types in the box.
    TNotifyEvent OnChange;

private:
    class ItemStrings;
    std::unique_ptr<ItemStrings> items_;
    TComboBoxStyle style_ = csDropDown;
};

}  // namespace vcl
