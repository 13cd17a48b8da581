#include "cp1254.h"
#include "peers.h"

#include <FL/Fl.H>
#include <FL/Fl_Input.H>

#include <climits>

namespace vcl::fltk {
namespace {

class EditWidget : public Fl_Input {
public:
    explicit EditWidget(TEdit& edit) : Fl_Input(0, 0, 0, 0), edit_(edit) {
        when(FL_WHEN_CHANGED);
        callback(OnTyped, this);
    }

    int handle(int event) override {
        return RouteMouseAround(edit_, event, [&] { return Fl_Input::handle(event); });
    }

private:
    static void OnTyped(Fl_Widget*, void* data) {
        auto* self = static_cast<EditWidget*>(data);
        Input::TextTyped(self->edit_, Utf8ToCp1254(self->value()));
    }

    TEdit& edit_;
};

class EditPeer : public ControlPeer {
public:
    EditPeer(TEdit& edit, EditWidget* widget) : ControlPeer(edit, widget), edit_(edit), input_(widget) {
        for (Change what : {Change::Text, Change::Color, Change::Font, Change::Look, Change::Options}) Update(what);
    }

protected:
    void Update(Change what) override {
        switch (what) {
        case Change::Text: {
            // Typing lands here too: keep the caret unless the text really differs.
            const std::string text = Display(edit_.Text());
            if (text != input_->value()) input_->value(text.c_str());
            break;
        }
        case Change::Color:
            input_->color(ToFlColor(edit_.Color()));
            break;
        case Change::Font:
            input_->textfont(FontOf(edit_.Font()));
            input_->textsize(SizeOf(edit_.Font()));
            input_->textcolor(ToFlColor(edit_.Font().Color));
            break;
        case Change::Look:
            input_->box(edit_.Ctl3D() ? FL_DOWN_BOX : FL_BORDER_BOX);
            break;
        case Change::Options:
            // Each Windows-1254 byte is one character of the field.
            input_->maximum_size(edit_.MaxLength() > 0 ? edit_.MaxLength() : INT_MAX);
            input_->input_type(edit_.PasswordChar() != 0 ? FL_SECRET_INPUT : FL_NORMAL_INPUT);
            break;
        case Change::Focus:
            input_->take_focus();
            break;
        default:
            break;
        }
    }

private:
    TEdit& edit_;
    EditWidget* input_;
};

}  // namespace

std::unique_ptr<ControlPeer> MakeEditPeer(TEdit& edit) {
    return std::make_unique<EditPeer>(edit, new EditWidget(edit));
}

}  // namespace vcl::fltk
