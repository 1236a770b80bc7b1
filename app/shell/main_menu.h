// The main window's menu bar: every item, in menu order, as X(name, parent,
// caption). Top is the bar itself; an item's parent is listed before it. The
// captions are the English ones; the items that the opening handlers fill
// (recent files and folders, the window list, the snap slots) start empty
// and hidden, and "-" is a separator.
#pragma once

// Each X call passes an identifier, a parent identifier and a wide string literal, so an expansion
// can, for example, declare one member per name or build the items in this order; captions may
// repeat, as ViewZoom100Item and ViewZoom100bItem both read 100%. Top is only ever a parent and
// never an entry, so any expansion that uses the parent must handle it. The entries after
// HelpFolderItem are the slots: 16 recent files, 8 recent folders, 8 save-as folders, the
// separator with 5 window entries, and 10 snap entries. HelpSaveKVPFastItem is the item
// SaveKVPFast reads.
#define KV_MAIN_MENU(X)                                                                   \
    X(FileItem, Top, L"&File")                                                            \
    X(FileNewItem, FileItem, L"&New...")                                                  \
    X(FileNewProjectItem, FileItem, L"New Project...")                                    \
    X(FileNewClipItem, FileItem, L"New via Clip&board")                                   \
    X(FileOpenItem, FileItem, L"&Open...")                                                \
    X(FileRecentFileItem, FileItem, L"Recent Files")                                      \
    X(FileRecentFolderItem, FileItem, L"Recent Folders")                                  \
    X(FileSaveItem, FileItem, L"&Save")                                                   \
    X(FileSaveAsItem, FileItem, L"Save &As...")                                           \
    X(FileSaveAsFolderItem, FileItem, L"Sa&ve As")                                        \
    X(FileCloseItem, FileItem, L"&Close")                                                 \
    X(FileRasterItem, FileItem, L"Raster&ize")                                            \
    X(FileRasterNewItem, FileRasterItem, L"&New Image...")                                \
    X(FileRasterClipItem, FileRasterItem, L"To &Clipboard...")                            \
    X(FileRasterCMYKItem, FileRasterItem, L"Export as &PSD file in CMYK format...")       \
    X(FileSerialItem, FileItem, L"Export Layers (Onion Skin Mode)...")                    \
    X(FilePrintItem, FileItem, L"&Print...")                                              \
    X(FilePrintSetItem, FileItem, L"P&rinter Settings...")                                \
    X(FileTabletItem, FileItem, L"Pen Tablet")                                            \
    X(FileTabletInitItem, FileTabletItem, L"Initialize (Wintab)")                         \
    X(FileTabletMode0Item, FileTabletItem, L"Mapping -> Normal (Wintab)")                 \
    X(FileTabletMode1Item, FileTabletItem, L"Mapping -> Primary Display (Wintab)")        \
    X(FileTabletHighItem, FileTabletItem, L"Use High-precision Coordinates (Wintab) ")    \
    X(FileTabletSensitiveItem, FileTabletItem, L"Increase the sensitivity of the stylus") \
    X(FileTabletMouseItem, FileTabletItem, L"Use Mouse Coordinate")                       \
    X(FileEnvItem, FileItem, L"S&ettings...")                                             \
    X(FileShortcutItem, FileItem, L"Shortcut S&ettings...")                               \
    X(FileQuitItem, FileItem, L"&Quit")                                                   \
    X(EditItem, Top, L"&Edit")                                                            \
    X(EditUndoItem, EditItem, L"Undo")                                                    \
    X(EditRedoItem, EditItem, L"Redo")                                                    \
    X(EditCutItem, EditItem, L"Cut")                                                      \
    X(EditCopyItem, EditItem, L"Copy")                                                    \
    X(EditCopyCombinedItem, EditItem, L"Copy Merged")                                     \
    X(EditPasteItem, EditItem, L"Paste")                                                  \
    X(EditFillItem, EditItem, L"Fill")                                                    \
    X(EditFillPatternItem, EditItem, L"Fill (Pattern)...")                                \
    X(EditClearItem, EditItem, L"Clear")                                                  \
    X(EditCropItem, EditItem, L"Crop")                                                    \
    X(EditResampleItem, EditItem, L"Image Size...")                                       \
    X(EditResizeItem, EditItem, L"Canvas Size...")                                        \
    X(EditRotateItem, EditItem, L"Rotate")                                                \
    X(EditRotateLeftItem, EditRotateItem, L"Rotate Left (90 deg)")                        \
    X(EditRotateRightItem, EditRotateItem, L"Rotate Right (90 deg)")                      \
    X(EditRotate180Item, EditRotateItem, L"Rotate (180 deg)")                             \
    X(EditRotateMirrorItem, EditRotateItem, L"Flip Horizontally")                         \
    X(EditRotateUpsideItem, EditRotateItem, L"Flip Vertically")                           \
    X(EditLayerMergeItem, EditItem, L"Merge Layer...")                                    \
    X(EditDraftDeleteItem, EditItem, L"Delete Draft Layer")                               \
    X(SelectItem, Top, L"&Select")                                                        \
    X(SelectAllItem, SelectItem, L"&All")                                                 \
    X(SelectClearItem, SelectItem, L"&Deselect")                                          \
    X(SelectInverseItem, SelectItem, L"&Invert")                                          \
    X(SelectExpandItem, SelectItem, L"&Expand...")                                        \
    X(SelectContractItem, SelectItem, L"&Contract...")                                    \
    X(SelectGaussItem, SelectItem, L"&Gaussian Blur...")                                  \
    X(SelectRectItem, SelectItem, L"Minimum &Rect")                                       \
    X(SelectConvertItem, SelectItem, L"From Layer Image")                                 \
    X(SelectConvertAddItem, SelectItem, L"From Layer Image (Add)")                        \
    X(SelectForeItem, SelectItem, L"Select Foreground Color Range")                       \
    X(SelectTransformItem, SelectItem, L"Transform")                                      \
    X(SelectMeshItem, SelectItem, L"Mesh Transform")                                      \
    X(SelectBorderItem, SelectItem, L"Draw Border...")                                    \
    X(SelectAntsItem, SelectItem, L"Show Ants")                                           \
    X(SelectColorItem, SelectItem, L"Show Color")                                         \
    X(SelectSettingItem, SelectItem, L"Color Settings...")                                \
    X(FilterItem, Top, L"Fil&ter")                                                        \
    X(FilterRetryItem, FilterItem, L"Last Filter")                                        \
    X(FilterColorItem, FilterItem, L"Color")                                              \
    X(FilterColorLevelItem, FilterColorItem, L"Levels...")                                \
    X(FilterColorTonecurveItem, FilterColorItem, L"Tonecurve...")                         \
    X(FilterColorChannelItem, FilterColorItem, L"Channel Amplifier...")                   \
    X(FilterColorARGBItem, FilterColorItem, L"Channel Operation...")                      \
    X(FilterColorHSVItem, FilterColorItem, L"Hue...")                                     \
    X(FilterColorBalanceItem, FilterColorItem, L"Balance...")                             \
    X(FilterColorChromaticAbeItem, FilterColorItem, L"Chromatic Aberration...")           \
    X(FilterColorMonoYItem, FilterColorItem, L"Monochrome/Brightness")                    \
    X(FilterColorMonoRGBItem, FilterColorItem, L"Monochrome/RGB")                         \
    X(FilterColorPosterItem, FilterColorItem, L"Posterization...")                        \
    X(FilterColorGradmapItem, FilterColorItem, L"グラデーションマップ(&G)...")            \
    X(FilterBlurItem, FilterItem, L"Blur")                                                \
    X(FilterBlurGaussItem, FilterBlurItem, L"Gaussian Blur...")                           \
    X(FilterBlurMotionItem, FilterBlurItem, L"Motion Blur...")                            \
    X(FilterBlurRadialItem, FilterBlurItem, L"Radial Blur...")                            \
    X(FilterBlurLensItem, FilterBlurItem, L"Lens Blur...")                                \
    X(FilterSharpItem, FilterItem, L"Sharp")                                              \
    X(FilterSharpUnsharpItem, FilterSharpItem, L"Unsharp Mask...")                        \
    X(FilterPixelItem, FilterItem, L"Pixel")                                              \
    X(FilterPixelMosaicItem, FilterPixelItem, L"Mosaic...")                               \
    X(FilterPixelNoiseItem, FilterPixelItem, L"Noise...")                                 \
    X(FilterDrawItem, FilterItem, L"Draw")                                                \
    X(FilterDrawConcentItem, FilterDrawItem, L"Radial Lines...")                          \
    X(FilterDrawRyusenItem, FilterDrawItem, L"Parallel Lines...")                         \
    X(FilterDrawUniItem, FilterDrawItem, L"Sea Urchin Lines...")                          \
    X(FilterDrawCloudItem, FilterDrawItem, L"Cloud")                                      \
    X(FilterDrawSandItem, FilterDrawItem, L"Sand")                                        \
    X(FilterDrawWagaraItem, FilterDrawItem, L"Japanese Pattern...")                       \
    X(ViewItem, Top, L"&View")                                                            \
    X(ViewZoomInItem, ViewItem, L"Zoom &In")                                              \
    X(ViewZoomOutItem, ViewItem, L"Zoom &Out")                                            \
    X(ViewFitWindowItem, ViewItem, L"Adjust")                                             \
    X(ViewConstItem, ViewItem, L"Zoom")                                                   \
    X(ViewZoom100Item, ViewConstItem, L"100%")                                            \
    X(ViewZoom12Item, ViewConstItem, L"12.5%")                                            \
    X(ViewZoom25Item, ViewConstItem, L"25%")                                              \
    X(ViewZoom33Item, ViewConstItem, L"33%")                                              \
    X(ViewZoom50Item, ViewConstItem, L"50%")                                              \
    X(ViewZoom66Item, ViewConstItem, L"66%")                                              \
    X(ViewZoom100bItem, ViewConstItem, L"100%")                                           \
    X(ViewZoom150Item, ViewConstItem, L"150%")                                            \
    X(ViewZoom200Item, ViewConstItem, L"200%")                                            \
    X(ViewZoom300Item, ViewConstItem, L"300%")                                            \
    X(ViewOpenFitItem, ViewItem, L"Adjust Magnification Value at Open")                   \
    X(ViewLeftItem, ViewItem, L"Rotate Left")                                             \
    X(ViewAllEndItem, ViewItem, L"Reset Rotation/Flip")                                   \
    X(ViewRightItem, ViewItem, L"Rotate Right")                                           \
    X(ViewMirrorItem, ViewItem, L"Flip (Mirror)")                                         \
    X(ViewCMSItem, ViewItem, L"Display with Applying Color Profile")                      \
    X(ViewCMSCMYKItem, ViewItem, L"CMYK Soft Proof")                                      \
    X(ViewCMSSettingsItem, ViewItem, L"Color Management Settings...")                     \
    X(ViewRulerItem, ViewItem, L"Show Ruler")                                             \
    X(ViewBrushSizeItem, ViewItem, L"Show Brush Size")                                    \
    X(ViewGridItem, ViewItem, L"Show Grid")                                               \
    X(ViewPixelGridItem, ViewItem, L"Show Pixel Grid")                                    \
    X(ViewGridSetItem, ViewItem, L"Grid Settings...")                                     \
    X(ViewLayerPreviewItem, ViewItem, L"Layer Preview")                                   \
    X(ViewLayerPreviewSettingsItem, ViewItem, L"Layer Preview Settings...")               \
    X(ViewCheckerItem, ViewItem, L"Transparent Background")                               \
    X(ViewBGColorItem, ViewItem, L"Background Color...")                                  \
    X(ViewOnionItem, ViewItem, L"Onion Skin Mode")                                        \
    X(SnapItem, Top, L"S&nap")                                                            \
    X(SnapOffItem, SnapItem, L"Off")                                                      \
    X(SnapBrushItem, SnapItem, L"Brush")                                                  \
    X(SnapBrushParaItem, SnapBrushItem, L"Parallel")                                      \
    X(SnapBrushXyItem, SnapBrushItem, L"Crisscross")                                      \
    X(SnapBrushVanishItem, SnapBrushItem, L"Vanishing Point")                             \
    X(SnapBrushRadialItem, SnapBrushItem, L"Radial")                                      \
    X(SnapBrushCircleItem, SnapBrushItem, L"Circle")                                      \
    X(SnapBrushCurveItem, SnapBrushItem, L"Curve")                                        \
    X(SnapBrush3DItem, SnapBrushItem, L"3D Perspective")                                  \
    X(SnapShapeItem, SnapItem, L"Shape")                                                  \
    X(SnapShapeGridItem, SnapShapeItem, L"Grid")                                          \
    X(SnapShapeCmItem, SnapShapeItem, L"cm")                                              \
    X(SnapShapeMmItem, SnapShapeItem, L"mm")                                              \
    X(SnapDrawItem, SnapItem, L"Draw Curve")                                              \
    X(SnapDrawIriItem, SnapItem, L"Draw Curve (FadeIn/Out)")                              \
    X(SnapAddItem, SnapItem, L"Save...")                                                  \
    X(ColorItem, Top, L"&Color")                                                          \
    X(ColorInitItem, ColorItem, L"Initialize")                                            \
    X(ColorSwapItem, ColorItem, L"Exchange Fore/BG")                                      \
    X(ColorForeBgItem, ColorItem, L"Fore/BG")                                             \
    X(ColorTransItem, ColorItem, L"Transparent (Brush/Shape)")                            \
    X(ColorToggleItem, ColorItem, L"Toggle Fore/Transparent")                             \
    X(ColorBarItem, ColorItem, L"Color Bar")                                              \
    X(ColorWheelItem, ColorItem, L"Color Wheel")                                          \
    X(ColorLockPaletteItem, ColorItem, L"Lock Palette")                                   \
    X(ToolItem, Top, L"&Tool")                                                            \
    X(ToolBrushGroupItem, ToolItem, L"Brush")                                             \
    X(ToolBrushItem, ToolBrushGroupItem, L"Brush")                                        \
    X(ToolEraserItem, ToolBrushGroupItem, L"Eraser")                                      \
    X(ToolDotItem, ToolBrushGroupItem, L"Dot")                                            \
    X(ToolStampItem, ToolBrushGroupItem, L"Stamp")                                        \
    X(ToolShapeGroupItem, ToolItem, L"Shape")                                             \
    X(ToolFillRectItem, ToolShapeGroupItem, L"Rect")                                      \
    X(ToolFillEllipseItem, ToolShapeGroupItem, L"Ellipse")                                \
    X(ToolFillPolygonItem, ToolShapeGroupItem, L"Polygon")                                \
    X(ToolFillLineItem, ToolShapeGroupItem, L"Line")                                      \
    X(ToolFrameItem, ToolShapeGroupItem, L"Frame")                                        \
    X(ToolFrameRectItem, ToolShapeGroupItem, L"Frame Rect")                               \
    X(ToolObjectItem, ToolItem, L"Object")                                                \
    X(ToolDivideItem, ToolItem, L"Divide")                                                \
    X(ToolBucketItem, ToolItem, L"Bucket")                                                \
    X(ToolGradItem, ToolItem, L"Gradient")                                                \
    X(ToolTextItem, ToolItem, L"Text")                                                    \
    X(ToolMoveItem, ToolItem, L"Move")                                                    \
    X(ToolSelectGroupItem, ToolItem, L"Select")                                           \
    X(ToolSelectRectItem, ToolSelectGroupItem, L"Rect")                                   \
    X(ToolSelectEllipseItem, ToolSelectGroupItem, L"Ellipse")                             \
    X(ToolSelectPolygonItem, ToolSelectGroupItem, L"Polygon")                             \
    X(ToolSelectLassoItem, ToolSelectGroupItem, L"Lasso")                                 \
    X(ToolSelectMagicItem, ToolSelectGroupItem, L"Auto")                                  \
    X(ToolSelectPenItem, ToolSelectGroupItem, L"Pen")                                     \
    X(ToolSpoitItem, ToolItem, L"Eyedropper")                                             \
    X(ToolRulerItem, ToolItem, L"Ruler")                                                  \
    X(ToolHandMoveItem, ToolItem, L"Hand")                                                \
    X(ToolHandRotItem, ToolItem, L"Hand (Rotate)")                                        \
    X(WindowItem, Top, L"&Window")                                                        \
    X(WindowNewViewItem, WindowItem, L"New View of Canvas...")                            \
    X(WindowNaviItem, WindowItem, L"Navigator")                                           \
    X(WindowLayerItem, WindowItem, L"Layer")                                              \
    X(WindowObjectItem, WindowItem, L"LayerInfo/Object")                                  \
    X(WindowBrushItem, WindowItem, L"Brush/Pattern")                                      \
    X(WindowBrushControlItem, WindowItem, L"Brush Control")                               \
    X(WindowColorItem, WindowItem, L"Color")                                              \
    X(WindowPaletteItem, WindowItem, L"Palette")                                          \
    X(WindowUndoItem, WindowItem, L"Undo/Redo")                                           \
    X(WindowTabItem, WindowItem, L"Show/Hide Window")                                     \
    X(WindowTabSettingItem, WindowItem, L"Show/Hide Settings...")                         \
    X(WindowInitItem, WindowItem, L"Initialize...")                                       \
    X(WindowCanvasFixItem, WindowItem, L"Save Canvas Window Position")                    \
    X(HelpItem, Top, L"&Help")                                                            \
    X(HelpVersionItem, HelpItem, L"&Version...")                                          \
    X(HelpLangItem, HelpItem, L"Language")                                                \
    X(HelpLangAutoItem, HelpLangItem, L"Auto")                                            \
    X(HelpLangJapaneseItem, HelpLangItem, L"Japanese")                                    \
    X(HelpLangEnglishItem, HelpLangItem, L"English")                                      \
    X(HelpLangChineseItem, HelpLangItem, L"Chinese (Simplified)")                         \
    X(HelpDevItem, HelpItem, L"Developer")                                                \
    X(HelpDevBenchItem, HelpDevItem, L"Benchmark...")                                     \
    X(HelpDevBrushTestItem, HelpDevItem, L"Brush Test...")                                \
    X(HelpDevTestItem, HelpDevItem, L"Draw Test...")                                      \
    X(HelpDevSCItem, HelpDevItem, L"Clear SC")                                            \
    X(HelpDevUVFItem, HelpDevItem, L"UVF")                                                \
    X(HelpDevDebugLayerItem, HelpDevItem, L"Debug Layer ID")                              \
    X(HelpDevDebugWMItem, HelpDevItem, L"Debug WM")                                       \
    X(HelpDevDebugStrokeLogItem, HelpDevItem, L"Debug Stroke Log")                        \
    X(HelpDevView0, HelpDevItem, L"View Mode 0 (SC / VM)")                                \
    X(HelpDevView1, HelpDevItem, L"View Mode 1 (SC / No VM)")                             \
    X(HelpDevView2, HelpDevItem, L"View Mode 2 (No SC / No VM)")                          \
    X(HelpDevView3, HelpDevItem, L"View Mode 3 (New/MM)")                                 \
    X(HelpDevView4, HelpDevItem, L"View Mode 4 (New/GP)")                                 \
    X(HelpDevMultiTouchEmu, HelpDevItem, L"Multi Touch Emulation")                        \
    X(HelpDevMM0, HelpDevItem, L"CPU View")                                               \
    X(HelpDevMM1, HelpDevItem, L"MM View 0")                                              \
    X(HelpDevMM2, HelpDevItem, L"MM View 1")                                              \
    X(HelpDebugViewItem, HelpItem, L"Show Debug Info")                                    \
    X(HelpMultiThreadItem, HelpItem, L"&Multi Threading")                                 \
    X(HelpSaveKVPFastItem, HelpItem, L"Save KVP &Fast (Beta)")                            \
    X(HelpEventThreadItem, HelpItem, L"Make brush drawing a separate thread (Beta)")      \
    X(HelpFolderItem, HelpItem, L"Open Config Folder...")                                 \
    X(ReOpenItem0, FileRecentFileItem, L"")                                               \
    X(ReOpenItem1, FileRecentFileItem, L"")                                               \
    X(ReOpenItem2, FileRecentFileItem, L"")                                               \
    X(ReOpenItem3, FileRecentFileItem, L"")                                               \
    X(ReOpenItem4, FileRecentFileItem, L"")                                               \
    X(ReOpenItem5, FileRecentFileItem, L"")                                               \
    X(ReOpenItem6, FileRecentFileItem, L"")                                               \
    X(ReOpenItem7, FileRecentFileItem, L"")                                               \
    X(ReOpenItem8, FileRecentFileItem, L"")                                               \
    X(ReOpenItem9, FileRecentFileItem, L"")                                               \
    X(ReOpenItem10, FileRecentFileItem, L"")                                              \
    X(ReOpenItem11, FileRecentFileItem, L"")                                              \
    X(ReOpenItem12, FileRecentFileItem, L"")                                              \
    X(ReOpenItem13, FileRecentFileItem, L"")                                              \
    X(ReOpenItem14, FileRecentFileItem, L"")                                              \
    X(ReOpenItem15, FileRecentFileItem, L"")                                              \
    X(ReOpenFolder0, FileRecentFolderItem, L"")                                           \
    X(ReOpenFolder1, FileRecentFolderItem, L"")                                           \
    X(ReOpenFolder2, FileRecentFolderItem, L"")                                           \
    X(ReOpenFolder3, FileRecentFolderItem, L"")                                           \
    X(ReOpenFolder4, FileRecentFolderItem, L"")                                           \
    X(ReOpenFolder5, FileRecentFolderItem, L"")                                           \
    X(ReOpenFolder6, FileRecentFolderItem, L"")                                           \
    X(ReOpenFolder7, FileRecentFolderItem, L"")                                           \
    X(ReSaveFolder0, FileSaveAsFolderItem, L"")                                           \
    X(ReSaveFolder1, FileSaveAsFolderItem, L"")                                           \
    X(ReSaveFolder2, FileSaveAsFolderItem, L"")                                           \
    X(ReSaveFolder3, FileSaveAsFolderItem, L"")                                           \
    X(ReSaveFolder4, FileSaveAsFolderItem, L"")                                           \
    X(ReSaveFolder5, FileSaveAsFolderItem, L"")                                           \
    X(ReSaveFolder6, FileSaveAsFolderItem, L"")                                           \
    X(ReSaveFolder7, FileSaveAsFolderItem, L"")                                           \
    X(MDIChildSepalate, WindowItem, L"-")                                                 \
    X(MDIChildItem0, WindowItem, L"")                                                     \
    X(MDIChildItem1, WindowItem, L"")                                                     \
    X(MDIChildItem2, WindowItem, L"")                                                     \
    X(MDIChildItem3, WindowItem, L"")                                                     \
    X(MDIChildItem4, WindowItem, L"")                                                     \
    X(Snap0Item, SnapItem, L"")                                                           \
    X(Snap1Item, SnapItem, L"")                                                           \
    X(Snap2Item, SnapItem, L"")                                                           \
    X(Snap3Item, SnapItem, L"")                                                           \
    X(Snap4Item, SnapItem, L"")                                                           \
    X(Snap5Item, SnapItem, L"")                                                           \
    X(Snap6Item, SnapItem, L"")                                                           \
    X(Snap7Item, SnapItem, L"")                                                           \
    X(Snap8Item, SnapItem, L"")                                                           \
    X(Snap9Item, SnapItem, L"")
