// JPEG pictures decoded for drawing.
#pragma once

#include <FL/Fl_Image.H>

#include <cstddef>
#include <memory>
#include <vector>

namespace vcl::fltk {

// An RGB image that owns its pixels.
class Picture {
public:
    int Width() const { return width_; }
    int Height() const { return height_; }
    Fl_RGB_Image* Image() { return image_.get(); }

    // Decodes the bytes; a picture that cannot be decoded, or whose pixels find no memory, leaves
    // it empty. The decoder reads only within the bytes given, also when the picture is cut short.
    void Decode(const unsigned char* jpeg, std::size_t size);

private:
    std::vector<unsigned char> pixels_;
    std::unique_ptr<Fl_RGB_Image> image_;
    int width_ = 0, height_ = 0;
};

}  // namespace vcl::fltk
