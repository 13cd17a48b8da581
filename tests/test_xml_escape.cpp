/*
 * Table-driven tests pin down the static text helpers of XmlDocument byte for byte. They cover
 * EscapeMarkup under each flag, UnescapeMarkup with an explicit or -1 length, MakeNodeMarkup for
 * every node type, and WrapCData around closing delimiters.
 */
#include "XmlDocument.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct EscapeCase {
    const char* text;
    int flags;
    std::string expected;
};

// Google Test finds this overload by argument-dependent lookup and uses it to name a failing row
// by its input and flags.
void PrintTo(const EscapeCase& c, std::ostream* os)
{
    *os << testing::PrintToString(c.text) << " flags " << c.flags;
}

class Escape : public testing::TestWithParam<EscapeCase> {};

TEST_P(Escape, WritesByteForByte)
{
    const EscapeCase& c = GetParam();
    EXPECT_EQ(XmlDocument::EscapeMarkup(c.text, c.flags), c.expected);
}

constexpr int Keep = XmlEditFlags::KeepReferences;
constexpr int Quotes = XmlEditFlags::EscapeQuotes;

// Without KeepReferences every ampersand is escaped, so "&amp;" becomes "&amp;amp;". With it, an
// ampersand stays only when a name and a closing semicolon follow, so "&1;", "&;", "&a b;" and
// "&x" are still escaped. Quotes and apostrophes pass unless EscapeQuotes is set, and bytes at or
// above 0x80 are kept as name characters.
INSTANTIATE_TEST_SUITE_P(Table, Escape, testing::Values(
    EscapeCase{"a<b & c>d", 0, "a&lt;b &amp; c&gt;d"},
    EscapeCase{"", 0, ""},
    EscapeCase{"it's \"q\"", 0, "it's \"q\""},
    EscapeCase{"it's \"q\"", Quotes, "it&apos;s &quot;q&quot;"},
    EscapeCase{"&amp;", 0, "&amp;amp;"},
    EscapeCase{"&amp; &#60; &x;", Keep, "&amp; &#60; &x;"},
    EscapeCase{"&#x3C;&#zz;", Keep, "&#x3C;&#zz;"},
    EscapeCase{"&x", Keep, "&amp;x"},
    EscapeCase{"& x", Keep, "&amp; x"},
    EscapeCase{"&1;", Keep, "&amp;1;"},
    EscapeCase{"&;", Keep, "&amp;;"},
    EscapeCase{"&a b;", Keep, "&amp;a b;"},
    EscapeCase{"&##;", Keep, "&amp;##;"},
    EscapeCase{"&_a:b-c.9;<", Keep, "&_a:b-c.9;&lt;"},
    EscapeCase{"&\xC3\xA9t\xE9;", Keep, "&\xC3\xA9t\xE9;"},
    // Other flag bits do nothing here; high bytes pass unchanged.
    EscapeCase{"\xFE<", XmlEditFlags::AsCData | XmlEditFlags::NoLineBreaks, "\xFE&lt;"}));

struct UnescapeCase {
    std::string text;
    int length;
    std::string expected;
};

void PrintTo(const UnescapeCase& c, std::ostream* os)
{
    *os << testing::PrintToString(c.text) << " length " << c.length;
}

class Unescape : public testing::TestWithParam<UnescapeCase> {};

TEST_P(Unescape, DecodesByteForByte)
{
    const UnescapeCase& c = GetParam();
    EXPECT_EQ(XmlDocument::UnescapeMarkup(c.text.c_str(), c.length), c.expected);
}

// A length of -1 reads to the terminating NUL, while a shorter length cuts the input: "a&lt;b"
// with 3 reads only "a&l", and "&#65;" with 4 lacks its semicolon, so both stay as written. Named
// references match case-sensitively and need the semicolon. The row 127, 128, 2047, 2048 crosses
// the points where the UTF-8 form grows from one to two to three bytes.
INSTANTIATE_TEST_SUITE_P(Table, Unescape, testing::Values(
    UnescapeCase{"&lt;&gt;&amp;&apos;&quot;", -1, "<>&'\""},
    UnescapeCase{"&#65;&#x42;", -1, "AB"},
    UnescapeCase{"&#X41;", -1, "&#X41;"},
    UnescapeCase{"&#233;", -1, "\xC3\xA9"},
    UnescapeCase{"&#x20AC;", -1, "\xE2\x82\xAC"},
    UnescapeCase{"&#x1F600;", -1, "\xEF\x98\x80"},
    UnescapeCase{"&#127;&#128;&#2047;&#2048;", -1, "\x7F\xC2\x80\xDF\xBF\xE0\xA0\x80"},
    UnescapeCase{"&#-191;", -1, "A"},
    UnescapeCase{"&# +66;&#x0x43;", -1, "BC"},
    UnescapeCase{"&#1234567;", -1, "\xED\x9A\x87"},
    UnescapeCase{"&#12345678;", -1, "&#12345678;"},
    UnescapeCase{"&#0;&#;&#x;&#abc;", -1, "&#0;&#;&#x;&#abc;"},
    UnescapeCase{"&#65xyz;", -1, "A"},
    UnescapeCase{"&LT;&lt&unknown;", -1, "&LT;&lt&unknown;"},
    UnescapeCase{"a&lt;b", 3, "a&l"},
    UnescapeCase{"&#65;", 4, "&#65"},
    UnescapeCase{std::string("&#6\0;", 5), 5, std::string("&#6\0;", 5)},
    UnescapeCase{"x&", -1, "x&"}));

TEST(MakeNodeMarkup, BuildsEachKind)
{
    struct Case {
        int type;
        const char* text;
        bool ok;
        std::string expected;  // markup after the call; it starts as "keep"
    };
    // A refused kind, such as CDATA holding "]]>" or an unmatched end tag, returns false and
    // leaves the string alone. Type 0 and MalformedNode return true without writing, and
    // Whitespace is escaped like text.
    const Case cases[] = {
        {XmlNodeType::Element, "item", true, "<item/>"},
        {XmlNodeType::Text, "a<b", true, "a&lt;b"},
        {XmlNodeType::Whitespace, "'&'", true, "'&amp;'"},
        {XmlNodeType::CDataSection, "a<b", true, "<![CDATA[a<b]]>"},
        {XmlNodeType::CDataSection, "x]]>y", false, "keep"},
        {XmlNodeType::ProcessingInstruction, "pi d", true, "<?pi d?>"},
        {XmlNodeType::Comment, " note ", true, "<!-- note -->"},
        {XmlNodeType::DocumentType, "<!DOCTYPE r>", true, "<!DOCTYPE r>"},
        {XmlNodeType::UnmatchedEndTag, "x", false, "keep"},
        {0, "x", true, "keep"},
        {XmlNodeType::MalformedNode, "x", true, "keep"},
    };
    for (const Case& c : cases) {
        // Seeding with "keep" shows whether the call wrote the markup or left it untouched.
        std::string markup = "keep";
        EXPECT_EQ(XmlDocument::MakeNodeMarkup(markup, c.type, c.text), c.ok) << c.type;
        EXPECT_EQ(markup, c.expected) << c.type;
    }
}

TEST(WrapCData, SplitsAtEachClosingDelimiter)
{
    // Each "]]>" is split so that "]]" ends one section and ">" opens the next. An empty string
    // still yields an empty section, and "]]" not followed by ">" stays in one piece.
    EXPECT_EQ(XmlDocument::WrapCData("a]]>b"), "<![CDATA[a]]]]><![CDATA[>b]]>");
    EXPECT_EQ(XmlDocument::WrapCData(""), "<![CDATA[]]>");
    EXPECT_EQ(XmlDocument::WrapCData("]]>]]>"), "<![CDATA[]]]]><![CDATA[>]]]]><![CDATA[>]]>");
    EXPECT_EQ(XmlDocument::WrapCData("a]]b>"), "<![CDATA[a]]b>]]>");
}

}  // namespace
