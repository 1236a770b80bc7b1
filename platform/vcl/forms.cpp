#include "platform/vcl/forms.h"

#include <QApplication>
#include <QCloseEvent>
#include <QString>
#include <QWidget>

#include <memory>

namespace vcl {

namespace {

QString ToQString(const std::wstring& s) { return QString::fromStdWString(s); }

std::unique_ptr<QApplication>& QtApp() {
    static std::unique_ptr<QApplication> app;
    return app;
}

}  // namespace

class FormWindow : public QWidget {
public:
    explicit FormWindow(TForm* owner) : owner_(owner) {}

protected:
    void closeEvent(QCloseEvent* event) override {
        owner_->Closed();
        event->accept();
    }

private:
    TForm* owner_;
};

TApplication& Application() {
    static TApplication app;
    return app;
}

TApplication::TApplication() {
    win::SetApplicationMessageHook([this](win::MSG& msg) {
        bool handled = false;
        if (OnMessage) OnMessage(msg, handled);
        return handled;
    });
}

void TApplication::Initialize(int& argc, char** argv) {
    if (QApplication::instance() == nullptr) QtApp() = std::make_unique<QApplication>(argc, argv);
}

void TApplication::SetTitle(const std::wstring& title) {
    title_ = title;
    QApplication::setApplicationName(ToQString(title));
}

int TApplication::Run() { return QApplication::exec(); }

void TApplication::ProcessMessages() { QApplication::processEvents(); }

void TApplication::Terminate() { QApplication::quit(); }

TForm::TForm(TComponent* owner) : TWinControl(owner) {
    CreateHandle(new FormWindow(this), true);
    TControl::SetVisible(false);  // a form shows when asked to
}

TForm::~TForm() = default;

void TForm::SetCaption(const std::wstring& caption) { Widget()->setWindowTitle(ToQString(caption)); }

std::wstring TForm::Caption() const { return Widget()->windowTitle().toStdWString(); }

void TForm::SetVisible(bool visible) {
    TControl::SetVisible(visible);
    Widget()->setVisible(visible);
}

void TForm::Close() { Widget()->close(); }

void TForm::Closed() {
    if (OnClose) OnClose(this);
    TControl::SetVisible(false);
}

}  // namespace vcl
