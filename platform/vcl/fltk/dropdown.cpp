#include "dropdown.h"

#include "focus.h"
#include "peers.h"

#include <FL/Fl.H>
#include <FL/fl_draw.H>
#include <FL/x.H>

#include <algorithm>

namespace vcl::fltk {
namespace {

constexpr int kFrame = 1;            // the list's black frame
constexpr int kMaxRows = 8;          // the rows a list shows before it scrolls
constexpr int kScrollbarWidth = 17;  // as the desktop's vertical scroll bars
constexpr int kTextIndent = 2;
constexpr int kWheelRows = 3;        // the desktop's rows per notch of the wheel

// The desktop's colours of a selected list item.
const Fl_Color kSelected = fl_rgb_color(0, 120, 215);
const Fl_Color kSelectedText = FL_WHITE;

int HeightOf(int rows, int itemHeight) { return rows * itemHeight + 2 * kFrame; }

}  // namespace

DropDownPlace PlaceDropDown(const ScreenRect& field, const ScreenRect& screen, int count, int itemHeight) {
    int rows = std::clamp(count, 1, kMaxRows);
    const int below = screen.y + screen.h - (field.y + field.h);
    const int above = field.y - screen.y;
    bool under = true;
    if (HeightOf(rows, itemHeight) > below) {
        if (HeightOf(rows, itemHeight) <= above || above > below) under = false;
        // Where neither side takes every row, the roomier one takes what fits.
        const int room = under ? below : above;
        while (rows > 1 && HeightOf(rows, itemHeight) > room) --rows;
    }
    const int w = std::min(field.w, screen.w);
    const int h = std::min(HeightOf(rows, itemHeight), screen.h);
    const int x = std::clamp(field.x, screen.x, screen.x + screen.w - w);
    const int y = std::clamp(under ? field.y + field.h : field.y - h, screen.y, screen.y + screen.h - h);
    return {{x, y, w, h}, rows};
}

DropDownList::DropDownList(std::function<void(int)> closed) : Fl_Menu_Window(1, 1), closed_(std::move(closed)) {
    set_override();
    set_menu_window();
    clear_overlay();
    scrollbar_ = new Fl_Scrollbar(0, 0, kScrollbarWidth, 1);
    scrollbar_->type(FL_VERTICAL);
    scrollbar_->linesize(1);
    scrollbar_->callback(
        [](Fl_Widget* bar, void* data) {
            static_cast<DropDownList*>(data)->ScrollTo(static_cast<Fl_Scrollbar*>(bar)->value());
        },
        this);
    end();
}

DropDownList::~DropDownList() { Hide(); }

void DropDownList::Open(const Fl_Widget& field, std::vector<std::string> items, int marked, const Look& look) {
    items_ = std::move(items);
    look_ = look;
    const Fl_Window* window = field.window();
    const ScreenRect fieldRect{window->x_root() + field.x(), window->y_root() + field.y(), field.w(), field.h()};
    ScreenRect screen{};
    Fl::screen_work_area(screen.x, screen.y, screen.w, screen.h, fieldRect.x, fieldRect.y);
    const DropDownPlace place = PlaceDropDown(fieldRect, screen, static_cast<int>(items_.size()), look_.itemHeight);
    rows_ = place.rows;
    resize(place.rect.x, place.rect.y, place.rect.w, place.rect.h);
    if (static_cast<int>(items_.size()) > rows_) {
        scrollbar_->resize(w() - kFrame - kScrollbarWidth, kFrame, kScrollbarWidth, h() - 2 * kFrame);
        scrollbar_->show();
    } else {
        scrollbar_->hide();
    }
    marked_ = -1;
    scrolling_ = false;
    // The scroll bar's thumb is sized before the list is first drawn.
    ScrollTo(0);
    Mark(marked);
    opened_ = marked_;
    show();
    // The list has the mouse and the keys; the keyboard itself stays with the field's window.
    GrabEvents(*this);
    if (Fl_Window* owner = field.top_window()) TakeKeyboard(*owner, fl_event_time);
}

void DropDownList::Hide() {
    ReleaseEvents(*this);
    hide();
}

void DropDownList::Close(int chosen) {
    Hide();
    closed_(chosen);
}

int DropDownList::ItemAt(int x, int y) const {
    const int right = scrollbar_->visible() ? scrollbar_->x() : w() - kFrame;
    if (x < kFrame || x >= right || y < kFrame || y >= kFrame + rows_ * look_.itemHeight) return -1;
    const int index = top_ + (y - kFrame) / look_.itemHeight;
    return index < static_cast<int>(items_.size()) ? index : -1;
}

void DropDownList::Mark(int index) {
    if (index < 0 || index >= static_cast<int>(items_.size())) return;
    marked_ = index;
    if (index < top_) ScrollTo(index);
    else if (index >= top_ + rows_) ScrollTo(index - rows_ + 1);
    redraw();
}

void DropDownList::Unmark() {
    marked_ = -1;
    redraw();
}

void DropDownList::ScrollTo(int top) {
    top_ = std::clamp(top, 0, std::max(0, static_cast<int>(items_.size()) - rows_));
    scrollbar_->scrollvalue(top_, rows_, 0, static_cast<int>(items_.size()));
    redraw();
}

int DropDownList::handle(int event) {
    switch (event) {
    case FL_PUSH:
        // While open the list has every event: a press outside it closes it.
        if (!Fl::event_inside(0, 0, w(), h())) {
            Close(-1);
            return 1;
        }
        if (scrollbar_->visible() && Fl::event_inside(scrollbar_)) {
            scrolling_ = true;
            return scrollbar_->handle(event);
        }
        // Only the left button works the rows; the others change nothing.
        if (Fl::event_button() == FL_LEFT_MOUSE) Mark(ItemAt(Fl::event_x(), Fl::event_y()));
        return 1;
    case FL_DRAG:
    case FL_MOVE:
        if (scrolling_) return scrollbar_->handle(event);
        Mark(ItemAt(Fl::event_x(), Fl::event_y()));
        return 1;
    case FL_RELEASE: {
        if (scrolling_) {
            scrolling_ = false;
            return scrollbar_->handle(event);
        }
        // The release of the press that opened the list lies on the field and chooses nothing.
        const int index = ItemAt(Fl::event_x(), Fl::event_y());
        if (index >= 0 && Fl::event_button() == FL_LEFT_MOUSE) Close(index);
        return 1;
    }
    case FL_MOUSEWHEEL:
        ScrollTo(top_ + kWheelRows * Fl::event_dy());
        // The mark stays under the pointer, which now lies on another item.
        if (!scrolling_) Mark(ItemAt(Fl::event_x(), Fl::event_y()));
        return 1;
    case FL_KEYBOARD: {
        const int key = Fl::event_key();
        const bool alt = (Fl::event_state() & FL_ALT) != 0;
        // The keys that open the list close it too, choosing the item marked since, if another.
        if (key == FL_F + 4 ? !alt : alt && (key == FL_Up || key == FL_Down)) {
            Close(marked_ != opened_ ? marked_ : -1);
            return 1;
        }
        switch (key) {
        case FL_Tab:
            // Tab and Shift+Tab choose the marked item, as Enter does, and go on in tab order.
            if (!IsTab()) break;
            Close(marked_);
            TakeKey(FL_KEYBOARD);
            break;
        case FL_Up:
            Mark(marked_ < 0 ? 0 : marked_ - 1);
            break;
        case FL_Down:
            Mark(marked_ + 1);
            break;
        case FL_Page_Up:
        case FL_Page_Down: {
            // A page is the rows shown less one; it stops at the first and the last item.
            const int page = std::max(1, rows_ - 1);
            Mark(key == FL_Page_Up ? std::max(marked_ - page, 0)
                                   : std::min(std::max(marked_, 0) + page, static_cast<int>(items_.size()) - 1));
            break;
        }
        case FL_Enter:
        case FL_KP_Enter:
            Close(marked_);
            break;
        case FL_Escape:
            Close(-1);
            break;
        default:
            // The other keys are the field's, as while the list is closed: it keeps the
            // toolkit's focus while the list is open.
            if (Fl_Widget* field = Fl::focus()) field->handle(FL_KEYBOARD);
            break;
        }
        return 1;
    }
    default:
        return Fl_Menu_Window::handle(event);
    }
}

void DropDownList::draw() {
    int x = 0, y = 0, w = this->w(), h = this->h();
    DrawEdge(x, y, w, h, Edge::Flat);
    if (scrollbar_->visible()) w -= kScrollbarWidth;
    fl_color(look_.background);
    fl_rectf(x, y, w, h);
    fl_font(look_.font, look_.size);
    for (int row = 0; row < rows_ && top_ + row < static_cast<int>(items_.size()); ++row) {
        const int index = top_ + row;
        const int rowY = y + row * look_.itemHeight;
        if (index == marked_) {
            fl_color(kSelected);
            fl_rectf(x, rowY, w, look_.itemHeight);
        }
        fl_color(index == marked_ ? kSelectedText : look_.text);
        fl_push_clip(x, rowY, w, look_.itemHeight);
        fl_draw(items_[static_cast<std::size_t>(index)].c_str(), x + kTextIndent, rowY, w - kTextIndent,
                look_.itemHeight, FL_ALIGN_LEFT, nullptr, 0);
        fl_pop_clip();
    }
    if (scrollbar_->visible()) draw_child(*scrollbar_);
}

}  // namespace vcl::fltk
