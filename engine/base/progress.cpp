#include "engine/base/progress.h"

#include "engine/base/system.h"

namespace neet {

namespace {

TBeforeProgressFunc g_before = nullptr;
TAfterProgressFunc g_after = nullptr;
TDisableCancelProgressFunc g_disableCancel = nullptr;
TCallbackFunc g_callback = nullptr;

bool g_keyDown = false;
// How many BeforeProgress calls wait for their AfterProgress, and the cursor
// shown before the outermost one.
int g_depth = 0;
win::HCURSOR g_cursor = 0;

}  // namespace

void SetBeforeProgressCallback(TBeforeProgressFunc f) { g_before = f; }
void SetAfterProgressCallback(TAfterProgressFunc f) { g_after = f; }
void SetDisableCancelProgressCallback(TDisableCancelProgressFunc f) { g_disableCancel = f; }
void SetMangaCallback(TCallbackFunc f) { g_callback = f; }

TCallbackFunc MangaCallback() { return g_callback; }

void BeforeProgress(bool flag) {
    // An inner pair must not remember the wait cursor as the one to give back.
    if (g_depth++ == 0)
        g_cursor = BeginWaitCursor();
    else
        BeginWaitCursor();
    g_keyDown = ModifierKeydown(MODKEY_SHIFT) || ModifierKeydown(MODKEY_CONTROL);
    if (g_before != nullptr) g_before(flag);
}

void AfterProgress() {
    if (g_after != nullptr) g_after();
    // An AfterProgress without its BeforeProgress leaves the cursor alone.
    if (g_depth > 0 && --g_depth == 0) EndWaitCursor(g_cursor);
}

void DisableCancelProgress() {
    if (g_disableCancel != nullptr) g_disableCancel();
}

bool KeyDownOnProgress() { return g_keyDown; }

}  // namespace neet
