/*
 * Holds the fixed command table and the keyed list built from it. The constructor makes one entry
 * per table id, then lays the default keys over them through Overwrite. Overwrite, Translate and
 * GetShortcut all reach entries through Find, a linear search by id. Overwrite and Translate only
 * change entries that already exist, so PrepareList has to run before SetDefault; on an empty list
 * SetDefault sets nothing. Names and categories start as the id and as empty, and change only
 * through Translate.
 */
#include "app/shortcuts/shortcut_table.h"

// The commands in the editor's order, each with its default key and the
// main window's action that carries it.
const std::array<TShortcutRow, kShortcutCount> kShortcutRows = {{
    {L"FileNew", L"N", true, false, false, "ActionFileNew"},
    {L"FileNewProject", L"", false, false, false, "ActionFileProject"},
    {L"FileNewClip", L"N", true, true, false, "ActionFileClipboard"},
    {L"FileOpen", L"O", true, false, false, "ActionFileOpen"},
    {L"FileSave", L"S", true, false, false, "ActionFileSave"},
    {L"FileSaveAs", L"S", true, true, false, "ActionFileSaveAs"},
    {L"FileClose", L"W", true, false, false, "ActionFileClose"},
    {L"FileRasterNew", L"", false, false, false, "ActionFileRasterizeNew"},
    {L"FileRasterClip", L"", false, false, false, "ActionFileRasterizeClip"},
    {L"FilePrint", L"P", true, false, false, "ActionFilePrint"},
    {L"FileEnv", L"K", true, false, false, "ActionFileEnv"},
    {L"EditUndo", L"Z", true, false, false, "ActionEditUndo"},
    {L"EditRedo", L"Y", true, false, false, "ActionEditRedo"},
    {L"EditCut", L"X", true, false, false, "ActionEditCut"},
    {L"EditCopy", L"C", true, false, false, "ActionEditCopy"},
    {L"EditPaste", L"V", true, false, false, "ActionEditPaste"},
    {L"EditFill", L"Ins", false, false, false, "ActionEditFill"},
    {L"EditFillPat", L"Ins", false, true, false, "ActionEditFillPat"},
    {L"EditClear", L"Del", false, false, false, "ActionEditClear"},
    {L"EditCrop", L"", false, false, false, "ActionEditCrop"},
    {L"EditResolution", L"I", true, false, true, "ActionEditResample"},
    {L"EditResize", L"C", true, false, true, "ActionEditResize"},
    {L"EditRotLeft", L"", false, false, false, "ActionEditRotateLeft"},
    {L"EditRotRight", L"", false, false, false, "ActionEditRotateRight"},
    {L"EditRot180", L"", false, false, false, "ActionEditRotate180"},
    {L"EditRotMirror", L"", false, false, false, "ActionEditRotateMirror"},
    {L"EditRotUpside", L"", false, false, false, "ActionEditRotateUpside"},
    {L"EditLayerMerge", L"", false, false, false, "ActionEditLayerMerge"},
    {L"EditDeleteDraft", L"", false, false, false, "ActionEditDeleteDraft"},
    {L"SelectAll", L"A", true, false, false, "ActionSelectAll"},
    {L"SelectDeselect", L"D", true, false, false, "ActionSelectClear"},
    {L"SelectInverse", L"I", true, true, false, "ActionSelectInverse"},
    {L"SelectExpand", L"", false, false, false, "ActionSelectExpand"},
    {L"SelectContract", L"", false, false, false, "ActionSelectContract"},
    {L"SelectGauss", L"", false, false, false, "ActionSelectGauss"},
    {L"SelectRectize", L"", false, false, false, "ActionSelectRect"},
    {L"SelectTransform", L"T", true, false, false, "ActionSelectTransform"},
    {L"SelectMesh", L"T", true, true, false, "ActionSelectMesh"},
    {L"SelectDrawBorder", L"B", true, false, false, "ActionSelectBorder"},
    {L"FilterLast", L"F", true, false, false, "ActionFilterRetry"},
    {L"FilterColorLevel", L"L", true, false, false, "ActionFilterColorLevel"},
    {L"FilterColorTone", L"", false, false, false, "ActionFilterColorTonecurve"},
    {L"FilterColorChannel", L"", false, false, false, "ActionFilterColorChannelAmp"},
    {L"FilterColorARGB", L"", false, false, false, "ActionFilterColorChannelOp"},
    {L"FilterColorHue", L"U", true, false, false, "ActionFilterColorHSV"},
    {L"FilterColorBalance", L"", false, false, false, "ActionFilterColorBalance"},
    {L"FilterColorMonoY", L"", false, false, false, "ActionFilterColorMonoY"},
    {L"FilterColorMonoRGB", L"", false, false, false, "ActionFilterColorMonoRGB"},
    {L"FilterColorPoster", L"", false, false, false, "ActionFilterColorPoster"},
    {L"FilterBlurGauss", L"", false, false, false, "ActionFilterBlurGauss"},
    {L"FilterBlurMotion", L"", false, false, false, "ActionFilterBlurMotion"},
    {L"FilterBlurRadial", L"", false, false, false, "ActionFilterBlurRadial"},
    {L"FilterPixelMosaic", L"", false, false, false, "ActionFilterPixelMosaic"},
    {L"FilterPixelNoise", L"", false, false, false, "ActionFilterPixelNoise"},
    {L"FilterDrawConcent", L"", false, false, false, "ActionFilterDrawConcent"},
    {L"FilterDrawRyusen", L"", false, false, false, "ActionFilterDrawRyusen"},
    {L"FilterDrawUni", L"", false, false, false, "ActionFilterDrawUni"},
    {L"FilterDrawCloud", L"", false, false, false, "ActionFilterDrawCloud"},
    {L"FilterDrawSand", L"", false, false, false, "ActionFilterDrawSand"},
    {L"ViewZoomIn", L";", true, false, false, "ActionViewZoomIn"},
    {L"ViewZoomOut", L"-", true, false, false, "ActionViewZoomOut"},
    {L"ViewZoomAdjust", L"0", true, false, false, "ActionViewFit"},
    {L"ViewZoom100", L"", false, false, false, "ActionViewConst100"},
    {L"ViewLeft", L"Left", false, false, false, "ActionViewLeft"},
    {L"ViewFlipInit", L"Up", false, false, false, "ActionViewFlipInit"},
    {L"ViewRight", L"Right", false, false, false, "ActionViewRight"},
    {L"ViewFlip", L"Down", false, false, false, "ActionViewFlip"},
    {L"ViewRuler", L"", false, false, false, "ActionViewRuler"},
    {L"ViewGrid", L"G", true, false, false, "ActionViewGrid"},
    {L"ViewPixelGrid", L"", false, false, false, "ActionViewPixelGrid"},
    {L"ViewTransparentBG", L"", false, false, false, "ActionViewTransBG"},
    {L"ViewBGColor", L"", false, false, false, "ActionViewBGColor"},
    {L"ViewOnion", L"", false, false, false, "ActionViewOnion"},
    {L"SnapOff", L"1", false, false, false, "ActionSnapOff"},
    {L"SnapParallel", L"2", false, false, false, "ActionSnapBrushPara"},
    {L"SnapCrisscross", L"3", false, false, false, "ActionSnapBrushXY"},
    {L"SnapFour", L"4", false, false, false, "ActionSnapBrushVanish"},
    {L"SnapRadial", L"5", false, false, false, "ActionSnapBrushRadial"},
    {L"SnapCircle", L"6", false, false, false, "ActionSnapBrushCircle"},
    {L"SnapCurve", L"7", false, false, false, "ActionSnapBrushCurve"},
    {L"Snap3D", L"8", false, false, false, "ActionSnapBrush3D"},
    {L"SnapGrid", L"F1", false, false, false, "ActionSnapShapeGrid"},
    {L"SnapCm", L"F2", false, false, false, "ActionSnapShapeCm"},
    {L"SnapMm", L"F3", false, false, false, "ActionSnapShapeMm"},
    {L"SnapDraw", L"", false, false, false, "ActionSnapDraw"},
    {L"SnapDrawIri", L"", false, false, false, "ActionSnapDrawIri"},
    {L"SnapSave", L"", false, false, false, "ActionSnapSave"},
    {L"ColorInit", L"D", false, false, false, "ActionColorInit"},
    {L"ColorSwap", L"X", false, false, false, "ActionColorSwap"},
    {L"ColorForeBG", L"", false, false, false, "ActionColorForeBg"},
    {L"ColorTrans", L"", false, false, false, "ActionColorTrans"},
    {L"ColorToggle", L"", false, false, false, "ActionColorToggle"},
    {L"ToolBrush", L"B", false, false, false, "ActionToolBrush"},
    {L"ToolEraser", L"E", false, false, false, "ActionToolEraser"},
    {L"ToolDotBrush", L"B", false, true, false, "ActionToolDot"},
    {L"ToolStamp", L"", false, false, false, "ActionToolStamp"},
    {L"ToolFillRect", L"N", false, false, false, "ActionToolFillRect"},
    {L"ToolFillEllipse", L"", false, false, false, "ActionToolFillEllipse"},
    {L"ToolFillPolygon", L"", false, false, false, "ActionToolFillPolygon"},
    {L"ToolFillLine", L"", false, false, false, "ActionToolLine"},
    {L"ToolFillFrame", L"", false, false, false, "ActionToolFrame"},
    {L"ToolFillFrameRect", L"", false, false, false, "ActionToolFrameRect"},
    {L"ToolObject", L"O", false, false, false, "ActionToolObject"},
    {L"ToolDivide", L"O", false, true, false, "ActionToolDivide"},
    {L"ToolBucket", L"G", false, false, false, "ActionToolBucket"},
    {L"ToolGradient", L"G", false, true, false, "ActionToolGrad"},
    {L"ToolText", L"T", false, false, false, "ActionToolText"},
    {L"ToolMove", L"V", false, false, false, "ActionToolMove"},
    {L"ToolSelectRect", L"M", false, false, false, "ActionToolSelectRect"},
    {L"ToolSelectEllipse", L"", false, false, false, "ActionToolSelectEllipse"},
    {L"ToolSelectPolygon", L"", false, false, false, "ActionToolSelectPolygon"},
    {L"ToolLasso", L"L", false, false, false, "ActionToolSelectLasso"},
    {L"ToolWand", L"W", false, false, false, "ActionToolSelectMagic"},
    {L"ToolSelectPen", L"S", false, false, false, "ActionToolSelectPen"},
    {L"ToolSpoit", L"I", false, false, false, "ActionToolSpoit"},
    {L"ToolRuler", L"", false, false, false, "ActionToolRuler"},
    {L"ToolHand", L"H", false, false, false, "ActionToolHandMove"},
    {L"ToolHandRot", L"R", false, false, false, "ActionToolHandRot"},
    {L"LayerAdd1", L"1", true, true, false, "ActionLayerAdd1"},
    {L"LayerAdd8", L"2", true, true, false, "ActionLayerAdd8"},
    {L"LayerAdd32", L"3", true, true, false, "ActionLayerAdd32"},
    {L"LayerAddVector", L"4", true, true, false, "ActionLayerAddVector"},
    {L"LayerAddFolder", L"5", true, true, false, "ActionLayerAddFolder"},
    {L"LayerAddMask", L"", false, false, false, "ActionLayerAddMask"},
    {L"LayerAddStencil", L"", false, false, false, "ActionLayerAddStencil"},
    {L"LayerDup", L"", false, false, false, "ActionLayerDup"},
    {L"LayerRaster", L"", false, false, false, "ActionLayerRaster"},
    {L"LayerMask", L"", false, false, false, "ActionLayerMask"},
    {L"LayerMaskInv", L"", false, false, false, "ActionLayerMaskInv"},
    {L"LayerMergeDown", L"", false, false, false, "ActionLayerMergeDown"},
    {L"LayerMergeFolder", L"", false, false, false, "ActionLayerMergeFolder"},
    {L"LayerFore2Layer", L"", false, false, false, "ActionLayerFore2Layer"},
    {L"LayerLayer2Fore", L"", false, false, false, "ActionLayerLayer2Fore"},
    {L"LayerProtectAlpha", L"", false, false, false, "ActionLayerProtectAlpha"},
    {L"LayerClipping", L"", false, false, false, "ActionLayerClipping"},
    {L"LayerLock", L"", false, false, false, "ActionLayerLock"},
    {L"LayerProperty", L"", false, false, false, "ActionLayerProp"},
    {L"BrushPrev", L"[", false, false, false, "ActionBrushPrev"},
    {L"BrushNext", L"]", false, false, false, "ActionBrushNext"},
    {L"BrushSizeLarge", L"@", false, false, false, "ActionBrushLarge"},
    {L"BrushSizeSmall", L":", false, false, false, "ActionBrushSmall"},
}};

// Every category is tried and the longest matching one is kept. For "FilterLast", "File" matches
// first (index 0, length 4), then "Filter" replaces it (index 3, length 6), so the result is 3.
// For "Snap3D" only "Snap" matches, giving 5. An empty id matches no category, so the result is
// -1.
int ShortcutCategoryIndex(std::wstring_view id) {
    // "Filter" before "File": the longer prefix decides.
    int best = -1;
    std::size_t bestLength = 0;
    for (std::size_t i = 0; i < kShortcutCategories.size(); ++i) {
        const std::wstring_view category = kShortcutCategories[i];
        // The comparison is strict, so a later category of the same length as the current best
        // never replaces it.
        if (id.starts_with(category) && category.size() > bestLength) {
            best = static_cast<int>(i);
            bestLength = category.size();
        }
    }
    return best;
}

// Flags are added in the fixed order Ctrl, Shift, Alt. For example, ctrl and shift with key "N"
// give "Ctrl+Shift+N". With ctrl set and an empty key the result is "Ctrl+", and with no flags and
// no key it is the empty string.
std::wstring CShortcutPattern::Text() const {
    std::wstring text;
    if (ctrl) text += L"Ctrl+";
    if (shift) text += L"Shift+";
    if (alt) text += L"Alt+";
    return text + key;
}

// The order matters. SetDefault writes keys only into entries that PrepareList has already
// created.
CKovrinShortcut::CKovrinShortcut() {
    PrepareList();
    SetDefault();
}

void CKovrinShortcut::PrepareList() {
    // The list is cleared first so that a second call does not double the entries. Clearing also
    // drops any entries added through Add.
    list.clear();
    list.reserve(kShortcutRows.size());
    // Each id becomes an entry through the one-argument constructor. Its name is the id, its
    // category is empty, and it has no key or flags.
    for (const TShortcutRow& row : kShortcutRows) list.emplace_back(row.id);
}

void CKovrinShortcut::SetDefault() {
    // Keys are cleared first so that a command with no default also loses any key set before.
    ClearKey();
    for (const TShortcutRow& row : kShortcutRows) {
        // Rows with an empty default key are skipped, so their entries stay keyless after
        // ClearKey.
        if (row.key[0] == L'\0') continue;
        // The pattern's name is only its id. Overwrite copies just the key and flags, so names and
        // categories set by Translate survive a reset to defaults.
        const CShortcutPattern pattern(row.id, row.ctrl, row.shift, row.alt, row.key);
        Overwrite(&pattern);
    }
}

void CKovrinShortcut::ClearKey() {
    // Only the key and the three flags are reset. Id, name and category stay as they are.
    for (CShortcutPattern& p : list) {
        p.key.clear();
        p.ctrl = p.shift = p.alt = false;
    }
}

// The first entry with the id wins. A later entry with the same id, added through Add, is never
// returned by Find.
CShortcutPattern* CKovrinShortcut::Find(const std::wstring& id) {
    for (CShortcutPattern& p : list)
        if (p.id == id) return &p;
    return nullptr;
}

const CShortcutPattern* CKovrinShortcut::Find(const std::wstring& id) const {
    for (const CShortcutPattern& p : list)
        if (p.id == id) return &p;
    return nullptr;
}

// A null pattern, or one whose id is not in the list, changes nothing. No entry is ever created
// here.
void CKovrinShortcut::Overwrite(const CShortcutPattern* pattern) {
    if (pattern == nullptr) return;
    // Only the first entry with the id is updated. Its name and category are left alone.
    if (CShortcutPattern* p = Find(pattern->id)) {
        p->key = pattern->key;
        p->ctrl = pattern->ctrl;
        p->shift = pattern->shift;
        p->alt = pattern->alt;
    }
}

void CKovrinShortcut::Translate(const std::wstring& id, const std::wstring& name, const std::wstring& category) {
    // An id not in the list is ignored.
    if (CShortcutPattern* p = Find(id)) {
        p->name = name;
        p->category = category;
    }
}

void CKovrinShortcut::Delete(const CShortcutPattern& pattern) {
    // Only ids are compared; the pattern's key and flags play no part. Unlike Overwrite, this loop
    // goes through the whole list, so every entry with that id is cleared.
    for (CShortcutPattern& p : list) {
        if (p.id != pattern.id) continue;
        p.key.clear();
        p.ctrl = p.shift = p.alt = false;
    }
}

void CKovrinShortcut::AddString(std::wstring& text, const std::wstring& part) {
    // The first part is taken as it is, and each later part is joined with "+". For example, ""
    // then "Ctrl" gives "Ctrl", and then "S" gives "Ctrl+S". Joining an empty part onto non-empty
    // text leaves a trailing "+".
    text = text.empty() ? part : text + L"+" + part;
}

// Ctrl+Shift with key "N" builds "Ctrl", then "Ctrl+Shift", then "Ctrl+Shift+N". An entry with no
// flags and no key gives the empty string, the same result as an unknown id.
std::wstring CKovrinShortcut::GetShortcut(const std::wstring& id) const {
    const CShortcutPattern* p = Find(id);
    if (p == nullptr) return {};
    std::wstring text;
    if (p->ctrl) AddString(text, L"Ctrl");
    if (p->shift) AddString(text, L"Shift");
    if (p->alt) AddString(text, L"Alt");
    AddString(text, p->key);
    return text;
}

void CKovrinShortcut::GetCategory(std::vector<CShortcutPattern>& out, const std::wstring& prefix) const {
    // An empty prefix returns nothing instead of matching every id.
    if (prefix.empty()) return;
    // The output is appended to, not cleared. Matching is by raw prefix, so the prefix "File" also
    // picks up every "Filter…" entry; ShortcutCategoryIndex is what tells those apart.
    for (const CShortcutPattern& p : list)
        if (p.id.starts_with(prefix)) out.push_back(p);
}

bool CKovrinShortcut::IsDuplicate(const CShortcutPattern& test, CShortcutPattern& found) const {
    for (const CShortcutPattern& p : list) {
        // Every entry is compared, including one with the tested pattern's own id, so a command
        // always meets its own current key. A test pattern with an empty key and no flags matches
        // the first entry that has no key.
        if (p.key == test.key && p.ctrl == test.ctrl && p.shift == test.shift && p.alt == test.alt) {
            // The whole entry, with its id and name, is copied so the caller can report which
            // command holds the key. On a false result, found is left untouched.
            found = p;
            return true;
        }
    }
    return false;
}
