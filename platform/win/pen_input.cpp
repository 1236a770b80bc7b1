#include "platform/win/pen_input.h"

#include <QCoreApplication>
#include <QPointer>
#include <QPointingDevice>
#include <QTabletEvent>
#include <QTouchEvent>
#include <QWidget>

#include <cmath>
#include <numbers>

#include "platform/win/dib.h"  // FindWindowOf
#include "platform/win/pointer.h"
#include "platform/win/system_info.h"

namespace win {

namespace {

double Radians(double degrees) { return degrees * std::numbers::pi / 180.0; }
double Degrees(double radians) { return radians * 180.0 / std::numbers::pi; }

PenSample SampleOf(const QTabletEvent& e, QObject* receiver) {
    PenSample s;
    switch (e.type()) {
        case QEvent::TabletEnterProximity: s.kind = PenSample::kEnter; break;
        case QEvent::TabletLeaveProximity: s.kind = PenSample::kLeave; break;
        case QEvent::TabletPress: s.kind = PenSample::kPress; break;
        case QEvent::TabletRelease: s.kind = PenSample::kRelease; break;
        default: s.kind = PenSample::kMove; break;
    }
    s.x = e.globalPosition().x();
    s.y = e.globalPosition().y();
    s.pressure = e.pressure();
    s.eraser = e.pointerType() == QPointingDevice::PointerType::Eraser;
    s.tiltX = static_cast<int>(std::lround(e.xTilt()));
    s.tiltY = static_cast<int>(std::lround(e.yTilt()));
    // The pen's angle from the vertical, from its tilt along both axes.
    const double tx = std::tan(Radians(e.xTilt()));
    const double ty = std::tan(Radians(e.yTilt()));
    const double fromVertical = Degrees(std::atan(std::hypot(tx, ty)));
    s.altitude = static_cast<int>(std::lround((90.0 - fromVertical) * 10.0));
    if (s.eraser) s.altitude = -s.altitude;
    double azimuth = Degrees(std::atan2(tx, -ty));
    if (azimuth < 0) azimuth += 360.0;
    s.azimuth = static_cast<int>(std::lround(azimuth * 10.0)) % 3600;
    if (auto* widget = qobject_cast<QWidget*>(receiver)) s.target = FindWindowOf(widget);
    s.time = static_cast<std::uint32_t>(GetTickCount64());
    return s;
}

// Sees every tablet event, and the proximity events sent to the application,
// before any widget does. It never takes them: a widget that ignores a tablet
// event gets the mouse events Qt makes from it, as a pen also drives the
// mouse elsewhere.
class PenFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        switch (e->type()) {
            case QEvent::TabletEnterProximity:
            case QEvent::TabletLeaveProximity:
            case QEvent::TabletPress:
            case QEvent::TabletMove:
            case QEvent::TabletRelease: {
                // A tablet event no widget took climbs to the parents, and
                // this filter sees it again at each: one pen event, one sample.
                // (Qt hands some parents a copy, so the copy is known by
                // its values.)
                const auto* tablet = static_cast<QTabletEvent*>(e);
                auto* from = qobject_cast<QWidget*>(lastReceiver_.data());
                auto* to = qobject_cast<QWidget*>(watched);
                const bool climbing = from != nullptr && to != nullptr && to->isAncestorOf(from) &&
                                      e->type() == lastType_ && tablet->globalPosition() == lastGlobal_ &&
                                      tablet->pressure() == lastPressure_;
                lastReceiver_ = watched;
                lastType_ = e->type();
                lastGlobal_ = tablet->globalPosition();
                lastPressure_ = tablet->pressure();
                if (climbing) break;
                const PenSample s = SampleOf(*tablet, watched);
                std::vector<MSG> messages;
                WintabPenEvent(s, messages);
                PointerPenEvent(s, messages);
                for (MSG& m : messages) SendApplicationMessage(m);
                break;
            }
            case QEvent::TouchBegin:
            case QEvent::TouchUpdate:
            case QEvent::TouchEnd:
            case QEvent::TouchCancel: {
                auto* widget = qobject_cast<QWidget*>(watched);
                if (widget == nullptr || !widget->testAttribute(Qt::WA_AcceptTouchEvents)) break;
                const HWND target = FindWindowOf(widget);
                if (target == 0) break;
                std::vector<MSG> messages;
                const auto* touch = static_cast<QTouchEvent*>(e);
                for (const QEventPoint& point : touch->points()) {
                    TouchSample s;
                    s.target = target;
                    s.id = point.id();
                    s.x = point.globalPosition().x();
                    s.y = point.globalPosition().y();
                    s.time = static_cast<std::uint32_t>(GetTickCount64());
                    if (point.state() == QEventPoint::State::Stationary) continue;
                    s.kind = point.state() == QEventPoint::State::Pressed    ? TouchSample::kPress
                             : point.state() == QEventPoint::State::Released ? TouchSample::kRelease
                                                                             : TouchSample::kMove;
                    // A cancelled sequence lifts every finger.
                    if (e->type() == QEvent::TouchCancel) s.kind = TouchSample::kRelease;
                    PointerTouchEvent(s, messages);
                }
                for (MSG& m : messages) SendApplicationMessage(m);
                // Taken here: the canvas follows its contacts itself, so no
                // mouse input is made from them.
                e->accept();
                return true;
            }
            default:
                break;
        }
        return QObject::eventFilter(watched, e);
    }

private:
    QPointer<QObject> lastReceiver_;
    QEvent::Type lastType_ = QEvent::None;
    QPointF lastGlobal_;
    double lastPressure_ = -1;
};

QPointer<PenFilter>& Filter() {
    static QPointer<PenFilter> filter;
    return filter;
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(InstallPenInput)

bool AcceptTouch(HWND wnd) {
    auto* widget = static_cast<QWidget*>(WindowWidget(wnd));
    if (widget == nullptr) return false;
    widget->setAttribute(Qt::WA_AcceptTouchEvents, true);
    return true;
}

void InstallPenInput() {
    QCoreApplication* app = QCoreApplication::instance();
    if (app == nullptr || !Filter().isNull()) return;
    Filter() = new PenFilter(app);
    app->installEventFilter(Filter());
}

}  // namespace win
