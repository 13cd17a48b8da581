// The start of a JPEG file, as far as its size: enough for the framework, which draws nothing.
#pragma once

#include <string>

inline std::string JpegOfSize(int width, int height) {
    const unsigned char bytes[] = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x04, 0x00, 0x00, 0xFF, 0xC0, 0x00, 0x0B, 0x08,
                                   static_cast<unsigned char>(height >> 8), static_cast<unsigned char>(height),
                                   static_cast<unsigned char>(width >> 8), static_cast<unsigned char>(width),
                                   0x01, 0x01, 0x11, 0x00, 0xFF, 0xD9};
    return std::string(reinterpret_cast<const char*>(bytes), sizeof bytes);
}
