#include "peers.h"

#include <FL/Fl.H>
#include <FL/Fl_Check_Button.H>
#include <FL/fl_draw.H>

namespace vcl::fltk {
namespace {

constexpr int kBoxSize = 13;

// The framework's click of a check box is its change of state, so the toolkit's press and
// release are not reported as mouse events: they would click it a second time.
class CheckBoxWidget : public Fl_Check_Button {
public:
    explicit CheckBoxWidget(TCheckBox& box) : Fl_Check_Button(0, 0, 0, 0), box_(box) { callback(OnToggled, this); }

    // The classic box: a white square, flat or sunken, with a tick, and the caption beside it.
    void draw() override {
        fl_color(ToFlColor(box_.Color()));
        fl_rectf(x(), y(), w(), h());
        int bx = x(), by = y() + (h() - kBoxSize) / 2, bw = kBoxSize, bh = kBoxSize;
        if (box_.Ctl3D())
            DrawSunkenEdge(bx, by, bw, bh);
        else
            DrawEdge(bx, by, bw, bh, Edge::Flat);
        fl_color(active_r() ? FL_WHITE : ToFlColor(clBtnFace));
        fl_rectf(bx, by, bw, bh);
        if (value()) {
            fl_color(active_r() ? FL_BLACK : fl_inactive(FL_BLACK));
            const int tx = bx + bw / 2 - 3, ty = by + bh / 2;
            for (int i = 0; i < 3; ++i) {
                fl_line(tx, ty - 1 + i, tx + 2, ty + 1 + i);
                fl_line(tx + 2, ty + 1 + i, tx + 6, ty - 3 + i);
            }
        }
        UseFont(box_.Font());
        if (!active_r()) fl_color(fl_inactive(fl_color()));
        const int tx = x() + kBoxSize + 4;
        fl_push_clip(tx, y(), w() - (tx - x()), h());
        fl_draw(Display(box_.Caption()).c_str(), tx, y(), w() - (tx - x()), h(), FL_ALIGN_LEFT, nullptr, 0);
        fl_pop_clip();
        if (Fl::focus() == this) draw_focus(FL_NO_BOX, tx - 1, y(), w() - (tx - x()) + 1, h());
    }

private:
    static void OnToggled(Fl_Widget*, void* data) { Input::CheckBoxClicked(static_cast<CheckBoxWidget*>(data)->box_); }

    TCheckBox& box_;
};

class CheckBoxPeer : public ControlPeer {
public:
    CheckBoxPeer(TCheckBox& box, CheckBoxWidget* widget) : ControlPeer(box, widget), box_(box), button_(widget) {
        Update(Change::Checked);
    }

protected:
    void Update(Change what) override {
        switch (what) {
        case Change::Checked:
            button_->value(box_.Checked() ? 1 : 0);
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
