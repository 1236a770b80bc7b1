#include "platform/vcl/common_controls.h"

#include <QPainter>
#include <QProgressBar>
#include <QWidget>

#include <algorithm>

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
    max_ = std::max(max_, min_);
    Apply();
}

void TProgressBar::SetMax(int value) {
    max_ = value;
    min_ = std::min(min_, max_);
    Apply();
}

void TProgressBar::SetPosition(int value) {
    position_ = value;
    Apply();
}

void TProgressBar::StepIt() {
    position_ += step_;
    if (position_ > max_) position_ = min_ + (position_ - max_);
    Apply();
}

void TProgressBar::Apply() {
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
            const int w = part.width < 0 ? width() - x : std::min(part.width, width() - x);
            if (w <= 0) break;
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
    return i >= 0 && i < PanelCount() ? panels_[static_cast<size_t>(i)].get() : nullptr;
}

TStatusPanel* TStatusBar::AddPanel() {
    panels_.push_back(std::make_unique<TStatusPanel>());
    panels_.back()->bar_ = this;
    Changed();
    return panels_.back().get();
}

std::vector<TStatusBar::Part> TStatusBar::Parts() const {
    if (simplePanel_) return {Part{simpleText_, -1}};
    std::vector<Part> parts;
    for (size_t i = 0; i < panels_.size(); ++i)
        parts.push_back(Part{panels_[i]->Text(), i + 1 == panels_.size() ? -1 : panels_[i]->Width()});
    return parts;
}

void TStatusBar::Changed() {
    if (QWidget* w = Widget()) w->update();
}

}  // namespace vcl
