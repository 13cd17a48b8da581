/*
 * Draws a panel in nested layers on one rectangle: an optional single border, sunken when Ctl3D is
 * set; the panel colour; the outer bevel; a gap of BorderWidth; the inner bevel; and the caption
 * centred in what is left, clipped there. Each layer narrows the rectangle the next one uses, so
 * the order of the steps sets the result.
 */
#include "peers.h"

#include <FL/Fl.H>
#include <FL/fl_draw.H>

namespace vcl::fltk {
namespace {

class PanelWidget : public ContainerWidget {
public:
    explicit PanelWidget(TPanel& panel) : ContainerWidget(panel), panel_(panel) {}

private:
    void DrawFace() override {
        int cx = x(), cy = y(), cw = w(), ch = h();
        if (panel_.BorderStyle() == bsSingle) {
            if (panel_.Ctl3D())
                DrawSunkenEdge(cx, cy, cw, ch);
            else
                DrawEdge(cx, cy, cw, ch, Edge::Flat);
        }
        // A rectangle with no width or height left after the border draws nothing more.
        if (cw <= 0 || ch <= 0) return;
        // Inside the border the panel's colour, with the bevels over it.
        fl_color(ToFlColor(panel_.Color()));
        fl_rectf(cx, cy, cw, ch);
        Bevel(panel_.BevelOuter(), cx, cy, cw, ch);
        // For a 100 by 50 area after the outer bevel and a BorderWidth of 2, the inner bevel
        // starts 2 pixels in, on 96 by 46.
        cx += panel_.BorderWidth();
        cy += panel_.BorderWidth();
        cw -= 2 * panel_.BorderWidth();
        ch -= 2 * panel_.BorderWidth();
        Bevel(panel_.BevelInner(), cx, cy, cw, ch);
        if (panel_.Caption().empty() || cw <= 0 || ch <= 0) return;
        UseFont(panel_.Font());
        // Greyed after UseFont, because UseFont sets the font's own colour.
        if (!active_r()) fl_color(fl_inactive(fl_color()));
        fl_push_clip(cx, cy, cw, ch);
        fl_draw(Display(panel_.Caption()).c_str(), cx, cy, cw, ch, FL_ALIGN_CENTER, nullptr, 0);
        fl_pop_clip();
    }

    // bvSpace takes its room in the panel's colour.
    void Bevel(TBevelCut cut, int& cx, int& cy, int& cw, int& ch) {
        // Runs BevelWidth times; bvNone skips the loop. With bvSpace and a BevelWidth of 3, 3
        // pixels go on each side, taking 6 off the width and 6 off the height.
        for (int i = 0; cut != bvNone && i < panel_.BevelWidth(); ++i) {
            if (cut == bvSpace) {
                ++cx, ++cy, cw -= 2, ch -= 2;
            } else {
                DrawEdge(cx, cy, cw, ch, cut == bvLowered ? Edge::Lowered : Edge::Raised);
            }
        }
    }

    TPanel& panel_;
};

}  // namespace

std::unique_ptr<ControlPeer> MakePanelPeer(TPanel& panel) {
    return std::make_unique<GroupPeer>(panel, new PanelWidget(panel));
}

}  // namespace vcl::fltk
