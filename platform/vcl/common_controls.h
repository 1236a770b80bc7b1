// The common controls: TProgressBar, TStatusBar, and TPageControl with its
// TTabSheet pages.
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

class TPageControl;

// One page of a page control: an area holding controls, shown while its tab
// is chosen. It has a surface, so that what is drawn at a place on it (a
// paint box's) shows; its paint cycle asks its form to paint (OnPaint), then
// paints its own graphic controls. Its bounds are the page control's to set.
class TTabSheet : public TWinControl {
public:
    explicit TTabSheet(TComponent* owner);
    ~TTabSheet() override;

    TPageControl* PageControl() const { return pageControl_; }
    // Adds the sheet as the page control's last page (null takes it out).
    void SetPageControl(TPageControl* pageControl);
    std::wstring Caption() const { return caption_; }
    void SetCaption(const std::wstring& caption);
    // Its position among the page control's pages; -1 outside one.
    int PageIndex() const;

    // A page control as parent makes the sheet its page.
    void SetParent(TWinControl* parent) override;
    void SetBounds(int left, int top, int width, int height) override;
    void Dispatch(TMessage& message) override;

    // When the sheet becomes the page shown.
    TNotifyEvent OnShow;

private:
    friend class TPageControl;
    TPageControl* pageControl_ = nullptr;
    std::wstring caption_;
};

// Tabs over a stack of pages. SetActivePage fires no OnChange (the new
// page's OnShow runs); a user's choice of a tab fires OnChange.
class TPageControl : public TWinControl {
public:
    explicit TPageControl(TComponent* owner);
    ~TPageControl() override;

    int PageCount() const;
    TTabSheet* Pages(int i) const;
    TTabSheet* ActivePage() const;
    void SetActivePage(TTabSheet* page);
    int ActivePageIndex() const;
    void SetActivePageIndex(int index);

    // What a user's click on a tab does: shows the page, then OnChange. The
    // tabs call it; tests may too.
    void ChoosePage(int index);

    TNotifyEvent OnChange;

private:
    friend class TTabSheet;
    void Shown(int index);
    std::vector<TTabSheet*> pages_;
    bool choosing_ = false;
};

}  // namespace vcl
