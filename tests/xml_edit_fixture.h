// Helpers of the XML edit tests: standing a document on an element by its path, naming where it
// stands, and the check of the records after an edit.
#pragma once

#include "XmlDocument.h"
#include "xml_invariants.h"

#include <gtest/gtest.h>

#include <string>

// Stands the document on the element at path ("r/a": parent r, current a), from its top. The
// empty path leaves the document at its top.
inline bool MoveTo(XmlDocument& doc, const std::string& path)
{
    doc.ResetPosition();
    std::string::size_type from = 0;
    while (from < path.size()) {
        if (from && !doc.EnterElement())
            return false;
        const std::string::size_type slash = path.find('/', from);
        const std::string step = path.substr(from, slash == std::string::npos ? std::string::npos : slash - from);
        if (!doc.FindElement(step.c_str()))
            return false;
        from = slash == std::string::npos ? path.size() : slash + 1;
    }
    return true;
}

// Parses text and stands on the element at path.
inline bool StandOn(XmlDocument& doc, const char* text, const std::string& path)
{
    doc.SetDocumentText(text);
    return MoveTo(doc, path);
}

// "parent/current/child" by element names, "-" for none.
inline std::string PositionNames(const XmlDocument& doc)
{
    auto name = [&](int index) { return index ? doc.ElementName(index) : std::string("-"); };
    return name(doc.parentPosition) + "/" + name(doc.currentPosition) + "/" + name(doc.childPosition);
}

// The strong check after an edit: the index agrees with the text and with a fresh parse of it.
inline void ExpectMatchesFreshParse(const XmlDocument& doc)
{
    EXPECT_EQ(StructureFault(doc), "");
    EXPECT_EQ(FreshParseDifference(doc), "");
}
