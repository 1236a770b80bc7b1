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
    H(ActionFileProject, ActionListFile, FileNewProjectItem)              \
    H(ActionFileClipboard, ActionListFile, FileNewClipItem)               \
    H(ActionFileOpen, ActionListFile, FileOpenItem)                       \
    C(ActionFileRecentFile, ActionListFile, L"Recent Files")              \
    C(ActionFileRecentFolder, ActionListFile, L"Recent Folders")          \
    H(ActionFileClose, ActionListFile, FileCloseItem)                     \
    H(ActionFileSave, ActionListFile, FileSaveItem)                       \
    H(ActionFileSaveAs, ActionListFile, FileSaveAsItem)                   \
    C(ActionFileRasterize, ActionListFile, L"Raster&ize")                 \
    H(ActionFileRasterizeNew, ActionListFile, FileRasterNewItem)          \
    H(ActionFileRasterizeClip, ActionListFile, FileRasterClipItem)        \
    H(ActionFileRasterCMYK, ActionListFile, FileRasterCMYKItem)           \
    H(ActionFileSerial, ActionListFile, FileSerialItem)                   \
    H(ActionFilePrint, ActionListFile, FilePrintItem)                     \
    H(ActionFilePrintSettings, ActionListFile, FilePrintSetItem)          \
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
    H(ActionFileEnv, ActionListFile, FileEnvItem)                         \
    H(ActionFileShortcut, ActionListFile, FileShortcutItem)               \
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
    H(ActionEditCrop, ActionListEdit, EditCropItem)                       \
    H(ActionEditResample, ActionListEdit, EditResampleItem)               \
    H(ActionEditResize, ActionListEdit, EditResizeItem)                   \
    C(ActionEditRotate, ActionListEdit, L"Rotate")                        \
    H(ActionEditRotateRight, ActionListEdit, EditRotateRightItem)         \
    H(ActionEditRotateLeft, ActionListEdit, EditRotateLeftItem)           \
    H(ActionEditRotate180, ActionListEdit, EditRotate180Item)             \
    H(ActionEditRotateMirror, ActionListEdit, EditRotateMirrorItem)       \
    H(ActionEditRotateUpside, ActionListEdit, EditRotateUpsideItem)       \
    H(ActionEditLayerMerge, ActionListEdit, EditLayerMergeItem)           \
    H(ActionEditDeleteDraft, ActionListEdit, EditDraftDeleteItem)
