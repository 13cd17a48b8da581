// The form's Windows font faces, mapped onto the faces this machine has.
#pragma once

#include <FL/Enumerations.H>

#include <string>

namespace vcl::fltk {

// Face names match without regard to case; an unknown face falls back to the toolkit's sans.
Fl_Font FontFor(const std::string& face, bool bold);

// The character height in pixels of a font of that many points on a 96-dpi screen.
int PixelSize(int points);

}  // namespace vcl::fltk
