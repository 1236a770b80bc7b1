// The save-file dialog as the component library offers it: filters,
// FilterIndex, DefaultExt, FileName, InitialDir and the overwrite prompt;
// Execute shows it modally (tests answer it through
// vcl::testing::ExpectSaveFile).
#pragma once

#include <string>

#include "platform/vcl/component.h"

namespace vcl {

// The options of the open and save dialogs, as bits of their Options.
enum TOpenOption { ofOverwritePrompt = 0x1, ofAllowMultiSelect = 0x2, ofFileMustExist = 0x4 };

class TSaveDialog : public TComponent {
public:
    explicit TSaveDialog(TComponent* owner) : TComponent(owner) {}

    // "description|pattern|…".
    std::wstring Filter;
    // 1-based; after Execute the entry the user left chosen.
    int FilterIndex = 1;
    // With or without its dot; given to a name typed without an extension.
    std::wstring DefaultExt;
    // Proposed; after a confirmed Execute the chosen path.
    std::wstring FileName;
    std::wstring InitialDir;
    int Options = 0;

    // True when the user confirmed a name.
    bool Execute();
};

}  // namespace vcl
