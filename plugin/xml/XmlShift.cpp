// The one place where the text changes, and the correction of the records after a change.
#include "XmlDocument.h"

#include <algorithm>
#include <limits>

void XmlDocument::ReplaceText(int offset, int length, const std::string& text)
{
    // Records that a malformed text left behind may name a range past its end: edit what is there.
    const std::size_t size = documentText.size();
    const std::size_t start = std::min(static_cast<std::size_t>(std::max(offset, 0)), size);
    const std::size_t count = std::min(static_cast<std::size_t>(std::max(length, 0)), size - start);
    const std::size_t needed = size + text.size() - count;
    if (needed > documentText.capacity()) {
        // Grow by half again, so that a run of small insertions seldom copies the whole text.
        const std::size_t extra = needed / 2 + 128;
        const bool overflows = needed > std::numeric_limits<std::size_t>::max() - extra;
        documentText.reserve(overflows ? needed : needed + extra);
    }
    documentText.replace(start, count, text);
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
