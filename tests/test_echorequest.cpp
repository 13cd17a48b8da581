/*
 * Tests InternetChecksum against worked sums, and BuildEchoRequest against the 40-byte echo
 * request layout. The checksum that BuildEchoRequest fills in must make the whole packet sum to
 * zero.
 */
#include "echorequest.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// The checksum as it lands in the packet: stored the way it was summed.
std::vector<BYTE> StoredChecksum(const std::vector<BYTE>& bytes)
{
    const WORD wChecksum = InternetChecksum(bytes.data(), static_cast<int>(bytes.size()));
    std::vector<BYTE> stored(2);
    // The WORD is copied in memory order, so each expected pair is the two bytes as they would sit
    // in the packet, not a numeric value.
    std::memcpy(stored.data(), &wChecksum, 2);
    return stored;
}

}  // namespace

TEST(InternetChecksum, SumsWordsAsRfc1071Does)
{
    struct Case {
        const char* name;
        std::vector<BYTE> bytes;
        std::vector<BYTE> checksum;
    } cases[] = {
        {"the RFC's example, sum ddf2", {0x00, 0x01, 0xF2, 0x03, 0xF4, 0xF5, 0xF6, 0xF7}, {0x22, 0x0D}},
        {"odd length, last byte padded", {0x00, 0x01, 0xF2, 0x03, 0xF4, 0xF5, 0xF6}, {0x23, 0x04}},
        {"carry folded once", {0xFF, 0xFF, 0xFF, 0xFF}, {0x00, 0x00}},
        {"carry of the fold folded again", {0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x01}, {0xFF, 0xFE}},
        {"nothing", {}, {0xFF, 0xFF}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StoredChecksum(c.bytes), c.checksum) << c.name;
}

TEST(EchoRequest, HasTheFortyByteLayout)
{
    BYTE request[kEchoRequestSize];
    BuildEchoRequest(request, 0x1234, 0xABCD);

    // The identifier 0x1234 is expected low byte first (34 12) and the sequence 0xABCD high byte
    // first (AB CD). Bytes 2 and 3 hold the checksum, which the two comparisons skip.
    const BYTE head[] = {8, 0, 0x34, 0x12, 0xAB, 0xCD};  // type, code, identifier, sequence
    EXPECT_EQ(0, std::memcmp(request, head, 2));
    EXPECT_EQ(0, std::memcmp(request + 4, head + 2, 4));
    for (int k = 0; k < 32; ++k)
        EXPECT_EQ(request[8 + k], 0x20 + k) << "payload byte " << k;
    // A packet carrying its checksum sums to zero.
    EXPECT_EQ(InternetChecksum(request, kEchoRequestSize), 0);
}
