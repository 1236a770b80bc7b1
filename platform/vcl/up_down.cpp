#include "platform/vcl/up_down.h"

#include <QSignalBlocker>
#include <QSpinBox>

namespace vcl {

TUpDown::TUpDown(TComponent* owner) : TWinControl(owner) {
    auto* spin = new QSpinBox;
    spin->setRange(0, 100);
    CreateHandle(spin, false);
    QObject::connect(spin, &QSpinBox::valueChanged, SignalContext(), [this] {
        if (OnClick) OnClick(this);
    });
}

int TUpDown::Position() const { return static_cast<QSpinBox*>(Widget())->value(); }

void TUpDown::SetPosition(int value) {
    auto* spin = static_cast<QSpinBox*>(Widget());
    const QSignalBlocker quiet(spin);
    spin->setValue(value);
}

int TUpDown::Min() const { return static_cast<QSpinBox*>(Widget())->minimum(); }
int TUpDown::Max() const { return static_cast<QSpinBox*>(Widget())->maximum(); }
void TUpDown::SetMin(int value) { static_cast<QSpinBox*>(Widget())->setMinimum(value); }
void TUpDown::SetMax(int value) { static_cast<QSpinBox*>(Widget())->setMaximum(value); }

}  // namespace vcl
