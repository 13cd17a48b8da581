// The left edge of a field whose text the toolkit scrolls by pixels.
#pragma once

#include <FL/Fl_Input_.H>

namespace vcl::fltk {

// Covers what the field's left edge leaves of the character it cuts, so that the field shows
// whole characters there; drawn after the field.
void CoverCutCharacter(const Fl_Input_& field);

}  // namespace vcl::fltk
