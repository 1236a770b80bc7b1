// The canvas's pop-up menus: a right click without movement, or a quick
// middle click, opens the brush's snap menu, the shapes' snap menu or the
// panel-division menu by the tool; every menu can cut the comic panel under
// the click. The snap state is shared by all windows.

#include <cmath>
#include <cstdlib>
#include <string>

#include "app/common/panel_calls.h"
#include "app/docwindow/doc_window.h"
#include "app/messages/child_messages.h"
#include "engine/base/system.h"
#include "engine/base/tool_state.h"
#include "engine/commands/frame_division.h"
#include "engine/document/align.h"
#include "engine/document/engine.h"
#include "engine/input/canvas.h"
#include "engine/input/control.h"
#include "engine/input/event.h"
#include "engine/input/manager.h"
#include "platform/vcl/menus.h"

namespace {

// Builds the canvas's three pop-up menus once, binding each item to a snap setter or a panel
// division. DoPopup then decides for each click whether a menu shows. It checks that the click
// qualifies and enables the division items by whether the panel under the press can be cut. It
// then picks the menu by tool and refreshes captions from ChildStr and checks from the shared snap
// state. Handlers act on the press point kept by the event's mouse, so they work where the menu
// was opened. Divisions run under a core lock and end with DivisionDone's resizes. The snap state
// is the manager's align object, or null without a manager.
neet::CMangaAlign* SnapState() { return neet::AM() != nullptr ? neet::AM()->Align() : nullptr; }

// An item of a menu, its click bound to handler.
vcl::TMenuItem* Item(vcl::TPopupMenu* menu, const std::string& name, std::function<void()> handler) {
    // Owned by the menu; an empty handler leaves the item with no click.
    auto* item = new vcl::TMenuItem(menu);
    item->SetName(name);
    if (handler) item->OnClick = [handler](vcl::TObject*) { handler(); };
    menu->Items()->Add(item);
    return item;
}

void Separator(vcl::TPopupMenu* menu) {
    auto* item = new vcl::TMenuItem(menu);
    // A caption of "-" makes the item a separator line.
    item->SetCaption(L"-");
    menu->Items()->Add(item);
}

}  // namespace

// Builds every item once; DoPopup later uses all these fields, so this must run before the first
// pop-up.
void TMDIChild::CreatePopupItems() {
    // Each call returns a handler bound to its own mode, so each snap item sets exactly its mode.
    auto snap = [this](neet::TMangaAlignBrush mode) { return [this, mode] { SetBrushSnap(mode); }; };
    ItemSnapNone = Item(PopupMenuBrush, "ItemSnapNone", snap(neet::AlignBrushOff));
    ItemSnapPara = Item(PopupMenuBrush, "ItemSnapPara", snap(neet::AlignBrushParallel));
    ItemSnapXY = Item(PopupMenuBrush, "ItemSnapXY", snap(neet::AlignBrushCrisscross));
    ItemSnapFour = Item(PopupMenuBrush, "ItemSnapFour", snap(neet::AlignBrushVanish));
    ItemSnapRad = Item(PopupMenuBrush, "ItemSnapRad", snap(neet::AlignBrushRadial));
    ItemSnapCircle = Item(PopupMenuBrush, "ItemSnapCircle", snap(neet::AlignBrushCircle));
    ItemSnapCurve = Item(PopupMenuBrush, "ItemSnapCurve", snap(neet::AlignBrushCurve));
    ItemSnap3D = Item(PopupMenuBrush, "ItemSnap3D", snap(neet::AlignBrushPerspective));
    Separator(PopupMenuBrush);
    ItemSnapCenter = Item(PopupMenuBrush, "ItemSnapCenter", [this] { ItemSnapCenterClick(nullptr); });
    ItemSnapWay = Item(PopupMenuBrush, "ItemSnapWay", [this] { ItemSnapWayClick(nullptr); });
    Separator(PopupMenuBrush);
    ItemCurveSnapCenter = Item(PopupMenuBrush, "ItemCurveSnapCenter", [this] { ItemCurveSnapCenterClick(nullptr); });
    ItemCurveSnapCenterEnd = Item(PopupMenuBrush, "ItemCurveSnapCenterEnd",
                                  [this] { ItemCurveSnapCenterEndClick(nullptr); });
    ItemCurveSnapFixed = Item(PopupMenuBrush, "ItemCurveSnapFixed", [this] { ItemCurveSnapFixedClick(nullptr); });
    Separator(PopupMenuBrush);
    // The same three division handlers serve all three menus.
    auto rowDiv = [this] { DivFrameRect(true); };
    auto columnDiv = [this] { DivFrameRect(false); };
    auto gridDiv = [this] { DivFrameRectN(); };
    RowDivItem2 = Item(PopupMenuBrush, "RowDivItem2", rowDiv);
    ColumnDivItem2 = Item(PopupMenuBrush, "ColumnDivItem2", columnDiv);
    KomaDivItem2 = Item(PopupMenuBrush, "KomaDivItem2", gridDiv);

    auto shape = [this](neet::TMangaAlignShape mode) { return [this, mode] { SetShapeSnap(mode); }; };
    ItemShapeNone = Item(PopupMenuShape, "ItemShapeNone", shape(neet::AlignShapeOff));
    ItemShapeGrid = Item(PopupMenuShape, "ItemShapeGrid", shape(neet::AlignShapeGrid));
    ItemShapeRuler = Item(PopupMenuShape, "ItemShapeRuler", shape(neet::AlignShapeRulerCm));
    ItemShapeRuler2 = Item(PopupMenuShape, "ItemShapeRuler2", shape(neet::AlignShapeRulerMm));
    Separator(PopupMenuShape);
    RowDivItem = Item(PopupMenuShape, "RowDivItem", rowDiv);
    ColumnDivItem = Item(PopupMenuShape, "ColumnDivItem", columnDiv);
    KomaDivItem = Item(PopupMenuShape, "KomaDivItem", gridDiv);

    RowDivItem3 = Item(PopupMenuDiv, "RowDivItem3", rowDiv);
    ColumnDivItem3 = Item(PopupMenuDiv, "ColumnDivItem3", columnDiv);
    KomaDivItem3 = Item(PopupMenuDiv, "KomaDivItem3", gridDiv);
}

// The image point of the last press, truncated to whole pixels (12.7 becomes 12). On false, x and
// y are left untouched, so callers that start them at 0 act at (0, 0).
bool TMDIChild::PressImagePoint(int& x, int& y) const {
    if (canvas_ == nullptr || canvas_->Event() == nullptr || canvas_->Event()->Mouse() == nullptr) return false;
    const neet::CMangaEventMouse* mouse = canvas_->Event()->Mouse();
    x = static_cast<int>(mouse->downImageX);
    y = static_cast<int>(mouse->downImageY);
    return true;
}

void TMDIChild::DoPopup(vcl::TMouseButton button, int x, int y) {
    if (canvas_ == nullptr || canvas_->Event() == nullptr) return;
    neet::CMangaEvent* ev = canvas_->Event();
    const vcl::TPoint screen = ClientToScreen(vcl::TPoint{x, y});
    bool qualifies = false;
    // A right click counts only when released on the exact pixel of the press.
    if (button == vcl::mbRight && ev->Mouse() != nullptr)
        qualifies = ev->Mouse()->downX == x && ev->Mouse()->downY == y;
    else if (button == vcl::mbMiddle)
        qualifies = std::abs(x - PressX) <= 9 && std::abs(y - PressY) <= 9 && neet::NTick() - MiddlePressTick <= 299;
    // Any held key also suppresses the menu.
    if (!qualifies || !ev->NoKeydown()) return;

    int ix = 0, iy = 0;
    PressImagePoint(ix, iy);
    int index = -1;
    // The division items of all three menus follow whether the panel under the press can be cut,
    // whichever menu opens.
    const bool divisible = neet::CanEventDivFrameRect(ev, ix, iy, &index);
    for (vcl::TMenuItem* item : {RowDivItem, ColumnDivItem, RowDivItem2, ColumnDivItem2, RowDivItem3, ColumnDivItem3,
                                 KomaDivItem, KomaDivItem2, KomaDivItem3})
        item->SetEnabled(divisible);

    const neet::CMangaTool* tool = ev->Tool();
    neet::CMangaAlign* align = SnapState();
    if (tool == nullptr || align == nullptr) return;
    if (tool->IsBrush()) {
        int id = 10;
        // Captions ChildStr 10 to 17, in item order.
        for (vcl::TMenuItem* item : {ItemSnapNone, ItemSnapPara, ItemSnapXY, ItemSnapFour, ItemSnapRad, ItemSnapCircle,
                                     ItemSnapCurve, ItemSnap3D})
            item->SetCaption(ChildStr(id++));
        ItemSnapCenter->SetCaption(ChildStr(19));
        ItemSnapWay->SetCaption(ChildStr(18));
        ItemCurveSnapCenter->SetCaption(ChildStr(24));
        ItemCurveSnapCenterEnd->SetCaption(ChildStr(25));
        ItemCurveSnapFixed->SetCaption(ChildStr(26));
        RowDivItem2->SetCaption(ChildStr(27));
        ColumnDivItem2->SetCaption(ChildStr(28));
        KomaDivItem2->SetCaption(ChildStr(29));
        const int mode = align->Brush();
        int value = 0;
        // The checked item is the one whose position equals the snap mode, so the item order must
        // match the brush-snap values counted from 0.
        for (vcl::TMenuItem* item : {ItemSnapNone, ItemSnapPara, ItemSnapXY, ItemSnapFour, ItemSnapRad, ItemSnapCircle,
                                     ItemSnapCurve, ItemSnap3D})
            item->SetChecked(mode == value++);
        // The center item serves only the radial and circle snaps, the direction item only the
        // parallel snap, and the curve items only the curve snap; the end item also needs a curve
        // center set.
        ItemSnapCenter->SetEnabled(mode == neet::AlignBrushRadial || mode == neet::AlignBrushCircle);
        ItemSnapWay->SetEnabled(mode == neet::AlignBrushParallel);
        ItemCurveSnapCenter->SetEnabled(mode == neet::AlignBrushCurve);
        ItemCurveSnapFixed->SetEnabled(mode == neet::AlignBrushCurve);
        ItemCurveSnapCenterEnd->SetEnabled(mode == neet::AlignBrushCurve && align->editorFlagB);
        // The fixed item's check shows the toggle kept in editorFlagA.
        ItemCurveSnapFixed->SetChecked(align->editorFlagA);
        const int64_t shapeMode = ev->Control() != nullptr ? ev->Control()->brushShape : 0;
        // Polyline, polygon and curve drawing take the click themselves, as
        // does a curve guide being placed.
        if (shapeMode == 2 || shapeMode == 3 || shapeMode == 6) return;
        if (mode == neet::AlignBrushCurve && align->setting) return;
        PopupMenuBrush->Popup(screen.X, screen.Y);
        return;
    }
    if (tool->IsSelect() || tool->IsFill()) {
        int id = 20;
        // Shape captions are ChildStr 20 to 23, checked by the same position rule against the
        // shape mode.
        for (vcl::TMenuItem* item : {ItemShapeNone, ItemShapeGrid, ItemShapeRuler, ItemShapeRuler2})
            item->SetCaption(ChildStr(id++));
        RowDivItem->SetCaption(ChildStr(27));
        ColumnDivItem->SetCaption(ChildStr(28));
        KomaDivItem->SetCaption(ChildStr(29));
        int value = 0;
        for (vcl::TMenuItem* item : {ItemShapeNone, ItemShapeGrid, ItemShapeRuler, ItemShapeRuler2})
            item->SetChecked(align->Shape() == value++);
        // Polygon, line and frame variants get no menu, though their captions and checks were
        // already refreshed.
        if (tool->IsSelectPolygon() || tool->IsFillPolygon() || tool->IsFillLine() || tool->IsFillFrame()) return;
        PopupMenuShape->Popup(screen.X, screen.Y);
        return;
    }
    // View tools get no menu; every other tool gets the division menu.
    if (tool->IsView()) return;
    RowDivItem3->SetCaption(ChildStr(27));
    ColumnDivItem3->SetCaption(ChildStr(28));
    KomaDivItem3->SetCaption(ChildStr(29));
    PopupMenuDiv->Popup(screen.X, screen.Y);
}

void TMDIChild::RedrawSnap() {
    // No redraw while the document's core is busy.
    if (canvas_ == nullptr || (canvas_->Core() != nullptr && canvas_->Core()->busy)) return;
    canvas_->OnUpdateView();
    CheckRepaint();
    UpdateCaption();
}

void TMDIChild::SetBrushSnap(int mode) {
    neet::CMangaAlign* align = SnapState();
    if (align == nullptr) return;
    align->SetBrush(static_cast<neet::TMangaAlignBrush>(mode));
    RedrawSnap();
    // The parallel snap changes only the snap window's mode icons.
    if (mode == neet::AlignBrushParallel)
        PanelCall(PanelCalls().FormAlign_UpdateView);
    else
        PanelCall(PanelCalls().FormAlign_UpdateControl);
}

void TMDIChild::SetShapeSnap(int mode) {
    neet::CMangaAlign* align = SnapState();
    if (align == nullptr) return;
    // A shape snap needs no canvas redraw; only the snap window's controls refresh.
    align->SetShape(static_cast<neet::TMangaAlignShape>(mode));
    PanelCall(PanelCalls().FormAlign_UpdateControl);
}

// Sets the radial snap directly, without going through a menu.
void TMDIChild::ItemSnapRadSetClick(vcl::TObject*) { SetBrushSnap(neet::AlignBrushRadial); }

// The snap center moves to the press point, not to where the item was clicked.
void TMDIChild::ItemSnapCenterClick(vcl::TObject*) {
    neet::CMangaAlign* align = SnapState();
    int x = 0, y = 0;
    if (align == nullptr || !PressImagePoint(x, y)) return;
    align->centerX = x;
    align->centerY = y;
    RedrawSnap();
}

// Starts the ruler direction from the press point; without a mouse state nothing starts.
void TMDIChild::ItemSnapWayClick(vcl::TObject*) {
    int x = 0, y = 0;
    if (PressImagePoint(x, y)) StartRulerDirection(x, y);
}

// Stores the untruncated press point as the curve center and sets editorFlagB, which enables the
// end item at the next pop-up.
void TMDIChild::ItemCurveSnapCenterClick(vcl::TObject*) {
    neet::CMangaAlign* align = SnapState();
    if (align == nullptr || canvas_ == nullptr || canvas_->Event() == nullptr) return;
    const neet::CMangaEventMouse* mouse = canvas_->Event()->Mouse();
    if (mouse == nullptr) return;
    align->editorFlagB = true;
    align->editorPointX = mouse->downImageX;
    align->editorPointY = mouse->downImageY;
    RedrawSnap();
}

// Clearing editorFlagB disables the end item at the next pop-up.
void TMDIChild::ItemCurveSnapCenterEndClick(vcl::TObject*) {
    neet::CMangaAlign* align = SnapState();
    if (align == nullptr) return;
    align->editorFlagB = false;
    RedrawSnap();
}

void TMDIChild::ItemCurveSnapFixedClick(vcl::TObject*) {
    // Flips editorFlagA with no redraw; the next pop-up shows it as the fixed item's check.
    if (neet::CMangaAlign* align = SnapState()) align->editorFlagA = !align->editorFlagA;
}

void TMDIChild::DivFrameRect(bool row) {
    if (canvas_ == nullptr || canvas_->Event() == nullptr) return;
    int x = 0, y = 0;
    PressImagePoint(x, y);
    const win::HCURSOR previous = neet::BeginWaitCursor();
    {
        // The engine stays locked only while the panel is cut; the resizes in DivisionDone run
        // after the lock is released.
        neet::CMangaCoreLock lock(canvas_->Core());
        neet::EventDivFrameRect(canvas_->Event(), x, y, row);
    }
    DivisionDone();
    neet::EndWaitCursor(previous);
}

void TMDIChild::DivisionDone() {
    // This window is resized, then the object, layer and navigator panels.
    DoResize(true);
    PanelCall(PanelCalls().FormObject_FormResize);
    PanelCall(PanelCalls().FormLayer_FormResize);
    PanelCall(PanelCalls().FormNavi_FormResize);
}

// An empty function or a false result cancels grid division.
std::function<bool(TFrameDivisionChoice& choice)> gFrameDivisionDialog;

// Parses the dialog's gap texts. A text counts only if std::stoi consumes all of it; a throw for
// no digits or out of range counts as not a number.
void FrameDivisionGaps(const std::wstring& x, const std::wstring& y, int& gapX, int& gapY) {
    auto integer = [](const std::wstring& text, int& out) {
        size_t used = 0;
        try {
            const int v = std::stoi(text, &used);
            // Trailing characters fail: "12px" stops after 2 of its 4 characters.
            if (used != text.size()) return false;
            out = v;
            return true;
        } catch (...) {
            return false;
        }
    };
    gapX = 0;
    gapY = 0;
    // A horizontal gap that is not a number leaves both gaps 0.
    if (!integer(x, gapX)) {
        gapX = 0;
        return;
    }
    // A bad vertical gap zeroes only itself: "12" and "x" give 12 and 0.
    if (!integer(y, gapY)) gapY = 0;
}

void TMDIChild::DivFrameRectN() {
    if (canvas_ == nullptr || canvas_->Event() == nullptr) return;
    TFrameDivisionChoice choice;
    // The dialog comes before the wait cursor, so a cancel changes nothing.
    if (!gFrameDivisionDialog || !gFrameDivisionDialog(choice)) return;
    const win::HCURSOR previous = neet::BeginWaitCursor();
    int x = 0, y = 0;
    PressImagePoint(x, y);
    int gapX = 0, gapY = 0;
    FrameDivisionGaps(choice.gapX, choice.gapY, gapX, gapY);
    {
        neet::CMangaCoreLock lock(canvas_->Core());
        // Rows, columns, the parsed gaps and the dialog's unit go to the engine with the press
        // point.
        neet::EventDivFrameRectN(canvas_->Event(), x, y, choice.rows, choice.columns, gapX, gapY, choice.unit);
    }
    DivisionDone();
    neet::EndWaitCursor(previous);
}
