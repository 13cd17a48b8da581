// The modal box behind MessageBoxA and ShowMessage: caption, text, icon and an OK button.
#pragma once

#include <FL/Fl_Window.H>

#include <string>

namespace vcl::fltk {

enum class BoxIcon { Plain, Error, Question, Warning, Information };

// The icon that a MessageBoxA style asks for.
BoxIcon IconOfStyle(unsigned style);

// Caption and text in UTF-8; the box is modal to the owner window, or to the program's windows
// when there is none. Returns when the user has closed the box.
void ShowBox(const std::string& caption, const std::string& text, BoxIcon icon, Fl_Window* owner);

}  // namespace vcl::fltk
