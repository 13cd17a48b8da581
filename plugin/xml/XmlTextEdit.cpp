// Reading and replacing the text of an element or of the current node, and an element's inner
// markup. Every change goes through InsertMarkup or ReplaceText; nothing is parsed again.
#include "XmlDocument.h"

#include <cstdio>
#include <cstring>

namespace {

// The bytes between a node's delimiters; empty when the node is too short to hold any
// (a comment "<!-->" is complete in 5 bytes).
std::string Inner(const std::string& text, int offset, int length, int open, int close)
{
    const int inner = length - open - close;
    return inner > 0 ? text.substr(static_cast<std::size_t>(offset + open), static_cast<std::size_t>(inner))
                     : std::string();
}

}  // namespace

bool XmlDocument::SetText(const char* text, int flags)
{
    return SetTextAt(currentPosition, text, flags);
}

bool XmlDocument::SetTextAt(int position, const char* text, int flags)
{
    if (position == currentPosition && currentNodeLength) {
        // The node's delimiters are rebuilt around the text; the flags play no part. A malformed
        // node builds nothing and so is removed.
        std::string markup;
        if (!MakeNodeMarkup(markup, currentNodeType, text))
            return false;
        ReplaceText(currentNodeOffset, currentNodeLength, markup);
        ShiftForNode(parentPosition, position, static_cast<int>(markup.size()) - currentNodeLength);
        currentNodeLength = static_cast<int>(markup.size());
        RefreshElementTexts();
        return true;
    }
    if (!position || elements.At(position).firstChild || !EndTagFits(position))
        return false;

    NodeRecord request(XmlEditFlags::ReplaceContent | XmlEditFlags::NoLineBreaks);
    request.text = (flags & XmlEditFlags::AsCData) ? WrapCData(text) : EscapeMarkup(text, flags);
    const int oldStart = elements.At(position).start;
    const int oldEnd = elements.At(position).End();
    int after = 0;
    const int replaced = InsertMarkup(position, after, request);
    const int delta = static_cast<int>(request.text.size()) - replaced;
    ShiftPositions(position, delta, false);
    ElementRecord& element = elements.At(position);
    element.length += delta;
    element.flags &= ~ElementFlags::ContentIllFormed;
    // A current node elsewhere keeps to its bytes: behind the element it moves with them, inside
    // the replaced content it is gone.
    if (currentNodeType > XmlNodeType::Element) {
        if (currentNodeOffset >= oldEnd)
            currentNodeOffset += delta;
        else if (currentNodeOffset > oldStart)
            SetPosition(parentPosition, currentPosition, 0);
    }
    RefreshElementTexts();
    return true;
}

bool XmlDocument::SetTextNumberAt(int position, int value)
{
    char digits[16];
    std::snprintf(digits, sizeof digits, "%d", value);
    return SetTextAt(position, digits, 0);
}

std::string XmlDocument::GetTextAt(int position) const
{
    if (position == currentPosition && currentNodeLength) {
        const int offset = currentNodeOffset;
        const int length = currentNodeLength;
        switch (currentNodeType) {
        case XmlNodeType::Text:
            return UnescapeMarkup(documentText.c_str() + offset, length);
        case XmlNodeType::CDataSection:
            return Inner(documentText, offset, length, 9, 3);
        case XmlNodeType::ProcessingInstruction:
            return Inner(documentText, offset, length, 2, 2);
        case XmlNodeType::Comment:
            return Inner(documentText, offset, length, 4, 3);
        case XmlNodeType::UnmatchedEndTag:
            return Inner(documentText, offset, length, 2, 1);
        default:
            return documentText.substr(static_cast<std::size_t>(offset), static_cast<std::size_t>(length));
        }
    }

    const ElementRecord& element = elements.At(position);
    if (element.firstChild || element.IsEmptyElement())
        return std::string();
    const int start = element.ContentStart();
    const int end = start + element.ContentLength();
    const char* text = documentText.c_str();
    if (!std::memchr(text + start, '<', static_cast<std::size_t>(end - start)))
        return UnescapeMarkup(text + start, end - start);

    // Markup inside: only text and CDATA sections count, in document order.
    std::string result;
    ScanCursor cursor(documentText, documentFlags);
    cursor.nextOffset = start;
    NodeRecord node;
    while (cursor.nextOffset < end) {
        const int kind = ScanNode(cursor, node);
        if (kind == ScanResult::EndOfText)
            break;
        if (kind == XmlNodeType::Text)
            result += UnescapeMarkup(text + node.start, node.length);
        else if (kind == XmlNodeType::CDataSection)
            result += Inner(documentText, node.start, node.length, 9, 3);
    }
    return result;
}

std::string XmlDocument::GetInnerMarkupAt(int position) const
{
    if (!position)
        return std::string();
    const ElementRecord& element = elements.At(position);
    if (element.ContentLength() == 0)
        return std::string();
    return documentText.substr(static_cast<std::size_t>(element.ContentStart()),
                               static_cast<std::size_t>(element.ContentLength()));
}

bool XmlDocument::SetInnerMarkup(const char* markup)
{
    if (!currentPosition || currentNodeLength || !EndTagFits(currentPosition))
        return false;
    const int e = currentPosition;

    bool hadChildren = false;
    for (int child = elements.At(e).firstChild; child; child = ReleaseSubtree(child))
        hadChildren = true;
    if (hadChildren)
        PruneSavedPositions();

    // Parse the markup on its own under a scratch record without tags, which ends every shift walk.
    ScanCursor cursor(markup, documentFlags);
    const int scratch = AllocateElement();
    elements.At(scratch).Clear();
    elements.At(scratch).SetLevel(elements.At(e).Level() + 1);
    const int first = ParseContent(scratch, cursor);
    const int scratchFlags = elements.At(scratch).flags;
    const bool ok = !(scratchFlags & ElementFlags::IllFormed);
    ElementRecord& target = elements.At(e);
    target.flags = (target.flags & ~ElementFlags::ContentIllFormed) | (scratchFlags & ElementFlags::ContentIllFormed);

    NodeRecord request(XmlEditFlags::ReplaceContent | XmlEditFlags::NoLineBreaks);
    request.text = markup;
    int after = 0;
    const int replaced = InsertMarkup(e, after, request);

    if (first) {
        ShiftPositions(first, request.start, false);
        elements.At(first).start += request.start;
    }
    elements.At(e).firstChild = first;
    for (int child = first; child; child = elements.At(child).nextSibling)
        elements.At(child).parent = e;
    ReleaseElement(scratch);

    const int delta = static_cast<int>(request.text.size()) - replaced;
    ShiftRecordsBefore(scratch, e, delta, true);
    elements.At(e).length += delta;
    SetPosition(parentPosition, currentPosition, 0);
    return ok;
}
