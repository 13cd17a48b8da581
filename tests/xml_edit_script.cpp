/*
 * Runs a byte script of two-byte steps against a document. The op byte modulo 12 chooses a move,
 * an edit or a group of reads, and the arg byte chooses values from the fixed tables. Edits whose
 * preconditions the document does not meet are skipped. After every step, Check compares the index
 * with the text and with a fresh parse. The first fault comes back with its step number and the
 * document text, or the empty string if none is found.
 */
#include "xml_edit_script.h"

#include "xml_invariants.h"

#include <cstring>
#include <iterator>

namespace {

// Texts with markup characters, CDATA terminators, entity references, line breaks and a two-byte
// UTF-8 character.
const char* const texts[] = {"", "new", "a<b&c>d", "it's \"q\"", "]]>", "x]]>y", " ", "\r\n", "&amp; &x", "&#60;",
                             "\xC3\xA9"};

// Both well-formed fragments and ill-formed ones: an unclosed "<b>", a stray "</b>", a bad name
// and an open comment.
const char* const markups[] = {"", "plain", "<b/>", "<b>1</b><c/>", " <b> <c x='>'/> </b>\r\n", "<!--c--><?p?>",
                               "<a><b><a/></b></a>", "<![CDATA[<x>]]>", "<b>", "</b>", "<b><c></b>", "<1>", "<!--"};

// Node-type masks for FindNextNode, including 0 and combined masks.
const int masks[] = {0, XmlNodeType::Element, XmlNodeType::Text, XmlNodeType::Text | XmlNodeType::Whitespace,
                     XmlNodeType::CDataSection, XmlNodeType::ProcessingInstruction, XmlNodeType::Comment,
                     XmlNodeType::DocumentType, XmlNodeType::UnmatchedEndTag, XmlNodeType::MalformedNode,
                     XmlNodeType::Comment | XmlNodeType::Element};

const char* const names[] = {"p", "q", "r", "s"};

template <typename T, std::size_t N>
T Pick(const T (&list)[N], std::uint8_t choice)
{
    // Any byte maps into range, e.g. choice 13 on the four names gives index 1, "q".
    return list[choice % N];
}

// A text that rebuilds a node of the same kind: the kinds whose delimiters are written around
// the text unchecked get texts that cannot close them early.
const char* NodeText(int type, std::uint8_t choice)
{
    static const char* const comments[] = {"", "c", " note "};
    static const char* const instructions[] = {"p", "p d", ""};
    static const char* const declarations[] = {"<!DOCTYPE d>", "<!DOCTYPE d [<!ENTITY e 'v'>]>"};
    switch (type) {
    case XmlNodeType::Comment:
        return Pick(comments, choice);
    case XmlNodeType::ProcessingInstruction:
        return Pick(instructions, choice);
    case XmlNodeType::DocumentType:
        return Pick(declarations, choice);
    default:
        return Pick(texts, choice);
    }
}

// Opening an empty element writes its end tag from the name that ElementName reads, which stops
// at bytes that the tokenizer keeps in a name; such names would not close again.
bool Openable(const XmlDocument& doc, int element)
{
    const ElementRecord& r = doc.elements.At(element);
    // Element 0 and elements with content always pass.
    if (!element || !r.IsEmptyElement())
        return true;
    // Walks the name bytes from after "<" up to whitespace, "/", ">" or the text's end.
    for (const char* p = doc.documentText.c_str() + r.start + 1; *p && !std::strchr(" \t\r\n/>", *p); ++p)
        if (std::strchr("<?!\\", *p))
            return false;
    return true;
}

std::string Check(const XmlDocument& doc, const char* what)
{
    std::string fault = StructureFault(doc);
    if (fault.empty())
        fault = FreshParseDifference(doc);
    return fault.empty() ? fault : std::string(what) + ": " + fault;
}

}  // namespace

std::string RunEditScript(XmlDocument& doc, const std::uint8_t* script, std::size_t size)
{
    // A trailing odd byte is ignored.
    for (std::size_t i = 0; i + 1 < size; i += 2) {
        const std::uint8_t op = script[i];
        const std::uint8_t arg = script[i + 1];
        // Standing on a node whose bytes were removed, element edits would leave its offset stale.
        const bool onRemovedNode = doc.currentNodeType > XmlNodeType::Element && !doc.currentNodeLength;
        // Copied so that a refused edit which still changed the text can be caught.
        const std::string before = doc.documentText;
        const char* edit = nullptr;
        bool done = true;
        // 0 to 6 move, 7 to 10 edit, 11 only reads.
        switch (op % 12) {
        case 0:
            // Odd arg means any element; otherwise arg >> 1 names it, e.g. arg 6 gives names[3],
            // "s".
            doc.FindElement(arg & 1 ? nullptr : Pick(names, arg >> 1));
            break;
        case 1:
            doc.EnterElement();
            break;
        case 2:
            doc.LeaveElement();
            break;
        case 3:
            doc.FindNextNode(Pick(masks, arg));
            break;
        case 4:
            doc.FindChildElement(arg & 1 ? nullptr : Pick(names, arg >> 1));
            break;
        case 5:
            doc.ResetPosition();
            break;
        case 6:
            if (arg & 1)
                doc.SaveNamedPosition(Pick(names, arg >> 1));
            else
                doc.RestoreNamedPosition(Pick(names, arg >> 1));
            break;
        case 7:
            if (onRemovedNode || (!doc.currentNodeLength && !Openable(doc, doc.currentPosition)))
                break;
            edit = "SetText";
            done = doc.SetText(doc.currentNodeLength ? NodeText(doc.currentNodeType, arg) : Pick(texts, arg),
                               (arg >> 4) | ((arg & 0x20) << 3));
            break;
        case 8:
            if (onRemovedNode || !Openable(doc, doc.currentPosition))
                break;
            edit = "SetInnerMarkup";
            if (!doc.SetInnerMarkup(Pick(markups, arg))) {
                // Ill-formed markup stands as it was parsed alone; take the index from the text again.
                if (doc.documentText != before)
                    doc.SetDocumentText(std::string(doc.documentText).c_str());
                done = false;
            }
            break;
        case 9:
            if (onRemovedNode || doc.currentNodeLength || !Openable(doc, doc.currentPosition))
                break;
            edit = "SetTextNumberAt";
            // The signed byte scales to -128000 through 127000, e.g. arg 200 is -56 and gives
            // -56000.
            done = doc.SetTextNumberAt(doc.currentPosition, static_cast<std::int8_t>(arg) * 1000);
            break;
        case 10: {
            // Any record index may be drawn; released records are skipped below.
            const int element = arg % doc.nextFreeElement;
            if (onRemovedNode || doc.currentNodeLength || (doc.elements.At(element).flags & ElementFlags::Released) ||
                !Openable(doc, element))
                break;
            edit = "SetTextAt";
            done = doc.SetTextAt(element, Pick(texts, arg >> 3), 0);
            break;
        }
        default: {
            // Reads only: they must stay inside the text.
            const int current = doc.currentPosition;
            doc.GetNodeName();
            doc.GetTextAt(current);
            doc.GetInnerMarkupAt(current);
            doc.GetElementPath(current);
            break;
        }
        }
        // Only SetInnerMarkup may change the text and still report failure, because the text it
        // leaves is reparsed above.
        if (edit && !done && std::strcmp(edit, "SetInnerMarkup") != 0 && doc.documentText != before)
            return std::string(edit) + " refused but changed the text";
        std::string fault = Check(doc, edit ? edit : "move");
        if (!fault.empty())
            return fault + " after step " + std::to_string(i / 2) + " in " + doc.documentText;
    }
    return std::string();
}
