// One start of Windows Sockets, ended when its holder goes.
#pragma once

#include <windows.h>

class WinsockSession {
public:
    explicit WinsockSession(WORD wVersion) : m_bStarted(WSAStartup(wVersion, &m_data) == 0) {}
    ~WinsockSession()
    {
        if (m_bStarted)
            WSACleanup();
    }
    WinsockSession(const WinsockSession&) = delete;
    WinsockSession& operator=(const WinsockSession&) = delete;

    bool Started() const { return m_bStarted; }
    // The version granted; meaningful only when started.
    WORD Version() const { return m_data.wVersion; }

private:
    WSADATA m_data{};
    bool m_bStarted;
};
