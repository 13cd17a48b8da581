// The POSIX cksum CRC, and an optional 8-byte CRC trailer at the end of a file.
#pragma once

#include <cstdint>
#include <cstdio>

// Trailer: the magic, then the CRC, each 4 bytes little-endian, as the file's last 8 bytes.
constexpr std::uint32_t CKSUM_TRAILER_MAGIC = 0xC453DE23;

// The checksum that the cksum utility prints for the same bytes.
std::uint32_t CksumBuffer(const void* pData, std::uint32_t nLength);

// The trailer operations work on an open binary stream and position it by seeks.
bool HasCksumTrailer(std::FILE* pFile);
// The stored CRC; 0 when the stream is shorter than a trailer or cannot be read.
std::uint32_t GetTrailerCksum(std::FILE* pFile);
// 1 when the stored CRC was read into *pCksum, else 0.
int ReadTrailerCksum(std::FILE* pFile, std::uint32_t* pCksum);
// The CRC of the whole stream, or of all but its trailer; false on a read error, on more than
// 4 GiB - 1 bytes, or when a trailer is to be left out of a stream shorter than one.
bool CksumFile(std::FILE* pFile, std::uint32_t* pCksum, bool bExcludeTrailer);
// Appends a trailer, or overwrites the last 8 bytes with one; false when a write fails or a
// stream shorter than 8 bytes has no trailer to replace.
bool WriteCksumTrailer(std::FILE* pFile, std::uint32_t nCksum, bool bReplace);
