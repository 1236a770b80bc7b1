// The actions of the Select, Filter, View, Snap, Color, Tool, Window and
// Help menus, bound to their items, and the opening handlers bound to the
// top menus. Each handler finds the active document window, makes its own
// checks (the menus' states never reach a key that only an action carries),
// runs one command and refreshes.

#include "app/shell/menu_actions.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <utility>

#include "app/common/panel_calls.h"
#include "app/docwindow/doc_window.h"
#include "app/shell/stand_ins.h"
#include "engine/base/system.h"
#include "engine/base/thread.h"
#include "engine/base/tool_state.h"
#include "engine/base/utility.h"
#include "engine/commands/layer_add.h"
#include "engine/commands/select_commands.h"
#include "engine/document/align.h"
#include "engine/document/color_management.h"
#include "engine/document/engine.h"
#include "engine/document/select.h"
#include "engine/document/system_settings.h"
#include "engine/input/canvas.h"
#include "engine/input/event.h"
#include "engine/input/manager.h"
#include "engine/view/floating/view_floating.h"
#include "engine/view/view.h"
#include "platform/win/keyboard.h"

// The filter table, built once on first call and kept for the program's life. Each row gives the
// filter's number, its action's name, the member that holds its menu item and the name of its
// dialog form. The numbers run 1 to 24 in row order and are unique, which FilterEntries' 25 slots
// and RunFilter's search rely on. A null form name leaves RunFilter no dialog to show for that
// number.
const std::vector<TFilterRow>& FilterRows() {
    static const std::vector<TFilterRow> rows = {
        {1, "ActionFilterColorLevel", &TMainForm::FilterColorLevelItem, true, false, "FormFilterLevel"},
        {2, "ActionFilterColorTonecurve", &TMainForm::FilterColorTonecurveItem, true, false, "FormFilterTonecurve"},
        {3, "ActionFilterColorChannelAmp", &TMainForm::FilterColorChannelItem, false, false, "FormFilterChannel"},
        {4, "ActionFilterColorChannelOp", &TMainForm::FilterColorARGBItem, false, false, "FormFilterARGB"},
        {5, "ActionFilterColorHSV", &TMainForm::FilterColorHSVItem, false, false, "FormFilterHSV"},
        {6, "ActionFilterColorBalance", &TMainForm::FilterColorBalanceItem, false, false, "FormFilterBalance"},
        {7, "ActionFilterColorChromaticAbe", &TMainForm::FilterColorChromaticAbeItem, false, false,
         "FormFilterChromaticAbe"},
        {8, "ActionFilterColorMonoY", &TMainForm::FilterColorMonoYItem, false, false, nullptr},
        {9, "ActionFilterColorMonoRGB", &TMainForm::FilterColorMonoRGBItem, false, false, nullptr},
        {10, "ActionFilterColorPoster", &TMainForm::FilterColorPosterItem, true, false, "FormFilterPoster"},
        {11, "ActionFilterColorGradmap", &TMainForm::FilterColorGradmapItem, false, false, "FormGradEdit"},
        {12, "ActionFilterBlurGauss", &TMainForm::FilterBlurGaussItem, true, false, "FormFilterGauss"},
        {13, "ActionFilterBlurMotion", &TMainForm::FilterBlurMotionItem, true, false, "FormFilterMotion"},
        {14, "ActionFilterBlurRadial", &TMainForm::FilterBlurRadialItem, true, false, "FormFilterRadial"},
        {15, "ActionFilterBlurLens", &TMainForm::FilterBlurLensItem, false, false, "FormFilterLens"},
        {16, "ActionFilterPixelMosaic", &TMainForm::FilterPixelMosaicItem, true, false, "FormFilterMosaic"},
        {17, "ActionFilterPixelNoise", &TMainForm::FilterPixelNoiseItem, true, true, "FormFilterNoise"},
        {18, "ActionFilterDrawConcent", &TMainForm::FilterDrawConcentItem, true, true, "FormFilterConcent"},
        {19, "ActionFilterDrawRyusen", &TMainForm::FilterDrawRyusenItem, true, true, "FormFilterRyusen"},
        {20, "ActionFilterDrawUni", &TMainForm::FilterDrawUniItem, true, true, "FormFilterUni"},
        {21, "ActionFilterDrawCloud", &TMainForm::FilterDrawCloudItem, true, false, nullptr},
        {22, "ActionFilterDrawSand", &TMainForm::FilterDrawSandItem, true, false, nullptr},
        {23, "ActionFilterDrawWagara", &TMainForm::FilterDrawWagaraItem, true, false, "FormFilterWagara"},
        {24, "ActionFilterSharpUnsharp", &TMainForm::FilterSharpUnsharpItem, true, false, "FormFilterUnsharp"},
    };
    return rows;
}

// One slot per filter number, read by RunFilter at the number's index. RunFilter turns away
// numbers under 1, so slot 0 is never run and 25 slots cover the numbers 1 to 24. An empty slot
// makes RunFilter show the row's dialog instead.
std::array<std::function<void()>, 25>& FilterEntries() {
    static std::array<std::function<void()>, 25> entries;
    return entries;
}

// A row's position is its tool number. IsTool and MakeTool switch on it, CurrentToolIndex returns
// it and the tool actions pass it to the toolbar's SetActiveTool. A row inserted or moved must be
// matched in both switches, or the menu sets one tool and reports another. Row 21, the selection
// pen, is also the number SetActiveTool treats on its own.
const std::vector<TToolRow>& ToolRows() {
    static const std::vector<TToolRow> rows = {
        {"ActionToolBrush", &TMainForm::ToolBrushItem},
        {"ActionToolEraser", &TMainForm::ToolEraserItem},
        {"ActionToolDot", &TMainForm::ToolDotItem},
        {"ActionToolStamp", &TMainForm::ToolStampItem},
        {"ActionToolFillRect", &TMainForm::ToolFillRectItem},
        {"ActionToolFillEllipse", &TMainForm::ToolFillEllipseItem},
        {"ActionToolFillPolygon", &TMainForm::ToolFillPolygonItem},
        {"ActionToolLine", &TMainForm::ToolFillLineItem},
        {"ActionToolFrame", &TMainForm::ToolFrameItem},
        {"ActionToolFrameRect", &TMainForm::ToolFrameRectItem},
        {"ActionToolObject", &TMainForm::ToolObjectItem},
        {"ActionToolDivide", &TMainForm::ToolDivideItem},
        {"ActionToolBucket", &TMainForm::ToolBucketItem},
        {"ActionToolGrad", &TMainForm::ToolGradItem},
        {"ActionToolText", &TMainForm::ToolTextItem},
        {"ActionToolMove", &TMainForm::ToolMoveItem},
        {"ActionToolSelectRect", &TMainForm::ToolSelectRectItem},
        {"ActionToolSelectEllipse", &TMainForm::ToolSelectEllipseItem},
        {"ActionToolSelectPolygon", &TMainForm::ToolSelectPolygonItem},
        {"ActionToolSelectLasso", &TMainForm::ToolSelectLassoItem},
        {"ActionToolSelectMagic", &TMainForm::ToolSelectMagicItem},
        {"ActionToolSelectPen", &TMainForm::ToolSelectPenItem},
        {"ActionToolSpoit", &TMainForm::ToolSpoitItem},
        {"ActionToolRuler", &TMainForm::ToolRulerItem},
        {"ActionToolHandMove", &TMainForm::ToolHandMoveItem},
        {"ActionToolHandRot", &TMainForm::ToolHandRotItem},
    };
    return rows;
}

// Each row's action shows or hides the form found under the given component name. A name that no
// form carries leaves the action running only the menu epilogue.
const std::vector<TToolWindowRow>& ToolWindowRows() {
    static const std::vector<TToolWindowRow> rows = {
        {"ActionWindowNavi", &TMainForm::WindowNaviItem, "FormNavi"},
        {"ActionWindowLayer", &TMainForm::WindowLayerItem, "FormLayer"},
        {"ActionWindowLayerInfo", &TMainForm::WindowObjectItem, "FormObject"},
        {"ActionWindowBrush", &TMainForm::WindowBrushItem, "FormBrush"},
        {"ActionWindowBrushControl", &TMainForm::WindowBrushControlItem, "FormBrushControl"},
        {"ActionWindowColor", &TMainForm::WindowColorItem, "FormColor"},
        {"ActionWindowPalette", &TMainForm::WindowPaletteItem, "FormPalette"},
        {"ActionWindowUndo", &TMainForm::WindowUndoItem, "FormUndo"},
    };
    return rows;
}

namespace {

// Each tool number's state: its kind and variant in the shared tool state.
bool IsTool(const neet::CMangaTool* t, int index) {
    // Case n tests the tool of ToolRows' row n. A number past the table matches nothing, so
    // CurrentToolIndex gets -1 when no case holds.
    switch (index) {
    case 0: return t->IsBrushPen();
    case 1: return t->IsBrushEraser();
    case 2: return t->IsBrushDot();
    case 3: return t->IsBrushStamp();
    case 4: return t->IsFillRect();
    case 5: return t->IsFillEllipse();
    case 6: return t->IsFillPolygon();
    case 7: return t->IsFillLine();
    case 8: return t->IsFillFrame();
    case 9: return t->IsFillFrameRect();
    case 10: return t->IsPath();
    case 11: return t->IsDiv();
    case 12: return t->IsFillBucket();
    case 13: return t->IsGrad();
    case 14: return t->IsText();
    case 15: return t->IsMove();
    case 16: return t->IsSelectRect();
    case 17: return t->IsSelectEllipse();
    case 18: return t->IsSelectPolygon();
    case 19: return t->IsSelectLasso();
    case 20: return t->IsSelectWand();
    case 21: return t->IsSelectPen();
    case 22: return t->IsViewSpoit();
    case 23: return t->IsViewRuler();
    case 24: return t->IsViewMove();
    case 25: return t->IsViewRot();
    default: return false;
    }
}

// Case n sets the shared tool state to ToolRows' row n; any other number leaves the state as it
// was.
void MakeTool(neet::CMangaTool* t, int index) {
    switch (index) {
    case 0: t->SetBrushPen(); break;
    case 1: t->SetBrushEraser(); break;
    case 2: t->SetBrushDot(); break;
    case 3: t->SetBrushStamp(); break;
    case 4: t->SetFillRect(); break;
    case 5: t->SetFillEllipse(); break;
    case 6: t->SetFillPolygon(); break;
    case 7: t->SetFillLine(); break;
    case 8: t->SetFillFrame(); break;
    case 9: t->SetFillFrameRect(); break;
    case 10: t->SetPath(); break;
    case 11: t->SetDiv(); break;
    case 12: t->SetFillBucket(); break;
    case 13: t->SetGrad(); break;
    case 14: t->SetText(); break;
    case 15: t->SetMove(); break;
    case 16: t->SetSelectRect(); break;
    case 17: t->SetSelectEllipse(); break;
    case 18: t->SetSelectPolygon(); break;
    case 19: t->SetSelectLasso(); break;
    case 20: t->SetSelectWand(); break;
    case 21: t->SetSelectPen(); break;
    case 22: t->SetViewSpoit(); break;
    case 23: t->SetViewRuler(); break;
    case 24: t->SetViewMove(); break;
    case 25: t->SetViewRot(); break;
    default: break;
    }
}

// The colour management of the window's document; null without one.
neet::CMangaEngineCMS* CmsOf(TMDIChild* child) {
    // Each link is checked in turn, so a window whose canvas or engine is missing gives null, the
    // same as a window without colour management.
    if (child == nullptr || child->DocCanvas() == nullptr || child->DocCanvas()->Core() == nullptr) return nullptr;
    return child->DocCanvas()->Core()->cms.get();
}

// Null when there is no window or no canvas; the view itself may still be null, which each caller
// tests.
neet::CMangaView* ViewOf(IDocumentWindow* w) {
    return w == nullptr || w->DocCanvas() == nullptr ? nullptr : w->DocCanvas()->View();
}

}  // namespace

// Scans tool numbers from 0 upwards and returns the first whose test holds. With the shown tables
// that is 0 to 25, or -1 when the shared state matches no row.
int TMainForm::CurrentToolIndex() {
    const neet::CMangaTool* t = neet::MangaTool();
    for (int i = 0; i < static_cast<int>(ToolRows().size()); ++i) {
        if (IsTool(t, i)) return i;
    }
    return -1;
}

void TMainForm::SetActiveTool(int index, bool automatic) {
    // An out-of-range number or a repeat of ActiveToolIndex returns at once, so the tool state and
    // the panels change only on a new choice.
    if (index < 0 || index >= static_cast<int>(ToolRows().size()) || index == ActiveToolIndex) return;
    ActiveToolIndex = index;
    // A tool change in the middle of a stroke or a command would leave it
    // half done.
    IDocumentWindow* child = AC();
    if (child != nullptr && child->EditDisabled()) return;
    neet::CMangaSystem* system = neet::AM()->System();
    // selectPen is cleared before the tool changes and set again only for number 21, so it ends
    // true exactly when the selection pen is chosen. wasPen keeps the old value so that a switch
    // in either direction is noticed.
    const bool wasPen = system->selectPen;
    system->selectPen = false;
    MakeTool(neet::MangaTool(), index);
    if (index == 21) system->selectPen = true;
    // Only a switch into or out of pen mode, with a canvas to redraw, touches the document. Moving
    // between two other tools leaves the selection alone.
    if (system->selectPen != wasPen && child != nullptr && child->DocCanvas() != nullptr) {
        if (!system->selectPen) {
            // What the selection pen painted becomes tiles and an outline again.
            const win::HCURSOR previous = neet::BeginWaitCursor();
            if (neet::CMangaSelect* select = child->DocCanvas()->Core()->ActiveSelect()) {
                // Every tile of the mask, column by column within each row, goes through
                // OptimizeTile before the outline is rebuilt. The outline is therefore traced from
                // the mask's final state.
                for (int row = 0; row < select->mask.Rows(); ++row) {
                    for (int col = 0; col < select->mask.Cols(); ++col) select->mask.OptimizeTile(col, row, true);
                }
                select->ants.GetRegion(&select->mask);
            }
            neet::EndWaitCursor(previous);
        }
        // Redrawn after a switch in either direction, whether or not there is an active selection.
        child->UpdateViewDirty();
    }
    // Runs for every accepted change, before the panels below are refreshed.
    EndFloating();
    PanelCall(PanelCalls().FormBrush_ChangeMode);
    PanelCall(PanelCalls().FormControl_EnableDisable);
    PanelCall(PanelCalls().FormControl_UpdateView);
    PanelCall(PanelCalls().FormToolbar_UpdateView);
    // Only a call with automatic false copies the new tool state into SavedTool, so an automatic
    // change leaves the stored choice as it was. The menu's tool actions always pass false.
    if (!automatic) SavedTool.Copy(neet::MangaTool());
}

// A linear search by name over MenuActions, where the first match wins. An action made outside
// add, such as ActionWindowTab, is not in the list and gives null.
vcl::TAction* TMainForm::FindAction(const std::string& name) const {
    for (vcl::TAction* a : MenuActions) {
        if (a->Name() == name) return a;
    }
    return nullptr;
}

void TMainForm::CreateMenuActions() {
    // Builds one action with the form as its owner, names it and puts it in the given list. When
    // an item is given, it copies the item's caption and binds the item to the action. An empty
    // run leaves OnExecute unset. Every action goes into MenuActions, which FindAction searches,
    // so an action must be added before it is looked up.
    auto add = [this](vcl::TActionList* list, const char* name, vcl::TMenuItem* item, std::function<void()> run) {
        auto* a = new vcl::TAction(this);
        a->SetName(name);
        a->SetActionList(list);
        if (item != nullptr) {
            a->SetCaption(item->Caption());
            item->SetAction(a);
        }
        if (run) a->OnExecute = [run](vcl::TObject*) { run(); };
        MenuActions.push_back(a);
        return a;
    };
    // The submenus' actions carry a caption only.
    add(ActionListFilter, "ActionFilterColor", FilterColorItem, nullptr);
    add(ActionListFilter, "ActionFilterBlur", FilterBlurItem, nullptr);
    add(ActionListFilter, "ActionFilterSharp", FilterSharpItem, nullptr);
    add(ActionListFilter, "ActionFilterPixel", FilterPixelItem, nullptr);
    add(ActionListFilter, "ActionFilterDraw", FilterDrawItem, nullptr);
    add(ActionListView, "ActionViewConst", ViewConstItem, nullptr);
    add(ActionListTool, "ActionToolBrushGroup", ToolBrushGroupItem, nullptr);
    add(ActionListTool, "ActionToolShapeGroup", ToolShapeGroupItem, nullptr);
    add(ActionListTool, "ActionToolSelectGroup", ToolSelectGroupItem, nullptr);
    // Bound to nothing (their submenus carry captions of their own): without
    // a handler they stay disabled.
    const std::pair<vcl::TActionList*, const char*> captionOnly[] = {
        {ActionListSnap, "ActionSnapBrush"}, {ActionListSnap, "ActionSnapShape"}, {ActionListEtc, "ActionHelpDev"}};
    // Kept parallel to captionOnly: entry i gives the caption for action i. The caption is copied
    // by hand because add is given no item.
    vcl::TMenuItem* const captionOf[] = {SnapBrushItem, SnapShapeItem, HelpDevItem};
    for (std::size_t i = 0; i < std::size(captionOnly); ++i) {
        vcl::TAction* a = add(captionOnly[i].first, captionOnly[i].second, nullptr, nullptr);
        a->SetCaption(captionOf[i]->Caption());
        a->SetEnabled(false);
    }

    // A step, then the common menu epilogue when asked.
    auto run = [this](auto step, bool epilogue) {
        return [this, step, epilogue] {
            step();
            if (epilogue) AfterSelectMenu();
        };
    };

    // --- Select ---
    for (int kind = 0; kind < 3; ++kind) {
        static const char* const kNames[] = {"ActionSelectAll", "ActionSelectClear", "ActionSelectInverse"};
        vcl::TMenuItem* const items[] = {SelectAllItem, SelectClearItem, SelectInverseItem};
        add(ActionListSelect, kNames[kind], items[kind], [this, kind] { DoSelect(kind); });
    }
    add(ActionListSelect, "ActionSelectRect", SelectRectItem, run([this] { SelectRectize(); }, true));
    add(ActionListSelect, "ActionSelectFore", SelectForeItem, run([this] { SelectForeColor(); }, true));
    // Begin a transform, or apply the open one (the opening handler then
    // captions the item "Apply Transform").
    add(ActionListSelect, "ActionSelectTransform", SelectTransformItem, [this] { DoTransform(0); });
    // The mesh transform is kind 1 of the same DoTransform whose kind 0 is the plain transform.
    add(ActionListSelect, "ActionSelectMesh", SelectMeshItem, [this] { DoTransform(1); });
    add(ActionListSelect, "ActionSelectConvert", SelectConvertItem,
        run([this] { SelectImportLayer(ActiveLayerIndex(), false); }, true));
    add(ActionListSelect, "ActionSelectConvertAdd", SelectConvertAddItem,
        run([this] { SelectImportLayer(ActiveLayerIndex(), true); }, true));
    // The two displays: switching off the last one shown switches on the other.
    add(ActionListSelect, "ActionSelectAnts", SelectAntsItem, [this] {
        // kNext is indexed by the setting masked to 0–3, so any stored value picks one of four
        // entries. Here the steps are 0→1, 1→2, 2→3 and 3→2; the colour item below gives 0→2, 1→3,
        // 2→1 and 3→1. Reading 1 as the ants and 2 as the colour fits both tables. For example, 1
        // (ants alone) with the ants switched off becomes 2, and no step ever gives 0.
        static const int kNext[] = {1, 2, 3, 2};
        SystemSettings.selectDisplay = kNext[SystemSettings.selectDisplay & 3];
        AfterSelectMenu();
    });
    add(ActionListSelect, "ActionSelectColor", SelectColorItem, [this] {
        static const int kNext[] = {2, 3, 1, 1};
        SystemSettings.selectDisplay = kNext[SystemSettings.selectDisplay & 3];
        AfterSelectMenu();
    });

    // --- Filter ---
    for (const TFilterRow& row : FilterRows()) {
        // The number is captured by value for each row. RunFilter then the epilogue run whether or
        // not the filter did anything.
        const int id = row.id;
        add(ActionListFilter, row.action, this->*row.item, [this, id] {
            // Stored first: a cancelled dialog still counts as the last filter.
            LastFilter = id;
            RunFilter(id);
            AfterSelectMenu();
        });
    }
    // The item keeps a caption of its own: the opening handler names the
    // last filter on it.
    vcl::TAction* retry = add(ActionListFilter, "ActionFilterRetry", nullptr, [this] {
        // Reruns LastFilter without storing it again and without the epilogue, and does nothing
        // when there is no document. A LastFilter outside 1 to 24, other than the cloud or sand
        // number, makes RunFilter do nothing.
        if (AC() != nullptr) RunFilter(LastFilter);
    });
    retry->SetCaption(FilterRetryItem->Caption());
    FilterRetryItem->OnClick = [retry](vcl::TObject*) { retry->Execute(); };

    // --- View ---
    auto withChild = [this](void (TMDIChild::*step)(bool)) {
        return [this, step] {
            // Calls the member with true on the active window when that window is a TMDIChild. The
            // epilogue runs even when there is no such window.
            if (auto* child = dynamic_cast<TMDIChild*>(AC())) (child->*step)(true);
            AfterSelectMenu();
        };
    };
    add(ActionListView, "ActionViewZoomIn", ViewZoomInItem, withChild(&TMDIChild::ZoomIn));
    add(ActionListView, "ActionViewZoomOut", ViewZoomOutItem, withChild(&TMDIChild::ZoomOut));
    // A factor above 0 zooms to that factor and any other fits the window, so zoomTo(0) serves the
    // fit action.
    auto zoomTo = [this](double factor) {
        return [this, factor] {
            if (auto* child = dynamic_cast<TMDIChild*>(AC())) {
                if (factor > 0)
                    child->Zoom(factor);
                else
                    child->FitWindow();
            }
            AfterSelectMenu();
        };
    };
    add(ActionListView, "ActionViewFit", ViewFitWindowItem, zoomTo(0));
    struct TZoomRow {
        const char* action;
        vcl::TMenuItem* item;
        double factor;
    };
    // Each fixed zoom with its factor: 12 % is 0.125, and 33 % and 66 % are the quotients 1/3 and
    // 2/3, not rounded percentages.
    const TZoomRow zooms[] = {
        {"ActionViewConst12", ViewZoom12Item, 0.125},   {"ActionViewConst25", ViewZoom25Item, 0.25},
        {"ActionViewConst33", ViewZoom33Item, 1.0 / 3}, {"ActionViewConst50", ViewZoom50Item, 0.5},
        {"ActionViewConst66", ViewZoom66Item, 2.0 / 3}, {"ActionViewConst100", ViewZoom100Item, 1.0},
        {"ActionViewConst150", ViewZoom150Item, 1.5},   {"ActionViewConst200", ViewZoom200Item, 2.0},
        {"ActionViewConst300", ViewZoom300Item, 3.0},
    };
    for (const TZoomRow& z : zooms) add(ActionListView, z.action, z.item, zoomTo(z.factor));
    // The zoom submenu shows 100 % twice: first, and in its place in the row.
    ViewZoom100bItem->SetAction(FindAction("ActionViewConst100"));
    struct TTurnRow {
        const char* action;
        vcl::TMenuItem* item;
        int kind;
    };
    // The kind numbers go straight to SetView and do not follow the rows' order: Left is 3,
    // FlipInit 2, Right 4 and Flip 0.
    const TTurnRow turns[] = {{"ActionViewLeft", ViewLeftItem, 3},
                              {"ActionViewFlipInit", ViewAllEndItem, 2},
                              {"ActionViewRight", ViewRightItem, 4},
                              {"ActionViewFlip", ViewMirrorItem, 0}};
    for (const TTurnRow& t : turns) {
        add(ActionListView, t.action, t.item, [this, kind = t.kind] { SetView(kind); });
    }
    add(ActionListView, "ActionViewTransBG", ViewCheckerItem, [this] { DoTransBG(); });
    add(ActionListView, "ActionViewBGColor", ViewBGColorItem, [this] { DoBGColor(); });
    auto toggle = [this](vcl::TMenuItem* item, bool* setting) {
        return [this, item, setting] {
            // The item's check is flipped first and the new check is copied into the setting, so
            // the setting follows the item whatever it held before.
            item->SetChecked(!item->Checked());
            *setting = item->Checked();
            AfterSelectMenu();
        };
    };
    add(ActionListView, "ActionViewOpenFit", ViewOpenFitItem, toggle(ViewOpenFitItem, &SystemSettings.fitZoom));
    add(ActionListView, "ActionViewLayerPreview", ViewLayerPreviewItem,
        toggle(ViewLayerPreviewItem, &SystemSettings.layerPreview));
    add(ActionListView, "ActionViewRuler", ViewRulerItem, [this] {
        ViewRulerItem->SetChecked(!ViewRulerItem->Checked());
        SystemSettings.rulerShow = !SystemSettings.rulerShow;
        AfterSelectMenu();
    });
    add(ActionListView, "ActionViewGrid", ViewGridItem, [this] {
        ViewGridItem->SetChecked(!ViewGridItem->Checked());
        // The grid setting takes the item's new check, the same way the toggle helper does.
        SystemSettings.grid.SetEnabled(ViewGridItem->Checked());
        AfterSelectMenu();
    });
    add(ActionListView, "ActionViewPixelGrid", ViewPixelGridItem, [this] {
        ViewPixelGridItem->SetChecked(!ViewPixelGridItem->Checked());
        SystemSettings.grid.SetPixelGrid(ViewPixelGridItem->Checked());
        AfterSelectMenu();
    });
    // No check mark changes here; only the setting flips.
    add(ActionListView, "ActionViewBrushSize", ViewBrushSizeItem, [this] {
        SystemSettings.brushSizeShow = !SystemSettings.brushSizeShow;
        AfterSelectMenu();
    });

    // The display's colour transform and the soft proof travel with the
    // document, so switching them marks it changed: closing must ask.
    auto colourFlag = [this](void (neet::CMangaEngineCMS::*set)(bool), bool neet::CMangaEngineCMS::*flag) {
        // set is the setter and flag the member it governs, so the setter receives the flag's
        // negation: for example, an enabled transform is switched off. A window without colour
        // management returns before the changed mark and the refresh.
        return [this, set, flag] {
            auto* child = dynamic_cast<TMDIChild*>(AC());
            neet::CMangaEngineCMS* cms = CmsOf(child);
            if (cms == nullptr) return;
            (cms->*set)(!(cms->*flag));
            child->ChangedOutsideUndo = true;
            AfterCMSMenu(child);
        };
    };
    add(ActionListView, "ActionViewCMS", ViewCMSItem,
        colourFlag(&neet::CMangaEngineCMS::SetEnabled, &neet::CMangaEngineCMS::enabled));
    add(ActionListView, "ActionViewCMSCMYK", ViewCMSCMYKItem,
        colourFlag(&neet::CMangaEngineCMS::SetCMYKSoftProof, &neet::CMangaEngineCMS::softProof));
    add(ActionListView, "ActionViewOnion", ViewOnionItem, [this] {
        IDocumentWindow* child = AC();
        if (child == nullptr || child->DocCanvas() == nullptr) return;
        neet::CMangaEngine* core = child->DocCanvas()->Core();
        // Without a document, a canvas or an animation, nothing changes and no wait cursor shows.
        if (core->animation == nullptr) return;
        const win::HCURSOR previous = neet::BeginWaitCursor();
        core->animation->enabled = !core->animation->enabled;
        // Making the layer active again rebuilds the onion skins around it.
        core->SetActive(core->layers.Count() == 0 ? -1 : core->layers.Current());
        // The view's scroll cache is dropped so that nothing cached before the switch is reused on
        // the next draw.
        child->DocCanvas()->View()->DisposeScrollCache();
        FormUpdate(UPDATE_VIEW | UPDATE_NAVI_SIZE);
        neet::EndWaitCursor(previous);
    });

    // The settings dialogs: each fills its controls, and on OK stores them.
    auto dialog = [this](const char* name, bool epilogue) {
        // The name is copied into a string that the handler owns. If no form carries the name, the
        // dialog is skipped, but the epilogue still runs when asked.
        return [this, name = std::string(name), epilogue] {
            if (auto* form = dynamic_cast<vcl::TForm*>(vcl::Application().FindComponent(name))) form->ShowModal();
            if (epilogue) AfterSelectMenu();
        };
    };
    add(ActionListSelect, "ActionSelectSettings", SelectSettingItem, dialog("FormSelectMode", true));
    add(ActionListView, "ActionViewLayerPreviewSettings", ViewLayerPreviewSettingsItem,
        dialog("FormLayerPreview", false));
    // The dialog edits the document's own colour management; Cancel puts
    // the copy taken before back.
    add(ActionListView, "ActionViewCMSSettings", ViewCMSSettingsItem, [this] {
        auto* child = dynamic_cast<TMDIChild*>(AC());
        neet::CMangaEngineCMS* cms = CmsOf(child);
        if (cms == nullptr) return;
        // The copy is taken before the dialog receives the live object, because the dialog edits
        // cms itself. Only Cancel or a missing form puts the copy back.
        neet::CMangaEngineCMS saved;
        saved.Copy(cms);
        PanelCall(PanelCalls().FormColorManagement_SetControl, cms);
        auto* form = dynamic_cast<vcl::TForm*>(vcl::Application().FindComponent("FormColorManagement"));
        // Only mrOk counts as OK; any other close, or no form at all, takes the restoring branch.
        if (form != nullptr && form->ShowModal() == vcl::mrOk) {
            child->ChangedOutsideUndo = true;
            // The monitor-profile choice is read back into the main configuration only on OK.
            MainConfig.UseMonitorProfile = PanelCall(PanelCalls().FormColorManagement_MonitorProfile);
        } else {
            cms->Copy(&saved);
        }
        // Refreshes after either branch, so the view matches the kept or the restored settings.
        AfterCMSMenu(child);
    });
    add(ActionListWindow, "ActionWindowTabSettings", WindowTabSettingItem, dialog("FormTab", false));
    add(ActionListWindow, "ActionWindowInit", WindowInitItem, [this] {
        // Only an OK answer goes on; any other result leaves every window where it is.
        if (neet::NDialog::Show(Handle(), Str(29), neet::NDialog::kInformation, neet::NDialog::kOKCancel) !=
            neet::NDialog::kResultOK) {
            return;
        }
        // Member pointers into the panel table, applied to PanelCalls() when the handler runs, so
        // each panel's current function is the one called. The document windows are reset last,
        // through TMDIChild's static InitWindowPos.
        static const std::function<void()> TPanelCalls::*const kInitPos[] = {
            &TPanelCalls::FormNavi_InitWindowPos,    &TPanelCalls::FormAlign_InitWindowPos,
            &TPanelCalls::FormControl_InitWindowPos, &TPanelCalls::FormUndo_InitWindowPos,
            &TPanelCalls::FormLayer_InitWindowPos,   &TPanelCalls::FormObject_InitWindowPos,
            &TPanelCalls::FormBrush_InitWindowPos,   &TPanelCalls::FormBrushControl_InitWindowPos,
            &TPanelCalls::FormColor_InitWindowPos,   &TPanelCalls::FormPalette_InitWindowPos,
            &TPanelCalls::FormToolbar_InitWindowPos, &TPanelCalls::FormProject_InitWindowPos};
        for (const auto row : kInitPos) PanelCall(PanelCalls().*row);
        TMDIChild::InitWindowPos();
        AfterSelectMenu();
    });

    // --- Snap ---
    vcl::TMenuItem* const shapeItems[] = {SnapShapeGridItem, SnapShapeCmItem, SnapShapeMmItem};
    // Kept parallel to shapeItems. Each action passes i + 1, so the shape snaps are numbered 1 to
    // 3, and they run without the epilogue.
    static const char* const kShapeActions[] = {"ActionSnapShapeGrid", "ActionSnapShapeCm", "ActionSnapShapeMm"};
    for (int i = 0; i < 3; ++i) {
        add(ActionListSnap, kShapeActions[i], shapeItems[i], run([this, i] { DoSnapShape(i + 1); }, false));
    }
    // The form gives the three shape snaps F1, F2 and F3 of their own: they
    // keep them whatever keys the table gives their actions, which then
    // carry those keys alone.
    for (int i = 0; i < 3; ++i) {
        shapeItems[i]->SetKeepShortCut(true);
        // VK_F1 + i relies on the Windows function-key codes being consecutive, which gives F1, F2
        // and F3.
        shapeItems[i]->SetShortCut(static_cast<vcl::TShortCut>(win::VK_F1 + i));
    }
    // brushItems and kBrushActions must stay parallel. Each action passes i + 1, so the brush
    // snaps are 1 to 7 and 0 is left to the snap-off action below.
    vcl::TMenuItem* const brushItems[] = {SnapBrushParaItem,   SnapBrushXyItem,     SnapBrushVanishItem,
                                          SnapBrushRadialItem, SnapBrushCircleItem, SnapBrushCurveItem,
                                          SnapBrush3DItem};
    static const char* const kBrushActions[] = {
        "ActionSnapBrushPara",   "ActionSnapBrushXY",    "ActionSnapBrushVanish", "ActionSnapBrushRadial",
        "ActionSnapBrushCircle", "ActionSnapBrushCurve", "ActionSnapBrush3D"};
    for (int i = 0; i < 7; ++i) {
        add(ActionListSnap, kBrushActions[i], brushItems[i], run([this, i] { DoSnapBrush(i + 1); }, false));
    }
    // false and true pick the two curve-snap variants. Both run the epilogue, unlike the snaps
    // above and SaveSnap below.
    add(ActionListSnap, "ActionSnapDraw", SnapDrawItem, run([this] { DrawCurveSnap(false); }, true));
    add(ActionListSnap, "ActionSnapDrawIri", SnapDrawIriItem, run([this] { DrawCurveSnap(true); }, true));
    add(ActionListSnap, "ActionSnapSave", SnapAddItem, run([this] { SaveSnap(); }, false));

    // --- Color: none of them runs the epilogue ---
    static const char* const kColorActions[] = {"ActionColorInit", "ActionColorSwap", "ActionColorForeBg",
                                                "ActionColorTrans", "ActionColorToggle"};
    // Kept parallel to kColorActions: item i runs DoColor(i), for i from 0 to 4.
    vcl::TMenuItem* const colorItems[] = {ColorInitItem, ColorSwapItem, ColorForeBgItem, ColorTransItem,
                                          ColorToggleItem};
    for (int i = 0; i < 5; ++i) {
        add(ActionListColor, kColorActions[i], colorItems[i], run([this, i] { DoColor(i); }, false));
    }
    // A new picker kind starts again from black on white.
    auto picker = [this](int kind) {
        // The colour panel receives the new kind before DoColor(0) runs.
        return [this, kind] {
            PanelCall(PanelCalls().FormColor_SetPickerKind, kind);
            DoColor(0);
        };
    };
    add(ActionListColor, "ActionColorBar", ColorBarItem, picker(0));
    add(ActionListColor, "ActionColorWheel", ColorWheelItem, picker(1));
    // Reads the palette's lock state and stores its negation. No refresh is asked for here.
    add(ActionListColor, "ActionColorLockPalette", ColorLockPaletteItem,
        [] { PanelCall(PanelCalls().FormPalette_SetLocked, !PanelCall(PanelCalls().FormPalette_Locked)); });
    // The brush snap off through the window's ruler (placing a direction
    // belongs to a window; without one it is left), then the shape snap.
    add(ActionListSnap, "ActionSnapOff", SnapOffItem, [this] {
        // Runs brush snap 0 through DoSnapBrush, sets the shape snap to off directly on the
        // manager's align state, then refreshes the align panel so that it shows both.
        DoSnapBrush(0);
        neet::AM()->Align()->SetShape(neet::AlignShapeOff);
        PanelCall(PanelCalls().FormAlign_UpdateControl);
    });

    // --- Tool ---
    for (std::size_t i = 0; i < ToolRows().size(); ++i) {
        const int index = static_cast<int>(i);
        // The tool number is captured by value and goes to the toolbar's SetActiveTool with
        // automatic false. Until a panel installs that call, the shell's own version below reaches
        // TMainForm::SetActiveTool.
        add(ActionListTool, ToolRows()[i].action, this->*ToolRows()[i].item,
            [index] { PanelCall(PanelCalls().FormToolbar_SetActiveTool, index, false); });
    }

    // --- Window ---
    ActionWindowTab->SetCaption(WindowTabItem->Caption());
    // ActionWindowTab is not created by add, so it is bound here by hand and is absent from
    // MenuActions.
    WindowTabItem->SetAction(ActionWindowTab);

    for (const TToolWindowRow& row : ToolWindowRows()) {
        // The form name is copied into a string that each handler owns, and the tool window is
        // looked up by that name on every click.
        const std::string form = row.form;
        add(ActionListWindow, row.action, this->*row.item, [this, form] {
            if (auto* f = dynamic_cast<vcl::TForm*>(vcl::Application().FindComponent(form)))
                f->SetVisible(!f->Visible());
            AfterSelectMenu();
        });
    }
    add(ActionListWindow, "ActionWindowNewView", WindowNewViewItem, [this] {
        IDocumentWindow* child = AC();
        if (child == nullptr || child->DocCanvas() == nullptr) return;
        // The new window is built from the active canvas' Data(). A null result leaves nothing to
        // initialise or resize.
        if (TMDIChild* view = CreateMDIChild(child->DocCanvas()->Data())) {
            InitChild(view);
            view->FormResize();
        }
    });
    add(ActionListWindow, "ActionWindowCanvasFix", WindowCanvasFixItem, [this] {
        IDocumentWindow* child = AC();
        // Only a window in the normal state is measured, so the bounds of a maximized or minimized
        // window never become the stored defaults.
        if (child == nullptr || child->Form()->WindowState() != vcl::wsNormal) return;
        vcl::TForm* f = child->Form();
        MainConfig.ChildLeft = f->Left();
        MainConfig.ChildTop = f->Top();
        MainConfig.ChildWidth = f->Width();
        MainConfig.ChildHeight = f->Height();
    });
    // The epilogue runs even when there is no AboutBox.
    add(ActionListEtc, "ActionHelpVersion", HelpVersionItem, [this] {
        if (AboutBox != nullptr) AboutBox->ShowModal();
        AfterSelectMenu();
    });

    // --- Help: items that keep their own check mark ---
    HelpSaveKVPFastItem->OnClick = [this](vcl::TObject*) {
        // These items only flip their own check mark here.
        HelpSaveKVPFastItem->SetChecked(!HelpSaveKVPFastItem->Checked());
    };
    HelpDevDebugStrokeLogItem->OnClick = [this](vcl::TObject*) { DebugStrokeLog = !DebugStrokeLog; };
    HelpDevMultiTouchEmu->OnClick = [this](vcl::TObject*) {
        HelpDevMultiTouchEmu->SetChecked(!HelpDevMultiTouchEmu->Checked());
    };
    add(ActionListEtc, "ActionHelpMT", HelpMultiThreadItem, [this] {
        HelpMultiThreadItem->SetChecked(!HelpMultiThreadItem->Checked());
        // The check mark is flipped first and its new value passed on, so the multi-thread setting
        // follows the item.
        neet::NSetMultiThread(HelpMultiThreadItem->Checked());
        AfterSelectMenu();
    });
    vcl::TMenuItem* const viewModes[] = {HelpDevView0, HelpDevView1, HelpDevView2, HelpDevView3, HelpDevView4};
    for (int i = 0; i < 5; ++i) {
        // Modes 0 to 4 index the table in UpdateViewMode, in the same order.
        viewModes[i]->OnClick = [this, i](vcl::TObject*) {
            DevViewMode = i;
            UpdateViewMode();
        };
    }
    vcl::TMenuItem* const mipmapTests[] = {HelpDevMM0, HelpDevMM1, HelpDevMM2};
    for (int i = 0; i < 3; ++i) {
        mipmapTests[i]->OnClick = [i](vcl::TObject*) {
            // Item 0 switches the mipmap test off; items 1 and 2 switch it on with test mode 0 or
            // 1.
            neet::AM()->SetMipmapTest(i != 0);
            if (i != 0) neet::AM()->SetMipmapTestMode(i - 1);
        };
    }
    // Flips the input-queue setting that the watch timer reads on each tick before it looks for
    // the window's event thread, so the change takes effect on the next tick.
    HelpEventThreadItem->OnClick = [this](vcl::TObject*) { SystemSettings.inputQueue = !SystemSettings.inputQueue; };

    // --- Help: the developer's switches and windows (no epilogue) ---
    add(ActionListEtc, "ActionHelpDebug", HelpDebugViewItem, [] {
        // Shows or hides the debug log, and does nothing while that window is null.
        if (FormDebugLog != nullptr) FormDebugLog->SetVisible(!FormDebugLog->Visible());
    });
    add(ActionListEtc, "ActionHelpDevBench", HelpDevBenchItem, [] {
        if (FormDevBench != nullptr) FormDevBench->ShowModal();
    });
    add(ActionListEtc, "ActionHelpDevTest", HelpDevTestItem, [] {
        if (FormDevTest != nullptr) FormDevTest->ShowModal();
    });
    // The brush test window stays open beside the canvas.
    HelpDevBrushTestItem->OnClick = [](vcl::TObject*) {
        if (FormDevBrush != nullptr) FormDevBrush->Show();
    };
    HelpDevSCItem->OnClick = [this](vcl::TObject*) {
        // Both items act on the active window's view only; with no window, canvas or view they do
        // nothing.
        if (neet::CMangaView* view = ViewOf(AC())) view->DisposeScrollCache();
    };
    HelpDevUVFItem->OnClick = [this](vcl::TObject*) {
        // Fast update is toggled by reading the view's current fastMode and passing its negation.
        if (neet::CMangaView* view = ViewOf(AC())) view->EnableUpdateViewFast(!view->fastMode);
    };
    HelpDevDebugLayerItem->OnClick = [](vcl::TObject*) {
        // Flips the layer-ID display, then redraws the layer list so the change shows.
        neet::SetDebugLayerID(!neet::DebugLayerID());
        PanelCall(PanelCalls().FormLayer_UpdateView);
    };
    HelpDevDebugWMItem->OnClick = [this](vcl::TObject*) { AppMessageDebug = !AppMessageDebug; };
    vcl::TMenuItem* const lang[] = {HelpLangAutoItem, HelpLangJapaneseItem, HelpLangEnglishItem, HelpLangChineseItem};
    for (int i = 0; i < 4; ++i) {
        lang[i]->OnClick = [this, i](vcl::TObject*) {
            // Choosing the language already set does nothing. Any other index is stored before
            // ExitLanguage runs, so that call sees the new one. Indexes 0 to 3 follow the order of
            // lang.
            if (MainConfig.LangIndex == i) return;
            MainConfig.LangIndex = i;
            ExitLanguage();
        };
    }

    // Expand, contract and blur run the epilogue; the border fill below does not.
    add(ActionListSelect, "ActionSelectExpand", SelectExpandItem, run([this] { SelectExtend(); }, true));
    add(ActionListSelect, "ActionSelectContract", SelectContractItem, run([this] { SelectShrink(); }, true));
    add(ActionListSelect, "ActionSelectGauss", SelectGaussItem, run([this] { SelectBlur(); }, true));
    add(ActionListSelect, "ActionSelectBorder", SelectBorderItem, run([this] { SelectFillBorder(); }, false));
    add(ActionListView, "ActionViewGridSettings", ViewGridSetItem, run([this] { GridSet(); }, true));

    // --- Etc: the layer and brush panels' commands, run by keys ---
    struct TPanelAction {
        const char* action;
        const wchar_t* caption;
        // A pointer to a member of the panel table, applied to PanelCalls() only when the action
        // runs.
        std::function<void()> TPanelCalls::*row;
        // True for the layer commands, which first end a pending floating layer move.
        bool layer;
    };
    // Each row carries its caption itself, because these actions have no menu item to copy one
    // from.
    static const TPanelAction kPanelActions[] = {
        {"ActionLayerAdd1", L"Add 1bpp Layer", &TPanelCalls::FormLayer_AddLayer1, true},
        {"ActionLayerAdd8", L"Add 8bpp Layer", &TPanelCalls::FormLayer_AddLayer8, true},
        {"ActionLayerAdd32", L"Add Color Layer", &TPanelCalls::FormLayer_AddLayer32, true},
        {"ActionLayerAdd64", L"追加・64bpp / 高精度カラー(&H)", &TPanelCalls::FormLayer_AddLayer64, true},
        {"ActionLayerAddVector", L"Add Vector Layer", &TPanelCalls::FormLayer_AddLayerVector, true},
        {"ActionLayerAddFolder", L"Add Folder Layer", &TPanelCalls::FormLayer_AddLayerFolder, true},
        {"ActionLayerAddMask", L"Add Mask Layer (8bpp)", &TPanelCalls::FormLayer_AddLayerMask, true},
        {"ActionLayerAddStencil", L"Add Stencil Layer (8bpp)", &TPanelCalls::FormLayer_AddLayerStencil, true},
        {"ActionLayerProtectAlpha", L"ActionLayerProtectAlpha", &TPanelCalls::FormLayer_OnProtectAlpha, true},
        {"ActionLayerClipping", L"ActionLayerClipping", &TPanelCalls::FormLayer_OnClipping, true},
        {"ActionLayerLock", L"ActionLayerLock", &TPanelCalls::FormLayer_OnLock, true},
        {"ActionLayerDup", L"Duplicate", &TPanelCalls::FormLayer_OnDuplicate, true},
        {"ActionLayerRaster", L"Rasterize", &TPanelCalls::FormLayer_OnRasterize, true},
        {"ActionLayerMask", L"Mask", &TPanelCalls::FormLayer_OnMask, true},
        {"ActionLayerMaskInv", L"Stencil", &TPanelCalls::FormLayer_OnMaskInv, true},
        {"ActionLayerProp", L"Property...", &TPanelCalls::FormLayer_OnProp, true},
        {"ActionLayerDelete", L"Delete", &TPanelCalls::FormLayer_OnDelete, true},
        {"ActionLayerMergeDown", L"Merge Down", &TPanelCalls::FormLayer_OnMergeDown, true},
        {"ActionLayerMergeFolder", L"Merge Folder", &TPanelCalls::FormLayer_OnMergeFolder, true},
        {"ActionLayerFore2Layer", L"ForeColor -> LayerColor", &TPanelCalls::FormLayer_OnFore2Layer, true},
        {"ActionLayerLayer2Fore", L"LayerColor -> ForeColor", &TPanelCalls::FormLayer_OnLayer2Fore, true},
        {"ActionLayerCombineFolder", L"Combine In Folder", &TPanelCalls::FormLayer_CombineFolder, true},
        {"ActionBrushPrev", L"Prev Brush", &TPanelCalls::FormBrush_OnPrevBrush, false},
        {"ActionBrushNext", L"Next Brush", &TPanelCalls::FormBrush_OnNextBrush, false},
        {"ActionBrushLarge", L"Large Size", &TPanelCalls::FormBrush_OnLargeSize, false},
        {"ActionBrushSmall", L"Samll Size", &TPanelCalls::FormBrush_OnSmallSize, false},
    };
    for (const TPanelAction& p : kPanelActions) {
        vcl::TAction* a = add(ActionListEtc, p.action, nullptr, [this, row = p.row, layer = p.layer] {
            // Even a command the panel then refuses finishes a pending move.
            if (layer) EndFloatingLayerMove();
            // The member pointer is resolved at run time rather than when the action is built, so
            // a panel that installs its function later is still reached.
            PanelCall(PanelCalls().*row);
        });
        a->SetCaption(p.caption);
    }
    // Until the layer panel is built, its add commands are the shell's own.
    static const std::pair<std::function<void()> TPanelCalls::*, int> kAddRows[] = {
        {&TPanelCalls::FormLayer_AddLayerFolder, 0}, {&TPanelCalls::FormLayer_AddLayer1, 1},
        {&TPanelCalls::FormLayer_AddLayer8, 2},      {&TPanelCalls::FormLayer_AddLayer32, 3},
        {&TPanelCalls::FormLayer_AddLayer64, 4},     {&TPanelCalls::FormLayer_AddLayerVector, 5},
        {&TPanelCalls::FormLayer_AddLayerMask, 8},   {&TPanelCalls::FormLayer_AddLayerStencil, 9},
    };
    // The numbers are cast by AddLayer to the layer-add type. They are not contiguous: 0 to 5,
    // then 8 and 9.
    for (const auto& [row, type] : kAddRows) {
        // The rows outlive a main window (tests make several): they reach
        // whichever one exists when they run.
        if (!(PanelCalls().*row)) {
            // Only an empty slot is filled, so a function already installed, by the layer panel or
            // by an earlier main window, stays in place.
            PanelCalls().*row = [type = type] {
                // MainForm is read when the command runs, so a command run while no main window
                // exists does nothing.
                if (MainForm != nullptr) MainForm->AddLayer(type);
            };
        }
    }
    if (!PanelCalls().FormToolbar_SetActiveTool) {
        // The same pattern for tool selection. The menu's tool actions go through this slot, so
        // without a toolbar panel they still reach SetActiveTool on the current main window.
        PanelCalls().FormToolbar_SetActiveTool = [](int tool, bool automatic) {
            if (MainForm != nullptr) MainForm->SetActiveTool(tool, automatic);
        };
    }

    // --- the opening handlers and the window list ---
    struct TOpening {
        vcl::TMenuItem* item;
        void (TMainForm::*handler)(vcl::TObject*);
    };
    const TOpening openings[] = {
        {FileItem, &TMainForm::FileItemClick},     {EditItem, &TMainForm::EditItemClick},
        {SelectItem, &TMainForm::SelectItemClick}, {FilterItem, &TMainForm::FilterItemClick},
        {ViewItem, &TMainForm::ViewItemClick},     {SnapItem, &TMainForm::SnapItemClick},
        {ColorItem, &TMainForm::ColorItemClick},   {ToolItem, &TMainForm::ToolItemClick},
        {WindowItem, &TMainForm::WindowItemClick}, {HelpItem, &TMainForm::HelpItemClick},
    };
    for (const TOpening& o : openings) {
        // Each top menu's OnClick calls its opening handler through the member pointer, passing
        // the sender on.
        o.item->OnClick = [this, h = o.handler](vcl::TObject* sender) { (this->*h)(sender); };
    }
    vcl::TMenuItem* const windows[] = {MDIChildItem0, MDIChildItem1, MDIChildItem2, MDIChildItem3, MDIChildItem4};
    for (int i = 0; i < 5; ++i) {
        // Stored by index in WindowListItems, which must hold at least five entries. A click
        // activates the child with the same index.
        WindowListItems[static_cast<std::size_t>(i)] = windows[i];
        windows[i]->OnClick = [this, i](vcl::TObject*) { ActivateChild(i); };
    }
    vcl::TMenuItem* const snaps[] = {Snap0Item, Snap1Item, Snap2Item, Snap3Item, Snap4Item,
                                     Snap5Item, Snap6Item, Snap7Item, Snap8Item, Snap9Item};
    // The loop is bounded by SnapItems' size but indexes the ten-item snaps array, so SnapItems
    // must hold at most ten entries. A slot that is already set is kept, while every item still
    // gets a click that loads the snap of its index.
    for (std::size_t i = 0; i < SnapItems.size(); ++i) {
        if (SnapItems[i] == nullptr) SnapItems[i] = snaps[i];
        snaps[i]->OnClick = [this, i](vcl::TObject*) { LoadSnap(static_cast<int>(i)); };
    }
    vcl::TMenuItem* const reopen[] = {ReOpenItem0,  ReOpenItem1,  ReOpenItem2,  ReOpenItem3, ReOpenItem4,  ReOpenItem5,
                                      ReOpenItem6,  ReOpenItem7,  ReOpenItem8,  ReOpenItem9, ReOpenItem10, ReOpenItem11,
                                      ReOpenItem12, ReOpenItem13, ReOpenItem14, ReOpenItem15};
    // The same rule for the sixteen reopen items, which get no click handler here.
    for (std::size_t i = 0; i < ReOpenItems.size(); ++i) {
        if (ReOpenItems[i] == nullptr) ReOpenItems[i] = reopen[i];
    }
    vcl::TMenuItem* const openFolders[] = {ReOpenFolder0, ReOpenFolder1, ReOpenFolder2, ReOpenFolder3,
                                           ReOpenFolder4, ReOpenFolder5, ReOpenFolder6, ReOpenFolder7};
    vcl::TMenuItem* const saveFolders[] = {ReSaveFolder0, ReSaveFolder1, ReSaveFolder2, ReSaveFolder3,
                                           ReSaveFolder4, ReSaveFolder5, ReSaveFolder6, ReSaveFolder7};
    // ReOpenFolders' size bounds both arrays, so ReSaveFolders must be at least as long and
    // neither may exceed eight.
    for (std::size_t i = 0; i < ReOpenFolders.size(); ++i) {
        if (ReOpenFolders[i] == nullptr) ReOpenFolders[i] = openFolders[i];
        if (ReSaveFolders[i] == nullptr) ReSaveFolders[i] = saveFolders[i];
    }
}

void TMainForm::RunFilter(int id) {
    // Cloud and sand go straight to FilterCloudExecute, 0 for cloud and 1 for sand, ahead of the
    // range check and without using an entry or a dialog.
    if (id == kFilterCloud || id == kFilterSand) {
        FilterCloudExecute(id == kFilterCloud ? 0 : 1);
        return;
    }
    // Only 1 to 24 index a slot; any other number returns here.
    if (id < 1 || id >= static_cast<int>(FilterEntries().size())) return;
    if (const auto& entry = FilterEntries()[static_cast<std::size_t>(id)]) {
        entry();
        return;
    }
    // No entry yet: the filter's dialog shows (and changes nothing).
    for (const TFilterRow& row : FilterRows()) {
        // The search continues after a match, but the numbers in FilterRows are unique, so at most
        // one dialog shows. A row without a form name, or no active document, shows none.
        if (row.id != id || row.form == nullptr || AC() == nullptr) continue;
        if (auto* form = dynamic_cast<vcl::TForm*>(vcl::Application().FindComponent(row.form))) form->ShowModal();
    }
}

// Transposes a place on a 3×3 grid read row by row, swapping column and row. For example, 1
// becomes 3, 5 becomes 7, and 0, 4 and 8 stay. Applying it twice gives the place back, and values
// outside 0 to 8 pass through unchanged.
int SwapPreviewPlace(int place) { return place < 0 || place > 8 ? place : (place % 3) * 3 + place / 3; }

void TMainForm::ApplySelectColorSettings(neet::TBpp32 selectColor, double selectAlpha, neet::TBpp32 quickMaskColor,
                                         double quickMaskAlpha) {
    // Fully clear or fully solid, a tint would hide the selection or the picture.
    auto opacity = [](double position) {
        // The position is clamped to 0–255, truncated to an int, then clamped to 16–240. For
        // example, 300 gives 240, 5.7 gives 16 and 100.9 gives 100.
        return static_cast<uint8_t>(std::clamp(static_cast<int>(std::clamp(position, 0.0, 255.0)), 16, 240));
    };
    SystemSettings.selectColor = selectColor;
    SystemSettings.selectColorAlpha = opacity(selectAlpha);
    SystemSettings.quickMaskColor = quickMaskColor;
    SystemSettings.quickMaskAlpha = opacity(quickMaskAlpha);
    // The active window is resized so that it draws with the new tints; without a document, only
    // the settings change.
    if (IDocumentWindow* child = AC()) child->FormResize();
}

void TMainForm::ApplyLayerPreviewSettings(int item, int percent) {
    // An item outside 0 to 8 leaves the stored place as it was; a valid item is stored transposed.
    if (item >= 0 && item <= 8) MainConfig.LayerPreviewPos = SwapPreviewPlace(item);
    // The percentage is kept within 10 to 90: 5 stores 10 and 95 stores 90.
    MainConfig.LayerPreviewPercent = std::clamp(percent, 10, 90);
}

void TMainForm::AddLayer(int type) {
    // A pending layer move ends first, even when the checks below then refuse the add.
    EndFloatingLayerMove();
    IDocumentWindow* child = AC();
    if (child == nullptr || child->DocCanvas() == nullptr) return;
    // A layer added under an open transform would be lost to it.
    if (child->TransformMode()) return;
    // The view's floating transform blocks the add as well as the window's own transform.
    if (neet::CMangaViewFloating* f = child->DocCanvas()->View()->floating; f != nullptr && f->TransformMode()) return;
    // type is cast straight to the layer-add type, so callers must pass one of its values; the
    // shell's rows pass 0 to 5, 8 and 9.
    neet::EventLayerAdd(child->DocCanvas()->Event(), static_cast<neet::TLayerAddType>(type));
    // The layer, view, object and navigator sizes are refreshed after the add, then the undo panel
    // separately.
    FormUpdate(UPDATE_LAYER_SIZE | UPDATE_VIEW_SIZE | UPDATE_OBJECT_SIZE | UPDATE_NAVI_SIZE);
    PanelCall(PanelCalls().FormUndo_UpdateControl);
}

void TMainForm::ApplyCMS(neet::CImage32* image) {
    IDocumentWindow* child = ACI();
    // Without a window, a canvas, an image or colour management, the image is left as it came;
    // otherwise TransformAuto receives it.
    if (child == nullptr || child->DocCanvas() == nullptr || image == nullptr) return;
    if (neet::CMangaEngineCMS* cms = child->DocCanvas()->Core()->cms.get()) cms->TransformAuto(image);
}

void TMainForm::AfterCMSMenu(TMDIChild* child) {
    if (child == nullptr) return;
    // The wait cursor wraps the redraw and the panel refreshes, and the previous cursor returns
    // after them.
    const win::HCURSOR previous = neet::BeginWaitCursor();
    child->UpdateViewDirty();
    FormUpdate(UPDATE_COLOR | UPDATE_CONTROL);
    PanelCall(PanelCalls().FormPalette_UpdateView);
    neet::EndWaitCursor(previous);
}

bool TMainForm::ViewModeGPU() {
    // There is no GPU renderer: the developer's "GP" mode draws through the
    // view's software tile cache, so the GPU view flag is the tile-cache option.
    return SystemSettings.viewFlag3;
}

void TMainForm::UpdateViewMode() {
    // Each developer mode: the manager's view mode, then for modes 0 to 2 the
    // scroll cache ("SC") and the margin view ("VM") on or off (-1 leaves
    // them as the manager's mode set them). The manager's mode 2, mode 4's,
    // switches the tile cache on: the GPU view.
    struct TDevMode {
        int manager, scrollCache, marginView;
    };
    // Row n is developer mode n. For example, mode 1 sets manager mode 0 with the scroll cache on
    // and the margin view off.
    static const TDevMode kModes[] = {{0, 1, 1}, {0, 1, 0}, {0, 0, 0}, {1, -1, -1}, {2, -1, -1}};
    // A DevViewMode outside 0 to 4 changes nothing.
    if (DevViewMode < 0 || DevViewMode >= static_cast<int>(std::size(kModes))) return;
    const TDevMode& mode = kModes[DevViewMode];
    neet::AM()->SetViewMode(mode.manager);
    if (mode.scrollCache >= 0) SystemSettings.viewFlag2 = mode.scrollCache != 0;
    if (mode.marginView >= 0) SystemSettings.viewFlag1 = mode.marginView != 0;
    // Every MDI child that is a document window is resized so that it redraws in the new mode;
    // other children are skipped.
    for (int i = 0; i < MDIChildCount(); ++i) {
        if (auto* child = dynamic_cast<IDocumentWindow*>(MDIChildren(i))) child->FormResize();
    }
}
