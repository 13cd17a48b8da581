/*
 * Maps Winsock's startup, cleanup, error and socket calls onto POSIX sockets. WSAStartup and
 * WSACleanup only count open startups and settle a version, and WSAGetLastError turns the errno
 * left by the call before it into a Winsock code.
 */
#include "win32/winsock.h"

#include <unistd.h>

#include <cerrno>

namespace {

const WORD kHighestVersion = MAKEWORD(2, 2);

// WSAStartup calls not yet ended by WSACleanup.
int g_nStartups = 0;

// Major version in the high byte, so that versions compare as numbers.
unsigned VersionRank(WORD wVersion)
{
    // MAKEWORD(2, 2) ranks 0x0202 and MAKEWORD(1, 1) ranks 0x0101, so a request for 3.0 (0x0300)
    // ranks above 2.2.
    return (LOBYTE(wVersion) << 8) | HIBYTE(wVersion);
}

}  // namespace

int WINAPI WSAStartup(WORD wVersionRequested, LPWSADATA lpWSAData)
{
    if (LOBYTE(wVersionRequested) < 1)
        return WSAVERNOTSUPPORTED;
    if (lpWSAData == nullptr)
        return WSAEFAULT;
    // The lower of the requested and highest versions: 1.1 gets 1.1, 3.0 gets 2.2.
    lpWSAData->wVersion =
        VersionRank(wVersionRequested) < VersionRank(kHighestVersion) ? wVersionRequested : kHighestVersion;
    lpWSAData->wHighVersion = kHighestVersion;
    ++g_nStartups;
    return 0;
}

int WINAPI WSACleanup()
{
    // A cleanup with no startup left fails and leaves the count at zero.
    if (g_nStartups == 0)
        return SOCKET_ERROR;
    --g_nStartups;
    return 0;
}

int WINAPI WSAGetLastError()
{
    switch (errno) {
    case EINTR: return WSAEINTR;
    case EBADF: return WSAEBADF;
    case EPERM:  // what Linux says where Windows refuses a raw socket
    case EACCES: return WSAEACCES;
    case EFAULT: return WSAEFAULT;
    case EINVAL: return WSAEINVAL;
    case EMFILE:
    case ENFILE: return WSAEMFILE;
    case EAGAIN: return WSAEWOULDBLOCK;
    case ENOTSOCK: return WSAENOTSOCK;
    case EDESTADDRREQ: return WSAEDESTADDRREQ;
    case EMSGSIZE: return WSAEMSGSIZE;
    case EPROTONOSUPPORT: return WSAEPROTONOSUPPORT;
    case EOPNOTSUPP: return WSAEOPNOTSUPP;
    case EAFNOSUPPORT: return WSAEAFNOSUPPORT;
    case ENETDOWN: return WSAENETDOWN;
    case ENETUNREACH: return WSAENETUNREACH;
    case ENOBUFS:
    case ENOMEM: return WSAENOBUFS;
    case EHOSTDOWN: return WSAEHOSTDOWN;
    case EHOSTUNREACH: return WSAEHOSTUNREACH;
    default: return errno;
    }
}

int WINAPI closesocket(SOCKET s)
{
    // The errno from close stays set for WSAGetLastError.
    return close(s) == 0 ? 0 : SOCKET_ERROR;
}

namespace win32 {

int recvfrom(SOCKET s, char* buf, int len, int flags, sockaddr* from, int* fromlen)
{
    socklen_t nFromLength = fromlen != nullptr ? static_cast<socklen_t>(*fromlen) : 0;
    // MSG_TRUNC makes the kernel tell the datagram's real length.
    const ssize_t nReceived =
        ::recvfrom(s, buf, static_cast<size_t>(len), flags | MSG_TRUNC, from, fromlen != nullptr ? &nFromLength : nullptr);
    if (nReceived < 0)
        return SOCKET_ERROR;
    if (fromlen != nullptr)
        *fromlen = static_cast<int>(nFromLength);
    // A datagram longer than len leaves its first len bytes in buf and fails with EMSGSIZE, so a
    // 1000-byte datagram into 512 bytes gives SOCKET_ERROR.
    if (nReceived > len) {
        errno = EMSGSIZE;
        return SOCKET_ERROR;
    }
    return static_cast<int>(nReceived);
}

hostent* gethostbyname(const char* name)
{
    // A null or empty name looks up this machine's own host name.
    if (name != nullptr && *name != '\0')
        return ::gethostbyname(name);
    // Zeroed and passed one byte short, so a name that gethostname cuts off still ends in a null.
    char szLocalName[256] = {};
    if (gethostname(szLocalName, sizeof szLocalName - 1) != 0)
        return nullptr;
    return ::gethostbyname(szLocalName);
}

}  // namespace win32
