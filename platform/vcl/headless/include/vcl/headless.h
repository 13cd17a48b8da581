// A backend without a screen: controls live in memory, tests act as the user and read what
// every box said.
#pragma once

#include "vcl/backend.h"

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vcl {

class HeadlessBackend : public Backend {
public:
    std::unique_ptr<Peer> Realize(TControl& control) override;
    // Runs the next queued action; false when none is left.
    bool ProcessEvent() override;
    // Records the box and answers IDOK.
    int ShowBox(const Box& box) override;
    void ReleaseCapture() override;
    void BeginMove(TForm& form) override;
    // A 1024 x 768 desktop.
    TRect DesktopRect() const override;

    // Actions for the event loop to run, one per turn.
    void Queue(std::function<void()> action);

    // The mouse, in the form's client coordinates: the topmost visible control under the point
    // gets the press; the release goes to the control that holds the mouse, or ends a move.
    void PressAt(TForm& form, int x, int y, TMouseButton button = mbLeft);
    void ReleaseAt(TForm& form, int x, int y, TMouseButton button = mbLeft);
    // At the centre of the control; what lies on top there gets the press.
    void Press(TControl& control, TMouseButton button = mbLeft);
    // Where the last press was, or just outside the pressed control.
    void Release(TMouseButton button = mbLeft);
    void ReleaseOutside(TMouseButton button = mbLeft);
    void Click(TControl& control) {
        Press(control);
        Release();
    }

    // The user replaces the field's text by typing.
    void Type(TEdit& edit, const std::string& text) { Input::TextTyped(edit, text); }
    void Type(TComboBox& combo, const std::string& text) { Input::TextTyped(combo, text); }
    void Choose(TComboBox& combo, int index) { Input::ItemChosen(combo, index); }
    void Toggle(TCheckBox& box) { Input::CheckBoxClicked(box); }

    // The topmost visible control under a point of the form (the form itself where no control
    // lies), or nullptr outside it.
    static TControl* ControlAt(TForm& form, int x, int y);

    const std::vector<Box>& Boxes() const { return boxes_; }
    void ClearBoxes() { boxes_.clear(); }
    // Called for each box as it is shown.
    std::function<void(const Box&)> OnBox;

private:
    std::deque<std::function<void()>> actions_;
    std::vector<Box> boxes_;
    TForm* pressForm_ = nullptr;
    int pressX_ = 0, pressY_ = 0;
    TForm* moving_ = nullptr;
};

}  // namespace vcl
