/*
 * Checks that ToPosixPath and ToWindowsPath swap backslashes and slashes as inverses, leaving
 * names without separators and the empty string unchanged.
 */
#include "win32/path.h"

#include <gtest/gtest.h>

TEST(Path, TranslatesSeparatorsBothWays)
{
    struct Case {
        const char* windows;
        const char* posix;
    } cases[] = {
        {".\\English\\index.ini", "./English/index.ini"},
        {"\\tmp\\cfg1A.tmp", "/tmp/cfg1A.tmp"},
        {"config.xml", "config.xml"},
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(win32::ToPosixPath(c.windows), c.posix);
        EXPECT_EQ(win32::ToWindowsPath(c.posix), c.windows);
    }
}
