/*
 * Exercises how an XmlDocument moves through an already parsed text. It covers element steps
 * (FindElement, EnterElement, LeaveElement, FindSibling, FindChildElement), element paths and
 * names, node-by-node walks with FindNextNode and a kind mask, and positions saved under names in
 * a hashed table. Every check reads the same three indices (parent, current, child) that all these
 * calls share. A document that has just been parsed starts with all three at 0. Each test first
 * parses a text with SetDocumentText and then moves.
 */
#include "XmlDocument.h"
#include "xml_invariants.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

namespace {

// Packs the three position indices into one tuple so a single EXPECT_EQ compares the whole
// position.
std::tuple<int, int, int> Position(const XmlDocument& doc)
{
    return {doc.parentPosition, doc.currentPosition, doc.childPosition};
}

TEST(ElementMoves, WalkAPathAndItsSiblings)
{
    XmlDocument doc;
    ASSERT_TRUE(doc.SetDocumentText("<config><user>x</user><user>y</user></config>"));
    const int config = NthElement(doc, 1), user1 = NthElement(doc, 2), user2 = NthElement(doc, 3);

    // Names compare only up to the '/', so from the top this selects config as current and does
    // not reach user.
    ASSERT_TRUE(doc.FindElement("config/user"));
    EXPECT_EQ(Position(doc), std::make_tuple(0, config, 0));
    // Entering makes the current element the parent and leaves nothing current and no child
    // selected. The node type goes to 0.
    ASSERT_TRUE(doc.EnterElement());
    EXPECT_EQ(Position(doc), std::make_tuple(config, 0, 0));
    EXPECT_EQ(doc.currentNodeType, 0);
    // Each FindElement searches forward from the current element among the parent's children, so
    // two calls give the two users in order.
    ASSERT_TRUE(doc.FindElement("user"));
    EXPECT_EQ(doc.currentPosition, user1);
    ASSERT_TRUE(doc.FindElement("user"));
    EXPECT_EQ(doc.currentPosition, user2);
    // With no later sibling named user, the call fails and the position stays exactly as it was.
    EXPECT_FALSE(doc.FindElement("user"));
    EXPECT_EQ(Position(doc), std::make_tuple(config, user2, 0));
    // Leaving moves the parent back into current and keeps the element it left as the child, here
    // user2.
    ASSERT_TRUE(doc.LeaveElement());
    EXPECT_EQ(Position(doc), std::make_tuple(0, config, user2));
    // At the top level, config is the only element, so a search for user finds nothing.
    EXPECT_FALSE(doc.FindElement("user"));
    EXPECT_EQ(Position(doc), std::make_tuple(0, config, user2));
    EXPECT_EQ(doc.currentElementText, doc.documentText.c_str());
    // The child user2 starts at offset 22: "<config>" takes 8 bytes and "<user>x</user>" takes 14.
    EXPECT_EQ(doc.childElementText, doc.documentText.c_str() + 22);

    // A second Enter goes into the child that Leave selected.
    ASSERT_TRUE(doc.EnterElement());
    EXPECT_EQ(Position(doc), std::make_tuple(config, user2, 0));
}

TEST(ElementMoves, RefuseAtTheEdgesAndChangeNothing)
{
    XmlDocument doc;
    doc.SetDocumentText("<a><b/></a>");
    // At the top there is no parent to leave and nothing current to enter, so both calls fail.
    EXPECT_FALSE(doc.LeaveElement());
    EXPECT_FALSE(doc.EnterElement());
    EXPECT_EQ(Position(doc), std::make_tuple(0, 0, 0));

    // Standing on a node that is not an element, there is nothing to enter.
    doc.SetDocumentText("<a>t</a>");
    ASSERT_TRUE(doc.FindElement("a"));
    ASSERT_TRUE(doc.EnterElement());
    // Mask 0 accepts any kind of node. The first node inside a is the text "t".
    ASSERT_EQ(doc.FindNextNode(0), XmlNodeType::Text);
    EXPECT_FALSE(doc.EnterElement());
    EXPECT_EQ(doc.currentNodeType, XmlNodeType::Text);
}

// FindSibling(parent, after, name) starts after the given child, or at the first child when that
// is 0. It returns the index it finds, or 0.
TEST(ElementMoves, NamesMatchUpToAPathStepIndexOrAssignment)
{
    XmlDocument doc;
    doc.SetDocumentText("<r><user/><users/><User/></r>");
    const int r = NthElement(doc, 1), user = NthElement(doc, 2), users = NthElement(doc, 3), upper = NthElement(doc, 4);
    const struct {
        const char* name;
        int found;
    } cases[] = {
        {"user", user}, {"user/x", user}, {"user[2]", user}, {"user=1", user}, {"user]", user},
        {"us", 0}, {"users", users}, {"usersx", 0}, {"User", upper}, {"", user}, {nullptr, user},
    };
    for (const auto& c : cases)
        EXPECT_EQ(doc.FindSibling(r, 0, c.name), c.found) << (c.name ? c.name : "null");
    // Starting after user with a null name gives the very next element, users.
    EXPECT_EQ(doc.FindSibling(r, user, nullptr), users);
    // By default the comparison is case-sensitive, so User is not a later "user".
    EXPECT_EQ(doc.FindSibling(r, user, "user"), 0);

    doc.documentFlags = DocumentFlags::IgnoreCase;
    EXPECT_EQ(doc.FindSibling(r, user, "USER"), upper);
    // With IgnoreCase, User counts as the second sibling named user, which gives the index [2].
    EXPECT_EQ(doc.GetElementPath(upper), "/r/User[2]");
}

TEST(ElementMoves, FindChildElementMovesToAnElementFirst)
{
    XmlDocument doc;
    doc.SetDocumentText("<r><a/><b/><a/></r>");
    const int r = NthElement(doc, 1), a1 = NthElement(doc, 2), a2 = NthElement(doc, 4);

    // From the top, r becomes current first; the move stays although no child "x" exists.
    EXPECT_FALSE(doc.FindChildElement("x"));
    EXPECT_EQ(Position(doc), std::make_tuple(0, r, 0));
    ASSERT_TRUE(doc.FindChildElement("a"));
    EXPECT_EQ(Position(doc), std::make_tuple(0, r, a1));
    ASSERT_TRUE(doc.FindChildElement("a"));
    EXPECT_EQ(Position(doc), std::make_tuple(0, r, a2));
    // A failed search keeps the child found last, here a2.
    EXPECT_FALSE(doc.FindChildElement("a"));
    EXPECT_EQ(Position(doc), std::make_tuple(0, r, a2));

    // No element at all: the search looks at the top level and finds nothing.
    XmlDocument none;
    none.SetDocumentText("text");
    EXPECT_FALSE(none.FindChildElement(nullptr));
    EXPECT_EQ(Position(none), std::make_tuple(0, 0, 0));
}

TEST(ElementPath, CountsLikeNamedSiblings)
{
    XmlDocument doc;
    doc.SetDocumentText("<config><user>x</user><wlan/><user>y</user><wlan><ssid/></wlan></config>");
    // An index appears only from the second same-named sibling on, so the first user has none
    // while the later one gets [2]. Index 0 yields an empty path and an empty name.
    EXPECT_EQ(doc.GetElementPath(NthElement(doc, 2)), "/config/user");
    EXPECT_EQ(doc.GetElementPath(NthElement(doc, 4)), "/config/user[2]");
    EXPECT_EQ(doc.GetElementPath(NthElement(doc, 6)), "/config/wlan[2]/ssid");
    EXPECT_EQ(doc.GetElementPath(0), "");
    EXPECT_EQ(doc.ElementName(NthElement(doc, 6)), "ssid");
    EXPECT_EQ(doc.ElementName(0), "");
}

// One expected FindNextNode result. mask 0 accepts any kind, kind 0 means no node is found, and
// name is what GetNodeName should give.
struct Step {
    int mask;
    int kind;
    const char* name;
    int offset;  // of the node, or of the element's "<"
};

// Applies FindNextNode steps and checks the kind, the name and where the document stands.
void Walk(XmlDocument& doc, std::initializer_list<Step> steps)
{
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::Message() << "mask " << s.mask << " expecting " << s.kind);
        const auto before = Position(doc);
        const int nodeType = doc.currentNodeType;
        const int kind = doc.FindNextNode(s.mask);
        EXPECT_EQ(kind, s.kind);
        // A failed step must leave the position and the node type unchanged.
        if (!kind) {
            EXPECT_EQ(Position(doc), before);
            EXPECT_EQ(doc.currentNodeType, nodeType);
            continue;
        }
        EXPECT_EQ(doc.GetNodeName(), s.name);
        EXPECT_EQ(doc.currentNodeType, kind);
        // On an element, the current index moves to it and the node length is 0. On any other
        // node, the offset is that node's own offset and no child is selected.
        if (kind == XmlNodeType::Element) {
            EXPECT_EQ(doc.elements.At(doc.currentPosition).start, s.offset);
            EXPECT_EQ(doc.currentNodeLength, 0);
        } else {
            EXPECT_EQ(doc.currentNodeOffset, s.offset);
            EXPECT_EQ(doc.childPosition, 0);
        }
    }
}

TEST(NodeMoves, VisitTheNodesBetweenElements)
{
    XmlDocument doc;
    doc.SetDocumentText("<?xml version='1.0'?><!--c--><a>t<b/></a>");
    // The processing instruction "<?xml version='1.0'?>" takes 21 bytes and "<!--c-->" takes 8, so
    // the comment starts at 21 and a starts at 29. Nothing follows a at the top level.
    Walk(doc, {{0, XmlNodeType::ProcessingInstruction, "xml", 0},
               {0, XmlNodeType::Comment, "#comment", 21},
               {0, XmlNodeType::Element, "a", 29},
               {0, 0, "", 0}});
    EXPECT_EQ(doc.currentPosition, NthElement(doc, 1));

    ASSERT_TRUE(doc.EnterElement());
    // The text "t" sits right after "<a>", at 29 + 3 = 32.
    Walk(doc, {{XmlNodeType::Text, XmlNodeType::Text, "#text", 32}});
    // No element comes before the text inside a, so nothing is current and there is no current
    // element text.
    EXPECT_EQ(doc.currentPosition, 0);
    EXPECT_EQ(doc.currentNodeLength, 1);
    EXPECT_EQ(doc.currentElementText, nullptr);
    Walk(doc, {{XmlNodeType::Element, XmlNodeType::Element, "b", 33}, {0, 0, "", 0}});
    EXPECT_EQ(doc.currentPosition, NthElement(doc, 2));
}

TEST(NodeMoves, SkipElementsAndKindsOutsideTheMask)
{
    XmlDocument doc;
    doc.SetDocumentText("<r> <x><!--in--></x><!--out--><?p?></q><1>z</r>");
    ASSERT_TRUE(doc.FindElement("r"));
    ASSERT_TRUE(doc.EnterElement());
    // The comment inside x is never visited: x is passed over by its extent.
    Walk(doc, {{XmlNodeType::Comment, XmlNodeType::Comment, "#comment", 20},
               {XmlNodeType::UnmatchedEndTag | XmlNodeType::MalformedNode, XmlNodeType::UnmatchedEndTag, "q", 35},
               {0, XmlNodeType::MalformedNode, "", 39},
               {0, XmlNodeType::Text, "#text", 42},
               {0, 0, "", 0}});
    // Passing over x while searching leaves x as the current element, although x itself was never
    // returned.
    EXPECT_EQ(doc.currentPosition, NthElement(doc, 2));

    doc.ResetPosition();
    ASSERT_TRUE(doc.FindElement("r"));
    ASSERT_TRUE(doc.EnterElement());
    // A whitespace-only run also takes the name "#text" but reports its own kind. There is no
    // CDATA section, so the last step finds nothing.
    Walk(doc, {{XmlNodeType::Whitespace, XmlNodeType::Whitespace, "#text", 3},
               {XmlNodeType::ProcessingInstruction, XmlNodeType::ProcessingInstruction, "p", 30},
               {XmlNodeType::CDataSection, 0, "", 0}});
}

TEST(NodeMoves, NamesOfDeclarations)
{
    XmlDocument doc;
    doc.SetDocumentText("<!DOCTYPE root [<!ENTITY e 'x'>]><![CDATA[c]]><root/>");
    // The doctype is named by its root. Its internal subset "[<!ENTITY e 'x'>]" (17 bytes) does
    // not end it early, so "<!DOCTYPE root " (15) plus 17 plus ">" puts the CDATA section at 33.
    // The 13-byte CDATA section then puts root at 46.
    Walk(doc, {{0, XmlNodeType::DocumentType, "root", 0},
               {0, XmlNodeType::CDataSection, "#cdata-section", 33},
               {0, XmlNodeType::Element, "root", 46}});
}

TEST(NodeMoves, EmptyAndUnendedElementsHaveNoNodes)
{
    // In the first text, a is empty. In the second, a is unended, so "x" is not inside it. Either
    // way, entering a finds no nodes.
    for (const char* text : {"<r><a/>x</r>", "<r><a>x</r>"}) {
        XmlDocument doc;
        doc.SetDocumentText(text);
        ASSERT_TRUE(doc.FindElement("r"));
        ASSERT_TRUE(doc.EnterElement());
        ASSERT_TRUE(doc.FindElement("a"));
        ASSERT_TRUE(doc.EnterElement());
        Walk(doc, {{0, 0, "", 0}});
    }
}

TEST(NamedPositions, SaveAndRestoreEachKindOfPosition)
{
    XmlDocument doc;
    doc.SetDocumentText("<r><a><b/></a><c>t</c></r>");
    const int r = NthElement(doc, 1), a = NthElement(doc, 2), b = NthElement(doc, 3), c = NthElement(doc, 4);
    // A null name cannot be saved, and a name never saved cannot be restored.
    EXPECT_FALSE(doc.SaveNamedPosition(nullptr));
    EXPECT_FALSE(doc.RestoreNamedPosition("p"));

    doc.SetPosition(r, a, b);
    ASSERT_TRUE(doc.SaveNamedPosition("child"));
    doc.SetPosition(r, a, 0);
    ASSERT_TRUE(doc.SaveNamedPosition("current"));
    doc.SetPosition(a, 0, 0);
    ASSERT_TRUE(doc.SaveNamedPosition("parent"));
    // On a node, the element before it is what is kept.
    doc.SetPosition(r, c, 0);
    ASSERT_TRUE(doc.EnterElement());
    ASSERT_EQ(doc.FindNextNode(0), XmlNodeType::Text);
    ASSERT_TRUE(doc.SaveNamedPosition("node"));

    doc.ResetPosition();
    ASSERT_TRUE(doc.RestoreNamedPosition("child"));
    EXPECT_EQ(Position(doc), std::make_tuple(r, a, b));
    ASSERT_TRUE(doc.RestoreNamedPosition("current"));
    EXPECT_EQ(Position(doc), std::make_tuple(r, a, 0));
    ASSERT_TRUE(doc.RestoreNamedPosition("parent"));
    EXPECT_EQ(Position(doc), std::make_tuple(a, 0, 0));
    ASSERT_TRUE(doc.RestoreNamedPosition("node"));
    // Only the element before the node comes back: c is the parent, nothing is current, and the
    // node itself is not restored.
    EXPECT_EQ(Position(doc), std::make_tuple(c, 0, 0));
    EXPECT_EQ(doc.currentNodeLength, 0);

    // Saving a name again replaces it; names differ by letter case.
    doc.SetPosition(r, c, 0);
    ASSERT_TRUE(doc.SaveNamedPosition("child"));
    doc.ResetPosition();
    ASSERT_TRUE(doc.RestoreNamedPosition("child"));
    EXPECT_EQ(Position(doc), std::make_tuple(r, c, 0));
    EXPECT_FALSE(doc.RestoreNamedPosition("Child"));

    // A parse drops every name.
    doc.SetDocumentText("<r/>");
    EXPECT_FALSE(doc.RestoreNamedPosition("current"));
}

TEST(NamedPositions, BucketIsTheByteSumModuloSeven)
{
    // Bytes are summed as unsigned values, so "\xFF\x01" sums to 256 rather than wrapping.
    EXPECT_EQ(XmlDocument::SavedPositionBucket(""), 0);
    EXPECT_EQ(XmlDocument::SavedPositionBucket("a"), 97 % 7);
    EXPECT_EQ(XmlDocument::SavedPositionBucket("\xFF\x01"), 256 % 7);
}

TEST(NamedPositions, BucketGrowsTo14Then38)
{
    XmlDocument doc;
    doc.SetDocumentText("<r><a/></r>");
    // "A" and one to fifteen bytes 7: the byte sums differ by multiples of 7, so one bucket.
    std::vector<std::string> names;
    // Each name adds multiples of 7 to the byte sum of "A", so all 15 names land in one bucket.
    for (int k = 0; k < 15; ++k)
        names.push_back("A" + std::string(static_cast<std::size_t>(k) + 1, '\x07'));
    const int bucket = XmlDocument::SavedPositionBucket(names[0].c_str());
    std::vector<std::size_t> sizes;
    for (std::size_t k = 0; k < names.size(); ++k) {
        ASSERT_EQ(XmlDocument::SavedPositionBucket(names[k].c_str()), bucket);
        doc.SetPosition(0, 0, 0);
        // Alternating 0 and 1 lets the restore loop below tell the entries apart.
        doc.parentPosition = static_cast<int>(k % 2);
        ASSERT_TRUE(doc.SaveNamedPosition(names[k].c_str()));
        sizes.push_back(doc.savedPositions.buckets[bucket].size());
    }
    // The bucket holds 2 entries for the first two names, grows to 14 at the third and to 38 at
    // the fifteenth.
    EXPECT_EQ(sizes[0], 2u);
    EXPECT_EQ(sizes[1], 2u);
    EXPECT_EQ(sizes[2], 14u);
    EXPECT_EQ(sizes[13], 14u);
    EXPECT_EQ(sizes[14], 38u);

    const SavedPositionTable::Bucket& entries = doc.savedPositions.buckets[bucket];
    // Entries are filled in saving order. Unused slots stay after them, and only the very last
    // slot carries LastEntry.
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const bool used = i < names.size();
        EXPECT_EQ((entries[i].flags & SavedPositionFlags::EntryUsed) != 0, used) << i;
        EXPECT_EQ((entries[i].flags & SavedPositionFlags::LastEntry) != 0, i + 1 == entries.size()) << i;
        if (used) {
            EXPECT_EQ(entries[i].name, names[i]);
        }
    }
    for (std::size_t k = 0; k < names.size(); ++k) {
        ASSERT_TRUE(doc.RestoreNamedPosition(names[k].c_str()));
        EXPECT_EQ(doc.parentPosition, static_cast<int>(k % 2));
    }
    // This name falls in the same bucket but was never saved, so the lookup finds nothing.
    EXPECT_FALSE(doc.RestoreNamedPosition(("A" + std::string(22, '\x07')).c_str()));
}

}  // namespace
