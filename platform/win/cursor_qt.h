// For platform code only: a cursor handle as the Qt cursor it stands for.
#pragma once

#include <QCursor>

#include "platform/win/handles.h"

namespace win {

// A made or standard cursor; the arrow for any other handle.
QCursor CursorOf(HCURSOR c);

}  // namespace win
