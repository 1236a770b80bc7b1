/*
 * Gives labels a text colour and wraps a horizontal QSlider as a track bar. TColor packs red in
 * its low byte, green in the next and blue above them, and this is converted both ways through the
 * label's palette. The track bar keeps no state of its own; every accessor reads or writes the
 * slider.
 */
#include "platform/vcl/option_controls.h"

#include <QCheckBox>
#include <QLabel>
#include <QSlider>

namespace vcl {

namespace {

// 0x0000FF is pure red and 0xFF0000 pure blue; any bits above the blue byte are ignored.
QColor FromTColor(TColor c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

}  // namespace

void SetLabelColor(TLabel* label, TColor color) {
    if (label == nullptr) return;
    auto* w = static_cast<QLabel*>(label->Widget());
    QPalette palette = w->palette();
    palette.setColor(QPalette::WindowText, FromTColor(color));
    w->setPalette(palette);
}

// A null label gives clWindowText. A colour read back holds only the three bytes.
TColor LabelColor(const TLabel* label) {
    if (label == nullptr) return clWindowText;
    const QColor c = static_cast<const QLabel*>(label->Widget())->palette().color(QPalette::WindowText);
    return static_cast<TColor>(c.red()) | (static_cast<TColor>(c.green()) << 8) | (static_cast<TColor>(c.blue()) << 16);
}

// --- TTrackBar --------------------------------------------------------------------------

TTrackBar::TTrackBar(TComponent* owner) : TWinControl(owner) {
    // Starts with the range 0 to 10 and ticks below.
    auto* slider = new QSlider(Qt::Horizontal);
    slider->setRange(0, 10);
    slider->setTickPosition(QSlider::TicksBelow);
    CreateHandle(slider, false);
    // OnChange runs on every value change, including those made by SetPosition or by SetRange
    // clamping the value.
    QObject::connect(slider, &QSlider::valueChanged, SignalContext(), [this] {
        if (OnChange) OnChange(this);
    });
}

int TTrackBar::Min() const { return static_cast<QSlider*>(Widget())->minimum(); }
int TTrackBar::Max() const { return static_cast<QSlider*>(Widget())->maximum(); }
void TTrackBar::SetRange(int min, int max) { static_cast<QSlider*>(Widget())->setRange(min, max); }
int TTrackBar::Position() const { return static_cast<QSlider*>(Widget())->value(); }
void TTrackBar::SetPosition(int position) { static_cast<QSlider*>(Widget())->setValue(position); }
void TTrackBar::SetFrequency(int ticks) { static_cast<QSlider*>(Widget())->setTickInterval(ticks); }

}  // namespace vcl
