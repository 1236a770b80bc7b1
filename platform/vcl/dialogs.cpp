/*
 * Maps the dialog's properties onto a save-file request, shown over the owning form if there is
 * one; only a confirmed dialog writes FileName and FilterIndex back.
 */
#include "platform/vcl/dialogs.h"

#include "platform/vcl/controls.h"
#include "platform/vcl/forms.h"
#include "platform/win/common_dialogs.h"

namespace vcl {

bool TSaveDialog::Execute() {
    win::SaveFileRequest request;
    if (auto* form = dynamic_cast<TForm*>(Owner())) request.owner = form->Handle();
    request.filter = Filter;
    request.filterIndex = FilterIndex;
    // Only one leading dot is dropped: ".txt" and "txt" both give "txt".
    request.defaultExt = !DefaultExt.empty() && DefaultExt[0] == L'.' ? DefaultExt.substr(1) : DefaultExt;
    request.fileName = FileName;
    request.initialDir = InitialDir;
    request.overwritePrompt = (Options & ofOverwritePrompt) != 0;
    if (!win::GetSaveFileNameW(request)) return false;
    FileName = request.fileName;
    FilterIndex = request.filterIndex;
    return true;
}

}  // namespace vcl
