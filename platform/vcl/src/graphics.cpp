#include "vcl/graphics.h"

#include "win32/crt.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <optional>

namespace {

// A 495 x 250 JPEG is far below it; a device or an endless file in a picture's place must not fill
// the memory.
constexpr std::size_t kMaxPictureFileSize = 16 * 1024 * 1024;

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

struct JpegSize {
    int width, height;

    // A picture within it needs at most 192 MiB of pixels once decoded, and none on a CD comes near it.
    bool Fits() const { return width <= TPicture::MaxSide && height <= TPicture::MaxSide; }
};

// Where the next marker's code is from `at` on, found as the decoder finds it: it passes over bytes
// that are no marker, a stuffed FF 00 among them, and over fill bytes. `size` when none is left.
std::size_t NextMarker(const unsigned char* data, std::size_t size, std::size_t at) {
    for (;;) {
        while (at < size && data[at] != 0xFF) ++at;
        while (at < size && data[at] == 0xFF) ++at;
        if (at >= size || data[at] != 0x00) return at;
        ++at;
    }
}

// The size from the first frame header, the one the decoder takes; nothing for data that is no JPEG.
std::optional<JpegSize> ReadJpegSize(const unsigned char* data, std::size_t size) {
    if (size < 4 || data[0] != 0xFF || data[1] != 0xD8) return std::nullopt;
    for (std::size_t at = NextMarker(data, size, 2); at < size; at = NextMarker(data, size, at)) {
        const unsigned char marker = data[at++];
        if (marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7) || marker == 0x01) continue;
        if (marker == 0xD9 || marker == 0xDA) return std::nullopt;  // no frame before the data
        if (at + 2 > size) return std::nullopt;
        const std::size_t length = (std::size_t{data[at]} << 8) | data[at + 1];
        if (length < 2 || at + length > size) return std::nullopt;
        const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            if (length < 7) return std::nullopt;
            const int height = (data[at + 3] << 8) | data[at + 4];
            const int width = (data[at + 5] << 8) | data[at + 6];
            if (width == 0 || height == 0) return std::nullopt;
            return JpegSize{width, height};
        }
        at += length;
    }
    return std::nullopt;
}

JpegSize CheckedJpegSize(const unsigned char* data, std::size_t size) {
    std::optional<JpegSize> jpegSize = ReadJpegSize(data, size);
    if (!jpegSize) throw EInvalidGraphic("JPEG error: not a JPEG picture");
    return *jpegSize;
}

// The whole file; EFOpenError when it cannot be read.
std::vector<unsigned char> ReadPictureFile(const std::string& FileName) {
    // Only a regular file opens: a FIFO would block the start for ever.
    std::unique_ptr<std::FILE, FileCloser> file(win32::fopen(FileName.c_str(), "rb"));
    if (!file) throw EFOpenError("Cannot open file \"" + FileName + "\". " + std::strerror(errno));
    std::vector<unsigned char> bytes;
    unsigned char buffer[16384];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, file.get())) > 0;) {
        if (bytes.size() + n > kMaxPictureFileSize)
            throw EFOpenError("Cannot read file \"" + FileName + "\". " + std::strerror(EFBIG));
        bytes.insert(bytes.end(), buffer, buffer + n);
    }
    if (std::ferror(file.get())) throw EFOpenError("Cannot read file \"" + FileName + "\"");
    return bytes;
}

std::string LowerExtension(const std::string& fileName) {
    std::size_t dot = fileName.rfind('.');
    std::size_t slash = fileName.find_last_of("\\/");
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
    std::string extension = fileName.substr(dot);
    for (char& c : extension)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return extension;
}

}  // namespace

TColor ColorToRGB(TColor color) {
    if ((color & clSystemColor) != clSystemColor) return color;
    switch (color) {
    case clWindow: return 0xFFFFFF;
    case clWindowText: return 0x000000;
    case clBtnFace: return 0xF0F0F0;
    case clInfoBk: return 0xE1FFFF;
    default: return 0x000000;
    }
}

bool TFont::operator==(const TFont& other) const {
    return Name == other.Name && Size == other.Size && Color == other.Color && Style == other.Style &&
           Charset == other.Charset;
}

void TPicture::LoadFromFile(const std::string& FileName) {
    std::string extension = LowerExtension(FileName);
    if (extension != ".jpg" && extension != ".jpeg")
        throw EInvalidGraphic("Unknown picture file extension (" + extension + ")");
    // A picture that finds no memory is one that cannot be read, not a failure of the program.
    try {
        std::vector<unsigned char> bytes = ReadPictureFile(FileName);
        JpegSize jpegSize = CheckedJpegSize(bytes.data(), bytes.size());
        if (!jpegSize.Fits())
            throw EFOpenError("Cannot read file \"" + FileName + "\". Picture larger than " + std::to_string(MaxSide) +
                              " pixels a side");
        Take(std::move(bytes), jpegSize.width, jpegSize.height);
    } catch (const std::bad_alloc&) {
        throw EFOpenError("Cannot read file \"" + FileName + "\". " + std::strerror(ENOMEM));
    }
}

void TPicture::LoadFromJpeg(const unsigned char* data, std::size_t size) {
    JpegSize jpegSize = CheckedJpegSize(data, size);
    if (!jpegSize.Fits())
        throw EInvalidGraphic("JPEG error: picture larger than " + std::to_string(MaxSide) + " pixels a side");
    Take(std::vector<unsigned char>(data, data + size), jpegSize.width, jpegSize.height);
}

void TPicture::Take(std::vector<unsigned char> jpeg, int width, int height) {
    jpeg_ = std::move(jpeg);
    width_ = width;
    height_ = height;
    if (OnChange) OnChange();
}
