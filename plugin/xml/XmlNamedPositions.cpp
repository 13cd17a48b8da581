// Element positions kept under a name in 7 buckets.
#include "XmlDocument.h"

// Sums the unsigned byte values of the name and takes the remainder by the bucket count, so names
// with the same bytes in any order share a bucket: "ab" and "ba" both sum to 195.
int XmlDocument::SavedPositionBucket(const char* name)
{
    unsigned sum = 0;
    for (const char* p = name; *p; ++p)
        sum += static_cast<unsigned char>(*p);
    return static_cast<int>(sum % SavedPositionTable::BucketCount);
}

bool XmlDocument::SaveNamedPosition(const char* name)
{
    if (!name)
        return false;
    SavedPosition entry;
    entry.name = name;
    // On a node that is not an element, the element before it is what is kept.
    if (childPosition) {
        entry.position = childPosition;
        entry.flags = SavedPositionFlags::SavedChild;
    } else if (currentPosition) {
        entry.position = currentPosition;
        entry.flags = SavedPositionFlags::SavedCurrent;
    } else {
        entry.position = parentPosition;
    }
    entry.flags |= SavedPositionFlags::EntryUsed;

    if (!savedPositions.buckets)
        savedPositions.Allocate();
    SavedPositionTable::Bucket& bucket = savedPositions.buckets[SavedPositionBucket(name)];
    // Entries are packed from the front of a bucket: the search stops at the first unused slot, or
    // at an entry of the same name, which is then overwritten.
    std::size_t slot = 0;
    if (bucket.empty()) {
        // A new bucket holds this entry plus one spare unused slot that carries the end marker.
        bucket.resize(2);
        bucket[1].flags = SavedPositionFlags::LastEntry;
    } else {
        for (std::size_t i = 0;; ++i) {
            const SavedPosition& held = bucket[i];
            if (!(held.flags & SavedPositionFlags::EntryUsed) || held.name == name) {
                slot = i;
                break;
            }
            if (held.flags & SavedPositionFlags::LastEntry) {
                // Every slot up to the marked one is in use, so the bucket grows: at i = 1 it
                // becomes 14 slots, the marker moves to the last slot, and the entry goes right
                // behind the old last one.
                SavedPositionTable::Bucket grown(2 * i + 12);
                for (std::size_t k = 0; k <= i; ++k)
                    grown[k].Assign(bucket[k]);
                grown[i].flags &= ~SavedPositionFlags::LastEntry;
                grown.back().flags = SavedPositionFlags::LastEntry;
                bucket.swap(grown);
                slot = i + 1;
                break;
            }
        }
    }
    // Taking the spare slot that holds the end marker must carry the marker over, or later
    // searches would run past the bucket's end.
    if (bucket[slot].flags & SavedPositionFlags::LastEntry)
        entry.flags |= SavedPositionFlags::LastEntry;
    bucket[slot].Assign(entry);
    return true;
}

bool XmlDocument::RestoreNamedPosition(const char* name)
{
    if (!name || !savedPositions.buckets)
        return false;
    const SavedPositionTable::Bucket& bucket = savedPositions.buckets[SavedPositionBucket(name)];
    for (const SavedPosition& held : bucket) {
        // Because entries are packed, an unused slot means no later slot holds the name either.
        if (!(held.flags & SavedPositionFlags::EntryUsed))
            return false;
        if (held.name == name) {
            const int x = held.position;
            // The saved kind decides how all three levels are rebuilt from one index: a saved
            // child takes its parent as current and its grandparent as parent.
            if (held.flags & SavedPositionFlags::SavedChild) {
                const int current = elements.At(x).parent;
                SetPosition(elements.At(current).parent, current, x);
            } else if (held.flags & SavedPositionFlags::SavedCurrent) {
                SetPosition(elements.At(x).parent, x, 0);
            } else {
                SetPosition(x, 0, 0);
            }
            return true;
        }
        if (held.flags & SavedPositionFlags::LastEntry)
            return false;
    }
    return false;
}
