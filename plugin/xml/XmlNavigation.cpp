// Moving between elements by the index, and between nodes by scanning the text between them.
#include "XmlDocument.h"

#include <algorithm>

int XmlDocument::FindSibling(int parent, int element, const char* name) const
{
    // With no element, the search begins at the parent's first child, otherwise at the element's
    // next sibling; a null or empty name accepts that candidate without reading it.
    int candidate = element ? elements.At(element).nextSibling : elements.At(parent).firstChild;
    if (!name || !*name)
        return candidate;
    ScanCursor cursor(documentText, documentFlags);
    for (; candidate; candidate = elements.At(candidate).nextSibling) {
        // Each name is read from the text just past the candidate's "<".
        cursor.nextOffset = elements.At(candidate).start + 1;
        cursor.ReadName();
        if (cursor.MatchName(name))
            return candidate;
    }
    return 0;
}

bool XmlDocument::FindElement(const char* name)
{
    if (!elements.Size())
        return false;
    const int found = FindSibling(parentPosition, currentPosition, name);
    if (!found)
        return false;
    SetPosition(elements.At(found).parent, found, 0);
    return true;
}

bool XmlDocument::FindChildElement(const char* name)
{
    // This move stays even when the child search fails.
    if (!currentPosition)
        FindElement(nullptr);
    // Searches the current element's children after the current child. On a hit, the child's
    // parent becomes current and its grandparent becomes the parent.
    const int found = FindSibling(currentPosition, childPosition, name);
    if (!found)
        return false;
    const int current = elements.At(found).parent;
    SetPosition(elements.At(current).parent, current, found);
    return true;
}

bool XmlDocument::EnterElement()
{
    if (!currentPosition || currentNodeType != XmlNodeType::Element)
        return false;
    // Every level moves down one: the current element becomes the parent, the child becomes
    // current, and no child is kept.
    SetPosition(currentPosition, childPosition, 0);
    return true;
}

bool XmlDocument::LeaveElement()
{
    if (!parentPosition)
        return false;
    // The parent becomes current, the old current becomes the child, and the grandparent becomes
    // the parent.
    SetPosition(elements.At(parentPosition).parent, parentPosition, currentPosition);
    return true;
}

int XmlDocument::FindNextNode(int mask)
{
    const ElementRecord& parent = elements.At(parentPosition);
    int offset = 0;
    // A type above Element resumes behind that node's own span, and an element resumes behind its
    // end. With neither, the scan starts at the parent's content, or at 0 for record 0; an empty
    // element has no content.
    if (currentNodeType > XmlNodeType::Element) {
        offset = currentNodeOffset + currentNodeLength;
    } else if (currentPosition) {
        offset = elements.At(currentPosition).End();
    } else if (parentPosition) {
        if (parent.IsEmptyElement())
            return 0;
        offset = parent.ContentStart();
    }
    // An emptied node's offset is not corrected by later element edits and may lie behind the end.
    if (offset > static_cast<int>(documentText.size()))
        return 0;
    // Record 0 has no end tag, so its limit is the end of the text.
    const int parentEndTag = parentPosition ? parent.End() - parent.EndTagLength() : parent.End();

    int element = currentPosition;
    ScanCursor cursor(documentText, documentFlags);
    cursor.nextOffset = offset;
    NodeRecord node;
    for (;;) {
        // A node ends where the next element of the index or the parent's end tag begins, even
        // when the scanner would read on: an edit may have left an unterminated node before it.
        const int next = element ? elements.At(element).nextSibling : parent.firstChild;
        const int limit = next ? elements.At(next).start : parentEndTag;
        const int nodeOffset = cursor.nextOffset;
        // Nothing is left before the limit and no indexed element follows, so the parent's content
        // is exhausted.
        if (nodeOffset >= limit && !next)
            return 0;
        // At the limit with a next element, that element is taken without scanning its tag.
        int kind = nodeOffset < limit ? ScanNode(cursor, node) : static_cast<int>(XmlNodeType::Element);
        if (kind == ScanResult::EndOfText)
            return 0;
        if (kind == ScanResult::EndTag) {
            if (parentPosition && nodeOffset == parentEndTag)
                return 0;
            kind = XmlNodeType::UnmatchedEndTag;
        } else if (kind == ScanResult::Malformed) {
            kind = XmlNodeType::MalformedNode;
        } else if (kind == XmlNodeType::Element) {
            // The index, not the scanned tag, says which element this is.
            element = next;
            if (!element)
                return 0;
            if (!mask || (mask & XmlNodeType::Element)) {
                SetPosition(parentPosition, element, 0);
                return XmlNodeType::Element;
            }
            // Skips an element the mask leaves out. The max keeps the cursor from moving back when
            // a record's end lies before the offset.
            cursor.nextOffset = std::max(elements.At(element).End(), nodeOffset);
            continue;
        }
        // A node scanned past the limit overlaps the next element or end tag, so it is cut at the
        // limit and reported as malformed.
        if (cursor.nextOffset > limit) {
            cursor.nextOffset = limit;
            kind = XmlNodeType::MalformedNode;
        }
        if (mask && !(mask & kind))
            continue;
        // A node keeps, as currentPosition, the element it follows, or 0 when it comes first.
        currentPosition = element;
        childPosition = 0;
        currentNodeOffset = nodeOffset;
        currentNodeLength = cursor.nextOffset - nodeOffset;
        currentNodeType = kind;
        RefreshElementTexts();
        return kind;
    }
}

std::string XmlDocument::ElementName(int element) const
{
    if (!element)
        return std::string();
    ScanCursor cursor(documentText, documentFlags);
    cursor.nextOffset = elements.At(element).start + 1;
    return cursor.ReadName() ? cursor.NameText() : std::string();
}

std::string XmlDocument::GetNodeName() const
{
    // A zero node length means the position is on an element, or on nothing, and the name comes
    // from the start tag.
    if (!currentNodeLength)
        return ElementName(currentPosition);
    switch (currentNodeType) {
    case XmlNodeType::Text:
    case XmlNodeType::Whitespace:
        return "#text";
    case XmlNodeType::CDataSection:
        return "#cdata-section";
    case XmlNodeType::Comment:
        return "#comment";
    case XmlNodeType::ProcessingInstruction:
    case XmlNodeType::UnmatchedEndTag:
    case XmlNodeType::DocumentType:
        break;
    default:
        return std::string();
    }
    // The names are read inside the node: one that an edit wrote may be shorter than its "<?".
    const std::string node = documentText.substr(static_cast<std::size_t>(currentNodeOffset),
                                                 static_cast<std::size_t>(currentNodeLength));
    ScanCursor cursor(node, documentFlags);
    // Reading starts past the two-character opener such as "<?" or "</", clamped to the node's
    // length.
    cursor.nextOffset = currentNodeLength < 2 ? currentNodeLength : 2;
    if (currentNodeType != XmlNodeType::DocumentType)
        return cursor.ReadName() ? cursor.NameText() : std::string();
    // The first token is the keyword, the second the name declared.
    return cursor.ReadName() && cursor.ReadName() ? cursor.NameText() : std::string();
}

std::string XmlDocument::GetElementPath(int element) const
{
    std::string path;
    while (element) {
        const std::string name = ElementName(element);
        const int parent = elements.At(element).parent;
        // place counts the FindSibling calls until the element is reached, which gives its 1-based
        // rank among siblings of the same name.
        int place = 0;
        for (int found = 0; found != element; ++place)
            found = FindSibling(parent, found, name.c_str());
        std::string step = "/" + name;
        // Only a rank of 2 or more gets an index: the third "b" under its parent is "/b[3]", the
        // first is just "/b".
        if (place >= 2)
            step += "[" + std::to_string(place) + "]";
        path.insert(0, step);
        element = parent;
    }
    return path;
}
