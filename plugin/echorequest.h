// The ICMP echo request that the echo check sends, and the Internet checksum it carries.
#pragma once

#include <windows.h>

constexpr int kEchoPayloadSize = 32;
constexpr int kEchoRequestSize = 8 + kEchoPayloadSize;

// RFC 1071 checksum. The 16-bit words are summed as they lie in memory, so the result is to be
// stored back the same way; an odd last byte counts as if a zero byte followed it.
WORD InternetChecksum(const void* pData, int nLength);

// Type 8, code 0, the checksum, the identifier low byte first, the sequence number in network order,
// then the payload 0x20, 0x21, ..., 0x3F.
void BuildEchoRequest(BYTE (&request)[kEchoRequestSize], WORD wIdentifier, WORD wSequence);
