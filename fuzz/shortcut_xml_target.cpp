// shortcut.xml: the bytes are the file. Reading never fails; a refused file
// leaves the table as it was; what we write reads back as the same table and
// the same bytes.
#include <string>

#include "app/shortcuts/shortcut_table.h"
#include "fuzz/targets.h"

namespace kvfuzz {

int FuzzShortcutXml(const uint8_t* data, size_t size) {
    CKovrinShortcut table;
    const std::string defaults = table.SaveBytes();
    const TShortcutFileStatus status = table.OpenBytes(reinterpret_cast<const char*>(data), size);
    FuzzCheck(table.list.size() == kShortcutCount, "the table keeps its 141 commands");
    if (status != TShortcutFileStatus::Read) FuzzCheck(table.SaveBytes() == defaults, "a refused file changes nothing");
    const std::string written = table.SaveBytes();
    CKovrinShortcut again;
    FuzzCheck(again.OpenBytes(written.data(), written.size()) == TShortcutFileStatus::Read, "what we write reads");
    FuzzCheck(again.SaveBytes() == written, "a second save gives the same bytes");
    for (size_t i = 0; i < table.list.size(); ++i) {
        // An empty key is not written, so only keyed entries come back whole.
        if (table.list[i].key.empty()) continue;
        FuzzCheck(again.list[i].Text() == table.list[i].Text(), "every key reads back");
    }
    return 0;
}

}  // namespace kvfuzz
