// TTimer: OnTimer every Interval milliseconds on the user-interface thread
// while Enabled. Changing Interval restarts an enabled timer; 0 stops it
// until another Interval. Tests call Fire instead of waiting.
#pragma once

#include <memory>

#include "platform/vcl/component.h"
#include "platform/vcl/controls.h"

class QTimer;

namespace vcl {

class TTimer : public TComponent {
public:
    explicit TTimer(TComponent* owner);
    ~TTimer() override;

    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    unsigned Interval() const { return interval_; }
    void SetInterval(unsigned ms);
    // Whether the timer is counting: enabled with an interval and an event.
    bool Running() const;

    // Runs OnTimer now, as a tick would.
    void Fire();

    TNotifyEvent OnTimer;

private:
    void Apply();
    std::unique_ptr<QTimer> timer_;
    bool enabled_ = true;
    unsigned interval_ = 1000;
};

}  // namespace vcl
