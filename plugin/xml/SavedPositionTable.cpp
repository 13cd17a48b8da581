/*
 * Holds saved positions in BucketCount buckets that are allocated on demand. Pruning compacts each
 * bucket in place, keeping only used entries whose element has not been released.
 */
#include "XmlDocument.h"

void SavedPositionTable::Allocate()
{
    buckets = std::make_unique<Bucket[]>(BucketCount);
}

void SavedPositionTable::Release()
{
    if (buckets)
        FreeBuckets();
    buckets.reset();
}

void SavedPositionTable::FreeBuckets()
{
    buckets.reset();
}

void XmlDocument::PruneSavedPositions()
{
    if (!savedPositions.buckets)
        return;
    for (int b = 0; b < SavedPositionTable::BucketCount; ++b) {
        SavedPositionTable::Bucket& bucket = savedPositions.buckets[b];
        std::size_t kept = 0;
        for (std::size_t i = 0; i < bucket.size(); ++i) {
            const SavedPosition& entry = bucket[i];
            if (!(entry.flags & SavedPositionFlags::EntryUsed) ||
                (elements.At(entry.position).flags & ElementFlags::Released))
                continue;
            if (kept != i) {
                bucket[kept].Assign(entry);
                bucket[kept].flags &= ~SavedPositionFlags::LastEntry;
            }
            ++kept;
        }
        // Slots behind the kept entries stay in the bucket, marked unused, so the bucket's size
        // never changes.
        for (std::size_t i = kept; i < bucket.size(); ++i)
            bucket[i].flags &= ~SavedPositionFlags::EntryUsed;
    }
}
