// What the main window and the document windows ask of each other. The main
// window lives in the top folder and the document window below it, so each
// side reaches the other through one of these: the document window and the
// panels through IMainWindow (MainWindow()), the shell through
// IDocumentWindow. User-interface thread only.
#pragma once

#include <cstdint>
#include <string>

namespace neet {
class QuokkaCanvas;
}
namespace vcl {
class TComponent;
class TForm;
}

class CMainConfig;
class CLockInfo;
class CKovrinShortcut;

// A document window as the shell sees it.
class IDocumentWindow {
public:
    virtual ~IDocumentWindow() = default;
    // The window itself.
    virtual vcl::TForm* Form() = 0;
    // Its canvas host; null until bound to a document.
    virtual neet::QuokkaCanvas* DocCanvas() = 0;
    // Set up by the main window, and not yet giving up its document: only
    // then is the window usable.
    virtual bool Initialised() const = 0;
    virtual bool Freed() const = 0;
    // The document may not be edited now (busy, a stroke on its way).
    virtual bool EditDisabled() = 0;

    // Redraws the view; only its dirty parts.
    virtual void UpdateView() = 0;
    virtual void UpdateViewDirty() = 0;
    virtual void FormResize() = 0;
    // Fits the canvas to the client area.
    virtual void DoResize(bool redraw) = 0;
    // The view's scroll bars to the document's size and back into range.
    virtual void UpdateScrollBars() = 0;
    // The layer preview pop-up over the window.
    virtual void DisplayLayerPreview(int layer, int position, int percent) = 0;

    // A floating transform: open, with something to apply.
    virtual bool TransformMode() = 0;
    virtual bool TransformEnabled() = 0;
    virtual void CancelTransform() = 0;
    virtual void ApplyTransform() = 0;
    // A floating layer move: committed or cancelled; the update word.
    virtual std::int32_t LayerMoveDone() = 0;
    virtual std::int32_t LayerMoveCancel() = 0;
    // Ends the anchor operation of its input.
    virtual void EndAnchorOperation() = 0;
};

// The main window as the other windows see it.
class IMainWindow {
public:
    virtual ~IMainWindow() = default;
    // The active document window, usable or not; only when usable.
    virtual IDocumentWindow* AC() = 0;
    virtual IDocumentWindow* ACI() = 0;
    // Refreshes the tool windows the update word names.
    virtual void FormUpdate(std::int32_t flags) = 0;
    // The main window's text of an id.
    virtual std::wstring Str(int id) = 0;
    // The two status-bar panels (system code page text).
    virtual void SetInfoStatus(const std::string& text) = 0;
    virtual void SetHintStatus(const std::string& text) = 0;
    virtual void ClearStatus() = 0;
    // Floating layer moves of the active window (or of the given one).
    virtual void EndFloatingLayerMove(IDocumentWindow* window) = 0;
    virtual void CancelFloatingLayerMove() = 0;
    // Releases the lock of a document path (when locks are on).
    virtual void LockRelease(const std::wstring& path) = 0;
    // Removes a document's autosave files.
    virtual bool AutoSaveClean(int documentId) = 0;
    // Opens a document file; false when it was not opened.
    virtual bool OpenProject(const std::wstring& path, bool addRecent, bool asNew) = 0;
    // Another window of the same document redraws what changed.
    virtual void UpdateOtherView(IDocumentWindow* window) = 0;
    // The settings, the file locks, the settings folder.
    virtual CMainConfig& Config() = 0;
    virtual CLockInfo& LockInfo() = 0;
    virtual const std::wstring& SettingsFolder() const = 0;
    // Start-up is complete (the timers run).
    virtual bool StartupDone() const = 0;
    // The progress window of a long operation shows.
    virtual bool ProgressShown() = 0;

    // Ends every floating state of the active window (anchor, layer move,
    // transform); false when the user keeps a floating transform.
    virtual bool EndFloating() = 0;

    // --- a document window's save ---
    // Whether a kvp is saved the fast way (the Help menu's check mark).
    virtual bool SaveKVPFast() = 0;
    // After a successful save: every window's caption, the lock of the
    // saved path (when locks are on), the recent lists (when addToRecent:
    // the path, and its folder), the tool windows, and the keyboard focus.
    virtual void DocumentSaved(const std::wstring& path, bool addToRecent) = 0;

    // --- what the document window's input road reads of the frame ---
    // The pointer-message pen touches the screen.
    virtual bool PenInContact() { return false; }
    // Pen positions come from the mouse instead of the tablet packets.
    virtual bool MouseCoordinates() { return false; }
    // The developer switch that turns one mouse press into two contacts.
    virtual bool MultiTouchEmulation() { return false; }
    // The developer switch that adds every point of a stroke to the stroke log.
    virtual bool DebugStrokeLogTicked() { return false; }

    // --- command keys ---
    // The table of command keys the actions are bound from.
    virtual CKovrinShortcut& ShortcutTable() = 0;
    // The main window's component of that name (an action); null when none.
    virtual vcl::TComponent* FindComponent(const std::string& name) const = 0;
};

// The main window; null before it exists and after it went.
IMainWindow* MainWindow();
void SetMainWindow(IMainWindow* window);
