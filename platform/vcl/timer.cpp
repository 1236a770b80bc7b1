/*
 * Wraps an owned QTimer whose timeout signal calls Fire, and keeps Enabled and Interval in fields;
 * Apply turns them into a started or stopped QTimer at construction and after each change.
 */
#include "platform/vcl/timer.h"

#include <QCoreApplication>
#include <QTimer>

namespace vcl {

TTimer::TTimer(TComponent* owner) : TComponent(owner), timer_(std::make_unique<QTimer>()) {
    QObject::connect(timer_.get(), &QTimer::timeout, [this] { Fire(); });
    Apply();
}

TTimer::~TTimer() = default;

void TTimer::SetEnabled(bool enabled) {
    if (enabled == enabled_) return;
    enabled_ = enabled;
    Apply();
}

// No early return here, so setting even the same interval restarts the period of a running timer.
void TTimer::SetInterval(unsigned ms) {
    interval_ = ms;
    Apply();
}

bool TTimer::Running() const { return timer_->isActive(); }

void TTimer::Fire() {
    if (OnTimer) OnTimer(this);
}

void TTimer::Apply() {
    // Without an application there is no event loop to tick in.
    if (enabled_ && interval_ > 0 && QCoreApplication::instance() != nullptr) {
        timer_->start(static_cast<int>(interval_));
    } else {
        timer_->stop();
    }
}

}  // namespace vcl
