// Attributes in the start tag of an element or in the current processing instruction. Nothing is
// indexed: every call walks the tag's tokens from its beginning.
#include "XmlDocument.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// The tag whose attributes a call works on.
struct AttributeTarget {
    int tagStart = -1;  // offset of the "<"; -1 when there is no target
    int tagLength = 0;
    bool instruction = false;

    // The first byte behind the element name or the instruction's "<?".
    int WalkStart() const { return tagStart + (instruction ? 2 : 1); }
};

AttributeTarget FindTarget(const XmlDocument& doc, int position)
{
    AttributeTarget target;
    if (position && doc.currentNodeType == XmlNodeType::Element) {
        const ElementRecord& record = doc.elements.At(position);
        target.tagStart = record.start;
        target.tagLength = record.StartTagLength();
    } else if (position == doc.currentPosition && doc.currentNodeLength &&
               doc.currentNodeType == XmlNodeType::ProcessingInstruction) {
        target.tagStart = doc.currentNodeOffset;
        target.tagLength = doc.currentNodeLength;
        target.instruction = true;
    }
    return target;
}

NodeRecord ScanTag(const char* text, int offset, int flags)
{
    ScanCursor cursor(text, flags);
    cursor.nextOffset = offset;
    NodeRecord node;
    ScanNode(cursor, node);
    return node;
}

}  // namespace

bool ScanCursor::FindAttribute(const char* name, int n)
{
    int attribute = -1;  // -1 while the element name or the instruction's target is read
    bool matched = false;
    bool valueExpected = false;
    int matchedNameEnd = 0;
    for (;;) {
        const int p = nextOffset;
        int q = p;
        if (!SkipSpaces(text, q))
            break;
        const char first = text[q];
        if (first == '"' || first == '\'') {
            flags |= QuotedValue;
            int r = q + 1;
            while (text[r] && text[r] != first)
                ++r;
            nameStart = q + 1;
            nameEnd = r - 1;
            nextOffset = text[r] ? r + 1 : r;
        } else {
            flags &= ~QuotedValue;
            const char* stops = valueExpected ? " \t\n\r>" : "= \t\n\r>/?";
            int r = q;
            while (text[r] && !std::strchr(stops, text[r]))
                ++r;
            if (r == q)
                ++r;  // a delimiter is a token of its own
            nameStart = q;
            nameEnd = r - 1;
            nextOffset = r;
        }

        if ((flags & QuotedValue) || valueExpected) {
            if (matched)
                break;
            valueExpected = false;
            continue;
        }
        if (first == '=') {
            valueExpected = true;
            continue;
        }
        if (first == '>' || first == '/' || first == '?') {
            nextOffset = p;  // a new attribute goes ahead of the whitespace before the tag's end
            break;
        }
        if (matched)
            break;  // the matched attribute stands without a value
        if (attribute != -1) {
            if (name) {
                if (MatchName(name)) {
                    matched = true;
                    matchOffset = p;
                    matchSpaces = q - p;
                    matchedNameEnd = nameEnd;
                }
            } else if (attribute == n) {
                return true;
            }
        }
        ++attribute;
        valueExpected = false;
    }

    if (!matched)
        return false;
    if (!valueExpected) {
        // No value followed: the cursor goes back on the name, which is no quoted value.
        nameStart = matchOffset + matchSpaces;
        nameEnd = matchedNameEnd;
        nextOffset = nameEnd + 1;
        flags &= ~QuotedValue;
    }
    return true;
}

std::string XmlDocument::GetAttributeName(int n) const
{
    const AttributeTarget target = FindTarget(*this, currentPosition);
    if (target.tagStart < 0)
        return std::string();
    ScanCursor cursor(documentText, documentFlags);
    cursor.nextOffset = target.WalkStart();
    return cursor.FindAttribute(nullptr, n) ? cursor.NameText() : std::string();
}

std::string XmlDocument::GetAttributeAt(int position, const char* name) const
{
    const AttributeTarget target = FindTarget(*this, position);
    if (target.tagStart < 0 || !name)
        return std::string();
    ScanCursor cursor(documentText, documentFlags);
    cursor.nextOffset = target.WalkStart();
    if (!cursor.FindAttribute(name, 0))
        return std::string();
    return UnescapeMarkup(documentText.c_str() + cursor.nameStart, cursor.NameLength());
}

bool XmlDocument::SetAttributeAt(int position, const char* name, const char* value)
{
    const AttributeTarget target = FindTarget(*this, position);
    if (target.tagStart < 0)
        return false;

    const NodeRecord oldTag = ScanTag(documentText.c_str(), target.tagStart, documentFlags);
    const int tagEnd = target.tagStart + target.tagLength;
    // The tag's closing ">", "/>" or "?>" is never part of what a write replaces.
    const bool emptyTag = oldTag.flags & NodeRecord::EmptyTag;
    const int tailStart = tagEnd - (target.instruction || emptyTag ? 2 : 1);

    const std::string quoted = '"' + EscapeMarkup(value, XmlEditFlags::EscapeQuotes) + '"';
    ScanCursor cursor(documentText, documentFlags);
    cursor.nextOffset = target.WalkStart();
    int offset;
    int length = 0;
    std::string text;
    if (!cursor.FindAttribute(name, 0)) {
        offset = cursor.nextOffset;
        text = std::string(" ") + name + "=" + quoted;
    } else if (cursor.nameStart == cursor.matchOffset + cursor.matchSpaces) {
        // A bare name keeps its name and gains the value.
        offset = cursor.nameEnd + 1;
        text = "=" + quoted;
    } else if (cursor.flags & ScanCursor::QuotedValue) {
        offset = cursor.nameStart - 1;
        length = cursor.NameLength() + 2;
        text = quoted;
    } else {
        // An unquoted value may have run into the tag's end, as in «x=1?>» or «x=>».
        offset = std::min(cursor.nameStart, tailStart);
        length = std::min(cursor.nameEnd + 1, tailStart) - offset;
        text = quoted;
    }

    // Refuse a write that would change where the tag ends or whether it is empty, or make a
    // start tag too long for its record: the records could no longer describe the text.
    if (offset < target.WalkStart() || offset + length > tailStart)
        return false;
    const int newTagLength = target.tagLength + static_cast<int>(text.size()) - length;
    if (!target.instruction && newTagLength > ElementRecord::MaxStartTagLength)
        return false;
    const std::string newTag = documentText.substr(target.tagStart, offset - target.tagStart) + text +
                               documentText.substr(offset + length, tagEnd - offset - length);
    const NodeRecord scanned = ScanTag(newTag.c_str(), 0, documentFlags);
    if (scanned.type != oldTag.type || scanned.length != newTagLength ||
        (scanned.flags & NodeRecord::EmptyTag) != (oldTag.flags & NodeRecord::EmptyTag))
        return false;

    ReplaceText(offset, length, text);
    const int delta = static_cast<int>(text.size()) - length;
    if (target.instruction) {
        ShiftForNode(parentPosition, currentPosition, delta);
        currentNodeLength += delta;
    } else {
        ElementRecord& record = elements.At(position);
        record.AddToStartTagLength(delta);
        record.length += delta;
        ShiftPositions(position, delta, false);
    }
    RefreshElementTexts();
    return true;
}

bool XmlDocument::SetAttributeNumberAt(int position, const char* name, int value)
{
    char digits[16];
    std::snprintf(digits, sizeof digits, "%d", value);
    return SetAttributeAt(position, name, digits);
}
