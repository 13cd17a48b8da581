// The drop-down list of a combo box: a borderless pop-up window of its own under the field, that
// takes the mouse and the keyboard until an item is chosen or the list is closed.
#pragma once

#include <FL/Enumerations.H>
#include <FL/Fl_Menu_Window.H>
#include <FL/Fl_Scrollbar.H>

#include <functional>
#include <string>
#include <vector>

namespace vcl::fltk {

struct ScreenRect {
    int x, y, w, h;
};

struct DropDownPlace {
    ScreenRect rect;
    int rows;  // the rows shown; more items scroll
};

// Where a list of `count` items of `itemHeight` pixels opens for a field on a screen: under the
// field, or above it where the screen ends below, as wide as the field, with at most eight rows
// and inside the screen.
DropDownPlace PlaceDropDown(const ScreenRect& field, const ScreenRect& screen, int count, int itemHeight);

class DropDownList : public Fl_Menu_Window {
public:
    struct Look {
        Fl_Font font;
        int size;
        Fl_Color text;
        Fl_Color background;
        int itemHeight;
    };

    // Made with no current group, so that it is a window of its own. `closed` hears, after the
    // list has closed, the index of the item the user chose, or -1 when none was.
    explicit DropDownList(std::function<void(int)> closed);
    ~DropDownList() override;

    // Opens the items (UTF-8) under the field, the item `marked` highlighted (-1: none).
    void Open(const Fl_Widget& field, std::vector<std::string> items, int marked, const Look& look);

    // Closes the list choosing nothing, as Escape does.
    void Dismiss() { Close(-1); }

    // Highlights the item and scrolls it into view; an index outside the list leaves the mark.
    void Mark(int index);
    // Highlights no item: Return and Tab then choose none.
    void Unmark();

    int handle(int event) override;
    void draw() override;

private:
    void Hide();
    void Close(int chosen);
    // The item under a point of the window, or -1.
    int ItemAt(int x, int y) const;
    void ScrollTo(int top);

    std::function<void(int)> closed_;
    Fl_Scrollbar* scrollbar_;  // a child of the window
    std::vector<std::string> items_;
    Look look_{};
    int rows_ = 0;
    int top_ = 0;
    int marked_ = -1;
    int opened_ = -1;  // the item marked when the list opened
    bool scrolling_ = false;  // the press was on the scroll bar
};

}  // namespace vcl::fltk
