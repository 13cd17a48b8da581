/*
 * Parameterized gtest suites check how XmlDocument reads and writes attributes of the element or
 * processing instruction the document stands on. Each read case parses its text with the given
 * document flags and moves to the root with FindElement(nullptr). It then compares either
 * GetAttributeAt by name or GetAttributeName by index. Each write case calls SetAttributeAt on the
 * root, then checks the return, the exact text afterwards, that the position still names the root,
 * and that the records equal a fresh parse. Further tests cover records around a grown start tag,
 * instruction pseudo-attributes, the start-tag length limit and calls with no target.
 */
#include "XmlDocument.h"
#include "xml_edit_fixture.h"

#include <gtest/gtest.h>

namespace {

// One read check: the text, the flags put into documentFlags before parsing, and either a name to
// look up or, when name is null, the index n of the attribute whose name is expected.
struct ReadCase {
    const char* text;
    int documentFlags;
    const char* name;  // null: read the name of attribute n
    int n;
    const char* expected;
};

// Labels a failing case by its text and either the looked-up name or the index, instead of gtest's
// default byte dump of the struct.
void PrintTo(const ReadCase& c, std::ostream* os)
{
    *os << c.text << (c.name ? " name " : " attribute ") << (c.name ? c.name : std::to_string(c.n));
}

class AttributeRead : public ::testing::TestWithParam<ReadCase> {};

TEST_P(AttributeRead, OnTheRootElement)
{
    const ReadCase& c = GetParam();
    XmlDocument doc;
    doc.documentFlags = c.documentFlags;
    doc.SetDocumentText(c.text);
    // FindElement(nullptr) must succeed so that currentPosition names the root; GetAttributeName
    // takes no position and reads the attributes of the current one.
    ASSERT_TRUE(doc.FindElement(nullptr));
    const std::string got = c.name ? doc.GetAttributeAt(doc.currentPosition, c.name) : doc.GetAttributeName(c.n);
    EXPECT_EQ(got, c.expected);
}

constexpr int kIgnoreCase = DocumentFlags::IgnoreCase;

// Indexes outside the attributes, such as 2 or -1 on two attributes, give an empty name. A bare
// name such as hidden counts as an attribute. Values are decoded, so &#65; reads as A. Names match
// whole, so x finds nothing in xy, and xy nothing in x.
INSTANTIATE_TEST_SUITE_P(Cases, AttributeRead, ::testing::Values(
    ReadCase{"<a x='1' y='2'/>", 0, nullptr, 0, "x"},
    ReadCase{"<a x='1' y='2'/>", 0, nullptr, 1, "y"},
    ReadCase{"<a x='1' y='2'/>", 0, nullptr, 2, ""},
    ReadCase{"<a x='1' y='2'/>", 0, nullptr, -1, ""},
    ReadCase{"<a hidden x='1'/>", 0, nullptr, 0, "hidden"},
    ReadCase{"<a hidden x='1'/>", 0, nullptr, 1, "x"},
    ReadCase{"<a hidden x='1'/>", 0, "hidden", 0, "hidden"},
    // The element name is no attribute.
    ReadCase{"<x/>", 0, "x", 0, ""},
    ReadCase{"<x x='1'/>", 0, "x", 0, "1"},
    ReadCase{"<a x=1></a>", 0, "x", 0, "1"},
    ReadCase{"<a x = \"1\"/>", 0, "x", 0, "1"},
    ReadCase{"<a x=''/>", 0, "x", 0, ""},
    ReadCase{"<a x='a>b'/>", 0, "x", 0, "a>b"},
    ReadCase{"<a x='&lt;&amp;&quot;' y=\"&#65;\"/>", 0, "x", 0, "<&\""},
    ReadCase{"<a x='&lt;&amp;&quot;' y=\"&#65;\"/>", 0, "y", 0, "A"},
    ReadCase{"<a xy='1'/>", 0, "x", 0, ""},
    ReadCase{"<a x='1'/>", 0, "xy", 0, ""},
    ReadCase{"<a X='1'/>", 0, "x", 0, ""},
    ReadCase{"<a X='1'/>", kIgnoreCase, "x", 0, "1"},
    ReadCase{"<a x='1'/>", 0, "missing", 0, ""}));

// One write check on the root: the parsed text, the name and value passed to SetAttributeAt, the
// return expected and the whole text expected afterwards, which in the refused cases equals the
// text given.
struct WriteCase {
    const char* text;
    const char* name;
    const char* value;
    bool result;
    const char* expected;  // the text afterwards
};

void PrintTo(const WriteCase& c, std::ostream* os) { *os << c.text << " " << c.name << "=" << c.value; }

class AttributeWrite : public ::testing::TestWithParam<WriteCase> {};

TEST_P(AttributeWrite, OnTheRootElement)
{
    const WriteCase& c = GetParam();
    XmlDocument doc;
    doc.SetDocumentText(c.text);
    ASSERT_TRUE(doc.FindElement(nullptr));
    // Kept to check that the edit leaves the document standing on the same record index.
    const int root = doc.currentPosition;
    EXPECT_EQ(doc.SetAttributeAt(root, c.name, c.value), c.result);
    EXPECT_EQ(doc.documentText, c.expected);
    EXPECT_EQ(doc.currentPosition, root);
    // The root starts at offset 0, so currentElementText must equal the start of the text buffer
    // as it is after the edit, not as it was before.
    EXPECT_EQ(doc.currentElementText, doc.documentText.c_str());
    if (c.result) {
        // The read-back decodes, so a value written escaped, such as <&"', must come back as
        // given.
        EXPECT_EQ(doc.GetAttributeAt(root, c.name), c.value);
    }
    ExpectMatchesFreshParse(doc);
}

// In each case the value is rewritten in double quotes, whatever quoting it had, with <, &, " and
// ' escaped; an & that begins a reference is escaped too, so &amp; becomes &amp;amp;.
INSTANTIATE_TEST_SUITE_P(Replace, AttributeWrite, ::testing::Values(
    WriteCase{"<a x=1></a>", "x", "2", true, "<a x=\"2\"></a>"},
    WriteCase{"<a x='1'/>", "x", "5", true, "<a x=\"5\"/>"},
    WriteCase{"<a x=''/>", "x", "v", true, "<a x=\"v\"/>"},
    WriteCase{"<a x=\"old\" y='2'>t</a>", "x", "", true, "<a x=\"\" y='2'>t</a>"},
    WriteCase{"<a x='1'/>", "x", "<&\"'", true, "<a x=\"&lt;&amp;&quot;&apos;\"/>"},
    WriteCase{"<a x='1'/>", "x", "&amp;", true, "<a x=\"&amp;amp;\"/>"}));

// A new attribute goes behind the last one and before the whitespace, line break or / that closes
// the tag, so <a /> becomes <a y="v" />.
INSTANTIATE_TEST_SUITE_P(Add, AttributeWrite, ::testing::Values(
    WriteCase{"<a/>", "y", "v", true, "<a y=\"v\"/>"},
    WriteCase{"<a />", "y", "v", true, "<a y=\"v\" />"},
    WriteCase{"<a x='1' ></a>", "y", "v", true, "<a x='1' y=\"v\" ></a>"},
    WriteCase{"<a x='1'\r\n/>", "y", "v", true, "<a x='1' y=\"v\"\r\n/>"},
    WriteCase{"<a>t</a>", "y", "v", true, "<a y=\"v\">t</a>"}));

// Attribute text that is not name = value: the tag keeps its name, its end and its kind.
INSTANTIATE_TEST_SUITE_P(Irregular, AttributeWrite, ::testing::Values(
    WriteCase{"<a hidden x='1'/>", "hidden", "v", true, "<a hidden=\"v\" x='1'/>"},
    WriteCase{"<a x 'q'/>", "x", "v", true, "<a x=\"v\" 'q'/>"},
    WriteCase{"<a x=></a>", "x", "v", true, "<a x=\"v\"></a>"},
    WriteCase{"<a x= />", "x", "v", true, "<a x= \"v\"/>"},
    // «b/» and «x/» end in no empty-element tag; a quote before the "/" would make one.
    WriteCase{"<a b/></a>", "y", "v", false, "<a b/></a>"},
    WriteCase{"<a x/></a>", "x", "v", false, "<a x/></a>"}));

// The records around a changed start tag: the element's content, its descendants, everything
// after it and the lengths of everything around it.
TEST(AttributeWrite, MovesDescendantsAndFollowersAndGrowsAncestors)
{
    XmlDocument doc;
    // StandOn parses and moves to r/p/a; finding c puts the child position inside a's content, so
    // childPosition and childElementText must follow the edit.
    ASSERT_TRUE(StandOn(doc, "<r><p><a x='1'><b/>t<c>u</c></a><d/></p><e/></r>", "r/p/a"));
    ASSERT_TRUE(doc.FindChildElement("c"));
    const int a = doc.currentPosition;
    ASSERT_TRUE(doc.SaveNamedPosition("c"));

    // The two edits grow a's start tag from 9 bytes, <a x='1'>, to 30, so b, c, d and e must start
    // 21 bytes later and a, p, r and the document record must be 21 bytes longer, as a fresh parse
    // finds.
    ASSERT_TRUE(doc.SetAttributeAt(a, "x", "a longer value"));
    ASSERT_TRUE(doc.SetAttributeNumberAt(a, "n", -12));
    EXPECT_EQ(doc.documentText, "<r><p><a x=\"a longer value\" n=\"-12\"><b/>t<c>u</c></a><d/></p><e/></r>");
    ExpectMatchesFreshParse(doc);
    EXPECT_EQ(PositionNames(doc), "p/a/c");
    // childElementText must point at c's new start in the current buffer.
    EXPECT_EQ(doc.childElementText, doc.documentText.c_str() + doc.elements.At(doc.childPosition).start);
    EXPECT_EQ(doc.GetTextAt(doc.childPosition), "u");

    ASSERT_TRUE(doc.RestoreNamedPosition("c"));
    EXPECT_EQ(PositionNames(doc), "p/a/c");
}

// The pseudo-attributes of the processing instruction the document stands on.
TEST(AttributeWrite, OnTheCurrentProcessingInstruction)
{
    XmlDocument doc;
    doc.SetDocumentText("<?xml version='1.0'?>\r\n<r><a/></r>");
    // FindNextNode with the instruction kind stops on the declaration, which becomes the current
    // node whose pseudo-attributes the attribute calls read.
    ASSERT_EQ(doc.FindNextNode(XmlNodeType::ProcessingInstruction), XmlNodeType::ProcessingInstruction);
    EXPECT_EQ(doc.GetAttributeName(0), "version");
    EXPECT_EQ(doc.GetAttributeAt(doc.currentPosition, "version"), "1.0");

    // The new attribute goes before ?>, growing the node from 21 bytes to 38 while its offset
    // stays 0 and its kind stays an instruction.
    ASSERT_TRUE(doc.SetAttributeAt(doc.currentPosition, "encoding", "UTF-8"));
    EXPECT_EQ(doc.documentText, "<?xml version='1.0' encoding=\"UTF-8\"?>\r\n<r><a/></r>");
    EXPECT_EQ(doc.currentNodeType, XmlNodeType::ProcessingInstruction);
    EXPECT_EQ(doc.currentNodeOffset, 0);
    EXPECT_EQ(doc.currentNodeLength, 38);
    EXPECT_EQ(doc.GetAttributeAt(doc.currentPosition, "encoding"), "UTF-8");
    ExpectMatchesFreshParse(doc);

    // The instruction's unquoted value ends before its "?>".
    doc.SetDocumentText("<?pi x=1?><r/>");
    ASSERT_EQ(doc.FindNextNode(0), XmlNodeType::ProcessingInstruction);
    // Position 0 is accepted here because an instruction is current; the node grows from 10 bytes
    // to 12.
    ASSERT_TRUE(doc.SetAttributeAt(0, "x", "2"));
    EXPECT_EQ(doc.documentText, "<?pi x=\"2\"?><r/>");
    EXPECT_EQ(doc.currentNodeLength, 12);
    ExpectMatchesFreshParse(doc);
}

TEST(AttributeWrite, RefusesAStartTagTooLongForItsRecord)
{
    XmlDocument doc;
    doc.SetDocumentText("<r><a x='1'/></r>");
    ASSERT_TRUE(MoveTo(doc, "r/a"));
    const int a = doc.currentPosition;
    // «<a x="…"/>» holds the value and 9 bytes more.
    const std::string fits(ElementRecord::MaxStartTagLength - 9, 'v');
    // A value of MaxStartTagLength - 9 bytes fills the start tag exactly, and the record reports
    // that length.
    ASSERT_TRUE(doc.SetAttributeAt(a, "x", fits.c_str()));
    EXPECT_EQ(doc.elements.At(a).StartTagLength(), ElementRecord::MaxStartTagLength);
    ExpectMatchesFreshParse(doc);

    const std::string text = doc.documentText;
    // One more byte in the value, or a new attribute even with an empty value, would pass the
    // limit; both are refused and the text stays byte for byte.
    EXPECT_FALSE(doc.SetAttributeAt(a, "x", (fits + "v").c_str()));
    EXPECT_FALSE(doc.SetAttributeAt(a, "y", ""));
    EXPECT_EQ(doc.documentText, text);
}

TEST(AttributeWrite, WithoutTargetChangesNothing)
{
    XmlDocument doc;
    const char* text = "<r x='1'><!--c--><a/></r>";
    doc.SetDocumentText(text);
    EXPECT_FALSE(doc.SetAttributeAt(0, "x", "2"));  // nothing current
    EXPECT_EQ(doc.GetAttributeName(0), "");

    ASSERT_TRUE(doc.FindElement("r"));
    const int r = doc.currentPosition;
    ASSERT_TRUE(doc.EnterElement());
    // Inside r with the comment current, r is no longer the current element.
    ASSERT_EQ(doc.FindNextNode(XmlNodeType::Comment), XmlNodeType::Comment);
    // On a node that is no processing instruction, no element is a target either.
    EXPECT_FALSE(doc.SetAttributeAt(r, "x", "2"));
    EXPECT_EQ(doc.GetAttributeAt(r, "x"), "");
    EXPECT_EQ(doc.GetAttributeName(0), "");
    EXPECT_EQ(doc.documentText, text);
    EXPECT_EQ(doc.currentNodeType, XmlNodeType::Comment);

    ASSERT_TRUE(doc.LeaveElement());
    // After LeaveElement, a null name reads as empty.
    EXPECT_EQ(doc.GetAttributeAt(r, nullptr), "");
}

}  // namespace
