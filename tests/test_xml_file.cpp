/*
 * Tests loading, saving and replacing the whole document text, checking resultText, documentText
 * and the position after each call. LoadFile reports the byte count, joined with the parse message
 * when the text is not well formed. A failed read or write reports strerror text and leaves the
 * loaded document in place. StructureFault must return an empty string after each call, and the
 * fixture gives each test its own ScratchDir.
 */
#include "XmlDocument.h"
#include "scratch_dir.h"
#include "xml_invariants.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

namespace {

namespace fs = std::filesystem;

class XmlFile : public ::testing::Test {
protected:
    // The same path as the Windows-form name the plug-in passes.
    static std::string Windows(std::string path)
    {
        // Only the separators change, so these tests expect LoadFile and SaveFile to accept the
        // backslash form on this platform too.
        std::replace(path.begin(), path.end(), '/', '\\');
        return path;
    }

    const fs::path& dir() const { return scratch.path(); }

    ScratchDir scratch;
};

TEST(XmlText, SetDocumentTextReportsTheParse)
{
    struct Case {
        const char* text;
        bool wellFormed;
        const char* result;
    } cases[] = {
        {nullptr, false, "Empty document"},
        {"<a/>", true, ""},
        {"<a/><b/>", false, "Root element has sibling"},
        {"x", false, "No root element"},
    };
    // A null text behaves as an empty one. The stale "120 bytes" set beforehand shows that
    // SetDocumentText replaces resultText in every case, with an empty string on a good parse.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text ? c.text : "null");
        XmlDocument doc;
        doc.resultText = "120 bytes";
        EXPECT_EQ(doc.SetDocumentText(c.text), c.wellFormed);
        EXPECT_EQ(doc.resultText, c.result);
        EXPECT_EQ(doc.documentText, c.text ? c.text : "");
        EXPECT_EQ(StructureFault(doc), "");
    }
}

TEST_F(XmlFile, LoadJoinsTheByteCountWithTheParse)
{
    struct Case {
        std::string bytes;
        bool wellFormed;
        const char* result;
    } cases[] = {
        {"<config>\r\n  <user>admin</user>\r\n</config>\r\n", true, "43 bytes"},
        {"", false, "0 bytes, Empty document"},
        {"<a>", false, "3 bytes, Element 'a' at offset 0 not ended"},
        {"<!--c-->", false, "8 bytes, No root element"},
    };
    // The first row counts 10 + 22 + 11 = 43 bytes across its three CR LF lines. A well-formed
    // file gets just the count; the others get the count, a comma and the parse message.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        XmlDocument doc;
        EXPECT_EQ(doc.LoadFile(Windows(scratch.Write("in.xml", c.bytes)).c_str()), c.wellFormed);
        EXPECT_EQ(doc.resultText, c.result);
        EXPECT_EQ(doc.documentText, c.bytes);
        EXPECT_EQ(doc.currentPosition, 0);
        EXPECT_EQ(StructureFault(doc), "");
    }
}

TEST_F(XmlFile, FailedLoadKeepsTheDocument)
{
    // A file that is not there, and one that opens but fails to read (the loopback device has no speed).
    const struct {
        fs::path path;
        int error;
    } cases[] = {{dir() / "missing.xml", ENOENT}, {"/sys/class/net/lo/speed", EINVAL}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // The device file exists only where a loopback interface is exposed this way, so that row
        // is skipped elsewhere; the missing file is tested everywhere.
        if (c.error != ENOENT && !fs::exists(c.path))
            continue;
        XmlDocument doc;
        ASSERT_TRUE(doc.LoadFile(scratch.Write("in.xml", "<r><a/></r>").c_str()));
        // Records 1 and 2 are r and a, so standing on a shows that a failed load keeps the
        // position as well as the text and the three records in use.
        doc.SetPosition(1, 2, 0);

        EXPECT_FALSE(doc.LoadFile(c.path.c_str()));
        EXPECT_EQ(doc.resultText, std::strerror(c.error));
        EXPECT_EQ(doc.documentText, "<r><a/></r>");
        EXPECT_EQ(doc.nextFreeElement, 3);
        EXPECT_EQ(doc.currentPosition, 2);
        EXPECT_EQ(StructureFault(doc), "");

        // A document that never loaded stays empty and not well formed after a failed load.
        XmlDocument fresh;
        EXPECT_FALSE(fresh.LoadFile(c.path.c_str()));
        EXPECT_EQ(fresh.documentText, "");
        EXPECT_FALSE(fresh.CheckWellFormed());
    }
}

TEST_F(XmlFile, SaveWritesTheLoadedBytesUnchanged)
{
    // Signature, CR LF line ends, Windows-1254 bytes and a NUL with bytes behind it.
    const std::string bytes = std::string("\xEF\xBB\xBF<?xml version=\"1.0\"?>\r\n<r>\r\n<a>\xFD\xF0</a>\r\n</r>\r\n") +
                              std::string("\0<b/>trailing\n", 14);
    XmlDocument doc;
    EXPECT_TRUE(doc.LoadFile(Windows(scratch.Write("in.xml", bytes)).c_str()));
    EXPECT_EQ(doc.documentText, bytes);
    EXPECT_EQ(doc.resultText, std::to_string(bytes.size()) + " bytes");
    // The parse stops at the NUL: the element behind it is not indexed.
    EXPECT_EQ(doc.nextFreeElement, 3);
    // Record 0 spans the whole text, including the bytes behind the NUL that the parse never
    // reached.
    EXPECT_EQ(doc.elements.At(0).length, static_cast<int>(bytes.size()));

    const std::string out = (dir() / "out.xml").string();
    EXPECT_TRUE(doc.SaveFile(Windows(out).c_str()));
    // SaveFile reports the bytes written in the same form LoadFile uses.
    EXPECT_EQ(doc.resultText, std::to_string(bytes.size()) + " bytes");
    EXPECT_EQ(FileBytes(out), bytes);
}

TEST_F(XmlFile, SaveReportsWhatWentWrong)
{
    XmlDocument doc;
    const std::string empty = (dir() / "empty.xml").string();
    // An empty document still saves, creating a zero-byte file.
    EXPECT_TRUE(doc.SaveFile(empty.c_str()));
    EXPECT_EQ(doc.resultText, "0 bytes");
    EXPECT_TRUE(fs::exists(empty));
    EXPECT_EQ(fs::file_size(empty), 0u);

    ASSERT_TRUE(doc.SetDocumentText("<a/>"));
    const fs::path nowhere = dir() / "no" / "such.xml";
    // A missing directory fails at open, so no file appears and the text is untouched.
    EXPECT_FALSE(doc.SaveFile(nowhere.c_str()));
    EXPECT_EQ(doc.resultText, std::strerror(ENOENT));
    EXPECT_FALSE(fs::exists(nowhere));
    EXPECT_EQ(doc.documentText, "<a/>");

    // A device that takes no byte: the write fails after a good open.
    EXPECT_FALSE(doc.SaveFile("/dev/full"));
    EXPECT_EQ(doc.resultText, std::strerror(ENOSPC));
}

TEST_F(XmlFile, FileRoutinesWorkWithoutAResultText)
{
    const std::string path = (dir() / "plain.txt").string();
    // Both routines accept a null result-text pointer. A failed read leaves the output string as
    // it was rather than clearing it.
    EXPECT_TRUE(WriteFileText(path.c_str(), std::string("a\0b", 3), nullptr));
    std::string text = "old";
    EXPECT_TRUE(ReadFileText(path.c_str(), text, nullptr));
    EXPECT_EQ(text, std::string("a\0b", 3));
    EXPECT_FALSE(ReadFileText((dir() / "missing").c_str(), text, nullptr));
    EXPECT_EQ(text, std::string("a\0b", 3));
}

}  // namespace
