/*
 * Tests the Winsock layer in three parts. WSAStartup grants versions and keeps a start count that
 * WSACleanup must unwind. WSAGetLastError translates errno into Windows Sockets codes.
 * win32::recvfrom receives over a UDP loopback socket pair. Each test creates and closes what it
 * uses. The first test ends with one extra cleanup, which must fail to show that the count is back
 * at zero.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

// MAKEWORD puts the major version in the low byte. Requests for 1.1 and 2.2 are granted as asked,
// and any request above 2.2 (3.0 or 2.3) is granted 2.2. A request for 0.9 fails with
// WSAVERNOTSUPPORTED and leaves wVersion zero.
TEST(Winsock, GrantsVersionsUpToTwoTwoAndCountsStarts)
{
    struct Case {
        WORD wRequested;
        int nResult;
        WORD wGranted;
    } cases[] = {
        {MAKEWORD(1, 1), 0, MAKEWORD(1, 1)},
        {MAKEWORD(2, 2), 0, MAKEWORD(2, 2)},
        {MAKEWORD(3, 0), 0, MAKEWORD(2, 2)},
        {MAKEWORD(2, 3), 0, MAKEWORD(2, 2)},
        {MAKEWORD(0, 9), WSAVERNOTSUPPORTED, 0},
    };
    // Counts the successful starts, four here; each needs one matching WSACleanup.
    int nStarted = 0;
    for (const Case& c : cases) {
        WSADATA data{};
        EXPECT_EQ(WSAStartup(c.wRequested, &data), c.nResult) << std::hex << c.wRequested;
        EXPECT_EQ(data.wVersion, c.wGranted) << std::hex << c.wRequested;
        if (c.nResult == 0) {
            EXPECT_EQ(data.wHighVersion, MAKEWORD(2, 2));
            ++nStarted;
        }
    }
    for (int i = 0; i < nStarted; ++i)
        EXPECT_EQ(WSACleanup(), 0);
    // After the four matching cleanups, this fifth one has no start left to undo.
    EXPECT_EQ(WSACleanup(), SOCKET_ERROR) << "a cleanup without a start left";
}

// WSAGetLastError reads errno and maps it. EPERM and EACCES both become WSAEACCES, and a value
// with no mapping, such as ENOENT, comes back unchanged.
TEST(Winsock, ReportsErrnoAsWindowsSocketsCodes)
{
    struct Case {
        int nErrno;
        int nCode;
    } cases[] = {
        {EPERM, WSAEACCES},  // a raw socket refused
        {EACCES, WSAEACCES},
        {EMSGSIZE, WSAEMSGSIZE},
        {ENETUNREACH, WSAENETUNREACH},
        {EINTR, WSAEINTR},
        {ENOBUFS, WSAENOBUFS},
        {ENOENT, ENOENT},  // no counterpart
    };
    for (const Case& c : cases) {
        errno = c.nErrno;
        EXPECT_EQ(WSAGetLastError(), c.nCode) << std::strerror(c.nErrno);
    }
}

TEST(Winsock, RecvfromRefusesADatagramLargerThanTheBuffer)
{
    SOCKET receiver = socket(AF_INET, SOCK_DGRAM, 0);
    SOCKET sender = socket(AF_INET, SOCK_DGRAM, 0);
    ASSERT_NE(receiver, INVALID_SOCKET);
    ASSERT_NE(sender, INVALID_SOCKET);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // sin_port stays zero, so bind lets the system pick a port; getsockname then reads the chosen
    // port back into the address the sender uses.
    address.sin_addr.s_addr = inet_addr("127.0.0.1");
    socklen_t nLength = sizeof address;
    ASSERT_EQ(bind(receiver, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(getsockname(receiver, reinterpret_cast<sockaddr*>(&address), &nLength), 0);

    char large[400];
    // Bytes run 0, 1, 2 and onward, wrapping at 256, so memcmp can tell which part of the datagram
    // landed.
    for (size_t i = 0; i < sizeof large; ++i)
        large[i] = static_cast<char>(i);
    char buffer[316] = {};
    sockaddr_in from{};
    int nFromLength = sizeof from;

    ASSERT_EQ(sendto(sender, large, sizeof large, 0, reinterpret_cast<sockaddr*>(&address), sizeof address), 400);
    // A 400-byte datagram into a 316-byte buffer fails with WSAEMSGSIZE. The buffer still receives
    // the first 316 bytes, and the next receive returns the 100-byte datagram, not the rest of
    // this one.
    EXPECT_EQ(win32::recvfrom(receiver, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &nFromLength),
              SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAEMSGSIZE);
    EXPECT_EQ(std::memcmp(buffer, large, sizeof buffer), 0) << "the buffer holds the datagram's first part";

    ASSERT_EQ(sendto(sender, large, 100, 0, reinterpret_cast<sockaddr*>(&address), sizeof address), 100);
    EXPECT_EQ(win32::recvfrom(receiver, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &nFromLength),
              100);
    // A successful receive sets the length to the full sockaddr_in size and reports the loopback
    // sender.
    EXPECT_EQ(nFromLength, static_cast<int>(sizeof from));
    EXPECT_EQ(from.sin_addr.s_addr, inet_addr("127.0.0.1"));

    EXPECT_EQ(closesocket(sender), 0);
    EXPECT_EQ(closesocket(receiver), 0);
    // Closing the same socket a second time fails, and the error reads as WSAEBADF.
    EXPECT_EQ(closesocket(receiver), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAEBADF);
}
