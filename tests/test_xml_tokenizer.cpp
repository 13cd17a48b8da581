/*
 * Tests the tokenizer that splits XML text into node records. ScanNode reads one node at the
 * cursor and moves the cursor past it, and the cursor's ReadName, NameText and MatchName read and
 * compare a name token. ScanAll drives ScanNode to the end of a text and checks, for each node,
 * that the returned kind equals the record's type and that the cursor stops just past the node.
 * The table test can then give each node's kind, extent, empty-tag flag and name or message. The
 * other tests cover the end of text, name reading, name matching and SkipSpaces.
 */
#include "XmlDocument.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One expected or scanned node; text is compared only for elements, malformed nodes and processing
// instructions, and endTagName is filled only for end tags.
struct Scanned {
    int kind;
    int start;
    int length;
    bool empty;
    std::string text;  // the node's text: a name, a target or a message
    std::string endTagName;
};

// Scans a text to its end, one record per node.
std::vector<Scanned> ScanAll(const std::string& source, int flags = 0)
{
    ScanCursor cursor(source, flags);
    std::vector<Scanned> nodes;
    for (;;) {
        NodeRecord node;
        // The returned kind is either a node type or a ScanResult value such as EndTag or
        // Malformed; EndOfText ends the scan.
        const int kind = ScanNode(cursor, node);
        if (kind == ScanResult::EndOfText)
            break;
        EXPECT_EQ(node.type, kind);
        // Extents must tile the text, so each node begins where the previous one ended.
        EXPECT_EQ(cursor.nextOffset, node.start + node.length);
        // An end tag's record text is not kept; its name is read from the cursor, which still
        // holds the name scanned for that tag.
        nodes.push_back({kind, node.start, node.length, bool(node.flags & NodeRecord::EmptyTag),
                         kind == ScanResult::EndTag ? std::string() : node.text,
                         kind == ScanResult::EndTag ? cursor.NameText() : std::string()});
        // Caps the loop at one record per byte, so a scan that stops advancing ends here and fails
        // on the count check instead of hanging.
        if (nodes.size() > source.size())
            break;
    }
    return nodes;
}

constexpr int Element = XmlNodeType::Element;
constexpr int Text = XmlNodeType::Text;
constexpr int Spaces = XmlNodeType::Whitespace;
// EndTag and Malformed are scanner results rather than node types, yet they come back through the
// same kind value.
constexpr int EndTag = ScanResult::EndTag;
constexpr int Bad = ScanResult::Malformed;

TEST(XmlTokenizer, ReadsEachNodeKindWithItsExtent)
{
    // Worked example from the table: in "<!DOCTYPE r SYSTEM 'x>y'>" the declaration ends at the
    // first ">" (bytes 0 to 21, length 22), and "y'>" follows as a 3-byte text node.
    struct Case {
        std::string source;
        std::vector<Scanned> nodes;
    } cases[] = {
        {"<a>", {{Element, 0, 3, false, "a", ""}}},
        {"<a/>", {{Element, 0, 4, true, "a", ""}}},
        {"<a />", {{Element, 0, 5, true, "a", ""}}},
        {"<a b='x'/>", {{Element, 0, 10, true, "a", ""}}},
        {"<a b=\"x\"/>", {{Element, 0, 10, true, "a", ""}}},
        {"<a b=x/>", {{Element, 0, 8, false, "a", ""}}},
        {"<a b='>'>", {{Element, 0, 9, false, "a", ""}}},
        {"<a b=\"'>\">", {{Element, 0, 10, false, "a", ""}}},
        {"<a b='\">'>", {{Element, 0, 10, false, "a", ""}}},
        {"<a=b>", {{Element, 0, 5, false, "a=b", ""}}},
        {"<\xC3\xA9t>", {{Element, 0, 5, false, "\xC3\xA9t", ""}}},
        {"</a >", {{EndTag, 0, 5, false, "", "a"}}},
        {"</>", {{EndTag, 0, 3, false, "", ""}}},
        {"a > b", {{Text, 0, 3, false, "", ""}, {Text, 3, 2, false, "", ""}}},
        {"  > b <x>", {{Text, 0, 6, false, "", ""}, {Element, 6, 3, false, "x", ""}}},
        {"  \r\n<a>", {{Spaces, 0, 4, false, "", ""}, {Element, 4, 3, false, "a", ""}}},
        {"\t ", {{Spaces, 0, 2, false, "", ""}}},
        {"<!-- a -- b -->", {{XmlNodeType::Comment, 0, 15, false, "", ""}}},
        {"<!-->", {{XmlNodeType::Comment, 0, 5, false, "", ""}}},
        {"<![CDATA[ a > b ]]>", {{XmlNodeType::CDataSection, 0, 19, false, "", ""}}},
        {"<?xml version='1.0'?>", {{XmlNodeType::ProcessingInstruction, 0, 21, false, "xml", ""}}},
        {"<?pi?>", {{XmlNodeType::ProcessingInstruction, 0, 6, false, "pi?", ""}}},
        // The same bytes read alike at the text's start and behind other markup.
        {"<?>", {{XmlNodeType::ProcessingInstruction, 0, 3, false, "", ""}}},
        {"<a/><?>", {{Element, 0, 4, true, "a", ""}, {XmlNodeType::ProcessingInstruction, 4, 3, false, "", ""}}},
        {"<!DOCTYPE r [ <!ELEMENT r (#PCDATA)> <!-- c --> ]>", {{XmlNodeType::DocumentType, 0, 50, false, "", ""}}},
        {"<!DOCTYPE r SYSTEM 'x>y'>", {{XmlNodeType::DocumentType, 0, 22, false, "", ""}, {Text, 22, 3, false, "", ""}}},
        {"<!DOCTYPE a [<!D>]>", {{XmlNodeType::DocumentType, 0, 19, false, "", ""}}},
        {"<!ENTITY e 'v'>", {{XmlNodeType::DocumentType, 0, 15, false, "", ""}}},
        // Malformed starts run to their ">" or stop before the next "<".
        {"<1>", {{Bad, 0, 3, false, "Incorrect tag name character at offset 0", ""}}},
        {"<>x<y>", {{Bad, 0, 3, false, "Incorrect tag name character at offset 0", ""}, {Element, 3, 3, false, "y", ""}}},
        {"ab<@ c>", {{Text, 0, 2, false, "", ""}, {Bad, 2, 5, false, "Incorrect tag name character at offset 2", ""}}},
        {"<!-x>", {{Bad, 0, 5, false, "Incorrect comment tag at offset 0", ""}}},
        {"<![X>", {{Bad, 0, 5, false, "Incorrect tag at offset 0", ""}}},
        {"<!x>", {{Bad, 0, 4, false, "Incorrect ! tag at offset 0", ""}}},
        {"<!DOCTYPE a [<!Dx<b>", {{Bad, 0, 17, false, "Incorrect ! tag at offset 0", ""}, {Element, 17, 3, false, "b", ""}}},
        // The text ends inside the node.
        {"<a", {{Bad, 0, 2, false, "Element tag at offset 0 unterminated", ""}}},
        {"<a b='>", {{Bad, 0, 7, false, "Element tag at offset 0 unterminated", ""}}},
        {"</a", {{Bad, 0, 3, false, "Element end tag at offset 0 unterminated", ""}}},
        {"<![CDATA[x", {{Bad, 0, 10, false, "CDATA Section at offset 0 unterminated", ""}}},
        {"<?pi", {{Bad, 0, 4, false, "Processing instruction at offset 0 unterminated", ""}}},
        {"<!--x", {{Bad, 0, 5, false, "Comment at offset 0 unterminated", ""}}},
        {"<!DOCTYPE x", {{Bad, 0, 11, false, "Doctype at offset 0 unterminated", ""}}},
        {"<!ELEMENT x", {{Bad, 0, 11, false, "Doctype at offset 0 unterminated", ""}}},
        {"<", {{Bad, 0, 1, false, "tag at offset 0 unterminated", ""}}},
        {"<1", {{Bad, 0, 2, false, "tag at offset 0 unterminated", ""}}},
        {"x<!-", {{Text, 0, 1, false, "", ""}, {Bad, 1, 3, false, "tag at offset 1 unterminated", ""}}},
        // A NUL byte ends the text.
        {std::string("ab\0<c>", 6), {{Text, 0, 2, false, "", ""}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        const std::vector<Scanned> nodes = ScanAll(c.source);
        // ASSERT_EQ leaves the whole test on a count mismatch, so the index loop below never runs
        // past either vector.
        ASSERT_EQ(nodes.size(), c.nodes.size());
        for (std::size_t i = 0; i < nodes.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(nodes[i].kind, c.nodes[i].kind);
            EXPECT_EQ(nodes[i].start, c.nodes[i].start);
            EXPECT_EQ(nodes[i].length, c.nodes[i].length);
            EXPECT_EQ(nodes[i].empty, c.nodes[i].empty);
            // For the other kinds the expected rows hold "" and the scanned text is not checked.
            if (nodes[i].kind == Element || nodes[i].kind == Bad ||
                nodes[i].kind == XmlNodeType::ProcessingInstruction) {
                EXPECT_EQ(nodes[i].text, c.nodes[i].text);
            }
            // Checked for every kind; ScanAll gives "" for anything but an end tag.
            EXPECT_EQ(nodes[i].endTagName, c.nodes[i].endTagName);
        }
    }
}

TEST(XmlTokenizer, EndOfTextLeavesTheCursorAlone)
{
    const std::string source = "<a/>";
    ScanCursor cursor(source, 0);
    // Places the cursor at the end of the 4-byte text "<a/>".
    cursor.nextOffset = 4;
    NodeRecord node;
    // Nonzero values set first, so the zeroes expected below show that ScanNode overwrote them.
    node.type = 7;
    node.length = 7;
    EXPECT_EQ(ScanNode(cursor, node), ScanResult::EndOfText);
    EXPECT_EQ(node.type, 0);
    EXPECT_EQ(node.length, 0);
    EXPECT_EQ(node.start, 4);
    EXPECT_EQ(cursor.nextOffset, 4);
    EXPECT_EQ(cursor.nameEnd, -1);
}

// Per the table, ReadName skips leading whitespace and takes one token: "=" and "/" stand alone,
// "ab?>" yields "ab", and with nothing but spaces it fails with nameStart at the text's end.
TEST(XmlTokenizer, ReadNameTakesOneToken)
{
    struct Case {
        const char* text;
        bool read;
        int nameStart;
        std::string name;
    } cases[] = {
        {"  =x", true, 2, "="},
        {"ab?>", true, 0, "ab"},
        {"\t\xC3\xA9-x y", true, 1, "\xC3\xA9-x"},
        {"/", true, 0, "/"},
        {"  ", false, 2, ""},
        {"", false, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ScanCursor cursor(c.text, 0);
        EXPECT_EQ(cursor.ReadName(), c.read);
        EXPECT_EQ(cursor.nameStart, c.nameStart);
        EXPECT_EQ(cursor.NameText(), c.name);
        EXPECT_EQ(cursor.NameLength(), static_cast<int>(c.name.size()));
        // The same relation holds whether or not a name was read.
        EXPECT_EQ(cursor.nextOffset, cursor.nameEnd + 1);
    }
}

// MatchName compares the read name "item" with the wanted string's leading name, which per the
// table may be followed by nothing, "/", "[", "=" or a space; "items" and "ite" fail, and only
// with IgnoreCase do "Item" and "ITEM/b" match.
TEST(XmlTokenizer, MatchNameAcceptsAPathStepIndexOrAssignment)
{
    struct Case {
        const char* wanted;
        bool exact;
        bool ignoringCase;
    } cases[] = {
        {"item", true, true},       {"item/x", true, true},  {"item[2]", true, true},
        {"item=1", true, true},     {"item x", true, true},  {"items", false, false},
        {"ite", false, false},      {"Item", false, true},   {"ITEM/b", false, true},
        {"", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wanted);
        ScanCursor exact("item", 0);
        ASSERT_TRUE(exact.ReadName());
        EXPECT_EQ(exact.MatchName(c.wanted), c.exact);
        // The const char* and std::string overloads must agree.
        EXPECT_EQ(exact.MatchName(std::string(c.wanted)), c.exact);
        ScanCursor folded("item", DocumentFlags::IgnoreCase);
        ASSERT_TRUE(folded.ReadName());
        EXPECT_EQ(folded.MatchName(c.wanted), c.ignoringCase);
    }

    // With no name read, MatchName accepts an empty wanted name and any text that starts with one
    // of those delimiters, but not "a".
    ScanCursor empty("", 0);
    for (const char* wanted : {"", " x", "=1", "/a", "[1]", "]"})
        EXPECT_TRUE(empty.MatchName(wanted)) << wanted;
    EXPECT_FALSE(empty.MatchName("a"));
}

TEST(XmlTokenizer, SkipSpacesStopsAtTheFirstOtherByte)
{
    int offset = 0;
    // Spaces, tabs, CR and LF are skipped; this stops on "x" at offset 4 and returns true.
    EXPECT_TRUE(SkipSpaces(" \t\r\nx", offset));
    EXPECT_EQ(offset, 4);
    offset = 1;
    // Running into the end of the text returns false, with the offset at the text's length, 3.
    EXPECT_FALSE(SkipSpaces("x  ", offset));
    EXPECT_EQ(offset, 3);
}

}  // namespace
