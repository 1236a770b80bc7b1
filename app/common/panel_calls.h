// Every call the shell and the document windows make into a tool window or
// the debug log, once. The windows sit in folders above the ones that call
// them, so each call is a settable function here: the folder that builds a
// window sets its rows at start-up. An unset row does nothing; an unset
// query answers false (an unset debug log counts as hidden, so nobody
// formats text for it). User-interface thread only.
#pragma once

#include <functional>
#include <string>
#include <utility>

namespace neet {
class CMangaEngine;
class CMangaEngineCMS;
}  // namespace neet

// X(name, signature): the window, an underscore, the operation.
#define KV_PANEL_CALLS(X)                                                              \
    /* layer panel */                                                                  \
    X(FormLayer_UpdateView, void())                                                    \
    X(FormLayer_UpdateControl, void())                                                 \
    X(FormLayer_UpdateStatus, void())                                                  \
    X(FormLayer_FormResize, void())                                                    \
    X(FormLayer_ShowActiveTop, void())                                                 \
    X(FormLayer_SaveConfig, void())                                                    \
    /* the layer the layer preview pop-up shows */                                     \
    X(FormLayer_PreviewLayer, int())                                                   \
    X(FormLayer_LayerPreviewShowing, bool())                                           \
    X(FormLayer_ClearLayerPreview, void())                                             \
    /* the properties of a layer; a text layer added at an image point */              \
    X(FormLayer_PopupProp, void(int layer))                                            \
    X(FormLayer_AddLayerText, void(int x, int y))                                      \
    /* vector object panel and text object window */                                   \
    X(FormObject_UpdateView, void())                                                   \
    X(FormObject_FormResize, void())                                                   \
    X(FormObject_SaveConfig, void())                                                   \
    /* the properties of a vector object; a text object added at an image point */     \
    X(FormObject_PopupProp, void(int object))                                          \
    X(FormObject_AddText, void(int x, int y))                                          \
    X(FormObjectText_SaveConfig, void())                                               \
    /* brush panel and brush control */                                                \
    X(FormBrush_FormResize, void())                                                    \
    X(FormBrush_UpdateView, void())                                                    \
    X(FormBrush_UpdateControl, void())                                                 \
    X(FormBrush_ChangeMode, void())                                                    \
    X(FormBrush_SetCurrentBrush, void())                                               \
    X(FormBrush_SaveConfig, void())                                                    \
    X(FormBrush_SaveBrushFile, void())                                                 \
    X(FormBrush_SaveBrushSizeFile, void())                                             \
    /* the size track bar takes the current brush's size, then resize and caption */   \
    X(FormBrushControl_UpdateSize, void())                                             \
    X(FormBrushControl_SaveConfig, void())                                             \
    /* colour and palette */                                                           \
    X(FormColor_UpdateView, void())                                                    \
    X(FormColor_OnSpoit, void())                                                       \
    X(FormColor_SaveConfig, void())                                                    \
    X(FormPalette_UpdateCombo, void())                                                 \
    X(FormPalette_UpdateView, void())                                                  \
    X(FormPalette_SaveConfig, void())                                                  \
    /* navigator */                                                                    \
    X(FormNavi_UpdateView, void())                                                     \
    X(FormNavi_DoResize, void(bool all))                                               \
    X(FormNavi_FormResize, void())                                                     \
    X(FormNavi_CheckDirty, void())                                                     \
    X(FormNavi_SaveConfig, void())                                                     \
    X(FormNavi_UpdateCursor, void())                                                   \
    X(FormNavi_ClearCaption, void())                                                   \
    /* the time of one canvas move, in milliseconds */                                 \
    X(FormNavi_FpsCaption, void(double ms))                                            \
    /* a pan by a held key ended */                                                    \
    X(FormNavi_AddHandLog, void())                                                     \
    /* snap panel */                                                                   \
    X(FormAlign_UpdateControl, void())                                                 \
    X(FormAlign_UpdateView, void())                                                    \
    X(FormAlign_SaveConfig, void())                                                    \
    /* tool palette and tool options */                                                \
    X(FormToolbar_UpdateView, void())                                                  \
    /* re-selects the button of the current tool state */                              \
    X(FormToolbar_SelectCurrentTool, void())                                           \
    X(FormToolbar_SetActiveTool, void(int tool, bool automatic))                       \
    X(FormToolbar_SaveConfig, void())                                                  \
    X(FormControl_UpdateView, void())                                                  \
    X(FormControl_EnableDisable, void())                                               \
    /* without a pen tablet the three pressure boxes are disabled */                   \
    X(FormControl_DisablePressure, void())                                             \
    X(FormControl_StartTimer, void())                                                  \
    X(FormControl_SaveConfig, void())                                                  \
    /* undo history, project, dialogs that keep settings */                            \
    X(FormUndo_UpdateControl, void())                                                  \
    X(FormUndo_SaveConfig, void())                                                     \
    X(FormProject_SaveConfig, void())                                                  \
    /* whether the project view is open (the Tab key shows the project window then) */ \
    X(FormProject_Opened, bool())                                                      \
    X(FormNew_SaveConfig, void())                                                      \
    X(FormPSDOption_SaveConfig, void())                                                \
    X(FormProjectWeb_SaveConfig, void())                                               \
    /* a tool window's remembered visibility (its settings' "Visible"), by name */     \
    X(ToolWindow_Remembered, bool(const std::string& name))                            \
    /* what the File and Edit commands ask of the tool windows */                      \
    X(FormNavi_UpdateControl, void())                                                  \
    X(FormObject_ChangeCutState, void())                                               \
    X(FormObject_SetClipboardCut, void())                                              \
    X(FormObject_SetClipboardCopy, void())                                             \
    X(FormObject_PasteClipboard, void())                                               \
    X(FormObject_DeleteSelected, void())                                               \
    X(FormBrush_PropPopupTexture, void())                                              \
    X(FormColor_InitColor, void())                                                     \
    X(FormColor_SwapColor, void())                                                     \
    /* background colour dialog: true on OK (the document holds the new colour) */     \
    X(FormBgColor_Choose, bool(neet::CMangaEngine * document))                         \
    /* the colour-management dialog edits the document's part in place; its box */     \
    /* "use the monitor's profile" as the dialog closed */                             \
    X(FormColorManagement_SetControl, void(neet::CMangaEngineCMS * cms))               \
    X(FormColorManagement_MonitorProfile, bool())                                      \
    /* the name dialog: name is its start text and answer; false on Cancel */          \
    X(FormName_Ask, bool(std::wstring & name))                                         \
    /* what the menus' opening handlers read of the panels */                          \
    X(FormObject_ClipboardIsVector, bool())                                            \
    /* the brush panel's current texture, -1 for none */                               \
    X(FormBrush_TextureIndex, int())                                                   \
    /* the colour window's picker: 0 bar, 1 wheel */                                   \
    X(FormColor_PickerKind, int())                                                     \
    X(FormPalette_Locked, bool())                                                      \
    /* set the picker kind and let the colour window rebuild */                        \
    X(FormColor_SetPickerKind, void(int kind))                                         \
    X(FormPalette_SetLocked, void(bool locked))                                        \
    /* the layer panel's and brush panel's commands the main window's keys run */      \
    X(FormLayer_AddLayer1, void())                                                     \
    X(FormLayer_AddLayer8, void())                                                     \
    X(FormLayer_AddLayer32, void())                                                    \
    X(FormLayer_AddLayer64, void())                                                    \
    X(FormLayer_AddLayerVector, void())                                                \
    X(FormLayer_AddLayerFolder, void())                                                \
    X(FormLayer_AddLayerMask, void())                                                  \
    X(FormLayer_AddLayerStencil, void())                                               \
    X(FormLayer_OnProtectAlpha, void())                                                \
    X(FormLayer_OnClipping, void())                                                    \
    X(FormLayer_OnLock, void())                                                        \
    X(FormLayer_OnDuplicate, void())                                                   \
    X(FormLayer_OnRasterize, void())                                                   \
    X(FormLayer_OnMask, void())                                                        \
    X(FormLayer_OnMaskInv, void())                                                     \
    X(FormLayer_OnProp, void())                                                        \
    X(FormLayer_OnDelete, void())                                                      \
    X(FormLayer_OnMergeDown, void())                                                   \
    X(FormLayer_OnMergeFolder, void())                                                 \
    X(FormLayer_OnFore2Layer, void())                                                  \
    X(FormLayer_OnLayer2Fore, void())                                                  \
    X(FormLayer_CombineFolder, void())                                                 \
    X(FormBrush_OnPrevBrush, void())                                                   \
    X(FormBrush_OnNextBrush, void())                                                   \
    X(FormBrush_OnLargeSize, void())                                                   \
    X(FormBrush_OnSmallSize, void())                                                   \
    /* what the main window's timers and key forwarding ask of the tool windows */     \
    X(FormNavi_UpdateToolbar, void())                                                  \
    X(FormDither_DitherUpdate, void(bool))                                             \
    /* the layer list's vertical scroll position and setting it */                     \
    X(FormLayer_ScrollY, int())                                                        \
    X(FormLayer_SetScrollY, void(int position))                                        \
    X(FormControl_SetFillWidth, void())                                                \
    X(FormBrushControl_UpdateView, void())                                             \
    X(FormBrushControl_UpdateCaption, void(int))                                       \
    X(FormLayer_AutoScroll, void())                                                    \
    X(FormObject_AutoScroll, void())                                                   \
    X(FormBrush_AutoScroll, void())                                                    \
    /* the debug log's edit-counter label */                                           \
    X(FormDebugLog_SetEditID, void(const std::wstring& text))                          \
    /* debug log */                                                                    \
    X(FormDebugLog_Visible, bool())                                                    \
    X(FormDebugLog_BeginProc, void())                                                  \
    X(FormDebugLog_EndProc, void(const std::wstring& label))                           \
    X(FormDebugLog_UpdateLabel, void(int line, const std::wstring& text))              \
    X(FormDebugLog_PushString, void(const std::wstring& text))                         \
    /* a run of lines between these redraws the log once */                            \
    X(FormDebugLog_PushStringBegin, void())                                            \
    X(FormDebugLog_PushStringEnd, void())                                              \
    X(FormDebugLog_PushStringCR, void(const std::wstring& text))                       \
    /* Window > Initialize...: each tool window back at its first place */             \
    X(FormNavi_InitWindowPos, void())                                                  \
    X(FormAlign_InitWindowPos, void())                                                 \
    X(FormControl_InitWindowPos, void())                                               \
    X(FormUndo_InitWindowPos, void())                                                  \
    X(FormLayer_InitWindowPos, void())                                                 \
    X(FormObject_InitWindowPos, void())                                                \
    X(FormBrush_InitWindowPos, void())                                                 \
    X(FormBrushControl_InitWindowPos, void())                                          \
    X(FormColor_InitWindowPos, void())                                                 \
    X(FormPalette_InitWindowPos, void())                                               \
    X(FormToolbar_InitWindowPos, void())                                               \
    X(FormProject_InitWindowPos, void())

struct TPanelCalls {
#define KV_PANEL_CALL_MEMBER(name, signature) std::function<signature> name;
    KV_PANEL_CALLS(KV_PANEL_CALL_MEMBER)
#undef KV_PANEL_CALL_MEMBER
};

// The one table.
TPanelCalls& PanelCalls();

// Runs a row: what it answers, or nothing (false, 0) when it is unset.
template <class R, class... Params, class... Args>
R PanelCall(const std::function<R(Params...)>& row, Args&&... args) {
    if (!row) return R();
    return row(std::forward<Args>(args)...);
}
