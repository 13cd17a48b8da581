#include "fonts.h"

#include <FL/Fl.H>

#include <strings.h>

namespace vcl::fltk {
namespace {

// The toolkit keeps the name pointers, so they live in static storage. A leading blank names
// the regular style, a leading "B" the bold one.
struct Face {
    const char* windowsName;
    int slot;  // regular at FL_FREE_FONT + slot, bold one further
};

// The narrow bitmap faces get a Helvetica-like face, the wide humanist ones DejaVu.
constexpr const char* kSlotNames[] = {" Nimbus Sans", "BNimbus Sans", " DejaVu Sans", "BDejaVu Sans"};
constexpr Face kFaces[] = {
    {"MS Sans Serif", 0},
    {"Microsoft Sans Serif", 0},
    {"MS Reference Sans Serif", 2},
    {"Lucida Sans Unicode", 2},
};

void RegisterOnce() {
    static const bool registered = [] {
        for (int i = 0; i < 4; ++i) Fl::set_font(static_cast<Fl_Font>(FL_FREE_FONT + i), kSlotNames[i]);
        return true;
    }();
    (void)registered;
}

}  // namespace

Fl_Font FontFor(const std::string& face, bool bold) {
    RegisterOnce();
    for (const Face& f : kFaces) {
        if (strcasecmp(f.windowsName, face.c_str()) == 0) {
            return static_cast<Fl_Font>(FL_FREE_FONT + f.slot + (bold ? 1 : 0));
        }
    }
    return bold ? FL_HELVETICA_BOLD : FL_HELVETICA;
}

int PixelSize(int points) { return (points * 96 + 36) / 72; }

}  // namespace vcl::fltk
