// Component-library-shaped application and form classes on Qt 6.
// The header stays free of Qt so that engine and app code compile lean.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace vcl {

class TForm;

// The one application object: owns the Qt application and runs the message loop.
class TApplication {
public:
    // Creates the underlying Qt application once; later calls do nothing.
    void Initialize(int& argc, char** argv);
    void SetTitle(const std::wstring& title);
    const std::wstring& Title() const { return title_; }
    // Runs the message loop until the main form closes; returns the exit code.
    int Run();
    // Handles pending window events, then returns.
    void ProcessMessages();
    void Terminate();

private:
    std::wstring title_;
};

TApplication& Application();

// A top-level window with a caption and a client area.
class TForm {
public:
    TForm();
    virtual ~TForm();
    TForm(const TForm&) = delete;
    TForm& operator=(const TForm&) = delete;

    void SetCaption(const std::wstring& caption);
    std::wstring Caption() const;
    void SetBounds(int left, int top, int width, int height);
    int Width() const;
    int Height() const;
    void Show();
    void Hide();
    void Close();
    bool Visible() const;

    std::function<void(TForm* sender)> OnClose;

    // The platform's widget behind the form, for other platform code only.
    void* NativeWidget() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace vcl
