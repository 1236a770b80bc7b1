/*
 * Shows the print dialog for the program's printer and stores what the user chose. Execute copies
 * Printer()'s file name, indexed printer name and copies into a TPrintChoice. Either a test script
 * or RunDialog edits that choice. On OK the choice is written back to the printer, and the printer
 * name is mapped back to an index. RunDialog sets up a temporary QPrinter from the choice and
 * reads the result off it after OK.
 */
#include "platform/vcl/print_dialog.h"

#include <QApplication>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

#include "platform/vcl/printer.h"

namespace vcl {

namespace {

std::function<bool(TPrintChoice&)>& Script() {
    static std::function<bool(TPrintChoice&)> script;
    return script;
}

QString Q(const std::wstring& s) { return QString::fromStdWString(s); }

// The QPrintDialog itself, on a printer set up as the choice says.
bool RunDialog(TPrintChoice& choice) {
    // Without a widget application no dialog can show, so this counts as Cancel.
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) return false;
    QPrinter printer(QPrinter::HighResolution);
    // A file name takes precedence over the printer name and selects PDF output.
    if (!choice.fileName.empty()) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(Q(choice.fileName));
    } else if (!choice.printerName.empty()) {
        printer.setPrinterName(Q(choice.printerName));
    }
    printer.setCopyCount(choice.copies);
    QPrintDialog dialog(&printer, QApplication::activeWindow());
    if (dialog.exec() != QDialog::Accepted) return false;
    // After OK exactly one of fileName and printerName is set, so the printer is not also given a
    // stale file.
    const bool toFile = printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty();
    choice.fileName = toFile ? printer.outputFileName().toStdWString() : std::wstring();
    choice.printerName = toFile ? std::wstring() : printer.printerName().toStdWString();
    choice.copies = printer.copyCount();
    return true;
}

}  // namespace

bool TPrintDialog::Execute() {
    TPrinter* target = Printer();
    TPrintChoice choice;
    choice.fileName = target->FileName();
    const int index = target->PrinterIndex();
    TStrings& names = target->Printers();
    // An index out of range, including -1, leaves printerName empty, which means the default
    // printer.
    if (index >= 0 && index < names.Count()) choice.printerName = names[index];
    choice.copies = target->Copies();
    if (!(Script() ? Script()(choice) : RunDialog(choice))) return false;
    // A printer that is not (or no longer) listed falls back to the default.
    int chosen = -1;
    for (int i = 0; i < names.Count(); ++i)
        if (names[i] == choice.printerName) chosen = i;
    target->SetPrinterIndex(chosen);
    target->SetFileName(choice.fileName);
    target->SetCopies(choice.copies);
    return true;
}

namespace detail {
void SetPrintDialogScript(std::function<bool(TPrintChoice&)> script) { Script() = std::move(script); }
}  // namespace detail

}  // namespace vcl
