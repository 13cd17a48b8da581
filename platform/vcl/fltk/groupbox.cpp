/*
 * Draws a group box as a container widget: the box's colour over its whole area, an etched frame
 * whose top edge sits part of a caption line down, and the caption painted over that edge on a
 * patch of the box's colour. MakeGroupBoxPeer wraps the widget in a GroupPeer.
 */
#include "peers.h"

#include <FL/Fl.H>
#include <FL/fl_draw.H>

namespace vcl::fltk {
namespace {

class GroupBoxWidget : public ContainerWidget {
public:
    explicit GroupBoxWidget(TGroupBox& box) : ContainerWidget(box), box_(box) {}

private:
    // An etched frame that starts half a text line down, the caption cut into its top.
    void DrawFace() override {
        fl_color(ToFlColor(box_.Color()));
        fl_rectf(x(), y(), w(), h());
        UseFont(box_.Font());
        // With a font whose line is 14 pixels high, top is 6: the frame starts 6 pixels down and
        // is 6 pixels shorter.
        const int top = fl_height() / 2 - 1;
        int fx = x(), fy = y() + top, fw = w(), fh = h() - top;
        DrawEdge(fx, fy, fw, fh, Edge::Lowered);
        DrawEdge(fx, fy, fw, fh, Edge::Raised);
        if (box_.Caption().empty()) return;
        const std::string caption = Display(box_.Caption());
        const int width = static_cast<int>(fl_width(caption.c_str())) + 2;
        fl_color(ToFlColor(box_.Color()));
        // The patch hides the frame under the caption; the extra 2 pixels leave one free on each
        // side of the text, which starts at x() + 9.
        fl_rectf(x() + 8, y(), width, fl_height());
        // Called again because the fill above replaced the text colour that UseFont set.
        UseFont(box_.Font());
        fl_draw(caption.c_str(), x() + 9, y(), width, fl_height(), FL_ALIGN_LEFT, nullptr, 0);
    }

    TGroupBox& box_;
};

}  // namespace

std::unique_ptr<ControlPeer> MakeGroupBoxPeer(TGroupBox& box) {
    return std::make_unique<GroupPeer>(box, new GroupBoxWidget(box));
}

}  // namespace vcl::fltk
