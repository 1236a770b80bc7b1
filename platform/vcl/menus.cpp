/*
 * Turns menu items, actions and shortcuts into Qt menus, and routes key presses to them. Each
 * TMenuItem owns a QAction, plus a QMenu made when it gets its first child. Apply copies the
 * caption, shortcut text and flags into that QAction whenever the item or its linked TAction
 * changes. Shortcuts are 16-bit codes that ShortCut builds and that TextToShortCut and
 * ShortCutToText parse and print. An application event filter, installed once when a main menu or
 * action list is made, turns each key press into a shortcut for RouteShortCut, which offers it to
 * the main form's menu and then to its action lists.
 */
#include "platform/vcl/menus.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QString>
#include <algorithm>

#include "platform/vcl/forms.h"
#include "platform/win/keyboard.h"

namespace vcl {

namespace {

QString ToQString(const std::wstring& s) { return QString::fromStdWString(s); }

// The named keys besides letters, digits and F1 to F12; the punctuation keys
// carry the codes of the keys that type them on the Japanese layout, on every
// layout, so that a file of keys means the same keys everywhere.
struct TKeyName {
    const wchar_t* name;
    std::uint16_t vk;
};
// KeyOfName matches these names without regard to letter case. KeyName looks here before anything
// else, so a code listed here takes its name from the table: VK_BACK gives "BkSp" before its
// switch is reached.
constexpr TKeyName kKeyNames[] = {
    {L"BkSp", win::VK_BACK},  {L"PgUp", win::VK_PRIOR},  {L"PgDn", win::VK_NEXT},   {L"End", win::VK_END},
    {L"Home", win::VK_HOME},  {L"Left", win::VK_LEFT},   {L"Up", win::VK_UP},       {L"Right", win::VK_RIGHT},
    {L"Down", win::VK_DOWN},  {L"Ins", win::VK_INSERT},  {L"Del", win::VK_DELETE},  {L":", win::VK_OEM_1},
    {L";", win::VK_OEM_PLUS}, {L",", win::VK_OEM_COMMA}, {L"-", win::VK_OEM_MINUS}, {L".", win::VK_OEM_PERIOD},
    {L"@", win::VK_OEM_3},    {L"[", win::VK_OEM_4},     {L"\\", win::VK_OEM_5},    {L"]", win::VK_OEM_6},
};

// Only ASCII a to z are folded, so SameText is blind to case only for ASCII letters; every other
// character must match exactly.
wchar_t Upper(wchar_t c) { return c >= L'a' && c <= L'z' ? static_cast<wchar_t>(c - L'a' + L'A') : c; }

bool SameText(std::wstring_view a, std::wstring_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](wchar_t x, wchar_t y) { return Upper(x) == Upper(y); });
}

// The code of one key name; 0 when it names none.
std::uint16_t KeyOfName(std::wstring_view name) {
    // A single character names a letter or digit key, whose code equals its uppercase character:
    // "q" gives 'Q', 0x51.
    if (name.size() == 1) {
        const wchar_t c = Upper(name[0]);
        if ((c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9')) return static_cast<std::uint16_t>(c);
    }
    // "F" with one or two digits: "F5" gives VK_F1 + 4 and "f12" gives VK_F1 + 11. "F0", "F05"
    // (leading zero) and "F13" give 0, as does an F name holding a non-digit.
    if ((name.size() == 2 || name.size() == 3) && Upper(name[0]) == L'F') {
        int n = 0;
        for (wchar_t c : name.substr(1)) {
            if (c < L'0' || c > L'9') return 0;
            n = n * 10 + (c - L'0');
        }
        if (name[1] != L'0' && n >= 1 && n <= 12) return static_cast<std::uint16_t>(win::VK_F1 + n - 1);
        return 0;
    }
    // Any other name must be one of the table's names.
    for (const TKeyName& k : kKeyNames)
        if (SameText(name, k.name)) return k.vk;
    return 0;
}

// Names of the keys a menu shows; letters and digits stand for themselves.
std::wstring KeyName(std::uint16_t vk) {
    for (const TKeyName& k : kKeyNames)
        if (k.vk == vk) return k.name;
    if ((vk >= '0' && vk <= '9') || (vk >= 'A' && vk <= 'Z')) return std::wstring(1, static_cast<wchar_t>(vk));
    if (vk >= win::VK_F1 && vk <= win::VK_F1 + 23) return L"F" + std::to_wstring(vk - win::VK_F1 + 1);
    if (vk >= win::VK_NUMPAD0 && vk <= win::VK_NUMPAD0 + 9) return L"Num " + std::to_wstring(vk - win::VK_NUMPAD0);
    switch (vk) {
        case win::VK_BACK: return L"BkSp";
        case win::VK_TAB: return L"Tab";
        case win::VK_RETURN: return L"Enter";
        case win::VK_ESCAPE: return L"Esc";
        case win::VK_SPACE: return L"Space";
        case win::VK_PRIOR: return L"PgUp";
        case win::VK_NEXT: return L"PgDn";
        case win::VK_END: return L"End";
        case win::VK_HOME: return L"Home";
        case win::VK_LEFT: return L"Left";
        case win::VK_UP: return L"Up";
        case win::VK_RIGHT: return L"Right";
        case win::VK_DOWN: return L"Down";
        case win::VK_INSERT: return L"Ins";
        case win::VK_DELETE: return L"Del";
        case win::VK_ADD: return L"Num +";
        case win::VK_SUBTRACT: return L"Num -";
        case win::VK_MULTIPLY: return L"Num *";
        case win::VK_DIVIDE: return L"Num /";
        default: return L"#" + std::to_wstring(vk);
    }
}

// The application filter that hands every key press to the router first.
class KeyRouter : public QObject {
public:
    using QObject::QObject;

protected:
    // Returning true stops the press from reaching any widget; false lets Qt deliver it as usual.
    bool eventFilter(QObject*, QEvent* e) override {
        // A release forgets the last press, so a later press that happens to come in the same
        // event object with the same key is routed afresh rather than taken for a repeat.
        if (e->type() == QEvent::KeyRelease) last_ = nullptr;
        if (e->type() != QEvent::KeyPress) return false;
        auto* k = static_cast<QKeyEvent*>(e);
        // A press that a widget ignores goes on to its parent and passes
        // here again: it is routed once.
        if (k == last_ && k->key() == lastKey_) return consumed_;
        // The press is remembered before the early returns below, so a press skipped for an open
        // popup or a missing code also passes through only once.
        last_ = k;
        lastKey_ = k->key();
        const int vk = win::VirtualKeyOf(*k);
        // Reset before those early returns: a repeat of a skipped press answers false as well.
        consumed_ = false;
        // An open menu takes its own keys (its items' letters, arrows,
        // Escape), as a menu loop does: no shortcut runs meanwhile.
        // A modal dialog takes its keys too (a typed path, a box's button
        // letters): the main window's keys are off while one is open.
        if (QApplication::activePopupWidget() != nullptr || QApplication::activeModalWidget() != nullptr) return false;
        // Only codes 1 to 255 fit the low byte of a TShortCut. A press with no code (0 or less)
        // goes through untouched.
        if (vk <= 0 || vk > 0xFF) return false;
        // Qt's modifiers become the shift state that ShortCut packs: Ctrl+S is 'S' | scCtrl = 0x53
        // | 0x4000 = 0x4053.
        TShiftState shift;
        if (k->modifiers().testFlag(Qt::ShiftModifier)) shift << ssShift;
        if (k->modifiers().testFlag(Qt::ControlModifier)) shift << ssCtrl;
        if (k->modifiers().testFlag(Qt::AltModifier)) shift << ssAlt;
        consumed_ = RouteShortCut(ShortCut(static_cast<std::uint16_t>(vk), shift));
        return consumed_;
    }

private:
    const QKeyEvent* last_ = nullptr;
    int lastKey_ = 0;
    bool consumed_ = false;
};

// The static QPointer makes the install happen once. The router is a child of the application, so
// the pointer turns null if it is destroyed, and a later application gets a new router. Without an
// application nothing happens.
void InstallKeyRouter() {
    static QPointer<KeyRouter> router;
    QCoreApplication* app = QCoreApplication::instance();
    if (app == nullptr || !router.isNull()) return;
    router = new KeyRouter(app);
    app->installEventFilter(router);
    // The application sees its Alt key messages before any key is routed.
    win::RaiseKeyTracker();
}

// The form whose menu bar shows a main menu: a strip along its top.
class TMenuBarStrip : public TWinControl {
public:
    // Wraps the bar as a control of the form, as wide as its client area and kHeight tall; alTop
    // keeps it along the top edge.
    TMenuBarStrip(TForm* form, QMenuBar* bar) : TWinControl(form) {
        SetName("MenuBar");
        CreateHandle(bar, false);
        SetParent(form);
        SetBounds(0, 0, form->ClientWidth(), kHeight);
        SetAlign(alTop);
    }
    static constexpr int kHeight = 20;
};

}  // namespace

// The key is cut to its low byte, so the flag bits 0x2000 to 0x8000 never overlap it: Alt+X is
// 0x58 | 0x8000 = 0x8058.
TShortCut ShortCut(std::uint16_t key, TShiftState shift) {
    TShortCut s = key & 0xFF;
    if (shift.Contains(ssShift)) s |= scShift;
    if (shift.Contains(ssCtrl)) s |= scCtrl;
    if (shift.Contains(ssAlt)) s |= scAlt;
    return s;
}

// The modifiers always print in the order Ctrl, Shift, Alt: 0x6041 gives "Ctrl+Shift+A". A code
// with no key byte gives empty text even when modifier bits are set.
std::wstring ShortCutToText(TShortCut shortCut) {
    if ((shortCut & 0xFF) == 0) return {};
    std::wstring text;
    if (shortCut & scCtrl) text += L"Ctrl+";
    if (shortCut & scShift) text += L"Shift+";
    if (shortCut & scAlt) text += L"Alt+";
    return text + KeyName(shortCut & 0xFF);
}

// Passes repeat until one strips no word, so the modifiers may come in any order: "shift+ctrl+a"
// gives 0x41 | 0x6000 = 0x6041. The size test leaves at least one character for the key, so
// "Ctrl+" alone stays whole and gives 0. A key name that KeyOfName rejects gives 0 whatever the
// modifiers.
TShortCut TextToShortCut(const std::wstring& text) {
    std::wstring_view rest = text;
    TShortCut modifiers = 0;
    constexpr std::pair<std::wstring_view, TShortCut> kWords[] = {
        {L"Ctrl+", scCtrl}, {L"Shift+", scShift}, {L"Alt+", scAlt}};
    for (bool found = true; found;) {
        found = false;
        for (const auto& [word, bit] : kWords) {
            if (rest.size() > word.size() && SameText(rest.substr(0, word.size()), word)) {
                modifiers |= bit;
                rest.remove_prefix(word.size());
                found = true;
            }
        }
    }
    const std::uint16_t key = KeyOfName(rest);
    return key == 0 ? 0 : static_cast<TShortCut>(key | modifiers);
}

// --- TMenuItem ----------------------------------------------------------------------------

struct TMenuItem::Impl {
    // Always present; this is what the parent's menu or the bar shows, and its triggered signal
    // drives Click.
    std::unique_ptr<QAction> action = std::make_unique<QAction>();
    // Made by Add on the first child, and set as the action's menu so the parent shows this item
    // as a submenu.
    std::unique_ptr<QMenu> menu;
    // The root of a main menu shown in a form: its items go to the bar.
    QPointer<QMenuBar> bar;
    // The item's own caption, flags and key, used when no action is linked; with KeepShortCut,
    // shortCut is used even while an action is linked.
    std::wstring caption;
    bool enabled = true;
    bool checked = false;
    TShortCut shortCut = 0;
};

// Triggering runs Click only for a leaf; an item with children gets its handler through Opening
// when its submenu shows. The connection's context is the owned QAction, so it ends with it.
TMenuItem::TMenuItem(TComponent* owner) : TComponent(owner), impl_(std::make_unique<Impl>()) {
    QObject::connect(impl_->action.get(), &QAction::triggered, impl_->action.get(), [this] {
        if (items_.empty()) Click();
    });
}

// Unlinking first keeps the action's Changed from reaching a destroyed item. The submenu is taken
// off the QAction before both are destroyed. Children are orphaned, not deleted, so their own
// destruction never calls back into this item.
TMenuItem::~TMenuItem() {
    SetAction(nullptr);
    if (impl_->menu) impl_->action->setMenu(static_cast<QMenu*>(nullptr));
    if (parent_ != nullptr) parent_->Remove(this);
    for (TMenuItem* item : items_) item->parent_ = nullptr;
}

const std::wstring& TMenuItem::Caption() const { return action_ != nullptr ? action_->Caption() : impl_->caption; }

void TMenuItem::SetCaption(const std::wstring& caption) {
    // A linked item shows its action's caption: recaptioning the item
    // recaptions the action.
    if (action_ != nullptr) {
        action_->SetCaption(caption);
        return;
    }
    // Unlinked: store the caption and rebuild the QAction's text.
    impl_->caption = caption;
    Apply();
}

// The item's own state: the opening handlers disable items, never the
// actions behind them, whose keys must keep working.
bool TMenuItem::Enabled() const { return impl_->enabled && (action_ == nullptr || action_->Enabled()); }

// Sets only the item's own flag; Apply shows Enabled(), which also needs the linked action to be
// enabled.
void TMenuItem::SetEnabled(bool enabled) {
    impl_->enabled = enabled;
    Apply();
}

// When linked, the check mark is the action's; setting it goes through the action, whose Changed
// reapplies every item linked to it.
bool TMenuItem::Checked() const { return action_ != nullptr ? action_->Checked() : impl_->checked; }

void TMenuItem::SetChecked(bool checked) {
    if (action_ != nullptr) {
        action_->SetChecked(checked);
        return;
    }
    impl_->checked = checked;
    Apply();
}

void TMenuItem::SetVisible(bool visible) {
    visible_ = visible;
    Apply();
}

// With KeepShortCut the item's own key is shown and is the one FindItem matches, while the
// action's key still reaches it through its action list.
TShortCut TMenuItem::ShortCut() const {
    return action_ != nullptr && !keepShortCut_ ? action_->ShortCut() : impl_->shortCut;
}

void TMenuItem::SetShortCut(TShortCut shortCut) {
    if (action_ != nullptr && !keepShortCut_) {
        action_->SetShortCut(shortCut);
        return;
    }
    impl_->shortCut = shortCut;
    Apply();
}

// Switching reapplies because ShortCut() then flips between the item's stored key and the
// action's; the stored key is kept meanwhile.
void TMenuItem::SetKeepShortCut(bool keep) {
    keepShortCut_ = keep;
    Apply();
}

// Moves this item from the old action's links to the new one's. Linking the same action again
// erases and re-adds it, so it is never listed twice.
void TMenuItem::SetAction(TAction* action) {
    if (action_ != nullptr) std::erase(action_->links_, this);
    action_ = action;
    if (action_ != nullptr) action_->links_.push_back(this);
    Apply();
}

void TMenuItem::ActionChanged() { Apply(); }

// Rebuilds every QAction property from the getters, so setters may run in any order. A caption
// "&Save" with Ctrl+S shows "&Save\tCtrl+S", and "-" makes a separator. The item is checkable only
// while checked, so an unchecked item shows no check mark.
void TMenuItem::Apply() {
    QAction* a = impl_->action.get();
    std::wstring text = Caption();
    const TShortCut s = ShortCut();
    // Shown after a tab, never registered with Qt (see the top of menus.h).
    if (s != 0) text += L"\t" + ShortCutToText(s);
    a->setText(ToQString(text));
    a->setSeparator(Caption() == L"-");
    a->setEnabled(Enabled());
    a->setCheckable(Checked());
    a->setChecked(Checked());
    a->setVisible(visible_);
}

// Adding to the same parent again is ignored, and adding from another parent moves the item. Under
// the root of a shown main menu the QAction goes straight onto the bar; elsewhere the first child
// creates the QMenu, whose aboutToShow runs Opening.
void TMenuItem::Add(TMenuItem* item) {
    if (item == nullptr || item->parent_ == this) return;
    if (item->parent_ != nullptr) item->parent_->Remove(item);
    item->parent_ = this;
    items_.push_back(item);
    if (impl_->bar) {
        impl_->bar->addAction(item->Handle());
        return;
    }
    if (!impl_->menu) {
        impl_->menu = std::make_unique<QMenu>();
        QObject::connect(impl_->menu.get(), &QMenu::aboutToShow, impl_->menu.get(), [this] { Opening(); });
        impl_->action->setMenu(impl_->menu.get());
    }
    impl_->menu->addAction(item->Handle());
}

// Ignores items that are not its children. The QMenu stays after its last child is removed.
void TMenuItem::Remove(TMenuItem* item) {
    if (item == nullptr || item->parent_ != this) return;
    std::erase(items_, item);
    item->parent_ = nullptr;
    if (impl_->menu) impl_->menu->removeAction(item->Handle());
    if (impl_->bar) impl_->bar->removeAction(item->Handle());
}

// Out-of-range indexes give null.
TMenuItem* TMenuItem::Items(int i) const { return i >= 0 && i < Count() ? items_[static_cast<size_t>(i)] : nullptr; }

// A linked item runs only the action's Execute, never its own OnClick; Execute does nothing for a
// disabled action or one with no handler.
void TMenuItem::Click() {
    if (action_ != nullptr) {
        action_->Execute();
    } else if (OnClick) {
        OnClick(this);
    }
}

// For an item with children, OnClick serves as the opening handler. Leaves never reach here from
// Qt, since they have no submenu.
void TMenuItem::Opening() {
    if (OnClick) OnClick(this);
}

QAction* TMenuItem::Handle() const { return impl_->action.get(); }

QMenu* TMenuItem::SubMenu() const { return impl_->menu.get(); }

// --- TMainMenu ----------------------------------------------------------------------------

TMainMenu::TMainMenu(TComponent* owner) : TComponent(owner), items_(new TMenuItem(this)) {
    // Making a main menu is enough to start key routing.
    InstallKeyRouter();
    items_->SetName("Items");
}

TMainMenu::~TMainMenu() = default;

namespace {

// Depth first in item order, matching only leaves, so a submenu item's own key never fires and the
// first of two leaves sharing a key wins. Visibility is not checked.
TMenuItem* Find(TMenuItem* item, TShortCut shortCut) {
    for (int i = 0; i < item->Count(); ++i) {
        TMenuItem* child = item->Items(i);
        if (child->Count() == 0 && child->ShortCut() == shortCut) return child;
        if (TMenuItem* found = Find(child, shortCut)) return found;
    }
    return nullptr;
}

}  // namespace

// 0 means no key, so items without one are never found.
TMenuItem* TMainMenu::FindItem(TShortCut shortCut) const { return shortCut == 0 ? nullptr : Find(items_, shortCut); }

// For File > Export > PDF, levels is [File, Export]. Their opening handlers run top down, so each
// can enable or disable what lies below before the checks. A disabled level or item still consumes
// the key without a click.
bool TMainMenu::IsShortCut(TShortCut shortCut) {
    TMenuItem* item = FindItem(shortCut);
    if (item == nullptr) return false;
    // The levels from the top menu down to the item's own menu.
    std::vector<TMenuItem*> levels;
    for (TMenuItem* p = item->Parent(); p != nullptr && p != items_; p = p->Parent()) levels.insert(levels.begin(), p);
    for (TMenuItem* level : levels) level->Opening();
    for (TMenuItem* level : levels)
        if (!level->Enabled()) return true;
    if (item->Enabled()) item->Click();
    return true;
}

// Null again if the bar widget is destroyed, since impl_->bar is a QPointer.
QMenuBar* TMainMenu::Bar() const { return items_->impl_->bar.data(); }

// A second call or a null form is ignored. The bar is not native, so it draws inside the strip.
// Items added before now are copied onto it; later ones reach it through Add.
void TMainMenu::AttachTo(TForm* form) {
    if (Bar() != nullptr || form == nullptr) return;
    auto* bar = new QMenuBar;
    bar->setNativeMenuBar(false);
    new TMenuBarStrip(form, bar);
    items_->impl_->bar = bar;
    for (TMenuItem* item : items_->items_) bar->addAction(item->Handle());
}

// --- TAction, TActionList -----------------------------------------------------------------

TAction::TAction(TComponent* owner) : TComponent(owner) {}

TAction::~TAction() {
    SetActionList(nullptr);
    // Iterates over a copy, since each SetAction(nullptr) erases from links_.
    for (TMenuItem* item : std::vector<TMenuItem*>(links_)) item->SetAction(nullptr);
}

void TAction::SetCaption(const std::wstring& caption) {
    caption_ = caption;
    Changed();
}

void TAction::SetEnabled(bool enabled) {
    enabled_ = enabled;
    Changed();
}

void TAction::SetChecked(bool checked) {
    checked_ = checked;
    Changed();
}

void TAction::SetShortCut(TShortCut shortCut) {
    shortCut_ = shortCut;
    Changed();
}

// Moves the action between lists; setting the same list erases and re-adds it, so it is listed
// once.
void TAction::SetActionList(TActionList* list) {
    if (list_ != nullptr) std::erase(list_->actions_, this);
    list_ = list;
    if (list_ != nullptr) list_->actions_.push_back(this);
}

// False when disabled or without a handler.
bool TAction::Execute() {
    if (!enabled_ || !OnExecute) return false;
    OnExecute(this);
    return true;
}

// Each linked item reapplies, picking up the new caption, flags or key.
void TAction::Changed() {
    for (TMenuItem* item : links_) item->ActionChanged();
}

// Making an action list also starts key routing.
TActionList::TActionList(TComponent* owner) : TComponent(owner) { InstallKeyRouter(); }

TActionList::~TActionList() {
    // Copied, since SetActionList erases from actions_.
    for (TAction* a : std::vector<TAction*>(actions_)) a->SetActionList(nullptr);
}

TAction* TActionList::Actions(int i) const {
    return i >= 0 && i < ActionCount() ? actions_[static_cast<size_t>(i)] : nullptr;
}

// The first action in list order with the key runs. The key counts as used even when Execute
// declines a disabled action.
bool TActionList::IsShortCut(TShortCut shortCut) {
    if (shortCut == 0) return false;
    for (TAction* a : actions_) {
        if (a->ShortCut() != shortCut) continue;
        a->Execute();
        return true;
    }
    return false;
}

// --- the router ---------------------------------------------------------------------------

bool RouteShortCut(TShortCut shortCut) {
    // Only the main form is consulted: its menu first, then its action lists in component order. A
    // key carried by both an item and an action runs only the item. Nothing routes while a form is
    // modal or the main form is disabled.
    TForm* main = Application().MainForm();
    if (main == nullptr || detail::TopModalForm() != nullptr || !main->Enabled()) return false;
    if (TMainMenu* menu = main->Menu(); menu != nullptr && menu->IsShortCut(shortCut)) return true;
    for (int i = 0; i < main->ComponentCount(); ++i)
        if (auto* list = dynamic_cast<TActionList*>(main->Components(i)); list != nullptr && list->IsShortCut(shortCut))
            return true;
    return false;
}

// --- TPopupMenu ---------------------------------------------------------------------------

namespace {
// Empty until SetPopupScriptRunner is called; empty means real menus are shown.
detail::PopupScriptRunner& PopupRunner() {
    static detail::PopupScriptRunner runner;
    return runner;
}
}  // namespace

void detail::SetPopupScriptRunner(PopupScriptRunner runner) { PopupRunner() = std::move(runner); }

TPopupMenu::TPopupMenu(TComponent* owner) : TComponent(owner), items_(new TMenuItem(this)) { items_->SetName("Items"); }

TPopupMenu::~TPopupMenu() = default;

// OnPopup always runs first, so it can fill the items. With a runner, the menu never shows: the
// chosen item is clicked only if it is enabled and visible, and an unanswered or dismissed menu
// does nothing. Otherwise exec blocks until the user chooses or dismisses.
void TPopupMenu::Popup(int x, int y) {
    if (OnPopup) OnPopup(this);
    if (PopupRunner()) {
        TMenuItem* chosen = nullptr;
        if (PopupRunner()(*this, chosen) && chosen != nullptr && chosen->Enabled() && chosen->Visible())
            chosen->Click();
        return;
    }
    // A leaf's QAction runs its Click when triggered.
    if (QMenu* menu = items_->SubMenu(); menu != nullptr && !menu->isEmpty()) menu->exec(QPoint(x, y));
}

}  // namespace vcl
