// The strong check after an edit: the records equal those of a fresh parse of the text.
#pragma once

#include "XmlDocument.h"

#include <string>

// The first difference between the document's tree and that of a fresh parse of its text, or the
// structural fault found first; the empty text when they agree in starts, lengths, tag lengths,
// links, levels and the FirstChild and Unended flags.
std::string FreshParseFault(const XmlDocument& document);
