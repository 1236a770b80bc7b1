// An up-down (TUpDown): two arrows that step a number, usually shown in an
// edit bound to it (Associate), which then shows the position as a plain
// integer and whose typed number the arrows step from. SetPosition fires
// nothing (the edit's OnChange runs when its text changes). A press on an
// arrow steps at once and again while the arrow is held (a timer); the
// release then fires OnMouseUp, after the steps.
#pragma once

#include <functional>
#include <string>

#include "platform/vcl/controls.h"

namespace vcl {

class TEdit;
class TTimer;

enum TUDBtnType { btNext, btPrev };
using TUDClickEvent = std::function<void(TObject* Sender, TUDBtnType Button)>;

class TUpDown : public TWinControl {
public:
    explicit TUpDown(TComponent* owner);
    ~TUpDown() override;

    // The position, kept within Min … Max. With an edit bound, its text when
    // that is a whole number (kept within Min … Max): what the user typed.
    int Position() const;
    void SetPosition(int value);
    int Min() const { return min_; }
    int Max() const { return max_; }
    void SetMin(int value);
    void SetMax(int value);
    int Increment() const { return increment_; }
    void SetIncrement(int value) { increment_ = value; }

    // The edit that shows the position; null for none. Binding writes the
    // position into it.
    TEdit* Associate() const { return associate_; }
    void SetAssociate(TEdit* edit);

    // One step of an arrow as the user's press makes it: from the position
    // (the edit's number), by Increment within Min … Max, into the edit, then
    // OnClick. The arrows call it; tests may too.
    void Step(TUDBtnType button);
    // The timer that repeats the step of a held arrow.
    TTimer* RepeatTimer() const { return repeat_; }

    void Dispatch(TMessage& message) override;

    // After each step the user made, with its arrow (it stands for the
    // control's plain OnClick, which an up-down does not fire).
    TUDClickEvent OnClick;

private:
    void ShowInEdit();
    int min_ = 0, max_ = 100, position_ = 0, increment_ = 1;
    TEdit* associate_ = nullptr;
    TTimer* repeat_ = nullptr;
    TUDBtnType held_ = btNext;
};

}  // namespace vcl
