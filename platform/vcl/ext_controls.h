// TPanel: a plain area that holds other controls, with an optional
// centred caption.
#pragma once

#include <string>

#include "platform/vcl/controls.h"

namespace vcl {

class TPanel : public TWinControl {
public:
    explicit TPanel(TComponent* owner);

    std::wstring Caption() const { return caption_; }
    void SetCaption(const std::wstring& caption);

private:
    std::wstring caption_;
};

}  // namespace vcl
