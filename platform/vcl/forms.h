// The application object and forms.
#pragma once

#include <functional>
#include <string>

#include "platform/vcl/controls.h"
#include "platform/win/messages.h"

namespace vcl {

// The one application object: owns the Qt application and runs the message loop.
class TApplication {
public:
    TApplication();
    // Creates the underlying Qt application once; later calls do nothing.
    void Initialize(int& argc, char** argv);
    void SetTitle(const std::wstring& title);
    const std::wstring& Title() const { return title_; }
    // Runs the message loop until the main form closes; returns the exit code.
    int Run();
    // Handles pending window events, then returns.
    void ProcessMessages();
    void Terminate();

    // Sees each input message before any window does; setting Handled stops
    // it. So far the pen's messages come here (WT_PROXIMITY, WT_PACKET and
    // the WM_POINTER* family); keys and mouse buttons come with the shell.
    std::function<void(win::MSG& Msg, bool& Handled)> OnMessage;

private:
    std::wstring title_;
};

TApplication& Application();

class FormWindow;

// A top-level window with a caption and a client area. Its window shows a
// backing image that drawing outside a paint event goes to.
class TForm : public TWinControl {
public:
    explicit TForm(TComponent* owner = nullptr);
    ~TForm() override;

    void SetCaption(const std::wstring& caption);
    std::wstring Caption() const;
    // Shows or hides the window itself.
    void SetVisible(bool visible) override;
    void Close();

    std::function<void(TForm* sender)> OnClose;

private:
    friend class FormWindow;
    void Closed();
};

}  // namespace vcl
