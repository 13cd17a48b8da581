/*
 * Tests GetPrivateProfileStringA and GetPrivateProfileIntA on ini files in a scratch folder, named
 * by Windows-form paths. The fixture writes the file through its POSIX path and reads through a
 * 64-byte buffer filled with 'X', so each read also checks that the returned count equals the
 * length up to the terminator. Cases cover matching of sections and keys, quotes and blanks,
 * cutting to the buffer, defaults, integer parsing, rereading a changed file, and paths that are
 * no regular file.
 */
#include "win32/profile.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "scratch_dir.h"
#include "win32/path.h"

namespace {

class Profile : public ::testing::Test {
protected:
    // Each test gets a fresh test.ini in its own scratch folder, held in Windows form.
    void SetUp() override { path_ = win32::ToWindowsPath((dir_.path() / "test.ini").string()); }

    void Write(const std::string& text)
    {
        std::ofstream(win32::ToPosixPath(path_.c_str()), std::ios::binary) << text;
    }
    // size may be below 64 to test cutting but must not exceed the 64-byte buffer.
    std::string Read(const char* section, const char* key, const char* fallback = "dflt", DWORD size = 64)
    {
        char buffer[64];
        std::memset(buffer, 'X', sizeof buffer);
        const DWORD n = GetPrivateProfileStringA(section, key, fallback, buffer, size, path_.c_str());
        // With the 'X' fill, a missing terminator would make strlen run past the value and differ
        // from n.
        EXPECT_EQ(n, std::strlen(buffer));
        return buffer;
    }

    ScratchDir dir_;
    std::string path_;  // Windows form, so the layer's translation is exercised
};

TEST_F(Profile, ReadsValuesByTheProfileRules)
{
    Write("; a comment line\r\n"
          "top=outside any section\r\n"
          "[Index]\r\n"
          "  ItemCount = 3  \r\n"
          "Title1=\"  quoted blanks stay  \"\r\n"
          "Title2='single'\r\n"
          "Title3=\"unbalanced\n"
          "Title4=\"a\" and \"b\"\n"
          "title1=second key of the same name\n"
          ";Title5=commented out\n"
          "Empty=\n"
          "NoEquals\n"
          "Turkish=\xDE\xFD\xFE\xF0\xDD\n"
          "[ Other ]\n"
          "Key=tab\tinside\t\n"
          "[index]\n"
          "Late=second section of the same name\n");
    // The cases show the rules: sections and keys match without regard to case, blanks around
    // keys, values and section names are dropped, one pair of matching quotes of either kind is
    // stripped with inner blanks kept, a lone quote stays, the first of two keys or sections of
    // the same name wins, lines before any section and lines without '=' are not found, and bytes
    // above 0x7F pass through unchanged.
    struct Case {
        const char* section;
        const char* key;
        const char* want;
    } cases[] = {
        {"index", "ItemCount", "3"},
        {"INDEX", "itemcount", "3"},
        {"index", "Title1", "  quoted blanks stay  "},
        {"index", "Title2", "single"},
        {"index", "Title3", "\"unbalanced"},
        {"index", "Title4", "a\" and \"b"},
        {"index", "Title5", "dflt"},
        {"index", "Empty", ""},
        {"index", "NoEquals", "dflt"},
        {"index", "Turkish", "\xDE\xFD\xFE\xF0\xDD"},
        {"index", "top", "dflt"},
        {"index", "Late", "dflt"},
        {"other", "key", "tab\tinside"},
        {"Missing", "Key", "dflt"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Read(c.section, c.key), c.want) << c.section << "/" << c.key;
}

TEST_F(Profile, DefaultsAndCutting)
{
    Write("[s]\nlong=0123456789\n");
    // Size 6 leaves room for five characters and the terminator.
    EXPECT_EQ(Read("s", "long", "", 6), "01234");
    EXPECT_EQ(Read("s", "long", "", 1), "");
    EXPECT_EQ(Read("s", "none", "def   ", 64), "def");  // the default loses its trailing blanks
    // The default is cut the same way: size 4 gives three characters.
    EXPECT_EQ(Read("s", "none", "0123456789", 4), "012");
    // A null default reads as an empty string.
    EXPECT_EQ(Read("s", "none", nullptr, 64), "");

    char untouched[4] = {'X', 'X', 'X', 'X'};
    // Size 0 writes nothing, not even a terminator, and returns 0.
    EXPECT_EQ(GetPrivateProfileStringA("s", "long", "", untouched, 0, path_.c_str()), 0u);
    EXPECT_EQ(untouched[0], 'X');

    char buffer[16];
    // A missing file gives the default, and its length as the result.
    EXPECT_EQ(GetPrivateProfileStringA("s", "long", "d", buffer, sizeof buffer, "no\\such\\file.ini"), 1u);
    EXPECT_STREQ(buffer, "d");
}

TEST_F(Profile, ReadsIntegers)
{
    Write("[n]\nplain=42\nblanks= 7 \ntrailing=12abc\nsigned=+5\nnegative=-3\nword=abc\nempty=\n"
          "huge=99999999999\n");
    // Leading digits after blanks and an optional plus are read; a minus sign or a word gives 0,
    // an empty value or a missing key gives the default 77, and overflow clamps to 0xFFFFFFFF.
    struct Case {
        const char* key;
        UINT want;
    } cases[] = {
        {"plain", 42}, {"blanks", 7},   {"trailing", 12}, {"signed", 5},           {"negative", 0},
        {"word", 0},   {"empty", 77u},  {"missing", 77u}, {"huge", 0xFFFFFFFFu},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetPrivateProfileIntA("n", c.key, 77, path_.c_str()), c.want) << c.key;
    EXPECT_EQ(GetPrivateProfileIntA("n", "plain", 5, "no\\such\\file.ini"), 5u);
}

// Sets the file's modification time; the access time stays.
void SetModified(const std::string& posixPath, timespec modified)
{
    // UTIME_OMIT in the first slot keeps the access time; the second slot sets the modification
    // time to the nanosecond.
    const timespec times[2] = {{0, UTIME_OMIT}, modified};
    ASSERT_EQ(utimensat(AT_FDCWD, posixPath.c_str(), times, 0), 0);
}

TEST_F(Profile, AChangedFileIsReadAnew)
{
    const std::string posix = win32::ToPosixPath(path_.c_str());
    // A fixed time, so each change can be placed exactly beside it.
    const timespec first{1700000000, 100};
    struct Change {
        const char* what;
        timespec modified;
        bool replace;  // a new file renamed over the old one
    } changes[] = {
        {"same size, modified a nanosecond later", {first.tv_sec, first.tv_nsec + 1}, false},
        {"replaced by a file of the same size and time", first, true},
    };
    // The first change keeps size and seconds and moves only the nanoseconds; the second keeps
    // size and time but puts another file at the path by rename, so a reread must notice either.
    for (const Change& c : changes) {
        SCOPED_TRACE(c.what);
        Write("[s]\nkey=old\n");
        SetModified(posix, first);
        EXPECT_EQ(Read("s", "key"), "old");
        if (c.replace) {
            const std::string other = (dir_.path() / "other.ini").string();
            std::ofstream(other, std::ios::binary) << "[s]\nkey=new\n";
            SetModified(other, c.modified);
            std::filesystem::rename(other, posix);
        } else {
            // "[s]\n" and "key=" take 8 bytes, so "new" overwrites "old" in place and the size
            // stays the same.
            std::fstream(posix, std::ios::binary | std::ios::in | std::ios::out).seekp(8) << "new";
            SetModified(posix, c.modified);
        }
        EXPECT_EQ(Read("s", "key"), "new");
        // "new" is no number, so the result is 0 rather than the default 9, which shows the key
        // was found in the reread file.
        EXPECT_EQ(GetPrivateProfileIntA("s", "key", 9, path_.c_str()), 0u);
    }
}

TEST_F(Profile, WhatIsNotARegularFileGivesTheDefaultAtOnce)
{
    const std::string fifo = (dir_.path() / "fifo.ini").string();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // Reading the first would wait for a writer, the second never ends.
    for (const std::string& path : {fifo, std::string("/dev/zero"), dir_.path().string()}) {
        SCOPED_TRACE(path);
        char buffer[16];
        // 4 is the length of "dflt": the default comes back without the path being read.
        EXPECT_EQ(GetPrivateProfileStringA("index", "ItemCount", "dflt", buffer, sizeof buffer,
                                           win32::ToWindowsPath(path).c_str()),
                  4u);
        EXPECT_STREQ(buffer, "dflt");
        EXPECT_EQ(GetPrivateProfileIntA("index", "ItemCount", 3, win32::ToWindowsPath(path).c_str()), 3u);
    }
}

}  // namespace
