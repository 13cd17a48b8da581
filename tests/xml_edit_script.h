// Random moves and edits for the fuzz target, read from script bytes.
#pragma once

#include "XmlDocument.h"

#include <cstddef>
#include <cstdint>
#include <string>

// Applies the moves and edits that the bytes name, two bytes each, and after every edit compares
// the records with a fresh parse of the text. Answers the first fault, or the empty text.
std::string RunEditScript(XmlDocument& doc, const std::uint8_t* script, std::size_t size);
