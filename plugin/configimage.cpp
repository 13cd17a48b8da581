/*
 * Reads a whole source file, compresses it with zlib into a buffer no larger than the source, and
 * writes the target as the 20-byte header followed by that stream. Pack does the work and reports
 * failure as false. PackConfigImage turns that false, and any exception thrown, into -1. Each
 * header field is laid down byte by byte in little-endian order, so the image does not depend on
 * the host's struct layout or byte order.
 */
#include "configimage.h"

#include <zlib.h>

#include <memory>
#include <vector>

#include <windows.h>

#include "cksum.h"

namespace {

struct HandleCloser {
    void operator()(void* hFile) const { CloseHandle(hFile); }
};
using UniqueHandle = std::unique_ptr<void, HandleCloser>;

// An invalid handle becomes null, so callers test it with !h and the closer is never handed
// INVALID_HANDLE_VALUE.
UniqueHandle OpenWithoutSharing(const char* pszPath, DWORD dwAccess, DWORD dwCreation)
{
    HANDLE hFile = CreateFileA(pszPath, dwAccess, 0, nullptr, dwCreation, FILE_ATTRIBUTE_NORMAL, nullptr);
    return UniqueHandle(hFile == INVALID_HANDLE_VALUE ? nullptr : hFile);
}

bool ReadSource(const char* pszSourcePath, std::vector<Bytef>& source)
{
    UniqueHandle hSource = OpenWithoutSharing(pszSourcePath, GENERIC_READ, OPEN_EXISTING);
    if (!hSource)
        return false;
    DWORD nSizeHigh = 0;
    const DWORD nSize = GetFileSize(hSource.get(), &nSizeHigh);
    // A high size word other than zero means 4 GiB or more, which a single DWORD read cannot take.
    if (nSize == INVALID_FILE_SIZE || nSizeHigh != 0)
        return false;
    source.resize(nSize);
    DWORD nRead = 0;
    return ReadFile(hSource.get(), source.data(), nSize, &nRead, nullptr) && nRead == nSize;
}

// 0x12345678 is stored as the bytes 78 56 34 12.
void PutLittleEndian(std::uint8_t* p, std::uint32_t value)
{
    p[0] = std::uint8_t(value);
    p[1] = std::uint8_t(value >> 8);
    p[2] = std::uint8_t(value >> 16);
    p[3] = std::uint8_t(value >> 24);
}

bool WriteAll(HANDLE hFile, const void* pData, DWORD nLength)
{
    DWORD nWritten = 0;
    return WriteFile(hFile, pData, nLength, &nWritten, nullptr) && nWritten == nLength;
}

bool Pack(const char* pszSourcePath, const char* pszTargetPath)
{
    std::vector<Bytef> source;
    if (!ReadSource(pszSourcePath, source))
        return false;

    // No room beyond the source's own length: a stream longer than the source fails.
    std::vector<Bytef> packed(source.size());
    // This holds the capacity on entry; compress replaces it with the stream's real length.
    uLongf nPacked = packed.size();
    if (compress(packed.data(), &nPacked, source.data(), source.size()) != Z_OK || nPacked > CONFIG_IMAGE_MAX_PACKED)
        return false;

    const ConfigImageHeader header = {CONFIG_IMAGE_MAGIC, CONFIG_IMAGE_HEADER_WORD, static_cast<std::uint32_t>(nPacked),
                                      CksumBuffer(packed.data(), static_cast<std::uint32_t>(nPacked)),
                                      static_cast<std::uint32_t>(source.size())};
    std::uint8_t bytes[CONFIG_IMAGE_HEADER_SIZE];
    PutLittleEndian(bytes + 0, header.Magic);
    PutLittleEndian(bytes + 4, header.HeaderWord);
    PutLittleEndian(bytes + 8, header.PackedLength);
    PutLittleEndian(bytes + 12, header.Checksum);
    PutLittleEndian(bytes + 16, header.UnpackedLength);

    // The target is opened only after packing succeeded, so a failed read or compression never
    // touches it; CREATE_ALWAYS empties an existing file.
    UniqueHandle hTarget = OpenWithoutSharing(pszTargetPath, GENERIC_WRITE, CREATE_ALWAYS);
    return hTarget && WriteAll(hTarget.get(), bytes, sizeof bytes) &&
           WriteAll(hTarget.get(), packed.data(), static_cast<DWORD>(nPacked));
}

}  // namespace

int PackConfigImage(const char* pszSourcePath, const char* pszTargetPath)
{
    try {
        return Pack(pszSourcePath, pszTargetPath) ? 0 : -1;
    } catch (...) {
        return -1;  // no buffer of the source's size
    }
}
