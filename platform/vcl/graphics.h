// Drawing surfaces of the component classes. So far the canvas is only its
// device context, which GDI calls draw on.
#pragma once

#include "platform/win/dib.h"

namespace vcl {

class TCanvas {
public:
    win::HDC Handle() const { return handle_; }
    void SetHandle(win::HDC dc) { handle_ = dc; }

private:
    win::HDC handle_ = 0;
};

}  // namespace vcl
