/*
 * Computes the POSIX cksum CRC over a buffer or a stdio stream, and reads and writes an 8-byte
 * trailer of magic then CRC at a stream's end. The CRC is MSB-first and table-driven: AddBytes
 * runs each byte through Step, and Finish folds in the length and complements. Each stream
 * function seeks for itself first, so no earlier position is needed.
 */
#include "cksum.h"

#include <algorithm>
#include <array>
#include <memory>
#include <new>

namespace {

constexpr std::uint32_t kPolynomial = 0x04C11DB7;
constexpr long kTrailerSize = 8;
constexpr std::size_t kChunkSize = 65536;

constexpr std::array<std::uint32_t, 256> MakeTable()
{
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t i = 0; i < 256; ++i) {
        // Each entry is byte i taken through 8 rounds of polynomial division, MSB first and
        // unreflected.
        std::uint32_t entry = i << 24;
        for (int bit = 0; bit < 8; ++bit)
            entry = (entry & 0x80000000u) ? (entry << 1) ^ kPolynomial : entry << 1;
        table[i] = entry;
    }
    return table;
}

constexpr std::array<std::uint32_t, 256> kTable = MakeTable();
// Pins the table to known entries, so a change to MakeTable fails the build.
static_assert(kTable[1] == 0x04C11DB7 && kTable[255] == 0xB1F740B4, "CRC table");

std::uint32_t Step(std::uint32_t crc, std::uint8_t byte)
{
    // The CRC's top byte, mixed with the next byte, picks the entry; the rest shifts up a byte.
    return (crc << 8) ^ kTable[((crc >> 24) ^ byte) & 0xFF];
}

std::uint32_t AddBytes(std::uint32_t crc, const std::uint8_t* pData, std::size_t nLength)
{
    for (std::size_t i = 0; i < nLength; ++i)
        crc = Step(crc, pData[i]);
    return crc;
}

std::uint32_t Finish(std::uint32_t crc, std::uint32_t nLength)
{
    // The length goes in low byte first and stops once no nonzero bytes remain: 0x0102 feeds 0x02
    // then 0x01, and 0 feeds nothing, so an empty buffer gives ~0 = 0xFFFFFFFF.
    for (; nLength != 0; nLength >>= 8)
        crc = Step(crc, static_cast<std::uint8_t>(nLength));
    return ~crc;
}

std::uint32_t FromLittleEndian(const std::uint8_t* p)
{
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

bool WriteLittleEndian(std::FILE* pFile, std::uint32_t value)
{
    const std::uint8_t bytes[4] = {std::uint8_t(value), std::uint8_t(value >> 8), std::uint8_t(value >> 16),
                                   std::uint8_t(value >> 24)};
    return std::fwrite(bytes, 1, sizeof bytes, pFile) == sizeof bytes;
}

bool ReadTrailer(std::FILE* pFile, std::uint8_t (&trailer)[kTrailerSize])
{
    return std::fseek(pFile, -kTrailerSize, SEEK_END) == 0 &&
           std::fread(trailer, 1, sizeof trailer, pFile) == sizeof trailer;
}

}  // namespace

std::uint32_t CksumBuffer(const void* pData, std::uint32_t nLength)
{
    return Finish(AddBytes(0, static_cast<const std::uint8_t*>(pData), nLength), nLength);
}

bool HasCksumTrailer(std::FILE* pFile)
{
    std::uint8_t trailer[kTrailerSize];
    return ReadTrailer(pFile, trailer) && FromLittleEndian(trailer) == CKSUM_TRAILER_MAGIC;
}

std::uint32_t GetTrailerCksum(std::FILE* pFile)
{
    std::uint8_t trailer[kTrailerSize];
    // The CRC is the trailer's second 4 bytes; the magic is not checked here.
    return ReadTrailer(pFile, trailer) ? FromLittleEndian(trailer + 4) : 0;
}

int ReadTrailerCksum(std::FILE* pFile, std::uint32_t* pCksum)
{
    std::uint8_t magic[4];
    std::uint8_t cksum[4];
    if (std::fseek(pFile, -kTrailerSize, SEEK_END) != 0 || std::fread(magic, 1, sizeof magic, pFile) != sizeof magic)
        return 0;
    if (std::fread(cksum, sizeof cksum, 1, pFile) != 1)
        return 0;
    *pCksum = FromLittleEndian(cksum);
    return 1;
}

bool CksumFile(std::FILE* pFile, std::uint32_t* pCksum, bool bExcludeTrailer)
{
    if (std::fseek(pFile, 0, SEEK_END) != 0)
        return false;
    const long nSize = std::ftell(pFile);
    if (nSize < 0 || (bExcludeTrailer && nSize < kTrailerSize) || std::fseek(pFile, 0, SEEK_SET) != 0)
        return false;
    const unsigned long nCover = static_cast<unsigned long>(bExcludeTrailer ? nSize - kTrailerSize : nSize);

    std::unique_ptr<std::uint8_t[]> chunk(new (std::nothrow) std::uint8_t[kChunkSize]);
    if (!chunk)
        return false;
    std::uint32_t crc = 0;
    std::uint32_t nCovered = 0;
    unsigned long nRead = 0;
    while (const std::size_t n = std::fread(chunk.get(), 1, kChunkSize, pFile)) {
        // Reading goes on to the end past nCover. A 70000-byte stream with its trailer left out
        // covers 69992 bytes, so a second chunk of 4464 bytes takes only 4456.
        const unsigned long nTake = nRead >= nCover ? 0 : std::min<unsigned long>(n, nCover - nRead);
        nRead += n;
        // Keeps the covered count, which Finish takes as 32 bits, within 4 GiB - 1.
        if (nTake > 0xFFFFFFFFu - nCovered)
            return false;
        crc = AddBytes(crc, chunk.get(), nTake);
        nCovered += static_cast<std::uint32_t>(nTake);
    }
    if (std::ferror(pFile))
        return false;
    *pCksum = Finish(crc, nCovered);
    return true;
}

bool WriteCksumTrailer(std::FILE* pFile, std::uint32_t nCksum, bool bReplace)
{
    if (std::fseek(pFile, bReplace ? -kTrailerSize : 0, SEEK_END) != 0)
        return false;
    // Both writes are tried before either result is checked.
    const bool bMagic = WriteLittleEndian(pFile, CKSUM_TRAILER_MAGIC);
    const bool bCksum = WriteLittleEndian(pFile, nCksum);
    return bMagic && bCksum;
}
