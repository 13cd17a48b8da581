/*
 * Sets up, positions and copies a parsed document. SetPosition stores the parent, current and
 * child element indexes, clears the node offset and length, and sets the node type to Element only
 * when a current element exists. Assign copies the scalar state and both texts, then rebuilds the
 * element store from only the records handed out and copies each saved-position bucket.
 * RefreshElementTexts must run last in both, since its pointers lead into documentText's buffer.
 */
#include "XmlDocument.h"

#include <algorithm>

XmlDocument::XmlDocument()
{
    // A null text parses as the empty string, so a new document starts parsed and empty.
    SetDocumentText(nullptr);
    ClearFlags();
}

void XmlDocument::SetPosition(int parent, int current, int child)
{
    parentPosition = parent;
    currentPosition = current;
    childPosition = child;
    currentNodeOffset = 0;
    currentNodeLength = 0;
    currentNodeType = current ? XmlNodeType::Element : 0;
    RefreshElementTexts();
}

void XmlDocument::RefreshElementTexts()
{
    const char* text = documentText.data();
    // Index 0 stands for no element, giving null; any other index points at its record's "<"
    // inside documentText.
    currentElementText = currentPosition ? text + elements.At(currentPosition).start : nullptr;
    childElementText = childPosition ? text + elements.At(childPosition).start : nullptr;
}

XmlDocument& XmlDocument::Assign(const XmlDocument& other)
{
    // Without this guard, Reset would free the segments that are about to be copied from.
    if (&other == this)
        return *this;
    parentPosition = other.parentPosition;
    currentPosition = other.currentPosition;
    childPosition = other.childPosition;
    nextFreeElement = other.nextFreeElement;
    releasedChain = other.releasedChain;
    currentNodeType = other.currentNodeType;
    currentNodeOffset = other.currentNodeOffset;
    currentNodeLength = other.currentNodeLength;
    documentText = other.documentText;
    resultText = other.resultText;
    documentFlags = other.documentFlags;

    // Only the records handed out are copied, in segments of exactly the size needed.
    constexpr int full = ElementStore::SegmentRecords;
    elements.Reset();
    // At least 8 records are kept. For example, nextFreeElement 70000 gives SegmentsInUse ((69999
    // >> 16) + 1) = 2: segment 0 takes 65536 records and segment 1 takes the remaining 4464.
    elements.size = std::max(nextFreeElement, 8);
    elements.segmentCapacity = elements.SegmentsInUse();
    if (elements.segmentCapacity) {
        elements.segments = std::make_unique<ElementStore::Segment[]>(elements.segmentCapacity);
        for (int k = 0; k < elements.segmentCapacity; ++k) {
            const int count = std::min(full, elements.size - k * full);
            elements.segments[k] = ElementStore::NewSegment(count);
            std::copy_n(other.elements.segments[k].get(), count, elements.segments[k].get());
        }
    }

    savedPositions.Release();
    if (other.savedPositions.buckets) {
        savedPositions.Allocate();
        for (int b = 0; b < SavedPositionTable::BucketCount; ++b) {
            const SavedPositionTable::Bucket& from = other.savedPositions.buckets[b];
            std::size_t used = 0;
            // Entries are counted from the front until the first one without EntryUsed, and
            // everything after it is dropped.
            while (used < from.size() && (from[used].flags & SavedPositionFlags::EntryUsed))
                ++used;
            if (!used)
                continue;
            SavedPositionTable::Bucket& to = savedPositions.buckets[b];
            to.resize(used);
            for (std::size_t i = 0; i < used; ++i)
                to[i].Assign(from[i]);
            // The copy's final entry is marked LastEntry, because a shortened bucket may have lost
            // the entry that carried the mark.
            to.back().flags |= SavedPositionFlags::LastEntry;
        }
    }

    // Recomputed against this document's own text, not the other document's buffer.
    RefreshElementTexts();
    return *this;
}
