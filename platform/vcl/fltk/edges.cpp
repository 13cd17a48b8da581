/*
 * Draws the one-pixel edges of controls: each ring paints the top and left sides in one colour and
 * the bottom and right in another, then shrinks the rectangle passed by reference so the caller
 * draws inside it. The sunken edge nests two rings this way.
 */
#include "peers.h"

#include <FL/fl_draw.H>

namespace vcl::fltk {
namespace {

const Fl_Color kHighlight = fl_rgb_color(255, 255, 255);
const Fl_Color kLight = fl_rgb_color(227, 227, 227);
const Fl_Color kShadow = fl_rgb_color(160, 160, 160);
const Fl_Color kDarkShadow = fl_rgb_color(105, 105, 105);

// The top-left lines stop a pixel short, so the corners go to the bottom-right colour: with x 0
// and w 10, the top runs 0 to 8, the right edge lies at 9, and x, w become 1, 8.
void Ring(int& x, int& y, int& w, int& h, Fl_Color topLeft, Fl_Color bottomRight) {
    if (w <= 0 || h <= 0) return;
    fl_color(topLeft);
    fl_xyline(x, y, x + w - 2);
    fl_yxline(x, y, y + h - 2);
    fl_color(bottomRight);
    fl_xyline(x, y + h - 1, x + w - 1);
    fl_yxline(x + w - 1, y, y + h - 1);
    ++x;
    ++y;
    w -= 2;
    h -= 2;
}

}  // namespace

void DrawEdge(int& x, int& y, int& w, int& h, Edge edge) {
    switch (edge) {
    case Edge::Raised:
        Ring(x, y, w, h, kHighlight, kShadow);
        break;
    case Edge::Lowered:
        Ring(x, y, w, h, kShadow, kHighlight);
        break;
    case Edge::Flat:
        Ring(x, y, w, h, FL_BLACK, FL_BLACK);
        break;
    }
}

void DrawSunkenEdge(int& x, int& y, int& w, int& h) {
    Ring(x, y, w, h, kShadow, kHighlight);
    Ring(x, y, w, h, kDarkShadow, kLight);
}

}  // namespace vcl::fltk
