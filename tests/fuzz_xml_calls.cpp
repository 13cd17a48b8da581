// Runs any sequence of the XML document's public calls on any text, going on after every error,
// whether in the text or written by an edit. No call may read or write outside the text and the
// records, throw, or fail to return, and every record must stay inside the text.
#include "XmlDocument.h"
#include "fuzz_xml_edits.h"
#include "xml_invariants.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// Markup that leaves something open, closes what is not open or is cut short.
const char* const kBrokenMarkup[] = {"<![CDATA[", "<!--", "<!-- x -->", "</x>", "<x", "<>", "<?", "<?p", "]]>",
                                     "<!DOCTYPE", "<!DOCTYPE d [", "<x a='", "<x><y></x>", "<x/", "<", "<b>t",
                                     "t</b>", "<!x>", "x>y"};
const char* const kTexts[] = {"", "v", "a<b&c>d", "]]>", "-->", "?>", " ", "&amp;"};
const char* const kNames[] = {"x", "y", "r", "a"};

const char* Markup(FuzzProgram& program)
{
    return program.Pick(kBrokenMarkup);
}

// The element a call takes as its argument: one that a position names.
int Target(const XmlDocument& doc, unsigned choice)
{
    switch (choice % 3) {
    case 0: return doc.currentPosition;
    case 1: return doc.childPosition;
    default: return doc.parentPosition;
    }
}

// The calls that FuzzMove and FuzzEdit leave out, and markup with errors.
const char* Call(XmlDocument& doc, FuzzProgram& program)
{
    switch (program.Next() % 13) {
    case 0: doc.SetText(program.Pick(kTexts), static_cast<int>(program.Next() & 0x1FF)); return "SetText";
    case 1: doc.SetTextAt(Target(doc, program.Next()), program.Pick(kTexts), 0); return "SetTextAt";
    case 2:
        doc.SetTextNumberAt(Target(doc, program.Next()), static_cast<int>(program.Next()));
        return "SetTextNumberAt";
    case 3: doc.SetInnerMarkup(Markup(program)); return "SetInnerMarkup";
    case 4: doc.AddMarkup(Markup(program), static_cast<int>(program.Next() << 8 | program.Next())); return "AddMarkup";
    case 5:
        doc.AddElement(program.Pick(kNames), program.Next() & 1 ? program.Pick(kTexts) : nullptr,
                       static_cast<int>(program.Next() << 8 | program.Next()));
        return "AddElement";
    case 6: doc.FindElement(program.Pick(kNames)); return "FindElement";
    case 7: doc.FindChildElement(program.Pick(kNames)); return "FindChildElement";
    case 8:
        doc.SetAttributeAt(Target(doc, program.Next()), program.Pick(kNames), program.Pick(kTexts));
        return "SetAttributeAt";
    case 9: {
        const int target = Target(doc, program.Next());
        doc.GetTextAt(target);
        doc.GetInnerMarkupAt(target);
        doc.GetOuterMarkupAt(target);
        doc.GetElementPath(target);
        doc.GetAttributeAt(target, program.Pick(kNames));
        return "reads at an element";
    }
    case 10:
        doc.GetNodeName();
        doc.GetTextAt(doc.currentPosition);
        doc.GetAttributeName(static_cast<int>(program.Next() % 4));
        return "reads at the node";
    case 11:
        doc.AppendNode(1 << (program.Next() % 8), program.Pick(kTexts), static_cast<int>(program.Next() & 0x1F));
        return "AppendNode";
    default: doc.ResetPosition(); return "ResetPosition";
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    XmlDocument doc;
    FuzzProgram program = FuzzDocument(doc, data, size);
    SavedNames saved;  // kept for the moves; broken records may drop names differently
    while (!program.Done()) {
        const char* call = "a move";
        switch (program.Next() % 3) {
        case 0: FuzzMove(doc, program, saved); break;
        case 1: call = FuzzEdit(doc, program).name; break;
        default: call = Call(doc, program); break;
        }
        const std::string fault = OffsetFault(doc);
        if (!fault.empty()) {
            std::fprintf(stderr, "after %s: %s\ntext: %s\n", call, fault.c_str(), doc.documentText.c_str());
            std::abort();
        }
    }
    return 0;
}
