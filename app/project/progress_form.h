// The progress window of long operations and the engine's progress callback
// that drives it.
//
// Every long operation reports through KviProgress. The window stays hidden
// for a cancellable operation that ends within a second, and for the whole
// of one started with Shift or Ctrl held; otherwise it shows the bar, the
// elapsed seconds and a Cancel button, whose click makes the next report
// answer false. While it is visible the program counts as busy.
#pragma once

#include <atomic>
#include <cstdint>

#include "engine/base/thread.h"
#include "platform/vcl/buttons.h"
#include "platform/vcl/common_controls.h"
#include "platform/vcl/forms.h"

class TFormProgress : public vcl::TForm {
public:
    explicit TFormProgress(vcl::TComponent* owner);

    vcl::TProgressBar* ProgressBar;
    vcl::TStatusBar* StatusBar;
    vcl::TBitBtn* BitBtnCancel;

    // An operation begins: the start time is now and no cancel is asked.
    // The main window's start hook calls it.
    void Initialize();
    void FormCreate(vcl::TObject* Sender);
    // Asks the running operation to stop at its next report; nothing else.
    void BitBtnCancelClick(vcl::TObject* Sender);
    bool CancelRequested() const { return cancel_.load(); }

    // One report, on the user-interface thread: see KviProgress.
    bool Report(const neet::CCallbackInfo& info);

private:
    std::uint64_t startTime_ = 0;
    // Set by the button, read by reports from any thread; it stays set until
    // the next Initialize.
    std::atomic<bool> cancel_{false};
};

extern TFormProgress* FormProgress;

// The engine's progress callback: false once the user has asked to cancel.
// On the user-interface thread a report also shows the window when a second
// has passed (unless Shift or Ctrl was held at the start), moves the bar,
// writes the status text and lets the windows handle their events; from any
// other thread it only reads the cancel request.
bool KviProgress(neet::CCallbackInfo info);
