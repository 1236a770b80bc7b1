// The 94 windows the program creates at start, in the order it creates
// them: number, class, global (the class without its "T"), what the window
// is, and the subsystem that builds it. The main window comes first and so
// becomes the application's main window; TFormLast finishes start-up.
//
// KV_REAL rows are the windows built so far (their headers declare class and
// global); KV_STAND_IN rows are named stand-ins (stand_ins.h). Building a
// window turns its row into a KV_REAL one and moves its global to its header.
#pragma once

// Each row hands five arguments to one of the two macros the caller passes, so both macros must
// take five parameters, even where one of them expands to nothing. A caller that expands every row
// to one piece per window gets 94 pieces, in creation order. The first column runs from 1 to 94
// with no gap. FormLast, at 93, is followed only by FormDevBrush. The last column is shared by
// windows built by the same subsystem: for example, rows 46 to 63 all carry 16.
#define KV_FORM_LIST(KV_REAL, KV_STAND_IN)                                                               \
    KV_REAL(1, TMainForm, MainForm, L"main multiple-document frame window", 10)                          \
    KV_REAL(2, TFormProgress, FormProgress, L"progress window of long operations", 19)                   \
    KV_STAND_IN(3, TFormResource, FormResource, L"hidden holder of the tool images", 14)                 \
    KV_STAND_IN(4, TFormDebugLog, FormDebugLog, L"debug log window", 23)                                 \
    KV_STAND_IN(5, TAboutBox, AboutBox, L"about box", 14)                                                \
    KV_STAND_IN(6, TAboutBox3, AboutBox3, L"second about box", 14)                                       \
    KV_STAND_IN(7, TFormNavi, FormNavi, L"navigator panel", 14)                                          \
    KV_STAND_IN(8, TFormLayer, FormLayer, L"layer panel", 12)                                            \
    KV_STAND_IN(9, TFormObject, FormObject, L"vector object panel", 18)                                  \
    KV_STAND_IN(10, TFormColor, FormColor, L"colour panel", 14)                                          \
    KV_STAND_IN(11, TFormPalette, FormPalette, L"colour palette panel", 14)                              \
    KV_STAND_IN(12, TFormToolbar, FormToolbar, L"tool palette", 14)                                      \
    KV_STAND_IN(13, TFormAlign, FormAlign, L"snap and ruler panel", 14)                                  \
    KV_STAND_IN(14, TFormControl, FormControl, L"tool options panel", 14)                                \
    KV_STAND_IN(15, TFormBrush, FormBrush, L"brush panel", 13)                                           \
    KV_STAND_IN(16, TFormBrushControl, FormBrushControl, L"brush size and opacity control window", 13)   \
    KV_STAND_IN(17, TFormObjectProperty, FormObjectProperty, L"vector object properties dialog", 18)     \
    KV_STAND_IN(18, TFormLayerProperty, FormLayerProperty, L"layer properties dialog", 12)               \
    KV_STAND_IN(19, TFormGridSet, FormGridSet, L"grid settings dialog", 14)                              \
    KV_STAND_IN(20, TFormBrushDesign, FormBrushDesign, L"brush property editor", 13)                     \
    KV_REAL(21, TFormExport, FormExport, L"export options dialog", 14)                                   \
    KV_STAND_IN(22, TFormObjectText, FormObjectText, L"text object dialog", 18)                          \
    KV_STAND_IN(23, TFormObjectImg, FormObjectImg, L"image object properties dialog", 18)                \
    KV_REAL(24, TFormNew, FormNew, L"new canvas dialog", 19)                                             \
    KV_REAL(25, TFormRasterizeOption, FormRasterizeOption, L"rasterize options dialog", 19)              \
    KV_REAL(26, TFormPrintOut, FormPrintOut, L"print options dialog", 19)                                \
    KV_STAND_IN(27, TFormSelectMode, FormSelectMode, L"selection colour settings dialog", 14)            \
    KV_STAND_IN(28, TFormDither, FormDither, L"binarisation (dither) settings dialog", 14)               \
    KV_STAND_IN(29, TFormSelectExtend, FormSelectExtend, L"selection extend dialog", 14)                 \
    KV_STAND_IN(30, TFormRot, FormRot, L"rotate-by-angle dialog", 14)                                    \
    KV_STAND_IN(31, TFormPaletteProp, FormPaletteProp, L"palette entry properties dialog", 14)           \
    KV_STAND_IN(32, TFormTextureProperty, FormTextureProperty, L"pattern paste dialog", 14)              \
    KV_STAND_IN(33, TFormLayerHalftone, FormLayerHalftone, L"layer halftone settings dialog", 12)        \
    KV_STAND_IN(34, TFormPSDOption, FormPSDOption, L"PSD save options dialog", 19)                       \
    KV_STAND_IN(35, TFormMove, FormMove, L"move-by-amount dialog", 14)                                   \
    KV_STAND_IN(36, TFormZoom, FormZoom, L"zoom dialog", 14)                                             \
    KV_STAND_IN(37, TFormObjectAdd, FormObjectAdd, L"add object dialog", 18)                             \
    KV_STAND_IN(38, TFormObjectAddPolygon, FormObjectAddPolygon, L"polygon object dialog", 18)           \
    KV_STAND_IN(39, TFormObjectComic, FormObjectComic, L"comic guide properties dialog", 18)             \
    KV_STAND_IN(40, TFormSelectBorder, FormSelectBorder, L"selection border dialog", 14)                 \
    KV_STAND_IN(41, TFormObject3D, FormObject3D, L"3D object editor", 18)                                \
    KV_STAND_IN(42, TFormObject3DProperty, FormObject3DProperty, L"3D object properties dialog", 18)     \
    KV_REAL(43, TFormEnv, FormEnv, L"environment settings dialog", 14)                                   \
    KV_STAND_IN(44, TFormTextureName, FormTextureName, L"pattern rename dialog", 14)                     \
    KV_STAND_IN(45, TFormTab, FormTab, L"Tab-key (hide windows) settings dialog", 14)                    \
    KV_STAND_IN(46, TFormFilterHSV, FormFilterHSV, L"hue, saturation and value filter", 16)              \
    KV_STAND_IN(47, TFormFilterLevel, FormFilterLevel, L"levels filter", 16)                             \
    KV_STAND_IN(48, TFormFilterGauss, FormFilterGauss, L"Gaussian blur filter", 16)                      \
    KV_STAND_IN(49, TFormFilterMosaic, FormFilterMosaic, L"mosaic filter", 16)                           \
    KV_STAND_IN(50, TFormFilterPoster, FormFilterPoster, L"posterisation filter", 16)                    \
    KV_STAND_IN(51, TFormFilterBalance, FormFilterBalance, L"colour balance filter", 16)                 \
    KV_STAND_IN(52, TFormFilterChannel, FormFilterChannel, L"channel amplification filter", 16)          \
    KV_STAND_IN(53, TFormFilterTonecurve, FormFilterTonecurve, L"tone curve filter", 16)                 \
    KV_STAND_IN(54, TFormFilterMotion, FormFilterMotion, L"motion blur filter", 16)                      \
    KV_STAND_IN(55, TFormFilterRadial, FormFilterRadial, L"radial blur filter", 16)                      \
    KV_STAND_IN(56, TFormFilterNoise, FormFilterNoise, L"noise filter", 16)                              \
    KV_STAND_IN(57, TFormFilterConcent, FormFilterConcent, L"concentration lines filter", 16)            \
    KV_STAND_IN(58, TFormFilterRyusen, FormFilterRyusen, L"speed lines filter", 16)                      \
    KV_STAND_IN(59, TFormFilterUni, FormFilterUni, L"burst flash filter", 16)                            \
    KV_STAND_IN(60, TFormFilterARGB, FormFilterARGB, L"ARGB conversion filter", 16)                      \
    KV_STAND_IN(61, TFormFilterChromaticAbe, FormFilterChromaticAbe, L"chromatic aberration filter", 16) \
    KV_STAND_IN(62, TFormFilterUnsharp, FormFilterUnsharp, L"unsharp mask filter", 16)                   \
    KV_STAND_IN(63, TFormFilterLens, FormFilterLens, L"lens blur filter", 16)                            \
    KV_REAL(64, TFormKomaDiv, FormKomaDiv, L"comic panel division dialog", 9)                            \
    KV_STAND_IN(65, TFormCustomLayer, FormCustomLayer, L"custom layer settings dialog", 14)              \
    KV_STAND_IN(66, TFormHomo, FormHomo, L"homogenise region dialog", 12)                                \
    KV_STAND_IN(67, TFormCanvasReso, FormCanvasReso, L"canvas resolution dialog", 14)                    \
    KV_STAND_IN(68, TFormCanvasSize, FormCanvasSize, L"canvas size dialog", 14)                          \
    KV_STAND_IN(69, TFormMoveItem, FormMoveItem, L"move item dialog", 14)                                \
    KV_STAND_IN(70, TFormNewProject, FormNewProject, L"new project dialog", 19)                          \
    KV_STAND_IN(71, TFormProject, FormProject, L"project panel", 19)                                     \
    KV_STAND_IN(72, TFormPageAdd, FormPageAdd, L"add page dialog", 19)                                   \
    KV_STAND_IN(73, TFormProjectWeb, FormProjectWeb, L"project web output dialog", 19)                   \
    KV_STAND_IN(74, TFormProjectDelete, FormProjectDelete, L"delete pages dialog", 19)                   \
    KV_STAND_IN(75, TFormProjectInsert, FormProjectInsert, L"insert blank pages dialog", 19)             \
    KV_STAND_IN(76, TFormProjectExport, FormProjectExport, L"project page-number settings dialog", 19)   \
    KV_STAND_IN(77, TFormNombreAdjust, FormNombreAdjust, L"page-number position adjustment dialog", 19)  \
    KV_STAND_IN(78, TFormDevBench, FormDevBench, L"benchmark window", 23)                                \
    KV_STAND_IN(79, TFormDevTest, FormDevTest, L"test window", 23)                                       \
    KV_STAND_IN(80, TFormBgColor, FormBgColor, L"background colour picker", 14)                          \
    KV_STAND_IN(81, TFormUndo, FormUndo, L"undo history window", 14)                                     \
    KV_STAND_IN(82, TFormShortcut, FormShortcut, L"shortcut editor", 20)                                 \
    KV_STAND_IN(83, TFormShortcutInput, FormShortcutInput, L"shortcut key capture dialog", 20)           \
    KV_STAND_IN(84, TFormName, FormName, L"name entry dialog", 14)                                       \
    KV_STAND_IN(85, TFormBrushSizeList, FormBrushSizeList, L"brush size preset list", 13)                \
    KV_STAND_IN(86, TFormBrushSize, FormBrushSize, L"brush size popup", 13)                              \
    KV_STAND_IN(87, TFormColorManagement, FormColorManagement, L"colour management settings dialog", 14) \
    KV_STAND_IN(88, TFormFilterWagara, FormFilterWagara, L"traditional Japanese pattern filter", 16)     \
    KV_STAND_IN(89, TFormGradEdit, FormGradEdit, L"gradient editor", 16)                                 \
    KV_STAND_IN(90, TFormOffset, FormOffset, L"offset dialog", 14)                                       \
    KV_STAND_IN(91, TFormLayerPreview, FormLayerPreview, L"layer preview settings dialog", 12)           \
    KV_REAL(92, TFormLayerMerge, FormLayerMerge, L"layer merge dialog", 12)                              \
    KV_REAL(93, TFormLast, FormLast, L"finishes start-up", 10)                                           \
    KV_STAND_IN(94, TFormDevBrush, FormDevBrush, L"brush stroke test window", 23)
