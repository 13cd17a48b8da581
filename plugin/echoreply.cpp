/*
 * Finds the ICMP message through the IPv4 header-length field, checked against the datagram's
 * length.
 */
#include "echoreply.h"

namespace {

const int kMinIpHeaderSize = 20;
const int kEchoHeadSize = 8;

}  // namespace

int IcmpMessageOffset(const BYTE* pDatagram, int nLength)
{
    if (nLength < kMinIpHeaderSize)
        return -1;
    // A first byte of 0x45 gives 5 × 4 = 20 bytes.
    const int nHeaderSize = (pDatagram[0] & 0x0F) * 4;
    if (nHeaderSize < kMinIpHeaderSize || nLength < nHeaderSize + kEchoHeadSize)
        return -1;
    return nHeaderSize;
}
