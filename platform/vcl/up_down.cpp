/*
 * Implements the up-down control: a painted widget with two arrows, a position clamped to Min …
 * Max, and an optional edit that mirrors it. Dispatch turns a left press on the upper or lower
 * half into a step and starts the repeat timer at the long delay. The timer's first tick shortens
 * the interval, and ticks keep stepping the held arrow until the release disables the timer. Each
 * step starts from Position, which prefers a whole number typed in the edit.
 */
#include "platform/vcl/up_down.h"

#include <QPainter>
#include <QStyleOption>
#include <QWidget>

#include <algorithm>
#include <cerrno>
#include <cwchar>
#include <limits>
#include <optional>

#include "platform/vcl/standard_controls.h"
#include "platform/vcl/timer.h"

namespace vcl {

namespace {

// The first repeat of a held arrow waits longer than the next ones.
constexpr unsigned kRepeatDelay = 400;
constexpr unsigned kRepeatInterval = 100;

// The two arrows, up over down, each half of the control.
class ArrowsWidget : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        QStyleOption option;
        option.initFrom(this);
        // For an odd height the lower half gets the extra row: a height of 21 gives an upper rect
        // of 10 rows and a lower one of 11.
        const int half = height() / 2;
        const QRect halves[] = {QRect(0, 0, width(), half), QRect(0, half, width(), height() - half)};
        const QStyle::PrimitiveElement arrows[] = {QStyle::PE_IndicatorArrowUp, QStyle::PE_IndicatorArrowDown};
        for (int i = 0; i < 2; ++i) {
            option.rect = halves[i];
            style()->drawPrimitive(QStyle::PE_PanelButtonTool, &option, &p, this);
            style()->drawPrimitive(arrows[i], &option, &p, this);
        }
    }
};

// A whole number written out alone (spaces around allowed); none otherwise.
std::optional<int> WholeNumber(const std::wstring& text) {
    const wchar_t* begin = text.c_str();
    wchar_t* end = nullptr;
    errno = 0;
    const long v = std::wcstol(begin, &end, 10);
    // No digits at all, or a value beyond long's range (errno set), counts as no number; wcstol
    // has already skipped any leading whitespace.
    if (end == begin || errno != 0) return std::nullopt;
    while (*end == L' ') ++end;
    if (*end != L'\0') return std::nullopt;
    // long can be wider than int, so the value is clamped: with a 64-bit long, 3000000000 becomes
    // 2147483647.
    return static_cast<int>(std::clamp<long>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

}  // namespace

TUpDown::TUpDown(TComponent* owner) : TWinControl(owner) {
    CreateHandle(new ArrowsWidget, false);
    repeat_ = new TTimer(this);
    repeat_->SetEnabled(false);
    // The first tick comes after kRepeatDelay; switching to kRepeatInterval here makes each later
    // tick of the held arrow come after the shorter interval.
    repeat_->OnTimer = [this](TObject*) {
        repeat_->SetInterval(kRepeatInterval);
        Step(held_);
    };
}

TUpDown::~TUpDown() = default;

int TUpDown::Position() const {
    if (associate_ != nullptr)
        if (const std::optional<int> typed = WholeNumber(associate_->Text())) return std::clamp(*typed, min_, max_);
    return position_;
}

void TUpDown::SetPosition(int value) {
    position_ = std::clamp(value, min_, max_);
    ShowInEdit();
}

void TUpDown::SetMin(int value) {
    min_ = value;
    max_ = std::max(max_, min_);
    position_ = std::clamp(position_, min_, max_);
}

void TUpDown::SetMax(int value) {
    max_ = value;
    min_ = std::min(min_, max_);
    position_ = std::clamp(position_, min_, max_);
}

void TUpDown::SetAssociate(TEdit* edit) {
    associate_ = edit;
    ShowInEdit();
}

void TUpDown::ShowInEdit() {
    // Plain digits: the program reads the edit back as an integer.
    if (associate_ != nullptr) associate_->SetText(std::to_wstring(position_));
}

void TUpDown::Step(TUDBtnType button) {
    const int from = Position();
    position_ = std::clamp(button == btNext ? from + increment_ : from - increment_, min_, max_);
    ShowInEdit();
    if (OnClick) OnClick(this, button);
}

void TUpDown::Dispatch(TMessage& message) {
    if (message.Msg == win::WM_LBUTTONDOWN || message.Msg == win::WM_LBUTTONDBLCLK) {
        // A press above half the height picks btNext, below it btPrev; held_ is recorded even on a
        // disabled control, which then neither steps nor repeats.
        held_ = win::GET_Y_LPARAM(message.LParam) < Height() / 2 ? btNext : btPrev;
        if (Enabled()) {
            Step(held_);
            repeat_->SetInterval(kRepeatDelay);
            repeat_->SetEnabled(true);
        }
    } else if (message.Msg == win::WM_LBUTTONUP) {
        repeat_->SetEnabled(false);
    }
    TWinControl::Dispatch(message);
}

}  // namespace vcl
