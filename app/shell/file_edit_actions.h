// The actions of the File and Edit menus, in list order, as rows of
//   H(action, list, item)  an action with a handler named action + "Execute"
//   W(action, list, item)  an action whose command is not built yet: it has
//                          no handler, so it and its item stay disabled
//   C(action, list, caption) an action that only carries the caption of a
//                          submenu and is bound to no item
// The item is the menu item the action is bound to (None for none).
#pragma once

#define KV_FILE_EDIT_ACTIONS(H, W, C)                                     \
    H(ActionFileNew, ActionListFile, FileNewItem)                         \
    W(ActionFileProject, ActionListFile, FileNewProjectItem)              \
    W(ActionFileClipboard, ActionListFile, FileNewClipItem)               \
    H(ActionFileOpen, ActionListFile, FileOpenItem)                       \
    C(ActionFileRecentFile, ActionListFile, L"Recent Files")              \
    C(ActionFileRecentFolder, ActionListFile, L"Recent Folders")          \
    H(ActionFileClose, ActionListFile, FileCloseItem)                     \
    H(ActionFileSave, ActionListFile, FileSaveItem)                       \
    H(ActionFileSaveAs, ActionListFile, FileSaveAsItem)                   \
    C(ActionFileRasterize, ActionListFile, L"Raster&ize")                 \
    W(ActionFileRasterizeNew, ActionListFile, FileRasterNewItem)          \
    W(ActionFileRasterizeClip, ActionListFile, FileRasterClipItem)        \
    W(ActionFileRasterCMYK, ActionListFile, FileRasterCMYKItem)           \
    W(ActionFileSerial, ActionListFile, FileSerialItem)                   \
    W(ActionFilePrint, ActionListFile, FilePrintItem)                     \
    W(ActionFilePrintSettings, ActionListFile, FilePrintSetItem)          \
    C(ActionFileTablet, ActionListFile, L"Pen Tablet")                    \
    H(ActionFileTabletApiBoth, ActionListFile, None)                      \
    H(ActionFileTabletApiWintab, ActionListFile, None)                    \
    H(ActionFileTabletApiWin32, ActionListFile, None)                     \
    H(ActionFileTabletInit, ActionListFile, FileTabletInitItem)           \
    H(ActionFileTabletStd, ActionListFile, FileTabletMode0Item)           \
    H(ActionFileTabletPrimary, ActionListFile, FileTabletMode1Item)       \
    H(ActionFileTabletHigh, ActionListFile, FileTabletHighItem)           \
    H(ActionFileTabletSensitive, ActionListFile, FileTabletSensitiveItem) \
    H(ActionFileTabletMouse, ActionListFile, FileTabletMouseItem)         \
    W(ActionFileEnv, ActionListFile, FileEnvItem)                         \
    W(ActionFileShortcut, ActionListFile, FileShortcutItem)               \
    H(ActionFileQuit, ActionListFile, FileQuitItem)                       \
    H(ActionEditUndo, ActionListEdit, EditUndoItem)                       \
    H(ActionEditRedo, ActionListEdit, EditRedoItem)                       \
    H(ActionEditCut, ActionListEdit, EditCutItem)                         \
    H(ActionEditCopy, ActionListEdit, EditCopyItem)                       \
    H(ActionEditCopyMerged, ActionListEdit, EditCopyCombinedItem)         \
    H(ActionEditPaste, ActionListEdit, EditPasteItem)                     \
    H(ActionEditFill, ActionListEdit, EditFillItem)                       \
    H(ActionEditFillPat, ActionListEdit, EditFillPatternItem)             \
    H(ActionEditClear, ActionListEdit, EditClearItem)                     \
    W(ActionEditCrop, ActionListEdit, EditCropItem)                       \
    W(ActionEditResample, ActionListEdit, EditResampleItem)               \
    W(ActionEditResize, ActionListEdit, EditResizeItem)                   \
    C(ActionEditRotate, ActionListEdit, L"Rotate")                        \
    W(ActionEditRotateRight, ActionListEdit, EditRotateRightItem)         \
    W(ActionEditRotateLeft, ActionListEdit, EditRotateLeftItem)           \
    W(ActionEditRotate180, ActionListEdit, EditRotate180Item)             \
    W(ActionEditRotateMirror, ActionListEdit, EditRotateMirrorItem)       \
    W(ActionEditRotateUpside, ActionListEdit, EditRotateUpsideItem)       \
    W(ActionEditLayerMerge, ActionListEdit, EditLayerMergeItem)           \
    H(ActionEditDeleteDraft, ActionListEdit, EditDraftDeleteItem)
