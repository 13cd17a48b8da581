// The one place where the text changes, and the correction of the records after a change.
#include "XmlDocument.h"

#include <limits>

void XmlDocument::ReplaceText(int offset, int length, const std::string& text)
{
    const std::size_t needed = documentText.size() + text.size() - static_cast<std::size_t>(length);
    if (needed > documentText.capacity()) {
        // Grow by half again, so that a run of small insertions seldom copies the whole text.
        const std::size_t extra = needed / 2 + 128;
        const bool overflows = needed > std::numeric_limits<std::size_t>::max() - extra;
        documentText.reserve(overflows ? needed : needed + extra);
    }
    documentText.replace(static_cast<std::size_t>(offset), static_cast<std::size_t>(length), text);
}

void XmlDocument::ShiftPositions(int position, int delta, bool skipChildren)
{
    int p = position;
    int top = elements.At(p).parent;
    bool firstStep = true;
    // Record 0 and scratch parents have no start tag; the walk stops there.
    while (elements.At(p).StartTagLength() != 0) {
        const ElementRecord& record = elements.At(p);
        bool descended = false;
        if (p == top) {
            // Climbed back to an element around the change: its children lie before the change.
            top = record.parent;
        } else if (record.firstChild && !(firstStep && skipChildren)) {
            p = record.firstChild;
            descended = true;
        }
        if (!descended) {
            if (record.nextSibling) {
                p = record.nextSibling;
            } else {
                for (;;) {
                    p = elements.At(p).parent;
                    if (p == top)
                        break;
                    if (elements.At(p).nextSibling) {
                        p = elements.At(p).nextSibling;
                        break;
                    }
                }
            }
        }
        ElementRecord& next = elements.At(p);
        if (p == top)
            next.length += delta;
        else
            next.start += delta;
        firstStep = false;
    }
}

void XmlDocument::ShiftForNode(int parent, int current, int delta)
{
    if (current) {
        ShiftPositions(current, delta, true);
        return;
    }
    const int first = elements.At(parent).firstChild;
    if (first) {
        elements.At(first).start += delta;
        ShiftPositions(first, delta, false);
    } else {
        elements.At(parent).length += delta;
        ShiftPositions(parent, delta, true);
    }
}
