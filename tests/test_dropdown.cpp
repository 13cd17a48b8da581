// Where a combo box's drop-down list opens, for fields anywhere on a screen.
#include "dropdown.h"

#include <gtest/gtest.h>

namespace {

using vcl::fltk::PlaceDropDown;
using vcl::fltk::ScreenRect;

// The cases show the rules: the list is as wide as the field, and its height is rows times item
// height plus 2 (2 rows of 15 give 32, 8 of 13 give 106). Rows are capped at eight and never fewer
// than one. The list opens above the field when the space below is too small, and it is shifted or
// narrowed to stay on the screen. In "the roomier side", 688 pixels below fit (688 - 2) / 100 = 6
// rows.
TEST(DropDown, OpensUnderOrAboveTheFieldAndStaysOnTheScreen) {
    const ScreenRect screen{0, 0, 1024, 768};
    struct Case {
        const char* what;
        ScreenRect field;
        int count, itemHeight;
        ScreenRect list;
        int rows;
    } cases[] = {
        {"under the field", {444, 347, 308, 23}, 2, 15, {444, 370, 308, 32}, 2},
        {"eight rows at most", {100, 100, 94, 21}, 13, 13, {100, 121, 94, 106}, 8},
        {"an empty list takes one row", {100, 100, 94, 21}, 0, 13, {100, 121, 94, 15}, 1},
        {"above where the screen ends below", {559, 724, 94, 21}, 13, 13, {559, 618, 94, 106}, 8},
        {"just fits under", {100, 641, 94, 21}, 13, 13, {100, 662, 94, 106}, 8},
        {"the roomier side takes what fits", {0, 60, 100, 20}, 100, 100, {0, 80, 100, 602}, 6},
        {"above, shortened", {0, 688, 100, 20}, 100, 100, {0, 86, 100, 602}, 6},
        {"moved in from the right edge", {1000, 100, 94, 21}, 2, 15, {930, 121, 94, 32}, 2},
        {"moved in from the left edge", {-30, 100, 94, 21}, 2, 15, {0, 121, 94, 32}, 2},
        {"no wider than the screen", {-10, 100, 2000, 21}, 2, 15, {0, 121, 1024, 32}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const vcl::fltk::DropDownPlace place = PlaceDropDown(c.field, screen, c.count, c.itemHeight);
        EXPECT_EQ(place.rect.x, c.list.x);
        EXPECT_EQ(place.rect.y, c.list.y);
        EXPECT_EQ(place.rect.w, c.list.w);
        EXPECT_EQ(place.rect.h, c.list.h);
        EXPECT_EQ(place.rows, c.rows);
    }
}

// This screen spans x 1024 to 1824 and y 100 to 700. The list is moved in to 1824 - 94 = 1730.
// Only 19 pixels remain under the field, which ends at 681, so the list opens above at 660 - 106.
TEST(DropDown, KeepsToAScreenThatDoesNotStartAtTheOrigin) {
    const ScreenRect second{1024, 100, 800, 600};
    const vcl::fltk::DropDownPlace place = PlaceDropDown({1800, 660, 94, 21}, second, 13, 13);
    EXPECT_EQ(place.rect.x, 1730);
    EXPECT_EQ(place.rect.y, 660 - 106);
    EXPECT_EQ(place.rows, 8);
}

}  // namespace
