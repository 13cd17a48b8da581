/*
 * Shows a control's JPEG picture. The peer decodes the picture's bytes into the widget's Picture
 * when it is made and on each picture change. The widget draws the picture at its top left, or
 * centred, clipped to its own bounds, and passes mouse events to the framework. Nothing is drawn
 * while no image is decoded.
 */
#include "jpeg.h"
#include "peers.h"

#include <FL/Fl.H>
#include <FL/fl_draw.H>

namespace vcl::fltk {
namespace {

class ImageWidget : public Fl_Widget {
public:
    explicit ImageWidget(TImage& image) : Fl_Widget(0, 0, 0, 0), image_(image) {}

    void draw() override {
        Fl_RGB_Image* picture = picture_.Image();
        if (picture == nullptr) return;
        int px = x(), py = y();
        if (image_.Center()) {
            // With a widget 100 wide and a picture 60 wide, px moves 20 right. A picture larger
            // than the widget gets a negative offset, and the clip cuts it on both sides.
            px += (w() - picture_.Width()) / 2;
            py += (h() - picture_.Height()) / 2;
        }
        fl_push_clip(x(), y(), w(), h());
        picture->draw(px, py);
        fl_pop_clip();
    }

    // Returning 1 for the events RouteMouse accepts keeps the press, drag and release with this
    // widget.
    int handle(int event) override { return RouteMouse(image_, event) ? 1 : 0; }

    void Load() { picture_.Decode(image_.Picture().Jpeg().data(), image_.Picture().Jpeg().size()); }

private:
    TImage& image_;
    Picture picture_;
};

class ImagePeer : public ControlPeer {
public:
    // Loaded here so that the first draw already has the picture.
    ImagePeer(TImage& image, ImageWidget* widget) : ControlPeer(image, widget), widget_(widget) { widget_->Load(); }

protected:
    void Update(Change what) override {
        if (what == Change::Picture) widget_->Load();
        // A picture covers only part of the image, so the parent paints the rest.
        if (what == Change::Picture || what == Change::Options) {
            if (Fl_Group* parent = widget_->parent()) parent->redraw();
        }
    }

private:
    ImageWidget* widget_;
};

}  // namespace

std::unique_ptr<ControlPeer> MakeImagePeer(TImage& image) {
    return std::make_unique<ImagePeer>(image, new ImageWidget(image));
}

}  // namespace vcl::fltk
