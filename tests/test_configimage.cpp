/*
 * Tests PackConfigImage, which turns a source file into an image made of a 20-byte header followed
 * by the zlib stream of the source. Each test writes a source, and sometimes an earlier target,
 * into a scratch folder and calls Pack with the Windows forms of both paths. A result of 0 is then
 * checked byte by byte with ExpectImageOf. A result of -1 is checked by confirming that no new
 * target appeared and that an earlier one is unchanged. SourcePackingTo builds inputs whose stream
 * lands on an exact byte count, so the 65504-byte limit is tried from both sides.
 */
#include "configimage.h"

#include <zlib.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include <windows.h>

#include "cksum.h"
#include "scratch_dir.h"
#include "win32/path.h"

namespace fs = std::filesystem;

namespace {

// Reads four bytes at offset as an unsigned number with byte 0 lowest, so bytes 01 02 00 00 give
// 0x0201, or 513. The caller must keep offset + 4 within bytes.
std::uint32_t LittleEndianAt(const std::string& bytes, std::size_t offset)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data() + offset);
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

std::string RandomBytes(std::size_t n)
{
    // The fixed seed gives the same bytes on every call, and a shorter result is a prefix of a
    // longer one. SourcePackingTo relies on this when it cuts noise with substr.
    std::mt19937 generator(2024);
    std::string bytes(n, '\0');
    for (char& c : bytes)
        c = static_cast<char>(generator());
    return bytes;
}

std::size_t PackedSize(const std::string& source)
{
    // compressBound is zlib's worst-case size for this input, so compress has room. On return n
    // holds the length it actually wrote.
    uLongf n = compressBound(source.size());
    std::string packed(n, '\0');
    compress(reinterpret_cast<Bytef*>(packed.data()), &n, reinterpret_cast<const Bytef*>(source.data()),
             source.size());
    return n;
}

// Random bytes followed by zeros, so that the stream is shorter than the source, grown until
// zlib packs it into exactly `packed` bytes.
std::string SourcePackingTo(std::size_t packed)
{
    const std::string noise = RandomBytes(packed);
    // Tries 100 zero-run lengths and, for each, the 201 noise lengths from packed - 200 up to
    // packed. For 65504 that means noise of 65304 to 65504 bytes followed by 1000 to 1099 zeros.
    // The noise supplies nearly all of the stream, and the zeros nudge it by a byte or so.
    for (std::size_t zeros = 1000; zeros < 1100; ++zeros) {
        for (std::size_t n = packed - 200; n <= packed; ++n) {
            const std::string source = noise.substr(0, n) + std::string(zeros, '\0');
            if (PackedSize(source) == packed)
                return source;
        }
    }
    // The test is marked failed, but the caller still gets an empty source to write and pack.
    ADD_FAILURE() << "no source packs into " << packed << " bytes";
    return std::string();
}

// Members are initialised in declaration order. dir_ refers to scratch_'s path, and the two file
// paths are built from dir_, so scratch_ must stay first.
class ConfigImage : public ::testing::Test {
protected:
    static void Write(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }
    static std::string Windows(const fs::path& path) { return win32::ToWindowsPath(path.string()); }
    // PackConfigImage takes Windows paths. The tests expect 0 for success and -1 for every
    // failure.
    int Pack() { return PackConfigImage(Windows(source_).c_str(), Windows(target_).c_str()); }

    // Checks the image against its source: header, lengths, checksum and the stream itself.
    void ExpectImageOf(const std::string& source)
    {
        const std::string image = FileBytes(target_);
        // 22 bytes is the 20-byte header plus the two zlib bytes checked below.
        ASSERT_GE(image.size(), 22u);
        EXPECT_EQ(image.substr(0, 8), std::string("LMMC\x00\x03\x00\x00", 8));
        const std::uint32_t packedLength = LittleEndianAt(image, 8);
        // The packed length must cover everything after the header, so any bytes left over from an
        // earlier, longer file fail this check.
        EXPECT_EQ(packedLength, image.size() - 20);
        EXPECT_LE(packedLength, 65504u);
        // Bytes 12 to 15 hold the CksumBuffer checksum of the stream alone. Bytes 16 to 19 hold
        // the unpacked source length.
        EXPECT_EQ(LittleEndianAt(image, 12), CksumBuffer(image.data() + 20, packedLength));
        EXPECT_EQ(LittleEndianAt(image, 16), source.size());
        EXPECT_EQ(image.substr(20, 2), "\x78\x9C");

        // The buffer is one byte larger than the source, so a stream that unpacks to more than the
        // source either fails to uncompress or shows up in n and fails the comparison.
        std::string unpacked(source.size() + 1, '\0');
        uLongf n = unpacked.size();
        ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(unpacked.data()), &n,
                             reinterpret_cast<const Bytef*>(image.data() + 20), packedLength),
                  Z_OK);
        unpacked.resize(n);
        EXPECT_EQ(unpacked, source);
    }

    ScratchDir scratch_;
    const fs::path& dir_ = scratch_.path();
    const fs::path source_ = dir_ / "qz1A.tmp";
    const fs::path target_ = dir_ / "cfg2B.tmp";
};

TEST_F(ConfigImage, PacksADocumentAndReplacesAnExistingTarget)
{
    std::string document = "<?xml version=\"1.0\"?>\r\n<config>\r\n";
    for (int i = 0; i < 200; ++i)
        document += "  <wan><user>user" + std::to_string(i) + "</user><password>secret</password></wan>\r\n";
    document += "</config>\r\n";
    Write(source_, document);
    // A 100000-byte target is larger than any image, so a target that was overwritten in place
    // rather than replaced would keep a tail and fail the length check.
    Write(target_, std::string(100000, 'o'));

    ASSERT_EQ(Pack(), 0);
    ExpectImageOf(document);
}

TEST_F(ConfigImage, PackedLengthLimit)
{
    const std::string largest = SourcePackingTo(65504);
    Write(source_, largest);
    ASSERT_EQ(Pack(), 0);
    ExpectImageOf(largest);
    // The largest accepted stream gives a file of exactly 65524 bytes, and one more packed byte is
    // refused.
    EXPECT_EQ(fs::file_size(target_), 20u + 65504u);

    // Removing the target lets the exists check show whether the failing call created one.
    fs::remove(target_);
    Write(source_, SourcePackingTo(65505));
    EXPECT_EQ(Pack(), -1);
    EXPECT_FALSE(fs::exists(target_));
}

TEST_F(ConfigImage, FailuresLeaveNoTarget)
{
    // "ab" and 1000 random bytes both compress to a stream longer than themselves, and the tests
    // expect that to be refused. Each case runs twice: once with no target, and once with an
    // earlier image that must survive byte for byte.
    struct Case {
        const char* what;
        const char* source;  // nullptr: no source file
        std::string bytes;
    } cases[] = {
        {"missing source", nullptr, ""},
        {"empty source", "s", ""},
        {"stream longer than a tiny source", "s", "ab"},
        {"stream longer than a random source", "s", RandomBytes(1000)},
    };
    for (const Case& c : cases) {
        // The source is removed first, so the missing-source case does not pick up a file left
        // over from the case before it.
        fs::remove(source_);
        if (c.source)
            Write(source_, c.bytes);
        fs::remove(target_);
        EXPECT_EQ(Pack(), -1) << c.what;
        EXPECT_FALSE(fs::exists(target_)) << c.what;

        Write(target_, "previous image");
        EXPECT_EQ(Pack(), -1) << c.what;
        EXPECT_EQ(FileBytes(target_), "previous image") << c.what;
    }
}

TEST_F(ConfigImage, FilesHeldByAnotherOpener)
{
    Write(source_, std::string(5000, 'a'));
    Write(target_, "previous image");
    for (const fs::path& held : {source_, target_}) {
        // Share mode 0 makes this handle exclusive, so PackConfigImage cannot open the held file.
        // First the source is held, then the target.
        HANDLE h = CreateFileA(Windows(held).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                               nullptr);
        ASSERT_NE(h, INVALID_HANDLE_VALUE);
        EXPECT_EQ(Pack(), -1) << held;
        EXPECT_EQ(FileBytes(target_), "previous image") << held;
        // Closing the handle inside the loop means only one file is held at a time. Once both are
        // released, the final Pack succeeds.
        CloseHandle(h);
    }
    EXPECT_EQ(Pack(), 0);
}

TEST_F(ConfigImage, TargetThatCannotBeWritten)
{
    Write(source_, std::string(5000, 'a'));
    // The target's folder does not exist, so the image cannot be created and the call must report
    // -1.
    EXPECT_EQ(PackConfigImage(Windows(source_).c_str(), Windows(dir_ / "missing" / "image").c_str()), -1);
    EXPECT_EQ(PackConfigImage(Windows(source_).c_str(), "\\dev\\full"), -1);
}

}  // namespace
