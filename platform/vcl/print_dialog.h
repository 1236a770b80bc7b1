// The print dialog: the user chooses the program's printer, or a PDF file to
// print into, and the number of copies; the choice holds for later jobs.
#pragma once

#include <functional>
#include <string>

#include "platform/vcl/component.h"

namespace vcl {

// What the dialog shows and, after OK, what the user chose.
struct TPrintChoice {
    std::wstring printerName;  // empty: the default printer
    std::wstring fileName;     // a PDF file to print into; empty: the printer
    int copies = 1;
};

class TPrintDialog : public TComponent {
public:
    explicit TPrintDialog(TComponent* owner) : TComponent(owner) {}

    // Shows the dialog on the program's printer (Printer()). On OK the
    // choice becomes the printer's and true comes back; Cancel changes nothing.
    bool Execute();
};

namespace detail {
// Test mode: answers the dialog instead of a person (true for OK).
void SetPrintDialogScript(std::function<bool(TPrintChoice&)> script);
}  // namespace detail

}  // namespace vcl
