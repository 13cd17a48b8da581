#include "messagebox.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Window.H>
#include <FL/fl_draw.H>
#include <FL/x.H>
#include <windows.h>

#include <algorithm>

#include "focus.h"
#include "fonts.h"

namespace vcl::fltk {
namespace {

constexpr int kMargin = 12;
constexpr int kIconSize = 32;
constexpr int kMaxTextWidth = 420;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 23;
// A title bar's text, and the room its icon and buttons take beside it.
constexpr Fl_Font kCaptionFont = FL_HELVETICA_BOLD;
constexpr int kCaptionSize = 14;
constexpr int kCaptionRoom = 96;

class IconView : public Fl_Widget {
public:
    IconView(int x, int y, BoxIcon icon) : Fl_Widget(x, y, kIconSize, kIconSize), icon_(icon) {}

    void draw() override {
        const int cx = x() + w() / 2;
        const char* glyph = nullptr;
        Fl_Color glyphColour = FL_WHITE;
        switch (icon_) {
        case BoxIcon::Plain:
            return;
        case BoxIcon::Warning:
            fl_color(fl_rgb_color(255, 204, 0));
            fl_polygon(cx, y() + 1, x() + w() - 1, y() + h() - 2, x() + 1, y() + h() - 2);
            fl_color(FL_BLACK);
            fl_loop(cx, y() + 1, x() + w() - 1, y() + h() - 2, x() + 1, y() + h() - 2);
            glyph = "!";
            glyphColour = FL_BLACK;
            break;
        case BoxIcon::Error:
            fl_color(fl_rgb_color(204, 0, 0));
            fl_pie(x(), y(), w(), h(), 0, 360);
            glyph = "X";
            break;
        case BoxIcon::Question:
        case BoxIcon::Information:
            fl_color(fl_rgb_color(0, 84, 166));
            fl_pie(x(), y(), w(), h(), 0, 360);
            glyph = icon_ == BoxIcon::Question ? "?" : "i";
            break;
        }
        fl_color(glyphColour);
        fl_font(FL_HELVETICA_BOLD, 20);
        fl_draw(glyph, x(), y() + 4, w(), h() - 4, FL_ALIGN_CENTER, nullptr, 0);
    }

private:
    BoxIcon icon_;
};

// A label that draws its text as it is: no "@" symbols, no "&" shortcuts.
class PlainText : public Fl_Box {
public:
    using Fl_Box::Fl_Box;
    void draw() override {
        fl_font(labelfont(), labelsize());
        fl_color(labelcolor());
        fl_draw(label(), x(), y(), w(), h(), FL_ALIGN_LEFT | FL_ALIGN_WRAP | FL_ALIGN_INSIDE, nullptr, 0);
    }
};

}  // namespace

BoxIcon IconOfStyle(unsigned style) {
    switch (style & MB_ICONMASK) {
    case MB_ICONERROR:
        return BoxIcon::Error;
    case MB_ICONQUESTION:
        return BoxIcon::Question;
    case MB_ICONWARNING:
        return BoxIcon::Warning;
    case MB_ICONINFORMATION:
        return BoxIcon::Information;
    default:
        return BoxIcon::Plain;
    }
}

void ShowBox(const std::string& caption, const std::string& text, BoxIcon icon, Fl_Window* owner) {
    // The box comes up at the user's action being handled, if any.
    const unsigned long time = fl_event_time;
    const Fl_Font font = FontFor("MS Sans Serif", false);
    const int size = PixelSize(8);
    fl_font(font, size);
    int textWidth = kMaxTextWidth, textHeight = 0;
    fl_measure(text.c_str(), textWidth, textHeight, 0);
    textWidth = std::max(textWidth, 1);
    // The box is widened to show its whole caption.
    fl_font(kCaptionFont, kCaptionSize);
    int captionWidth = 0, captionHeight = 0;
    fl_measure(caption.c_str(), captionWidth, captionHeight, 0);

    const int iconWidth = icon == BoxIcon::Plain ? 0 : kIconSize + kMargin;
    const int bodyHeight = std::max(textHeight, icon == BoxIcon::Plain ? 0 : kIconSize);
    const int width = std::max({kMargin + iconWidth + textWidth + kMargin, kButtonWidth + 2 * kMargin,
                                captionWidth + kCaptionRoom});
    const int height = kMargin + bodyHeight + kMargin + kButtonHeight + kMargin;

    Fl_Window box(width, height);
    box.copy_label(caption.c_str());
    if (icon != BoxIcon::Plain) new IconView(kMargin, kMargin, icon);
    auto* message = new PlainText(kMargin + iconWidth, kMargin + (bodyHeight - textHeight) / 2, textWidth, textHeight);
    message->copy_label(text.c_str());
    message->labelfont(font);
    message->labelsize(size);
    auto* ok =
        new Fl_Button((width - kButtonWidth) / 2, height - kMargin - kButtonHeight, kButtonWidth, kButtonHeight, "OK");
    ok->shortcut(FL_Enter);
    ok->labelfont(font);
    ok->labelsize(size);
    ok->callback([](Fl_Widget* button, void*) { button->window()->hide(); });
    box.end();

    // Centred over the owner where it is now, else on the screen, and all of it on the screen.
    const bool over = owner != nullptr && owner->shown();
    int sx, sy, sw, sh;
    if (over)
        Fl::screen_work_area(sx, sy, sw, sh, owner->x_root() + owner->w() / 2, owner->y_root() + owner->h() / 2);
    else
        Fl::screen_work_area(sx, sy, sw, sh);
    const int left = over ? owner->x_root() + (owner->w() - width) / 2 : sx + (sw - width) / 2;
    const int top = over ? owner->y_root() + (owner->h() - height) / 2 : sy + (sh - height) / 2;
    box.position(std::clamp(left, sx, std::max(sx, sx + sw - width)), std::clamp(top, sy, std::max(sy, sy + sh - height)));
    // The control that had the focus has it again once the box is gone.
    Fl_Widget_Tracker focus(Fl::focus());
    box.set_modal();
    box.show();
    ok->take_focus();
    // The keyboard is the box's wherever the pointer is, once the box is on the screen.
    box.wait_for_expose();
    TakeKeyboard(box, time);
    while (box.shown()) Fl::wait();
    if (focus.exists()) GiveFocus(*focus.widget());
}

}  // namespace vcl::fltk
