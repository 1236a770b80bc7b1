// The tables behind the Filter, Tool and Window menus' actions and opening
// handlers, and the settable filter entry functions.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "app/shell/main_form.h"

// The filter that Channel Operation stands for: refused while a selection
// outline shows.
inline constexpr int kFilterChannelOperation = 4;
inline constexpr int kFilterCloud = 21;
inline constexpr int kFilterSand = 22;

// One filter action: its last-filter id (1 to 24), action, item, and
// whether 8-bit and 1-bit layers take it (32- and 64-bit layers take all).
struct TFilterRow {
    int id;
    const char* action;
    vcl::TMenuItem* TMainForm::*item;
    bool on8;
    bool on1;
    // The filter's dialog, opened while its entry function is unset; null
    // for the filters without one.
    const char* form;
};
const std::vector<TFilterRow>& FilterRows();

// The filter dialogs' entry functions by last-filter id (index 0 unused);
// each finds the window itself. Set by the filter dialogs; an unset one
// does nothing. Cloud and Sand are the main window's own.
std::array<std::function<void()>, 25>& FilterEntries();

// The 26 tools in the Tool menu's order (the tool number).
struct TToolRow {
    const char* action;
    vcl::TMenuItem* TMainForm::*item;
};
const std::vector<TToolRow>& ToolRows();

// The eight tool windows the Window menu shows and hides.
struct TToolWindowRow {
    const char* action;
    vcl::TMenuItem* TMainForm::*item;
    const char* form;
};
const std::vector<TToolWindowRow>& ToolWindowRows();

// The caption without its accelerator group: "Levels(&L)..." gives
// "Levels...".
std::wstring RemoveKakko(const std::wstring& caption);

// The layer preview's place: the settings dialog lists the nine places
// column by column, the stored position runs row by row; the same swap
// converts either way.
int SwapPreviewPlace(int place);
