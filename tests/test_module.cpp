/*
 * Checks GetModuleFileNameA on the running test's own path, read from /proc/self/exe and put in
 * Windows form: the whole name, cuts to small buffers, a zero-size buffer and a module handle
 * other than null.
 */
#include "win32/module.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "win32/path.h"

TEST(Module, ExecutablePathInWindowsFormCutToTheBuffer)
{
    const std::string exe = win32::ToWindowsPath(std::filesystem::read_symlink("/proc/self/exe").string());
    ASSERT_EQ(exe.front(), '\\');

    char buffer[1024];
    EXPECT_EQ(GetModuleFileNameA(nullptr, buffer, sizeof buffer), exe.size());
    EXPECT_EQ(buffer, exe);

    for (const DWORD size : {DWORD(1), DWORD(5), DWORD(exe.size())}) {
        std::memset(buffer, 'X', sizeof buffer);
        // A cut returns the size itself and ends with the terminator inside the buffer, so
        // buffer[size] keeps its 'X'.
        EXPECT_EQ(GetModuleFileNameA(nullptr, buffer, size), size);
        EXPECT_EQ(std::string(buffer), exe.substr(0, size - 1));
        EXPECT_EQ(buffer[size], 'X');
    }
    std::memset(buffer, 'X', sizeof buffer);
    EXPECT_EQ(GetModuleFileNameA(nullptr, buffer, 0), 0u);
    EXPECT_EQ(buffer[0], 'X');
    EXPECT_EQ(GetModuleFileNameA(reinterpret_cast<HMODULE>(buffer), buffer, sizeof buffer), 0u);
}
