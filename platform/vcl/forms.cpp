#include "platform/vcl/forms.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMainWindow>
#include <QString>

namespace vcl {

namespace {

QString ToQString(const std::wstring& s) { return QString::fromStdWString(s); }

std::unique_ptr<QApplication>& QtApp() {
    static std::unique_ptr<QApplication> app;
    return app;
}

class FormWindow : public QMainWindow {
public:
    explicit FormWindow(TForm* owner) : owner_(owner) {}

protected:
    void closeEvent(QCloseEvent* event) override {
        if (owner_->OnClose) owner_->OnClose(owner_);
        event->accept();
    }

private:
    TForm* owner_;
};

}  // namespace

TApplication& Application() {
    static TApplication app;
    return app;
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

struct TForm::Impl {
    std::unique_ptr<FormWindow> window;
};

TForm::TForm() : impl_(std::make_unique<Impl>()) {
    impl_->window = std::make_unique<FormWindow>(this);
}

TForm::~TForm() = default;

void TForm::SetCaption(const std::wstring& caption) {
    impl_->window->setWindowTitle(ToQString(caption));
}

std::wstring TForm::Caption() const { return impl_->window->windowTitle().toStdWString(); }

void TForm::SetBounds(int left, int top, int width, int height) {
    impl_->window->setGeometry(left, top, width, height);
}

int TForm::Width() const { return impl_->window->width(); }
int TForm::Height() const { return impl_->window->height(); }
void TForm::Show() { impl_->window->show(); }
void TForm::Hide() { impl_->window->hide(); }
void TForm::Close() { impl_->window->close(); }
bool TForm::Visible() const { return impl_->window->isVisible(); }
void* TForm::NativeWidget() const { return impl_->window.get(); }

}  // namespace vcl
