// JPEG files that declare a chosen size.
#pragma once

#include <cstddef>
#include <string>

// The start of a JPEG file, as far as its size: enough for the framework, which draws nothing.
inline std::string JpegOfSize(int width, int height) {
    const unsigned char bytes[] = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x04, 0x00, 0x00, 0xFF, 0xC0, 0x00, 0x0B, 0x08,
                                   static_cast<unsigned char>(height >> 8), static_cast<unsigned char>(height),
                                   static_cast<unsigned char>(width >> 8), static_cast<unsigned char>(width),
                                   0x01, 0x01, 0x11, 0x00, 0xFF, 0xD9};
    return std::string(reinterpret_cast<const char*>(bytes), sizeof bytes);
}

// A whole picture whose first frame header declares another size; its scan data stays, so that a
// decoder which believes the header decodes a picture of that size. Unchanged without a frame header.
inline std::string WithDeclaredSize(std::string jpeg, int width, int height) {
    for (std::size_t at = 2; at + 9 <= jpeg.size() && static_cast<unsigned char>(jpeg[at]) == 0xFF;) {
        const unsigned char marker = static_cast<unsigned char>(jpeg[at + 1]);
        if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
            jpeg[at + 5] = static_cast<char>(height >> 8);
            jpeg[at + 6] = static_cast<char>(height);
            jpeg[at + 7] = static_cast<char>(width >> 8);
            jpeg[at + 8] = static_cast<char>(width);
            break;
        }
        at += 2 + ((static_cast<std::size_t>(static_cast<unsigned char>(jpeg[at + 2])) << 8) |
                   static_cast<unsigned char>(jpeg[at + 3]));
    }
    return jpeg;
}
