// Random insertions, removals and attribute writes for the XML fuzz target.
#pragma once

#include <cstddef>
#include <cstdint>

// Parses the bytes before the first NUL as a document, then runs the bytes after it as a
// program of moves and edits; after every edit the records must equal those of a fresh parse and
// the saved positions must be those expected. A fault aborts.
void FuzzXmlEdits(const std::uint8_t* data, std::size_t size);
