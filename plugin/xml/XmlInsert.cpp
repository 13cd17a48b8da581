// Adding elements, markup and single nodes beside the position or under the current element.
// The text changes once through InsertMarkup; the records are corrected, never rebuilt.
#include "XmlDocument.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// Where an insertion goes: the parent, the reference element and, beside a non-element
// node, that node in the request.
struct InsertionPlace {
    bool underCurrent = false;
    int parent = 0;
    int after = 0;
};

// False when the new markup is to go under the current element and there is none.
bool TakePlace(const XmlDocument& doc, int flags, InsertionPlace& place, NodeRecord& request)
{
    place.underCurrent = flags & XmlEditFlags::AtChildLevel;
    if (place.underCurrent) {
        if (!doc.currentPosition)
            return false;
        place.parent = doc.currentPosition;
        place.after = doc.childPosition;
        return true;
    }
    place.parent = doc.parentPosition;
    place.after = doc.currentPosition;
    request.start = doc.currentNodeOffset;
    request.length = doc.currentNodeLength;
    return true;
}

// Levels stop at the top of their 16 bits, as the parser keeps them.
int ChildLevel(const ElementRecord& parent)
{
    return std::min(parent.Level() + 1, static_cast<int>(ElementFlags::LevelMask));
}

// The request of an insertion: the caller's flags, but never a replacement of content.
NodeRecord InsertionRequest(int flags)
{
    return NodeRecord(flags & ~XmlEditFlags::ReplaceContent);
}

}  // namespace

bool XmlDocument::AddElement(const char* name, const char* value, int flags)
{
    NodeRecord request = InsertionRequest(flags);
    InsertionPlace place;
    if (!TakePlace(*this, flags, place, request))
        return false;
    const bool hasValue = value && *value;
    if ((flags & XmlEditFlags::NoEndTag) && hasValue)
        return false;
    // Tags too long for the record's fields are refused, as the parser refuses them.
    const int n = static_cast<int>(std::strlen(name));
    if (n + 4 > ElementRecord::MaxStartTagLength || (hasValue && n + 3 > ElementRecord::MaxEndTagLength) ||
        !EndTagFits(place.parent))
        return false;

    const int index = AllocateElement();
    ElementRecord record{};
    if (hasValue) {
        const std::string content =
            (flags & XmlEditFlags::AsCData) ? WrapCData(value) : EscapeMarkup(value, flags);
        request.text = std::string("<") + name + ">" + content + "</" + name + ">";
        record.SetStartTagLength(n + 2);
        record.SetEndTagLength(n + 3);
    } else if (flags & XmlEditFlags::NoEndTag) {
        request.text = std::string("<") + name + ">";
        record.SetStartTagLength(n + 2);
        record.flags = ElementFlags::Unended;
    } else if (flags & XmlEditFlags::SpacedEmptyTag) {
        request.text = std::string("<") + name + " />";
        record.SetStartTagLength(n + 4);
    } else {
        request.text = std::string("<") + name + "/>";
        record.SetStartTagLength(n + 3);
    }
    record.length = static_cast<int>(request.text.size());

    const int replaced = InsertMarkup(place.parent, place.after, request);
    record.start = request.start;
    elements.At(index) = record;
    LinkElement(place.parent, place.after, index);
    ShiftPositions(index, static_cast<int>(request.text.size()) - replaced, false);

    if (place.underCurrent)
        SetPosition(parentPosition, currentPosition, index);
    else
        SetPosition(place.parent, index, 0);
    return true;
}

bool XmlDocument::AddElementNumber(const char* name, int value, int flags)
{
    char digits[16];
    std::snprintf(digits, sizeof digits, "%d", value);
    return AddElement(name, digits, flags);
}

bool XmlDocument::AddMarkup(const char* markup, int flags)
{
    NodeRecord request = InsertionRequest(flags);
    InsertionPlace place;
    if (!TakePlace(*this, flags, place, request) || !EndTagFits(place.parent))
        return false;

    // The markup is parsed by itself under a scratch record, offsets counted in the markup. The
    // scratch record takes the level of the new elements: under the document root that is 0.
    const int scratch = AllocateElement();
    elements.At(scratch).Clear();
    elements.At(scratch).SetLevel(place.parent ? ChildLevel(elements.At(place.parent)) : 0);
    ScanCursor cursor(markup, documentFlags);
    const int first = ParseContent(scratch, cursor);

    bool ok = first && !(elements.At(scratch).flags & ElementFlags::IllFormed);
    if (elements.At(scratch).flags & ElementFlags::ContentIllFormed)
        elements.At(place.parent).flags |= ElementFlags::ContentIllFormed;
    const int last = first ? elements.At(first).previousSibling : 0;

    int base = 0;
    if (ok) {
        // Only the elements go in, not what surrounds them.
        base = elements.At(first).start;
        request.text.assign(markup + base, elements.At(last).End() - base);
        ok = first == last;
    } else {
        request.text = markup;
        request.flags |= XmlEditFlags::NoLineBreaks;
    }

    const int replaced = InsertMarkup(place.parent, place.after, request);
    const int diff = request.start - base;
    if (first && diff) {
        ShiftPositions(first, diff, false);
        elements.At(first).start += diff;
    }
    for (int r = first; r;) {
        const int next = elements.At(r).nextSibling;
        LinkElement(place.parent, place.after, r);
        place.after = r;
        r = next;
    }
    ReleaseElement(scratch);

    const int delta = static_cast<int>(request.text.size()) - replaced;
    if (first)
        ShiftRecordsBefore(scratch, last, delta, true);
    else
        ShiftForNode(place.parent, place.after, delta);

    if (place.underCurrent)
        SetPosition(parentPosition, currentPosition, first);
    else
        SetPosition(parentPosition, first, 0);
    return ok;
}

bool XmlDocument::AppendNode(int type, const char* text, int flags)
{
    const bool lineBreak = type == XmlNodeType::ProcessingInstruction || type == XmlNodeType::Comment ||
                           type == XmlNodeType::DocumentType;
    NodeRecord request = InsertionRequest(flags | (lineBreak ? 0 : XmlEditFlags::NoLineBreaks));
    if (!MakeNodeMarkup(request.text, type, text) || !EndTagFits(parentPosition) ||
        (type == XmlNodeType::Element && request.text.size() > ElementRecord::MaxStartTagLength))
        return false;
    const int parent = parentPosition;
    int after = currentPosition;
    request.start = currentNodeOffset;
    request.length = currentNodeLength;
    request.type = type;

    const int replaced = InsertMarkup(parent, after, request);
    int newCurrent = after;
    if (type == XmlNodeType::Element) {
        const int index = AllocateElement();
        ElementRecord& record = elements.At(index);
        record.Clear();
        record.start = request.start;
        record.SetStartTagLength(request.length);
        record.length = request.length;
        LinkElement(parent, after, index);
        newCurrent = index;
        request.start = 0;
        request.length = 0;
    }
    ShiftForNode(parent, newCurrent, static_cast<int>(request.text.size()) - replaced);

    currentPosition = newCurrent;
    childPosition = 0;
    currentNodeOffset = request.start;
    currentNodeLength = request.length;
    currentNodeType = type;
    RefreshElementTexts();
    return true;
}

void XmlDocument::LinkElement(int parent, int after, int index)
{
    ElementRecord& record = elements.At(index);
    ElementRecord& parentRecord = elements.At(parent);
    record.parent = parent;
    if (after) {
        ElementRecord& before = elements.At(after);
        record.flags &= ~ElementFlags::FirstChild;
        record.nextSibling = before.nextSibling;
        // The record behind the new one; behind the last child is the first, closing the ring.
        const int following = record.nextSibling ? record.nextSibling : parentRecord.firstChild;
        elements.At(following).previousSibling = index;
        before.nextSibling = index;
        record.previousSibling = after;
    } else {
        record.flags |= ElementFlags::FirstChild;
        if (parentRecord.firstChild) {
            ElementRecord& oldFirst = elements.At(parentRecord.firstChild);
            record.nextSibling = parentRecord.firstChild;
            record.previousSibling = oldFirst.previousSibling;
            oldFirst.previousSibling = index;
            oldFirst.flags &= ~ElementFlags::FirstChild;
        } else {
            record.nextSibling = 0;
            record.previousSibling = index;
        }
        parentRecord.firstChild = index;
    }
    if (parent)
        record.SetLevel(ChildLevel(parentRecord));
}
