#include "textfit.h"

#include <FL/fl_draw.H>
#include <FL/fl_utf8.h>

#include <algorithm>

namespace vcl::fltk {
namespace {

constexpr char kEllipsis[] = "...";

// The end of the character that starts at `at`.
std::size_t NextCharacter(const std::string& text, std::size_t at) {
    return std::min(text.size(), at + static_cast<std::size_t>(fl_utf8len1(text[at])));
}

double WidthOf(const std::string& text, std::size_t from, std::size_t to) {
    return fl_width(text.data() + from, static_cast<int>(to - from));
}

void BreakParagraph(const std::string& text, std::size_t from, std::size_t to, int width,
                    std::vector<std::string>& lines) {
    std::size_t start = from;
    while (true) {
        // The whole characters from start that fit, and the last blank among them after the first.
        std::size_t fit = start, blank = start;
        while (fit < to) {
            const std::size_t next = NextCharacter(text, fit);
            if (WidthOf(text, start, next) > width) break;
            if (text[fit] == ' ') blank = fit;
            fit = next;
        }
        if (fit == to) {
            lines.push_back(text.substr(start, to - start));
            return;
        }
        // The line ends before the first character that does not fit where that is a blank, else at
        // the last blank, else inside the word; and it holds a character at least. Its trailing
        // blanks are dropped, and so are the next line's leading ones.
        std::size_t end = fit;
        if (fit == start) end = NextCharacter(text, start);
        else if (text[fit] != ' ' && blank > start) end = blank;
        std::size_t last = end;
        while (last > start && text[last - 1] == ' ') --last;
        lines.push_back(text.substr(start, last - start));
        start = end;
        while (start < to && text[start] == ' ') ++start;
        if (start == to) return;
    }
}

}  // namespace

std::vector<std::string> WrapLines(const std::string& text, int width) {
    std::vector<std::string> lines;
    if (text.empty()) return lines;
    for (std::size_t from = 0;;) {
        const std::size_t to = std::min(text.find('\n', from), text.size());
        BreakParagraph(text, from, to, width, lines);
        if (to == text.size()) return lines;
        from = to + 1;
    }
}

std::string CutToWidth(const std::string& text, int width) {
    if (fl_width(text.c_str()) <= width) return text;
    const double room = width - fl_width(kEllipsis);
    std::size_t fit = 0;
    while (fit < text.size()) {
        const std::size_t next = NextCharacter(text, fit);
        if (WidthOf(text, 0, next) > room) break;
        fit = next;
    }
    return text.substr(0, fit) + kEllipsis;
}

}  // namespace vcl::fltk
