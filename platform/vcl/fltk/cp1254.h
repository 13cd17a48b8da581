// The wizard's 8-bit texts are Windows-1254 bytes; the toolkit draws and types UTF-8.
#pragma once

#include <string>

namespace vcl::fltk {

std::string Cp1254ToUtf8(const std::string& text);

// A character that has no Windows-1254 byte, or a broken UTF-8 sequence, becomes "?".
std::string Utf8ToCp1254(const std::string& text);

// Whether a Windows-1254 text begins with another, each letter's capital and small forms alike,
// and the dotted and dotless I of Turkish alike with the Latin I: a title is found whichever way
// the user types it.
bool BeginsWithIgnoringCase(const std::string& text, const std::string& start);

}  // namespace vcl::fltk
