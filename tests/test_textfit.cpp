// Texts fitted to a width as the real window measures them, on an X display of its own.
#include <gtest/gtest.h>

// After the test framework, whose names the display's headers would take as macros.
#include "textfit.h"

#include <FL/Fl.H>
#include <FL/fl_draw.H>

#include <string>
#include <vector>

namespace {

using vcl::fltk::CutToWidth;
using vcl::fltk::WrapLines;

// Opens the display and sets Helvetica 12 before each test, so every expected width below is what
// fl_width gives in that font.
class TextFitTest : public testing::Test {
protected:
    void SetUp() override {
        fl_open_display();
        fl_font(FL_HELVETICA, 12);
    }
    // fl_width returns a double and the cast drops the fraction, so each width is the text's pixel
    // width rounded down, used as a case's line width.
    static int Width(const char* text) { return static_cast<int>(fl_width(text)); }
};

// In the second case the width holds "aaa" and two blanks but not the third, yet the line comes
// out as "aaa" with none; in the fourth a width of 1 holds no character, and each line still takes
// one.
TEST_F(TextFitTest, LinesBreakAtBlanksElseInsideWords) {
    const struct {
        const char* what;
        std::string text;
        int width;
        std::vector<std::string> lines;
    } cases[] = {
        {"at the last blank that lets the line fit", "aaa bbb ccc", Width("aaa bbb"), {"aaa bbb", "ccc"}},
        {"the blanks at a break dropped", "aaa   bbb", Width("aaa  "), {"aaa", "bbb"}},
        {"inside a word wider than the line", "xxxxxxxxxx", Width("xxxx"), {"xxxx", "xxxx", "xx"}},
        {"a character where none fits", "ab", 1, {"a", "b"}},
        {"whole characters of two bytes", "\xC4\x9F\xC4\x9F\xC4\x9F", Width("\xC4\x9F\xC4\x9F"),
         {"\xC4\x9F\xC4\x9F", "\xC4\x9F"}},
        {"at each line feed, an empty line kept", "a\n\nb c", 1000, {"a", "", "b c"}},
        {"no line for no text", "", 1000, {}},
    };
    // SCOPED_TRACE attaches the case's description to any failure inside the loop.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(WrapLines(c.text, c.width), c.lines);
    }
}

TEST_F(TextFitTest, ACaptionIsCutWithAnEllipsisAfterTheCharactersThatFit) {
    // A caption exactly as wide as the space comes back uncut, with no ellipsis.
    EXPECT_EQ(CutToWidth("Note:", Width("Note:")), "Note:");
    const std::string caption = "\xC4\xB0nvalid caption of a box";
    // The two-byte first character is kept whole in the cut text.
    const std::string cut = CutToWidth(caption, Width("\xC4\xB0nvalid c..."));
    EXPECT_EQ(cut, "\xC4\xB0nvalid c...");
    // A width that holds the three dots alone keeps none of the caption's characters.
    EXPECT_EQ(CutToWidth(caption, Width("...")), "...");
}

}  // namespace
