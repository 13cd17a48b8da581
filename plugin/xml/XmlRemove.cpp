// Removing elements and single nodes. The text changes once; the records are corrected, the
// removed ones given back, and the saved positions on them dropped.
#include "XmlDocument.h"

namespace {

// The end of an element's outer extent: the element and the whitespace behind it when only a
// "<" or the end of the text follows that whitespace.
int OuterEnd(const XmlDocument& doc, int position)
{
    const int end = doc.elements.At(position).End();
    int behind = end;
    if (!SkipSpaces(doc.documentText.c_str(), behind) || doc.documentText[behind] == '<')
        return behind;
    return end;
}

// The kind that node navigation gives a node before the removed one, from what the scanner
// answered for it. No element of the index lies there: a tag there is one an edit wrote.
int NavigationKind(int scanned)
{
    if (scanned == ScanResult::EndTag)
        return XmlNodeType::UnmatchedEndTag;
    if (scanned == ScanResult::Malformed || scanned == XmlNodeType::Element)
        return XmlNodeType::MalformedNode;
    return scanned;
}

}  // namespace

std::string XmlDocument::GetOuterMarkupAt(int position) const
{
    if (!position)
        return std::string();
    const int start = elements.At(position).start;
    return documentText.substr(start, OuterEnd(*this, position) - start);
}

int XmlDocument::RemoveElementAt(int position)
{
    if (!position)
        return 0;
    const int start = elements.At(position).start;
    const int length = OuterEnd(*this, position) - start;
    ReplaceText(start, length, std::string());
    ShiftPositions(position, -length, true);
    const int previous = UnlinkElement(position);
    PruneSavedPositions();
    return previous;
}

bool XmlDocument::RemoveElement()
{
    if (!currentPosition || currentNodeType != XmlNodeType::Element)
        return false;
    const int previous = RemoveElementAt(currentPosition);
    SetPosition(parentPosition, previous, 0);
    return true;
}

bool XmlDocument::RemoveChildElement()
{
    if (!childPosition)
        return false;
    const int previous = RemoveElementAt(childPosition);
    SetPosition(parentPosition, currentPosition, previous);
    return true;
}

bool XmlDocument::RemoveCurrentNode()
{
    if (!currentPosition && !currentNodeLength)
        return false;
    RemoveNodeAt(parentPosition, currentPosition, currentNodeType, currentNodeOffset, currentNodeLength);
    childPosition = 0;
    RefreshElementTexts();
    return true;
}

void XmlDocument::RemoveNodeAt(int parent, int& current, int& type, int& offset, int& length)
{
    int previous = current;
    if (type == XmlNodeType::Element) {
        const ElementRecord& element = elements.At(current);
        offset = element.start;
        length = element.length;
        previous = UnlinkElement(current);
        PruneSavedPositions();
    }

    // The node before the removed one lies between the previous element, or the parent's
    // content start, and the removed node.
    const int from = previous ? elements.At(previous).End() : parent ? elements.At(parent).ContentStart() : 0;
    ScanCursor cursor(documentText, documentFlags);
    cursor.nextOffset = from;
    NodeRecord node;
    int nodeStart = from;
    int kind = 0;
    while (cursor.nextOffset < offset) {
        nodeStart = cursor.nextOffset;
        kind = ScanNode(cursor, node);
        if (kind == ScanResult::EndOfText)
            break;
    }
    const int beforeLength = offset - nodeStart;
    if (beforeLength) {
        kind = NavigationKind(kind);
    } else {
        nodeStart = 0;
        kind = previous ? XmlNodeType::Element : 0;
    }

    ReplaceText(offset, length, std::string());
    ShiftForNode(parent, previous, -length);

    if (type == XmlNodeType::UnmatchedEndTag) {
        // The parent's content may be whole again: scan it, passing over the child elements
        // by their records, and see whether the scan reaches the content's end.
        ElementRecord& record = elements.At(parent);
        const int contentEnd = record.ContentStart() + record.ContentLength();
        ScanCursor check(documentText, documentFlags);
        check.nextOffset = record.ContentStart();
        int child = record.firstChild;
        while (check.nextOffset < contentEnd) {
            const int at = check.nextOffset;
            const int scanned = ScanNode(check, node);
            if (scanned == XmlNodeType::Element && child) {
                check.nextOffset = elements.At(child).End();
                child = elements.At(child).nextSibling;
            } else if (scanned == XmlNodeType::Element || scanned == ScanResult::EndTag ||
                       scanned == ScanResult::Malformed || scanned == ScanResult::EndOfText) {
                check.nextOffset = at;
                break;
            }
        }
        if (check.nextOffset == contentEnd)
            record.flags &= ~ElementFlags::ContentIllFormed;
    }

    type = kind;
    offset = nodeStart;
    length = beforeLength;
    current = previous;
}

int XmlDocument::UnlinkElement(int index)
{
    ElementRecord& record = elements.At(index);
    ElementRecord& parent = elements.At(record.parent);
    int previous = 0;
    if (record.flags & ElementFlags::FirstChild) {
        parent.firstChild = record.nextSibling;
        if (record.nextSibling) {
            ElementRecord& next = elements.At(record.nextSibling);
            next.previousSibling = record.previousSibling;
            next.flags |= ElementFlags::FirstChild;
        }
    } else {
        previous = record.previousSibling;
        elements.At(previous).nextSibling = record.nextSibling;
        const int following = record.nextSibling ? record.nextSibling : parent.firstChild;
        elements.At(following).previousSibling = previous;
    }
    ReleaseSubtree(index);
    return previous;
}
