// Controls: the common base, windowed controls and graphic controls.
#pragma once

#include "vcl/classes.h"
#include "vcl/graphics.h"

#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vcl {
class Peer;
class Input;
enum class Change;
}  // namespace vcl

class TWinControl;
class TForm;

enum TMouseButton { mbLeft, mbRight, mbMiddle };

using TShiftState = unsigned;
constexpr TShiftState ssShift = 1, ssAlt = 2, ssCtrl = 4, ssLeft = 8, ssRight = 16, ssMiddle = 32;

using TMouseEvent =
    std::function<void(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)>;

enum TBevelCut { bvNone, bvLowered, bvRaised, bvSpace };
enum TBorderStyle { bsNone, bsSingle, bsSizeable };

struct TRect {
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
    int Width() const { return Right - Left; }
    int Height() const { return Bottom - Top; }
};

struct TCreateParams {
    std::string Caption;
    DWORD Style = 0;
    int X = 0, Y = 0, Width = 0, Height = 0;
};

// Every property setter tells the control's backend peer what changed, once the control is
// realised (its form has been shown). Before that the values are only stored.
class TControl : public TComponent {
public:
    explicit TControl(TComponent* AOwner);
    ~TControl() override;

    TWinControl* Parent() const { return parent_; }
    // The control joins the end of the parent's list, so it lies above its earlier siblings.
    void SetParent(TWinControl* parent);
    // The form the control lies on, or nullptr.
    TForm* ParentForm();

    int Left() const { return left_; }
    int Top() const { return top_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    void SetLeft(int value) { SetBounds(value, top_, width_, height_); }
    void SetWidth(int value) { SetBounds(left_, top_, value, height_); }
    void SetHeight(int value) { SetBounds(left_, top_, width_, value); }
    void SetBounds(int left, int top, int width, int height);
    TRect ClientRect() const { return {0, 0, width_, height_}; }

    bool Visible() const { return visible_; }
    virtual void SetVisible(bool value);
    void Show() { SetVisible(true); }
    void Hide() { SetVisible(false); }
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool value);

    const std::string& Caption() const { return caption_; }
    void SetCaption(const std::string& value);
    const std::string& Hint() const { return hint_; }
    void SetHint(const std::string& value);
    bool ShowHint() const { return showHint_; }
    void SetShowHint(bool value);

    // With ParentColor or ParentFont on, the parent's value is used.
    TColor Color() const;
    void SetColor(TColor value);
    bool ParentColor() const { return parentColor_; }
    void SetParentColor(bool value);
    const TFont& Font() const;
    void SetFont(const TFont& value);
    bool ParentFont() const { return parentFont_; }

    TNotifyEvent OnClick;
    TMouseEvent OnMouseDown;
    TMouseEvent OnMouseUp;

    // The backend's side of the control; nullptr until the control is realised.
    vcl::Peer* Peer() const { return peer_.get(); }

protected:
    void Changed(vcl::Change what);
    virtual void Click();
    // Sets the state without telling the backend yet.
    void StoreVisible(bool value) { visible_ = value; }

private:
    friend class vcl::Input;
    friend class TForm;
    friend class TWinControl;

    TWinControl* parent_ = nullptr;
    int left_ = 0, top_ = 0, width_ = 0, height_ = 0;
    bool visible_ = true;
    bool enabled_ = true;
    std::string caption_;
    std::string hint_;
    bool showHint_ = false;
    TColor color_ = clBtnFace;
    bool parentColor_ = false;
    TFont font_;
    bool parentFont_ = true;
    bool clicked_ = false;  // left button went down on it and the release may still click
    std::unique_ptr<vcl::Peer> peer_;
};

class TGraphicControl : public TControl {
public:
    using TControl::TControl;
};

class TWinControl : public TControl {
public:
    explicit TWinControl(TComponent* AOwner);
    ~TWinControl() override;

    // The children in stacking order, the lowest first.
    int ControlCount() const { return static_cast<int>(controls_.size()); }
    TControl* Controls(int index) const { return controls_.at(static_cast<std::size_t>(index)); }

    int TabOrder() const { return tabOrder_; }
    void SetTabOrder(int value);
    // Whether Tab stops at the control; on for the kinds that take typing or a press.
    bool TabStop() const { return tabStop_; }
    void SetTabStop(bool value) { tabStop_ = value; }
    // The control and every parent up to its form are visible and enabled.
    bool CanFocus() const;
    // The tab stop that Tab (or Shift+Tab, going backwards) reaches from `current` among the
    // controls below this one: children in tab order, each followed by those below it, wrapping
    // at both ends. nullptr when no control below can take the focus.
    TWinControl* FindNextControl(const TWinControl* current, bool goForward) const;
    bool Ctl3D() const { return ctl3D_; }
    void SetCtl3D(bool value);

    // The window handle that the user-interface services (MessageBoxA, SendMessageA) take.
    HWND Handle() const;
    // The control for a handle, or nullptr when no live control has it.
    static TWinControl* FromHandle(HWND handle);

    // Makes it the active control of its form.
    void SetFocus();

private:
    friend class TControl;

    void DropChildPeers();

    std::vector<TControl*> controls_;
    int tabOrder_ = 0;
    bool tabStop_ = false;
    bool ctl3D_ = true;
};
