// Menus, actions and the key router.
//
// TMenuItem is one item of a menu: a caption ('&' marks the access key, "-"
// makes the item a separator),
// enabled, checked and visible flags, a shortcut shown after the caption, and
// OnClick. An item with items of its own opens a submenu, and its OnClick
// runs when that submenu opens (the main menu's opening handlers). An item
// linked to a TAction shows the action's caption, check mark and shortcut
// (setting them on the item sets the action's), and clicking it executes the
// action; it is enabled when both it and the action are, and disabling the
// item leaves the action, and a key only the action carries, working. An
// item that keeps a key of its own (KeepShortCut) carries that key while it
// shows an action, and the action's key is then the action's alone.
//
// Shortcuts are never given to Qt, which would run them before the opening
// handlers. Our key router sees every key press first: a key that an item of
// the main menu carries runs the opening handler of every level from the top
// menu down, then the item's click when every level is enabled (the key is
// used either way); a key that no item carries runs the main window's action
// of that shortcut. While a form is modal the main window's keys are off.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/vcl/component.h"
#include "platform/vcl/controls.h"

class QAction;
class QMenu;
class QMenuBar;

namespace vcl {

class TForm;
class TAction;
class TActionList;

// A key with its shift keys: the virtual-key code | 0x2000 Shift | 0x4000
// Ctrl | 0x8000 Alt; 0 is none.
using TShortCut = std::uint16_t;
constexpr TShortCut scShift = 0x2000;
constexpr TShortCut scCtrl = 0x4000;
constexpr TShortCut scAlt = 0x8000;
TShortCut ShortCut(std::uint16_t key, TShiftState shift);
// The shortcut as a menu shows it ("Ctrl+Shift+S", "Tab", "F5").
std::wstring ShortCutToText(TShortCut shortCut);
// The shortcut of a text: modifier words "Ctrl+", "Shift+", "Alt+" at the
// front in any order, then one key name, all regardless of letter case. The
// names are those of the key capture dialog ("A" to "Z", "0" to "9", "F1" to
// "F12", "BkSp", "PgUp", "PgDn", "End", "Home", "Left", "Up", "Right", "Down",
// "Ins", "Del", and ":" ";" "," "-" "." "@" "[" "\\" "]" with the codes of
// the Japanese layout's keys). Anything else, modifiers alone included, is 0.
TShortCut TextToShortCut(const std::wstring& text);

class TMenuItem : public TComponent {
public:
    explicit TMenuItem(TComponent* owner);
    ~TMenuItem() override;

    const std::wstring& Caption() const;
    void SetCaption(const std::wstring& caption);
    bool Enabled() const;
    void SetEnabled(bool enabled);
    bool Checked() const;
    void SetChecked(bool checked);
    bool Visible() const { return visible_; }
    void SetVisible(bool visible);
    TShortCut ShortCut() const;
    void SetShortCut(TShortCut shortCut);
    // Whether the item keeps a key of its own: its ShortCut is then its own,
    // never its action's, and setting it leaves the action's key alone.
    bool KeepShortCut() const { return keepShortCut_; }
    void SetKeepShortCut(bool keep);
    // Links the item to an action (null unlinks): the action's caption,
    // flags and shortcut show, and a click executes it.
    TAction* Action() const { return action_; }
    void SetAction(TAction* action);

    // The items of its submenu, in order.
    void Add(TMenuItem* item);
    void Remove(TMenuItem* item);
    int Count() const { return static_cast<int>(items_.size()); }
    TMenuItem* Items(int i) const;
    TMenuItem* Parent() const { return parent_; }

    // What choosing the item does: the action's Execute, else OnClick.
    virtual void Click();
    // Runs the submenu's opening handler (OnClick of an item with items).
    void Opening();
    TNotifyEvent OnClick;

    // The Qt parts, for platform code: the item's QAction, and the QMenu of
    // its submenu (made when it gets its first item).
    QAction* Handle() const;
    QMenu* SubMenu() const;

private:
    friend class TAction;
    friend class TMainMenu;
    void ActionChanged();
    void Apply();
    struct Impl;
    std::unique_ptr<Impl> impl_;
    TMenuItem* parent_ = nullptr;
    std::vector<TMenuItem*> items_;
    TAction* action_ = nullptr;
    bool visible_ = true;
    bool keepShortCut_ = false;
};

// The menu bar of a form: its Items are the top menus.
class TMainMenu : public TComponent {
public:
    explicit TMainMenu(TComponent* owner);
    ~TMainMenu() override;

    TMenuItem* Items() const { return items_; }
    // The item carrying the shortcut, searched depth first; null when none.
    TMenuItem* FindItem(TShortCut shortCut) const;
    // Runs a shortcut as the key router does: true when an item carries it
    // (whether or not it then ran).
    bool IsShortCut(TShortCut shortCut);

    // Shows the menu as the form's menu bar, a strip along its top (once;
    // TForm::SetMenu calls it).
    void AttachTo(TForm* form);
    // The menu bar widget; null until shown.
    QMenuBar* Bar() const;

private:
    TMenuItem* items_;
};

class TAction : public TComponent {
public:
    explicit TAction(TComponent* owner);
    ~TAction() override;

    const std::wstring& Caption() const { return caption_; }
    void SetCaption(const std::wstring& caption);
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    bool Checked() const { return checked_; }
    void SetChecked(bool checked);
    TShortCut ShortCut() const { return shortCut_; }
    void SetShortCut(TShortCut shortCut);
    TActionList* ActionList() const { return list_; }
    void SetActionList(TActionList* list);

    // Runs OnExecute when the action is enabled and has one; true then.
    bool Execute();
    TNotifyEvent OnExecute;

private:
    friend class TMenuItem;
    void Changed();
    std::wstring caption_;
    bool enabled_ = true;
    bool checked_ = false;
    TShortCut shortCut_ = 0;
    TActionList* list_ = nullptr;
    std::vector<TMenuItem*> links_;
};

class TActionList : public TComponent {
public:
    explicit TActionList(TComponent* owner);
    ~TActionList() override;

    int ActionCount() const { return static_cast<int>(actions_.size()); }
    TAction* Actions(int i) const;
    // Executes the action of the shortcut; true when one carries it.
    bool IsShortCut(TShortCut shortCut);

private:
    friend class TAction;
    std::vector<TAction*> actions_;
};

// The key router's one entry: a key press of the application. True when a
// menu item or an action took it. The main window's menu and action lists
// are offered only while no form is modal.
bool RouteShortCut(TShortCut shortCut);

// A menu that opens at a point, for a click or a key: OnPopup runs first
// (it may fill or change the items), then the menu shows and the chosen
// item's Click runs. An empty menu shows nothing.
class TPopupMenu : public TComponent {
public:
    explicit TPopupMenu(TComponent* owner);
    ~TPopupMenu() override;

    TMenuItem* Items() const { return items_; }
    // Opens at the screen point and returns once the user has chosen or
    // dismissed it. In test mode the test's script chooses (ExpectPopup).
    void Popup(int x, int y);
    TNotifyEvent OnPopup;

private:
    TMenuItem* items_;
};

namespace detail {
// Test mode (vcl::testing): answers a pop-up menu instead of the user;
// false when the test gave no answer for it. chosen is the item to click,
// or null for a dismissed menu.
using PopupScriptRunner = std::function<bool(TPopupMenu& menu, TMenuItem*& chosen)>;
void SetPopupScriptRunner(PopupScriptRunner runner);
}  // namespace detail

}  // namespace vcl
