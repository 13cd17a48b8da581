/*
 * Sends ICMP echo requests over a raw socket to one resolved IPv4 destination and waits for each
 * matching reply. RunPing sets up Winsock, the socket and the optional local binding. It then runs
 * one cycle per requested count: build the request, send it, let AwaitAnswer read datagrams until
 * IsAnswer accepts one or the time-out passes, then print and pause. Every setup or socket failure
 * prints a line and ends the run. The PingCounts record tracks requests and replies as they
 * happen.
 */
#include "hostping.h"

#include "echoreply.h"
#include "echorequest.h"
#include "winsocksession.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

const int kReceiveBufferSize = 316;
const BYTE kEchoReplyType = 0;

// Owns the socket so that every early return in RunPing closes it.
class SocketHandle {
public:
    explicit SocketHandle(SOCKET s) : m_socket(s) {}
    ~SocketHandle()
    {
        if (m_socket != INVALID_SOCKET)
            closesocket(m_socket);
    }
    SocketHandle(const SocketHandle&) = delete;
    SocketHandle& operator=(const SocketHandle&) = delete;

    SOCKET Get() const { return m_socket; }

private:
    SOCKET m_socket;
};

struct Datagram {
    BYTE bytes[kReceiveBufferSize];
    int nLength;
    sockaddr_in from;
    DWORD dwElapsed;  // since the cycle's request
};

enum class Wait { Answer, TimedOut, Failed };

// The process's generator, cut to the range 0 to 32767 that the identifiers are drawn from.
WORD DrawRandom()
{
    return static_cast<WORD>(std::rand() & 0x7FFF);
}

bool BindInterface(SOCKET s, const char* pszInterface)
{
    sockaddr_in local{};
    local.sin_family = AF_INET;
    // Port 0 lets the system choose the local port; only the address is pinned.
    local.sin_port = htons(0);
    local.sin_addr.s_addr = inet_addr(pszInterface);
    if (local.sin_addr.s_addr == INADDR_NONE) {
        std::printf("%s is not a valid IP address\n", pszInterface);
        return false;
    }
    if (bind(s, reinterpret_cast<sockaddr*>(&local), sizeof local) == SOCKET_ERROR) {
        std::printf("cannot bind local IP address to %s\n", pszInterface);
        return false;
    }
    return true;
}

bool ResolveDestination(const char* pszDestination, sockaddr_in* destination)
{
    const hostent* host = win32::gethostbyname(pszDestination);
    // Only an IPv4 answer is used, and only its first address.
    if (host == nullptr || host->h_addrtype != AF_INET || host->h_addr_list[0] == nullptr) {
        std::fprintf(stderr, "\nHost not found: %s\n", pszDestination);
        return false;
    }
    destination->sin_family = AF_INET;
    std::memcpy(&destination->sin_addr, host->h_addr_list[0], sizeof destination->sin_addr);
    return true;
}

// An echo reply from the destination with the request's identifier and sequence; the checksum is
// not examined. The raw socket also sees the request itself when the destination is this computer.
bool IsAnswer(const Datagram& datagram, const BYTE (&request)[kEchoRequestSize], const sockaddr_in& destination)
{
    const int nOffset = IcmpMessageOffset(datagram.bytes, datagram.nLength);
    // Offsets 4 to 7 of the message hold the identifier and sequence, which are compared together
    // in one call.
    return nOffset >= 0 && datagram.bytes[nOffset] == kEchoReplyType &&
           datagram.from.sin_addr.s_addr == destination.sin_addr.s_addr &&
           std::memcmp(datagram.bytes + nOffset + 4, request + 4, 4) == 0;
}

// Waits up to dwTimeout from dwStart for the answer to request; other datagrams are skipped.
Wait AwaitAnswer(SOCKET s, const BYTE (&request)[kEchoRequestSize], const sockaddr_in& destination, DWORD dwTimeout,
                 DWORD dwStart, Datagram* datagram)
{
    DWORD dwRemaining = dwTimeout;
    for (;;) {
        fd_set readable;
        FD_ZERO(&readable);
        FD_SET(s, &readable);
        timeval wait{};
        // The wait is split into seconds and microseconds: 2500 ms becomes 2 s and 500000 µs.
        wait.tv_sec = dwRemaining / 1000;
        wait.tv_usec = (dwRemaining % 1000) * 1000;
        // Winsock ignores select's first argument.
        const int nReady = select(s + 1, &readable, nullptr, nullptr, &wait);
        if (nReady == SOCKET_ERROR) {
            ReportSocketError("select()");
            return Wait::Failed;
        }
        if (nReady == 0)
            return Wait::TimedOut;

        int nFromLength = sizeof datagram->from;
        datagram->nLength = win32::recvfrom(s, reinterpret_cast<char*>(datagram->bytes), sizeof datagram->bytes, 0,
                                            reinterpret_cast<sockaddr*>(&datagram->from), &nFromLength);
        if (datagram->nLength == SOCKET_ERROR) {
            ReportSocketError("recvfrom()");
            return Wait::Failed;
        }
        // Elapsed time is measured from dwStart, not from this wait, so skipped datagrams do not
        // stretch the total. Unsigned subtraction still works across a tick-count wrap.
        datagram->dwElapsed = GetTickCount() - dwStart;
        if (IsAnswer(*datagram, request, destination))
            return Wait::Answer;
        if (datagram->dwElapsed >= dwTimeout)
            return Wait::TimedOut;
        // With a 1000 ms time-out and an unrelated datagram at 300 ms, the next select waits 700
        // ms.
        dwRemaining = dwTimeout - datagram->dwElapsed;
    }
}

void PrintReply(const Datagram& answer)
{
    const BYTE* local = answer.bytes + 16;  // the IP destination of the answer
    const BYTE* sender = reinterpret_cast<const BYTE*>(&answer.from.sin_addr);
    // answer.bytes[8] is the TTL byte of the answer's IPv4 header; the byte count shown is the
    // payload sent, not what came back.
    std::printf("Local: %d.%d.%d.%d: Reply from: %d.%d.%d.%d: bytes=%d time=%ldms TTL=%d\n", local[0], local[1],
                local[2], local[3], sender[0], sender[1], sender[2], sender[3], kEchoPayloadSize,
                static_cast<long>(answer.dwElapsed), answer.bytes[8]);
}

// Whole 100 ms steps only, so the pause falls short of the interval by up to 99 ms.
void PauseAfterAnswer(DWORD dwElapsed, int nInterval)
{
    if (nInterval <= 0 || dwElapsed >= static_cast<DWORD>(nInterval))
        return;
    // An interval of 1000 and an elapsed time of 250 give 750 / 100 = 7 sleeps, which is 700 ms.
    for (DWORD dwSteps = (static_cast<DWORD>(nInterval) - dwElapsed) / 100; dwSteps > 0; --dwSteps)
        Sleep(100);
}

}  // namespace

void ReportSocketError(const char* pszCall)
{
    std::printf("%s failed, WSAGetLastError() = %d\n", pszCall, WSAGetLastError());
}

bool RunPing(const PingSetting* pSetting, PingCounts* counts)
{
    // Stands in when counts is null, so the loop can count unconditionally.
    PingCounts uncounted;
    PingCounts& tally = counts != nullptr ? *counts : uncounted;
    tally.nSent = 0;
    tally.nReplies = 0;

    // Declared before sock, so the socket is closed before the session object goes away.
    WinsockSession winsock(MAKEWORD(1, 1));
    if (!winsock.Started()) {
        ReportSocketError("WSAStartup()");
        return false;
    }
    SocketHandle sock(socket(AF_INET, SOCK_RAW, IPPROTO_ICMP));
    if (sock.Get() == INVALID_SOCKET) {
        ReportSocketError("socket()");
        return false;
    }
    if (pSetting->szInterface[0] != '\0' && !BindInterface(sock.Get(), pSetting->szInterface))
        return false;
    sockaddr_in destination{};
    if (!ResolveDestination(pSetting->szDestination, &destination))
        return false;
    std::printf("\nPinging %s [%s] with %d bytes of data:\n\n", pSetting->szDestination,
                inet_ntoa(destination.sin_addr), kEchoPayloadSize);

    // A negative time-out waits for nothing rather than for ever.
    const DWORD dwTimeout = pSetting->nTimeout > 0 ? static_cast<DWORD>(pSetting->nTimeout) : 0;
    // The sequence starts at a random value and rises by one per cycle, wrapping after 65535. The
    // identifier is drawn afresh each cycle, so a late reply to an earlier cycle's request is
    // skipped as not matching.
    WORD wSequence = DrawRandom();
    for (int i = 0; i < pSetting->nCount; ++i) {
        ++wSequence;
        BYTE request[kEchoRequestSize];
        const WORD wIdentifier = DrawRandom();
        // Taken before the request is built and sent, so the reported time includes both.
        const DWORD dwStart = GetTickCount();
        BuildEchoRequest(request, wIdentifier, wSequence);
        if (sendto(sock.Get(), request, sizeof request, 0, reinterpret_cast<const sockaddr*>(&destination),
                   sizeof destination) == SOCKET_ERROR) {
            ReportSocketError("sendto()");
            return false;
        }
        // Flushes every output stream, so the lines so far reach the console or the output file
        // before the wait.
        std::fflush(nullptr);
        ++tally.nSent;

        // Ignored cycles still count in tally; they only print nothing.
        const bool bReported = i >= pSetting->nIgnoreFirst;
        Datagram datagram;
        switch (AwaitAnswer(sock.Get(), request, destination, dwTimeout, dwStart, &datagram)) {
        case Wait::Failed:
            return false;
        case Wait::Answer:
            ++tally.nReplies;
            if (bReported)
                PrintReply(datagram);
            std::fflush(nullptr);
            // Only an answered cycle pauses; a timed-out cycle starts the next request at once.
            PauseAfterAnswer(datagram.dwElapsed, pSetting->nInterval);
            break;
        case Wait::TimedOut:
            if (bReported) {
                std::printf("request timed out\n");
                if (pSetting->bQuitOnTimeout)
                    return false;
            }
            break;
        }
    }
    return true;
}
