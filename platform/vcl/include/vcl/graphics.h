// Colours, fonts and pictures.
#pragma once

#include "vcl/sysutils.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// 0x00BBGGRR, or a system colour: clSystemColor | the system's colour index.
using TColor = std::uint32_t;
constexpr TColor clSystemColor = 0xFF000000u;
constexpr TColor clBlack = 0x000000u;
constexpr TColor clWhite = 0xFFFFFFu;
constexpr TColor clRed = 0x0000FFu;
constexpr TColor clOlive = 0x008080u;
constexpr TColor clWindow = clSystemColor | 5;
constexpr TColor clWindowText = clSystemColor | 8;
constexpr TColor clBtnFace = clSystemColor | 15;
constexpr TColor clInfoBk = clSystemColor | 24;

// A system colour becomes its classic desktop value; other colours stay as they are.
TColor ColorToRGB(TColor color);

constexpr unsigned char DEFAULT_CHARSET = 1;
constexpr unsigned char TURKISH_CHARSET = 162;

enum TFontStyle : unsigned { fsBold = 1 };

struct TFont {
    std::string Name = "MS Sans Serif";
    int Size = 8;  // points; 8 points are 11 pixels of character height
    TColor Color = clWindowText;
    unsigned Style = 0;  // TFontStyle bits
    unsigned char Charset = DEFAULT_CHARSET;

    bool operator==(const TFont& other) const;
};

// A JPEG picture: its bytes for the backend to draw, and its size.
class TPicture {
public:
    // The largest width and height taken; the size a picture declares is checked before anything
    // decodes it.
    static constexpr int MaxSide = 8192;

    // The format comes from the extension (".jpg", ".jpeg"); another extension or a bad picture
    // raises EInvalidGraphic; a file that cannot be opened or read, is no regular file, is larger
    // than 16 MiB, declares more than MaxSide pixels a side or finds no memory raises EFOpenError.
    // Either way the picture keeps what it had, unless the failure came as OnChange took the new one.
    void LoadFromFile(const std::string& FileName);
    // A bad picture, or one that declares more than MaxSide pixels a side, raises EInvalidGraphic.
    void LoadFromJpeg(const unsigned char* data, std::size_t size);

    bool Empty() const { return jpeg_.empty(); }
    int Width() const { return width_; }
    int Height() const { return height_; }
    const std::vector<unsigned char>& Jpeg() const { return jpeg_; }

    std::function<void()> OnChange;

private:
    void Take(std::vector<unsigned char> jpeg, int width, int height);

    std::vector<unsigned char> jpeg_;
    int width_ = 0;
    int height_ = 0;
};
