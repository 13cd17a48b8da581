/*
 * Tests the insertion routines AddElement, AddElementNumber, AddMarkup and AppendNode through one
 * parameterized check. Each row stands the document on a path, runs its operation, then compares
 * the return value, the whole text, the parent/current/child names and the element records
 * afterwards. Rows are grouped by routine. Plain tests then check record fields, flags, error
 * messages and saved positions after an insertion. Paths and position strings name elements by
 * tag, with "-" where a level holds nothing.
 */
#include "XmlDocument.h"
#include "xml_edit_fixture.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using E = XmlEditFlags;
using Op = std::function<bool(XmlDocument&)>;

// Shared starting text: root r with one child a, laid out with CR LF breaks that the rows keep or
// add to.
const char* const kRA = "<r>\r\n<a/>\r\n</r>";

struct InsertCase {
    const char* label;
    const char* text;
    const char* path;  // where the document stands before the insertion
    // Run once on the prepared document; its bool is compared with result.
    Op op;
    bool result;
    const char* expected;   // the text afterwards
    const char* position;   // parent/current/child names afterwards
};

// Names each row by its label in test output.
std::ostream& operator<<(std::ostream& os, const InsertCase& c) { return os << c.label; }

class Insertion : public ::testing::TestWithParam<InsertCase> {};

TEST_P(Insertion, TextPositionAndRecords)
{
    const InsertCase& c = GetParam();
    XmlDocument doc;
    // ASSERT stops a row whose start path cannot be reached before its operation runs.
    ASSERT_TRUE(StandOn(doc, c.text, c.path));
    EXPECT_EQ(c.op(doc), c.result);
    EXPECT_EQ(doc.documentText, c.expected);
    EXPECT_EQ(PositionNames(doc), c.position);
    // Refused and partial insertions go through the same record check, so they too must leave
    // records that agree with the text.
    ExpectMatchesFreshParse(doc);
}

Op Add(const char* name, const char* value, int flags)
{
    // The lambda copies the pointers, which point to string literals, so the Op can run after Add
    // returns.
    return [=](XmlDocument& doc) { return doc.AddElement(name, value, flags); };
}

Op Markup(const char* markup, int flags)
{
    return [=](XmlDocument& doc) { return doc.AddMarkup(markup, flags); };
}

// By default the new element goes after the current one with a CR LF before it, becomes current
// under the same parent, and has no child; NoLineBreaks drops that break. An empty value writes an
// empty tag as null does. NoEndTag leaves the start tag open and is refused when a value is given.
// In an empty document the first element is followed by a break.
INSTANTIATE_TEST_SUITE_P(AddElement, Insertion, ::testing::Values(
    InsertCase{"after", kRA, "r/a", Add("n", nullptr, 0), true, "<r>\r\n<a/>\r\n<n/>\r\n</r>", "r/n/-"},
    InsertCase{"before", kRA, "r/a", Add("n", nullptr, E::InsertBefore), true,
               "<r>\r\n<n/>\r\n<a/>\r\n</r>", "r/n/-"},
    InsertCase{"no_breaks", kRA, "r/a", Add("n", nullptr, E::NoLineBreaks), true,
               "<r>\r\n<a/><n/>\r\n</r>", "r/n/-"},
    InsertCase{"escaped", kRA, "r/a", Add("n", "a<b", 0), true, "<r>\r\n<a/>\r\n<n>a&lt;b</n>\r\n</r>", "r/n/-"},
    InsertCase{"cdata", kRA, "r/a", Add("n", "a<b", E::AsCData), true,
               "<r>\r\n<a/>\r\n<n><![CDATA[a<b]]></n>\r\n</r>", "r/n/-"},
    InsertCase{"quotes", kRA, "r/a", Add("n", "'&amp;", E::EscapeQuotes | E::KeepReferences), true,
               "<r>\r\n<a/>\r\n<n>&apos;&amp;</n>\r\n</r>", "r/n/-"},
    InsertCase{"empty_value", kRA, "r/a", Add("n", "", 0), true, "<r>\r\n<a/>\r\n<n/>\r\n</r>", "r/n/-"},
    InsertCase{"spaced", kRA, "r/a", Add("n", nullptr, E::SpacedEmptyTag), true,
               "<r>\r\n<a/>\r\n<n />\r\n</r>", "r/n/-"},
    InsertCase{"no_end_tag", kRA, "r/a", Add("n", nullptr, E::NoEndTag), true, "<r>\r\n<a/>\r\n<n>\r\n</r>",
               "r/n/-"},
    InsertCase{"no_end_tag_with_value", kRA, "r/a", Add("n", "x", E::NoEndTag), false, kRA, "r/a/-"},
    InsertCase{"number", kRA, "r/a", [](XmlDocument& d) { return d.AddElementNumber("n", -5, 0); }, true,
               "<r>\r\n<a/>\r\n<n>-5</n>\r\n</r>", "r/n/-"},
    // ReplaceContent belongs to content replacement and is not passed on.
    InsertCase{"replace_ignored", kRA, "r/a", Add("n", nullptr, E::ReplaceContent), true,
               "<r>\r\n<a/>\r\n<n/>\r\n</r>", "r/n/-"},
    InsertCase{"first_top_level", "", "", Add("r", nullptr, 0), true, "<r/>\r\n", "-/r/-"}));

// AtChildLevel inserts under the current element, which stays current while the new element
// becomes the child. InsertBefore makes it the first child instead of the last. An empty tag
// "<p/>" or an empty "<p></p>" is opened into start and end tags around the new element, on its
// own line unless NoLineBreaks is set. An unended parent gets its end tag written in, and with
// nothing current the call is refused.
INSTANTIATE_TEST_SUITE_P(AtChildLevel, Insertion, ::testing::Values(
    InsertCase{"last_child", kRA, "r", Add("n", nullptr, E::AtChildLevel), true,
               "<r>\r\n<a/>\r\n<n/>\r\n</r>", "-/r/n"},
    InsertCase{"first_child", kRA, "r", Add("n", nullptr, E::AtChildLevel | E::InsertBefore), true,
               "<r>\r\n<n/>\r\n<a/>\r\n</r>", "-/r/n"},
    InsertCase{"empty_tag", "<r><p/></r>", "r/p", Add("n", nullptr, E::AtChildLevel), true,
               "<r><p>\r\n<n/>\r\n</p></r>", "r/p/n"},
    InsertCase{"no_content", "<r><p></p></r>", "r/p", Add("n", nullptr, E::AtChildLevel), true,
               "<r><p>\r\n<n/>\r\n</p></r>", "r/p/n"},
    InsertCase{"empty_tag_no_breaks", "<r><p/></r>", "r/p", Add("n", nullptr, E::AtChildLevel | E::NoLineBreaks),
               true, "<r><p><n/></p></r>", "r/p/n"},
    InsertCase{"no_content_no_breaks", "<r><p></p></r>", "r/p",
               Add("n", nullptr, E::AtChildLevel | E::NoLineBreaks), true, "<r><p><n/></p></r>", "r/p/n"},
    InsertCase{"unended", "<r><p></r>", "r/p", Add("n", "v", E::AtChildLevel | E::NoLineBreaks), true,
               "<r><p><n>v</n></p></r>", "r/p/n"},
    InsertCase{"nothing_current", kRA, "", Add("n", nullptr, E::AtChildLevel), false, kRA, "-/-/-"},
    InsertCase{"markup_nothing_current", kRA, "", Markup("<x/>", E::AtChildLevel), false, kRA, "-/-/-"}));

// A false return does not undo the insertion. The markup stays in the text when it holds more than
// one element, no element, or an unended one, and its first element, if any, becomes current.
// Whitespace around a single element is dropped. At top level the new element follows r and
// replaces it as current.
INSTANTIATE_TEST_SUITE_P(AddMarkup, Insertion, ::testing::Values(
    InsertCase{"one_element", kRA, "r/a", Markup(" <x>1<y/></x> ", 0), true,
               "<r>\r\n<a/>\r\n<x>1<y/></x>\r\n</r>", "r/x/-"},
    InsertCase{"two_elements", kRA, "r/a", Markup("<x/><y/>", 0), false, "<r>\r\n<a/>\r\n<x/><y/>\r\n</r>",
               "r/x/-"},
    InsertCase{"plain", kRA, "r/a", Markup("plain", 0), false, "<r>\r\n<a/>plain\r\n</r>", "r/-/-"},
    InsertCase{"unended", kRA, "r/a", Markup("<x>", 0), false, "<r>\r\n<a/><x>\r\n</r>", "r/x/-"},
    InsertCase{"before_under", kRA, "r", Markup("<x><y/></x>", E::AtChildLevel | E::InsertBefore), true,
               "<r>\r\n<x><y/></x>\r\n<a/>\r\n</r>", "-/r/x"},
    InsertCase{"into_empty", "<r><p/></r>", "r/p", Markup("<x/><y/>", E::AtChildLevel | E::NoLineBreaks), false,
               "<r><p><x/><y/></p></r>", "r/p/x"},
    InsertCase{"top_level", "<r/>", "r", Markup("<!--c--><s/>", 0), true, "<r/><s/>\r\n", "-/s/-"}));

// Each row leaves the new node current; the records are checked as for the elements.
INSTANTIATE_TEST_SUITE_P(AppendNode, Insertion, ::testing::Values(
    InsertCase{"comment", kRA, "r/a",
               [](XmlDocument& d) { return d.AppendNode(XmlNodeType::Comment, " c ", 0); }, true,
               "<r>\r\n<a/>\r\n<!-- c -->\r\n</r>", "r/a/-"},
    InsertCase{"text", kRA, "r/a", [](XmlDocument& d) { return d.AppendNode(XmlNodeType::Text, "x&y", 0); },
               true, "<r>\r\n<a/>x&amp;y\r\n</r>", "r/a/-"},
    InsertCase{"element", kRA, "r/a", [](XmlDocument& d) { return d.AppendNode(XmlNodeType::Element, "e", 0); },
               true, "<r>\r\n<a/><e/>\r\n</r>", "r/e/-"},
    InsertCase{"cdata_refused", kRA, "r/a",
               [](XmlDocument& d) { return d.AppendNode(XmlNodeType::CDataSection, "]]>", 0); }, false, kRA,
               "r/a/-"},
    InsertCase{"unmatched_end_tag_refused", kRA, "r/a",
               [](XmlDocument& d) { return d.AppendNode(XmlNodeType::UnmatchedEndTag, "x", 0); }, false, kRA,
               "r/a/-"},
    InsertCase{"instruction_before", kRA, "r/a",
               [](XmlDocument& d) { return d.AppendNode(XmlNodeType::ProcessingInstruction, "pi", E::InsertBefore); },
               true, "<r>\r\n<?pi?>\r\n<a/>\r\n</r>", "r/-/-"}));

TEST(Insertion, NewRecordsAndFlags)
{
    XmlDocument doc;
    ASSERT_TRUE(StandOn(doc, kRA, "r/a"));
    // The indexes are read before the insertion, since the position then moves to the new element.
    const int r = doc.parentPosition;
    const int a = doc.currentPosition;
    ASSERT_TRUE(doc.AddElement("n", "a<b", E::InsertBefore));
    const ElementRecord& n = doc.elements.At(doc.currentPosition);
    // n takes a's old place after "<r>\r\n", at offset 5, and "<n>", "a&lt;b" and "</n>" give 3 +
    // 6 + 4 = 13. r grows from 15 to 15 + 13 + 2 for the added CR LF, which is 30. n is now r's
    // first child, so a loses FirstChild.
    EXPECT_EQ(n.start, 5);
    EXPECT_EQ(n.StartTagLength(), 3);
    EXPECT_EQ(n.EndTagLength(), 4);
    EXPECT_EQ(n.length, 13);
    EXPECT_EQ(n.Level(), 1);
    EXPECT_EQ(doc.elements.At(r).firstChild, doc.currentPosition);
    EXPECT_FALSE(doc.elements.At(a).flags & ElementFlags::FirstChild);
    EXPECT_EQ(doc.elements.At(r).length, 30);

    // Without an end tag the new record carries the Unended flag.
    ASSERT_TRUE(doc.AddElement("u", nullptr, E::NoEndTag));
    EXPECT_TRUE(doc.elements.At(doc.currentPosition).flags & ElementFlags::Unended);
}

TEST(Insertion, MarkupErrorIsReportedAndFlagsTheParent)
{
    XmlDocument doc;
    ASSERT_TRUE(StandOn(doc, kRA, "r/a"));
    const int r = doc.parentPosition;
    // The offset in the message counts from the start of the inserted markup, not the document.
    // The new element is current and carries the error flag, while the parent r stays clear of it.
    ASSERT_FALSE(doc.AddMarkup("<x>", 0));
    EXPECT_EQ(doc.resultText, "Element 'x' at offset 0 not ended");
    EXPECT_TRUE(doc.elements.At(doc.currentPosition).flags & ElementFlags::Unended);

    ASSERT_TRUE(StandOn(doc, kRA, "r/a"));
    ASSERT_FALSE(doc.AddMarkup("<x></y></x>", 0));
    EXPECT_EQ(doc.resultText, "No start tag for end tag 'y' at offset 3");
    EXPECT_TRUE(doc.elements.At(doc.currentPosition).flags & ElementFlags::ContentIllFormed);
    EXPECT_FALSE(doc.elements.At(r).flags & ElementFlags::ContentIllFormed);
}

TEST(Insertion, AppendNodeStandsOnTheNewNode)
{
    XmlDocument doc;
    ASSERT_TRUE(StandOn(doc, kRA, "r/a"));
    ASSERT_TRUE(doc.AppendNode(XmlNodeType::Comment, " c ", 0));
    // The element position stays on a while the node fields describe the comment. It starts after
    // "<r>\r\n<a/>\r\n", at offset 11, and "<!-- c -->" is 10 bytes. GetTextAt gives its inner
    // text without the delimiters.
    EXPECT_EQ(doc.currentNodeType, XmlNodeType::Comment);
    EXPECT_EQ(doc.currentNodeOffset, 11);
    EXPECT_EQ(doc.currentNodeLength, 10);
    EXPECT_EQ(doc.GetTextAt(doc.currentPosition), " c ");

    // Beside the node, the next insertion follows it.
    ASSERT_TRUE(doc.AddElement("n", nullptr, 0));
    EXPECT_EQ(doc.documentText, "<r>\r\n<a/>\r\n<!-- c -->\r\n<n/>\r\n</r>");
    ExpectMatchesFreshParse(doc);
    // Searching onward from n finds no later comment, so FindNextNode gives 0.
    EXPECT_EQ(doc.FindNextNode(XmlNodeType::Comment), 0);
}

// Insertion hands out new indexes only: saved positions keep naming their elements.
TEST(Insertion, SavedPositionsStay)
{
    XmlDocument doc;
    ASSERT_TRUE(StandOn(doc, "<r><a><b/></a><c/></r>", "r/a"));
    ASSERT_TRUE(doc.SaveNamedPosition("a"));
    ASSERT_TRUE(doc.FindChildElement("b"));
    ASSERT_TRUE(doc.SaveNamedPosition("b"));
    // n goes in front of b inside a, with a break after it, and the markup then follows a at r's
    // level.
    ASSERT_TRUE(doc.AddElement("n", "v", E::AtChildLevel | E::InsertBefore));
    ASSERT_TRUE(doc.AddMarkup("<m/>", 0));
    ASSERT_TRUE(doc.RestoreNamedPosition("b"));
    EXPECT_EQ(PositionNames(doc), "r/a/b");
    // The restored child index still yields b's full markup after both edits.
    EXPECT_EQ(doc.GetOuterMarkupAt(doc.childPosition), "<b/>");
    ASSERT_TRUE(doc.RestoreNamedPosition("a"));
    EXPECT_EQ(PositionNames(doc), "r/a/-");
    EXPECT_EQ(doc.documentText, "<r><a><n>v</n>\r\n<b/></a><m/>\r\n<c/></r>");
    ExpectMatchesFreshParse(doc);
}

}  // namespace
