// The document window: one view of a document inside the main window's
// frame. It hands mouse input to its canvas host, copies what the view
// redrew to the screen, names itself in its caption and status bar, and asks
// before a modified document closes.
//
// Threads: user-interface thread only; the pointer handlers take the
// document lock inside the canvas host.
#pragma once

#include <array>
#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <string>

#include "app/common/hook_message.h"
#include "app/common/shell_windows.h"
#include "engine/image/image_fwd.h"
#include "platform/vcl/common_controls.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/standard_controls.h"

namespace neet {
struct CStrokePoint;
class CMangaAutoSave;
class CMangaEngine;
class QuokkaCanvas;
class QuokkaData;
class QuokkaEventThread;
class IViewScrollBar;
class CMangaControl;
}  // namespace neet

namespace vcl {
class TBitBtn;
class TMenuItem;
class TPanel;
class TPopupMenu;
class TSpeedButton;
}  // namespace vcl

class TMDIChild : public vcl::TForm, public IDocumentWindow {
public:
    // A window bound to data's document (a new reference to its slot), or
    // to a new slot when data is null.
    TMDIChild(vcl::TComponent* owner, neet::QuokkaData* data);
    ~TMDIChild() override;

    vcl::TStatusBar* StatusBar;
    // The view's scroll bars, along the bottom and the right of the canvas.
    vcl::TScrollBar* ScrollBarX;
    vcl::TScrollBar* ScrollBarY;
    // The strips of a floating transform along the bottom, hidden until one
    // begins: rotate, zoom and free transform; and the mesh warp.
    vcl::TPanel* PanelTransform;
    vcl::TLabel* LabelTransform;
    vcl::TComboBox* ComboBoxAnchor;
    vcl::TSpeedButton* SpeedButtonFlip;
    vcl::TSpeedButton* SpeedButtonLeft;
    vcl::TSpeedButton* SpeedButtonRight;
    vcl::TCheckBox* CheckBoxPersp;
    vcl::TComboBox* ComboBoxFilter;
    vcl::TBitBtn* BitBtnOk;
    vcl::TBitBtn* BitBtnCancel;
    vcl::TPanel* PanelMesh;
    vcl::TCheckBox* CheckBoxLock;
    vcl::TLabel* LabelMeshX;
    vcl::TComboBox* ComboBoxMeshX;
    vcl::TLabel* LabelMeshY;
    vcl::TComboBox* ComboBoxMeshY;
    vcl::TComboBox* ComboBoxFilter2;
    vcl::TBitBtn* BitBtnOk2;
    vcl::TBitBtn* BitBtnCancel2;
    // The canvas's pop-up menus: the brush's snaps, the shapes' snaps, and
    // the panel division every menu ends with.
    vcl::TPopupMenu* PopupMenuBrush;
    vcl::TPopupMenu* PopupMenuShape;
    vcl::TPopupMenu* PopupMenuDiv;
    vcl::TMenuItem *ItemSnapNone, *ItemSnapPara, *ItemSnapXY, *ItemSnapFour, *ItemSnapRad, *ItemSnapCircle,
        *ItemSnapCurve, *ItemSnap3D, *ItemSnapCenter, *ItemSnapWay, *ItemCurveSnapCenter, *ItemCurveSnapCenterEnd,
        *ItemCurveSnapFixed, *RowDivItem2, *ColumnDivItem2, *KomaDivItem2;
    vcl::TMenuItem *ItemShapeNone, *ItemShapeGrid, *ItemShapeRuler, *ItemShapeRuler2, *RowDivItem, *ColumnDivItem,
        *KomaDivItem;
    vcl::TMenuItem *RowDivItem3, *ColumnDivItem3, *KomaDivItem3;

    // Puts an opened or created document into the window's slot, then
    // reloads the display profile.
    void SetCore(neet::CMangaEngine* core);
    // The monitor's colour profile (when the system names one) and the
    // "UseMonitorProfile" setting, into the document's colour management.
    void UpdateDisplayProfile();
    // Set by the main window once the zoom is chosen and the view centred.
    void SetInitialised(bool v) { initialised_ = v; }
    // The document changed without an undo record (a recovered autosave).
    bool ChangedOutsideUndo = false;
    // The window's autosave steps (the main window paces them); a release
    // of the mouse over the canvas postpones the next step.
    std::unique_ptr<neet::CMangaAutoSave> AutoSaver;

    // --- the document's state ---
    // (changes since the last save ≠ 0 and edited) or ChangedOutsideUndo.
    bool Modified();
    // Rebuilds the caption and the status panels, touching only what changed.
    void UpdateCaption();
    // The caption and panel texts as UpdateCaption would set them.
    std::wstring CaptionText();
    // Copies the view's dirty rectangles to the window.
    void CheckRepaint();
    // Releases the document: the slot reference, and with it the canvas.
    void FreeAC();
    // The document's id as its autosave folder's name: the low 32 bits as a
    // signed number.
    std::string AutoSaveID() const;

    // --- handlers ---
    void FormCloseQuery(vcl::TObject* Sender, bool& CanClose);
    void FormClose(vcl::TObject* Sender, vcl::TCloseAction& Action);
    void FormMouseDown(vcl::TObject* Sender, vcl::TMouseButton Button, vcl::TShiftState Shift, int X, int Y);
    void FormMouseMove(vcl::TObject* Sender, vcl::TShiftState Shift, int X, int Y);
    void FormMouseUp(vcl::TObject* Sender, vcl::TMouseButton Button, vcl::TShiftState Shift, int X, int Y);
    void FormDblClick(vcl::TObject* Sender);
    // The wheel zooms one step, in when turned towards the user; about the
    // mouse when it is over the canvas, else about the centre. Other windows
    // hand their wheel turns here too.
    void FormMouseWheelDown(vcl::TObject* Sender, vcl::TShiftState Shift, vcl::TPoint MousePos, bool& Handled);
    void FormMouseWheelUp(vcl::TObject* Sender, vcl::TShiftState Shift, vcl::TPoint MousePos, bool& Handled);
    // One zoom step; centred keeps the view centre in place, else the point
    // under the last mouse position.
    void ZoomIn(bool centred);
    void ZoomOut(bool centred);
    // Whether the screen point lies in the canvas.
    bool CursorInside(vcl::TPoint screen) const;
    void FormKeyDown(vcl::TObject* Sender, std::uint16_t& Key, vcl::TShiftState Shift);
    void FormKeyUp(vcl::TObject* Sender, std::uint16_t& Key, vcl::TShiftState Shift);
    void FormPaint(vcl::TObject* Sender);

    // --- IDocumentWindow ---
    vcl::TForm* Form() override { return this; }
    neet::QuokkaCanvas* DocCanvas() override { return canvas_.get(); }
    bool Initialised() const override { return initialised_; }
    bool Freed() const override { return freed_; }
    bool EditDisabled() override;
    // A view action must wait: the document busy, a brush stroke drawing,
    // the progress window up, or the input thread's queue not empty.
    bool UIDisabled();
    void UpdateView() override;
    void UpdateViewDirty() override;
    void FormResize() override;
    void DoResize(bool redraw) override;
    void UpdateScrollBars() override;
    void DisplayLayerPreview(int, int, int) override {}
    // A floating transform is under way; applying it would change the layer.
    bool TransformMode() override;
    bool TransformEnabled() override;
    // Hides both strips, puts the lifted pixels back and ends the transform.
    void CancelTransform() override;
    // Resamples the floating pixels into the layer with the visible strip's
    // filter (bilinear when neither shows) as one undo step, under the
    // document lock; an unchanged transform ends without a record.
    void ApplyTransform() override;
    // Commits or drops the move tool's pending move (a drag kept pending
    // because every drag is not its own undo step); the update word, 0 when
    // nothing was pending.
    std::int32_t LayerMoveDone() override;
    std::int32_t LayerMoveCancel() override;
    void EndAnchorOperation() override {}

    // --- the transform strips (doc_window_transform.cpp) ---
    void BitBtnOkClick(vcl::TObject* Sender);
    void BitBtnCancelClick(vcl::TObject* Sender);
    // Turns the floating pixels by 15 degrees: right clockwise on screen,
    // the other way on a mirrored view.
    void TransformRot(bool right);
    void SpeedButtonLeftClick(vcl::TObject*) { TransformRot(false); }
    void SpeedButtonRightClick(vcl::TObject*) { TransformRot(true); }
    void SpeedButtonFlipClick(vcl::TObject* Sender);
    void CheckBoxPerspClick(vcl::TObject* Sender);
    void CheckBoxLockClick(vcl::TObject* Sender);
    void ComboBoxFilterSelect(vcl::TObject* Sender);
    void ComboBoxAnchorSelect(vcl::TObject* Sender);
    void ComboBoxMeshXSelect(vcl::TObject* Sender);
    void ComboBoxMeshYSelect(vcl::TObject* Sender);
    void ResizeMesh();
    // The preview's interpolation := the visible strip's filter; nothing
    // saved, nothing redrawn.
    void UpdateDrawFilter();
    // After a release over the canvas: the visible strip's Apply button
    // follows TransformEnabled; the mesh boxes lock after the first drag.
    void TransformReleased();

    // --- the canvas's pop-up menus (doc_window_popup.cpp) ---
    // After a release at client (x, y): a right click without movement or a
    // quick middle click (≤ 9 px, ≤ 299 ms), no key held, opens the tool's
    // menu at the click.
    void DoPopup(vcl::TMouseButton button, int x, int y);
    void ItemSnapRadSetClick(vcl::TObject* Sender);
    void ItemSnapCenterClick(vcl::TObject* Sender);
    void ItemSnapWayClick(vcl::TObject* Sender);
    void ItemCurveSnapCenterClick(vcl::TObject* Sender);
    void ItemCurveSnapCenterEndClick(vcl::TObject* Sender);
    // Only toggles whether the curve snap keeps its length.
    void ItemCurveSnapFixedClick(vcl::TObject* Sender);
    // Cuts the panel under the press across (row) or along, one undo step.
    void DivFrameRect(bool row);
    // The division dialog, then a grid cut of the panel under the press.
    void DivFrameRectN();

    // --- the stroke log (doc_window_log.cpp) ---
    // After a stroke: with show and the debug log showing, the timings of
    // the stroke's drawing phases (and its raw and drawn points while the
    // main window's "Debug Stroke Log" is ticked); the timing slots are
    // cleared either way. Called by the mouse's release, the direct pen
    // roads when a stroke closes, the straight-line press and the main
    // window's watch tick after a queued stroke.
    void StrokeDebugLog(bool show);
    // While hand scrolling (flag) with the debug log showing: the view
    // cache's use in the log's first header line.
    void ScrollDebugLog(bool flag);

    // --- navigation ---
    // Sets the zoom (1.0 = 100 %) about the view centre, clamped to the steps.
    void Zoom(double factor);
    // Fits the whole canvas, turned as shown, into the window.
    void FitWindow();
    // A user's move of a scroll bar: the view follows both bars.
    void ScrollBarXScroll(vcl::TObject* Sender, vcl::TScrollCode code, int& position);
    void ScrollBarYScroll(vcl::TObject* Sender, vcl::TScrollCode code, int& position);
    // Switches the brush snap to parallel and starts placing its direction
    // from an image point (without one: the last press in this window).
    void StartRulerDirection();
    void StartRulerDirection(int x, int y);
    // Switches the brush snap off.
    void StartRulerNone();

    // --- the press, move and release road (mouse and pen) ---
    // The current press goes to the input thread (decided per press).
    bool BrushRouted = false;
    // A queued stylus contact is down.
    bool PenDown = false;
    int PressX = 0, PressY = 0;
    bool RightPressed = false;
    std::uint64_t MiddlePressTick = 0;
    // The tick of the window's last recorded key: Alt's first press and
    // every key release. A quick Alt release after it ends a shortcut.
    std::uint64_t KeyTime = 0;
    // A press, move or release of any source (the mouse is contact −1),
    // handed to the input thread when the press began a brush stroke there,
    // else to the canvas.
    void OnMouseDownAt(double x, double y, double pressure, int id, int touchType);
    void OnMouseMoveAt(double x, double y, double pressure, int id);
    void OnMouseUpAt(double x, double y, double pressure, int id);
    // A tablet packet in client pixels; the altitude is negative for the
    // eraser end, and −1 while the right button is held. Only a brush takes
    // it: other tools follow the pen's mouse messages.
    void OnWintab(double x, double y, double pressure, double altitude);
    // A pen of the pointer messages.
    void OnTabletPC(double x, double y, double pressure, double altitude, int id);
    // The queued stylus: a press at the first pressure, moves, a release at 0.
    void OnStylusThread(double x, double y, double pressure, double unused, int id);
    // Whether the mouse messages drive the canvas (not while a pen draws
    // on the input thread).
    bool UseMouseEvent();
    // A mouse message's pressure: the tablet's while its pen hovers, the
    // pointer pen's, else 1.
    double MousePressure();
    bool CanBeginBrushUpdate();
    bool CanPushEventThread();
    // Shows the cursor of a tool-cursor value, touching the window's cursor
    // only when it changes.
    void UpdateCursor(std::int32_t toolCursor);
    // Whether the mouse is over the canvas (less a 2-pixel rim), as of the
    // last check; a change tells the view and, with the brush-size outline
    // shown and no button down, redraws it.
    bool CursorInsideNow() const { return cursorInside_; }
    void CheckCursorInside();
    // The text tool's release at a client point: a text object on a vector
    // layer, else a text layer, when the press and the release allow one.
    void DoAddText(int x, int y);

    // --- the input thread ---
    // The window's input queue; it runs only while the developer input
    // option is on.
    neet::QuokkaEventThread* EventThread() const { return eventThread_.get(); }
    // The input option is on and the queue holds events.
    bool EventThreadProcessing();

    // The canvas's width and height: the client area less the scroll bars
    // and the status bar.
    // --- saving (doc_window_save.cpp) ---
    // Save As: the save dialog in the folder of the document's path.
    bool SaveCanvas();
    // The save dialog in folder (else the folder of the last save); true when saved.
    bool SaveCanvasFolder(const std::wstring& folder);
    // Saves under path when its extension can be written, else says so.
    bool SaveCanvas(const std::wstring& path, bool& handled, bool addToRecent);
    // The dispatcher: ext is the path's lower-cased extension with its dot.
    // handled comes back set when the user cancelled or was already told why
    // the save failed; a caller shows its own failure text only when clear.
    bool SaveCanvasExt(const std::wstring& path, const std::wstring& ext, bool& handled, bool addToRecent);
    // The document is a page of the open project (never, until projects exist).
    bool ProjectManaged();
    // False when a network path's folder ("//host/…") takes no test file.
    bool CheckDriveAlive(const std::wstring& path);
    // The active layer's store placed on a canvas-sized image.
    void TrimLayer32(neet::Tile32* out);
    void TrimLayer8(neet::Tile8* out);
    void TrimLayer1(neet::Tile1* out);
    // The export settings (transparency, JPEG quality; 0 = no JPEG); false
    // when cancelled. width and height come back whether or not it shows.
    bool ExportDialog(int& width, int& height, bool allowAlpha, bool& alpha, int& quality);
    // The document composited for an export; false when cancelled (or, for
    // the linear image, when it cannot be allocated, which is said).
    bool RenderImage(neet::CImage32* image, bool allowAlpha, bool& alpha, int& quality);
    bool RenderImage(neet::Tile32* image, bool allowAlpha, bool& alpha, int& quality);

    // --- side files of a native save (doc_window_side_files.cpp) ---
    bool SaveThumbAuto(const std::wstring& path);
    bool SaveTextAuto(const std::wstring& path);
    // "YYYYMMDD-HHMM-SS" of the local time now.
    static std::wstring DayTimeFilename();
    bool BackupAuto(const std::wstring& path, const std::wstring& ext);

    // --- dropped and added images (doc_window_drop.cpp) ---
    void Dispatch(vcl::TMessage& message) override;
    void WMDROPFILES(vcl::TMessage& message);
    // One file as a new layer (an image object on a vector layer) with undo;
    // nothing, silently, when no reader takes it.
    void AddImage(const std::wstring& path);
    // A kvp's layers imported into the document, anything else AddImage.
    void AddLayerFile(const std::wstring& path);
    // Reads an image into the image of its kind: 1, 8, 24 or 32 (0 nothing).
    static bool OpenImage(const std::wstring& path, neet::CImage32* i32, neet::CImage8* i8, neet::CImage1* i1,
                          int& kind);

    // The default placement of new document windows in the main window's
    // settings, from the main window's size: at the top left, leaving room
    // for the tool windows beside and the frame's bars below, at least 200
    // pixels each way.
    static void InitWindowPos();

    int CanvasWidth() const;
    int CanvasHeight() const;

private:
    // The layer's own depth for a one-layer BMP, TIFF or PNG: 1 written, 0
    // failed, -1 not this path.
    int SaveLayerDepth(const std::wstring& path, const std::wstring& ext);
    bool SaveNative(const std::wstring& path, const std::wstring& ext);
    bool SaveRendered(const std::wstring& path, const std::wstring& ext, bool& handled);
    void Saved(const std::wstring& path, bool addToRecent);
    // Hands the dispatcher's update word to the main window.
    void Updated(std::uint32_t flags);
    void ZoomStep(bool in, bool centred, const vcl::TPoint* at);
    void WheelStep(bool in, vcl::TPoint screen);
    // Makes the strips and the pop-up menus (in the constructor).
    void CreateStrips();
    // Binds the strip controls' events to their handlers.
    void BindStripEvents();
    void CreatePopupItems();
    // The image position of the last press, truncated; false without a dispatcher.
    bool PressImagePoint(int& x, int& y) const;
    // Re-renders for a changed snap unless the document is busy.
    void RedrawSnap();
    void SetBrushSnap(int mode);
    void SetShapeSnap(int mode);
    // The relayout after a division: the view and the object, layer and navigator windows.
    void DivisionDone();
    // The visible strip's filter: the mesh strip's wins, 1 when none shows.
    int VisibleFilter() const;
    // Captions the strips in the user's language, hooks their keys and
    // wheel to the window, and gives the view its material buttons.
    void InitStrips();
    // The strip controls whose keys and wheel turns go to the window; the
    // last is unhooked first.
    std::array<CHookMessage, 5> hooks_;
    // Makes the scroll bars (in the constructor, before the canvas).
    void CreateScrollBars();
    // Hands the scroll bars to the canvas's view.
    void BindScrollBars();
    void ScrollBarMoved();
    // The view's side of each bar.
    std::unique_ptr<neet::IViewScrollBar> viewBarX_, viewBarY_;
    std::unique_ptr<neet::QuokkaEventThread> eventThread_;
    std::unique_ptr<neet::QuokkaCanvas> canvas_;
    bool initialised_ = false;
    bool freed_ = false;
    // The button of the contact the mouse holds down, −1 for none.
    int downButton_ = -1;
    bool cursorInside_ = false;
    // The emulated second contact's steps since its press.
    int emulationCount_ = 0;
    bool EmulatingTouch();
    bool ViewMoving();
    // After a snap change: the view redrawn unless the document is busy.
    void RedrawUnlessBusy();
    bool altHeld_ = false;  // Alt's press is recorded until its release
};

// The window cursor of a tool-cursor value of the dispatcher.
vcl::TCursor ToolCursorToCursor(std::int32_t toolCursor);

// The pressure a queued stylus point carries: 1 with the pressure switch
// off, 0 for a stroke's first point, else the pen's.
double StylusPressure(const neet::CMangaControl* control, double pressure);
// The local time of backup stamps; tests set it.
extern std::function<std::tm()> gDocWindowLocalTime;


// A fresh document's id: the time in seconds, but always above the last id
// given, and past any id whose autosave folder (under autosaveFolder, when
// not empty) exists, so two documents made in one second never share one.
std::int64_t NextDocumentId(std::int64_t now, const std::wstring& autosaveFolder);

// The document windows' places: the n-th window (counted from 0) opened at
// one of three cascade places.
vcl::TPoint CascadePlace(int n);

// What the panel-division dialog answers: the grid, the gap texts as typed
// and the unit (0 millimetres, 1 pixels).
struct TFrameDivisionChoice {
    int rows = 2;
    int columns = 1;
    std::wstring gapX, gapY;
    int unit = 0;
};
// Set by the panel-division dialog: shows it and answers true for OK. Unset,
// a grid division does nothing.
extern std::function<bool(TFrameDivisionChoice& choice)> gFrameDivisionDialog;
// One point of a stroke for the stroke log: "3:  X 120.50  Y 88.25  P 0.4321
// [42 ms]" (two blanks between the items), its time taken from t0, the
// decimals after the user's separator.
std::string StrokeLogStr(int index, const neet::CStrokePoint& point, std::uint64_t t0);
// The gaps of the typed texts: a horizontal text that is not an integer
// makes both 0; a vertical one that is not makes the vertical 0.
void FrameDivisionGaps(const std::wstring& x, const std::wstring& y, int& gapX, int& gapY);
