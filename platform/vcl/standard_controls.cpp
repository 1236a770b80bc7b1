/*
 * Wraps Qt widgets as the library's controls. Each constructor creates its widget, hands it to the
 * base class and connects Qt signals to the On… events. Most changes made through code run under
 * QSignalBlocker, so only the user's actions fire events. TEdit::SetText, TCheckBox::SetChecked
 * and TScrollBar::SetPosition do fire them. TComboBox and TListBox expose their items through
 * nested TStrings adapters that keep the chosen index on the same entry as items come and go.
 */
#include "platform/vcl/standard_controls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QWheelEvent>
#include <algorithm>

#include "platform/win/keyboard.h"

namespace vcl {

// --- TLabel -----------------------------------------------------------------------------

TLabel::TLabel(TComponent* owner) : TControl(owner) {
    auto* label = new QLabel;
    // Mouse events pass to the widget beneath, so a label never takes clicks.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    SetWidget(label);
}

std::wstring TLabel::Caption() const { return static_cast<QLabel*>(Widget())->text().toStdWString(); }

void TLabel::SetCaption(const std::wstring& caption) {
    static_cast<QLabel*>(Widget())->setText(QString::fromStdWString(caption));
}

// --- TButton ----------------------------------------------------------------------------

TButton::TButton(TComponent* owner) : TWinControl(owner) {
    auto* button = new QPushButton;
    // Enter and Escape are the form's (DialogKey), not Qt's default buttons.
    button->setAutoDefault(false);
    CreateHandle(button, false);
    QObject::connect(button, &QPushButton::clicked, SignalContext(), [this] { Click(); });
}

std::wstring TButton::Caption() const { return static_cast<QPushButton*>(Widget())->text().toStdWString(); }

void TButton::SetCaption(const std::wstring& caption) {
    static_cast<QPushButton*>(Widget())->setText(QString::fromStdWString(caption));
}

void TButton::Click() {
    // The form's modal result is set before OnClick runs; a button whose result is mrNone only
    // runs OnClick.
    if (TForm* form = GetParentForm(this); form != nullptr && modalResult_ != mrNone)
        form->SetModalResult(modalResult_);
    if (OnClick) OnClick(this);
}

bool TButton::DialogKey(std::uint16_t key, bool focusedButton) {
    if (!Enabled() || !Visible()) return false;
    // The button its window last focused, whether or not the window is active.
    const bool focused = Widget()->window()->focusWidget() == Widget();
    // Enter clicks the focused button, or the default button when no button has focus. If another
    // button is focused, it gets Enter and the default button does not. Escape clicks any cancel
    // button.
    const bool enter = key == win::VK_RETURN && (focused || (default_ && !focusedButton));
    const bool escape = key == win::VK_ESCAPE && cancel_;
    if (!enter && !escape) return false;
    Click();
    return true;
}

// --- TEdit ------------------------------------------------------------------------------

TEdit::TEdit(TComponent* owner) : TWinControl(owner) {
    auto* edit = new QLineEdit;
    CreateHandle(edit, false);
    // textChanged also follows SetText, so code changes fire OnChange too.
    QObject::connect(edit, &QLineEdit::textChanged, SignalContext(), [this] {
        if (OnChange) OnChange(this);
    });
}

std::wstring TEdit::Text() const { return static_cast<QLineEdit*>(Widget())->text().toStdWString(); }

void TEdit::SetText(const std::wstring& text) { static_cast<QLineEdit*>(Widget())->setText(QString::fromStdWString(text)); }

void TEdit::SelectAll() { static_cast<QLineEdit*>(Widget())->selectAll(); }

std::wstring TEdit::SelText() const { return static_cast<QLineEdit*>(Widget())->selectedText().toStdWString(); }

// --- TComboBox --------------------------------------------------------------------------

// The combo box's items as TStrings. Changing them fires nothing and, as in
// the component library, leaves no item chosen when none was.
class TComboBox::ItemStrings : public TStrings {
public:
    explicit ItemStrings(QComboBox* box) : box_(box) {}

    int Count() const override { return box_->count(); }
    std::wstring Strings(int i) const override {
        return i >= 0 && i < Count() ? box_->itemText(i).toStdWString() : std::wstring();
    }
    void SetStrings(int i, const std::wstring& s) override {
        if (i < 0 || i >= Count()) return;
        const QSignalBlocker quiet(box_);
        box_->setItemText(i, QString::fromStdWString(s));
    }
    void Insert(int i, const std::wstring& s) override {
        if (i < 0 || i > Count()) return;
        const QSignalBlocker quiet(box_);
        // Saved because Qt may move the current index while inserting.
        const int chosen = box_->currentIndex();
        box_->insertItem(i, QString::fromStdWString(s));
        // Qt chooses the first item added to an empty box; we do not.
        box_->setCurrentIndex(chosen < 0 ? -1 : chosen + (i <= chosen ? 1 : 0));
    }
    void Delete(int i) override {
        if (i < 0 || i >= Count()) return;
        const QSignalBlocker quiet(box_);
        const int chosen = box_->currentIndex();
        box_->removeItem(i);
        // If item 2 is chosen, deleting 0 makes it 1, deleting 2 leaves none and deleting 3 leaves
        // 2.
        box_->setCurrentIndex(chosen == i ? -1 : chosen - (i < chosen ? 1 : 0));
    }
    void Clear() override {
        const QSignalBlocker quiet(box_);
        box_->clear();
    }

private:
    QComboBox* box_;
};

TComboBox::TComboBox(TComponent* owner) : TWinControl(owner) {
    auto* box = new QComboBox;
    box->setEditable(true);
    // With NoInsert, typed text never becomes a new item.
    box->setInsertPolicy(QComboBox::NoInsert);
    CreateHandle(box, false);
    items_ = std::make_unique<ItemStrings>(box);
    // activated comes from the user only; code changes go unannounced.
    QObject::connect(box, &QComboBox::activated, SignalContext(), [this] {
        // OnSelect is preferred; OnChange fires only when there is no OnSelect.
        if (OnSelect) OnSelect(this);
        else if (OnChange) OnChange(this);
    });
    QObject::connect(box, &QComboBox::editTextChanged, SignalContext(), [this, box] {
        // isModified is set only by typing, so text set through code fires nothing.
        if (OnChange && box->lineEdit() != nullptr && box->lineEdit()->isModified()) OnChange(this);
    });
}

TComboBox::~TComboBox() = default;

TStrings& TComboBox::Items() { return *items_; }

int TComboBox::ItemIndex() const { return static_cast<QComboBox*>(Widget())->currentIndex(); }

void TComboBox::SetItemIndex(int index) {
    auto* box = static_cast<QComboBox*>(Widget());
    const QSignalBlocker quiet(box);
    // An index out of range chooses none (-1).
    box->setCurrentIndex(index >= 0 && index < box->count() ? index : -1);
}

void TComboBox::SetStyle(TComboBoxStyle style) {
    style_ = style;
    auto* box = static_cast<QComboBox*>(Widget());
    const QSignalBlocker quiet(box);
    // The chosen index is saved and restored around the switch between editable and fixed.
    const int chosen = box->currentIndex();
    box->setEditable(style == csDropDown);
    if (style == csDropDown) box->setInsertPolicy(QComboBox::NoInsert);
    // A new line edit comes with Qt's completion.
    if (style == csDropDown && !autoComplete_) box->setCompleter(nullptr);
    box->setCurrentIndex(chosen);
}

void TComboBox::SetAutoComplete(bool value) {
    autoComplete_ = value;
    auto* box = static_cast<QComboBox*>(Widget());
    // A non-editable box only records the flag, which SetStyle applies later.
    if (box->lineEdit() == nullptr) return;
    if (!value) {
        box->setCompleter(nullptr);
    } else if (box->completer() == nullptr) {
        // Qt makes its completer with the line edit: a fresh one brings it back.
        const QSignalBlocker quiet(box);
        const int chosen = box->currentIndex();
        const QString text = box->currentText();
        // Turning editing off and on builds a fresh line edit with its completer. The index is
        // restored afterwards, and typed text matching no item is put back.
        box->setEditable(false);
        box->setEditable(true);
        box->setInsertPolicy(QComboBox::NoInsert);
        box->setCurrentIndex(chosen);
        if (chosen < 0) box->setEditText(text);
    }
}

int TComboBox::DropDownCount() const { return static_cast<QComboBox*>(Widget())->maxVisibleItems(); }

void TComboBox::SetDropDownCount(int count) {
    // At least one row is shown.
    static_cast<QComboBox*>(Widget())->setMaxVisibleItems(std::max(count, 1));
}

std::wstring TComboBox::Text() const { return static_cast<QComboBox*>(Widget())->currentText().toStdWString(); }

// --- TListBox ---------------------------------------------------------------------------

// The list's lines as TStrings. Changing them fires nothing; removing the
// chosen line leaves none chosen.
class TListBox::ItemStrings : public TStrings {
public:
    explicit ItemStrings(QListWidget* list) : list_(list) {}

    int Count() const override { return list_->count(); }
    std::wstring Strings(int i) const override {
        return i >= 0 && i < Count() ? list_->item(i)->text().toStdWString() : std::wstring();
    }
    void SetStrings(int i, const std::wstring& s) override {
        if (i < 0 || i >= Count()) return;
        const QSignalBlocker quiet(list_);
        list_->item(i)->setText(QString::fromStdWString(s));
    }
    void Insert(int i, const std::wstring& s) override {
        if (i < 0 || i > Count()) return;
        const QSignalBlocker quiet(list_);
        list_->insertItem(i, QString::fromStdWString(s));
    }
    void Delete(int i) override {
        if (i < 0 || i >= Count()) return;
        const QSignalBlocker quiet(list_);
        const int chosen = list_->currentRow();
        // takeItem only detaches the item; delete frees it.
        delete list_->takeItem(i);
        // The same index arithmetic as the combo box: the chosen row follows its line, and
        // deleting the chosen row leaves none.
        Choose(list_, chosen == i ? -1 : chosen - (i < chosen ? 1 : 0));
    }
    void Clear() override {
        const QSignalBlocker quiet(list_);
        list_->clear();
    }

    // Chooses a row without a signal; -1 chooses none.
    static void Choose(QListWidget* list, int row) {
        const QSignalBlocker quiet(list);
        if (row >= 0 && row < list->count()) {
            list->setCurrentRow(row);
        } else {
            // ItemIndex needs both a current item and its selection, so choosing none also clears
            // the selection.
            list->setCurrentRow(-1);
            list->clearSelection();
        }
    }

private:
    QListWidget* list_;
};

TListBox::TListBox(TComponent* owner) : TWinControl(owner) {
    auto* list = new QListWidget;
    // Single selection keeps ItemIndex to one row.
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    CreateHandle(list, false);
    items_ = std::make_unique<ItemStrings>(list);
    // Code changes block the signals, so these are the user's.
    QObject::connect(list, &QListWidget::currentRowChanged, SignalContext(), [this](int row) {
        // A row of -1 (the list cleared) fires nothing.
        if (row >= 0 && OnClick) OnClick(this);
    });
    QObject::connect(list, &QListWidget::itemDoubleClicked, SignalContext(), [this] {
        if (OnDblClick) OnDblClick(this);
    });
}

TListBox::~TListBox() = default;

TStrings& TListBox::Items() { return *items_; }

int TListBox::ItemIndex() const {
    auto* list = static_cast<QListWidget*>(Widget());
    const QListWidgetItem* item = list->currentItem();
    // A current item that is not selected counts as none chosen.
    return item != nullptr && item->isSelected() ? list->currentRow() : -1;
}

void TListBox::SetItemIndex(int index) { ItemStrings::Choose(static_cast<QListWidget*>(Widget()), index); }

// Acts like a click: unlike SetItemIndex, it fires OnClick.
void TListBox::Choose(int index) {
    SetItemIndex(index);
    if (OnClick) OnClick(this);
}

// --- TGroupBox --------------------------------------------------------------------------

TGroupBox::TGroupBox(TComponent* owner) : TWinControl(owner) { CreateHandle(new QGroupBox, false); }

std::wstring TGroupBox::Caption() const { return static_cast<QGroupBox*>(Widget())->title().toStdWString(); }

void TGroupBox::SetCaption(const std::wstring& caption) {
    static_cast<QGroupBox*>(Widget())->setTitle(QString::fromStdWString(caption));
}

// --- TCheckBox --------------------------------------------------------------------------

TCheckBox::TCheckBox(TComponent* owner) : TWinControl(owner) {
    auto* box = new QCheckBox;
    CreateHandle(box, false);
    // toggled also follows SetChecked when the state changes, so code changes fire OnClick.
    QObject::connect(box, &QCheckBox::toggled, SignalContext(), [this] {
        if (OnClick) OnClick(this);
    });
}

std::wstring TCheckBox::Caption() const { return static_cast<QCheckBox*>(Widget())->text().toStdWString(); }

void TCheckBox::SetCaption(const std::wstring& caption) {
    static_cast<QCheckBox*>(Widget())->setText(QString::fromStdWString(caption));
}

bool TCheckBox::Checked() const { return static_cast<QCheckBox*>(Widget())->isChecked(); }

void TCheckBox::SetChecked(bool checked) { static_cast<QCheckBox*>(Widget())->setChecked(checked); }

// --- TScrollBar -------------------------------------------------------------------------

namespace {
// Leaves wheel turns to the window the bar sits on.
class WheelLessScrollBar : public QScrollBar {
public:
    using QScrollBar::QScrollBar;

protected:
    // Ignoring the event passes it on to the parent widget.
    void wheelEvent(QWheelEvent* e) override { e->ignore(); }
};
}  // namespace

TScrollBar::TScrollBar(TComponent* owner) : TWinControl(owner) {
    auto* bar = new WheelLessScrollBar(Qt::Horizontal);
    CreateHandle(bar, false);
    // Pushes range, page and position into the bar before any signal is connected.
    Apply();
    // The action is known before the value moves: the page steps are ours,
    // the rest is where Qt would put the thumb.
    QObject::connect(bar, &QAbstractSlider::actionTriggered, SignalContext(), [this, bar](int action) {
        int pos = bar->sliderPosition();
        TScrollCode code = scPosition;
        switch (action) {
        case QAbstractSlider::SliderSingleStepAdd: code = scLineDown; break;
        case QAbstractSlider::SliderSingleStepSub: code = scLineUp; break;
        case QAbstractSlider::SliderPageStepAdd:
            code = scPageDown;
            pos = position_ + largeChange_;
            break;
        case QAbstractSlider::SliderPageStepSub:
            code = scPageUp;
            pos = position_ - largeChange_;
            break;
        case QAbstractSlider::SliderToMinimum: code = scTop; break;
        case QAbstractSlider::SliderToMaximum: code = scBottom; break;
        case QAbstractSlider::SliderMove: code = scTrack; break;
        // Any other action changes nothing.
        default: return;
        }
        Scroll(code, pos);
        const QSignalBlocker block(bar);
        // Qt takes the slider position set here as the new value, so the bar shows position_ as
        // SetPosition clamped it.
        bar->setSliderPosition(position_);
    });
    QObject::connect(bar, &QAbstractSlider::sliderReleased, SignalContext(),
                     [this] { Scroll(scEndScroll, position_); });
}

void TScrollBar::SetKind(TScrollBarKind kind) {
    kind_ = kind;
    static_cast<QScrollBar*>(Widget())->setOrientation(kind == sbHorizontal ? Qt::Horizontal : Qt::Vertical);
}

void TScrollBar::SetRange(int min, int max) {
    min_ = min;
    // A maximum below the minimum collapses onto the minimum.
    max_ = std::max(min, max);
    // Re-clamps the current position into the new range, firing OnChange if it moved.
    SetPosition(position_);
    Apply();
}

void TScrollBar::SetPosition(int position) {
    position = std::clamp(position, min_, max_);
    // A position unchanged after clamping fires nothing.
    if (position == position_) return;
    position_ = position;
    Apply();
    if (OnChange) OnChange(this);
}

void TScrollBar::SetPageSize(int page) {
    page_ = std::max(page, 0);
    Apply();
}

void TScrollBar::SetChanges(int smallChange, int largeChange) {
    smallChange_ = smallChange;
    largeChange_ = largeChange;
    Apply();
}

void TScrollBar::Scroll(TScrollCode code, int position) {
    // OnScroll sees the unclamped target. With range 0..100, position 98 and largeChange 5, it
    // gets 103, and the position becomes 100.
    if (OnScroll) OnScroll(this, code, position);
    SetPosition(position);
}

void TScrollBar::Apply() {
    auto* bar = static_cast<QScrollBar*>(Widget());
    const QSignalBlocker block(bar);
    // The reachable maximum is the last position that still shows a page.
    bar->setRange(min_, page_ > 0 ? std::max(min_, max_ - page_ + 1) : max_);
    bar->setPageStep(std::max(page_, 1));
    bar->setSingleStep(smallChange_);
    bar->setValue(position_);
}

void TComboBox::SetText(const std::wstring& text) {
    auto* box = static_cast<QComboBox*>(Widget());
    const QSignalBlocker quiet(box);
    // findText matches exactly and case-sensitively. A listed text chooses its item. Otherwise an
    // editable box shows the text with no item chosen, and a fixed box chooses none.
    const int listed = box->findText(QString::fromStdWString(text));
    if (listed >= 0 || !box->isEditable())
        box->setCurrentIndex(listed);
    else
        box->setEditText(QString::fromStdWString(text));
}

}  // namespace vcl
