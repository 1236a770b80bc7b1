// TScreen: the program's own cursors, by index (the custom cursor slots the
// windows set their Cursor to). An index never assigned answers 0.
#pragma once

#include <map>

#include "platform/win/handles.h"

namespace vcl {

class TScreen {
public:
    win::HCURSOR Cursors(int index) const;
    void SetCursors(int index, win::HCURSOR cursor);

private:
    std::map<int, win::HCURSOR> cursors_;
};

// The one screen object.
TScreen& Screen();

}  // namespace vcl
