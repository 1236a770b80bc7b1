/*
 * Keeps cursor handles in an ordered map by index, where lookups never insert; Screen() returns
 * one shared instance.
 */
#include "platform/vcl/screen.h"

namespace vcl {

win::HCURSOR TScreen::Cursors(int index) const {
    const auto it = cursors_.find(index);
    return it == cursors_.end() ? 0 : it->second;
}

void TScreen::SetCursors(int index, win::HCURSOR cursor) { cursors_[index] = cursor; }

TScreen& Screen() {
    static TScreen screen;
    return screen;
}

}  // namespace vcl
