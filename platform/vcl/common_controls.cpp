/*
 * Implements the progress bar, status bar and page control on Qt widgets. TProgressBar keeps its
 * own min, max, position and step and pushes them to a QProgressBar through Apply after each
 * change. TStatusBar owns its panels; any change of text, width or mode asks the widget to
 * repaint, and StatusBarWidget draws whatever Parts returns. TTabSheet and TPageControl keep a
 * two-way link, the sheet's page control and the control's list of sheets, in step with the
 * QTabWidget's tabs. Signal blocking and the choosing_ flag decide whether OnChange fires.
 */
#include "platform/vcl/common_controls.h"

#include <QPainter>
#include <QProgressBar>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QWidget>

#include <algorithm>

#include "platform/vcl/forms.h"

namespace vcl {

// --- TProgressBar -----------------------------------------------------------------------

TProgressBar::TProgressBar(TComponent* owner) : TWinControl(owner) {
    auto* bar = new QProgressBar;
    bar->setTextVisible(false);
    CreateHandle(bar, false);
    Apply();
}

void TProgressBar::SetMin(int value) {
    min_ = value;
    // Raising Min past Max drags Max along, so the range never inverts: with 0 … 100, SetMin(150)
    // gives 150 … 150.
    max_ = std::max(max_, min_);
    Apply();
}

void TProgressBar::SetMax(int value) {
    max_ = value;
    // Lowering Max below Min drags Min along: with 0 … 100, SetMax(-5) gives -5 … -5.
    min_ = std::min(min_, max_);
    Apply();
}

void TProgressBar::SetPosition(int value) {
    position_ = value;
    Apply();
}

void TProgressBar::StepIt() {
    position_ += step_;
    // An overshoot carries on from Min: with 0 … 100 and step 10, position 95 becomes 105 and then
    // 0 + 5 = 5.
    if (position_ > max_) position_ = min_ + (position_ - max_);
    Apply();
}

void TProgressBar::Apply() {
    // Clamping here keeps Position() equal to what the bar shows, whatever a setter stored.
    position_ = std::clamp(position_, min_, max_);
    auto* bar = static_cast<QProgressBar*>(Widget());
    bar->setRange(min_, max_);
    bar->setValue(position_);
}

// --- TStatusBar -------------------------------------------------------------------------

namespace {

// Draws the bar's text or panels, each a sunken box.
class StatusBarWidget : public QWidget {
public:
    explicit StatusBarWidget(const TStatusBar* bar) : bar_(bar) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), palette().color(QPalette::Window));
        int x = 0;
        for (const TStatusBar::Part& part : bar_->Parts()) {
            // A negative width takes the rest of the strip; any other is cut to the room left, and
            // the loop stops once no room remains. Panels of 50 and 80 on a 100-pixel bar draw 50,
            // then 50.
            const int w = part.width < 0 ? width() - x : std::min(part.width, width() - x);
            if (w <= 0) break;
            // The box is two pixels narrower than its share, which leaves a gap before the next
            // panel.
            const QRect box(x, 1, w - 2, height() - 2);
            p.setPen(palette().color(QPalette::Mid));
            p.drawRect(box.adjusted(0, 0, -1, -1));
            p.setPen(palette().color(QPalette::WindowText));
            p.drawText(box.adjusted(3, 0, -3, 0), Qt::AlignVCenter | Qt::AlignLeft, QString::fromStdWString(part.text));
            x += w;
        }
    }

private:
    const TStatusBar* bar_;
};

}  // namespace

void TStatusPanel::SetText(const std::wstring& text) {
    text_ = text;
    if (bar_ != nullptr) bar_->Changed();
}

void TStatusPanel::SetWidth(int width) {
    width_ = width;
    if (bar_ != nullptr) bar_->Changed();
}

TStatusBar::TStatusBar(TComponent* owner) : TWinControl(owner) {
    CreateHandle(new StatusBarWidget(this), false);
    SetBounds(0, 0, 200, 19);
    SetAlign(alBottom);
}

TStatusBar::~TStatusBar() = default;

void TStatusBar::SetSimplePanel(bool value) {
    simplePanel_ = value;
    Changed();
}

void TStatusBar::SetSimpleText(const std::wstring& text) {
    simpleText_ = text;
    Changed();
}

TStatusPanel* TStatusBar::Panels(int i) const {
    // An index out of range gives null.
    return i >= 0 && i < PanelCount() ? panels_[static_cast<size_t>(i)].get() : nullptr;
}

TStatusPanel* TStatusBar::AddPanel() {
    panels_.push_back(std::make_unique<TStatusPanel>());
    // The back pointer lets the panel's setters repaint this bar.
    panels_.back()->bar_ = this;
    Changed();
    return panels_.back().get();
}

std::vector<TStatusBar::Part> TStatusBar::Parts() const {
    if (simplePanel_) return {Part{simpleText_, -1}};
    std::vector<Part> parts;
    // Only the last panel's width becomes -1, so it fills what is left whatever its stored width;
    // with no panels nothing but the background is painted.
    for (size_t i = 0; i < panels_.size(); ++i)
        parts.push_back(Part{panels_[i]->Text(), i + 1 == panels_.size() ? -1 : panels_[i]->Width()});
    return parts;
}

void TStatusBar::Changed() {
    // update() schedules a repaint rather than painting now; with no widget there is nothing to
    // repaint.
    if (QWidget* w = Widget()) w->update();
}

// --- TTabSheet and TPageControl --------------------------------------------------------

TTabSheet::TTabSheet(TComponent* owner) : TWinControl(owner) { CreateHandle(new QWidget, true); }

// Leaving the page control here removes the tab and the list entry, so the control holds no
// pointer to this sheet after it is gone.
TTabSheet::~TTabSheet() { SetPageControl(nullptr); }

void TTabSheet::SetPageControl(TPageControl* pageControl) {
    // Setting the same control again does nothing, so a sheet is never listed twice.
    if (pageControl == pageControl_) return;
    if (pageControl_ != nullptr) {
        auto* tabs = static_cast<QTabWidget*>(pageControl_->Widget());
        // Signals are blocked while the tab is removed, so the resulting change of current page
        // reaches neither OnChange nor OnShow.
        const QSignalBlocker quiet(tabs);
        if (tabs != nullptr) tabs->removeTab(tabs->indexOf(Widget()));
        std::erase(pageControl_->pages_, this);
    }
    pageControl_ = pageControl;
    if (pageControl_ == nullptr) return;
    // The sheet goes last both in pages_ and among the tabs, so the two orders stay in step.
    pageControl_->pages_.push_back(this);
    auto* tabs = static_cast<QTabWidget*>(pageControl_->Widget());
    const QSignalBlocker quiet(tabs);
    tabs->addTab(Widget(), QString::fromStdWString(caption_));
}

void TTabSheet::SetParent(TWinControl* parent) {
    TWinControl::SetParent(parent);
    // A parent that is not a page control gives null here, which takes the sheet out of any page
    // control it was in.
    SetPageControl(dynamic_cast<TPageControl*>(parent));
}

void TTabSheet::SetBounds(int left, int top, int width, int height) {
    // The tabs place their pages; outside a page control the sheet is placed.
    if (pageControl_ != nullptr)
        StoreBounds(TRect{left, top, left + std::max(width, 0), top + std::max(height, 0)});
    else
        TWinControl::SetBounds(left, top, width, height);
}

void TTabSheet::SetCaption(const std::wstring& caption) {
    caption_ = caption;
    if (pageControl_ != nullptr) {
        auto* tabs = static_cast<QTabWidget*>(pageControl_->Widget());
        // Outside a page control the caption is only stored; SetPageControl uses it when the tab
        // is added.
        tabs->setTabText(tabs->indexOf(Widget()), QString::fromStdWString(caption));
    }
}

int TTabSheet::PageIndex() const {
    if (pageControl_ == nullptr) return -1;
    const auto& pages = pageControl_->pages_;
    const auto it = std::find(pages.begin(), pages.end(), this);
    // The index is the sheet's place in pages_, which is also its tab's place.
    return it == pages.end() ? -1 : static_cast<int>(it - pages.begin());
}

// PaintControls runs after the form's OnPaint, so graphic controls land on top of what the form
// drew; WM_PAINT then goes no further.
void TTabSheet::Dispatch(TMessage& message) {
    if (message.Msg == win::WM_PAINT) {
        // What the form draws at places on the sheet is drawn again with it.
        if (TForm* form = GetParentForm(this); form != nullptr && form->OnPaint) form->OnPaint(form);
        PaintControls();
        return;
    }
    TWinControl::Dispatch(message);
}

TPageControl::TPageControl(TComponent* owner) : TWinControl(owner) {
    auto* tabs = new QTabWidget;
    CreateHandle(tabs, false);
    // Code changes block the signal, so this is the user's choice.
    QObject::connect(tabs, &QTabWidget::currentChanged, SignalContext(), [this](int index) {
        // ChoosePage sets choosing_ around its own setCurrentWidget, so Shown and OnChange are not
        // fired here as well as by ChoosePage itself.
        if (choosing_) return;
        Shown(index);
        if (OnChange) OnChange(this);
    });
}

TPageControl::~TPageControl() {
    // The pages may outlive the list (their owner frees them later).
    for (TTabSheet* page : pages_) page->pageControl_ = nullptr;
    pages_.clear();
}

int TPageControl::PageCount() const { return static_cast<int>(pages_.size()); }

TTabSheet* TPageControl::Pages(int i) const {
    return i >= 0 && i < PageCount() ? pages_[static_cast<size_t>(i)] : nullptr;
}

TTabSheet* TPageControl::ActivePage() const { return Pages(ActivePageIndex()); }

int TPageControl::ActivePageIndex() const {
    auto* tabs = static_cast<QTabWidget*>(Widget());
    // The current page is matched by its widget; with no pages, or no current one, the result is
    // -1.
    QWidget* current = tabs->currentWidget();
    for (int i = 0; i < PageCount(); ++i)
        if (pages_[static_cast<size_t>(i)]->Widget() == current) return i;
    return -1;
}

void TPageControl::SetActivePage(TTabSheet* page) {
    // A null page, a page of another control and the page already shown do nothing, so OnShow does
    // not run again for the current page.
    if (page == nullptr || page->PageControl() != this || page == ActivePage()) return;
    auto* tabs = static_cast<QTabWidget*>(Widget());
    {
        // The blocker ends at the closing brace, before Shown runs.
        const QSignalBlocker quiet(tabs);
        tabs->setCurrentWidget(page->Widget());
    }
    // The blocked signal would not reach Shown, so it is called directly; OnChange does not fire.
    Shown(page->PageIndex());
}

void TPageControl::SetActivePageIndex(int index) { SetActivePage(Pages(index)); }

void TPageControl::ChoosePage(int index) {
    TTabSheet* page = Pages(index);
    // An index out of range is ignored without firing anything.
    if (page == nullptr) return;
    choosing_ = true;
    static_cast<QTabWidget*>(Widget())->setCurrentWidget(page->Widget());
    choosing_ = false;
    Shown(index);
    if (OnChange) OnChange(this);
}

void TPageControl::Shown(int index) {
    // Shown tolerates an index with no page, such as -1, and then does nothing.
    if (TTabSheet* page = Pages(index); page != nullptr && page->OnShow) page->OnShow(page);
}

}  // namespace vcl
