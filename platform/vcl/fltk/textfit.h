// Texts fitted to a width in pixels, measured in the current drawing font; UTF-8 in and out.
#pragma once

#include <string>
#include <vector>

namespace vcl::fltk {

// The text in lines no wider than `width`, as a message box breaks it: at each line feed, else
// at the last blank before what does not fit (the blanks there dropped), else inside a word
// wider than the line; a line holds at least one character. An empty text has no line.
std::vector<std::string> WrapLines(const std::string& text, int width);

// The text whole where it fits, else the characters that fit followed by "...".
std::string CutToWidth(const std::string& text, int width);

}  // namespace vcl::fltk
