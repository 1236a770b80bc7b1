/*
 * Builds the panel on a styled QFrame; the first caption set adds a centred, mouse-transparent
 * label in a margin-free layout, which later captions reuse.
 */
#include "platform/vcl/ext_controls.h"

#include <QFrame>
#include <QLabel>
#include <QVBoxLayout>

namespace vcl {

TPanel::TPanel(TComponent* owner) : TWinControl(owner) {
    auto* frame = new QFrame;
    frame->setFrameShape(QFrame::StyledPanel);
    CreateHandle(frame, false);
}

void TPanel::SetCaption(const std::wstring& caption) {
    if (caption == caption_) return;
    caption_ = caption;
    auto* frame = static_cast<QFrame*>(Widget());
    // Direct children only: labels nested deeper in the frame are not taken for the caption.
    auto* label = frame->findChild<QLabel*>(QString(), Qt::FindDirectChildrenOnly);
    if (label == nullptr) {
        label = new QLabel(frame);
        label->setAlignment(Qt::AlignCenter);
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        auto* layout = new QVBoxLayout(frame);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(label);
    }
    label->setText(QString::fromStdWString(caption));
}

}  // namespace vcl
