/*
 * Tests two parts of mainupdate: the lookup of the language folder beside the running program, and
 * the sending of ini messages through the message callback. GetLanguageDir is called with every
 * buffer size from zero to a little past what it needs, and each call is checked both for its
 * answer and for writes beyond the size given. ReportMessage reads an ini file written into a
 * scratch folder, and a recording callback collects what it sends.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "mainupdate.h"
#include "scratch_dir.h"
#include "win32/path.h"

namespace {

std::string ExecutablePath()
{
    // /proc/self/exe names the running test program. Its Windows form is the path the language
    // folder is expected to sit beside.
    return win32::ToWindowsPath(std::filesystem::read_symlink("/proc/self/exe").string());
}

TEST(GetLanguageDir, FolderBesideTheProgramOrFalseWithoutWritingPastTheBuffer)
{
    const std::string exe = ExecutablePath();
    const std::string folder = exe.substr(0, exe.rfind('\\') + 1);
    for (int language : {0, 1}) {
        const std::string want = folder + g_szLanguagDir[language];
        for (unsigned size = 0; size <= exe.size() + want.size() + 2; ++size) {
            // Sixteen 'X' guard bytes follow the size passed in, and the loop below checks that
            // none of them changed.
            std::vector<char> buffer(size + 16, 'X');
            const bool ok = GetLanguageDir(language, buffer.data(), size);
            // The program path itself must fit too: a cut one would name another folder.
            EXPECT_EQ(ok, size > exe.size() && size > want.size()) << size;
            if (ok) {
                EXPECT_EQ(std::string(buffer.data()), want);
            }
            for (std::size_t k = size; k < buffer.size(); ++k)
                ASSERT_EQ(buffer[k], 'X') << "written past " << size;
        }
    }
    // Language numbers other than 0 and 1 make both calls fail. GetIndexIniPath leaves an empty
    // string.
    for (int language : {2, -1, 1000}) {
        char buffer[MAX_PATH] = {};
        EXPECT_FALSE(GetLanguageDir(language, buffer, sizeof buffer));
        EXPECT_EQ(buffer, exe);  // the program is a file, so nothing is found beneath it
        EXPECT_FALSE(GetIndexIniPath(language, buffer, sizeof buffer));
        EXPECT_STREQ(buffer, "");
    }
}

std::vector<std::pair<int, std::string>> g_received;

void Record(int nContext, const char* pszMessage)
{
    g_received.emplace_back(nContext, pszMessage);
}

TEST(ReportMessage, SendsTheMessageLineOrTheErrorLine)
{
    const ScratchDir dir;
    // A value of 1023 characters is expected to come through whole. The longer one is expected to
    // be cut to its first 1023 characters before the line end is added.
    const std::string exact(1023, 'e');
    const std::string longer = std::string(1023, 'l') + "cut";
    const std::filesystem::path ini =
        dir.Write("index.ini", "[Message]\r\nPING_DEVICE=Checking the gateway...\r\nEXACT=" + exact +
                                   "\r\nLONGER=" + longer + "\r\nEMPTY=\r\n");
    const std::string iniPath = win32::ToWindowsPath(ini.string());

    struct Case {
        const char* key;
        const char* path;
        std::string want;
    } cases[] = {
        {"PING_DEVICE", iniPath.c_str(), "Checking the gateway...\r\n"},
        {"PING_OK", iniPath.c_str(), "ERROR:Can't get message:PING_OK\r\n\r\n"},
        {"EXACT", iniPath.c_str(), exact + "\r\n"},
        {"LONGER", iniPath.c_str(), std::string(1023, 'l') + "\r\n"},
        {"EMPTY", iniPath.c_str(), "\r\n"},
        {"REBOOT", "no\\such\\index.ini", "ERROR:Can't get message:REBOOT\r\n\r\n"},
    };
    // ReportMessage reports through these globals. Each call must reach the callback exactly once
    // and pass the context 42 through unchanged.
    g_pfnMessageCallback = Record;
    g_nMessageContext = 42;
    for (const Case& c : cases) {
        g_received.clear();
        ReportMessage(c.key, c.path);
        ASSERT_EQ(g_received.size(), 1u) << c.key;
        EXPECT_EQ(g_received[0].first, 42);
        EXPECT_EQ(g_received[0].second, c.want) << c.key;
    }
}

}  // namespace
