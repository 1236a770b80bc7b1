/*
 * Turns Qt drops of local files into WM_DROPFILES messages. DragAcceptFiles installs a named event
 * filter on the window's widget, which collects a drop's local paths and passes them to DropFiles.
 * DropFiles stores them as UTF-16 under a fresh handle in a process-wide map and calls the window
 * procedure. DragQueryFileW reads from that map, and DragFinish erases the entry, which DropFiles
 * does itself when the window refuses the message.
 */
#include "platform/win/drop_files.h"

#include <QDropEvent>
#include <QMimeData>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QWidget>
#include <algorithm>
#include <map>

#include "platform/win/code_page.h"
#include "platform/win/dib.h"
#include "platform/win/gdi_internal.h"
#include "platform/win/messages.h"

namespace win {

namespace {

// Open drops by handle, each path already in UTF-16; built on first use.
std::map<HDROP, std::vector<std::u16string>>& Drops() {
    static std::map<HDROP, std::vector<std::u16string>> drops;
    return drops;
}

// URLs that are not local files are skipped, so an empty result means there is nothing to deliver.
std::vector<std::wstring> LocalFiles(const QMimeData* data) {
    std::vector<std::wstring> paths;
    if (data == nullptr) return paths;
    for (const QUrl& url : data->urls())
        if (url.isLocalFile()) paths.push_back(url.toLocalFile().toStdWString());
    return paths;
}

constexpr const char* kFilterName = "kvDropFilter";

// Turns the widget's drops of local files into WM_DROPFILES for its window.
class DropFilter : public QObject {
public:
    DropFilter(HWND wnd, QObject* parent) : QObject(parent), wnd_(wnd) {}

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        switch (e->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            auto* d = static_cast<QDropEvent*>(e);
            // Drags without a local file are left unaccepted for the widget's own handling.
            if (LocalFiles(d->mimeData()).empty()) return false;
            d->acceptProposedAction();
            return true;
        }
        case QEvent::Drop: {
            auto* d = static_cast<QDropEvent*>(e);
            const std::vector<std::wstring> paths = LocalFiles(d->mimeData());
            if (paths.empty()) return false;
            d->acceptProposedAction();
            DropFiles(wnd_, paths);
            return true;
        }
        default: return false;
        }
    }

private:
    HWND wnd_;
};

}  // namespace

void DragAcceptFiles(HWND wnd, bool accept) {
    auto* widget = static_cast<QWidget*>(WindowWidget(wnd));
    if (widget == nullptr) return;
    // Found by its name: the filter is no Qt meta-object class to cast to.
    QObject* existing = widget->findChild<QObject*>(kFilterName, Qt::FindDirectChildrenOnly);
    widget->setAcceptDrops(accept);
    // The check keeps a second accept from installing a second filter.
    if (accept && existing == nullptr) {
        auto* filter = new DropFilter(wnd, widget);
        filter->setObjectName(kFilterName);
        widget->installEventFilter(filter);
    }
    // Deleting the filter object also removes it from the widget's event filters, as Qt does for
    // any destroyed filter.
    if (!accept && existing != nullptr) delete existing;
}

std::uint32_t DragQueryFileW(HDROP drop, std::uint32_t index, char16_t* buffer, std::uint32_t size) {
    const auto it = Drops().find(drop);
    if (it == Drops().end()) return 0;
    const std::vector<std::u16string>& paths = it->second;
    if (index == 0xFFFFFFFFu) return static_cast<std::uint32_t>(paths.size());
    if (index >= paths.size()) return 0;
    const std::u16string& path = paths[index];
    if (buffer == nullptr) return static_cast<std::uint32_t>(path.size());
    if (size == 0) return 0;
    // Example: a 10-unit path with size 4 copies 3 units and the terminator, and returns 3.
    const std::uint32_t n = std::min<std::uint32_t>(static_cast<std::uint32_t>(path.size()), size - 1);
    std::copy_n(path.data(), n, buffer);
    buffer[n] = 0;
    return n;
}

void DragFinish(HDROP drop) { Drops().erase(drop); }

bool DropFiles(HWND wnd, const std::vector<std::wstring>& paths) {
    std::vector<std::u16string> units;
    for (const std::wstring& p : paths) units.push_back(WideToUtf16(p));
    // The handle comes from the counter all GDI handles share, so it cannot equal a bitmap or font
    // handle.
    const HDROP drop = detail::NewHandle();
    Drops()[drop] = std::move(units);
    TMessage m;
    m.Msg = WM_DROPFILES;
    m.WParam = drop;
    if (CallWindowProcedure(wnd, m)) return true;
    // Nobody took it: nothing else will free it.
    DragFinish(drop);
    return false;
}

int OpenDrops() { return static_cast<int>(Drops().size()); }

}  // namespace win
