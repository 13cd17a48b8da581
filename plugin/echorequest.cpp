/*
 * Builds the 40-byte echo request and computes the ones'-complement checksum it carries.
 */
#include "echorequest.h"

#include <cstring>

WORD InternetChecksum(const void* pData, int nLength)
{
    const BYTE* pBytes = static_cast<const BYTE*>(pData);
    DWORD dwSum = 0;
    for (; nLength > 1; pBytes += 2, nLength -= 2) {
        WORD wWord;
        std::memcpy(&wWord, pBytes, 2);
        dwSum += wWord;
    }
    if (nLength == 1) {
        const BYTE padded[2] = {*pBytes, 0};
        WORD wWord;
        std::memcpy(&wWord, padded, 2);
        dwSum += wWord;
    }
    // It takes two folds: with a sum of 0x2FFFE the first gives 0x10000, whose carry the second
    // adds back to 0x10001; the cast keeps 0xFFFE of the complement.
    dwSum = (dwSum >> 16) + (dwSum & 0xFFFF);
    dwSum += dwSum >> 16;
    return static_cast<WORD>(~dwSum);
}

void BuildEchoRequest(BYTE (&request)[kEchoRequestSize], WORD wIdentifier, WORD wSequence)
{
    request[0] = 8;
    request[1] = 0;
    // The checksum field is zero while the sum is taken, because the checksum covers its own
    // field.
    request[2] = 0;
    request[3] = 0;
    request[4] = LOBYTE(wIdentifier);
    request[5] = HIBYTE(wIdentifier);
    request[6] = HIBYTE(wSequence);
    request[7] = LOBYTE(wSequence);
    for (int k = 0; k < kEchoPayloadSize; ++k)
        request[8 + k] = static_cast<BYTE>(0x20 + k);
    const WORD wChecksum = InternetChecksum(request, kEchoRequestSize);
    std::memcpy(request + 2, &wChecksum, 2);
}
