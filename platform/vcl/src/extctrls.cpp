/*
 * Implements the panel and image setters, each of which reports a Look or Options change to the
 * peer. The image follows its picture through the picture's OnChange.
 */
#include "vcl/extctrls.h"

#include "vcl/backend.h"

TPanel::TPanel(TComponent* AOwner) : TWinControl(AOwner) {}

void TPanel::SetBevelOuter(TBevelCut value) {
    if (value == bevelOuter_) return;
    bevelOuter_ = value;
    Changed(vcl::Change::Look);
}

void TPanel::SetBorderWidth(int value) {
    borderWidth_ = value;
    Changed(vcl::Change::Look);
}

void TPanel::SetBorderStyle(TBorderStyle value) {
    borderStyle_ = value;
    Changed(vcl::Change::Look);
}

TImage::TImage(TComponent* AOwner) : TGraphicControl(AOwner) {
    // The picture is a member, so the captured pointer is valid for as long as the callback can
    // run.
    picture_.OnChange = [this] { PictureChanged(); };
}

void TImage::SetAutoSize(bool value) {
    autoSize_ = value;
    Changed(vcl::Change::Options);
    // Turning AutoSize on fits the image to an already loaded picture at once; an empty picture
    // leaves the bounds alone.
    if (autoSize_ && !picture_.Empty()) SetBounds(Left(), Top(), picture_.Width(), picture_.Height());
}

void TImage::SetCenter(bool value) {
    center_ = value;
    Changed(vcl::Change::Options);
}

void TImage::PictureChanged() {
    if (autoSize_) SetBounds(Left(), Top(), picture_.Width(), picture_.Height());
    Changed(vcl::Change::Picture);
}
