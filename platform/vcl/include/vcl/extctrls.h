// Panels and pictures.
#pragma once

#include "vcl/controls.h"

// A windowed container drawn with bevels and a border; its setters report a Look change to the
// peer.
class TPanel : public TWinControl {
public:
    explicit TPanel(TComponent* AOwner);

    TBevelCut BevelOuter() const { return bevelOuter_; }
    void SetBevelOuter(TBevelCut value);
    TBevelCut BevelInner() const { return bevelInner_; }
    int BevelWidth() const { return bevelWidth_; }
    int BorderWidth() const { return borderWidth_; }
    void SetBorderWidth(int value);
    TBorderStyle BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TBorderStyle value);

private:
    // Defaults: a raised outer bevel, no inner bevel, a bevel width of 1 and no border.
    TBevelCut bevelOuter_ = bvRaised;
    TBevelCut bevelInner_ = bvNone;
    int bevelWidth_ = 1;
    int borderWidth_ = 0;
    TBorderStyle borderStyle_ = bsNone;
};

class TImage : public TGraphicControl {
public:
    explicit TImage(TComponent* AOwner);

    // With AutoSize the image takes the size of each picture loaded.
    TPicture& Picture() { return picture_; }
    const TPicture& Picture() const { return picture_; }
    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool value);
    bool Center() const { return center_; }
    void SetCenter(bool value);

private:
    // Runs as the picture's OnChange: under AutoSize it resizes to the picture, then reports a
    // Picture change.
    void PictureChanged();

    // Held by value; the constructor binds its OnChange to this image.
    TPicture picture_;
    bool autoSize_ = false;
    bool center_ = false;
};
