// The project windows' texts: the project window's questions and captions
// (ProjectStr), the new-project dialog's items, the page-delete dialog's
// target line and page names (ProjectDeleteStr), and the items of the
// project export, web-export and PSD-option dialogs. The new-canvas and
// print dialogs' tables sit in new_messages.h and dialog_messages.h.
#pragma once

#include <string>

// Each: the text of id in the current language; empty for an id without a
// row and for any other language value.
std::wstring ProjectStr(int id);
std::wstring NewProjectStr(int id);
// Fills its placeholders itself: the text comes back through neet::SReplace,
// so the caller sets the first and the last page number with neet::SParam
// before the lookup (an unset parameter comes out empty).
std::wstring ProjectDeleteStr(int id);
std::wstring ProjectExportStr(int id);
std::wstring ProjectWebStr(int id);
std::wstring PSDOptionStr(int id);

// The dialogs' combo boxes, in item order.
inline constexpr int kNewProjectFeedItems[] = {0, 1};
inline constexpr int kNewProjectTypeItems[] = {2, 3};
inline constexpr int kNewProjectLayerItems[] = {4, 5, 6, 7};
inline constexpr int kProjectExportAlignItems[] = {0, 1, 2, 3};
inline constexpr int kProjectWebBppItems[] = {0, 1};
inline constexpr int kPSDOptionBppItems[] = {0, 1};
