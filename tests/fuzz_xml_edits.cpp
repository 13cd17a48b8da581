/*
 * Implements the moves, edits and checks declared in fuzz_xml_edits.h. FuzzDocument splits the
 * input at its first NUL: the bytes before it become the document text, and the bytes after it
 * become a FuzzProgram. FuzzMove and FuzzEdit each read program bytes to choose one call and its
 * arguments from the fixed tables. SavedNames keeps its own copy of the names saved during moves
 * and compares it with the document's saved-position table. FuzzXmlEdits runs only on a sound
 * text, checks the document after every edit and aborts through Fail at the first fault.
 */
#include "fuzz_xml_edits.h"

#include "XmlDocument.h"
#include "xml_invariants.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

namespace {

// Prints the operation, the fault and the whole current text before aborting, so the text that
// broke the records can be read from the log.
[[noreturn]] void Fail(const XmlDocument& doc, const char* op, const std::string& fault)
{
    std::fprintf(stderr, "after %s: %s\ntext: %s\n", op, fault.c_str(), doc.documentText.c_str());
    std::abort();
}

// Names are written as given, so they stay plain; values and texts carry markup characters.
const char* const kNames[] = {"n", "item", "x", "y", "version"};
const char* const kValues[] = {"", "1", "v", "a<b&\"c'", "&amp;", "]]>", "long value with spaces"};
const char* const kMarkup[] = {"<x/>", " <x>1<y/></x> ", "<x/><y/>", "plain", "<x>", "<!--c--><s/>",
                               "<a b='1'>t</a>", "", " \r\n", "<x></y></x>"};
const char* const kSavedNames[] = {"d", "k", "r", "p"};

// A node type with two texts for AppendNode; the low bit of a program byte chooses between them.
struct NodeChoice {
    int type;
    const char* texts[2];
};
const NodeChoice kNodes[] = {
    {XmlNodeType::Element, {"e", "item"}},
    {XmlNodeType::Text, {"x&y", "a>b"}},
    {XmlNodeType::Whitespace, {" ", "\r\n"}},
    {XmlNodeType::CDataSection, {"c<d", "]]>"}},
    {XmlNodeType::ProcessingInstruction, {"pi", "pi x='1'"}},
    {XmlNodeType::Comment, {" c ", ""}},
    {XmlNodeType::DocumentType, {"<!DOCTYPE r>", "<!DOCTYPE r>"}},
    {XmlNodeType::UnmatchedEndTag, {"x", "x"}},
};

// The only edit flags the program may set; Flags masks its random bits down to these.
constexpr int kEditFlags = XmlEditFlags::AsCData | XmlEditFlags::NoLineBreaks | XmlEditFlags::SpacedEmptyTag |
                           XmlEditFlags::KeepReferences | XmlEditFlags::NoEndTag | XmlEditFlags::EscapeQuotes |
                           XmlEditFlags::ReplaceContent | XmlEditFlags::InsertBefore | XmlEditFlags::AtChildLevel;

int Flags(FuzzProgram& program)
{
    // Two program bytes give up to 16 bits; once the program runs out both are 0, so no flags are
    // set.
    const int bits = static_cast<int>(program.Next() | program.Next() << 8);
    return bits & kEditFlags;
}

}  // namespace

void SavedNames::Save(XmlDocument& doc, const char* name)
{
    doc.SaveNamedPosition(name);
    // The expected element is the child position when it is nonzero, else the current position,
    // else the parent. Saving a name again overwrites its earlier element.
    const int element = doc.childPosition ? doc.childPosition : doc.currentPosition ? doc.currentPosition
                                                                                    : doc.parentPosition;
    names[name] = element;
}

std::string SavedNames::Fault(const XmlDocument& doc)
{
    // Names whose element has been released are dropped from the expected map, since removals drop
    // them from the document. Names that map to element 0 are kept.
    for (auto it = names.begin(); it != names.end();) {
        if (it->second && doc.elements.At(it->second).flags == ElementFlags::Released)
            it = names.erase(it);
        else
            ++it;
    }
    std::map<std::string, int> stored;
    // A null bucket array leaves stored empty, so it matches only an empty expected map.
    if (doc.savedPositions.buckets) {
        for (int b = 0; b < SavedPositionTable::BucketCount; ++b)
            for (const SavedPosition& entry : doc.savedPositions.buckets[b])
                if (entry.flags & SavedPositionFlags::EntryUsed)
                    stored[entry.name] = entry.position;
    }
    return stored == names ? std::string() : "saved positions differ from those expected";
}

FuzzProgram FuzzDocument(XmlDocument& doc, const std::uint8_t* data, std::size_t size)
{
    std::size_t textLength = 0;
    // Counts the bytes up to the first NUL, or to the end when there is none.
    while (textLength < size && data[textLength])
        ++textLength;
    const std::string text(reinterpret_cast<const char*>(data), textLength);
    FuzzProgram program(data + textLength, size - textLength);
    // Skips the NUL itself; without one the program is empty, so the case flag below reads 0.
    program.Next();  // the NUL
    // Only the IgnoreCase bit of the byte is kept.
    doc.documentFlags = program.Next() & DocumentFlags::IgnoreCase;
    doc.SetDocumentText(text.c_str());
    return program;
}

void FuzzMove(XmlDocument& doc, FuzzProgram& program, SavedNames& saved)
{
    switch (program.Next() % 9) {
    case 0: doc.FindElement(nullptr); break;
    case 1: doc.EnterElement(); break;
    case 2: doc.LeaveElement(); break;
    case 3: doc.FindChildElement(nullptr); break;
    // Case 4 passes a random byte as the argument, while case 5 passes 0.
    case 4: doc.FindNextNode(static_cast<int>(program.Next())); break;
    case 5: doc.FindNextNode(0); break;
    case 6: doc.ResetPosition(); break;
    case 7: saved.Save(doc, program.Pick(kSavedNames)); break;
    default: doc.RestoreNamedPosition(program.Pick(kSavedNames)); break;
    }
}

FuzzEditDone FuzzEdit(XmlDocument& doc, FuzzProgram& program)
{
    switch (program.Next() % 10) {
    case 0: {
        // The low bit of a byte chooses between the child and the current element.
        const int target = program.Next() & 1 ? doc.childPosition : doc.currentPosition;
        doc.SetAttributeAt(target, program.Pick(kNames), program.Pick(kValues));
        return {"SetAttributeAt", false};
    }
    case 1:
        // Subtracting 128 maps a byte to the range -128..127; after the program ends the value is
        // -128.
        doc.SetAttributeNumberAt(doc.currentPosition, program.Pick(kNames), static_cast<int>(program.Next()) - 128);
        return {"SetAttributeNumberAt", false};
    case 2: {
        const char* name = program.Pick(kNames);
        // A byte divisible by 3, including the 0 read after the end, gives a null value.
        const char* value = program.Next() % 3 ? program.Pick(kValues) : nullptr;
        const int flags = Flags(program);
        // writesError is set only when the element went in and NoEndTag was among its flags.
        return {"AddElement", doc.AddElement(name, value, flags) && (flags & XmlEditFlags::NoEndTag)};
    }
    case 3:
        doc.AddElementNumber(program.Pick(kNames), static_cast<int>(program.Next()) - 128, Flags(program));
        return {"AddElementNumber", false};
    case 4:
        // Cleared first, so a non-empty result afterwards comes from this markup alone.
        doc.resultText.clear();
        doc.AddMarkup(program.Pick(kMarkup), Flags(program));
        return {"AddMarkup", !doc.resultText.empty()};
    case 5: {
        // The index is a byte modulo the 8 entries of kNodes.
        const NodeChoice& node = kNodes[program.Next() % (sizeof kNodes / sizeof kNodes[0])];
        doc.AppendNode(node.type, node.texts[program.Next() & 1], Flags(program));
        return {"AppendNode", false};
    }
    case 6: doc.RemoveElement(); return {"RemoveElement", false};
    case 7: doc.RemoveChildElement(); return {"RemoveChildElement", false};
    case 8: doc.RemoveCurrentNode(); return {"RemoveCurrentNode", false};
    default: {
        // Reads must not disturb anything.
        doc.GetAttributeName(static_cast<int>(program.Next() % 4));
        doc.GetAttributeAt(doc.currentPosition, program.Pick(kNames));
        doc.GetOuterMarkupAt(doc.currentPosition);
        return {"reads", false};
    }
    }
}

namespace {

// Whether the text holds no error and each element's name reads the same as a name token as the
// scanner reads it from the tag: an opened empty element gets its end tag from the former, and a
// name such as «a=b» would be closed by no end tag. A text that begins with «<?>» is left out too:
// there the "?" closes the instruction only once something is inserted before it.
bool Sound(const XmlDocument& doc)
{
    // Checks record 0's IllFormed flag.
    if ((doc.elements.At(0).flags & ElementFlags::IllFormed) || doc.documentText.compare(0, 3, "<?>") == 0)
        return false;
    for (int i = 1; i < doc.nextFreeElement; ++i) {
        // Rescans the tag at each element's start offset, for elements 1 to nextFreeElement - 1.
        ScanCursor cursor(doc.documentText, doc.documentFlags);
        cursor.nextOffset = doc.elements.At(i).start;
        NodeRecord tag;
        ScanNode(cursor, tag);
        if (tag.text != doc.ElementName(i))
            return false;
    }
    return true;
}

}  // namespace

void FuzzXmlEdits(const std::uint8_t* data, std::size_t size)
{
    XmlDocument doc;
    FuzzProgram program = FuzzDocument(doc, data, size);
    // The records equal a fresh parse only while the text is sound: an unterminated node or a
    // stray end tag takes in what is inserted beside it. The run ends at the first error.
    if (!Sound(doc))
        return;
    SavedNames saved;
    while (!program.Done()) {
        // An odd byte makes a move; the checks below follow edits only.
        if (program.Next() & 1) {
            FuzzMove(doc, program, saved);
            continue;
        }
        const FuzzEditDone edit = FuzzEdit(doc, program);
        // After an error has been written, the records need no longer equal a fresh parse, so
        // further checks would report false faults.
        if (edit.writesError)
            return;
        std::string fault = StructureFault(doc);
        // The comparison with a fresh parse runs only when the structure check found nothing.
        if (fault.empty())
            fault = FreshParseDifference(doc);
        if (!fault.empty())
            Fail(doc, edit.name, fault);
        const std::string lost = saved.Fault(doc);
        if (!lost.empty())
            Fail(doc, edit.name, lost);
    }
}
