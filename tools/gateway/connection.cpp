/*
 * Finds the socket of an HTTP request by listing /proc/self/fd and testing each descriptor. A
 * descriptor matches when the numeric host and port of its local end, then of its peer, equal the
 * request's local and remote address and port. Descriptors that are not sockets fail getsockname
 * and are skipped.
 */
#include "connection.h"

#include <dirent.h>
#include <netdb.h>
#include <sys/socket.h>

#include <cstdlib>
#include <string>

namespace {

// The numeric flags make getnameinfo format the address without any name lookup, so it can be
// compared with the request's address text.
bool NumericAddress(const sockaddr_storage& address, socklen_t length, std::string& host, int& port)
{
    char szHost[NI_MAXHOST];
    char szPort[NI_MAXSERV];
    if (getnameinfo(reinterpret_cast<const sockaddr*>(&address), length, szHost, sizeof(szHost), szPort,
                    sizeof(szPort), NI_NUMERICHOST | NI_NUMERICSERV) != 0)
        return false;
    host = szHost;
    port = std::atoi(szPort);
    return true;
}

bool IsConnectionOf(int fd, const httplib::Request& request)
{
    sockaddr_storage address{};
    socklen_t length = sizeof(address);
    std::string host;
    int port = 0;
    if (getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
        !NumericAddress(address, length, host, port) || host != request.local_addr || port != request.local_port)
        return false;
    // getsockname overwrote `length`, so it is reset before getpeername reuses the buffer.
    length = sizeof(address);
    return getpeername(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0 &&
           NumericAddress(address, length, host, port) && host == request.remote_addr && port == request.remote_port;
}

}  // namespace

// The server hides the socket from its handlers, so it is found among the process's descriptors
// by the two ends of the connection.
int ConnectionOf(const httplib::Request& request)
{
    DIR* fds = opendir("/proc/self/fd");
    if (!fds)
        return -1;
    int found = -1;
    while (const dirent* entry = readdir(fds)) {
        const int fd = std::atoi(entry->d_name);
        // Skips "." and ".." and the descriptor of the directory listing itself.
        if (entry->d_name[0] != '.' && fd != dirfd(fds) && IsConnectionOf(fd, request)) {
            found = fd;
            break;
        }
    }
    closedir(fds);
    return found;
}
