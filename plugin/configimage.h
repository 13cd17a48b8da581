// The configuration image the gateway takes: a 20-byte little-endian header, then the
// configuration document as one zlib stream.
#pragma once

#include <cstdint>

constexpr std::uint32_t CONFIG_IMAGE_MAGIC = 0x434D4D4C;  // the bytes "LMMC"
constexpr std::uint32_t CONFIG_IMAGE_HEADER_WORD = 0x00000300;
constexpr std::uint32_t CONFIG_IMAGE_MAX_PACKED = 0xFFE0;
constexpr std::uint32_t CONFIG_IMAGE_HEADER_SIZE = 20;

struct ConfigImageHeader {
    std::uint32_t Magic;
    std::uint32_t HeaderWord;
    std::uint32_t PackedLength;    // bytes of the zlib stream that follows
    std::uint32_t Checksum;        // CksumBuffer over the stream
    std::uint32_t UnpackedLength;  // bytes of the source document
};

// Packs the file at pszSourcePath into an image at pszTargetPath (paths in Windows form).
// 0 when the target holds a complete image; -1 otherwise, and then the target is only touched
// when writing it failed. Both files are opened without sharing.
int PackConfigImage(const char* pszSourcePath, const char* pszTargetPath);
