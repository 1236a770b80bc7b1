// The progress hooks through which the engine, which has no windows, asks the
// application to show and hide its progress window, to grey out its cancel
// button, and to take progress reports. The main window registers them once
// at start-up; until then every hook is simply skipped.
//
// A long operation is bracketed by BeforeProgress and AfterProgress and passes
// MangaCallback() to its work as the progress callback. All of it runs on the
// user-interface thread.
#pragma once

#include "engine/base/thread.h"

namespace neet {

using TBeforeProgressFunc = void (*)(bool);
using TAfterProgressFunc = void (*)();
using TDisableCancelProgressFunc = void (*)();

void SetBeforeProgressCallback(TBeforeProgressFunc f);
void SetAfterProgressCallback(TAfterProgressFunc f);
void SetDisableCancelProgressCallback(TDisableCancelProgressFunc f);
void SetMangaCallback(TCallbackFunc f);

// The registered progress callback; null when none.
TCallbackFunc MangaCallback();

// Shows the wait cursor, records whether Shift or Ctrl is held, and calls the
// start hook with flag. Pairs nest: the cursor from before the outermost
// BeforeProgress comes back when its AfterProgress ends the outermost pair.
void BeforeProgress(bool flag);
// Calls the end hook and, when it closes the outermost pair, restores the cursor.
void AfterProgress();
// Calls the hook that greys out the cancel button: the operation has reached
// a point from which it can no longer be cancelled.
void DisableCancelProgress();
// Whether Shift or Ctrl was held at the latest BeforeProgress.
bool KeyDownOnProgress();

// BeforeProgress(flag) for the lifetime of the scope, AfterProgress at its end.
class CProgressScope {
public:
    explicit CProgressScope(bool flag) { BeforeProgress(flag); }
    ~CProgressScope() { AfterProgress(); }
    CProgressScope(const CProgressScope&) = delete;
    CProgressScope& operator=(const CProgressScope&) = delete;
};

}  // namespace neet
