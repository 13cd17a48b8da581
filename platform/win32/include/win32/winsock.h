// Windows Sockets 1.1 over BSD sockets. The calls POSIX already has (socket, bind, sendto, select,
// inet_addr, inet_ntoa, htons...) are the POSIX ones; this adds what Windows adds.
#pragma once

#include "win32/types.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/select.h>
#include <sys/socket.h>

typedef int SOCKET;
#define INVALID_SOCKET (-1)
#define SOCKET_ERROR (-1)

typedef struct WSAData {
    WORD wVersion;      // the version the caller may use
    WORD wHighVersion;  // the highest version the layer supports
} WSADATA, *LPWSADATA;

// Error codes of WSAGetLastError and WSAStartup.
#define WSAEINTR 10004
#define WSAEBADF 10009
#define WSAEACCES 10013
#define WSAEFAULT 10014
#define WSAEINVAL 10022
#define WSAEMFILE 10024
#define WSAEWOULDBLOCK 10035
#define WSAENOTSOCK 10038
#define WSAEDESTADDRREQ 10039
#define WSAEMSGSIZE 10040
#define WSAEPROTONOSUPPORT 10043
#define WSAEOPNOTSUPP 10045
#define WSAEAFNOSUPPORT 10047
#define WSAENETDOWN 10050
#define WSAENETUNREACH 10051
#define WSAENOBUFS 10055
#define WSAEHOSTDOWN 10064
#define WSAEHOSTUNREACH 10065
#define WSAVERNOTSUPPORTED 10092

// Grants the requested version up to 2.2; versions below 1.0 are refused. Returns 0 or the error code.
int WINAPI WSAStartup(WORD wVersionRequested, LPWSADATA lpWSAData);

// Ends one start; SOCKET_ERROR when no start is left to end.
int WINAPI WSACleanup();

// The last socket call's error: errno as its Windows Sockets code. errno values without a
// counterpart come through unchanged.
int WINAPI WSAGetLastError();

int WINAPI closesocket(SOCKET s);

namespace win32 {

// recvfrom as Windows Sockets has it: a datagram larger than the buffer fills the buffer and the
// call fails with WSAEMSGSIZE, where POSIX cuts the datagram silently.
int recvfrom(SOCKET s, char* buf, int len, int flags, sockaddr* from, int* fromlen);

// gethostbyname as Windows Sockets has it: an empty name (or none) stands for the local computer's
// own name, where POSIX finds no host.
hostent* gethostbyname(const char* name);

}  // namespace win32
