// Checks an XmlDocument's element index against its text, after a parse or after edits.
#pragma once

#include "XmlDocument.h"

#include <string>

// The first fault found, or the empty text when every live record agrees with the text: each
// start points at a "<", the tag lengths fit the text, children lie inside their parent's content
// in order, sibling rings and FirstChild flags are whole, levels follow the parents, and every
// index handed out is either in the tree or on the released chain.
std::string StructureFault(const XmlDocument& document);
