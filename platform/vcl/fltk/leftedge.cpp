#include "leftedge.h"

#include <FL/Fl.H>
#include <FL/fl_draw.H>
#include <FL/fl_utf8.h>

#include <algorithm>
#include <cmath>

namespace vcl::fltk {
namespace {

// The toolkit tells how far a field's text is scrolled only to the field classes: a pointer to
// that member, formed in one of them, reads it for any field, the combo box's own among them.
struct ScrollOffset : Fl_Input_ {
    static int Of(const Fl_Input_& field) { return (field.*&ScrollOffset::xscroll)(); }
};

}  // namespace

void CoverCutCharacter(const Fl_Input_& field) {
    const int scrolled = ScrollOffset::Of(field);
    if (scrolled <= 0) return;
    const int left = field.x() + Fl::box_dx(field.box());
    const double origin = left + 1 - scrolled;  // where the toolkit starts the text: a pixel in
    fl_font(field.textfont(), field.textsize());
    const char* text = field.value();
    const char* end = text + field.size();
    for (const char* c = text; c < end;) {
        const char* next = fl_utf8fwd(c + 1, text, end);
        // Measured as the toolkit places the text: by the width of all before.
        const int charLeft = static_cast<int>(origin + fl_width(text, static_cast<int>(c - text)));
        const int charRight = static_cast<int>(std::ceil(origin + fl_width(text, static_cast<int>(next - text))));
        if (charRight > left) {
            if (charLeft >= left) return;
            const int at = static_cast<int>(c - text);
            const bool selected = Fl::focus() == &field && at >= std::min(field.position(), field.mark()) &&
                                  at < std::max(field.position(), field.mark());
            const int top = field.y() + Fl::box_dy(field.box());
            const int height = field.h() - Fl::box_dh(field.box());
            fl_color(field.active_r() ? field.color() : fl_inactive(field.color()));
            fl_rectf(left, top, charRight - left, height);
            if (selected) {
                // The selection's band is the line, which the toolkit centres in the field and
                // clips to it.
                const int line = top + (height - fl_height()) / 2;
                const int bandTop = std::max(top, line), bandBottom = std::min(top + height, line + fl_height());
                fl_color(field.active_r() ? field.selection_color() : fl_inactive(field.selection_color()));
                fl_rectf(left, bandTop, charRight - left, bandBottom - bandTop);
            }
            return;
        }
        c = next;
    }
}

}  // namespace vcl::fltk
