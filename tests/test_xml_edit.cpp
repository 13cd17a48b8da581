/*
 * Tests of XmlDocument's content edits and reads: SetText and SetTextAt on elements and on the
 * current node, SetInnerMarkup, InsertMarkup with ShiftForNode, ShiftPositions, ReplaceText,
 * GetTextAt and GetInnerMarkupAt. Most tests set a position with SetPosition or with FindElement,
 * EnterElement and FindNextNode, and then make one edit. They check the exact text, the position
 * fields, and, through ExpectExact, that the records equal a fresh parse and pass the structure
 * check. Elements are addressed by document-order index through NthElement or Find, and start,
 * length, flags and firstChild are read straight from doc.elements, where index 0 is the whole
 * document.
 */
#include "XmlDocument.h"
#include "xml_invariants.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// After every edit the records describe the new text as a parse of it would.
void ExpectExact(const XmlDocument& doc)
{
    // The streamed text shows the document whenever either check fails.
    EXPECT_EQ(FreshParseDifference(doc), "") << doc.documentText;
    EXPECT_EQ(StructureFault(doc), "") << doc.documentText;
}

// The child is placed in <q><r>…<z/></r><y/></q>, so z and y after it show whether later records
// moved with the edit.
struct ElementCase {
    const char* before;  // the first child of r
    const char* after;
    bool ok;
};

TEST(SetTextAt, ReplacesAnElementsContent)
{
    // An element with an element child, as in the last case, is refused and its text stays; every
    // other content, including comments, is replaced whole.
    const ElementCase cases[] = {
        {"<a>old</a>", "<a>new</a>", true},
        {"<a/>", "<a>new</a>", true},
        {"<a />", "<a >new</a>", true},
        {"<a x='1'/>", "<a x='1'>new</a>", true},
        {"<a></a>", "<a>new</a>", true},
        {"<a>", "<a>new</a>", true},  // unended: z below was its child and is its sibling
        {"<a>x<!--c-->y</a>", "<a>new</a>", true},
        {"<a><b/></a>", "<a><b/></a>", false},
    };
    for (const ElementCase& c : cases) {
        SCOPED_TRACE(c.before);
        XmlDocument doc;
        doc.SetDocumentText((std::string("<q><r>") + c.before + "<z/></r><y/></q>").c_str());
        // In <q><r>…, q is element 1, r is element 2 and the edited child a is element 3.
        const int r = NthElement(doc, 2), a = NthElement(doc, 3);
        // With r as parent and a current, the edit must keep both and repoint currentElementText
        // to a at offset 6, just past <q><r>.
        doc.SetPosition(r, a, 0);
        const auto before = doc.documentText;
        EXPECT_EQ(doc.SetTextAt(a, "new", 0), c.ok);
        EXPECT_EQ(doc.documentText, std::string("<q><r>") + c.after + "<z/></r><y/></q>");
        // Even the unended <a> must come out closed and without the Unended flag.
        EXPECT_FALSE(doc.elements.At(a).flags & ElementFlags::Unended);
        EXPECT_EQ(doc.parentPosition, r);
        EXPECT_EQ(doc.currentPosition, a);
        EXPECT_EQ(doc.currentElementText, doc.documentText.c_str() + 6);
        ExpectExact(doc);
    }
}

TEST(SetTextAt, ShiftsLaterElementsAndGrowsEnclosingOnes)
{
    XmlDocument doc;
    doc.SetDocumentText("<r><a>old</a><b/></r>");
    const int r = NthElement(doc, 1), a = NthElement(doc, 2), b = NthElement(doc, 3);
    // <a>old</a> is 10 bytes; newer adds 2, so a becomes 12, b moves from 13 to 15, and r and the
    // document record grow from 21 to 23, while the starts of r and a stay.
    ASSERT_EQ(doc.elements.At(a).length, 10);
    ASSERT_TRUE(doc.SetTextAt(a, "newer", 0));
    EXPECT_EQ(doc.documentText, "<r><a>newer</a><b/></r>");
    EXPECT_EQ(doc.elements.At(a).length, 12);
    EXPECT_EQ(doc.elements.At(b).start, 15);
    EXPECT_EQ(doc.elements.At(r).length, 23);
    EXPECT_EQ(doc.elements.At(0).length, 23);
    EXPECT_EQ(doc.elements.At(r).start, 0);
    EXPECT_EQ(doc.elements.At(a).start, 3);
}

TEST(SetTextAt, ClearsContentIllFormed)
{
    XmlDocument doc;
    // The stray </b> marks a's content ContentIllFormed; replacing the whole content must clear
    // the flag.
    doc.SetDocumentText("<r><a>x</b>y</a></r>");
    const int a = NthElement(doc, 2);
    ASSERT_TRUE(doc.elements.At(a).flags & ElementFlags::ContentIllFormed);
    ASSERT_TRUE(doc.SetTextAt(a, "ok", 0));
    EXPECT_EQ(doc.documentText, "<r><a>ok</a></r>");
    EXPECT_FALSE(doc.elements.At(a).flags & ElementFlags::ContentIllFormed);
    ExpectExact(doc);
}

TEST(SetText, EscapesByFlags)
{
    // By default only <, > and & are escaped. EscapeQuotes also escapes ' and ". AsCData wraps the
    // text and splits a ]]> across two sections. KeepReferences leaves an existing &amp; as it is
    // and escapes only the bare &.
    const struct {
        const char* text;
        int flags;
        const char* content;
    } cases[] = {
        {"it's <ok> & \"fine\"", 0, "it's &lt;ok&gt; &amp; \"fine\""},
        {"it's <ok> & \"fine\"", XmlEditFlags::EscapeQuotes, "it&apos;s &lt;ok&gt; &amp; &quot;fine&quot;"},
        {"it's <ok> & fine", XmlEditFlags::AsCData, "<![CDATA[it's <ok> & fine]]>"},
        {"a]]>b", XmlEditFlags::AsCData, "<![CDATA[a]]]]><![CDATA[>b]]>"},
        {"&amp; & x", XmlEditFlags::KeepReferences, "&amp; &amp; x"},
        {"", 0, ""},
    };
    for (const auto& c : cases) {
        // Each text goes both into an element with content and into an empty-element tag, which
        // must open into <a>…</a>.
        for (const char* element : {"<a>old</a>", "<a/>"}) {
            XmlDocument doc;
            doc.SetDocumentText(element);
            ASSERT_TRUE(doc.FindElement("a"));
            ASSERT_TRUE(doc.SetText(c.text, c.flags));
            EXPECT_EQ(doc.documentText, std::string("<a>") + c.content + "</a>");
            ExpectExact(doc);
        }
    }
}

TEST(SetText, RefusesWhenStandingOnNothing)
{
    XmlDocument doc;
    doc.SetDocumentText("<a>old</a>");
    // Right after parsing, no element is current, so SetText has no target.
    EXPECT_FALSE(doc.SetText("new", 0));
    EXPECT_EQ(doc.documentText, "<a>old</a>");
}

TEST(SetTextNumberAt, WritesSignedDecimal)
{
    // -2147483647 - 1 gives the smallest int without an overflowing literal; it must print with
    // its sign.
    for (const auto& [value, text] : {std::pair{-12, "-12"}, std::pair{0, "0"}, std::pair{-2147483647 - 1, "-2147483648"}}) {
        XmlDocument doc;
        doc.SetDocumentText("<a>old</a>");
        ASSERT_TRUE(doc.SetTextNumberAt(NthElement(doc, 1), value));
        EXPECT_EQ(doc.documentText, std::string("<a>") + text + "</a>");
        ExpectExact(doc);
    }
}

// One node placed as a child of r: the kind FindNextNode must stop on, the text to write, the
// return expected and the node's bytes afterwards, unchanged where the edit is refused.
struct NodeCase {
    const char* node;
    int type;
    const char* text;
    bool ok;
    const char* replaced;  // the node's new bytes
};

// Text and whitespace are escaped. CDATA, instruction and comment keep their delimiters around the
// new text. CDATA refuses text that holds ]]>. A document type takes the text as its whole markup.
// An unmatched end tag is refused. The malformed node's bytes are removed.
constexpr NodeCase nodeCases[] = {
    {"old", XmlNodeType::Text, "a<b", true, "a&lt;b"},
    {" \r\n", XmlNodeType::Whitespace, "&", true, "&amp;"},
    {"<![CDATA[old]]>", XmlNodeType::CDataSection, "n<w", true, "<![CDATA[n<w]]>"},
    {"<![CDATA[old]]>", XmlNodeType::CDataSection, "x]]>y", false, "<![CDATA[old]]>"},
    {"<?old?>", XmlNodeType::ProcessingInstruction, "new d", true, "<?new d?>"},
    {"<!--old-->", XmlNodeType::Comment, "new", true, "<!--new-->"},
    {"<!DOCTYPE old>", XmlNodeType::DocumentType, "<!DOCTYPE new [<!ENTITY e 'v'>]>", true,
     "<!DOCTYPE new [<!ENTITY e 'v'>]>"},
    {"</x>", XmlNodeType::UnmatchedEndTag, "new", false, "</x>"},
    {"<1>", XmlNodeType::MalformedNode, "new", true, ""},
};

// The node in each of three places: behind an element, before the first child, in a parent
// without children. Each place takes another way of correcting the records.
TEST(SetTextAt, ReplacesTheCurrentNode)
{
    const struct {
        const char* head;
        const char* tail;
    } places[] = {{"<r><a/>", "<z/></r><y/>"}, {"<r>", "<z/></r><y/>"}, {"<r>", "</r><y/>"}};
    for (const auto& place : places) {
        for (const NodeCase& c : nodeCases) {
            SCOPED_TRACE(std::string(place.head) + c.node + place.tail);
            XmlDocument doc;
            doc.SetDocumentText((std::string("<q>") + place.head + c.node + place.tail + "</q>").c_str());
            ASSERT_TRUE(doc.FindElement("q") && doc.EnterElement() && doc.FindElement("r") && doc.EnterElement());
            ASSERT_EQ(doc.FindNextNode(c.type), c.type);
            const int current = doc.currentPosition;
            // The node must keep its position and offset, and its length must become the size of
            // its new bytes, so the malformed node ends with length 0.
            const int offset = doc.currentNodeOffset;
            // Flags play no part on a node.
            EXPECT_EQ(doc.SetTextAt(current, c.text, XmlEditFlags::AsCData | XmlEditFlags::EscapeQuotes), c.ok);
            EXPECT_EQ(doc.documentText, std::string("<q>") + place.head + c.replaced + place.tail + "</q>");
            EXPECT_EQ(doc.currentPosition, current);
            EXPECT_EQ(doc.currentNodeOffset, offset);
            EXPECT_EQ(doc.currentNodeType, c.type);
            EXPECT_EQ(doc.currentNodeLength, static_cast<int>(std::string(c.replaced).size()));
            ExpectExact(doc);
        }
    }
}

// Standing on a node, an edit of another element leaves the node on its own bytes, so that a
// later edit of the node changes those and nothing else; the parent's content takes the node
// with it.
TEST(SetTextAt, KeepsTheCurrentNodeOnItsBytes)
{
    const struct {
        const char* document;
        int edited;  // the element edited, counted in document order
        const char* text;
        const char* afterEdit;
        const char* afterRemoval;  // the current node removed, if one is left
    } cases[] = {
        {"<r><p>x</p><a/>hello<b>y</b></r>", 2, "longer", "<r><p>longer</p><a/>hello<b>y</b></r>",
         "<r><p>longer</p><a/><b>y</b></r>"},
        {"<r><p/><a/>hello<b>y</b></r>", 2, "x", "<r><p>x</p><a/>hello<b>y</b></r>", "<r><p>x</p><a/><b>y</b></r>"},
        {"<r><p>x</p><a/>hello<b>y</b></r>", 4, "", "<r><p>x</p><a/>hello<b></b></r>", "<r><p>x</p><a/><b></b></r>"},
        {"<r>hello</r>", 1, "new", "<r>new</r>", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.afterEdit);
        XmlDocument doc;
        doc.SetDocumentText(c.document);
        ASSERT_TRUE(doc.FindElement("r") && doc.EnterElement());
        ASSERT_EQ(doc.FindNextNode(XmlNodeType::Text), XmlNodeType::Text);
        // The text node hello is current while another element is edited; in the last case that
        // element is r itself, whose content is the node.
        ASSERT_TRUE(doc.SetTextAt(NthElement(doc, c.edited), c.text, 0));
        EXPECT_EQ(doc.documentText, c.afterEdit);
        ExpectExact(doc);
        if (c.afterRemoval) {
            // Still reading hello shows that the node's offset moved with the edit.
            EXPECT_EQ(doc.GetTextAt(doc.currentPosition), "hello");
            ASSERT_TRUE(doc.RemoveCurrentNode());
            EXPECT_EQ(doc.documentText, c.afterRemoval);
        } else {
            // Once r's content is replaced, the node has length 0 and its removal is refused.
            EXPECT_EQ(doc.currentNodeLength, 0);
            EXPECT_FALSE(doc.RemoveCurrentNode());
        }
        ExpectExact(doc);
    }
}

TEST(GetTextAt, DecodesElementContent)
{
    // Content decodes references, keeps CDATA contents raw, skips comments and instructions, and
    // writes a numeric reference out in UTF-8; child elements and the malformed <![C]]> add
    // nothing.
    const struct {
        const char* element;
        const char* text;
    } cases[] = {
        {"<a>x &amp; y</a>", "x & y"},
        {"<a>x<![CDATA[<y>]]> <!--c-->z<?p?></a>", "x<y>z"},
        {"<a>&#233;<![CDATA[&amp;]]></a>", "\xC3\xA9&amp;"},
        {"<a>  </a>", "  "},
        {"<a><b/></a>", ""},
        {"<a/>", ""},
        {"<a></a>", ""},
        {"<a><![C]]></a>", ""},
    };
    for (const auto& c : cases) {
        XmlDocument doc;
        doc.SetDocumentText(c.element);
        EXPECT_EQ(doc.GetTextAt(NthElement(doc, 1)), c.text) << c.element;
    }
    // An unended element and the document record at index 0 both read as empty.
    XmlDocument unended;
    unended.SetDocumentText("<r><a>x</r>");
    EXPECT_EQ(unended.GetTextAt(NthElement(unended, 2)), "");
    EXPECT_EQ(unended.GetTextAt(0), "");
}

TEST(GetTextAt, ReadsTheCurrentNode)
{
    // For the current node, GetTextAt gives decoded text, raw CDATA contents, an instruction or
    // comment without delimiters, an unmatched end tag's name with its trailing space, and the
    // whole markup of a document type or malformed node.
    const struct {
        const char* node;
        int type;
        const char* text;
    } cases[] = {
        {"x&lt;y", XmlNodeType::Text, "x<y"},
        {"<![CDATA[&lt;]]>", XmlNodeType::CDataSection, "&lt;"},
        {"<?pi data?>", XmlNodeType::ProcessingInstruction, "pi data"},
        {"<!--c-->", XmlNodeType::Comment, "c"},
        {"<!-->", XmlNodeType::Comment, ""},
        {"</x >", XmlNodeType::UnmatchedEndTag, "x "},
        {" \t", XmlNodeType::Whitespace, " \t"},
        {"<!DOCTYPE d>", XmlNodeType::DocumentType, "<!DOCTYPE d>"},
        {"<1>", XmlNodeType::MalformedNode, "<1>"},
    };
    for (const auto& c : cases) {
        XmlDocument doc;
        doc.SetDocumentText((std::string("<r><a/>") + c.node + "</r>").c_str());
        ASSERT_TRUE(doc.FindElement("r") && doc.EnterElement() && doc.FindElement("a"));
        ASSERT_EQ(doc.FindNextNode(0), c.type) << c.node;
        EXPECT_EQ(doc.GetTextAt(doc.currentPosition), c.text) << c.node;
        // Another element than the current one is read as an element.
        EXPECT_EQ(doc.GetTextAt(NthElement(doc, 1)), "");
    }
}

TEST(GetInnerMarkupAt, GivesTheContentBytes)
{
    const struct {
        const char* element;
        const char* markup;
    } cases[] = {{"<a>x<b/></a>", "x<b/>"}, {"<a/>", ""}, {"<a></a>", ""}, {"<a>\r\n</a>", "\r\n"}};
    for (const auto& c : cases) {
        XmlDocument doc;
        doc.SetDocumentText(c.element);
        EXPECT_EQ(doc.GetInnerMarkupAt(NthElement(doc, 1)), c.markup) << c.element;
        EXPECT_EQ(doc.GetInnerMarkupAt(0), "");
    }
}

TEST(SetInnerMarkup, ReplacesTheContentWithNewRecords)
{
    // The last two cases leave an unended <b> or a misnested </b>; the markup is still written and
    // false returned, so only the structure check applies to them.
    const struct {
        const char* element;
        const char* markup;
        const char* after;
        bool ok;
    } cases[] = {
        {"<a>old</a>", "<b>1</b><c/>", "<a><b>1</b><c/></a>", true},
        {"<a><x><y/></x>t<z/></a>", "plain", "<a>plain</a>", true},
        {"<a/>", "<b/>", "<a><b/></a>", true},
        {"<a>", "<b><c/></b>", "<a><b><c/></b></a>", true},
        {"<a>old</a>", "", "<a></a>", true},
        {"<a>old</a>", " <b> x </b>\r\n", "<a> <b> x </b>\r\n</a>", true},
        {"<a><x/></a>", "<b>", "<a><b></a>", false},
        {"<a>old</a>", "<b><c></b>", "<a><b><c></b></a>", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.element) + " with " + c.markup);
        XmlDocument doc;
        doc.SetDocumentText((std::string("<r><p/>") + c.element + "<z>t</z></r>").c_str());
        const int r = NthElement(doc, 1), a = NthElement(doc, 3);
        // a's first child as childPosition shows that the edit resets childPosition to 0 while
        // parent and current stay.
        doc.SetPosition(r, a, doc.elements.At(a).firstChild);
        EXPECT_EQ(doc.SetInnerMarkup(c.markup), c.ok);
        EXPECT_EQ(doc.documentText, std::string("<r><p/>") + c.after + "<z>t</z></r>");
        EXPECT_EQ(doc.parentPosition, r);
        EXPECT_EQ(doc.currentPosition, a);
        EXPECT_EQ(doc.childPosition, 0);
        EXPECT_EQ(doc.elements.At(0).start, 0);
        EXPECT_EQ(StructureFault(doc), "");
        if (c.ok) {
            EXPECT_EQ(FreshParseDifference(doc), "");
        }
    }
}

TEST(SetInnerMarkup, ReportsTheMarkupsFirstError)
{
    XmlDocument doc;
    doc.SetDocumentText("<r><a>old</a></r>");
    const int a = NthElement(doc, 2);
    doc.SetPosition(NthElement(doc, 1), a, 0);
    // resultText counts the offset inside the given markup: b is 1 byte into x<b>, while its
    // record starts at 7 in the document, six bytes of <r><a> and then x.
    EXPECT_FALSE(doc.SetInnerMarkup("x<b>"));
    EXPECT_EQ(doc.documentText, "<r><a>x<b></a></r>");
    EXPECT_EQ(doc.resultText, "Element 'b' at offset 1 not ended");
    const int b = doc.elements.At(a).firstChild;
    ASSERT_NE(b, 0);
    EXPECT_TRUE(doc.elements.At(b).flags & ElementFlags::Unended);
    EXPECT_EQ(doc.elements.At(b).start, 7);
    EXPECT_EQ(doc.elements.At(b).Level(), 2);

    // A lone end tag marks a's content ill-formed until a well-formed replacement clears the flag.
    EXPECT_FALSE(doc.SetInnerMarkup("</c>"));
    EXPECT_TRUE(doc.elements.At(a).flags & ElementFlags::ContentIllFormed);
    EXPECT_TRUE(doc.SetInnerMarkup("ok"));
    EXPECT_FALSE(doc.elements.At(a).flags & ElementFlags::ContentIllFormed);
    ExpectExact(doc);
}

TEST(SetInnerMarkup, RefusesWithoutACurrentElement)
{
    XmlDocument doc;
    doc.SetDocumentText("<r>t</r>");
    // Nothing is current after parsing, and later a text node is current: both calls are refused
    // and the text stays.
    EXPECT_FALSE(doc.SetInnerMarkup("<b/>"));
    ASSERT_TRUE(doc.FindElement("r") && doc.EnterElement());
    ASSERT_EQ(doc.FindNextNode(0), XmlNodeType::Text);
    EXPECT_FALSE(doc.SetInnerMarkup("<b/>"));
    EXPECT_EQ(doc.documentText, "<r>t</r>");
}

TEST(SetInnerMarkup, DropsNamesOfTheReleasedChildren)
{
    XmlDocument doc;
    doc.SetDocumentText("<r><a><b><c/></b></a><d/></r>");
    const int r = NthElement(doc, 1), a = NthElement(doc, 2), b = NthElement(doc, 3), c = NthElement(doc, 4), d = NthElement(doc, 5);
    doc.SetPosition(a, b, c);
    ASSERT_TRUE(doc.SaveNamedPosition("deep"));
    doc.SetPosition(r, a, b);
    ASSERT_TRUE(doc.SaveNamedPosition("child"));
    doc.SetPosition(r, d, 0);
    ASSERT_TRUE(doc.SaveNamedPosition("kept"));
    doc.SetPosition(r, a, 0);
    ASSERT_TRUE(doc.SaveNamedPosition("self"));

    // Replacing a's content releases b and c, whose flags become exactly Released. Named positions
    // that refer to either are dropped, while those standing on d or on a still restore.
    ASSERT_TRUE(doc.SetInnerMarkup("<n/>"));
    EXPECT_EQ(doc.elements.At(b).flags, ElementFlags::Released);
    EXPECT_EQ(doc.elements.At(c).flags, ElementFlags::Released);
    EXPECT_FALSE(doc.RestoreNamedPosition("deep"));
    EXPECT_FALSE(doc.RestoreNamedPosition("child"));
    ASSERT_TRUE(doc.RestoreNamedPosition("kept"));
    EXPECT_EQ(doc.currentPosition, d);
    ASSERT_TRUE(doc.RestoreNamedPosition("self"));
    EXPECT_EQ(doc.currentPosition, a);
    ExpectExact(doc);
}

// Opening an empty element writes an end tag of its name; one that its record cannot hold is
// refused, and the element stays as it was.
TEST(SetTextAt, RefusesToOpenAnElementWhoseEndTagWouldNotFitItsRecord)
{
    const std::string fits(ElementRecord::MaxEndTagLength - 3, 'n');  // "</", the name, ">"
    // A name of MaxEndTagLength - 3 bytes gives an end tag of exactly that length and opens; one
    // byte more is refused by both SetText and SetInnerMarkup.
    for (const std::string& name : {fits, fits + "n"}) {
        const bool opens = name == fits;
        const std::string text = "<r><" + name + "/></r>";
        for (const bool inner : {false, true}) {
            SCOPED_TRACE(testing::Message() << name.size() << (inner ? " SetInnerMarkup" : " SetText"));
            XmlDocument doc;
            doc.SetDocumentText(text.c_str());
            ASSERT_TRUE(doc.FindElement("r") && doc.EnterElement() && doc.FindElement(nullptr));
            EXPECT_EQ(inner ? doc.SetInnerMarkup("<b/>") : doc.SetText("v", 0), opens);
            if (!opens) {
                EXPECT_EQ(doc.documentText, text);
            }
            ExpectExact(doc);
        }
    }
}

// One InsertMarkup call into r: the expected text, whether after comes back as a, where the new
// markup must start, and the count of bytes the call must report as replaced, 1 only where <r/> is
// opened.
struct Placement {
    const char* document;
    bool afterA;  // `after` on entry: a, else 0
    int flags;
    const char* result;
    bool afterAOnReturn;
    int start;
    int replaced;
};

constexpr int Before = XmlEditFlags::InsertBefore;
constexpr int NoBreaks = XmlEditFlags::NoLineBreaks;

// With after 0 and no InsertBefore, the markup goes behind the last child and after comes back as
// a. InsertBefore puts it first in r's content. Each side gets a line break unless one is already
// there, and NoLineBreaks adds none. An empty r takes it at 5, past <r> and a line break, or at 3;
// the unended r inside x is closed around it.
constexpr Placement placements[] = {
    {"<r>\r\n<a/>\r\n</r>", false, 0, "<r>\r\n<a/>\r\n<n/>\r\n</r>", true, 11, 0},
    {"<r>\r\n<a/>\r\n</r>", true, 0, "<r>\r\n<a/>\r\n<n/>\r\n</r>", true, 11, 0},
    {"<r>\r\n<a/>\r\n</r>", true, Before, "<r>\r\n<n/>\r\n<a/>\r\n</r>", false, 5, 0},
    {"<r>\r\n<a/>\r\n</r>", false, Before, "<r>\r\n<n/>\r\n<a/>\r\n</r>", false, 5, 0},
    {"<r>\r\n<a/>\r\n</r>", true, NoBreaks, "<r>\r\n<a/><n/>\r\n</r>", true, 9, 0},
    {"<r>\r\n<a/>\r\n</r>", false, Before | NoBreaks, "<r><n/>\r\n<a/>\r\n</r>", false, 3, 0},
    {"<r></r>", false, 0, "<r>\r\n<n/>\r\n</r>", false, 5, 0},
    {"<r></r>", false, NoBreaks, "<r><n/></r>", false, 3, 0},
    {"<r/>", false, 0, "<r>\r\n<n/>\r\n</r>", false, 5, 1},
    {"<r/>", false, NoBreaks, "<r><n/></r>", false, 3, 1},
    {"<x><r></x>", false, NoBreaks, "<x><r><n/></r></x>", false, 6, 0},
};

// A linear search over indexes 1 up to nextFreeElement returns the first element of that name, or
// 0 when none has it.
int Find(const XmlDocument& doc, const char* name)
{
    for (int i = 1; i < doc.nextFreeElement; ++i)
        if (doc.ElementName(i) == name)
            return i;
    return 0;
}

TEST(InsertMarkup, PlacesByTheTree)
{
    for (const Placement& p : placements) {
        SCOPED_TRACE(testing::Message() << p.document << " flags " << p.flags << " after a " << p.afterA);
        XmlDocument doc;
        doc.SetDocumentText(p.document);
        const int r = Find(doc, "r"), a = Find(doc, "a");
        // NodeRecord carries the flags and text in and, on return, the start and length of the
        // inserted markup.
        NodeRecord request(p.flags);
        request.text = "<n/>";
        int after = p.afterA ? a : 0;
        EXPECT_EQ(doc.InsertMarkup(r, after, request), p.replaced);
        EXPECT_EQ(doc.documentText, p.result);
        // after is in and out: it comes back as the element the markup follows, or 0.
        EXPECT_EQ(after, p.afterAOnReturn ? a : 0);
        EXPECT_EQ(request.start, p.start);
        EXPECT_EQ(request.length, 4);
        EXPECT_EQ(doc.documentText.compare(static_cast<std::size_t>(request.start), 4, "<n/>"), 0);
        EXPECT_EQ(doc.documentText.size() - std::string(p.document).size(), request.text.size() - static_cast<std::size_t>(p.replaced));
        // Opening r, or inserting into the unended r, must leave it without the Unended flag.
        EXPECT_FALSE(doc.elements.At(r).flags & ElementFlags::Unended);
    }
}

// The same placements with a node that is no element: the caller's shift for a node then
// leaves records that a parse of the new text gives.
TEST(InsertMarkup, LeavesTagsThatShiftingCompletes)
{
    for (const Placement& p : placements) {
        SCOPED_TRACE(testing::Message() << p.document << " flags " << p.flags << " after a " << p.afterA);
        XmlDocument doc;
        doc.SetDocumentText(p.document);
        const int r = Find(doc, "r");
        NodeRecord request(p.flags);
        request.text = "<!--n-->";
        int after = p.afterA ? Find(doc, "a") : 0;
        const int replaced = doc.InsertMarkup(r, after, request);
        // The net size change is the text's size minus the bytes InsertMarkup reported replaced.
        doc.ShiftForNode(r, after, static_cast<int>(request.text.size()) - replaced);
        ExpectExact(doc);
    }
}

TEST(InsertMarkup, NextToANodeAndAtTheDocumentLevel)
{
    XmlDocument doc;
    doc.SetDocumentText("<!--c-->  <r/>");
    ASSERT_EQ(doc.FindNextNode(XmlNodeType::Comment), XmlNodeType::Comment);
    NodeRecord request(0);
    request.text = "<?p?>";
    // The comment's offset and length place the new node beside that node instead of beside an
    // element.
    request.start = doc.currentNodeOffset;
    request.length = doc.currentNodeLength;
    int after = 0;
    // No bytes are replaced: the instruction goes after the comment and its two spaces, at offset
    // 10, and a line break is added before <r/>.
    EXPECT_EQ(doc.InsertMarkup(0, after, request), 0);
    EXPECT_EQ(doc.documentText, "<!--c-->  <?p?>\r\n<r/>");
    EXPECT_EQ(request.start, 10);
    EXPECT_EQ(after, 0);  // left as given beside a node
    doc.ShiftForNode(0, after, static_cast<int>(request.text.size()));
    ExpectExact(doc);

    NodeRecord before(XmlEditFlags::InsertBefore);
    before.text = "x";
    before.start = 0;
    // Start 0 and length 8 cover the comment, so with InsertBefore x lands in front of it with a
    // line break after.
    before.length = 8;
    after = 0;
    int replaced = doc.InsertMarkup(0, after, before);
    doc.ShiftForNode(0, after, static_cast<int>(before.text.size()) - replaced);
    EXPECT_EQ(doc.documentText, "x\r\n<!--c-->  <?p?>\r\n<r/>");
    ExpectExact(doc);

    // At the end of the document level, behind the root element.
    NodeRecord last(0);
    last.text = "<!--e-->";
    // With no node and after 0 at the document level, the markup goes behind the root element, and
    // after comes back as r.
    after = 0;
    replaced = doc.InsertMarkup(0, after, last);
    doc.ShiftForNode(0, after, static_cast<int>(last.text.size()) - replaced);
    EXPECT_EQ(after, Find(doc, "r"));
    EXPECT_EQ(doc.documentText, "x\r\n<!--c-->  <?p?>\r\n<r/><!--e-->\r\n");
    ExpectExact(doc);
}

TEST(ShiftPositions, FromNothingChangesNothing)
{
    XmlDocument doc;
    doc.SetDocumentText("<r><a/></r>");
    for (const bool skip : {false, true}) {
        // Shifting from record 0 by 5, with or without skipping descendants, must leave every
        // record as parsed.
        doc.ShiftPositions(0, 5, skip);
        ExpectExact(doc);
    }
}

TEST(ShiftPositions, MovesFollowersAndGrowsEnclosers)
{
    // A change of +2 inside b's start tag: b's descendants move unless skipped.
    XmlDocument doc;
    doc.SetDocumentText("<r><a/><b><c><d/></c></b><e><f/></e></r>");
    const int r = NthElement(doc, 1), a = NthElement(doc, 2), b = NthElement(doc, 3), c = NthElement(doc, 4), d = NthElement(doc, 5),
              e = NthElement(doc, 6), f = NthElement(doc, 7);
    // b keeps its start 7 and its length 18. Its descendants c and d move from 10 and 13 to 12 and
    // 15, the follower e moves from 25 to 27, and r and the document record grow from 40 to 42.
    doc.ShiftPositions(b, 2, false);
    EXPECT_EQ(doc.elements.At(a).start, 3);
    EXPECT_EQ(doc.elements.At(b).start, 7);
    EXPECT_EQ(doc.elements.At(b).length, 18);
    EXPECT_EQ(doc.elements.At(c).start, 12);
    EXPECT_EQ(doc.elements.At(d).start, 15);
    EXPECT_EQ(doc.elements.At(e).start, 27);
    EXPECT_EQ(doc.elements.At(f).start, 30);
    EXPECT_EQ(doc.elements.At(r).length, 42);
    EXPECT_EQ(doc.elements.At(0).length, 42);

    // With skip set, e and f move back while c and d stay at 12 and 15.
    doc.ShiftPositions(b, -2, true);
    EXPECT_EQ(doc.elements.At(c).start, 12);
    EXPECT_EQ(doc.elements.At(d).start, 15);
    EXPECT_EQ(doc.elements.At(e).start, 25);
    EXPECT_EQ(doc.elements.At(f).start, 28);
    EXPECT_EQ(doc.elements.At(r).length, 40);
}

TEST(ShiftPositions, LeavesReleasedRecordsWhereTheyWere)
{
    // b and c are released where later elements stand, so that a shift by offsets alone would
    // move them; the records keep the offsets they had when they were given back.
    XmlDocument doc;
    doc.SetDocumentText("<r><a>x</a><b><c/></b><d/></r>");
    const int r = NthElement(doc, 1), a = NthElement(doc, 2), b = NthElement(doc, 3), c = NthElement(doc, 4),
              d = NthElement(doc, 5);
    doc.SetPosition(r, b, 0);
    // Removing b releases b and c with their starts at 11 and 14, behind a, where later edits of a
    // shift offsets.
    ASSERT_TRUE(doc.RemoveElement());
    ASSERT_EQ(doc.elements.At(b).start, 11);
    ASSERT_EQ(doc.elements.At(c).start, 14);
    for (const char* text : {"longer text", ""}) {
        SCOPED_TRACE(text);
        ASSERT_TRUE(doc.SetTextAt(a, text, 0));
        ExpectExact(doc);
        EXPECT_EQ(doc.elements.At(b).start, 11);
        EXPECT_EQ(doc.elements.At(c).start, 14);
    }
    EXPECT_EQ(doc.documentText, "<r><a></a><d/></r>");
    // With a emptied, d sits at 10, right after <r><a></a>.
    EXPECT_EQ(doc.elements.At(d).start, 10);
}

TEST(ReplaceText, ReservesAheadWhenTheTextOutgrowsItsRoom)
{
    XmlDocument doc;
    doc.documentText = std::string(100, 'x');
    doc.documentText.shrink_to_fit();
    ASSERT_EQ(doc.documentText.capacity(), 100u);
    // From a buffer of exactly 100 bytes, growing to 120 must reserve a capacity of at least 308.
    doc.ReplaceText(50, 0, std::string(20, 'y'));
    EXPECT_GE(doc.documentText.capacity(), 308u);
    EXPECT_EQ(doc.documentText, std::string(50, 'x') + std::string(20, 'y') + std::string(50, 'x'));

    const char* buffer = doc.documentText.data();
    // Replacing 10 bytes by 190 takes the size from 120 to 300, within that reserve, so the data
    // pointer must stay.
    doc.ReplaceText(0, 10, std::string(190, 'z'));
    EXPECT_EQ(doc.documentText.data(), buffer);
    EXPECT_EQ(doc.documentText.size(), 300u);
}

// Stale records after an error may name a range past the end; the edit keeps to the text.
TEST(ReplaceText, KeepsARangePastTheEndWithinTheText)
{
    const struct {
        int offset;
        int length;
        const char* result;
    } cases[] = {{1, 10, "aX"}, {5, 1, "abcX"}, {3, 0, "abcX"}, {-2, 1, "Xbc"}};
    for (const auto& c : cases) {
        XmlDocument doc;
        doc.documentText = "abc";
        EXPECT_NO_THROW(doc.ReplaceText(c.offset, c.length, "X"));
        EXPECT_EQ(doc.documentText, c.result);
    }
}

}  // namespace

// An emptied node keeps its kind; an element edit before it then leaves its offset behind the
// shrunk text, and the next move must not scan from there.
TEST(FindNextNode, StaysWithinTheTextAfterAnEmptiedNodeFellBehind)
{
    XmlDocument doc;
    doc.SetDocumentText("<a><b>xxxxxxxxxx</b>hello</a>");
    ASSERT_TRUE(doc.FindElement("a") && doc.EnterElement());
    ASSERT_EQ(doc.FindNextNode(XmlNodeType::Text), XmlNodeType::Text);
    const int b = doc.currentPosition;
    ASSERT_TRUE(doc.SetTextAt(b, "", 0));  // the node "hello"
    ASSERT_TRUE(doc.SetTextAt(b, "", 0));  // now the element b
    EXPECT_EQ(doc.documentText, "<a><b></b></a>");
    // hello began at 20, but the text is now 14 bytes, so the move must end with 0 rather than
    // read past the text.
    EXPECT_EQ(doc.FindNextNode(0), 0);
}
