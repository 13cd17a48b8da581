// Random moves, insertions, removals and attribute writes for the XML fuzz targets.
#pragma once

#include "XmlDocument.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

// The program's bytes, read one at a time; 0 once they run out.
class FuzzProgram {
public:
    FuzzProgram(const std::uint8_t* data, std::size_t size) : data(data), size(size) {}
    bool Done() const { return at >= size; }
    unsigned Next() { return at < size ? data[at++] : 0; }
    template <std::size_t N>
    const char* Pick(const char* const (&choices)[N])
    {
        return choices[Next() % N];
    }

private:
    const std::uint8_t* data;
    std::size_t size;
    std::size_t at = 0;
};

// The names saved so far and the elements they name: removals drop the names of removed
// elements and keep all others.
class SavedNames {
public:
    void Save(XmlDocument& doc, const char* name);
    std::string Fault(const XmlDocument& doc);

private:
    std::map<std::string, int> names;
};

struct FuzzEditDone {
    const char* name;
    bool writesError;  // an element without end tag, or markup with an error, went in
};

// Sets the bytes before the first NUL as the document's text, with the case flag that the byte
// behind the NUL chooses, and answers the bytes after that as the program.
FuzzProgram FuzzDocument(XmlDocument& doc, const std::uint8_t* data, std::size_t size);
// Moves the position so that the edits meet elements, nodes and the document top alike.
void FuzzMove(XmlDocument& doc, FuzzProgram& program, SavedNames& saved);
// One insertion, removal, attribute write or round of reads at the position.
FuzzEditDone FuzzEdit(XmlDocument& doc, FuzzProgram& program);

// Parses the bytes before the first NUL as a document, then runs the bytes after it as a
// program of moves and edits; after every edit the records must equal those of a fresh parse and
// the saved positions must be those expected. A fault aborts.
void FuzzXmlEdits(const std::uint8_t* data, std::size_t size);
