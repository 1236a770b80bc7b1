// The common controls: TProgressBar and TStatusBar.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/vcl/controls.h"

namespace vcl {

class TProgressBar : public TWinControl {
public:
    explicit TProgressBar(TComponent* owner);

    int Min() const { return min_; }
    int Max() const { return max_; }
    void SetMin(int value);
    void SetMax(int value);
    // Kept within Min … Max, as the bar keeps it.
    int Position() const { return position_; }
    void SetPosition(int value);
    int Step() const { return step_; }
    void SetStep(int value) { step_ = value; }
    // Moves by Step, starting over at Min past Max.
    void StepIt();
    // A smooth bar fills continuously instead of in blocks.
    bool Smooth() const { return smooth_; }
    void SetSmooth(bool value) { smooth_ = value; }

private:
    void Apply();
    int min_ = 0;
    int max_ = 100;
    int position_ = 0;
    int step_ = 10;
    bool smooth_ = false;
};

class TStatusBar;

// One panel of a status bar: its text and width (the last panel takes what
// is left).
class TStatusPanel {
public:
    const std::wstring& Text() const { return text_; }
    void SetText(const std::wstring& text);
    int Width() const { return width_; }
    void SetWidth(int width);

private:
    friend class TStatusBar;
    TStatusBar* bar_ = nullptr;
    std::wstring text_;
    int width_ = 50;
};

// A strip along the bottom of its form, 19 pixels high: one simple text
// across it (SimplePanel) or a row of panels.
class TStatusBar : public TWinControl {
public:
    explicit TStatusBar(TComponent* owner);
    ~TStatusBar() override;

    bool SimplePanel() const { return simplePanel_; }
    void SetSimplePanel(bool value);
    const std::wstring& SimpleText() const { return simpleText_; }
    void SetSimpleText(const std::wstring& text);

    int PanelCount() const { return static_cast<int>(panels_.size()); }
    TStatusPanel* Panels(int i) const;
    TStatusPanel* AddPanel();

    // What the bar shows, for painting: the simple text or each panel's
    // text with its width (-1 for the rest).
    struct Part {
        std::wstring text;
        int width = -1;
    };
    std::vector<Part> Parts() const;

private:
    friend class TStatusPanel;
    void Changed();
    bool simplePanel_ = false;
    std::wstring simpleText_;
    std::vector<std::unique_ptr<TStatusPanel>> panels_;
};

}  // namespace vcl
