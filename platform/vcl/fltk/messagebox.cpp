#include "messagebox.h"

#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Window.H>
#include <FL/fl_draw.H>
#include <windows.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "focus.h"
#include "fonts.h"
#include "peer.h"
#include "textfit.h"

namespace vcl::fltk {
namespace {

constexpr int kMargin = 12;
constexpr int kIconSize = 32;
constexpr int kMaxTextWidth = 420;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 23;
// Kept free at each edge of the screen, for the frame that the desktop puts round the box.
constexpr int kScreenMargin = 32;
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

// The box's OK, which Return and the keypad's Enter press as a shortcut, wherever the focus is.
class OkButton : public Fl_Button {
public:
    using Fl_Button::Fl_Button;

    int handle(int event) override {
        if (event == FL_SHORTCUT && IsEnter() &&
            (Fl::event_state() & (FL_SHIFT | FL_CTRL | FL_ALT | FL_META)) == 0) {
            simulate_key_action();
            do_callback();
            return 1;
        }
        return Fl_Button::handle(event);
    }
};

// The box's text in its lines, drawn as they are: no "@" symbols, no "&" shortcuts.
class TextLines : public Fl_Widget {
public:
    TextLines(int x, int y, int w, int h, std::vector<std::string> lines, Fl_Font font, int size)
        : Fl_Widget(x, y, w, h), lines_(std::move(lines)), font_(font), size_(size) {}

    void draw() override {
        fl_font(font_, size_);
        fl_color(FL_FOREGROUND_COLOR);
        const int baseline = fl_height() - fl_descent();
        for (std::size_t i = 0; i < lines_.size(); ++i)
            fl_draw(lines_[i].c_str(), static_cast<int>(lines_[i].size()), x(),
                    y() + static_cast<int>(i) * fl_height() + baseline);
    }

private:
    std::vector<std::string> lines_;
    Fl_Font font_;
    int size_;
};

// The text's lines: of a readable length, or as long as `widest` where the screen holds fewer
// than that makes; what finds no room in `rows` even then is cut.
std::vector<std::string> LinesOf(const std::string& text, int widest, int rows) {
    std::vector<std::string> lines = WrapLines(text, std::min(kMaxTextWidth, widest));
    if (static_cast<int>(lines.size()) > rows) lines = WrapLines(text, widest);
    lines.resize(std::min(lines.size(), static_cast<std::size_t>(rows)));
    return lines;
}

int WidthOf(const std::vector<std::string>& lines) {
    double widest = 1;
    for (const std::string& line : lines)
        widest = std::max(widest, fl_width(line.c_str(), static_cast<int>(line.size())));
    return static_cast<int>(std::ceil(widest));
}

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
    // Centred over the owner where it is now, else on the screen, and all of it on the screen.
    const bool over = owner != nullptr && owner->shown();
    int sx, sy, sw, sh;
    if (over)
        Fl::screen_work_area(sx, sy, sw, sh, owner->x_root() + owner->w() / 2, owner->y_root() + owner->h() / 2);
    else
        Fl::screen_work_area(sx, sy, sw, sh);
    const int maxWidth = std::max(kButtonWidth + 2 * kMargin, sw - 2 * kScreenMargin);
    const int maxHeight = sh - 2 * kScreenMargin;

    const Fl_Font font = FontFor("MS Sans Serif", false);
    const int size = PixelSize(8);
    fl_font(font, size);
    const int lineHeight = fl_height();
    const int iconWidth = icon == BoxIcon::Plain ? 0 : kIconSize + kMargin;
    // The text beside the icon, over the button.
    std::vector<std::string> lines = LinesOf(text, std::max(1, maxWidth - 2 * kMargin - iconWidth),
                                             std::max(1, (maxHeight - 3 * kMargin - kButtonHeight) / lineHeight));
    const int textWidth = WidthOf(lines);
    const int textHeight = static_cast<int>(lines.size()) * lineHeight;
    // The box is widened to show its caption, as far as the screen lets it; the rest is cut.
    fl_font(kCaptionFont, kCaptionSize);
    const int captionWidth = static_cast<int>(std::ceil(fl_width(caption.c_str())));

    const int bodyHeight = std::max(textHeight, icon == BoxIcon::Plain ? 0 : kIconSize);
    const int width = std::min(
        std::max({kMargin + iconWidth + textWidth + kMargin, kButtonWidth + 2 * kMargin, captionWidth + kCaptionRoom}),
        maxWidth);
    const int height = kMargin + bodyHeight + kMargin + kButtonHeight + kMargin;

    // It comes up at the user's action being handled, if any, and takes the keyboard as of then
    // wherever the pointer is.
    KeyboardWindow<Fl_Window> box(width, height);
    box.copy_label(CutToWidth(caption, width - kCaptionRoom).c_str());
    if (icon != BoxIcon::Plain) new IconView(kMargin, kMargin, icon);
    new TextLines(kMargin + iconWidth, kMargin + (bodyHeight - textHeight) / 2, textWidth, textHeight, std::move(lines),
                  font, size);
    auto* ok =
        new OkButton((width - kButtonWidth) / 2, height - kMargin - kButtonHeight, kButtonWidth, kButtonHeight, "OK");
    ok->labelfont(font);
    ok->labelsize(size);
    ok->callback([](Fl_Widget* button, void*) { button->window()->hide(); });
    box.end();

    const int left = over ? owner->x_root() + (owner->w() - width) / 2 : sx + (sw - width) / 2;
    const int top = over ? owner->y_root() + (owner->h() - height) / 2 : sy + (sh - height) / 2;
    box.position(std::clamp(left, sx, std::max(sx, sx + sw - width)), std::clamp(top, sy, std::max(sy, sy + sh - height)));
    // The control that had the focus has it again once the box is gone.
    Fl_Widget_Tracker focus(Fl::focus());
    box.set_modal();
    box.show();
    ok->take_focus();
    while (box.shown()) Fl::wait();
    if (focus.exists()) GiveFocus(*focus.widget());
}

}  // namespace vcl::fltk
