// Where the ICMP message lies in a datagram read from the raw socket, which hands over the IPv4
// header too.
#pragma once

#include <windows.h>

// The IPv4 header's length as its own header-length field gives it, options included; -1 when the
// field is below the 20-byte minimum or the datagram cannot hold the header and the first 8 bytes
// of an echo message (type, code, checksum, identifier, sequence).
int IcmpMessageOffset(const BYTE* pDatagram, int nLength);
