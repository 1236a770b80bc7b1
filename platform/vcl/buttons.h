// TBitBtn: a push button of a kind (OK, Cancel, Yes …) that brings the
// modal result, default or cancel role and caption of its kind.
#pragma once

#include "platform/vcl/standard_controls.h"

namespace vcl {

enum TBitBtnKind { bkCustom, bkOK, bkCancel, bkHelp, bkYes, bkNo, bkClose, bkAbort, bkRetry, bkIgnore };

class TBitBtn : public TButton {
public:
    explicit TBitBtn(TComponent* owner);

    TBitBtnKind Kind() const { return kind_; }
    // Sets the kind's modal result, makes OK and Yes the default button and
    // Cancel and No the cancel button, and captions a button that has no
    // caption yet.
    void SetKind(TBitBtnKind kind);

    // A Close button closes its form.
    void Click() override;

private:
    TBitBtnKind kind_ = bkCustom;
};

}  // namespace vcl
