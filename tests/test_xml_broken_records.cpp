// Calls on documents whose records no longer describe the whole text: a parse error, or an
// edit that wrote one. Each call answers from what stays consistent, and nothing leaves the text.
#include "XmlDocument.h"
#include "xml_edit_fixture.h"
#include "xml_invariants.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

// The answers of a run of calls, in the order made: « << » is sequenced left to right.
class Answers {
public:
    Answers& operator<<(int answer) { return Add(std::to_string(answer)); }
    Answers& operator<<(const std::string& answer) { return Add('"' + answer + '"'); }
    std::string text;

private:
    Answers& Add(const std::string& answer)
    {
        text += (text.empty() ? "" : " ") + answer;
        return *this;
    }
};

struct CallsCase {
    const char* label;
    const char* text;
    std::function<void(XmlDocument&, Answers&)> calls;
    const char* answers;
    const char* after;  // the text afterwards
    const char* walk;   // then each node of the top level: its kind, name and text
};

std::ostream& operator<<(std::ostream& os, const CallsCase& c) { return os << c.label; }

class BrokenRecords : public ::testing::TestWithParam<CallsCase> {};

// Every node of the top level, by kind, name and text: the document stays usable.
std::string TopLevel(XmlDocument& doc)
{
    Answers walk;
    doc.ResetPosition();
    while (const int kind = doc.FindNextNode(0)) {
        walk << kind << doc.GetNodeName() << doc.GetTextAt(doc.currentPosition);
        EXPECT_EQ(OffsetFault(doc), "");
    }
    return walk.text;
}

TEST_P(BrokenRecords, AnswersTextAndRecords)
{
    const CallsCase& c = GetParam();
    XmlDocument doc;
    doc.SetDocumentText(c.text);
    Answers answers;
    c.calls(doc, answers);
    EXPECT_EQ(answers.text, c.answers);
    EXPECT_EQ(doc.documentText, c.after);
    EXPECT_EQ(OffsetFault(doc), "");
    EXPECT_EQ(TopLevel(doc), c.walk);
}

constexpr int kDocumentType = XmlNodeType::DocumentType;
constexpr int kNoLineBreaks = XmlEditFlags::NoLineBreaks;
constexpr int kInsertBefore = XmlEditFlags::InsertBefore;

INSTANTIATE_TEST_SUITE_P(Calls, BrokenRecords, ::testing::Values(
    // A node of one byte at the text's end: its name is not read behind the text.
    CallsCase{"one_byte_doctype", "<config_document/>",
              [](XmlDocument& d, Answers& a) {
                  a << d.AppendNode(kDocumentType, "v", kNoLineBreaks) << d.GetNodeName();
              },
              "1 \"\"", "<config_document/>v", "1 \"config_document\" \"\" 2 \"#text\" \"v\""},
    // The unterminated comment runs over the element added behind it; as a node it ends there.
    CallsCase{"comment_over_element", "<r/><!-- unterminated comment",
              [](XmlDocument& d, Answers& a) {
                  a << d.AddElement("x", nullptr, 0);
                  d.ResetPosition();
                  a << d.FindNextNode(0) << d.FindNextNode(0) << d.currentNodeLength << d.RemoveCurrentNode();
                  d.ResetPosition();
                  a << d.FindElement("x") << d.GetOuterMarkupAt(d.currentPosition);
              },
              "1 1 32768 25 1 1 \"<x/>\r\n\"", "<r/><x/>\r\n", "1 \"r\" \"\" 1 \"x\" \"\" 4 \"#text\" \"\r\n\""},
    // Inserted markup opens a CDATA section before the element: the node ends at the element.
    CallsCase{"cdata_over_element", "<r><a/></r>",
              [](XmlDocument& d, Answers& a) {
                  a << d.FindElement(nullptr) << d.EnterElement() << d.AddMarkup("<![CDATA[", kInsertBefore)
                    << d.FindNextNode(0) << d.currentNodeLength << d.SetText("", 0) << d.FindElement("a")
                    << d.GetElementPath(d.currentPosition);
              },
              "1 1 0 32768 9 1 1 \"/r/a\"", "<r><a/></r>", "1 \"r\" \"\""},
    // Inserted markup ends the unterminated start tag; the tag before the elements added is none
    // of the index's elements, and its removal leaves the document's own record alone.
    CallsCase{"completed_start_tag", "<a_long_name_here",
              [](XmlDocument& d, Answers& a) {
                  a << d.AddElement("x", nullptr, kNoLineBreaks) << d.AddElement("y", nullptr, kNoLineBreaks);
                  d.ResetPosition();
                  a << d.FindElement(nullptr) << d.RemoveCurrentNode() << d.currentNodeType
                    << d.RemoveCurrentNode() << d.FindElement(nullptr) << d.SetText("v", 0);
              },
              "1 1 1 1 32768 1 1 1", "<y>v</y>", "1 \"y\" \"v\""},
    // Again a tag that none of the index's elements holds: its removal leaves the document's own
    // record alone, so no later removal releases a record twice, and each one returns.
    CallsCase{"removals_after_completed_start_tag", "<a",
              [](XmlDocument& d, Answers& a) {
                  a << d.AddMarkup("<x/><y/>", kNoLineBreaks | XmlEditFlags::NoEndTag) << d.RemoveCurrentNode()
                    << d.currentNodeType << d.RemoveCurrentNode() << d.FindChildElement(nullptr)
                    << d.FindElement("a") << d.RemoveCurrentNode();
              },
              "0 1 32768 1 0 0 1", "", ""},
    // Beside the cut node and on the element behind it, edits keep to the bytes the records hold.
    CallsCase{"edits_beside_cut_node", "<r/><!-- c",
              [](XmlDocument& d, Answers& a) {
                  a << d.AddElement("x", nullptr, kNoLineBreaks);
                  d.ResetPosition();
                  a << d.FindNextNode(0) << d.FindNextNode(0) << d.AppendNode(XmlNodeType::Text, "t", 0)
                    << d.FindNextNode(0) << d.SetAttributeAt(d.currentPosition, "k", "1")
                    << d.AddElement("y", "v", XmlEditFlags::AtChildLevel | kNoLineBreaks)
                    << d.GetOuterMarkupAt(d.currentPosition) << d.RemoveElement() << d.currentNodeType
                    << d.GetNodeName();
              },
              "1 1 32768 1 1 1 1 \"<x k=\"1\"><y>v</y></x>\" 1 1 \"r\"", "<r/><!-- ct",
              "1 \"r\" \"\" 32768 \"\" \"<!-- ct\""}));

}  // namespace
