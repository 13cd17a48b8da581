/*
 * Checks the cksum functions: CksumBuffer against fixed values and the system's cksum utility,
 * CksumFile over a whole stream and over all but its last eight bytes, and the eight-byte trailer
 * that WriteCksumTrailer appends or overwrites and the readers find at a stream's end. Each
 * fixture test writes into its own scratch folder.
 */
#include "cksum.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "command_output.h"
#include "scratch_dir.h"

namespace fs = std::filesystem;

namespace {

// Closes the stream when a File goes out of scope, so an assertion that returns early leaves no
// stream open.
struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// The same seed always gives the same bytes, so a failing size can be reproduced.
std::string RandomBytes(std::size_t n, unsigned seed)
{
    std::mt19937 generator(seed);
    std::string bytes(n, '\0');
    for (char& c : bytes)
        c = static_cast<char>(generator());
    return bytes;
}

class Cksum : public ::testing::Test {
protected:
    static File Open(const fs::path& path, const char* mode = "r+b") { return File(std::fopen(path.c_str(), mode)); }

    ScratchDir dir_;
};

TEST(CksumBuffer, KnownValues)
{
    EXPECT_EQ(CksumBuffer("", 0), 0xFFFFFFFFu);
    // A null pointer with length zero must be accepted and give the same value as the empty
    // string.
    EXPECT_EQ(CksumBuffer(nullptr, 0), 0xFFFFFFFFu);
    EXPECT_EQ(CksumBuffer("abc", 3), 0x48AA78A2u);
    EXPECT_EQ(CksumBuffer("123456789", 9), 0x377A6011u);
}

TEST_F(Cksum, MatchesTheCksumUtilityAndCksumFile)
{
    // Sizes around the 65536-byte chunks and the bytes of the length fed at the end.
    for (const std::size_t size : {0u, 3u, 7u, 8u, 255u, 256u, 65536u, 65537u, 200000u}) {
        const std::string bytes = RandomBytes(size, static_cast<unsigned>(size));
        const fs::path path = dir_.Write("data", bytes);

        // The utility prints the checksum and then the size, and stoul stops at the space between
        // them.
        const std::uint32_t utility =
            static_cast<std::uint32_t>(std::stoul(CommandOutput("cksum < '" + path.string() + "'")));

        const std::uint32_t crc = CksumBuffer(bytes.data(), static_cast<std::uint32_t>(size));
        EXPECT_EQ(crc, utility) << size;

        File file = Open(path, "rb");
        std::uint32_t fromFile = 0;
        ASSERT_TRUE(CksumFile(file.get(), &fromFile, false));
        EXPECT_EQ(fromFile, crc) << size;
        EXPECT_EQ(std::ftell(file.get()), static_cast<long>(size));  // left at its end

        std::uint32_t withoutTrailer = 0x12345678;
        // With the trailer flag set, fewer than eight bytes is a failure that leaves the output
        // untouched; otherwise the last eight bytes are left out.
        EXPECT_EQ(CksumFile(file.get(), &withoutTrailer, true), size >= 8) << size;
        if (size >= 8)
            EXPECT_EQ(withoutTrailer, CksumBuffer(bytes.data(), static_cast<std::uint32_t>(size - 8))) << size;
        else
            EXPECT_EQ(withoutTrailer, 0x12345678u);
    }
}

TEST_F(Cksum, CksumFileFailsOnAReadError)
{
    File file = Open(dir_.Write("data", "some bytes"), "ab");  // reading a write-only stream sets its error
    std::uint32_t crc = 7;
    // A failed read must leave the output as it was.
    EXPECT_FALSE(CksumFile(file.get(), &crc, false));
    EXPECT_EQ(crc, 7u);
}

TEST_F(Cksum, TrailerWrittenAndReadBack)
{
    for (const std::size_t size : {0u, 5u, 8u, 100u}) {
        const fs::path path = dir_.Write("data", RandomBytes(size, 1));
        File file = Open(path);
        // With false the trailer is appended, so the file grows by eight bytes.
        ASSERT_TRUE(WriteCksumTrailer(file.get(), 0xA1B2C3D4, false));
        std::fflush(file.get());
        EXPECT_EQ(fs::file_size(path), size + 8);
        EXPECT_TRUE(HasCksumTrailer(file.get()));
        EXPECT_EQ(GetTrailerCksum(file.get()), 0xA1B2C3D4u);
        std::uint32_t crc = 0;
        EXPECT_EQ(ReadTrailerCksum(file.get(), &crc), 1);
        EXPECT_EQ(crc, 0xA1B2C3D4u);

        // Little-endian on disk: magic 23 DE 53 C4, then the CRC.
        std::ifstream raw(path, std::ios::binary);
        raw.seekg(-8, std::ios::end);
        char tail[8];
        raw.read(tail, 8);
        EXPECT_EQ(std::string(tail, 8), std::string("\x23\xDE\x53\xC4\xD4\xC3\xB2\xA1", 8));

        // With true on a file that already has a trailer, it is overwritten in place and the size
        // stays at size + 8.
        ASSERT_TRUE(WriteCksumTrailer(file.get(), 0x01020304, true));
        std::fflush(file.get());
        EXPECT_EQ(fs::file_size(path), size + 8);
        EXPECT_EQ(GetTrailerCksum(file.get()), 0x01020304u);
    }
}

TEST_F(Cksum, StreamsWithoutATrailer)
{
    for (const std::string& bytes : {std::string(), std::string("short"), std::string(20, 'x')}) {
        const fs::path path = dir_.Write("data", bytes);
        File file = Open(path);
        EXPECT_FALSE(HasCksumTrailer(file.get()));
        // Only streams too short for a trailer are checked further; the 20-byte one must merely
        // not be taken as having one.
        if (bytes.size() < 8) {
            std::uint32_t crc = 9;
            EXPECT_EQ(GetTrailerCksum(file.get()), 0u);
            EXPECT_EQ(ReadTrailerCksum(file.get(), &crc), 0);
            EXPECT_EQ(crc, 9u);
            // Overwriting a trailer that is not there fails and adds nothing to the file.
            EXPECT_FALSE(WriteCksumTrailer(file.get(), 1, true));
            std::fflush(file.get());
            EXPECT_EQ(fs::file_size(path), bytes.size());
        }
    }
}

}  // namespace
