/*
 * Drives the progress window from the engine's reports. Initialize marks the start time and clears
 * any cancel. Report, on the user-interface thread, answers false once Cancel was clicked;
 * otherwise it shows the window after a second (unless a key was held at the start), moves the
 * bar, sets the status text for the report's kind and pumps messages so that a Cancel click can
 * arrive. KviProgress sends user-interface-thread reports to Report and answers other threads from
 * the cancel flag alone.
 */
#include "app/project/progress_form.h"

#include <string>

#include "engine/base/message.h"
#include "engine/base/numeric.h"
#include "engine/base/progress.h"

TFormProgress* FormProgress = nullptr;

namespace {

// The engine's text "%0 seconds elapsed".
constexpr neet::TMangaString kSecondsElapsed = 102;
// Shown only once an operation has run this long.
constexpr std::uint64_t kShowAfterMs = 1000;

// The progress clock: the throttle's, so that tests move both together.
std::uint64_t Now() { return neet::detail::gReportTick(); }

}  // namespace

TFormProgress::TFormProgress(vcl::TComponent* owner) : vcl::TForm(owner) {
    SetClassName("TFormProgress");
    SetName("FormProgress");
    SetCaption(L"処理中です...");
    SetBorderStyle(vcl::bsDialog);
    SetBorderIcons(0);
    SetFormStyle(vcl::fsStayOnTop);
    SetPosition(vcl::poScreenCenter);
    SetClientWidth(319);
    SetClientHeight(56);

    ProgressBar = vcl::New<vcl::TProgressBar>(this, "ProgressBar", {8, 12, 209, 17});
    ProgressBar->SetMin(0);
    ProgressBar->SetMax(100);
    ProgressBar->SetSmooth(true);
    ProgressBar->SetStep(1);

    StatusBar = vcl::New<vcl::TStatusBar>(this, "StatusBar", {0, 37, 319, 19});
    StatusBar->SetSimplePanel(true);

    BitBtnCancel = vcl::New<vcl::TBitBtn>(this, "BitBtnCancel", {228, 8, 85, 25});
    BitBtnCancel->SetCaption(L"中断");
    BitBtnCancel->SetKind(vcl::bkCancel);
    BitBtnCancel->OnClick = [this](vcl::TObject* sender) { BitBtnCancelClick(sender); };

    OnCreate = [this](vcl::TObject* sender) { FormCreate(sender); };
}

void TFormProgress::Initialize() {
    startTime_ = Now();
    cancel_ = false;
}

// The flag is cleared here too, so a report before the first Initialize is not cancelled.
void TFormProgress::FormCreate(vcl::TObject*) { cancel_ = false; }

void TFormProgress::BitBtnCancelClick(vcl::TObject*) { cancel_ = true; }

bool TFormProgress::Report(const neet::CCallbackInfo& info) {
    if (cancel_) return false;
    const std::uint64_t now = Now();
    // A start time later than now gives 0 instead of an unsigned wrap-around.
    const std::uint64_t elapsed = now >= startTime_ ? now - startTime_ : 0;
    // Shown only after strictly more than 1000 ms, and never when the key check holds.
    if (!Visible() && elapsed > kShowAfterMs && !neet::KeyDownOnProgress()) Show();

    // Sets the %0 parameter before S reads the text, so 2500 ms gives "2".
    neet::SParam(0, std::to_wstring(elapsed / 1000));
    const std::wstring seconds = neet::S(kSecondsElapsed);
    std::wstring text;
    switch (info.kind) {
    case neet::CCallbackInfo::kPercent: {
        const int p = neet::TruncSat(info.percent);
        ProgressBar->SetPosition(p);
        // A report of 0 % moves the bar but leaves the status text empty.
        if (info.percent != 0) text = std::to_wstring(p) + L" % (" + seconds + L")";
        break;
    }
    case neet::CCallbackInfo::kCount:
        // Counts have no end, so the bar wraps at its maximum of 100: count 250 shows 50.
        ProgressBar->SetPosition(info.count % ProgressBar->Max());
        text = seconds;
        break;
    case neet::CCallbackInfo::kStep: {
        // Zero steps count as 1 to avoid dividing by zero. Step 3 of 4 puts the bar at 75.
        const int steps = info.steps != 0 ? info.steps : 1;
        ProgressBar->SetPosition(neet::TruncSat(static_cast<double>(info.step) / steps * 100.0));
        text = std::to_wstring(info.step) + L"/" + std::to_wstring(steps) + L" (" + seconds + L")";
        break;
    }
    default: break;
    }

    if (Visible()) {
        // The status text is written only when it differs from the current one.
        if (text != StatusBar->SimpleText()) StatusBar->SetSimpleText(text);
        Repaint();
        // The one place where Cancel can be clicked while an operation runs.
        vcl::Application().ProcessMessages();
    }
    return true;
}

bool KviProgress(neet::CCallbackInfo info) {
    if (FormProgress == nullptr) return true;
    // Off the user-interface thread no window is touched; only the atomic cancel flag is read.
    if (!vcl::InMainThread()) return !FormProgress->CancelRequested();
    return FormProgress->Report(info);
}
