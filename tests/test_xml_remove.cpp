/*
 * Tests how removing elements and nodes changes the text, the position, the node fields and the
 * element records of an XmlDocument. A table of cases runs through one parameterized test: StandOn
 * puts the document on a path, the case's operation moves further if needed and removes, then the
 * text, PositionNames, node type, offset and length are checked and ExpectMatchesFreshParse is
 * applied. Separate tests cover outer markup, clearing of ContentIllFormed after stray end tags
 * are removed, and the release of removed records along with the saved positions named on them.
 */
#include "XmlDocument.h"
#include "xml_edit_fixture.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using Op = std::function<bool(XmlDocument&)>;

const char* const kRAB = "<r>\r\n<a/>\r\n<b/>\r\n</r>";

struct RemoveCase {
    const char* label;
    const char* text;
    const char* path;  // where the document stands
    Op op;             // moves further if need be, then removes
    bool result;
    const char* expected;  // the text afterwards
    // Names of parent, current and child joined by '/', with "-" where that slot is empty.
    const char* position;  // parent/current/child names afterwards
    int nodeType;          // the current node afterwards
    int nodeOffset;
    int nodeLength;
};

// Prints only the label, so gtest names each failing case by it.
std::ostream& operator<<(std::ostream& os, const RemoveCase& c) { return os << c.label; }

class Removal : public ::testing::TestWithParam<RemoveCase> {};

TEST_P(Removal, TextPositionAndRecords)
{
    const RemoveCase& c = GetParam();
    XmlDocument doc;
    ASSERT_TRUE(StandOn(doc, c.text, c.path));
    EXPECT_EQ(c.op(doc), c.result);
    EXPECT_EQ(doc.documentText, c.expected);
    EXPECT_EQ(PositionNames(doc), c.position);
    EXPECT_EQ(doc.currentNodeType, c.nodeType);
    EXPECT_EQ(doc.currentNodeOffset, c.nodeOffset);
    EXPECT_EQ(doc.currentNodeLength, c.nodeLength);
    ExpectMatchesFreshParse(doc);
}

bool RemoveElement(XmlDocument& doc) { return doc.RemoveElement(); }
bool RemoveCurrentNode(XmlDocument& doc) { return doc.RemoveCurrentNode(); }

Op RemoveChild(const char* name)
{
    // Selects the named child first and removes only if that succeeds.
    return [=](XmlDocument& doc) { return doc.FindChildElement(name) && doc.RemoveChildElement(); };
}

// Enters the current element, moves to the first node of the kind and removes it.
Op RemoveNodeInside(int kind)
{
    // Each step must succeed before the next runs, so a missing node leaves the document
    // unchanged.
    return [=](XmlDocument& doc) { return doc.EnterElement() && doc.FindNextNode(kind) && doc.RemoveCurrentNode(); };
}

constexpr int kElement = XmlNodeType::Element;

INSTANTIATE_TEST_SUITE_P(Elements, Removal, ::testing::Values(
    RemoveCase{"last", kRAB, "r/b", RemoveElement, true, "<r>\r\n<a/>\r\n</r>", "r/a/-", kElement, 0, 0},
    RemoveCase{"first", kRAB, "r/a", RemoveElement, true, "<r>\r\n<b/>\r\n</r>", "r/-/-", 0, 0, 0},
    RemoveCase{"text_follows", "<r><a/> x</r>", "r/a", RemoveElement, true, "<r> x</r>", "r/-/-", 0, 0, 0},
    RemoveCase{"descendants", "<r><a><b><c/></b>t</a> <d/></r>", "r/a", RemoveElement, true, "<r><d/></r>",
               "r/-/-", 0, 0, 0},
    RemoveCase{"root", "<r/>\r\n", "r", RemoveElement, true, "", "-/-/-", 0, 0, 0},
    RemoveCase{"last_child", kRAB, "r", RemoveChild("b"), true, "<r>\r\n<a/>\r\n</r>", "-/r/a", kElement, 0, 0},
    RemoveCase{"first_child", kRAB, "r", RemoveChild("a"), true, "<r>\r\n<b/>\r\n</r>", "-/r/-", kElement, 0, 0},
    RemoveCase{"nothing_current", kRAB, "", RemoveElement, false, kRAB, "-/-/-", 0, 0, 0},
    RemoveCase{"no_child", kRAB, "r", [](XmlDocument& d) { return d.RemoveChildElement(); }, false, kRAB, "-/r/-",
               kElement, 0, 0}));

INSTANTIATE_TEST_SUITE_P(Nodes, Removal, ::testing::Values(
    // Only the element's own bytes go; the whitespace before it becomes the current node.
    RemoveCase{"element", kRAB, "r/b", RemoveCurrentNode, true, "<r>\r\n<a/>\r\n\r\n</r>", "r/a/-",
               XmlNodeType::Whitespace, 9, 2},
    RemoveCase{"only_element", "<r><a/></r>", "r/a", RemoveCurrentNode, true, "<r></r>", "r/-/-", 0, 0, 0},
    RemoveCase{"comment", "<r><a/><!--c--><b/></r>", "r/a",
               [](XmlDocument& d) { return d.FindNextNode(XmlNodeType::Comment) && d.RemoveCurrentNode(); }, true,
               "<r><a/><b/></r>", "r/a/-", kElement, 0, 0},
    RemoveCase{"top_level", "<!--c--><r/>", "",
               [](XmlDocument& d) { return d.FindNextNode(XmlNodeType::Comment) && d.RemoveCurrentNode(); }, true,
               "<r/>", "-/-/-", 0, 0, 0},
    RemoveCase{"text_before", "<r>x<!--c--><b/></r>", "r", RemoveNodeInside(XmlNodeType::Comment), true,
               "<r>x<b/></r>", "r/-/-", XmlNodeType::Text, 3, 1},
    // The node before keeps the kind that navigation gives it.
    RemoveCase{"after_stray_end_tag", "<r></x>t<b/></r>", "r", RemoveNodeInside(XmlNodeType::Text), true,
               "<r></x><b/></r>", "r/-/-", XmlNodeType::UnmatchedEndTag, 3, 4},
    RemoveCase{"after_malformed", "<r><1>t<b/></r>", "r", RemoveNodeInside(XmlNodeType::Text), true,
               "<r><1><b/></r>", "r/-/-", XmlNodeType::MalformedNode, 3, 3},
    RemoveCase{"stray_end_tag", "<r><a/></x></r>", "r", RemoveNodeInside(XmlNodeType::UnmatchedEndTag), true,
               "<r><a/></r>", "r/a/-", kElement, 0, 0},
    RemoveCase{"nothing", kRAB, "", RemoveCurrentNode, false, kRAB, "-/-/-", 0, 0, 0}));

TEST(Removal, OuterMarkup)
{
    XmlDocument doc;
    doc.SetDocumentText("<r>\r\n<a/> x<b>t</b> \t\r\n</r>");
    ASSERT_TRUE(doc.FindElement("r"));
    const int r = doc.currentPosition;
    const int a = doc.elements.At(r).firstChild;
    const int b = doc.elements.At(a).nextSibling;
    // a is followed by text, so its outer markup stops at its tag. b is followed by whitespace up
    // to r's end tag, so that whitespace belongs to b.
    EXPECT_EQ(doc.GetOuterMarkupAt(a), "<a/>");
    EXPECT_EQ(doc.GetOuterMarkupAt(b), "<b>t</b> \t\r\n");
    EXPECT_EQ(doc.GetOuterMarkupAt(0), "");
}

// A stray end tag flags its parent's content; once it is gone and nothing else is wrong there,
// the flag goes too.
TEST(Removal, StrayEndTagClearsContentIllFormed)
{
    XmlDocument doc;
    ASSERT_TRUE(StandOn(doc, "<r><a></x></a><b></y><!--c--></z></b></r>", "r/a"));
    const int a = doc.currentPosition;
    ASSERT_TRUE(doc.FindElement("b"));
    const int b = doc.currentPosition;
    ASSERT_TRUE(doc.elements.At(a).flags & ElementFlags::ContentIllFormed);
    ASSERT_TRUE(doc.elements.At(b).flags & ElementFlags::ContentIllFormed);

    ASSERT_TRUE(doc.EnterElement());
    ASSERT_EQ(doc.FindNextNode(XmlNodeType::UnmatchedEndTag), XmlNodeType::UnmatchedEndTag);
    ASSERT_TRUE(doc.RemoveCurrentNode());
    // After "</y>" is removed, "</z>" still keeps b's content flagged. Once it goes too, b is
    // clear while a, which still holds "</x>", keeps its flag.
    EXPECT_TRUE(doc.elements.At(b).flags & ElementFlags::ContentIllFormed);  // </z> is left
    ASSERT_EQ(doc.FindNextNode(XmlNodeType::UnmatchedEndTag), XmlNodeType::UnmatchedEndTag);
    ASSERT_TRUE(doc.RemoveCurrentNode());
    EXPECT_FALSE(doc.elements.At(b).flags & ElementFlags::ContentIllFormed);
    EXPECT_TRUE(doc.elements.At(a).flags & ElementFlags::ContentIllFormed);
    EXPECT_EQ(doc.documentText, "<r><a></x></a><b><!--c--></b></r>");
    // The comment that came before the removed "</z>" is left as the current node.
    EXPECT_EQ(doc.currentNodeType, XmlNodeType::Comment);
    ExpectMatchesFreshParse(doc);
}

// Removed records are given back; names saved on them go, the others keep their order.
TEST(Removal, ReleasesSubtreeAndPrunesSavedPositions)
{
    XmlDocument doc;
    doc.SetDocumentText("<r><a><b><c/></b></a><d/><e/></r>");
    // "d", "k" and "r" share a bucket.
    const int bucket = XmlDocument::SavedPositionBucket("d");
    ASSERT_EQ(XmlDocument::SavedPositionBucket("k"), bucket);
    ASSERT_EQ(XmlDocument::SavedPositionBucket("r"), bucket);
    ASSERT_TRUE(MoveTo(doc, "r/d"));
    ASSERT_TRUE(doc.SaveNamedPosition("d"));
    ASSERT_TRUE(MoveTo(doc, "r/a/b"));
    ASSERT_TRUE(doc.SaveNamedPosition("k"));
    ASSERT_TRUE(doc.FindChildElement("c"));
    ASSERT_TRUE(doc.SaveNamedPosition("c"));
    ASSERT_TRUE(MoveTo(doc, "r/e"));
    ASSERT_TRUE(doc.SaveNamedPosition("r"));

    ASSERT_TRUE(MoveTo(doc, "r/a"));
    const int a = doc.currentPosition;
    const int b = doc.elements.At(a).firstChild;
    const int c = doc.elements.At(b).firstChild;
    ASSERT_TRUE(doc.RemoveElement());
    EXPECT_EQ(doc.documentText, "<r><d/><e/></r>");
    // a and its descendants b and c are all flagged Released, and the released chain starts at a.
    for (int index : {a, b, c})
        EXPECT_EQ(doc.elements.At(index).flags, ElementFlags::Released) << index;
    EXPECT_EQ(doc.releasedChain, a);
    ExpectMatchesFreshParse(doc);

    // Names saved on b and c go with them: "k" from the shared bucket, "c" from its own.
    EXPECT_FALSE(doc.RestoreNamedPosition("k"));
    EXPECT_FALSE(doc.RestoreNamedPosition("c"));
    const SavedPositionTable::Bucket& entries = doc.savedPositions.buckets[bucket];
    ASSERT_GE(entries.size(), 3u);
    // The remaining entries move up to fill the gap in their saved order, and the slot after them
    // is unused.
    EXPECT_EQ(entries[0].name, "d");
    EXPECT_EQ(entries[1].name, "r");
    EXPECT_FALSE(entries[2].flags & SavedPositionFlags::EntryUsed);
    ASSERT_TRUE(doc.RestoreNamedPosition("d"));
    EXPECT_EQ(PositionNames(doc), "r/d/-");
    ASSERT_TRUE(doc.RestoreNamedPosition("r"));
    EXPECT_EQ(PositionNames(doc), "r/e/-");
}

}  // namespace
