/*
 * Draws a label's caption at its top left over the label's colour, greyed while inactive, and
 * passes mouse events on. LabelPeer gives an auto-sized label the measured size of its caption
 * each time it is placed. On a caption, font or option change it places the label again and
 * repaints the parent, because a label that shrank uncovers area the parent must paint.
 */
#include "peers.h"

#include <FL/Fl.H>
#include <FL/fl_draw.H>

namespace vcl::fltk {
namespace {

class LabelWidget : public Fl_Widget {
public:
    explicit LabelWidget(TLabel& label) : Fl_Widget(0, 0, 0, 0), label_(label) {}

    void draw() override {
        fl_color(ToFlColor(label_.Color()));
        fl_rectf(x(), y(), w(), h());
        UseFont(label_.Font());
        if (!active_r()) fl_color(fl_inactive(fl_color()));
        fl_push_clip(x(), y(), w(), h());
        // The final 0 turns off "@" symbol codes, so the caption's "@" is drawn as written.
        fl_draw(Display(label_.Caption()).c_str(), x(), y(), w(), h(), FL_ALIGN_TOP_LEFT | FL_ALIGN_INSIDE, nullptr, 0);
        fl_pop_clip();
    }

    int handle(int event) override { return RouteMouse(label_, event) ? 1 : 0; }

private:
    TLabel& label_;
};

class LabelPeer : public ControlPeer {
public:
    // ControlPeer's constructor calls Place while the object is still only a ControlPeer, which
    // sets just the control's bounds; this call applies the auto-size.
    explicit LabelPeer(TLabel& label) : ControlPeer(label, new LabelWidget(label)), label_(label) { Place(); }

protected:
    // An auto-sized label takes the size of its caption.
    void Place() override {
        ControlPeer::Place();
        if (!label_.AutoSize()) return;
        UseFont(label_.Font());
        int width = 0, height = 0;
        // A width of 0 sets no wrapping limit, so lines break only at the caption's own line
        // breaks.
        fl_measure(Display(label_.Caption()).c_str(), width, height, 0);
        // An empty caption measures 0 high and still gets one font line, for example 14 pixels.
        Widget().size(width, height > 0 ? height : fl_height());
    }

    void Update(Change what) override {
        if (what == Change::Caption || what == Change::Font || what == Change::Options) {
            Place();
            if (Fl_Group* parent = Widget().parent()) parent->redraw();
        }
    }

private:
    TLabel& label_;
};

}  // namespace

std::unique_ptr<ControlPeer> MakeLabelPeer(TLabel& label) { return std::make_unique<LabelPeer>(label); }

}  // namespace vcl::fltk
