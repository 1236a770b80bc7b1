// The opening handlers of the ten top menus. Each sets, at the moment its
// menu opens (or a key one of its items carries is pressed), which items are
// enabled, ticked, shown and how some read. Nothing else keeps the items up
// to date, and the actions behind them are never disabled.

#include <cwctype>
#include <initializer_list>
#include <string>

#include "app/common/panel_calls.h"
#include "app/common/shell_windows.h"
#include "app/docwindow/file_kinds.h"
#include "app/shell/main_form.h"
#include "app/shell/menu_actions.h"
#include "app/shell/stand_ins.h"
#include "engine/base/file.h"
#include "engine/base/message.h"
#include "engine/base/thread.h"
#include "engine/base/tool_state.h"
#include "engine/base/utility.h"
#include "engine/commands/canvas_commands.h"
#include "engine/document/align.h"
#include "engine/document/color_management.h"
#include "engine/document/engine.h"
#include "engine/document/layer.h"
#include "engine/document/select.h"
#include "engine/image/clipboard.h"
#include "engine/input/canvas.h"
#include "engine/input/control.h"
#include "engine/input/manager.h"
#include "engine/view/floating/view_floating.h"
#include "engine/view/view.h"
#include "engine/view/view_info.h"
#include "platform/vcl/forms.h"

namespace {

// Sets every listed item to the same enabled state; each pointer is dereferenced unchecked, so
// every item passed must exist.
void Enable(std::initializer_list<vcl::TMenuItem*> items, bool on) {
    for (vcl::TMenuItem* i : items) i->SetEnabled(on);
}

// Null when there is no window or it has no canvas; otherwise the canvas's engine, which can
// itself be null, so callers still test the result.
neet::CMangaEngine* CoreOf(IDocumentWindow* w) {
    if (w == nullptr || w->DocCanvas() == nullptr) return nullptr;
    return w->DocCanvas()->Core();
}

// Null as soon as any link (window, canvas, view) is missing; otherwise the view's floating
// member, which may itself be null.
neet::CMangaViewFloating* FloatingOf(IDocumentWindow* w) {
    if (w == nullptr || w->DocCanvas() == nullptr || w->DocCanvas()->View() == nullptr) return nullptr;
    return w->DocCanvas()->View()->floating;
}

// The active selection holds something (a flat tile of a non-zero value
// counts: a tile-aligned or Select All selection has no pixel tiles).
bool SelectionInUse(const neet::CMangaEngine* core) {
    // A null engine, a null active selection or one without pixels all give false.
    const neet::CMangaSelect* s = core == nullptr ? nullptr : core->ActiveSelect();
    return s != nullptr && s->HasPixels();
}

// Gives -1 when there is no engine or no active layer, so callers get a kind value even then.
int LayerKind(const neet::CMangaEngine* core) {
    const neet::CMangaLayer* l = core == nullptr ? nullptr : core->ActiveLayer();
    return l == nullptr ? -1 : l->kind;
}

// The brush panel's texture; none while the panel does not say.
bool TextureChosen() {
    // An unset panel callback counts as no texture; a set one chooses only when it returns
    // something other than -1.
    const auto& row = PanelCalls().FormBrush_TextureIndex;
    return row && row() != -1;
}

// Whether a document of this path can be written where it is.
bool IsSavablePath(const std::wstring& path) {
    // The extension is lowercased before the test, so "PNG" and "png" give the same answer.
    std::wstring ext = neet::GetFileExt(path);
    for (wchar_t& c : ext) c = static_cast<wchar_t>(std::towlower(c));
    return IsSavableExt(ext);
}

// A range test: every kind numbered from the 1-bit layer type through the 64-bit one counts as a
// bitmap layer.
bool BitmapKind(int kind) { return kind >= neet::LayerType1Bpp && kind <= neet::LayerType64Bpp; }

}  // namespace

// Only the first '(' and the first ')' are looked at, and only a group exactly four characters
// wide, such as "(&L)", is taken out.
std::wstring RemoveKakko(const std::wstring& caption) {
    const std::size_t open = caption.find(L'(');
    const std::size_t close = caption.find(L')');
    // The ')' must sit three places after the '(': in "Levels(&L)..." open is 6 and close is 9, so
    // the group goes. "Blur (radius)" fails the test and comes back unchanged.
    if (open == std::wstring::npos || close == std::wstring::npos || close != open + 3) return caption;
    std::wstring out = caption;
    out.erase(open, 4);
    return out;
}

// EndFloatingLayerMove runs before any document state is read, as in the Edit, Select, Filter and
// Tool handlers.
void TMainForm::FileItemClick(vcl::TObject*) {
    EndFloatingLayerMove();
    // Whether the engine can create a document gates New, New from Clipboard, Open and, below, the
    // raster New item.
    const bool canCreate = neet::AM()->CanCreateData();
    FileNewItem->SetEnabled(canCreate);
    FileNewClipItem->SetEnabled(canCreate && neet::ClipboardIsImage());
    FileOpenItem->SetEnabled(canCreate);
    FileNewProjectItem->SetEnabled(!PanelCall(PanelCalls().FormProject_Opened));
    // Every item that needs a document starts disabled. Only an active window while no progress
    // shows turns them back on, so a stale state from the last opening never survives.
    Enable({FileSaveItem, FileSaveAsItem, FileSaveAsFolderItem, FileCloseItem, FileRasterClipItem, FileRasterCMYKItem,
            FileSerialItem, FilePrintItem, FileRasterNewItem},
           false);
    Enable({FileTabletItem, FileRasterItem}, true);
    IDocumentWindow* child = AC();
    neet::CMangaEngine* core = CoreOf(child);
    // While a transform is open (t), every document item stays off except Serial, which depends
    // only on the animation.
    if (!ProgressShown() && child != nullptr) {
        const bool t = child->TransformMode();
        bool savable = true;
        // A document still named "Untitled" skips the extension test and keeps Save on. A file
        // whose extension IsSavableExt rejects greys out Save, but Save As and the others stay on.
        if (core != nullptr && core->path != L"Untitled") savable = IsSavablePath(core->path);
        FileSaveItem->SetEnabled(savable && !t);
        Enable({FileSaveAsItem, FileSaveAsFolderItem, FileRasterClipItem, FileRasterCMYKItem, FilePrintItem,
                FileCloseItem},
               !t);
        FileRasterNewItem->SetEnabled(!t && canCreate);
        FileSerialItem->SetEnabled(!t && core != nullptr && core->animation != nullptr && core->animation->enabled);
    }
    // Recent files and folders: the captions of the listed entries.
    ShowRecentItems();
    // The pen tablet: the interface in use and its mapping.
    const int api = SystemSettings.TabletAPI();
    const bool wintab = SystemSettings.WintabEnabled();
    // The three interface choices behave as radio items: api 0, 1 and 2 tick exactly one; any
    // other value ticks none.
    ActionFileTabletApiBoth->SetChecked(api == 0);
    ActionFileTabletApiWintab->SetChecked(api == 1);
    ActionFileTabletApiWin32->SetChecked(api == 2);
    ActionFileTabletSensitive->SetChecked(SystemSettings.sensitiveStylus);
    FileTabletMouseItem->SetChecked(MouseCoordinates());
    // Initialising the tablet and both mapping modes only make sense with Wintab on.
    Enable({FileTabletInitItem, FileTabletMode0Item, FileTabletMode1Item}, wintab);
    FileTabletMode0Item->SetChecked(MainConfig.TabletMode == 0);
    FileTabletMode1Item->SetChecked(MainConfig.TabletMode == 1);
    // High quality belongs to mode 0 alone. Its tick is also cleared outside mode 0, so a stored
    // TabletHQ never shows ticked beside mode 1.
    FileTabletHighItem->SetEnabled(MainConfig.TabletMode == 0 && wintab);
    FileTabletHighItem->SetChecked(MainConfig.TabletMode == 0 && MainConfig.TabletHQ);
}

void TMainForm::EditItemClick(vcl::TObject*) {
    EndFloatingLayerMove();
    // All edit items go off first. The early return below leaves them off, Undo and Redo included,
    // when there is no window, no engine or editing is disabled.
    Enable({EditUndoItem, EditRedoItem, EditCopyItem, EditCopyCombinedItem, EditCutItem, EditPasteItem, EditCropItem,
            EditLayerMergeItem, EditDraftDeleteItem, EditFillItem, EditFillPatternItem, EditClearItem, EditResizeItem,
            EditResampleItem, EditRotateItem},
           false);
    IDocumentWindow* child = AC();
    neet::CMangaEngine* core = CoreOf(child);
    if (child == nullptr || core == nullptr || child->EditDisabled()) return;
    const neet::CMangaLayer* layer = core->ActiveLayer();
    // With no active layer, unlocked is false, which blocks cut, vector paste and pattern fill.
    const bool unlocked = layer != nullptr && !layer->Locked();
    EditUndoItem->SetEnabled(child->DocCanvas()->CanUndo());
    EditRedoItem->SetEnabled(child->DocCanvas()->CanRedo());
    const int kind = LayerKind(core);
    // Either the program's own XML clipboard or an image can be pasted onto any layer kind.
    const bool privateOrImage = neet::ClipboardIsXML() || neet::ClipboardIsImage();
    // On a vector layer, Copy, Copy Combined and Cut follow whether the layer holds any objects.
    // Paste also accepts what the object panel recognises as vector data. A pattern fill never
    // applies.
    if (kind == neet::LayerTypeVector) {
        const auto* objects = core->ActiveVectors();
        const bool any = objects != nullptr && objects->Count() > 0;
        Enable({EditCopyItem, EditCopyCombinedItem, EditCutItem}, any);
        EditPasteItem->SetEnabled(unlocked && (privateOrImage || PanelCall(PanelCalls().FormObject_ClipboardIsVector)));
        EditFillPatternItem->SetEnabled(false);
    } else {
        // Folder and text layers hold no pixels, so Cut and Fill Pattern stay off on them even
        // with a selection.
        const bool pixels = kind != neet::LayerTypeFolder && kind != neet::LayerTypeText;
        Enable({EditCopyItem, EditCopyCombinedItem}, true);
        EditCutItem->SetEnabled(unlocked && SelectionInUse(core) && pixels);
        EditPasteItem->SetEnabled(privateOrImage);
        // A pattern fill needs an unlocked layer, a chosen texture and exactly one selected layer.
        EditFillPatternItem->SetEnabled(unlocked && TextureChosen() && core->layers.SelectedCount() == 1 && pixels);
    }
    // Merge needs at least two layers in the document.
    EditLayerMergeItem->SetEnabled(core->layers.Count() > 1);
    EditDraftDeleteItem->SetEnabled(neet::CanDraftDelete(child->DocCanvas()->Event()));
    // Crop asks whether the selection holds anything: a tile-aligned one has
    // only flat tiles and must still crop.
    EditCropItem->SetEnabled(SelectionInUse(core));
    // Fill and Clear leave the decision to the engine's own tests.
    EditFillItem->SetEnabled(core->CanFillLayer());
    EditClearItem->SetEnabled(core->CanClearLayer());
    Enable({EditResizeItem, EditResampleItem, EditRotateItem}, true);
}

void TMainForm::SelectItemClick(vcl::TObject*) {
    EndFloatingLayerMove();
    // Every item in the Select menu goes off, including those set below, so each early return
    // leaves only the display items usable.
    for (int i = 0; i < SelectItem->Count(); ++i) SelectItem->Items(i)->SetEnabled(false);
    Enable({SelectAntsItem, SelectColorItem, SelectSettingItem}, true);
    // mode 1 ticks only the ants, 2 only the colour, 3 both and 0 neither.
    const int mode = SystemSettings.selectDisplay;
    SelectAntsItem->SetChecked(mode == 1 || mode == 3);
    SelectColorItem->SetChecked(mode == 2 || mode == 3);
    // Both captions are reset on each opening, because an open transform swaps one of them to
    // Str(27) below.
    SelectTransformItem->SetCaption(Str(26));
    SelectMeshItem->SetCaption(Str(48));
    IDocumentWindow* child = AC();
    neet::CMangaEngine* core = CoreOf(child);
    if (child == nullptr || core == nullptr) return;
    // While a floating transform is open, only its matching item is enabled, relabelled with
    // Str(27): Transform for rotate/zoom or free, Mesh for mesh. Everything else stays off.
    if (neet::CMangaViewFloating* f = FloatingOf(child); f != nullptr && f->TransformMode()) {
        if (f->TypeRotZoom() || f->TypeFree()) {
            SelectTransformItem->SetCaption(Str(27));
            SelectTransformItem->SetEnabled(true);
        } else if (f->TypeMesh()) {
            SelectMeshItem->SetCaption(Str(27));
            SelectMeshItem->SetEnabled(true);
        }
        return;
    }
    if (child->EditDisabled()) return;
    const bool inUse = SelectionInUse(core);
    SelectAllItem->SetEnabled(true);
    Enable({SelectClearItem, SelectInverseItem, SelectExpandItem, SelectContractItem, SelectGaussItem}, inUse);
    // A border is offered only for a selection in use on a bitmap layer.
    SelectBorderItem->SetEnabled(inUse && BitmapKind(LayerKind(core)));
    Enable({SelectTransformItem, SelectMeshItem}, core->CanTransformLayer());
    Enable({SelectConvertItem, SelectConvertAddItem}, core->CanLayerToSelect());
    SelectForeItem->SetEnabled(true);
    const neet::TSelectType shape = core->ActiveSelect()->type;
    // Rectangle conversion is pointless when the selection already is a rectangle or Select All.
    SelectRectItem->SetEnabled(inUse && shape != neet::SelectTypeRect && shape != neet::SelectTypeAll);
}

void TMainForm::FilterItemClick(vcl::TObject*) {
    EndFloatingLayerMove();
    // The five filter submenus always open; only the filters inside them are gated.
    Enable({FilterColorItem, FilterSharpItem, FilterBlurItem, FilterPixelItem, FilterDrawItem}, true);
    FilterRetryItem->SetEnabled(false);
    const std::vector<TFilterRow>& rows = FilterRows();
    // Every filter starts off, so an early return leaves them all disabled.
    for (const TFilterRow& row : rows) (this->*row.item)->SetEnabled(false);
    IDocumentWindow* child = AC();
    neet::CMangaEngine* core = CoreOf(child);
    const neet::CMangaLayer* layer = core == nullptr ? nullptr : core->ActiveLayer();
    // Filters need an unlocked active layer, editing allowed and exactly one selected layer.
    if (child == nullptr || layer == nullptr || child->EditDisabled() || layer->Locked() ||
        core->layers.SelectedCount() != 1) {
        return;
    }
    const int kind = layer->kind;
    for (const TFilterRow& row : rows) {
        bool on = false;
        // 32- and 64-bit layers take every filter except Channel Operation, which is refused while
        // the selection outline has any edges.
        if (kind == neet::LayerType32Bpp || kind == neet::LayerType64Bpp) {
            on = row.id != kFilterChannelOperation || core->ActiveSelect()->ants.Edges().empty();
        } else if (kind == neet::LayerType8Bpp) {
            on = row.on8;
        } else if (kind == neet::LayerType1Bpp) {
            on = row.on1;
        }
        (this->*row.item)->SetEnabled(on);
    }
    // Retry copies the row whose id equals LastFilter: enabled exactly when that filter is, with
    // its caption stripped of the accelerator group. If no row matches, Retry stays off and keeps
    // its old caption.
    for (const TFilterRow& row : rows) {
        if (row.id != LastFilter) continue;
        vcl::TMenuItem* item = this->*row.item;
        FilterRetryItem->SetEnabled(item->Enabled());
        FilterRetryItem->SetCaption(RemoveKakko(item->Caption()));
    }
}

void TMainForm::ViewItemClick(vcl::TObject*) {
    // ViewAllEndItem and ViewBGColorItem are not in the re-enable list below; they are set from
    // the view info and the checker state instead.
    Enable({ViewZoomInItem, ViewZoomOutItem, ViewFitWindowItem, ViewConstItem, ViewLeftItem, ViewAllEndItem,
            ViewRightItem, ViewMirrorItem, ViewCheckerItem, ViewBGColorItem, ViewOnionItem, ViewCMSItem,
            ViewCMSCMYKItem, ViewCMSSettingsItem},
           false);
    ViewCheckerItem->SetChecked(false);
    // These ticks come from the settings alone and show even with no document open.
    ViewOpenFitItem->SetChecked(SystemSettings.fitZoom);
    ViewRulerItem->SetChecked(SystemSettings.rulerShow);
    ViewGridItem->SetChecked(SystemSettings.grid.Enabled());
    ViewPixelGridItem->SetChecked(SystemSettings.grid.PixelGrid());
    ViewBrushSizeItem->SetChecked(SystemSettings.brushSizeShow);
    ViewLayerPreviewItem->SetChecked(SystemSettings.layerPreview);
    IDocumentWindow* child = AC();
    neet::CMangaEngine* core = CoreOf(child);
    if (child != nullptr && core != nullptr) {
        // The view stays usable while a transform is open.
        if (child->EditDisabled() && !child->TransformMode()) return;
        Enable({ViewZoomInItem, ViewZoomOutItem, ViewFitWindowItem, ViewConstItem, ViewMirrorItem, ViewCheckerItem,
                ViewLeftItem, ViewRightItem, ViewOnionItem, ViewCMSSettingsItem},
               true);
        // Without a colour-management object, both CMS items stay off and keep their old ticks.
        if (core->cms != nullptr) {
            ViewCMSItem->SetEnabled(core->cms->CanTransformDisp());
            ViewCMSItem->SetChecked(core->cms->enabled);
            // Soft proofing needs colour management switched on as well as a CMYK transform.
            ViewCMSCMYKItem->SetEnabled(core->cms->enabled && core->cms->CanTransformCMYK());
            ViewCMSCMYKItem->SetChecked(core->cms->softProof);
        }
        // With no view info, Mirror shows unticked and All End stays off.
        const neet::CMangaViewInfo* info = child->DocCanvas()->View()->info.get();
        ViewMirrorItem->SetChecked(info != nullptr && info->UseMirror());
        ViewAllEndItem->SetEnabled(info != nullptr && info->UseRM());
        ViewCheckerItem->SetChecked(core->checkerBG);
        // A background colour is only offered while the checker background is off.
        ViewBGColorItem->SetEnabled(!core->checkerBG);
        ViewOnionItem->SetChecked(core->animation != nullptr && core->animation->enabled);
    }
    AfterSelectMenu();
}

void TMainForm::SnapItemClick(vcl::TObject*) {
    neet::CMangaAlign* align = neet::AM()->Align();
    // b is the brush snap (0 off, 1 to 7 in brushItems order); s is the shape snap (0 off, 1 grid,
    // 2 cm, 3 mm).
    const int b = align->Brush();
    const int s = align->Shape();
    const bool p = align->setting;
    vcl::TMenuItem* const brushItems[] = {SnapBrushParaItem,   SnapBrushXyItem,     SnapBrushVanishItem,
                                          SnapBrushRadialItem, SnapBrushCircleItem, SnapBrushCurveItem,
                                          SnapBrush3DItem};
    for (int i = 0; i < 7; ++i) brushItems[i]->SetChecked(b == i + 1);
    SnapShapeGridItem->SetChecked(s == 1);
    SnapShapeCmItem->SetChecked(s == 2);
    SnapShapeMmItem->SetChecked(s == 3);
    const neet::CMangaTool* tool = neet::MangaTool();
    // The selection pen snaps like a brush, so it opens the brush snaps and closes the shape
    // snaps.
    const bool pen = tool->IsSelectPen();
    SnapBrushItem->SetEnabled(tool->IsBrush() || pen);
    SnapShapeItem->SetEnabled((tool->IsSelect() || tool->IsFill()) && !pen);
    // Off is ticked when the group that is usable has mode 0. For example, a brush tool with b 0
    // ticks Off even if s is non-zero.
    SnapOffItem->SetChecked((SnapBrushItem->Enabled() && b == 0) || (SnapShapeItem->Enabled() && s == 0));
    IDocumentWindow* child = AC();
    neet::CMangaEngine* core = CoreOf(child);
    // Adding is open only for brush modes 1, 3, 4, 5 and 6. In the item order that is parallel,
    // vanish, radial, circle and curve, never xy or 3D, and never while align->setting is set.
    const bool savable = child != nullptr && core != nullptr && !child->EditDisabled() && !p &&
                         (b == 1 || b == 3 || b == 4 || b == 5 || b == 6);
    SnapAddItem->SetEnabled(savable);
    // Drawing along the curve needs curve mode (b 6), at least three points and a bitmap layer.
    const bool curve = savable && b == 6 && align->curve.size() >= 3 && BitmapKind(LayerKind(core));
    SnapDrawItem->SetEnabled(curve);
    // A curve made from an ellipse is closed: it has no ends to fade.
    SnapDrawIriItem->SetEnabled(curve && !align->closed);
    static const int kTypeName[] = {88, 91, 92, 93, 94};
    // Up to ten snap entries are shown; a missing item is skipped, and with no document all are
    // hidden.
    for (int i = 0; i < 10; ++i) {
        vcl::TMenuItem* item = SnapItems[static_cast<std::size_t>(i)];
        if (item == nullptr) continue;
        if (core == nullptr) {
            item->SetVisible(false);
            continue;
        }
        const bool shown = static_cast<int>(core->snaps.size()) > i;
        item->SetVisible(shown);
        if (!shown) continue;
        const neet::CSnapData& snap = core->snaps[static_cast<std::size_t>(i)];
        // A kind outside 0 to 4 gets an empty type name, leaving only " : " and the name.
        const std::wstring type = snap.kind >= 0 && snap.kind <= 4 ? neet::S(kTypeName[snap.kind]) : L"";
        // Items 0 to 8 get the digits 1 to 9 as accelerators, and the tenth (i = 9) gets "&0".
        item->SetCaption(L"&" + std::to_wstring(i < 9 ? i + 1 : 0) + L" " + type + L" : " + snap.name);
    }
}

void TMainForm::ColorItemClick(vcl::TObject*) {
    Enable({ColorForeBgItem, ColorTransItem, ColorToggleItem, ColorLockPaletteItem}, true);
    const bool transparent = neet::AM()->Control()->transparentColor;
    ColorForeBgItem->SetChecked(!transparent);
    ColorTransItem->SetChecked(transparent);
    // Picker kind 0 ticks the bar and 1 the wheel; any other value ticks neither.
    const int picker = PanelCall(PanelCalls().FormColor_PickerKind);
    ColorBarItem->SetChecked(picker == 0);
    ColorWheelItem->SetChecked(picker == 1);
    ColorLockPaletteItem->SetChecked(PanelCall(PanelCalls().FormPalette_Locked));
}

void TMainForm::ToolItemClick(vcl::TObject*) {
    EndFloatingLayerMove();
    Enable({ToolBrushGroupItem, ToolShapeGroupItem, ToolSelectGroupItem}, true);
    const int current = CurrentToolIndex();
    const std::vector<TToolRow>& rows = ToolRows();
    // The row index is the tool number, so exactly the current tool is ticked; an index outside
    // the 26 rows ticks none.
    for (std::size_t i = 0; i < rows.size(); ++i) (this->*rows[i].item)->SetChecked(static_cast<int>(i) == current);
}

void TMainForm::WindowItemClick(vcl::TObject*) {
    // Before startup ends, the menu keeps whatever state it had.
    if (!StartupDone()) return;
    MDIChildSepalate->SetVisible(false);
    IDocumentWindow* active = AC();
    // Only the first five document windows are listed, as "&1 caption" to "&5 caption", with the
    // active one ticked. The separator shows only if at least one is listed.
    for (int i = 0; i < 5; ++i) {
        vcl::TMenuItem* item = WindowListItems[static_cast<std::size_t>(i)];
        item->SetVisible(false);
        if (active == nullptr || i >= MDIChildCount()) continue;
        vcl::TForm* form = MDIChildren(i);
        MDIChildSepalate->SetVisible(true);
        item->SetVisible(true);
        item->SetCaption(L"&" + std::to_wstring(i + 1) + L" " + form->Caption());
        item->SetChecked(form == active->Form());
    }
    WindowTabItem->SetCaption(Str(ToolWindowsShown ? 4 : 5));
    WindowTabSettingItem->SetEnabled(ToolWindowsShown);
    WindowInitItem->SetEnabled(ToolWindowsShown);
    WindowNewViewItem->SetEnabled(active != nullptr);
    // Each tool window is looked up by its form name; one that is not found shows unticked.
    for (const TToolWindowRow& row : ToolWindowRows()) {
        auto* form = dynamic_cast<vcl::TForm*>(vcl::Application().FindComponent(row.form));
        (this->*row.item)->SetChecked(form != nullptr && form->Visible());
    }
    // With no active window, the item depends on there being exactly one child. An active window
    // overrides this: it must be in normal state with bounds that differ from the stored child
    // size and place.
    WindowCanvasFixItem->SetEnabled(MDIChildCount() == 1);
    if (active != nullptr) {
        vcl::TForm* f = active->Form();
        WindowCanvasFixItem->SetEnabled(f->WindowState() == vcl::wsNormal &&
                                        (f->Left() != MainConfig.ChildLeft || f->Top() != MainConfig.ChildTop ||
                                         f->Width() != MainConfig.ChildWidth || f->Height() != MainConfig.ChildHeight));
    }
}

void TMainForm::HelpItemClick(vcl::TObject*) {
    HelpDebugViewItem->SetChecked(FormDebugLog != nullptr && FormDebugLog->Visible());
    HelpMultiThreadItem->SetChecked(neet::NMultiThread());
    HelpEventThreadItem->SetChecked(SystemSettings.inputQueue);
    HelpDevDebugStrokeLogItem->SetChecked(DebugStrokeLog);
    HelpDevDebugLayerItem->SetChecked(neet::DebugLayerID());
    HelpDevDebugWMItem->SetChecked(AppMessageDebug);
    IDocumentWindow* child = AC();
    const neet::CMangaView* view = child != nullptr && child->DocCanvas() != nullptr ? child->DocCanvas()->View()
                                                                                     : nullptr;
    HelpDevSCItem->SetEnabled(child != nullptr);
    HelpDevUVFItem->SetEnabled(view != nullptr);
    HelpDevUVFItem->SetChecked(view != nullptr && view->fastMode);
    // The language can be changed only while no document window is active.
    HelpLangItem->SetEnabled(child == nullptr);
    vcl::TMenuItem* const viewModes[] = {HelpDevView0, HelpDevView1, HelpDevView2, HelpDevView3, HelpDevView4};
    // The five view modes and the three mipmap items each act as a radio group.
    for (int i = 0; i < 5; ++i) viewModes[i]->SetChecked(DevViewMode == i);
    const bool mipmap = neet::AM()->GetMipmapTest();
    const int mipmapMode = neet::AM()->GetMipmapTestMode();
    HelpDevMM0->SetChecked(!mipmap);
    HelpDevMM1->SetChecked(mipmap && mipmapMode == 0);
    HelpDevMM2->SetChecked(mipmap && mipmapMode == 1);
    vcl::TMenuItem* const lang[] = {HelpLangAutoItem, HelpLangJapaneseItem, HelpLangEnglishItem, HelpLangChineseItem};
    for (int i = 0; i < 4; ++i) lang[i]->SetChecked(MainConfig.LangIndex == i);
}

void TMainForm::ActivateChild(int index) {
    // An index outside the open windows is ignored.
    if (index < 0 || index >= MDIChildCount()) return;
    vcl::TForm* form = MDIChildren(index);
    // A minimised window is restored first; otherwise Show and SetFocus would leave it as an icon.
    if (form->WindowState() == vcl::wsMinimized) form->SetWindowState(vcl::wsNormal);
    form->Show();
    form->BringToFront();
    form->SetFocus();
    // The menus are refreshed for the newly active window.
    AfterSelectMenu();
}

