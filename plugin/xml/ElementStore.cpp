/*
 * Keeps element records in segments, found by shifting a record number right by SegmentShift, and
 * grows them with realloc. Released records are linked into one chain through their nextSibling
 * fields.
 */
#include "XmlDocument.h"

#include <cstdlib>
#include <new>
#include <type_traits>
#include <utility>

ElementStore::Segment ElementStore::Resized(Segment segment, int records)
{
    static_assert(std::is_trivially_copyable_v<ElementRecord>, "records are moved as bytes");
    void* const grown = std::realloc(segment.get(), sizeof(ElementRecord) * static_cast<std::size_t>(records));
    if (!grown)
        throw std::bad_alloc();  // the old segment stays with its owner
    // realloc has already freed or moved the old block, so the owner must let go of it without
    // freeing it.
    segment.release();
    return Segment(static_cast<ElementRecord*>(grown));
}

void ElementStore::Clear()
{
    segments.reset();
    size = 0;
    segmentCapacity = 0;
}

void ElementStore::FreeSegments()
{
    segments.reset();
}

void ElementStore::Reset()
{
    FreeSegments();
    Clear();
}

bool XmlDocument::ReserveElements(int n)
{
    constexpr int full = ElementStore::SegmentRecords;
    constexpr int shift = ElementStore::SegmentShift;
    ElementStore& store = elements;
    // A zero request grows by half what is in use: 100 records in use ask for 150.
    if (n == 0)
        n = nextFreeElement + (nextFreeElement >> 1);
    if (store.size >= n)
        return true;

    // With 4-record segments, size 6 and n 20: last is 1, target 4 becomes 2, and n becomes 12.
    const int last = store.size ? (store.size - 1) >> shift : 0;
    int target = (n - 1) >> shift;
    if (target > last + 1) {
        // Never more than one segment beyond the last one in use.
        target = last + 1;
        n = (last + 2) * full;
    }
    // The pointer table is replaced by one of 2 * target + 4 entries, and the segments in use move
    // into it.
    if (store.segmentCapacity <= target) {
        const int capacity = 2 * target + 4;
        auto pointers = std::make_unique<ElementStore::Segment[]>(capacity);
        for (int i = 0, used = store.SegmentsInUse(); i < used; ++i)
            pointers[i] = std::move(store.segments[i]);
        store.segments = std::move(pointers);
        store.segmentCapacity = capacity;
    }

    const int inLast = store.size - last * full;
    // The last segment is filled to a whole segment before a later one starts, so a record's
    // number still shifts to its segment.
    if (last < target && inLast < full)
        store.segments[last] = ElementStore::Resized(std::move(store.segments[last]), full);
    // An empty store, or a segment after the last one in use, has no records to keep.
    const bool keep = target == last && inLast;
    store.segments[target] =
        ElementStore::Resized(keep ? std::move(store.segments[last]) : nullptr, n - target * full);
    store.size = n;
    return true;
}

int XmlDocument::ReleaseElement(int index)
{
    ElementRecord& record = elements.At(index);
    // The next sibling is read first, because the chain link overwrites it.
    const int sibling = record.nextSibling;
    record.nextSibling = releasedChain;
    record.flags = ElementFlags::Released;
    releasedChain = index;
    return sibling;
}

int XmlDocument::ReleaseSubtree(int index)
{
    // Children before their parent, siblings in order; the links are the only stack.
    int p = index;
    for (;;) {
        // Descends to the deepest first child before releasing anything.
        while (elements.At(p).firstChild)
            p = elements.At(p).firstChild;
        for (;;) {
            const int parent = elements.At(p).parent;
            const int sibling = ReleaseElement(p);
            if (p == index)
                return sibling;
            if (sibling) {
                p = sibling;
                break;
            }
            // No sibling is left, so all the parent's children are released and the parent comes
            // next.
            p = parent;
        }
    }
}
