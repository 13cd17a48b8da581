/*
 * Tests IcmpMessageOffset on datagrams whose only set byte is byte 0, holding version 4 and the
 * header length in 32-bit words. The cases expect four times that count when it is at least 5, and
 * -1 unless eight more bytes follow.
 */
#include "echoreply.h"

#include <gtest/gtest.h>

#include <vector>

TEST(IcmpMessageOffset, FollowsTheHeaderLengthFieldWhenTheDatagramHoldsIt)
{
    struct Case {
        int nHeaderWords;
        int nLength;
        int nOffset;
    } cases[] = {
        {5, 28, 20},  {5, 27, -1},  // no options
        {6, 32, 24},  {6, 31, -1},  // 4 bytes of options
        {15, 68, 60}, {15, 67, -1}, // the longest header
        {4, 316, -1}, {0, 316, -1}, // shorter than any IPv4 header
        {5, 19, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.nHeaderWords << " words, " << c.nLength << " bytes");
        std::vector<BYTE> datagram(static_cast<std::size_t>(c.nLength));
        datagram[0] = static_cast<BYTE>(0x40 | c.nHeaderWords);
        EXPECT_EQ(IcmpMessageOffset(datagram.data(), c.nLength), c.nOffset);
    }
}
