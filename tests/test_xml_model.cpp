/*
 * Tests the element index beneath XmlDocument: the packed fields of ElementRecord, the segmented
 * ElementStore and its growth, allocation and release through the released chain, pruning of saved
 * positions that name released records, and Assign as a deep copy. Record 0 stands for the
 * document itself, so a new document already has one record in use. Tests often set fields such as
 * nextFreeElement or savedPositions.buckets directly to build exact states, then check consistency
 * with StructureFault.
 */
#include "XmlDocument.h"
#include "xml_invariants.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr int Used = SavedPositionFlags::EntryUsed;
constexpr int Last = SavedPositionFlags::LastEntry;
constexpr int Current = SavedPositionFlags::SavedCurrent;
constexpr int Child = SavedPositionFlags::SavedChild;

TEST(XmlModel, NewDocumentIsEmptyAtTheTop)
{
    XmlDocument doc;
    // A new document has 8 records with only record 0 in use, an empty released chain and no
    // saved-position table.
    EXPECT_EQ(doc.elements.Size(), 8);
    EXPECT_EQ(doc.nextFreeElement, 1);
    EXPECT_EQ(doc.releasedChain, 0);
    EXPECT_EQ(doc.parentPosition, 0);
    EXPECT_EQ(doc.currentPosition, 0);
    EXPECT_EQ(doc.childPosition, 0);
    EXPECT_EQ(doc.currentNodeType, 0);
    EXPECT_EQ(doc.currentNodeOffset, 0);
    EXPECT_EQ(doc.currentNodeLength, 0);
    EXPECT_EQ(doc.documentFlags, 0);
    EXPECT_EQ(doc.documentText, "");
    EXPECT_EQ(doc.resultText, "Empty document");
    EXPECT_EQ(doc.currentElementText, nullptr);
    EXPECT_EQ(doc.childElementText, nullptr);
    EXPECT_EQ(doc.savedPositions.buckets, nullptr);
    EXPECT_FALSE(doc.CheckWellFormed());
    EXPECT_EQ(StructureFault(doc), "");
}

TEST(XmlModel, SetPositionClearsTheNodeAndPointsIntoTheText)
{
    XmlDocument doc;
    ASSERT_TRUE(doc.SetDocumentText("<r><a/><b><c/><d/></b></r>"));
    doc.currentNodeType = XmlNodeType::Comment;
    doc.currentNodeOffset = 3;
    doc.currentNodeLength = 4;

    // The arguments are parent, current and child indexes. r, a, b, c and d are records 1 to 5, so
    // d becomes current at offset 3 + 4 + 3 + 4 = 14, and the node fields reset to a plain
    // element.
    doc.SetPosition(3, 5, 0);
    EXPECT_EQ(doc.currentNodeType, XmlNodeType::Element);
    EXPECT_EQ(doc.currentNodeOffset, 0);
    EXPECT_EQ(doc.currentNodeLength, 0);
    EXPECT_EQ(doc.currentElementText, doc.documentText.data() + 14);
    EXPECT_EQ(doc.childElementText, nullptr);

    // c, record 4, becomes the child at offset 10.
    doc.SetPosition(1, 3, 4);
    EXPECT_EQ(doc.childElementText, doc.documentText.data() + 10);

    // A current index of 0 clears the node type and the current text pointer.
    doc.SetPosition(3, 0, 0);
    EXPECT_EQ(doc.currentNodeType, 0);
    EXPECT_EQ(doc.currentElementText, nullptr);
    doc.ResetPosition();
    EXPECT_EQ(doc.parentPosition, 0);
}

TEST(XmlModel, TagSizesPackTwoLengths)
{
    ElementRecord r;
    r.Clear();
    r.SetStartTagLength(5);
    r.SetEndTagLength(4);
    // The start-tag length sits in the low 20 bits and the end-tag length from bit 22 up, so 5 and
    // 4 pack to 0x01000005. Writing or adding to one length leaves the other alone, and 7 - 2
    // gives 5 again.
    EXPECT_EQ(r.tagSizes, 0x01000005);
    EXPECT_EQ(r.StartTagLength(), 5);
    EXPECT_EQ(r.EndTagLength(), 4);
    r.SetStartTagLength(7);
    EXPECT_EQ(r.EndTagLength(), 4);
    r.AddToStartTagLength(-2);
    EXPECT_EQ(r.tagSizes, 0x01000005);
    r.AddToStartTagLength(3);
    EXPECT_EQ(r.StartTagLength(), 8);
    EXPECT_EQ(r.EndTagLength(), 4);

    // Bit 20 belongs to neither length: a start-tag write keeps it, an end-tag write clears it.
    r.tagSizes = 0x00100000;
    r.SetStartTagLength(3);
    EXPECT_EQ(r.tagSizes, 0x00100003);
    EXPECT_EQ(r.StartTagLength(), 3);
    EXPECT_EQ(r.EndTagLength(), 0);
    r.SetEndTagLength(2);
    EXPECT_EQ(r.tagSizes, 0x00800003);

    // The start length holds up to 0xFFFFF and the end length up to 511. The end field is signed,
    // so 512 does not fit and reads back as -512.
    r.SetStartTagLength(ElementRecord::MaxStartTagLength);
    r.SetEndTagLength(ElementRecord::MaxEndTagLength);
    EXPECT_EQ(r.StartTagLength(), 0xFFFFF);
    EXPECT_EQ(r.EndTagLength(), 511);
    r.SetEndTagLength(512);
    EXPECT_EQ(r.EndTagLength(), -512);

    // SetLevel replaces only the level bits of flags, so 7 becomes 300 and FirstChild stays set.
    r.flags = ElementFlags::FirstChild | 7;
    r.SetLevel(300);
    EXPECT_EQ(r.flags, ElementFlags::FirstChild | 300);
    EXPECT_EQ(r.Level(), 300);
}

TEST(XmlModel, RecordAccessorsDescribeTheElementExtent)
{
    XmlDocument doc;
    ASSERT_TRUE(doc.SetDocumentText("0123456789<a>xy</a>"));
    const ElementRecord& a = doc.elements.At(1);
    // The ten digits put a at 10. Content starts after the 3-byte start tag, at 13, and its length
    // is 9 - 3 - 4 = 2, ending at 10 + 9 = 19.
    EXPECT_EQ(a.start, 10);
    EXPECT_EQ(a.length, 9);
    EXPECT_EQ(a.StartTagLength(), 3);
    EXPECT_EQ(a.EndTagLength(), 4);
    EXPECT_EQ(a.ContentStart(), 13);
    EXPECT_EQ(a.ContentLength(), 2);
    EXPECT_EQ(a.End(), 19);
    EXPECT_FALSE(a.IsEmptyElement());

    ASSERT_TRUE(doc.SetDocumentText("<a/>"));
    const ElementRecord& empty = doc.elements.At(1);
    // For an empty-element tag the whole record is start tag, so the end-tag and content lengths
    // are 0.
    EXPECT_EQ(empty.length, 4);
    EXPECT_EQ(empty.StartTagLength(), 4);
    EXPECT_EQ(empty.EndTagLength(), 0);
    EXPECT_TRUE(empty.IsEmptyElement());
    EXPECT_EQ(empty.ContentLength(), 0);
}

TEST(XmlModel, StoreAddressesRecordsBySegmentAndSlot)
{
    ElementStore store;
    // A segment holds 65536 records, so a size of 65537 needs a second one.
    for (auto [size, segments] : {std::pair{0, 0}, {1, 1}, {65536, 1}, {65537, 2}}) {
        store.size = size;
        EXPECT_EQ(store.SegmentsInUse(), segments) << size;
    }
    store.size = 0;

    XmlDocument doc;
    doc.ReserveElements(70001);
    // Record 70000 lies in segment 1 at slot 70000 - 65536 = 4464.
    EXPECT_EQ(&doc.elements.At(70000), &doc.elements.segments[1][4464]);
    EXPECT_EQ(&doc.elements.At(65535), &doc.elements.segments[0][65535]);
}

// Marks every record handed out, so that growth shows whether it kept them.
void Mark(XmlDocument& doc, int count)
{
    for (int i = 0; i < count; ++i)
        doc.elements.At(i).start = i;
    // Setting nextFreeElement makes the marked records count as in use, so growth has to keep
    // them.
    doc.nextFreeElement = count;
}

bool MarksKept(const XmlDocument& doc, int count)
{
    for (int i = 0; i < count; ++i)
        if (doc.elements.At(i).start != i)
            return false;
    return true;
}

TEST(XmlModel, ReserveGrowsByAtMostOneSegmentBeyondTheLast)
{
    XmlDocument doc;
    // Reset empties the store so that reservation starts from nothing.
    doc.elements.Reset();
    // Eight records fit in one segment, with room for 4 segment pointers. Later requests at or
    // below the size return true without shrinking.
    EXPECT_TRUE(doc.ReserveElements(8));
    EXPECT_EQ(doc.elements.Size(), 8);
    EXPECT_EQ(doc.elements.segmentCapacity, 4);
    EXPECT_TRUE(doc.ReserveElements(8));
    EXPECT_TRUE(doc.ReserveElements(3));
    EXPECT_EQ(doc.elements.Size(), 8);

    Mark(doc, 8);
    doc.ReserveElements(65536);  // the partial segment grows
    EXPECT_TRUE(MarksKept(doc, 8));
    Mark(doc, 65536);
    const ElementRecord* first = doc.elements.segments[0].get();
    // With 65536 records in use, a request of 0 still grows by half, adding 32768 in a new
    // segment. The next request adds half of 98304, which is 49152, within the same 4-entry
    // pointer table.
    EXPECT_TRUE(doc.ReserveElements(0));
    EXPECT_EQ(doc.elements.Size(), 98304);
    EXPECT_EQ(doc.elements.segments[0].get(), first);  // full segments never move
    Mark(doc, 98304);
    doc.ReserveElements(0);
    EXPECT_EQ(doc.elements.Size(), 147456);
    EXPECT_EQ(doc.elements.segmentCapacity, 4);
    EXPECT_EQ(doc.elements.segments[0].get(), first);
    EXPECT_TRUE(MarksKept(doc, 98304));

    XmlDocument big;
    big.elements.Reset();
    // A request of 300000 from empty stops at two segments, 131072 records, with a pointer table
    // of 6.
    EXPECT_TRUE(big.ReserveElements(300000));
    EXPECT_EQ(big.elements.Size(), 131072);
    EXPECT_EQ(big.elements.segmentCapacity, 6);
}

TEST(XmlModel, AllocateGrowsByHalfOnlyWhenFull)
{
    XmlDocument doc;
    EXPECT_EQ(doc.AllocateElement(), 1);
    EXPECT_EQ(doc.nextFreeElement, 2);
    EXPECT_EQ(doc.elements.Size(), 8);

    Mark(doc, 8);
    // With all 8 records in use, the store grows by half to 12 before record 8 is handed out.
    EXPECT_EQ(doc.AllocateElement(), 8);
    EXPECT_EQ(doc.nextFreeElement, 9);
    EXPECT_EQ(doc.elements.Size(), 12);
    EXPECT_TRUE(MarksKept(doc, 8));
}

TEST(XmlModel, ReleaseSubtreeChainsChildrenBeforeTheirParent)
{
    XmlDocument doc;
    // r 1, a 2, b 3, c 4, d 5, e 6
    ASSERT_TRUE(doc.SetDocumentText("<r><a><b/><c><d/></c></a><e/></r>"));
    // Releasing a (2) returns its next sibling e (6). Each record is pushed on the chain head
    // after its children: b, then d, then c, then a. Reading from the head therefore gives 2, 4,
    // 5, 3, and n < 5 bounds the walk.
    EXPECT_EQ(doc.ReleaseSubtree(2), 6);
    int order[5] = {};
    int n = 0;
    for (int r = doc.releasedChain; r && n < 5; r = doc.elements.At(r).nextSibling) {
        EXPECT_EQ(doc.elements.At(r).flags, ElementFlags::Released) << r;
        order[n++] = r;
    }
    EXPECT_EQ(n, 4);
    EXPECT_EQ(order[0], 2);
    EXPECT_EQ(order[1], 4);
    EXPECT_EQ(order[2], 5);
    EXPECT_EQ(order[3], 3);
    // e's flags hold only its level, 1. Releasing e alone returns 0 and puts 6 at the head, ahead
    // of 2.
    EXPECT_EQ(doc.elements.At(6).flags, 1);  // the next sibling is left alone
    EXPECT_EQ(doc.ReleaseElement(6), 0);
    EXPECT_EQ(doc.releasedChain, 6);
    EXPECT_EQ(doc.elements.At(6).nextSibling, 2);
}

TEST(XmlModel, PruneDropsPositionsOfReleasedRecordsKeepingOrder)
{
    XmlDocument doc;
    ASSERT_TRUE(doc.SetDocumentText("<r><a><b/><c><d/></c></a><e/></r>"));
    doc.savedPositions.Allocate();
    auto& buckets = doc.savedPositions.buckets;
    // Records 2 to 5 are released below, so x, z, q and s name released records, while y, w, p and
    // t do not.
    buckets[0] = {{"x", 3, Used | Current}, {"y", 6, Used}, {"z", 5, Used | Child}, {"w", 1, Used}, {"", 0, Last}};
    buckets[1] = {{"p", 1, Used}, {"q", 4, Used | Last}};
    buckets[2] = {{"s", 3, Used}, {"t", 0, Used | Current | Last}};
    doc.ReleaseSubtree(2);
    doc.PruneSavedPositions();

    struct Slot {
        const char* name;
        int flags;
    };
    const auto expect = [&](int bucket, std::initializer_list<Slot> slots) {
        ASSERT_EQ(buckets[bucket].size(), slots.size());
        std::size_t i = 0;
        for (const Slot& slot : slots) {
            SCOPED_TRACE(std::to_string(bucket) + "/" + std::to_string(i));
            if (slot.flags & Used) {
                EXPECT_EQ(buckets[bucket][i].name, slot.name);
            }
            EXPECT_EQ(buckets[bucket][i].flags, slot.flags);
            ++i;
        }
    };
    // Entries naming released records are dropped and the survivors move to the front in their old
    // order. Each bucket keeps its length and its Last mark on the final slot. Names are compared
    // only for slots still in use.
    expect(0, {{"y", Used}, {"w", Used}, {"", Child}, {"", 0}, {"", Last}});
    expect(1, {{"p", Used}, {"", Last}});
    expect(2, {{"t", Used | Current}, {"", Current | Last}});
    EXPECT_EQ(buckets[2][0].position, 0);
    EXPECT_TRUE(buckets[3].empty());
}

TEST(XmlModel, AssignCopiesDeeplyWithTheStoreCutToTheRecordsInUse)
{
    XmlDocument source;
    ASSERT_TRUE(source.SetDocumentText("<a><b/></a>"));
    source.documentFlags = DocumentFlags::IgnoreCase;
    source.SetPosition(1, 2, 0);
    source.savedPositions.Allocate();
    SavedPositionTable::Bucket bucket(14);
    bucket[0] = {"one", 1, Used};
    bucket[1] = {"two", 2, Used | Current};
    bucket[2] = {"six", 0, Used};
    bucket[13].flags = Last;
    source.savedPositions.buckets[4] = bucket;
    source.savedPositions.buckets[5] = {{"", 0, 0}, {"", 0, Last}};

    XmlDocument copy;
    // The copy's store is cut to the records in use, here one segment of 8 for 3 records, and
    // currentElementText points into the copy's own text at b, offset 3. A bucket is cut after its
    // last used entry, which takes the Last mark, so 14 slots become 3. A bucket with no used
    // entry becomes empty.
    copy.Assign(source);
    EXPECT_EQ(copy.documentText, source.documentText);
    EXPECT_EQ(copy.resultText, source.resultText);
    EXPECT_EQ(copy.documentFlags, DocumentFlags::IgnoreCase);
    EXPECT_EQ(copy.currentPosition, 2);
    EXPECT_EQ(copy.nextFreeElement, 3);
    EXPECT_EQ(copy.elements.Size(), 8);
    EXPECT_EQ(copy.elements.segmentCapacity, 1);
    EXPECT_EQ(copy.currentElementText, copy.documentText.data() + 3);
    EXPECT_EQ(StructureFault(copy), "");
    const SavedPositionTable::Bucket& copied = copy.savedPositions.buckets[4];
    ASSERT_EQ(copied.size(), 3u);
    EXPECT_EQ(copied[1].name, "two");
    EXPECT_EQ(copied[1].flags, Used | Current);
    EXPECT_EQ(copied[2].flags, Used | Last);
    EXPECT_TRUE(copy.savedPositions.buckets[5].empty());

    // Nothing is shared: changing the copy leaves the source as it was.
    copy.documentText[1] = 'x';
    copy.elements.At(1).length = 99;
    EXPECT_EQ(source.documentText, "<a><b/></a>");
    EXPECT_EQ(source.elements.At(1).length, 11);

    const std::string before = copy.documentText;
    // Assigning a document to itself leaves its text, records and saved positions unchanged.
    copy.Assign(copy);
    EXPECT_EQ(copy.documentText, before);
    EXPECT_EQ(copy.elements.At(1).length, 99);
    EXPECT_EQ(copy.savedPositions.buckets[4].size(), 3u);
}

TEST(XmlModel, AssignOfALargeIndexFillsSegmentsExactly)
{
    // Record 0, r and 99998 children make 100000 records. The copy fills exactly 65536 + 34464
    // across two segments, and with no saved positions in the source it has no bucket array.
    std::string text = "<r>";
    for (int i = 0; i < 99998; ++i)
        text += "<a/>";
    text += "</r>";
    XmlDocument source;
    ASSERT_TRUE(source.SetDocumentText(text.c_str()));
    ASSERT_EQ(source.nextFreeElement, 100000);

    XmlDocument copy;
    copy.Assign(source);
    EXPECT_EQ(copy.elements.Size(), 100000);
    EXPECT_EQ(copy.elements.segmentCapacity, 2);
    EXPECT_EQ(copy.savedPositions.buckets, nullptr);
    EXPECT_EQ(copy.elements.At(99999).start, source.elements.At(99999).start);
    EXPECT_EQ(StructureFault(copy), "");
}

}  // namespace
