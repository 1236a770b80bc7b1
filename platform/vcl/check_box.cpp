/*
 * Wraps QCheckBox and QSpinBox as TCheckBox and TUpDown, each reading and writing its state
 * directly on the widget and keeping no copy. User changes reach OnClick through signals connected
 * in the constructors. The setters hold a QSignalBlocker while they change the widget, so a change
 * made in code fires nothing.
 */
#include "platform/vcl/check_box.h"

#include <QCheckBox>
#include <QSignalBlocker>
#include <QSpinBox>

namespace vcl {

TCheckBox::TCheckBox(TComponent* owner) : TWinControl(owner) {
    auto* box = new QCheckBox;
    CreateHandle(box, false);
    // The connection's context is SignalContext(), so the lambda stops being called once that
    // object is destroyed.
    QObject::connect(box, &QCheckBox::clicked, SignalContext(), [this] {
        if (OnClick) OnClick(this);
    });
}

std::wstring TCheckBox::Caption() const { return static_cast<QCheckBox*>(Widget())->text().toStdWString(); }

void TCheckBox::SetCaption(const std::wstring& caption) {
    static_cast<QCheckBox*>(Widget())->setText(QString::fromStdWString(caption));
}

bool TCheckBox::Checked() const { return static_cast<QCheckBox*>(Widget())->isChecked(); }

void TCheckBox::SetChecked(bool value) {
    auto* box = static_cast<QCheckBox*>(Widget());
    const QSignalBlocker quiet(box);
    box->setChecked(value);
}

TUpDown::TUpDown(TComponent* owner) : TWinControl(owner) {
    auto* spin = new QSpinBox;
    // The range starts at 0 … 100; QSpinBox clamps any value given to SetPosition into the current
    // range.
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
