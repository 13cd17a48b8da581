// Checks an uploaded configuration image and unpacks the document it carries.
#pragma once

#include <string>

// True when the image is sound; the document is then the unpacked configuration.
// Otherwise the reason names the first defect found.
bool UnpackConfigImage(const std::string& image, std::string& document, std::string& reason);
