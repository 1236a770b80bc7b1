// The files a native save keeps beside a document: a dated copy of the
// previous file, a small PNG of the page and the lines of its text objects.
// Each is switched on by a setting and written aside, then renamed over an
// older one, so a failure never leaves a cut-short file.

#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "app/common/main_config.h"
#include "app/docwindow/doc_window.h"
#include "app/messages/child_messages.h"
#include "engine/base/file.h"
#include "engine/base/rect.h"
#include "engine/document/engine.h"
#include "engine/document/layer.h"
#include "engine/document/text_balloon.h"
#include "engine/document/vector_object.h"
#include "engine/formats/image/png_file.h"
#include "engine/image/image.h"
#include "engine/input/canvas.h"
#include "engine/view/mipmap_draw.h"
#include "platform/win/message_box.h"

// When set, it supplies the time for backup names in place of the system clock.
std::function<std::tm()> gDocWindowLocalTime;

namespace {

// The file name without the part from its last dot.
std::wstring BaseName(const std::wstring& path) {
    // Only the last dot counts: "a.b.kvp" gives "a.b", and a name without a dot is returned whole.
    const std::wstring name = neet::GetFileName(path);
    const std::size_t dot = name.find_last_of(L'.');
    return dot == std::wstring::npos ? name : name.substr(0, dot);
}

// A copy written beside the target and renamed over it.
bool CopyReplacing(const std::wstring& from, const std::wstring& to) {
    neet::CFileSeek in;
    // If either file fails to open, false is returned before anything is copied.
    if (!in.OpenRead(from)) return false;
    neet::CFileReplace out;
    if (!out.Open(to)) return false;
    const std::uint64_t size = neet::GetFileSize(from);
    // Copies in 1 MiB chunks up to the source's size.
    std::vector<std::uint8_t> buffer(1 << 20);
    if (!neet::CFileSeek::ReadAndWrite(out, in, buffer.data(), static_cast<int>(buffer.size()), size)) return false;
    return out.Commit();
}

// Appends c as little-endian UTF-16. Code points from 0x10000 up become a surrogate pair: U+1F600
// gives units 0xD83D and 0xDE00, written as bytes 3D D8 00 DE. Where wchar_t is 16 bits, v stays
// below 0x10000 and existing pairs pass through unit by unit.
void AppendUtf16(std::vector<std::uint8_t>& out, wchar_t c) {
    auto unit = [&out](std::uint32_t u) {
        out.push_back(static_cast<std::uint8_t>(u & 0xFF));
        out.push_back(static_cast<std::uint8_t>(u >> 8));
    };
    const auto v = static_cast<std::uint32_t>(c);
    if (v >= 0x10000) {
        unit(0xD800 + ((v - 0x10000) >> 10));
        unit(0xDC00 + ((v - 0x10000) & 0x3FF));
    } else {
        unit(v);
    }
}

}  // namespace

bool TMDIChild::SaveThumbAuto(const std::wstring& path) {
    IMainWindow* main = MainWindow();
    neet::CMangaEngine* core = canvas_ != nullptr ? canvas_->Core() : nullptr;
    // Returns false when the setting is off or there is nothing to draw from; once the setting is
    // on it returns true whether or not a file was written.
    if (main == nullptr || core == nullptr || !main->Config().ThumbSave) return false;
    const CMainConfig& c = main->Config();
    // The box never exceeds the page's longer side, so a small page is not enlarged: a 200 x 100
    // page with ThumbWidth 256 uses a box of 200.
    const int box = std::min(c.ThumbWidth, std::max(core->width, core->height));
    neet::NRECT fit;
    neet::FitRect(box, box, core->width, core->height, &fit);
    neet::CImage32 thumb;
    if (fit.w < 1 || fit.h < 1 || !thumb.Resize(fit.w, fit.h)) return true;
    neet::DrawThumbnail(core, &thumb);
    const std::wstring folder = neet::GetFileFolder(path);
    std::wstring name;
    // With a thumbnail folder, page.kvp gives page.png inside that folder; otherwise page_t.png is
    // written beside the document.
    if (c.ThumbFolder) {
        neet::NCreateDir(folder + c.ThumbFolderName);
        name = folder + c.ThumbFolderName + L"/" + BaseName(path) + L".png";
    } else {
        name = folder + BaseName(path) + L"_t.png";
    }
    SavePng24(name, &thumb, nullptr, nullptr);
    return true;
}

bool TMDIChild::SaveTextAuto(const std::wstring& path) {
    IMainWindow* main = MainWindow();
    neet::CMangaEngine* core = canvas_ != nullptr ? canvas_->Core() : nullptr;
    if (main == nullptr || core == nullptr || !main->Config().TextSave) return false;
    // The file starts with the little-endian byte order mark, which matches the units AppendUtf16
    // writes.
    std::vector<std::uint8_t> bytes = {0xFF, 0xFE};
    bool found = false;
    for (int i = 0; i < core->layers.Count(); ++i) {
        const neet::CMangaLayer* layer = core->layers.Item(i);
        if (layer == nullptr || !layer->IsVector()) continue;
        for (int j = 0; j < layer->objects.Count(); ++j) {
            const neet::CMangaVector* v = layer->objects.Item(j);
            if (v == nullptr || v->prop.type != neet::VectorText) continue;
            // Empty lines are skipped, and every other line ends with a newline. Each text object
            // then ends with one more newline, which leaves a blank line between objects.
            for (int k = 0; k < v->balloon.LineNum(); ++k) {
                const std::wstring line = v->balloon.Line(k);
                if (line.empty()) continue;
                found = true;
                for (wchar_t ch : line) AppendUtf16(bytes, ch);
                AppendUtf16(bytes, L'\n');
            }
            AppendUtf16(bytes, L'\n');
        }
    }
    // Nothing is written unless some text object has a non-empty line, so an older _t.txt stays as
    // it was.
    if (!found) return false;
    return neet::NWriteFileReplacing(neet::GetFileFolder(path) + BaseName(path) + L"_t.txt", bytes.data(),
                                     bytes.size());
}

std::wstring TMDIChild::DayTimeFilename() {
    std::tm t{};
    if (gDocWindowLocalTime) {
        t = gDocWindowLocalTime();
    } else {
        const std::time_t now = std::time(nullptr);
        localtime_r(&now, &t);
    }
    wchar_t text[64];
    // Gives the four-digit year, then month and day, a dash, hour and minute, another dash, then
    // seconds; every field after the year has two zero-padded digits.
    std::swprintf(text, 64, L"%d%02d%02d-%02d%02d-%02d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min,
                  t.tm_sec);
    return text;
}

bool TMDIChild::BackupAuto(const std::wstring& path, const std::wstring& ext) {
    IMainWindow* main = MainWindow();
    // A backup needs the setting and an existing file, so the first save to a new path makes none.
    if (main == nullptr || !main->Config().AutoBackup || !neet::IsFileExists(path)) return false;
    const std::wstring folder = neet::GetFileFolder(path) + main->Config().AutoBackupFolderName;
    neet::NCreateDir(folder);
    // Each backup is named after the document with an underscore and the timestamp, inside
    // AutoBackupFolderName in the document's folder.
    const std::wstring base = folder + L"/" + BaseName(path) + L"_" + DayTimeFilename();
    // Any failed copy shows the warning and returns false; SaveNative goes on with the save
    // anyway.
    auto failed = [this] {
        win::MessageBoxW(Handle(), ChildStr(3), L"kovrin+", win::MB_OK | win::MB_ICONWARNING);
        return false;
    };
    // A .kvi backup also copies its .kvibin companion under the same timestamp. Other extensions
    // copy nothing and still return true.
    if (ext == L".kvp") {
        if (!CopyReplacing(path, base + L".kvp")) return failed();
    } else if (ext == L".kvi") {
        if (!CopyReplacing(path, base + L".kvi")) return failed();
        if (!CopyReplacing(neet::ChangeFileExt(path, L".kvibin"), base + L".kvibin")) return failed();
    }
    return true;
}
