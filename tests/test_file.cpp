/*
 * Tests the Windows-style file calls of win32/file.h, together with win32::fopen, on files in a
 * scratch folder. Each call is given a path in Windows form. Results are checked through the POSIX
 * form of the same path, either with the filesystem library or by reading the bytes. The cases
 * cover a write, read and delete cycle, exclusive opens, argument values the layer refuses, and
 * read opens that only succeed on regular files.
 */
#include "win32/file.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <memory>

#include <filesystem>
#include <fstream>
#include <string>

#include "scratch_dir.h"
#include "win32/crt.h"
#include "win32/path.h"

namespace fs = std::filesystem;

namespace {

class File : public ::testing::Test {
protected:
    // Share mode 0 makes every handle from Open exclusive, which the second-opener test depends
    // on.
    static HANDLE Open(const std::string& path, DWORD access, DWORD creation)
    {
        return CreateFileA(path.c_str(), access, 0, nullptr, creation, FILE_ATTRIBUTE_NORMAL, nullptr);
    }
    std::string Contents() const
    {
        return FileBytes(win32::ToPosixPath(path_.c_str()));
    }

    ScratchDir scratch_;
    const fs::path& dir_ = scratch_.path();
    // The calls under test take Windows paths, so path_ is stored in that form and Contents
    // converts it back.
    const std::string path_ = win32::ToWindowsPath((dir_ / "data.bin").string());
};

TEST_F(File, WritesReadsAndDeletes)
{
    HANDLE out = Open(path_, GENERIC_WRITE, CREATE_ALWAYS);
    ASSERT_NE(out, INVALID_HANDLE_VALUE);
    DWORD n = 0;
    EXPECT_TRUE(WriteFile(out, "0123456789", 10, &n, nullptr));
    EXPECT_EQ(n, 10u);
    EXPECT_TRUE(CloseHandle(out));

    HANDLE in = Open(path_, GENERIC_READ, OPEN_EXISTING);
    ASSERT_NE(in, INVALID_HANDLE_VALUE);
    // high starts at 7 so the check shows that GetFileSize writes 0 into it rather than leaving it
    // alone.
    DWORD high = 7;
    EXPECT_EQ(GetFileSize(in, &high), 10u);
    EXPECT_EQ(high, 0u);
    char buffer[16] = {};
    EXPECT_TRUE(ReadFile(in, buffer, sizeof buffer, &n, nullptr));  // the end of the file stops the read
    EXPECT_EQ(std::string(buffer, n), "0123456789");
    EXPECT_FALSE(WriteFile(in, "x", 1, &n, nullptr));  // opened for reading only
    EXPECT_TRUE(CloseHandle(in));

    EXPECT_TRUE(DeleteFileA(path_.c_str()));
    EXPECT_FALSE(fs::exists(win32::ToPosixPath(path_.c_str())));
    // The file is already gone, so a second delete fails.
    EXPECT_FALSE(DeleteFileA(path_.c_str()));
}

TEST_F(File, NoSecondOpenerWhileOpenWithoutSharing)
{
    std::ofstream(win32::ToPosixPath(path_.c_str())) << "kept";
    HANDLE first = Open(path_, GENERIC_READ, OPEN_EXISTING);
    ASSERT_NE(first, INVALID_HANDLE_VALUE);
    EXPECT_EQ(Open(path_, GENERIC_READ, OPEN_EXISTING), INVALID_HANDLE_VALUE);
    EXPECT_EQ(Open(path_, GENERIC_WRITE, CREATE_ALWAYS), INVALID_HANDLE_VALUE);
    EXPECT_EQ(Contents(), "kept");  // the refused create truncated nothing
    // While the exclusive handle is open, the delete is refused and the file stays.
    EXPECT_FALSE(DeleteFileA(path_.c_str()));
    EXPECT_TRUE(fs::exists(win32::ToPosixPath(path_.c_str())));
    EXPECT_TRUE(CloseHandle(first));

    // After the close, CREATE_ALWAYS succeeds and truncates the kept text to nothing.
    HANDLE again = Open(path_, GENERIC_WRITE, CREATE_ALWAYS);
    ASSERT_NE(again, INVALID_HANDLE_VALUE);
    EXPECT_EQ(Contents(), "");
    EXPECT_TRUE(CloseHandle(again));
}

TEST_F(File, RefusesWhatItDoesNotOffer)
{
    std::ofstream(win32::ToPosixPath(path_.c_str())) << "x";
    const std::string missing = win32::ToWindowsPath((dir_ / "missing").string());
    const std::string folder = win32::ToWindowsPath(dir_.string());
    EXPECT_EQ(Open(missing, GENERIC_READ, OPEN_EXISTING), INVALID_HANDLE_VALUE);
    EXPECT_EQ(Open(folder, GENERIC_READ, OPEN_EXISTING), INVALID_HANDLE_VALUE);
    // Access 0, creation value 1 and, on the next line, share mode 1 are each refused, even though
    // the file exists.
    EXPECT_EQ(Open(path_, 0, OPEN_EXISTING), INVALID_HANDLE_VALUE);
    EXPECT_EQ(Open(path_, GENERIC_READ, 1), INVALID_HANDLE_VALUE);
    EXPECT_EQ(CreateFileA(path_.c_str(), GENERIC_READ, 1, nullptr, OPEN_EXISTING, 0, nullptr), INVALID_HANDLE_VALUE);

    // n starts at 5 so the check shows that a failed ReadFile sets the count to 0.
    DWORD n = 5;
    char byte;
    EXPECT_FALSE(ReadFile(INVALID_HANDLE_VALUE, &byte, 1, &n, nullptr));
    EXPECT_EQ(n, 0u);
    EXPECT_EQ(GetFileSize(INVALID_HANDLE_VALUE, nullptr), INVALID_FILE_SIZE);
    EXPECT_FALSE(CloseHandle(INVALID_HANDLE_VALUE));
}

TEST_F(File, ReadOpensTakeRegularFilesOnly)
{
    const std::string fifo = (dir_ / "config.xml").string();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // Opening the first for reading would wait for a writer; reading the second never ends.
    for (const std::string& path : {fifo, std::string("/dev/zero")}) {
        SCOPED_TRACE(path);
        const std::string windows = win32::ToWindowsPath(path);
        EXPECT_EQ(Open(windows, GENERIC_READ, OPEN_EXISTING), INVALID_HANDLE_VALUE);
        EXPECT_EQ(Open(windows, GENERIC_READ | GENERIC_WRITE, OPEN_EXISTING), INVALID_HANDLE_VALUE);
        for (const char* mode : {"rb", "r+b"}) {
            errno = 0;
            // For both the FIFO and the device, fopen reports ENOENT, as though no file were
            // there.
            EXPECT_EQ(win32::fopen(windows.c_str(), mode), nullptr) << mode;
            EXPECT_EQ(errno, ENOENT) << mode;
        }
    }

    std::ofstream(win32::ToPosixPath(path_.c_str())) << "kept";
    // The unique_ptr closes the stream even when an assertion ends the test early.
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(win32::fopen(path_.c_str(), "rb"), std::fclose);
    ASSERT_NE(file, nullptr);
    char text[8] = {};
    EXPECT_EQ(std::fread(text, 1, sizeof text, file.get()), 4u);
    EXPECT_STREQ(text, "kept");
}

}  // namespace
