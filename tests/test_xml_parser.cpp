/*
 * Checks the parser that builds a flat array of element records from a text, one record per
 * element, with record 0 standing for the whole document. Each case compares every record field,
 * the first error message, the flags on record 0 and StructureFault after SetDocumentText. Further
 * tests cover a reparse on a used document, ParseContent under an arbitrary record, tag length
 * limits, very deep nesting and the growth of OpenTagStack. Records are numbered from 1 in the
 * order their start tags appear.
 */
#include "OpenTagStack.h"
#include "XmlDocument.h"
#include "xml_invariants.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Short names for the element flags used in the expected records. The low bits of flags hold the
// element's level, as in "First | 1".
constexpr int First = ElementFlags::FirstChild;
constexpr int Unended = ElementFlags::Unended;
constexpr int BadContent = ElementFlags::ContentIllFormed;
constexpr int Ill = ElementFlags::IllFormed;

// Fields in the order ExpectRecords compares them: start offset, whole length, start tag length,
// end tag length, parent, first child, next and previous sibling, and flags.
struct Record {
    int start, length, open, close, parent, firstChild, next, previous, flags;
};

void ExpectRecords(const XmlDocument& doc, const std::vector<Record>& records)
{
    // Records begin at 1, so after n elements the next free index is n + 1.
    ASSERT_EQ(doc.nextFreeElement, static_cast<int>(records.size()) + 1);
    for (std::size_t i = 0; i < records.size(); ++i) {
        SCOPED_TRACE("record " + std::to_string(i + 1));
        const ElementRecord& r = doc.elements.At(static_cast<int>(i) + 1);
        const Record& e = records[i];
        EXPECT_EQ(r.start, e.start);
        EXPECT_EQ(r.length, e.length);
        EXPECT_EQ(r.StartTagLength(), e.open);
        EXPECT_EQ(r.EndTagLength(), e.close);
        EXPECT_EQ(r.parent, e.parent);
        EXPECT_EQ(r.firstChild, e.firstChild);
        EXPECT_EQ(r.nextSibling, e.next);
        EXPECT_EQ(r.previousSibling, e.previous);
        EXPECT_EQ(r.flags, e.flags);
    }
}

TEST(XmlParser, BuildsTheIndexAndKeepsTheFirstError)
{
    struct Case {
        const char* text;
        int documentFlags;
        bool wellFormed;
        const char* result;
        int rootFlags;
        std::vector<Record> records;
    } cases[] = {
        {"", 0, false, "Empty document", 0, {}},
        {" \r\n\t", 0, false, "No root element", 0, {}},
        {"<!--c-->", 0, false, "No root element", 0, {}},
        {"<a/>", 0, true, "", 0, {{0, 4, 4, 0, 0, 0, 0, 1, First}}},
        {"<?xml version='1.0'?>\r\n<r a='1'>t<b>x</b><!--c--><c/></r>\r\n",
         0, true, "", 0,
         {{23, 34, 9, 4, 0, 2, 0, 1, First},
          {33, 8, 3, 4, 1, 0, 3, 3, First | 1},
          {49, 4, 4, 0, 1, 0, 0, 2, 1}}},
        {"<a></a><b/>", 0, false, "Root element has sibling", 0,
         {{0, 7, 3, 4, 0, 0, 2, 2, First}, {7, 4, 4, 0, 0, 0, 0, 1, 0}}},
        {"<a><b></a>", 0, false, "End tag 'a' at offset 7 does not match start tag 'b' at offset 3", Ill,
         {{0, 10, 3, 4, 0, 2, 0, 1, First}, {3, 3, 3, 0, 1, 0, 0, 2, First | Unended | 1}}},
        {"<a>", 0, false, "Element 'a' at offset 0 not ended", Ill, {{0, 3, 3, 0, 0, 0, 0, 1, First | Unended}}},
        // The children of an unended element follow it, on its parent's level.
        {"<a><b/>", 0, false, "Root element has sibling", Ill,
         {{0, 3, 3, 0, 0, 0, 2, 2, First | Unended}, {3, 4, 4, 0, 0, 0, 0, 1, 0}}},
        {"<r><a><b><c/><d/></r>", 0, false, "End tag 'r' at offset 18 does not match start tag 'b' at offset 6", Ill,
         {{0, 21, 3, 4, 0, 2, 0, 1, First},
          {3, 3, 3, 0, 1, 0, 3, 5, First | Unended | 1},
          {6, 3, 3, 0, 1, 0, 4, 2, Unended | 1},
          {9, 4, 4, 0, 1, 0, 5, 3, 1},
          {13, 4, 4, 0, 1, 0, 0, 4, 1}}},
        {"<r><a><b><c></c></a><d/></r>", 0, false,
         "End tag 'a' at offset 17 does not match start tag 'b' at offset 6", Ill,
         {{0, 28, 3, 4, 0, 2, 0, 1, First},
          {3, 17, 3, 4, 1, 3, 5, 5, First | 1},
          {6, 3, 3, 0, 2, 0, 4, 4, First | Unended | 2},
          {9, 7, 3, 4, 2, 0, 0, 3, 2},
          {20, 4, 4, 0, 1, 0, 0, 2, 1}}},
        {"<a></x></a>", 0, false, "No start tag for end tag 'x' at offset 3", Ill,
         {{0, 11, 3, 4, 0, 0, 0, 1, First | BadContent}}},
        {"<a></x></y></a>", 0, false, "No start tag for end tag 'x' at offset 3", Ill,
         {{0, 15, 3, 4, 0, 0, 0, 1, First | BadContent}}},
        // An error in an unended element's content moves up with its children.
        {"<r><a></x></r>", 0, false, "No start tag for end tag 'x' at offset 6", Ill,
         {{0, 14, 3, 4, 0, 2, 0, 1, First | BadContent}, {3, 3, 3, 0, 1, 0, 0, 2, First | Unended | 1}}},
        {"</a>", 0, false, "No root element", Ill | BadContent, {}},
        {"<a><!x></a>", 0, false, "Incorrect ! tag at offset 3", Ill, {{0, 11, 3, 4, 0, 0, 0, 1, First | BadContent}}},
        {"<a>x<b", 0, false, "Element tag at offset 4 unterminated", Ill | BadContent,
         {{0, 3, 3, 0, 0, 0, 0, 1, First | Unended}}},
        {"<A></a>", 0, false, "No start tag for end tag 'a' at offset 3", Ill | BadContent,
         {{0, 3, 3, 0, 0, 0, 0, 1, First | Unended}}},
        {"<A></a>", DocumentFlags::IgnoreCase, true, "", 0, {{0, 7, 3, 4, 0, 0, 0, 1, First}}},
        // An end tag closes an element whose name goes on with one of " =/[]".
        {"<a=1></a>", 0, true, "", 0, {{0, 9, 5, 4, 0, 0, 0, 1, First}}},
        {"<ab></a></ab>", 0, false, "No start tag for end tag 'a' at offset 4", Ill,
         {{0, 13, 4, 5, 0, 0, 0, 1, First | BadContent}}},
        {"<a><b/><c /></a >", 0, true, "", 0,
         {{0, 17, 3, 5, 0, 2, 0, 1, First},
          {3, 4, 4, 0, 1, 0, 3, 3, First | 1},
          {7, 5, 5, 0, 1, 0, 0, 2, 1}}},
    };
    // For each case, the return value and CheckWellFormed must agree, record 0 must span the whole
    // text, and StructureFault must report nothing.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        XmlDocument doc;
        doc.documentFlags = c.documentFlags;
        EXPECT_EQ(doc.SetDocumentText(c.text), c.wellFormed);
        EXPECT_EQ(doc.CheckWellFormed(), c.wellFormed);
        EXPECT_EQ(doc.resultText, c.result);
        EXPECT_EQ(doc.elements.At(0).flags, c.rootFlags);
        EXPECT_EQ(doc.elements.At(0).length, static_cast<int>(std::string(c.text).size()));
        EXPECT_EQ(doc.elements.At(0).firstChild, c.records.empty() ? 0 : 1);
        ExpectRecords(doc, c.records);
        EXPECT_EQ(StructureFault(doc), "");
    }
}

TEST(XmlParser, ReparseStartsOverOnTheSameStore)
{
    XmlDocument doc;
    ASSERT_TRUE(doc.SetDocumentText("<r><a x='1'><b/></a><c></c></r>"));
    // Position, saved positions, released chain and root flags are all set to unrelated values to
    // show that a parse resets each of them.
    doc.SetPosition(1, 2, 3);
    doc.savedPositions.Allocate();
    doc.releasedChain = 4;
    doc.elements.At(0).flags = Ill;

    EXPECT_FALSE(doc.SetDocumentText("<x><y></x>"));
    EXPECT_EQ(doc.nextFreeElement, 3);
    EXPECT_EQ(doc.releasedChain, 0);
    EXPECT_EQ(doc.savedPositions.buckets, nullptr);
    EXPECT_EQ(doc.parentPosition + doc.currentPosition + doc.childPosition, 0);
    EXPECT_EQ(doc.currentNodeType, 0);
    EXPECT_EQ(doc.currentElementText, nullptr);
    // Reused records carry nothing of their earlier contents.
    ExpectRecords(doc, {{0, 10, 3, 4, 0, 2, 0, 1, First}, {3, 3, 3, 0, 1, 0, 0, 2, First | Unended | 1}});
    EXPECT_EQ(StructureFault(doc), "");
}

TEST(XmlParser, ParseContentLinksMarkupUnderAGivenRecord)
{
    XmlDocument doc;
    ASSERT_TRUE(doc.SetDocumentText("<r><a/></r>"));
    // The scratch record takes index 3, after r and a, so the parsed markup's records start at 4.
    const int scratch = doc.AllocateElement();
    doc.elements.At(scratch).Clear();
    doc.elements.At(scratch).SetLevel(2);
    doc.resultText = "kept from before";

    ScanCursor cursor("<b>1</b><c><d/>", 0);
    cursor.nextOffset = 5;
    const int first = doc.ParseContent(scratch, cursor);

    EXPECT_EQ(first, 4);
    // The new error replaces the earlier result text.
    EXPECT_EQ(doc.resultText, "Element 'c' at offset 8 not ended");
    const ElementRecord& t = doc.elements.At(scratch);
    // The record parsed under gets IllFormed added to its level, and its first child is the first
    // parsed element.
    EXPECT_EQ(t.flags, Ill | 2);
    EXPECT_EQ(t.firstChild, 4);
    EXPECT_EQ(t.start, 0);
    // Offsets count from the markup's start; levels from the record parsed under.
    const struct {
        int index, start, length, next, previous, flags;
    } expected[] = {
        {4, 0, 8, 5, 6, First | 2},
        {5, 8, 3, 6, 4, Unended | 2},
        {6, 11, 4, 0, 5, 2},
    };
    for (const auto& e : expected) {
        SCOPED_TRACE(e.index);
        const ElementRecord& r = doc.elements.At(e.index);
        EXPECT_EQ(r.parent, scratch);
        EXPECT_EQ(r.start, e.start);
        EXPECT_EQ(r.length, e.length);
        EXPECT_EQ(r.nextSibling, e.next);
        EXPECT_EQ(r.previousSibling, e.previous);
        EXPECT_EQ(r.flags, e.flags);
    }
    // The document's own records are untouched.
    EXPECT_EQ(doc.elements.At(1).firstChild, 2);
    EXPECT_EQ(doc.elements.At(0).flags, 0);
}

TEST(XmlParser, OverlongTagsAreMalformed)
{
    // The packed record holds start tags below 1 MiB and end tags below 512 bytes.
    const std::string longEnd = "<r><a></a" + std::string(600, ' ') + "></r>";
    XmlDocument doc;
    EXPECT_FALSE(doc.SetDocumentText(longEnd.c_str()));
    EXPECT_EQ(doc.resultText, "Element end tag at offset 6 too long");
    EXPECT_EQ(doc.elements.At(2).flags, First | Unended | 1);
    EXPECT_EQ(doc.elements.At(1).flags, First | BadContent);
    EXPECT_EQ(StructureFault(doc), "");

    const std::string longStart = "<r><a" + std::string(ElementRecord::MaxStartTagLength, ' ') + "/></r>";
    EXPECT_FALSE(doc.SetDocumentText(longStart.c_str()));
    EXPECT_EQ(doc.resultText, "Element tag at offset 3 too long");
    // Only r is recorded, since the overlong tag of a never becomes an element.
    EXPECT_EQ(doc.nextFreeElement, 2);
    EXPECT_EQ(StructureFault(doc), "");

    // The start tag "<a" + (Max - 4) spaces + "/>" and the end tag "</r" + (MaxEnd - 4) spaces +
    // ">" come to exactly the two maximum lengths.
    const std::string longest = "<r><a" + std::string(ElementRecord::MaxStartTagLength - 4, ' ') + "/></r" +
                                std::string(ElementRecord::MaxEndTagLength - 4, ' ') + ">";
    EXPECT_TRUE(doc.SetDocumentText(longest.c_str()));
    EXPECT_EQ(doc.elements.At(2).StartTagLength(), ElementRecord::MaxStartTagLength);
    EXPECT_EQ(doc.elements.At(1).EndTagLength(), ElementRecord::MaxEndTagLength);
    EXPECT_EQ(StructureFault(doc), "");
}

TEST(XmlParser, DeepNestingNeedsNoRecursion)
{
    // Deeper than a level holds: levels stop at 65,535.
    const int depth = 70000;
    std::string text;
    for (int i = 0; i < depth; ++i)
        text += "<a>";
    for (int i = 0; i < depth; ++i)
        text += "</a>";
    XmlDocument doc;
    EXPECT_TRUE(doc.SetDocumentText(text.c_str()));
    // The innermost element, record 70000, is "<a></a>", 7 bytes, and its level stays at the
    // largest value a level holds.
    EXPECT_EQ(doc.elements.At(depth).Level(), 0xFFFF);
    EXPECT_EQ(doc.elements.At(depth).length, 7);
    EXPECT_EQ(doc.elements.At(1).length, static_cast<int>(text.size()));
    EXPECT_EQ(StructureFault(doc), "");

    // Never ended, the whole run becomes siblings at the top.
    text.resize(static_cast<std::size_t>(depth) * 3);
    EXPECT_FALSE(doc.SetDocumentText(text.c_str()));
    EXPECT_EQ(doc.resultText, "Root element has sibling");
    EXPECT_EQ(doc.elements.At(depth).parent, 0);
    EXPECT_EQ(doc.elements.At(depth).flags, Unended);
    // Record 1's previous index wraps to the last of the 70000 top-level siblings.
    EXPECT_EQ(doc.elements.At(1).previousSibling, depth);
    EXPECT_EQ(StructureFault(doc), "");
}

TEST(XmlParser, OpenTagStackGrowsGeometrically)
{
    OpenTagStack stack;
    std::vector<int> capacities;
    for (int i = 0; i < 19; ++i) {
        stack.Push();
        // Long enough to live outside the string, so a move that loses or doubles it shows.
        stack.Top().text = "open tag text of some length " + std::to_string(i);
        capacities.push_back(stack.capacity);
    }
    // Capacity starts at 6 and then goes to 18 and 42, each step being twice the old capacity plus
    // 6.
    EXPECT_EQ(capacities[0], 6);
    EXPECT_EQ(capacities[5], 6);
    EXPECT_EQ(capacities[6], 18);
    EXPECT_EQ(capacities[18], 42);
    EXPECT_EQ(stack.topIndex, 18);
    // Records survive the moves; popping keeps what lies above the top.
    EXPECT_EQ(stack.At(3).text, "open tag text of some length 3");
    stack.Pop();
    stack.Pop();
    // Push does not clear the record it reuses, so index 17 still holds its text.
    stack.Push();
    EXPECT_EQ(stack.Top().text, "open tag text of some length 17");
    EXPECT_EQ(stack.capacity, 42);
}

}  // namespace
