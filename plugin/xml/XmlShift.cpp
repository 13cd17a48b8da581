// The one place where the text changes, and the correction of the records after a change.
#include "XmlDocument.h"

#include <algorithm>
#include <limits>
#include <utility>
#include <vector>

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
    ShiftRecordsBefore(nextFreeElement, position, delta, skipChildren);
}

// Elements follow one another in document order at rising offsets: those behind the change are
// the live records at or behind the first of them, so one pass over the store moves them, and
// only the enclosing elements are reached through the links.
void XmlDocument::ShiftRecordsBefore(int end, int position, int delta, bool skipChildren)
{
    const ElementRecord& changed = elements.At(position);
    // Record 0 and scratch parents have no start tag: nothing encloses or follows them.
    if (changed.StartTagLength() == 0)
        return;
    // The first element behind the change: position's first child unless its children stay, else
    // the next sibling of position or of the nearest enclosing element that has one.
    int follower = skipChildren ? 0 : changed.firstChild;
    for (int p = position; !follower && elements.At(p).StartTagLength() != 0; p = elements.At(p).parent)
        follower = elements.At(p).nextSibling;

    // The enclosing elements grow, up to the root of the tree: record 0, or a scratch parent,
    // whose records were all handed out after it.
    int root = changed.parent;
    for (;;) {
        ElementRecord& record = elements.At(root);
        record.length += delta;
        if (record.StartTagLength() == 0)
            break;
        root = record.parent;
    }
    if (!follower)
        return;

    // The pass moves every record of the tree at or behind the first follower's offset. Position,
    // which the caller may have placed there already, and the released records keep theirs.
    const int threshold = elements.At(follower).start;
    const int placed = changed.start;
    std::vector<std::pair<int, int>> released;
    for (int r = releasedChain; r; r = elements.At(r).nextSibling)
        if (r > root && r < end && elements.At(r).start >= threshold)
            released.emplace_back(r, elements.At(r).start);
    constexpr int mask = ElementStore::SegmentRecords - 1;
    for (int index = root + 1; index < end;) {
        const int stop = std::min(end, (index | mask) + 1);  // the end of index's segment
        ElementRecord* record = &elements.At(index);
        // Unrolled: near the start of a large document this loop is nearly all an edit costs.
#pragma GCC unroll 8
        for (ElementRecord* const last = record + (stop - index); record != last; ++record)
            if (record->start >= threshold)
                record->start += delta;
        index = stop;
    }
    elements.At(position).start = placed;
    for (const auto& [index, start] : released)
        elements.At(index).start = start;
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
