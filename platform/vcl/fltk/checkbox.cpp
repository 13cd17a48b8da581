#include "peers.h"

#include <FL/Fl.H>
#include <FL/Fl_Check_Button.H>

namespace vcl::fltk {
namespace {

// The framework's click of a check box is its change of state, so the toolkit's press and
// release are not reported as mouse events: they would click it a second time.
class CheckBoxWidget : public Fl_Check_Button {
public:
    explicit CheckBoxWidget(TCheckBox& box) : Fl_Check_Button(0, 0, 0, 0), box_(box) {
        callback(OnToggled, this);
    }

    int handle(int event) override {
        if (event == FL_FOCUS) Input::FocusMoved(box_);
        return Fl_Check_Button::handle(event);
    }

private:
    // The widget itself, not the callback's data: the peer takes the widget's user data.
    static void OnToggled(Fl_Widget* widget, void*) { Input::CheckBoxClicked(static_cast<CheckBoxWidget*>(widget)->box_); }

    TCheckBox& box_;
};

class CheckBoxPeer : public ControlPeer {
public:
    CheckBoxPeer(TCheckBox& box, CheckBoxWidget* widget) : ControlPeer(box, widget), box_(box), button_(widget) {
        for (Change what : {Change::Caption, Change::Checked, Change::Color, Change::Font, Change::Look}) Update(what);
    }

protected:
    void Update(Change what) override {
        switch (what) {
        case Change::Caption:
            button_->copy_label(LabelText(box_.Caption()).c_str());
            break;
        case Change::Checked:
            button_->value(box_.Checked() ? 1 : 0);
            break;
        case Change::Color:
            button_->color(ToFlColor(box_.Color()));
            break;
        case Change::Font:
            button_->labelfont(FontOf(box_.Font()));
            button_->labelsize(SizeOf(box_.Font()));
            button_->labelcolor(ToFlColor(box_.Font().Color));
            break;
        case Change::Look:
            button_->box(FL_FLAT_BOX);
            button_->down_box(box_.Ctl3D() ? FL_DOWN_BOX : FL_BORDER_BOX);
            break;
        case Change::Focus:
            button_->take_focus();
            break;
        default:
            break;
        }
    }

private:
    TCheckBox& box_;
    CheckBoxWidget* button_;
};

}  // namespace

std::unique_ptr<ControlPeer> MakeCheckBoxPeer(TCheckBox& box) {
    return std::make_unique<CheckBoxPeer>(box, new CheckBoxWidget(box));
}

}  // namespace vcl::fltk
